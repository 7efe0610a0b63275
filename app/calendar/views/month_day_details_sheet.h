#pragma once
// The sheet that lists every item of one month day: classes as agenda rows, tasks as cards.
// Picking an item only reports it; the month page opens it once the sheet has gone.
#include <QDateTime>
#include <QDialog>
#include <QSet>
#include <functional>

#include "calendar/model/month_entry.h"

class QVBoxLayout;
class ThemedLabel;

class MonthDayDetailsSheet : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QSet<QString> highlightedLowRatedCourseIDs;
        std::function<QColor(const MonthEntry&)> accent;
        std::function<bool(const MonthEntry&)> isInactive;
        std::function<void(const MonthEntry&)> pick;  // stores the pick; the sheet then closes
    };

    MonthDayDetailsSheet(const QDateTime& day, QList<MonthEntry> entries, Context context, QWidget* parent = nullptr);

    // The page's lists changed while the sheet is open.
    void setEntries(QList<MonthEntry> entries, QSet<QString> highlightedLowRatedCourseIDs);
    const QList<MonthEntry>& entries() const { return m_entries; }
    QDateTime day() const { return m_day; }
    // "Monday, Sep 14".
    static QString title(const QDateTime& day);
    // "Edit Essay, 9 AM–10 AM" / "Edit Essay, due this day".
    static QString taskAccessibleName(const TodoItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRows();

    QDateTime m_day;
    QList<MonthEntry> m_entries;
    Context m_context;
    ThemedLabel* m_count;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
};
