// The start-up benchmark's baseline: a bare Qt Widgets window at the application's size, with
// the same first-frame hook as the application. With TAMBER_BARE_WINDOW_TEXT set it shows one
// line of text, the least that makes a process load the font database.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "platform/foundation/command_line.h"
#include "shell/first_frame_probe.h"

int main(int argc, char** argv)
{
    {
        // Read as the application reads its (empty) command line, so both starts do the same work.
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral("A bare window, the start-up benchmark's baseline. It takes no arguments."));
        platform::processCommandLine(argc, argv, parser);
    }
    QApplication application(argc, argv);
    first_frame_probe::installIfRequested(application);
    QMainWindow window;
    if (qEnvironmentVariableIsSet("TAMBER_BARE_WINDOW_TEXT"))
        window.setCentralWidget(new QLabel(QStringLiteral("TamberPlan")));
    window.resize(1180, 820);
    window.show();
    return application.exec();
}
