#pragma once
// The page in a picture before its text is read: where it lies, how it is lit, how it leans.
//
// A photo of a monitor holds more than the page: the bezel and the wall or desk around it, light
// that falls off toward the edges, a bright patch of glare; and the page leans a few degrees. A
// passed-around screenshot may be turned a degree or two. One page colour for the whole picture
// fits only part of such a page, and rules that lean are no longer found as rows or columns of
// pixels; so the screen is cut out first, its light evened out, and its lean turned back.
#include <QImage>
#include <QRect>

namespace platform::detail {

// The bright screen of a photo framed by a darker bezel or wall on at least three sides, in the
// picture's pixels; the whole picture when there is no such frame.
QRect screenArea(const QImage& rgb);

// Evens out the light across a light page: each place is brightened by how much darker its local
// page is than the brightest (a large closing of the page's brightness over tiles, so text and
// class blocks do not count as page). Pictures evenly lit, and dark pages, are left as they are.
// True when the picture was changed.
bool evenOutLight(QImage& rgb32);

// The lean of the picture's rows of text and rules, in degrees, counter-clockwise as seen; 0 when
// there is none to tell or it is under a tenth of a degree.
double leanOfRows(const QImage& rgb32);

// The picture turned clockwise by `degrees` about its centre, at the same size; corners that had
// no pixel take `fill`.
QImage turnedBack(const QImage& rgb32, double degrees, QRgb fill);

}  // namespace platform::detail
