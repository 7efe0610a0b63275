#pragma once
// The timetable page: change courses (while the planner has classes), share the saved timetable
// as a PDF (while it resolves to at least one course) and start over (always).
#include <QList>
#include <QWidget>
#include <functional>

#include "catalog/saved_schedule.h"

class QAbstractButton;

// A tappable row card of the settings: an icon tile, a title over a wrapping detail, and a
// chevron, on the card colour with corner radius 20.
struct SettingsRowCardStyle {
    QString symbol;
    int iconFrame = 46;
    bool circleIcon = false;  // a circle, else a rounded square of radius 14
    bool accentTitle = false;  // the title in the accent, else ink
    int textSpacing = 4;
};
QAbstractButton* makeSettingsRowCard(const SettingsRowCardStyle& style, const QString& title, const QString& detail,
                                     std::function<void()> action);

// Builds the page body. The PDF is rendered here, once per build, while `scheduleChoices` is
// not empty.
QWidget* makeTimetablePage(bool canEditCourses, const QList<ScheduledCourseChoice>& scheduleChoices,
                           std::function<void()> onEditCourses, std::function<void()> onRequestReset);
