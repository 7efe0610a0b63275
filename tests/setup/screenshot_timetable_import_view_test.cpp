// The screenshot import screen offscreen, with a recognizer the test answers when it likes:
// its four states, the preview, confirming sections, conflicts, Save, the failure messages and
// results that arrive after the screen has gone.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMenu>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorofuture.h>

#include "support/hostile_files.h"
#include "kit/form_controls.h"
#include "kit/live_status.h"
#include "setup/import_rows.h"
#include "setup/imported_timetable_selection.h"
#include "setup/screenshot_timetable_import_view.h"
#include "setup/setup_fixtures.h"

using namespace setupfixtures;
using View = ScreenshotTimetableImportView;

namespace {

// Each call waits for the test to answer it.
struct FakeRecognizer {
    // Calls not yet answered, oldest first. Each promise is shared with the coroutine that waits
    // on it.
    QList<std::shared_ptr<QPromise<TimetableScreenshotRecognition>>> pending;
    // Only ever goes up, so it still shows how many runs were started after pending has been
    // emptied.
    int calls = 0;

    // Completes the oldest waiting call. With nothing pending the assertion returns from this
    // method only, so the test is marked failed but carries on.
    void answer(const TimetableScreenshotRecognition& outcome)
    {
        ASSERT_FALSE(pending.isEmpty());
        auto promise = pending.takeFirst();
        // The awaited future completes at finish(), so the result has to be in place before it.
        promise->start();
        promise->addResult(outcome);
        promise->finish();
        // The coroutine is resumed through the event loop, not inside finish(). The second round
        // gives a turn to work that was posted while the first was being handled.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// The promise is taken by value so that the coroutine's own frame keeps it alive: the recognizer
// lambda's local is gone by the time the answer comes.
QCoro::Task<TimetableScreenshotRecognition> waitForAnswer(std::shared_ptr<QPromise<TimetableScreenshotRecognition>> promise)
{
    QFuture<TimetableScreenshotRecognition> future = promise->future();
    co_return co_await future;
}

// Times are minutes after midnight: both sections run from 600 to 650, 10:00 to 10:50, but on
// different weekdays. Only m-01 shares its day with the sections of cpsc().
const Course& math()
{
    static const Course c = course("MATH 027", "Calculus",
                                   {option("m-01", {meeting(2, 600, 650)}, "A", "01"), option("m-02", {meeting(3, 600, 650)}, "B", "02")});
    return c;
}
// c-01 runs from 630 to 680 and so overlaps m-01 by the twenty minutes from 630 to 650. c-02
// starts at 700, after m-01 has ended.
const Course& cpsc()
{
    static const Course c = course("CPSC 035", "Computing",
                                   {option("c-01", {meeting(2, 630, 680)}, "C", "01"), option("c-02", {meeting(2, 700, 750)}, "D", "02")});
    return c;
}

// Builds a match whose suggested section heads the alternatives. suggested must be a valid index
// into the course's options: math() with 1 gives the alternatives m-02, m-01, while the course
// itself keeps m-01, m-02.
TimetableScreenshotMatch matchOf(const Course& c, int suggested, bool confident)
{
    TimetableScreenshotMatch m;
    m.course = c;
    m.alternatives = c.options;
    // Indexing a non-const QList detaches it first, so the swap leaves the order of the course's
    // own options alone.
    std::swap(m.alternatives[0], m.alternatives[suggested]);
    m.suggestedOption = m.alternatives.first();
    m.detectedMeetingCount = 1;
    m.isConfident = confident;
    return m;
}

// Wraps the matches as a successful outcome; the failure cases build a
// TimetableScreenshotRecognitionFailure instead.
TimetableScreenshotRecognition resultOf(QList<TimetableScreenshotMatch> matches)
{
    return TimetableScreenshotImportResult{std::move(matches), QStringLiteral("text")};
}

// The view under test with everything its callbacks write to. The callbacks keep this object's
// address, so it has to stay where it was built. The view is declared last and therefore destroyed
// first, while the members it refers to still exist.
struct Screen {
    QTemporaryDir dir;
    FakeRecognizer recognizer;
    // One entry for each Save, so a test can check how often it was called as well as what was
    // handed over.
    QList<QList<ScheduledCourseChoice>> saved;
    int backs = 0;
    std::unique_ptr<View> view;

    Screen()
    {
        view = std::make_unique<View>(QList<Course>{math(), cpsc()}, [this] { ++backs; },
                                      [this](const QList<ScheduledCourseChoice>& c) { saved.append(c); });
        FakeRecognizer* fake = &recognizer;
        view->setRecognizer([fake](QByteArray, QList<Course>) {
            auto promise = std::make_shared<QPromise<TimetableScreenshotRecognition>>();
            // Queued before the coroutine is created, so answer() finds the promise as soon as the
            // screen's call has returned.
            fake->pending.append(promise);
            ++fake->calls;
            return waitForAnswer(promise);
        });
        // Tests hand paths straight to chooseFile and choosePhoto, so a request for a dialog is
        // itself a failure.
        view->setFileChooser([](QWidget*, const QString&) -> View::FileChoice {
            ADD_FAILURE() << "no dialog in tests";
            return QString();
        });
        view->resize(420, 900);
    }

    // A small picture file of the given colour.
    QString picture(const QString& name, QColor colour = Qt::white, QSize size = {40, 30})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        // The bytes are written as given whatever the name promises, and an empty array leaves an
        // empty file. The file is closed when f goes out of scope, so its content is on disk
        // before the caller uses the path.
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    // Chooses a section in the row's menu, as the student does.
    static void pick(CourseOptionPickerRow* row, const QString& optionID)
    {
        // Goes from the id to the section's menu title and triggers the entry with that title.
        // Position would not do, because the menu puts the suggested section first while
        // course().options keeps its own order.
        for (const CourseOption& o : row->course().options)
            if (o.id == optionID)
                for (QAction* a : row->sectionMenu()->actions())
                    if (a->text() == ImportedTimetableSelection::menuTitle(o))
                        return a->trigger();
        // Reached when the course has no such section, and also when the menu has no entry with
        // its title.
        ADD_FAILURE() << "no section " << qPrintable(optionID);
    }
};

}  // namespace

TEST(ScreenshotTimetableImportView, startsReadyWithNothingToSave)
{
    Screen s;
    EXPECT_EQ(s.view->statusTitle(), "Ready to scan");
    EXPECT_FALSE(s.view->hasPreview());
    EXPECT_EQ(s.view->photoCardTitle(), "Choose a screenshot");
    EXPECT_EQ(s.view->photoCardSymbol(), "photo.badge.plus");
    EXPECT_TRUE(s.view->photoButton()->isEnabled());
    EXPECT_TRUE(s.view->filesButton()->isEnabled());
    EXPECT_FALSE(s.view->saveButton()->isEnabled());
    QTest::mouseClick(s.view->header()->backButton(), Qt::LeftButton);
    EXPECT_EQ(s.backs, 1);
}

TEST(ScreenshotTimetableImportView, aRunShowsThePictureThenTheMatchesToConfirm)
{
    Screen s;
    s.view->chooseFile(s.picture("grid.png"));
    // The recognizer holds its answer back, so the state in between can be checked without any
    // timing.
    EXPECT_TRUE(s.view->isRecognizing());
    EXPECT_EQ(s.view->statusTitle(), "Reading your timetable");
    EXPECT_TRUE(s.view->hasPreview());
    EXPECT_EQ(s.view->photoCardTitle(), "Choose a different screenshot");
    EXPECT_EQ(s.view->photoCardSymbol(), "arrow.triangle.2.circlepath");
    EXPECT_FALSE(s.view->photoButton()->isEnabled());
    EXPECT_FALSE(s.view->filesButton()->isEnabled());
    EXPECT_FALSE(s.view->saveButton()->isEnabled());
    // No second run while one is in progress.
    s.view->choosePhoto(s.picture("other.png"));
    // The first call is still unanswered, so a count of 1 shows that the second picture was turned
    // away and did not start a run of its own.
    EXPECT_EQ(s.recognizer.calls, 1);

    // CPSC is sure, MATH needs confirming (suggested: its second section).
    s.recognizer.answer(resultOf({matchOf(cpsc(), 0, true), matchOf(math(), 1, false)}));
    EXPECT_FALSE(s.view->isRecognizing());
    EXPECT_EQ(s.view->statusTitle(), "REVIEW MATCHES");
    // The texts follow the order of the matches in the result, here CPSC and then MATH.
    EXPECT_EQ(s.view->matchStatusTexts(), QStringList({"Matched automatically", "Confirm this section"}));
    EXPECT_EQ(s.view->hintText(), "Confirm every orange section before saving.");
    // One unconfirmed section is enough to keep Save off, although the other match is sure.
    EXPECT_FALSE(s.view->saveButton()->isEnabled());
    ASSERT_EQ(s.view->reviewRows().size(), 2);
    // The menu offers the sections best first.
    EXPECT_EQ(s.view->reviewRows()[1]->sectionMenu()->actions().first()->text(),
              ImportedTimetableSelection::menuTitle(math().options[1]));

    // Picking the suggested section confirms it; the label keeps the recognizer's verdict.
    s.pick(s.view->reviewRows()[1], "m-02");
    // m-02 meets on another weekday than c-01, so confirming it brings no conflict and nothing is
    // left to hint at.
    EXPECT_EQ(s.view->hintText(), "");
    EXPECT_TRUE(s.view->saveButton()->isEnabled());
    EXPECT_EQ(s.view->matchStatusTexts()[1], "Confirm this section");
    QTest::mouseClick(s.view->saveButton(), Qt::LeftButton);
    ASSERT_EQ(s.saved.size(), 1);
    ASSERT_EQ(s.saved[0].size(), 2);
    EXPECT_EQ(s.saved[0][0].course.code, "CPSC 035");  // sorted by code
    EXPECT_EQ(s.saved[0][0].option.id, "c-01");
    EXPECT_EQ(s.saved[0][1].option.id, "m-02");
}

// What the screen shows in marks and titles is read with the controls: the photo card by its
// title, each row still to confirm with its section, and after a choice what is left to do.
TEST(ScreenshotTimetableImportView, theRowsToConfirmAndThePhotoCardReadAsTheyShow)
{
    Screen s;
    EXPECT_EQ(s.view->photoButton()->accessibleName(), "Choose a screenshot");
    s.view->chooseFile(s.picture("grid.png"));
    EXPECT_EQ(s.view->photoButton()->accessibleName(), "Choose a different screenshot");
    // Neither match is sure, so both rows start out unconfirmed, including the one whose
    // suggestion is the course's first section.
    s.recognizer.answer(resultOf({matchOf(cpsc(), 0, false), matchOf(math(), 1, false)}));
    const QList<CourseOptionPickerRow*> rows = s.view->reviewRows();
    ASSERT_EQ(rows.size(), 2);
    for (CourseOptionPickerRow* row : rows)
        EXPECT_EQ(row->menuButton()->accessibleDescription(), "Confirm this section.");

    // The lower row is confirmed first: the words count what is left, from two sections down to
    // one and then none.
    const struct {
        int row;
        const char* option;
        const char* said;
    } steps[] = {
        {1, "m-02", "1 more section to confirm"},
        {0, "c-01", "Every section is confirmed; you can save your timetable."},
    };
    for (const auto& step : steps) {
        s.pick(rows[step.row], step.option);
        // Checked straight after each choice, on the very control that was used, because the next
        // choice changes what is left to do.
        EXPECT_EQ(rows[step.row]->menuButton()->accessibleDescription(), step.said);
    }
    // Read with the keyboard's landing only, never left as the row's own description.
    EXPECT_EQ(focusWords(rows[0]->menuButton()), "Every section is confirmed; you can save your timetable.");
    EXPECT_TRUE(s.view->saveButton()->isEnabled());
}

TEST(ScreenshotTimetableImportView, collidingSectionsBlockSaveUntilResolved)
{
    Screen s;
    s.view->choosePhoto(s.picture("grid.png"));
    // Both sure, both on Monday: MATH 10:00–10:50 and CPSC 10:30–11:20 collide.
    s.recognizer.answer(resultOf({matchOf(cpsc(), 0, true), matchOf(math(), 0, true)}));
    // Both matches are sure, so no confirmation is outstanding and the conflict alone keeps Save
    // off.
    EXPECT_EQ(s.view->hintText(), "Resolve the highlighted time conflict.");
    EXPECT_FALSE(s.view->saveButton()->isEnabled());
    // A conflict marks both courses, since changing either one could end it.
    EXPECT_TRUE(s.view->reviewRows()[0]->hasConflict());
    EXPECT_TRUE(s.view->reviewRows()[1]->hasConflict());
    // CPSC's second section starts at 11:40: nothing collides any more.
    s.pick(s.view->reviewRows()[0], "c-02");
    EXPECT_FALSE(s.view->reviewRows()[0]->hasConflict());
    EXPECT_EQ(s.view->hintText(), "");
    EXPECT_TRUE(s.view->saveButton()->isEnabled());
}

TEST(ScreenshotTimetableImportView, failuresShowTheirMessageAndKeepThePreviousPicture)
{
    Screen s;
    // A run that succeeds comes first, so the first failure below has a picture to keep and
    // matches to clear.
    s.view->chooseFile(s.picture("first.png", Qt::red));
    s.recognizer.answer(resultOf({matchOf(cpsc(), 0, true)}));
    ASSERT_TRUE(s.view->hasPreview());

    struct Case {
        const char* name;
        std::function<void()> act;
        QString message;  // empty: any non-empty text
        bool reachesRecognizer;
    };
    // The cases run in this order on one screen, each starting from the state the one before it
    // left.
    const QList<Case> cases{
        {"bytes that are no image", [&] { s.view->chooseFile(s.file("junk.png", "not a picture")); },
         "The selected image could not be opened.", false},
        {"an empty photo", [&] { s.view->choosePhoto(s.file("empty.png", {})); }, "The selected image could not be opened.", false},
        {"a file that cannot be read", [&] { s.view->chooseFile(s.dir.filePath("missing.png")); }, {}, false},
        {"no course codes",
         [&] {
             s.view->chooseFile(s.picture("second.png", Qt::blue));
             // Answered inside the step, because the checks below expect the run to be over when
             // act returns.
             s.recognizer.answer(TimetableScreenshotRecognitionFailure::of(TimetableScreenshotRecognitionError::noCourses));
         },
         "No Fall 2026 course codes could be matched. Try a clearer screenshot that includes the full weekday grid.", true},
        {"an engine failure",
         [&] {
             s.view->chooseFile(s.picture("third.png"));
             // A failure without an error code brings its own text, which the screen shows as it
             // stands.
             s.recognizer.answer(TimetableScreenshotRecognitionFailure{std::nullopt, QStringLiteral("Engine trouble")});
         },
         "Engine trouble", true},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_FALSE(s.view->isRecognizing()) << c.name;
        // An assertion and not an expectation, because the value is dereferenced below.
        ASSERT_TRUE(s.view->recognitionError()) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(*s.view->recognitionError(), c.message) << c.name;
        }
        EXPECT_FALSE(s.view->recognitionError()->isEmpty()) << c.name;
        EXPECT_EQ(s.view->statusTitle(), *s.view->recognitionError()) << c.name;
        EXPECT_TRUE(s.view->matches().isEmpty()) << c.name;
        EXPECT_TRUE(s.view->hintText().isEmpty()) << c.name;
        EXPECT_TRUE(s.view->hasPreview()) << c.name;
        EXPECT_FALSE(s.view->saveButton()->isEnabled()) << c.name;
    }

    // The chooser's own failure changes nothing but the message.
    s.view->chooseFile(s.picture("fourth.png"));
    s.recognizer.answer(resultOf({matchOf(cpsc(), 0, true)}));
    // Unlike the failures above, this one leaves the match from the last run in place.
    s.view->fileChooserFailed(QStringLiteral("The folder is gone."));
    EXPECT_EQ(s.view->statusTitle(), "The folder is gone.");
    EXPECT_EQ(s.view->matches().size(), 1);
}

TEST(ScreenshotTimetableImportView, thePhotoAlreadyChosenStartsNoRun)
{
    Screen s;
    const QString photo = s.picture("photo.png");
    s.view->choosePhoto(photo);
    s.recognizer.answer(resultOf({matchOf(cpsc(), 0, true)}));
    s.view->choosePhoto(photo);
    EXPECT_EQ(s.recognizer.calls, 1);
    // A file goes through the other entry point and does start a run, which makes the second call.
    s.view->chooseFile(s.picture("file.png"));
    s.recognizer.answer(resultOf({matchOf(cpsc(), 0, true)}));
    // The photo is still remembered after a file was read in between, so choosing it again leaves
    // the count at 2.
    s.view->choosePhoto(photo);
    EXPECT_EQ(s.recognizer.calls, 2);
    EXPECT_FALSE(s.view->isRecognizing());
}

TEST(ScreenshotTimetableImportView, aResultArrivingAfterTheScreenClosedIsDropped)
{
    Screen s;
    s.view->chooseFile(s.picture("grid.png"));
    // Destroys the view while its run is waiting. The fake belongs to Screen, so the promise can
    // still be answered afterwards.
    s.view.reset();
    // Resumes the waiting coroutine with no screen left to receive the result; code that still
    // reached for the view would be using a destroyed object.
    s.recognizer.answer(resultOf({matchOf(cpsc(), 0, true)}));
    EXPECT_TRUE(s.saved.isEmpty());
}

// A chosen file is opened only when it is a regular file within the limit: anything else is an
// image that could not be opened, at once, and no recognition starts.
TEST(ScreenshotTimetableImportView, onlyARegularFileWithinTheLimitIsRead)
{
    Screen s;
    testsupport::expectEveryHostileFileHandled(
        {"the screenshot import", View::kMaxImageFileBytes, false, false,
         [&](const QString& path) {
             s.view->chooseFile(path);
             EXPECT_FALSE(s.view->isRecognizing());
             // Returns from this lambda only, so the helper can go on to its next path.
             ASSERT_TRUE(s.view->recognitionError());
             // The exact words are required only for paths that are no regular file; for a regular
             // one any message will do.
             if (!QFileInfo(path).isFile()) {
                 EXPECT_EQ(*s.view->recognitionError(), QStringLiteral("The selected image could not be opened."));
             }
         }},
        QStringLiteral("screenshot.png"));
    // Checked once for all the paths: no call is ever answered here, and a single run would
    // already have raised the count.
    EXPECT_EQ(s.recognizer.calls, 0);
}
