// tamberplan-notifier: shows TamberPlan's reminders while the planner is closed, and opens the
// planner when one is clicked. Started by the planner and by the session's autostart; takes no
// arguments and leaves when nothing is pending and nothing it showed can still be clicked.
#include <QCoreApplication>
#include <QDBusConnection>

#include "notifier_agent.h"
#include "platform/foundation/command_line.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TamberPlan"));
    QCoreApplication::setOrganizationName(QStringLiteral("TamberPlan"));
    {
        QCommandLineParser parser;
        parser.setApplicationDescription(
            QStringLiteral("Shows TamberPlan's reminders while the planner is closed, and opens the planner when "
                           "one is clicked. It takes no arguments."));
        platform::processCommandLine(parser);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 1;
    // The settings folder of the planner that started it (or of the session, at login).
    NotifierAgent agent(bus, platform::ReminderFolder::current());
    QObject::connect(&agent, &NotifierAgent::finished, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!agent.start())
        return 0;  // another agent runs for this folder
    return application.exec();
}
