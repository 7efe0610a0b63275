#include <QApplication>

#include "shell/app_style.h"
#include "shell/main_window.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TamberPlan"));
    QApplication::setOrganizationName(QStringLiteral("TamberPlan"));
    QApplication::setApplicationDisplayName(QStringLiteral("TamberPlan"));
    applyAppStyle(app);

    MainWindow window;
    window.show();
    return app.exec();
}
