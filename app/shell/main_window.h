#pragma once
// The application's one window.
#include <QMainWindow>

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 1180;
    static constexpr int kDefaultHeight = 820;
    static constexpr int kMinimumWidth = 640;
    static constexpr int kMinimumHeight = 520;

    explicit MainWindow(QWidget* parent = nullptr);
};
