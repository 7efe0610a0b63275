#pragma once
// Turns an upright screenshot into what the recognition engine reads best: dark text on a plain
// white ground, at a size where ordinary screen type is well above the engine's smallest glyphs.
// A photo of a screen is first cut to the screen, evenly lit and turned upright (page_geometry.h).
//
// A registrar's grid mixes grounds: a white or dark page, pale or strongly coloured class blocks,
// and rules between rows and columns. A single threshold for the whole picture either turns a
// strongly coloured block into one solid blob or loses its white text, and rules running through
// the header row glue the weekday names to them. So the ground is found per region: the page's
// own colour, and the fill of every solid block (anything much larger than a stroke of text). Each
// pixel becomes darker the further its colour lies from the ground it stands on, which reads light
// text on a dark block the same as dark text on a light one. Long straight rules are then erased,
// and the picture is scaled so that its typical glyph reaches a height the engine reads well.
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <utility>
#include <vector>

#include "platform/vision/text_recognition.h"

namespace platform::detail {

struct PreparedImage {
    QImage gray;         // Format_Grayscale8, dark text on white
    double scale = 1.0;  // size of `gray` relative to the part of the upright picture read
    QRect area;          // that part: the screen of a photo of one, otherwise the whole picture
    double lean = 0;     // degrees the page leant (counter-clockwise), turned back before reading
    bool soft = false;      // type shrunk, blurred or photographed (see the edges' width)
    bool verySoft = false;  // type shrunk, blurred and compressed together
};

PreparedImage prepareForRecognition(const QImage& upright);

// Rows of glyph-like marks in a prepared picture that none of `readWords` covers: text the
// engine's page layout passed over. Rectangles in the picture's pixels, with a margin, top first.
// Given `runTogether`, marks as wide as a word whose letters ran together (bold capitals in very
// soft type) count too, and the rows holding one go there instead, top first.
QList<QRect> unreadTextRows(const QImage& gray, const QList<QRect>& readWords, QList<QRect>* runTogether = nullptr);

// Bands of light grey ground running across most of a prepared picture (a header band whose fill
// lay too near the page's colour to count as a block of its own keeps its grey), each holding
// some ink. Rectangles in the picture's pixels, the whole width, top first.
QList<QRect> greyBands(const QImage& gray);

// Pairs of first readings (their places in `lines`, the left one first) that stand side by side in
// one row of a picture of `size` pixels, close enough to be one line the engine's page layout cut
// in two: the right one starts no further from the left one's end than `apart` times the lower
// one's height (either way), and lies mostly within the other's height; the left one starts like
// a course code and one of them holds a figure. Each line is in one pair at most; at most `most`
// pairs, from the top.
std::vector<std::pair<qsizetype, qsizetype>> piecesOfOneLine(const QList<RecognizedTextLine>& lines, QSize size,
                                                             double apart, int most);

// A part of a prepared picture with its grey ground made white and what is darker stretched
// toward black, so the engine sees the band's words as it sees those on the page.
QImage onWhiteGround(const QImage& part);

}  // namespace platform::detail
