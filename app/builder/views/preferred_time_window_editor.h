#pragma once
// The start and end of the morning or afternoon window, as two time pickers with a note. A
// pick writes one setting at once, clamped against the other so the window stays at least
// 30 minutes long; 12:00 AM as the end means the end of the day.
#include <QWidget>
#include <functional>

class CaptionedTimePicker;

class PreferredTimeWindowEditor : public QWidget {
    Q_OBJECT
public:
    PreferredTimeWindowEditor(const QString& title, std::function<qint64()> startMinutes,
                              std::function<void(qint64)> setStartMinutes, std::function<qint64()> endMinutes,
                              std::function<void(qint64)> setEndMinutes, bool isEnabled, QWidget* parent = nullptr);

    // Reads the bound minutes again. A stored pair that breaks the 30-minute rule is shown as
    // stored; it is corrected only when the user picks a time.
    void refresh();
    void setIsEnabled(bool enabled) { setEnabled(enabled); }

    CaptionedTimePicker* startPicker() const { return m_start; }
    CaptionedTimePicker* endPicker() const { return m_end; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<qint64()> m_startMinutes;
    std::function<void(qint64)> m_setStartMinutes;
    std::function<qint64()> m_endMinutes;
    std::function<void(qint64)> m_setEndMinutes;
    CaptionedTimePicker* m_start = nullptr;
    CaptionedTimePicker* m_end = nullptr;
};

// The "FROM" and "UNTIL" pickers (named "fromPicker" and "untilPicker") with an arrow between
// them, shared with the blocked-time row. The new pickers are handed back through the arguments.
QLayout* makeTimeRangeRow(CaptionedTimePicker*& from, CaptionedTimePicker*& until);
