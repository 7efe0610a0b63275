#include <QApplication>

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
    // The stored task list is checked on the background pool while the style loads the fonts.
    StoredTodoItems::scanAhead(PlannerSettings::read(platform::UserDefaults::standard(), PlannerSettings::todoItems));
    applyAppStyle(application);
    first_frame_probe::installIfRequested(application);

    TamberCourseOptimizerApp app(application);
    return app.exec();
}
