#pragma once
// A compact date control drawn by the kit: its title and the chosen day ("Due  Dec 14, 2026"),
// the day on a rounded fill of the control colour. Pressing it (or Return, Space, Alt+Down) opens
// a month calendar whose weeks start on Monday, like the month page and the week grid; a click
// or Return on a day picks it, Escape leaves the day as it was.
#include <QAbstractButton>
#include <QDate>
#include <QLocale>
#include <QPointer>

#include "kit/themed_widgets.h"

#include <QCalendarWidget>
#include "kit/kit_button.h"

class CompactDatePicker : public KitButton {
    Q_OBJECT
public:
    // The first day of every week the application shows.
    static constexpr Qt::DayOfWeek kFirstDayOfWeek = Qt::Monday;

    explicit CompactDatePicker(const QString& title, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    // Shows `date` without reporting it as picked.
    void setDate(const QDate& date);
    QString title() const { return text(); }
    // The day as the application writes a date with its year: "Dec 14, 2026" in English.
    static QString dateText(const QDate& date, const QLocale& locale = QLocale());

    // Opens the calendar on the shown day.
    void openCalendar();
    // The calendar while it is open, else null.
    QCalendarWidget* calendar() const { return m_calendar; }
    // Picks a day as the calendar does: shows it, closes the calendar and reports it when it
    // differs from the shown one.
    void pick(const QDate& date);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void picked(const QDate& date);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF chipRect() const;
    void applyCalendarColors();

    QDate m_date;
    QPointer<QWidget> m_popup;
    QPointer<QCalendarWidget> m_calendar;
};
