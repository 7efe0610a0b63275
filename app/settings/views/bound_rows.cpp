/*
 * Makes switch rows that write a stored flag when toggled and are then set from the flag again,
 * both after their own write and after a change from elsewhere.
 */
#include "settings/views/bound_rows.h"

#include "kit/settings_kit.h"

ToggleRow* makeBoundToggleRow(QWidget* owner, const QString& objectName, const QString& symbol, double points,
                              const QString& title, std::function<QString(bool)> detail,
                              const platform::Binding<bool>& binding)
{
    const bool on = binding.value();
    auto* row = new ToggleRow(title, detail(on), on, symbol, points);
    row->setObjectName(objectName);
    const auto show = [row, binding, detail] {
        const bool value = binding.value();
        row->showChecked(value);
        row->setDetail(detail(value));
    };
    // show() reads the flag back instead of using `value`, so a write the binding did not take
    // puts the switch back.
    QObject::connect(row, &ToggleRow::toggled, row, [binding, show](bool value) {
        binding.set(value);
        show();
    });
    binding.onChanged(owner, show);
    return row;
}

std::function<QString(bool)> fixedDetail(const QString& text)
{
    return [text](bool) { return text; };
}
