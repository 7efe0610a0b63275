#pragma once
// The week overview page: "Full week", the week grid with the week's classes, open timed tasks and
// (when shown) blocked times, the blocked-time legend chip and the colour legend of the courses.
#include <QString>
#include <QWidget>

class PlannerController;
class QGridLayout;
class QVBoxLayout;
class ThemedLabel;
class WeekGrid;

// The grid's identity: the five display flags, the stored blocked times and the version of the
// stored tasks (a text that changes whenever they do). A change of it creates the grid anew;
// moving to another week or changing the timetable does not.
QString weekGridIdentity(bool includesWeekends, bool displaysBlockedTimes, bool displaysCurrentTime, bool dims,
                         bool trims, const QString& exclusionsText, const QString& todoItemsVersion);

class WeekOverviewPage : public QWidget {
    Q_OBJECT
public:
    explicit WeekOverviewPage(PlannerController& planner, QWidget* parent = nullptr);
    void refresh();
    // Paints ahead, in idle turns, the grid the page would show now in a column `width` wide.
    static void paintAhead(PlannerController& planner, const QWidget* column, double width);
    WeekGrid* grid() const { return m_grid; }
    QWidget* blockedTimeChip() const { return m_chip; }
    QStringList legendCodes() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutLegend();

    PlannerController& m_planner;
    ThemedLabel* m_subtitle;
    QVBoxLayout* m_column;
    WeekGrid* m_grid = nullptr;
    QString m_identity;
    QWidget* m_chip;
    QWidget* m_legend;
    QGridLayout* m_legendGrid;
    QList<QWidget*> m_legendItems;
    QStringList m_legendCodes;
    int m_legendColumns = 0;
};
