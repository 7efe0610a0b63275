#include <QApplication>
#include <QThread>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/command_line.h"
#include "platform/foundation/locale_conventions.h"
#include "shell/app_style.h"
#include "shell/first_frame_probe.h"
#include "shell/planner_settings.h"
#include "shell/stored_todo_items.h"
#include "shell/tamber_course_optimizer_app.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    platform::adoptSystemLocaleConventions();
    QApplication::setApplicationName(QStringLiteral("TamberPlan"));
    QApplication::setOrganizationName(QStringLiteral("TamberPlan"));
    QApplication::setApplicationDisplayName(QStringLiteral("TamberPlan"));
    {
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral("TamberPlan, the course planner. It takes no arguments."));
        platform::processCommandLine(parser);
    }
    // Where a second core can take them, the settings file is read and the stored task list checked
    // on the background pool while the style loads the fonts and the window is made. (With one
    // core they would only take turns with that work.)
    if (QThread::idealThreadCount() > 1) {
        platform::inifile::startReadAhead(platform::UserDefaults::standardFilePath(), [](const auto& values) {
            if (values)
                StoredTodoItems::scanAhead(values->value(PlannerSettings::todoItems.key()).toString());
        });
    }
    applyAppStyle(application);
    first_frame_probe::installIfRequested(application);

    TamberCourseOptimizerApp app(application);
    return app.exec();
}
