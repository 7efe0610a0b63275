#pragma once
// One blocked time on the settings page: its name, start and end pickers, weekday chips and a
// delete button. Every edit replaces the whole blocked time through `setExclusion` at once.
#include <QAbstractButton>
#include <QList>
#include <QTime>
#include <QWidget>
#include <functional>

#include "catalog/time_exclusion.h"
#include "kit/kit_button.h"

class CaptionedTimePicker;
class SymbolBadge;
class ThemedLabel;

struct WeekdayChipEntry {
    QString label;
    int value = 1;  // weekday, 1 = Sunday … 7 = Saturday

    friend bool operator==(const WeekdayChipEntry&, const WeekdayChipEntry&) = default;
};

class WeekdayChip : public KitButton {
    Q_OBJECT
public:
    WeekdayChip(const WeekdayChipEntry& entry, QWidget* parent = nullptr);
    const WeekdayChipEntry& entry() const { return m_entry; }
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    WeekdayChipEntry m_entry;
};

class TimeExclusionRow : public QWidget {
    Q_OBJECT
public:
    TimeExclusionRow(std::function<TimeExclusion()> exclusion, std::function<void(const TimeExclusion&)> setExclusion,
                     std::function<void()> onDelete, QList<WeekdayChipEntry> displayedWeekdays,
                     QWidget* parent = nullptr);

    // M, T, W, T, F, S, S: Monday first, Sunday last.
    static QList<WeekdayChipEntry> mondayFirstWeekdays();
    // A picked time of day as minutes after midnight, 0…1439 (also used by the task editor).
    static qint64 minutes(const QTime& time);
    static qint64 minutes(const QDateTime& dateTime) { return minutes(dateTime.time()); }

    // Reads the bound blocked time again and shows it as stored.
    void refresh();

    CaptionedTimePicker* startPicker() const { return m_start; }
    CaptionedTimePicker* endPicker() const { return m_end; }
    QList<WeekdayChip*> chips() const { return m_chips; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void toggle(WeekdayChip* chip);

    std::function<TimeExclusion()> m_exclusion;
    std::function<void(const TimeExclusion&)> m_setExclusion;
    std::function<void()> m_onDelete;
    SymbolBadge* m_symbol = nullptr;
    ThemedLabel* m_title = nullptr;
    CaptionedTimePicker* m_start = nullptr;
    CaptionedTimePicker* m_end = nullptr;
    QList<WeekdayChip*> m_chips;
};
