#pragma once
// The second renderer of registrar pictures: render_grids.py draws them with Pillow, with fonts,
// layouts, a text rasteriser and picture effects of its own (photos of a screen, browser zoom and
// 2x captures, pastel and colour-fringed text, degraded copies), so that figures on them do not
// rest on the Qt drawer's look. The sections are chosen here, so the truth of every picture is
// known; the renderer reports every line of text it drew and where, which is what a perfect
// reading would give.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

#include "platform/vision/text_recognition.h"
#include "timetable_grid_drawer.h"

struct RenderedTimetablePicture {
    QString name;
    QString kind;  // one of renderedTimetableKinds()
    bool heldOut = false;
    QString fileName;  // in the folder drawn into
    QByteArray bytes;
    QList<TimetableGridSection> sections;
    // Every line drawn, with its rectangle and its characters' in the picture's normalised
    // coordinates (origin at the lower left): a perfect reading of the picture.
    QList<platform::RecognizedTextLine> drawnText;
};

// "desktop" (light, dark, serif with rules, condensed, some 7-day weeks), "photo" (a phone photo of
// a monitor), "zoom" (browser zoom 67–80 % and 2x captures), "pastel" (grey text on pastel
// blocks, colour fringes, shadows, gradients) and "degraded" (JPEG 55–75, shrunk to about 0.6x and
// back, blurred, turned 1–2°), and "degraded-magick", tuning only (degraded by ImageMagick with
// other filters: shrunk to 0.55–0.62x, blurred and smeared, JPEG 50–70 at 4:2:0), and
// "degraded-defocus", tuning only (turned bilinearly, shrunk through a Hamming window and enlarged
// through Lanczos, blurred by a disc, saved as JPEG twice).
QStringList renderedTimetableKinds();
// The kinds drawn in the tuning or the held-out variant.
QStringList renderedTimetableKinds(bool heldOut);

// Draws `perKind` pictures of each of `kinds` (all when empty) in the tuning or the held-out
// variant into `folder` and reads them back. A folder that already holds the pictures of the same
// plan is read without drawing again. The error says what failed (no Python with Pillow and
// numpy, a missing font, an unreadable result).
std::variant<QList<RenderedTimetablePicture>, QString> renderTimetablePictures(const QList<Course>& catalog,
                                                                                int perKind, bool heldOut,
                                                                                const QString& folder,
                                                                                const QStringList& kinds = {});

// Draws as above into `folder` and writes truth-tuning.json or truth-held-out.json beside the
// pictures: per picture its file, kind, and the course key and section id of every course drawn.
// The error, if any.
std::optional<QString> writeRenderedTimetablePictures(const QList<Course>& catalog, int perKind, bool heldOut,
                                                      const QString& folder);
