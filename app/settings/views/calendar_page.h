#pragma once
// The calendar page's card: six switches for how the week grid and the agenda look.
#include <QWidget>

struct SettingsViewFields;

QWidget* makeCalendarPage(const SettingsViewFields& fields);
