// The planner window started while something else stands in its settings file's place (a FIFO, a
// folder, a link loop, a file too large to read, bytes that are no settings) or in the place of the
// file's lock: the notice the running planner shows says it from the start (where the bytes were
// kept), the close prompt asks, the window answers, and once the student's file is back its
// timetable and tasks show and are stored beside the edit made meanwhile.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "kit/notice_strip.h"
#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "shell/content_view.h"
#include "shell/main_window.h"
#include "shell/planner_controller.h"
#include "shell/planner_settings.h"
#include "shell/slide_stack.h"
#include "window_fixture.h"
#include "shell_fixtures.h"
#include "support/eventually.h"
#include "support/fixtures.h"
#include "support/freeze_guard.h"
#include "support/settings_values.h"

using namespace std::chrono_literals;

namespace startrefusal {

// The student's file: a timetable and 2,001 tasks.
QByteArray startStudentsFile()
{
    QSettings::SettingsMap map{
        {PlannerSettings::savedSchedule.key(), SavedSchedule::encode(shelltest::weekdayChoices(3))},
        {PlannerSettings::timeExclusionDefaultsVersion.key(), QStringLiteral("1")},
        {PlannerSettings::todoItems.key(), TodoItem::encode(shelltest::numberedTasks(2001, QStringLiteral("Task ")))},
    };
    return *platform::inifile::fastBytes(map);
}

// The window over a store of its own, whatever stands in the file's place as it starts.
struct StartWindow {
    explicit StartWindow(const std::function<void(const QString& path)>& place)
    {
        place(path);
        store = std::make_unique<platform::UserDefaults>(path);
        store->setRetryInterval(100ms);
        PlannerEnvironment environment{store.get(), &clock, {}, nullptr, testsupport::newYork()};
        window = shelltest::shownWindow(environment);
        settle();
    }
    ~StartWindow()
    {
        window.reset();
        store.reset();
    }
    void settle()
    {
        window->root()->contentView()->stack()->finishSlide();
        QApplication::processEvents();
        guard.beat();
    }
    PlannerController& planner() { return window->root()->planner(); }
    NoticeStrip& notice() { return *window->storeNotice(); }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("standard.ini"));
    testsupport::FreezeGuard guard{dir.path()};
    std::unique_ptr<platform::UserDefaults> store;
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 9, 10, 0)};
    std::unique_ptr<MainWindow> window;
};

// Answers the close prompt with Cancel once it shows, noting its words.
struct CancelPrompt {
    CancelPrompt()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QStringLiteral("unsavedChangesPrompt"))
                return;
            ++shown;
            detail = box->informativeText();
            box->findChild<QPushButton*>(QStringLiteral("unsavedChanges.cancel"))->click();
        });
        poll.start(10);
    }
    QTimer poll;
    int shown = 0;
    QString detail;
};

}  // namespace startrefusal

using namespace startrefusal;

TEST(PlannerWindowAtStart, WhatIsInTheSettingsFilesPlaceIsSaidAndTheFileBackShowsBesideTheEdit)
{
    struct Case {
        const char* name;
        const char* said;  // (%path: the settings file's)
        std::function<void(const QString& path)> place;
        const char* title = "Your changes aren’t saved yet";
        bool kept = false;  // the bytes there are kept aside, and the file is written anew
    };
    const QList<Case> cases = {
        {"a FIFO", "not a regular file",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a folder", "not a regular file", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
        {"a link loop", "symbolic links",
         [](const QString& path) {
             ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(path).constData()), 0);
         }},
        {"a 200 MB file", "too large to read",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(qint64(200) << 20));
         }},
        {"400 KB of random bytes", "%path.unreadable",
         [](const QString& path) {
             QByteArray random(400 * 1024, Qt::Uninitialized);
             QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
             testsupport::writeSettingsFile(path, random);
         },
         "Your settings file couldn’t be read", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWindow w(c.place);
        // Said in the window from the start, as while the planner runs.
        EXPECT_FALSE(w.notice().isHidden());
        EXPECT_EQ(w.notice().title(), QString::fromUtf8(c.title));
        const QString said = QString::fromUtf8(c.said).replace(QLatin1String("%path"), w.path);
        EXPECT_TRUE(w.notice().detail().contains(said)) << w.notice().detail().toStdString();

        // A task added meanwhile; closing asks, as it does while the planner runs.
        const QList<TodoItem> added = shelltest::numberedTasks(1, QStringLiteral("Added at the start "));
        w.store->set(PlannerSettings::todoItems.key(), TodoItem::encode(added));
        w.settle();
        if (c.kept) {
            // Stored in the file written anew, and the notice stays: the student's file is not back.
            ASSERT_EVENTUALLY(w.guard.beat() && !w.store->hasUnsavedChanges());
            w.settle();
            EXPECT_FALSE(w.notice().isHidden());
            EXPECT_TRUE(QFile::exists(said));
        }
        if (w.store->hasUnsavedChanges()) {
            CancelPrompt prompt;
            w.window->close();
            ASSERT_EVENTUALLY(w.guard.beat() && prompt.shown == 1);
            EXPECT_TRUE(w.window->isVisible());
        }

        // The student's file back: its timetable and tasks show beside the task added, both are
        // stored, and the notice goes.
        // (A rename takes the place of anything but a folder at once.)
        if (QFileInfo(w.path).isDir()) {
            ASSERT_TRUE(QDir().rmdir(w.path));
        }
        const QString back = w.path + QStringLiteral(".back");
        testsupport::writeSettingsFile(back, startStudentsFile());
        ASSERT_EQ(std::rename(QFile::encodeName(back).constData(), QFile::encodeName(w.path).constData()), 0);
        // (The notice can go as soon as the file is joined, a moment before the write that joined
        // it hands back what it took from the file: the timetable shows then.)
        ASSERT_EVENTUALLY_WITH_TIMEOUT(w.guard.beat() && w.planner().todoItems().size() == 2002
                                           && !w.store->hasUnsavedChanges() && w.notice().isHidden()
                                           && !w.planner().state().isChoosingSetupMethod,
                                       20000);
        w.settle();
        const auto stored = platform::inifile::readSettingsFile(w.path);
        ASSERT_TRUE(stored);
        const QList<TodoItem> onDisk = TodoItem::decode(stored->value(PlannerSettings::todoItems.key()).toString());
        EXPECT_EQ(onDisk.size(), 2002);
        EXPECT_TRUE(std::any_of(onDisk.cbegin(), onDisk.cend(),
                                [&](const TodoItem& item) { return item.id == added.first().id; }));
        EXPECT_EQ(stored->value(PlannerSettings::savedSchedule.key()).toString(),
                  SavedSchedule::encode(shelltest::weekdayChoices(3)));
        EXPECT_FALSE(w.guard.froze());
    }
}

// A folder or a FIFO in the place of the file's lock: the window answers, says what is in the way,
// and stores the edit once it is gone.
TEST(PlannerWindowAtStart, NothingInTheLocksPlaceHoldsTheWindow)
{
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
        StartWindow w([](const QString& path) { testsupport::writeSettingsFile(path, startStudentsFile()); });
        const QString lock = w.path + QStringLiteral(".lock");
        // What the start stores is written first: the store's own lock is gone before another
        // thing takes its place.
        ASSERT_EVENTUALLY(w.guard.beat() && !w.store->hasUnsavedChanges() && !QFileInfo::exists(lock));
        if (fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        else
            ASSERT_TRUE(QDir().mkdir(lock));
        const QList<TodoItem> added = shelltest::numberedTasks(1, QStringLiteral("Added beside the lock "));
        w.store->set(PlannerSettings::todoItems.key(), TodoItem::encode(added));
        ASSERT_EVENTUALLY(w.guard.beat() && !w.notice().isHidden());
        EXPECT_TRUE(w.notice().detail().contains(QLatin1String("standard.ini.lock"))) << w.notice().detail().toStdString();
        EXPECT_TRUE(w.store->hasUnsavedChanges());

        ASSERT_TRUE(fifo ? QFile::remove(lock) : QDir().rmdir(lock));
        ASSERT_EVENTUALLY(w.guard.beat() && !w.store->hasUnsavedChanges() && w.notice().isHidden());
        EXPECT_FALSE(w.guard.froze());
    }
}
