#pragma once
// The to-dos page: the celebration switch, then the tag, import and export cards of the to-do
// list, each handed the stored lists.
#include <QWidget>

struct SettingsViewFields;

QWidget* makeTodosPage(const SettingsViewFields& fields);
