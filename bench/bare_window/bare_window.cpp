// The start-up benchmark's baseline: a bare Qt Widgets window at the application's size, with
// the same first-frame hook as the application.
#include <QApplication>
#include <QMainWindow>

#include "shell/first_frame_probe.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    first_frame_probe::installIfRequested(application);
    QMainWindow window;
    window.resize(1180, 820);
    window.show();
    return application.exec();
}
