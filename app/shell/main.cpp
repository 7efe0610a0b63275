#include <QApplication>

#include "platform/foundation/command_line.h"
#include "platform/foundation/locale_conventions.h"
#include "shell/app_style.h"
#include "shell/first_frame_probe.h"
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
    applyAppStyle(application);
    first_frame_probe::installIfRequested(application);

    TamberCourseOptimizerApp app(application);
    return app.exec();
}
