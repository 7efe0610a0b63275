#include <QApplication>
#include <QFileInfo>
#include <QThread>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/command_line.h"
#include "platform/foundation/locale_conventions.h"
#include "platform/foundation/prefault.h"
#include "platform/instance/application_activation.h"
#include "platform/instance/single_instance.h"
#include "shell/app_style.h"
#include "shell/first_frame_probe.h"
#include "shell/planner_settings.h"
#include "shell/session_end.h"
#include "shell/stored_todo_items.h"
#include "shell/tamber_course_optimizer_app.h"

int main(int argc, char** argv)
{
    // Before anything allocates: the window's start takes about 1.5 MB of heap in small pieces,
    // and 4 MB (room for a whole huge page) holds that with some to spare.
    platform::growHeapAhead(std::size_t(4) << 20);
    // Taken before the window system's connection clears them: a second start hands them on.
    const QVariantMap launch = platform::activationDataFromEnvironment();
    {
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral("TamberPlan, the course planner. It takes no arguments."));
        platform::processCommandLine(argc, argv, parser);
    }
    QApplication application(argc, argv);
    platform::adoptSystemLocaleConventions();
    QApplication::setApplicationName(QStringLiteral("TamberPlan"));
    QApplication::setOrganizationName(QStringLiteral("TamberPlan"));
    QApplication::setApplicationDisplayName(QStringLiteral("TamberPlan"));
    // One planner per settings folder: a second start brings the first one's window to the front
    // and ends here, before it has read or written anything. The lock is kept to the process's
    // end, past the settings' last write.
    platform::InstanceClaim instance =
        platform::claimInstance(QFileInfo(platform::UserDefaults::standardFilePath()).path(), launch);
    if (instance.exitCode)
        return *instance.exitCode;
    instance.lock.holdUntilExit();
    // The end of a desktop session (SIGTERM) stores what is pending and says what it could not.
    const SessionEndWatch sessionEnd(
        [](int) { QCoreApplication::exit(storeAtSessionEnd(platform::UserDefaults::standard(), stderr)); });
    // Before the settings are opened: a start index that fits the stored task list lets the
    // settings keep that list undecoded, and the first pages read none of it.
    StoredTodoItems::prepareStart(StoredTodoItems::startIndexPath(), PlannerSettings::todoItems.key());
    // Where a second core can take them, a large settings file (a planner with many tasks) is read
    // and its stored task list checked on the background pool while the style loads the fonts and
    // the window is made. (With one core they would only take turns with that work, and a small
    // file is read in less time than handing it over takes.)
    const QString settingsFile = platform::UserDefaults::standardFilePath();
    if (QThread::idealThreadCount() > 1 && QFileInfo(settingsFile).size() >= 64 * 1024) {
        platform::inifile::startReadAhead(settingsFile, [](const auto& values) {
            // (A list held undecoded is answered from the start index: nothing to check ahead.)
            if (const QVariant list = values ? values->value(PlannerSettings::todoItems.key()) : QVariant();
                list.typeId() == QMetaType::QString)
                StoredTodoItems::scanAhead(list.toString());
        });
    }
    applyAppStyle(application);
    first_frame_probe::installIfRequested(application);

    int code = 0;
    {
        TamberCourseOptimizerApp app(application);
        app.answerActivations(instance.busName);
        code = app.exec();
    }
    // The window is gone: a start index still being written is finished, or the next start would
    // read the list instead.
    StoredTodoItems::waitForStartIndexWrites();
    return code;
}
