/*
 * Turns a picture of a timetable into course sections that the user reviews, corrects and saves. A
 * chosen path goes through startRun into the coroutine run, which reads the file, decodes it for
 * the preview and awaits the recognizer; finishRun or failRun then ends the run. The matches, the
 * selected and confirmed course ids, the error and the recognizing flag are the shared state:
 * rebuildStatus builds the status area from them, and refreshChrome must follow it to fill the
 * hint and set the buttons. A generation number, raised for each run, lets a result that arrives
 * late be recognised and dropped. Save depends on canSave, which works from this state each time
 * it is asked.
 */
#include "setup/screenshot_timetable_import_view.h"

#include <QFileDialog>
#include <QTimer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

#include "catalog/app_theme.h"
#include "kit/focus_order.h"
#include "kit/form_controls.h"
#include "kit/live_status.h"
#include "kit/painting.h"
#include "kit/pinned_action_page.h"
#include "kit/settings_kit.h"
#include "kit/themed_widgets.h"
#include "platform/foundation/regular_file.h"
#include "platform/ui/colors.h"
#include "platform/vision/text_recognition.h"
#include "setup/import_rows.h"
#include "setup/imported_timetable_selection.h"

using platform::FontWeight;

namespace {

// The chosen picture, scaled to fit a frame as wide as the column and at most 260 points high,
// centred; the frame is clipped to a rounded rectangle and outlined along it.
class ScreenshotPreview : public QWidget {
public:
    explicit ScreenshotPreview(QWidget* parent = nullptr) : QWidget(parent)
    {
        // The height policy is Fixed because the height follows from the width: resizeEvent sets
        // it through heightForWidth.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setImage(const QImage& image)
    {
        // The height hint depends on the picture's proportions, so the layout has to be told to
        // ask again; a repaint alone would keep the old height.
        m_image = image;
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Without a picture the preview takes no height, and the division below is never reached
        // with a zero width.
        if (m_image.isNull() || m_image.width() == 0)
            return 0;
        // The conversion to double avoids integer division, and rounding up keeps the last partial
        // row. At 320 wide, an 800 by 400 picture gives 160; a 1000 by 2000 one would give 640 and
        // is held at 260, so it is then narrower than the frame.
        return std::min(260, int(std::ceil(double(width) * m_image.height() / m_image.width())));
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    // Setting the height causes another resize, but the width is unchanged then, so the same
    // height comes out and it settles.
    void resizeEvent(QResizeEvent*) override { setFixedHeight(heightForWidth(width())); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Inset by half a unit so that the outline, one unit wide and centred on its path, lies
        // wholly inside the widget instead of losing its outer half at the edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath outline = roundedCardPath(frame, 20);
        // The clip applies to the picture alone. It is undone before the outline is drawn, since
        // clipping to that same path would cut away the outer half of the stroke.
        p.save();
        p.setClipPath(outline);
        // Scaled to fit, not to fill: in a frame of 319 by 259, a 1000 by 2000 picture becomes
        // 129.5 by 259 and is centred with 94.75 free on either side.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), m_image);
        p.restore();
        const QColor line = AppPalette::isDarkMode() ? platform::withOpacity(Qt::white, 0.14)
                                                     : platform::withOpacity(AppPalette::accent(), 0.19);
        p.setPen(QPen(line, 1));
        p.drawPath(outline);
    }

private:
    QImage m_image;
};

// Returns the box that holds both parts and hands the label back through the last argument. The
// layout makes the box the label's parent, which refreshChrome and hintText rely on to reach the
// whole line from m_hint.
QWidget* labelWithSymbol(const QString& symbol, const QString& text, const QFont& font, ColorFn color, ThemedLabel** label)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(5);
    // A font sized in pixels reports -1 as its point size, so the symbol falls back to one that
    // suits 11 points.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 11;
    row->addWidget(new SymbolBadge(symbol, symbolPointsBesideText(points), color));
    *label = new ThemedLabel(text, font, color, true);
    row->addWidget(*label, 1);
    return box;
}

// Only exactly 1 takes the singular; 0 reads "0 days read".
QString dayCountText(int count)
{
    return (count == 1 ? QObject::tr("%1 day read") : QObject::tr("%1 days read")).arg(count);
}

// A cancelled dialog gives an empty path, which askForFile takes as no choice.
ScreenshotTimetableImportView::FileChoice chooseImageFile(QWidget* parent, const QString& folder)
{
    // The filter is built from the formats Qt can read here; png and jpg, for example, become
    // "Images (*.png *.jpg)". It only guides the choice: run still decodes the bytes and reports a
    // file that is not a picture.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QFileDialog::getOpenFileName(parent, QObject::tr("Choose a screenshot"), folder,
                                        QObject::tr("Images (%1)").arg(patterns.join(u' ')));
}

// The bytes of a chosen file; an empty file, one larger than any screenshot, or anything but a
// regular file (which is never opened, so a FIFO cannot hold the window) is an unreadable image,
// and a file that cannot be read gives the reason.
std::variant<QByteArray, TimetableScreenshotRecognitionFailure> readImageFile(const QString& path)
{
    platform::FileRead file =
        platform::readFile(path, platform::FileRules{ScreenshotTimetableImportView::kMaxImageFileBytes});
    // Tested before the general check below, so that these two problems keep the text that names
    // their reason instead of becoming an unreadable image.
    if (file.problem == platform::FileProblem::missing || file.problem == platform::FileProblem::failed)
        return TimetableScreenshotRecognitionFailure{std::nullopt,
                                                     platform::fileProblemText(path, file.problem, file.systemText)};
    if (!file.ok() || file.bytes.isEmpty())
        return TimetableScreenshotRecognitionFailure::of(TimetableScreenshotRecognitionError::unreadableImage);
    return std::move(file.bytes);
}

}  // namespace

ScreenshotTimetableImportView::ScreenshotTimetableImportView(const QList<Course>& courses, std::function<void()> onBack,
                                                             std::function<void(const QList<ScheduledCourseChoice>&)> onSave,
                                                             QWidget* parent)
    : QWidget(parent),
      m_courses(courses),
      m_onBack(std::move(onBack)),
      m_onSave(std::move(onSave)),
      m_recognizer([](QByteArray bytes, QList<Course> list) {
          return TimetableScreenshotRecognizer::recognize(std::move(bytes), std::move(list));
      }),
      m_chooseFile(chooseImageFile)
{
    setObjectName(QStringLiteral("ScreenshotTimetableImportView"));
    const PinnedActionPage page = makePinnedActionPage(this, 18, tr("Save recognized timetable"), QStringLiteral("checkmark"));
    QVBoxLayout* column = page.column;

    m_header = new ImportFlowHeader(tr("Screenshot import"), [this] {
        if (m_onBack)
            m_onBack();
    });
    column->addWidget(m_header);
    column->addLayout(makeImportIntro(
        tr("ON-DEVICE RECOGNITION"), &AppPalette::blue, tr("Import your timetable"),
        tr("Choose a screenshot that includes the full weekday grid, course codes, and meeting times.")));

    // The photo card: the picker on the Pictures folder.
    m_photoSymbol = new SymbolBadge(QStringLiteral("photo.badge.plus"), 18, [] { return QColor(Qt::white); }, QSize(42, 42),
                                    SymbolBadge::Shape::Circle, &AppPalette::blue);
    auto* face = new ImportStatusCard(m_photoSymbol, tr("Choose a screenshot"), tr("Recognition happens privately on this device"));
    m_photoTitle = face->titleLabel();
    face->row()->addWidget(new SymbolBadge(QStringLiteral("chevron.right"), 12, &AppPalette::secondaryInk));
    auto* photo = new CardButton(face, 20);
    photo->setObjectName(QStringLiteral("choosePhoto"));
    photo->setAccessibleName(tr("Choose a screenshot"));
    m_photoButton = photo;
    // Both choosers read the file in the same way. They differ in the folder they open and in that
    // choosePhoto ignores the path it was given last.
    connect(photo, &QAbstractButton::clicked, this, [this] {
        askForFile(QStandardPaths::PicturesLocation, [this](const QString& path) { choosePhoto(path); });
    });
    column->addWidget(photo);

    auto* files = new FilledButton(
        QStringLiteral("folder"), tr("Choose a screenshot from Files"), roundedTextFont(14, FontWeight::Semibold),
        [this] { return m_isRecognizing ? platform::withOpacity(AppPalette::accent(), 0.45) : AppPalette::accent(); },
        [] { return QColor(Qt::transparent); }, 12, QMargins(8, 0, 8, 0));
    files->setObjectName(QStringLiteral("chooseFile"));
    files->setMinimumHeight(44);
    m_filesButton = files;
    connect(files, &QAbstractButton::clicked, this, [this] {
        askForFile(QStandardPaths::HomeLocation, [this](const QString& path) { chooseFile(path); });
    });
    column->addWidget(files);

    m_preview = new ScreenshotPreview;
    m_preview->setObjectName(QStringLiteral("screenshotPreview"));
    // Stays hidden until a picture has been decoded; refreshChrome then shows it.
    m_preview->hide();
    column->addWidget(m_preview);

    m_statusBox = new QWidget;
    m_status = new QVBoxLayout(m_statusBox);
    m_status->setContentsMargins(0, 0, 0, 0);
    m_status->setSpacing(18);
    column->addWidget(m_statusBox);
    page.finishColumn();

    m_save = page.action;
    m_save->setObjectName(QStringLiteral("saveRecognizedTimetable"));
    // The state is tested again at the click, so saving does not rest on the button's enabled
    // state alone, and a missing callback is tolerated.
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (canSave() && m_onSave)
            m_onSave(choices());
    });
    repaintOnThemeChange(this);

    // The order matters: rebuildStatus creates or drops the hint label, and refreshChrome then
    // fills it in and sets the buttons.
    rebuildStatus();
    refreshChrome();
}

// Worked out anew on each call from the selected ids and the catalog. canSave compares the length
// of this list with the matches, so an id that yields no section blocks saving.
QList<ScheduledCourseChoice> ScreenshotTimetableImportView::choices() const
{
    return ImportedTimetableSelection::resolve(m_selectedOptionIDs, m_courses);
}

QSet<QString> ScreenshotTimetableImportView::conflicts() const
{
    return ImportedTimetableSelection::conflictingCourseIDs(choices());
}

// Every match needs a resolved section and a confirmation, no two sections may overlap, and no run
// may be going on. With 5 matches of which 4 are confirmed, the answer is false. The test for an
// empty list is needed because all the counts would otherwise agree at 0.
bool ScreenshotTimetableImportView::canSave() const
{
    const QList<ScheduledCourseChoice> current = choices();
    return !m_matches.isEmpty() && current.size() == m_matches.size() && m_confirmedCourseIDs.size() == m_matches.size()
           && ImportedTimetableSelection::conflictingCourseIDs(current).isEmpty() && !m_isRecognizing;
}

// The chooser answers with a path or a failure. An empty path meets neither branch, so cancelling
// leaves the screen as it was.
void ScreenshotTimetableImportView::askForFile(QStandardPaths::StandardLocation folder,
                                               const std::function<void(const QString&)>& chosen)
{
    const FileChoice choice = m_chooseFile(this, QStandardPaths::writableLocation(folder));
    if (const auto* path = std::get_if<QString>(&choice); path && !path->isEmpty())
        chosen(*path);
    else if (const auto* failure = std::get_if<TimetableScreenshotRecognitionFailure>(&choice))
        fileChooserFailed(failure->description);
}

void ScreenshotTimetableImportView::choosePhoto(const QString& path)
{
    // The item already selected in the picker changes nothing.
    if (m_isRecognizing || m_selectedPhotoItem == path)
        return;
    m_selectedPhotoItem = path;
    startRun([path] { return readImageFile(path); });
}

// Unlike choosePhoto this does not compare paths, so the same file can be read again, for example
// after it has changed on disk.
void ScreenshotTimetableImportView::chooseFile(const QString& path)
{
    if (m_isRecognizing)
        return;
    startRun([path] { return readImageFile(path); });
}

// Shows the message without a run: the generation stays the same and recognitionFinished is not
// emitted. The message stands until startRun clears it.
void ScreenshotTimetableImportView::fileChooserFailed(const QString& message)
{
    if (m_isRecognizing)
        return;
    m_recognitionError = message;
    rebuildStatus();
    refreshChrome();
}

// Clears the last run's results before the status area is rebuilt, so Save is disabled and no old
// rows remain while the new run lasts. The earlier picture stays in the preview until the new one
// has been decoded.
void ScreenshotTimetableImportView::startRun(std::function<Loaded()> load)
{
    m_isRecognizing = true;
    m_recognitionError.reset();
    m_matches.clear();
    m_selectedOptionIDs.clear();
    m_confirmedCourseIDs.clear();
    // The run keeps the number it was started with. If it holds 3 and m_generation has moved on to
    // 4, its result belongs to a replaced run.
    const quint64 generation = ++m_generation;
    rebuildStatus();
    refreshChrome();
    // A QCoro task starts at once and goes on when its returned object is discarded, so nothing
    // has to be stored here. The body runs within this call up to the point where it first
    // suspends.
    run(QPointer<ScreenshotTimetableImportView>(this), generation, std::move(load), m_recognizer, m_courses);
}

// Works through the guarded pointer and its own copies instead of members, because the widget may
// be destroyed while the recognizer is awaited. After that wait, the view must be checked before
// it is used.
QCoro::Task<> ScreenshotTimetableImportView::run(QPointer<ScreenshotTimetableImportView> view, quint64 generation,
                                                 std::function<Loaded()> load, Recognizer recognizer, QList<Course> courses)
{
    const Loaded loaded = load();
    if (const auto* failure = std::get_if<TimetableScreenshotRecognitionFailure>(&loaded)) {
        if (view && view->m_generation == generation)
            view->failRun(failure->description);
        co_return;
    }
    const QByteArray bytes = std::get<QByteArray>(loaded);
    // Decoding comes before recognition so that a file that is no picture ends the run early with
    // its own message. The recognizer is still given the file's bytes, not this bitmap.
    const std::optional<platform::DecodedImage> decoded = platform::decodeImage(bytes);
    if (!decoded) {
        if (view && view->m_generation == generation)
            view->failRun(errorDescription(TimetableScreenshotRecognitionError::unreadableImage));
        co_return;
    }
    if (view && view->m_generation == generation) {
        // A camera may store a picture sideways with a note of how to turn it; the pixels are
        // turned here because the preview draws them as they are.
        view->m_selectedImage = platform::applyExifOrientation(decoded->bitmap, decoded->exifOrientation);
        // The cast holds because the constructor puts a ScreenshotPreview in m_preview and nothing
        // here replaces it.
        static_cast<ScreenshotPreview*>(view->m_preview)->setImage(view->m_selectedImage);
        // Brings up the preview and the "different screenshot" title while recognition is still
        // going on.
        view->refreshChrome();
    }
    const TimetableScreenshotRecognition outcome = co_await recognizer(bytes, courses);
    // A result for a screen that has closed, or for a run that a newer one replaced, is dropped.
    if (!view || view->m_generation != generation)
        co_return;
    view->finishRun(outcome);
}

void ScreenshotTimetableImportView::finishRun(const TimetableScreenshotRecognition& outcome)
{
    if (const auto* failure = std::get_if<TimetableScreenshotRecognitionFailure>(&outcome)) {
        failRun(failure->description);
        return;
    }
    const TimetableScreenshotImportResult& result = std::get<TimetableScreenshotImportResult>(outcome);
    m_matches = result.matches;
    // Each suggestion is selected, but only a confident one counts as confirmed. Three matches
    // with one unsure give 3 selected and 2 confirmed, so Save waits for that one. The match's id
    // has to equal its course's id, since confirm and rebuildStatus look these entries up by
    // course.
    for (const TimetableScreenshotMatch& m : m_matches) {
        m_selectedOptionIDs.insert(m.id(), m.suggestedOption.id);
        if (m.isConfident)
            m_confirmedCourseIDs.insert(m.id());
    }
    // Must be cleared before the two calls below: rebuildStatus tests it first and would show the
    // progress card again, and refreshChrome would leave the choosers disabled.
    m_isRecognizing = false;
    rebuildStatus();
    refreshChrome();
    focusAfterRun();
    // Emitted last, so that a listener finds the new rows and button states in place.
    emit recognitionFinished();
}

// startRun has already emptied the matches, so the error stands alone and Save stays disabled.
void ScreenshotTimetableImportView::failRun(const QString& message)
{
    m_recognitionError = message;
    m_isRecognizing = false;
    rebuildStatus();
    refreshChrome();
    focusAfterRun();
    emit recognitionFinished();
}

void ScreenshotTimetableImportView::focusAfterRun()
{
    // The choosers were disabled while the run lasted, and the keyboard left them: it goes to the
    // first row to review, or back to the chooser when nothing was read. Unless it is elsewhere
    // on purpose (outside this screen). In the next turn, once the new rows show.
    QTimer::singleShot(0, this, [this] {
        // The window remembers its focus widget even while another window is active, so this also
        // works when the user has switched away during the run.
        QWidget* focus = window()->focusWidget();
        if (focus && !isAncestorOf(focus) && focus->isVisible())
            return;
        // With no rows, or no tab stop among them, the keyboard goes back to the photo button,
        // which refreshChrome has enabled again by now.
        QWidget* target = m_rows.isEmpty() ? nullptr : FocusOrder::firstNamedTabStop(m_statusBox);
        FocusOrder::place(target ? target : m_photoButton);
    });
}

// Picking a section confirms it, even when it is the one already suggested. The rows are updated
// in place instead of being rebuilt, so the row whose menu was just used still exists to take the
// keyboard back.
void ScreenshotTimetableImportView::confirm(const Course& course, const CourseOption& option)
{
    m_selectedOptionIDs.insert(course.id(), option.id);
    m_confirmedCourseIDs.insert(course.id());
    const QSet<QString> conflicting = conflicts();
    // All rows are refreshed, not just the changed one, because moving one course can create or
    // clear a conflict shown on another.
    for (CourseOptionPickerRow* row : m_rows) {
        const QString id = row->course().id();
        row->setState(m_selectedOptionIDs.value(id), conflicting.contains(id));
        if (id == course.id()) {
            row->setReviewNote({});
            // Read with the section where the keyboard comes back from its menu: what is left
            // before Save can be used.
            const qsizetype left = m_matches.size() - m_confirmedCourseIDs.size();
            // Missing confirmations are named before conflicts, in the same order as the hint in
            // refreshChrome. With 5 matches and 3 confirmed, it reads "2 more sections to
            // confirm".
            QString result = left == 1 ? tr("1 more section to confirm")
                             : left > 1 ? tr("%1 more sections to confirm").arg(left)
                             : !conflicting.isEmpty() ? tr("Resolve the highlighted time conflict.")
                                                      : tr("Every section is confirmed; you can save your timetable.");
            readWithFocus(row->menuButton(), result);
        }
    }
    refreshChrome();
}

// The status area: exactly one of recognizing, failed, ready and reviewed.
void ScreenshotTimetableImportView::rebuildStatus()
{
    // The layout item does not own its widget, so the two are released separately.
    while (QLayoutItem* item = m_status->takeAt(0)) {
        if (QWidget* gone = item->widget()) {
            // Hidden at once: until it is deleted it would still be read out and take Tab.
            gone->hide();
            gone->deleteLater();
        }
        delete item;
    }
    // These point into the widgets just dismissed and must be dropped with them. A null m_hint
    // also tells refreshChrome and hintText that there is no hint line.
    m_rows.clear();
    m_matchStatus.clear();
    m_hint = nullptr;

    // The order of the tests decides which state shows: a run in progress comes before an error,
    // and an error before the matches.
    if (m_isRecognizing) {
        m_statusTitle = tr("Reading your timetable");
        auto* card = new RoundedPanel(20, &AppPalette::card);
        card->setObjectName(QStringLiteral("recognizingCard"));
        card->setContentsMargins(16, 16, 16, 16);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new ActivitySpinner(&AppPalette::blue));
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* title = new ThemedLabel(m_statusTitle, roundedTextFont(14, FontWeight::Bold), &AppPalette::ink);
        makeLiveStatus(title);
        text->addWidget(title);
        text->addWidget(new ThemedLabel(tr("Matching course codes, weekdays, and times…"), roundedTextFont(11, FontWeight::Medium),
                                        &AppPalette::secondaryInk, true));
        row->addLayout(text, 1);
        m_status->addWidget(card);
        return;
    }
    if (m_recognitionError) {
        // The message itself serves as the title, so statusTitle returns the failure's text.
        m_statusTitle = *m_recognitionError;
        auto* card = new RoundedPanel(18, [] { return platform::withOpacity(AppPalette::accent(), 0.09); });
        card->setObjectName(QStringLiteral("recognitionError"));
        card->setContentsMargins(16, 16, 16, 16);
        card->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new SymbolBadge(QStringLiteral("exclamationmark.triangle.fill"), 14, &AppPalette::accent), 0, Qt::AlignTop);
        auto* message = new ThemedLabel(*m_recognitionError, roundedTextFont(12, FontWeight::Medium), &AppPalette::ink, true);
        makeLiveStatus(message);
        row->addWidget(message, 1);
        m_status->addWidget(card, 0, Qt::AlignLeft);
        return;
    }
    if (m_matches.isEmpty()) {
        m_statusTitle = tr("Ready to scan");
        m_status->addWidget(new ImportEmptyState(
            QStringLiteral("viewfinder"), m_statusTitle,
            tr("TamberPlan will suggest exact sections, then let you correct every result before saving.")));
        return;
    }

    m_statusTitle = tr("REVIEW MATCHES");
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("reviewList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->addWidget(makeKicker(m_statusTitle));
    heading->addStretch(1);
    auto* found = new ThemedLabel(tr("%1 found").arg(m_matches.size()), roundedTextFont(11, FontWeight::Bold), &AppPalette::blue);
    makeLiveStatus(found);
    heading->addWidget(found);
    rows->addLayout(heading);
    const QSet<QString> conflicting = conflicts();
    for (const TimetableScreenshotMatch& match : m_matches) {
        auto* block = new QVBoxLayout;
        block->setSpacing(8);
        auto* statusLine = new QHBoxLayout;
        statusLine->setContentsMargins(0, 0, 0, 0);
        ThemedLabel* statusText = nullptr;
        const QFont statusFont = roundedTextFont(10, FontWeight::Bold);
        if (match.isConfident)
            statusLine->addWidget(labelWithSymbol(QStringLiteral("checkmark.circle.fill"), tr("Matched automatically"), statusFont,
                                                  &AppPalette::green, &statusText));
        else
            statusLine->addWidget(labelWithSymbol(QStringLiteral("exclamationmark.circle.fill"), tr("Confirm this section"),
                                                  statusFont, &AppPalette::accent, &statusText));
        // Kept in the order of m_matches, as m_rows is, so that both lists can be read side by
        // side.
        m_matchStatus.append(statusText);
        statusLine->addStretch(1);
        auto* days = new ThemedLabel(dayCountText(match.detectedMeetingCount), roundedTextFont(10, FontWeight::Semibold),
                                     &AppPalette::secondaryInk);
        days->setContentsMargins(0, 0, 4, 0);
        statusLine->addWidget(days);
        block->addLayout(statusLine);
        const Course course = match.course;
        // The row is told its selection and conflict state at creation; later changes reach it
        // through setState in confirm. Its callback may hold this because the row lives inside the
        // status area and goes away with the screen at the latest.
        auto* row = new CourseOptionPickerRow(
            course, m_selectedOptionIDs.value(course.id()), conflicting.contains(course.id()), match.alternatives,
            [this](const Course& shown, const CourseOption& option) { confirm(shown, option); }, {});
        // The orange mark above the row, read with its section as the keyboard reaches it.
        if (!match.isConfident && !m_confirmedCourseIDs.contains(course.id()))
            row->setReviewNote(tr("Confirm this section"));
        m_rows.append(row);
        block->addWidget(row);
        rows->addLayout(block);
    }
    m_status->addWidget(list);
    ThemedLabel* hintLabel = nullptr;
    // Created without text: the refreshChrome call that follows each rebuild chooses the wording
    // and symbol, or hides the line.
    QWidget* hint = labelWithSymbol(QStringLiteral("hand.tap.fill"), QString(), roundedTextFont(11, FontWeight::Bold),
                                    &AppPalette::accent, &hintLabel);
    hint->setObjectName(QStringLiteral("reviewHint"));
    m_hint = hintLabel;
    // Save stays out of reach until the hint is followed: a screen reader says it as it shows
    // and when it changes.
    makeLiveStatus(m_hint);
    m_status->addWidget(hint);
}

// Everything that follows the state without rebuilding the status area: the photo card, the
// enabled state of both choosers and of Save, the preview, the hint.
void ScreenshotTimetableImportView::refreshChrome()
{
    // Depends on the last picture decoded, not on the current run, so the "different screenshot"
    // wording also remains after a failure.
    const bool hasImage = !m_selectedImage.isNull();
    m_photoSymbol->setSymbol(hasImage ? QStringLiteral("arrow.triangle.2.circlepath") : QStringLiteral("photo.badge.plus"));
    m_photoTitle->setText(hasImage ? tr("Choose a different screenshot") : tr("Choose a screenshot"));
    // The button's content is a card, so the name read out is copied from the visible title to
    // keep the two alike.
    m_photoButton->setAccessibleName(m_photoTitle->text());
    m_photoButton->setEnabled(!m_isRecognizing);
    m_filesButton->setEnabled(!m_isRecognizing);
    // The button's colour function reads m_isRecognizing, so it is repainted after that flag may
    // have changed.
    m_filesButton->update();
    m_preview->setVisible(hasImage);
    m_save->setEnabled(canSave());
    m_save->update();
    if (m_hint) {
        // The parent is the box from labelWithSymbol. Showing or hiding it takes the symbol along
        // with the text, and the badge is found inside it.
        QWidget* hint = m_hint->parentWidget();
        auto* symbol = hint->findChild<SymbolBadge*>();
        // Unconfirmed sections come first even if there are conflicts too: with 4 matches, 3
        // confirmed and an overlap, the hint asks for the confirmation, and names the overlap once
        // all 4 are confirmed.
        if (m_confirmedCourseIDs.size() < m_matches.size()) {
            setLiveStatusText(m_hint, tr("Confirm every orange section before saving."));
            symbol->setSymbol(QStringLiteral("hand.tap.fill"));
            hint->show();
        } else if (!conflicts().isEmpty()) {
            setLiveStatusText(m_hint, tr("Resolve the highlighted time conflict."));
            symbol->setSymbol(QStringLiteral("calendar.badge.exclamationmark"));
            hint->show();
        } else {
            m_hint->clear();
            hint->hide();
        }
    }
}

QString ScreenshotTimetableImportView::photoCardTitle() const
{
    return m_photoTitle->text();
}

QString ScreenshotTimetableImportView::photoCardSymbol() const
{
    return m_photoSymbol->symbol();
}

QString ScreenshotTimetableImportView::statusTitle() const
{
    return m_statusTitle;
}

QString ScreenshotTimetableImportView::hintText() const
{
    // isHidden tells whether the line itself was hidden, so the text is right even before the
    // window has been shown, when isVisible would be false.
    return m_hint && !m_hint->parentWidget()->isHidden() ? m_hint->text() : QString();
}

QStringList ScreenshotTimetableImportView::matchStatusTexts() const
{
    QStringList out;
    for (const ThemedLabel* l : m_matchStatus)
        out.append(l->text());
    return out;
}

QList<CourseOptionPickerRow*> ScreenshotTimetableImportView::reviewRows() const
{
    // The rows belong to the status area, and the next rebuildStatus discards them, so a caller
    // must not keep these pointers past a new run or a chooser failure.
    return m_rows;
}
