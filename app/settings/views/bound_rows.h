#pragma once
// Switch rows of the settings pages bound to a stored flag: a change writes at once, and the row
// follows the flag when it changes anywhere else.
#include <QString>
#include <functional>

#include "platform/ui/binding.h"

class QWidget;
class ToggleRow;

// `detail` gives the row's detail for a value. After the user's change the row shows what is
// stored, which a switch that asks first (the reminders) may not have stored yet.
ToggleRow* makeBoundToggleRow(QWidget* owner, const QString& objectName, const QString& symbol, double points,
                              const QString& title, std::function<QString(bool)> detail,
                              const platform::Binding<bool>& binding);

// A detail that does not depend on the value.
std::function<QString(bool)> fixedDetail(const QString& text);
