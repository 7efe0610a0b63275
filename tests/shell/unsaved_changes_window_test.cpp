// The planner window while its store cannot write the settings file (a full disk, a read-only
// folder): one notice that names the cause and the folder and goes once everything is stored,
// and a question before the window closes with changes that cannot be stored.
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "kit/notice_strip.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "shell/content_view.h"
#include "shell/main_window.h"
#include "shell/planner_controller.h"
#include "shell/planner_settings.h"
#include "shell/planner_texts.h"
#include "shell/session_end.h"
#include "shell/slide_stack.h"
#include "window_fixture.h"
#include "support/eventually.h"
#include "support/file_faults.h"
#include "support/file_toucher.h"
#include "support/fixtures.h"

namespace {

void storeTasks(platform::UserDefaults& store, const QStringList& titles)
{
    QList<TodoItem> items;
    for (const QString& title : titles) {
        TodoItem item;
        item.title = title;
        items.append(item);
    }
    store.set(PlannerSettings::todoItems.key(), TodoItem::encode(items));
}

// The window over a store of its own in `folder` (a temporary one by default), which the test
// can end before the folder goes.
struct StoreWindow {
    explicit StoreWindow(const QString& folder = {})
        : path((folder.isEmpty() ? temporary.path() : folder) + QStringLiteral("/standard.ini")),
          store(std::make_unique<platform::UserDefaults>(path)), clock(testsupport::nyTime(2026, 9, 9, 10, 0))
    {
        PlannerEnvironment environment{store.get(), &clock, {}, nullptr, testsupport::newYork()};
        window = shelltest::shownWindow(environment);
        settle();
        // What the planner's start stores is on the disk before a test makes the disk fail.
        EXPECT_TRUE(store->retryWrite());
    }
    ~StoreWindow()
    {
        window.reset();
        store.reset();
    }
    void settle()
    {
        window->root()->contentView()->stack()->finishSlide();
        QApplication::processEvents();
    }
    NoticeStrip& notice() { return *window->storeNotice(); }
    QString folder() const { return QFileInfo(path).absolutePath(); }

    QTemporaryDir temporary;
    QString path;
    std::unique_ptr<platform::UserDefaults> store;
    platform::FixedClock clock;
    std::unique_ptr<MainWindow> window;
};

// Answers the close prompt once it shows: runs `before`, notes its words, clicks the button named
// `button`. Stops looking when it goes out of scope.
class PromptAnswer {
public:
    PromptAnswer(const QString& button, std::function<void()> before = {})
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, button, before] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QStringLiteral("unsavedChangesPrompt"))
                return;
            ++shown;
            text = box->text();
            detail = box->informativeText();
            for (QAbstractButton* b : box->buttons())
                buttons.append(b->text());
            if (before)
                before();
            auto* target = box->findChild<QPushButton*>(button);
            if (!target) {
                ADD_FAILURE() << "no button " << button.toStdString();
                box->reject();
                return;
            }
            target->click();
        });
        m_poll.start(10);
    }
    int shown = 0;
    QString text;
    QString detail;
    QStringList buttons;

private:
    QTimer m_poll;
};

}  // namespace

TEST(StoreFailureTexts, NameTheCauseTheFolderAndWhatIsKept)
{
    using Cause = platform::StoreFailure::Cause;
    const struct {
        int error;
        const char* cause;
        Cause kind = Cause::write;
    } causes[] = {{ENOSPC, "the disk is full"},
                  {EDQUOT, "your disk quota is used up"},
                  {EROFS, "the folder is on a read-only file system"},
                  {EACCES, "TamberPlan has no permission to write there"},
                  {EIO, "the device failed to write"},
                  {ENAMETOOLONG, "File name too long"},
                  // What sits in the file's place, named as what it is, whatever the error.
                  {0, "the settings file there is not a regular file", Cause::notRegularFile},
                  {0, "the settings file there is too large to read", Cause::tooLarge},
                  {0, "belongs to another user, so TamberPlan does not read it", Cause::otherOwner},
                  {EACCES, "TamberPlan has no permission to read the settings file there", Cause::noReadPermission},
                  {0, "another program keeps changing the settings file", Cause::keepsChanging}};
    for (const auto& c : causes) {
        SCOPED_TRACE(c.cause);
        const platform::StoreFailure failure{c.error, QStringLiteral("/home/ada/.config/TamberPlan/standard.ini"), c.kind};
        const StoreFailureNotice notice = storeFailureNotice(failure);
        EXPECT_TRUE(unsavedChangesPrompt({QStringLiteral("todoItems")}, failure).detail.contains(QLatin1String(c.cause)));
        EXPECT_TRUE(notice.detail.contains(QLatin1String(c.cause))) << notice.detail.toStdString();
        EXPECT_TRUE(notice.detail.contains(QStringLiteral("/home/ada/.config/TamberPlan:"))) << notice.detail.toStdString();
        EXPECT_TRUE(notice.detail.contains(QStringLiteral("kept while TamberPlan stays open")));
        EXPECT_TRUE(notice.detail.contains(QStringLiteral("saved automatically")));
    }

    // What is lost is said in the words of the screens, each kind once, whatever the keys.
    const struct {
        QStringList keys;
        const char* words;
    } lost[] = {{{QStringLiteral("todoItems")}, "tasks"},
                {{QStringLiteral("todoTags"), QStringLiteral("todoItems"), QStringLiteral("todoItems.unreadable")}, "tasks and tags"},
                {{QStringLiteral("appDarkMode"), QStringLiteral("cs35Gradebook"), QStringLiteral("math27Gradebook"),
                  QStringLiteral("savedSchedule"), QStringLiteral("classTimeExclusions"), QStringLiteral("todoExportFormat")},
                 "timetable, blocked times, grades and settings"}};
    for (const auto& l : lost)
        EXPECT_EQ(joinedDataNames(storedDataNames(l.keys)), QLatin1String(l.words));
}

// The real full disk where this machine can mount one, else the injected error; and a folder
// that became read-only.
TEST(StoreFailureWindow, OneNoticeWhileWritesFailGoneOnceEverythingIsStoredWithoutAnotherEdit)
{
    testsupport::SmallFileSystem disk;
    for (const int error : {ENOSPC, EROFS}) {
        SCOPED_TRACE(error);
        const bool real = error == ENOSPC && disk.available();
        StoreWindow w(real ? disk.path() : QString());
        storeTasks(*w.store, {QStringLiteral("Stored before")});
        ASSERT_TRUE(w.store->retryWrite());
        ASSERT_TRUE(w.notice().isHidden());

        std::unique_ptr<testsupport::ArmedFileFault> fault;
        if (real)
            disk.fill();
        else
            fault = std::make_unique<testsupport::ArmedFileFault>(w.folder(), error);
        int shows = 0;
        struct ShowCounter : QObject {
            int* count;
            bool eventFilter(QObject*, QEvent* e) override
            {
                *count += e->type() == QEvent::Show;
                return false;
            }
        } counter;
        counter.count = &shows;
        w.notice().installEventFilter(&counter);

        storeTasks(*w.store, {QStringLiteral("Stored before"), QStringLiteral("Read chapter 4")});
        ASSERT_EVENTUALLY(w.notice().isVisible());
        EXPECT_TRUE(w.notice().detail().contains(storeFailureCause(error))) << w.notice().detail().toStdString();
        EXPECT_TRUE(w.notice().detail().contains(w.folder())) << w.notice().detail().toStdString();
        // Read out as an alert, by its title, with the detail as its description.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&w.notice());
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->role(), QAccessible::AlertMessage);
        EXPECT_EQ(spoken->text(QAccessible::Name), w.notice().title());
        EXPECT_EQ(spoken->text(QAccessible::Description), w.notice().detail());
        // More edits while it fails: still the one notice, shown once; it stays over every page.
        storeTasks(*w.store, {QStringLiteral("Stored before"), QStringLiteral("Read chapter 4"), QStringLiteral("Essay")});
        PlannerSettings::write(*w.store, PlannerSettings::appDarkMode, true);
        QTest::qWait(300);
        w.window->root()->planner().openSettings();
        w.settle();
        EXPECT_TRUE(w.notice().isVisible());
        EXPECT_EQ(shows, 1);
        EXPECT_EQ(w.window->findChildren<NoticeStrip*>().size(), 1);
        EXPECT_FALSE(testsupport::fileBytes(w.path).contains("Read chapter 4"));

        // Room again (or writable again): stored with no further edit, and the notice goes.
        if (real)
            disk.makeRoom();
        fault.reset();
        ASSERT_EVENTUALLY_WITH_TIMEOUT(w.notice().isHidden(), 10000);
        EXPECT_TRUE(testsupport::fileBytes(w.path).contains("Essay"));
        EXPECT_FALSE(w.store->hasUnsavedChanges());
    }
}

TEST(StoreFailureWindow, ComingBackToTheWindowTriesAgainAtOnce)
{
    StoreWindow w;
    // Only the window's own try can store it within the test.
    w.store->setRetryInterval(std::chrono::hours(1));
    auto fault = std::make_unique<testsupport::ArmedFileFault>(w.folder(), EIO);
    storeTasks(*w.store, {QStringLiteral("Read chapter 4")});
    ASSERT_EVENTUALLY(w.notice().isVisible());
    EXPECT_TRUE(w.notice().detail().contains(storeFailureCause(EIO)));
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    fault.reset();
    QApplication::setActiveWindow(w.window.get());
    QApplication::processEvents();
    EXPECT_TRUE(w.notice().isHidden());
    EXPECT_TRUE(testsupport::fileBytes(w.path).contains("Read chapter 4"));
}

TEST(UnsavedChangesPrompt, CloseAndQuitAskWhileChangesCannotBeStoredCancelKeepsTheWindow)
{
    StoreWindow w;
    testsupport::ArmedFileFault fault(w.folder(), ENOSPC);
    storeTasks(*w.store, {QStringLiteral("Read chapter 4")});
    {
        PromptAnswer answer(QStringLiteral("unsavedChanges.cancel"));
        w.window->close();
        EXPECT_EQ(answer.shown, 1);
        EXPECT_TRUE(answer.text.contains(QStringLiteral("tasks"))) << answer.text.toStdString();
        EXPECT_TRUE(answer.detail.contains(storeFailureCause(ENOSPC))) << answer.detail.toStdString();
        answer.buttons.sort();
        EXPECT_EQ(answer.buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Quit Without Saving"),
                                               QStringLiteral("Try Again")}));
    }
    EXPECT_TRUE(w.window->isVisible());
    {
        // Ctrl+Q (the menu's Quit) asks the same.
        PromptAnswer answer(QStringLiteral("unsavedChanges.cancel"));
        QApplication::setActiveWindow(w.window.get());
        QTest::keyClick(w.window.get(), Qt::Key_Q, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(answer.shown, 1);
    }
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_TRUE(w.store->hasUnsavedChanges());
}

// Another program touches the file every 0.3 s, so it never stays still for the store to take it
// in: before the store's bound for that has passed (a long one here), the edit waits and no notice
// shows yet, but the close prompt already names the real cause, not a write that failed.
TEST(UnsavedChangesPrompt, NamesTheProgramThatKeepsChangingTheFileBeforeTheBound)
{
    StoreWindow w;
    w.store->setSettleBound(std::chrono::hours(1));
    // (Still for 3 s before it counts as settled: a busy machine may pause the toucher a moment.)
    w.store->setSettleInterval(std::chrono::seconds(3));
    testsupport::FileToucher toucher(w.path);
    // Seen as changing before the edit is made, so that the edit is the one held.
    ASSERT_EVENTUALLY(w.store->unsavedCause().has_value());
    EXPECT_FALSE(w.store->writeFailure());
    storeTasks(*w.store, {QStringLiteral("Read chapter 4")});
    {
        PromptAnswer answer(QStringLiteral("unsavedChanges.cancel"));
        w.window->close();
        EXPECT_EQ(answer.shown, 1);
        EXPECT_TRUE(answer.detail.contains(QStringLiteral("another program keeps changing the settings file")))
            << answer.detail.toStdString();
        EXPECT_FALSE(answer.detail.contains(storeFailureCause(0))) << answer.detail.toStdString();
    }
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_TRUE(w.notice().isHidden());
    toucher.stop();
    // Once it stays still, the edit is stored and nothing is left to ask about.
    ASSERT_EVENTUALLY(!w.store->hasUnsavedChanges());
    EXPECT_TRUE(testsupport::fileBytes(w.path).contains("Read chapter 4"));
    EXPECT_FALSE(w.store->unsavedCause());
}

TEST(UnsavedChangesPrompt, TryAgainOnceTheConditionClearsStoresAndCloses)
{
    StoreWindow w;
    auto fault = std::make_unique<testsupport::ArmedFileFault>(w.folder(), EROFS);
    storeTasks(*w.store, {QStringLiteral("Read chapter 4")});
    {
        // Still failing: asked again (with the cause of the moment), then it works.
        int tries = 0;
        PromptAnswer answer(QStringLiteral("unsavedChanges.tryAgain"), [&] {
            if (++tries == 2)
                fault.reset();
        });
        w.window->close();
        EXPECT_EQ(answer.shown, 2);
    }
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_TRUE(testsupport::fileBytes(w.path).contains("Read chapter 4"));
    EXPECT_FALSE(w.store->hasUnsavedChanges());
}

TEST(UnsavedChangesPrompt, QuitWithoutSavingLosesOnlyWhatItNamed)
{
    StoreWindow w;
    storeTasks(*w.store, {QStringLiteral("Stored before")});
    w.store->set(PlannerSettings::todoTags.key(), QStringLiteral("[]"));
    ASSERT_TRUE(w.store->retryWrite());
    const QByteArray before = testsupport::fileBytes(w.path);
    {
        testsupport::ArmedFileFault fault(w.folder(), ENOSPC);
        storeTasks(*w.store, {QStringLiteral("Stored before"), QStringLiteral("Read chapter 4")});
        PromptAnswer answer(QStringLiteral("unsavedChanges.quitWithoutSaving"));
        w.window->close();
        EXPECT_EQ(answer.shown, 1);
        EXPECT_TRUE(answer.text.contains(QStringLiteral("tasks"))) << answer.text.toStdString();
        EXPECT_FALSE(answer.text.contains(QStringLiteral("tags"))) << answer.text.toStdString();
        EXPECT_FALSE(w.window->isVisible());
    }
    // Writable again: neither a later write nor the store's end writes what was dropped, and the
    // store reads as the file does.
    EXPECT_FALSE(w.store->hasUnsavedChanges());
    EXPECT_FALSE(w.store->string(PlannerSettings::todoItems.key()).contains(QStringLiteral("Read chapter 4")));
    EXPECT_TRUE(w.store->retryWrite());
    EXPECT_EQ(testsupport::fileBytes(w.path), before);
    w.window.reset();
    w.store.reset();
    EXPECT_EQ(testsupport::fileBytes(w.path), before);
}

// Past the bound, while another program keeps changing the file, every edit is stored all the same:
// the notice says that the other program keeps changing it, never that changes aren't saved, and
// it goes once the file stays still.
TEST(StoreFailureWindow, AFileThatKeepsChangingIsSaidWithoutCallingStoredEditsUnsaved)
{
    StoreWindow w;
    w.store->setSettleBound(std::chrono::milliseconds(300));
    w.store->setSettleInterval(std::chrono::seconds(3));
    testsupport::FileToucher toucher(w.path, std::chrono::milliseconds(100));
    ASSERT_EVENTUALLY(w.store->writeFailure() && !w.notice().isHidden());
    storeTasks(*w.store, {QStringLiteral("Read chapter 4")});
    ASSERT_EVENTUALLY(!w.store->hasUnsavedChanges() && testsupport::fileBytes(w.path).contains("Read chapter 4"));
    ASSERT_EVENTUALLY(w.notice().title() == QStringLiteral("Another program keeps changing your settings"));
    EXPECT_FALSE(w.notice().isHidden());
    EXPECT_FALSE(w.notice().detail().contains(QStringLiteral("aren’t saved"))) << w.notice().detail().toStdString();
    toucher.stop();
    ASSERT_EVENTUALLY_WITH_TIMEOUT(w.notice().isHidden(), 20000);
}

// At the end of a session with a FIFO in the file's place, the line on standard error names it.
TEST(StoreFailureTexts, TheSessionsEndNamesWhatIsInTheFilesPlace)
{
    StoreWindow w;
    ASSERT_TRUE(QFile::remove(w.path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(w.path).constData(), 0600), 0);
    storeTasks(*w.store, {QStringLiteral("Read chapter 4")});
    char buffer[1024] = {};
    std::FILE* err = ::fmemopen(buffer, sizeof buffer - 1, "w");
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(storeAtSessionEnd(*w.store, err), 1);
    std::fclose(err);
    const QString line = QString::fromUtf8(buffer);
    EXPECT_TRUE(line.contains(QStringLiteral("the settings file there is not a regular file"))) << buffer;
    EXPECT_FALSE(line.contains(storeFailureCause(0))) << buffer;
    QFile::remove(w.path);
}

// One control byte typed into the stored task list makes the whole list unreadable: once it is kept
// aside (a task added replaces it), the window says which list could not be read and the key it is
// kept under, as it says the settings file's own refusals.
TEST(StoreFailureWindow, AStoredListThatCannotBeReadIsSaidWithTheKeyItIsKeptUnder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("standard.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\ntodoItems=\"[{\\\"id\\\":\\\"A\\\",\\\"title\\\":\\\"One\\\"},\x01{\\\"id\\\":\\\"B\\\",\\\"title\\\":\\\"Two\\\"}]\"\n");
    file.close();
    StoreWindow w(folder.path());
    TodoItem essay;
    essay.title = QStringLiteral("Essay");
    TodoItem::store(*w.store, PlannerSettings::todoItems.key(), {essay});
    ASSERT_TRUE(w.store->retryWrite());
    ASSERT_EVENTUALLY(w.notice().isVisible());
    EXPECT_TRUE(w.notice().title().contains(QStringLiteral("tasks"))) << w.notice().title().toStdString();
    EXPECT_TRUE(w.notice().detail().contains(QStringLiteral("“todoItems.unreadable”"))) << w.notice().detail().toStdString();
    EXPECT_TRUE(w.notice().detail().contains(path)) << w.notice().detail().toStdString();
}
