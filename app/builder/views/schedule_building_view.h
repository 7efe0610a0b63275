#pragma once
// The waiting screen shown while the timetable search runs. It has no controls: the search is
// never cancelled from here, and the screen is replaced when the result arrives.
#include <QWidget>

class QLabel;

class ScheduleBuildingView : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleBuildingView(int courseCount, QWidget* parent = nullptr);

    void setCourseCount(int courseCount);

private:
    QLabel* m_message = nullptr;
};
