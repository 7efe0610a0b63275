#pragma once
// The blocked-times page's card: the count, whether blocked times are drawn, one editable row per
// blocked time (or the empty state) and the button that adds one.
#include <QWidget>

struct SettingsViewFields;

QWidget* makeBlockedTimesPage(const SettingsViewFields& fields);
