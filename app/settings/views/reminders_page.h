#pragma once
// The reminders page's card: class reminders and their lead time, the wake-up alarm switch this
// build cannot turn on, the morning summary and its time, and the two demonstrations.
#include <QWidget>

class SettingsView;

QWidget* makeRemindersPage(SettingsView& view);
