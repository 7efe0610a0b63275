#include "kit/planner_layout.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const kProperty = "tamberPlannerLayout";
}

PlannerLayout plannerLayout(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kProperty);
        if (value.canConvert<PlannerLayout>() && value.isValid())
            return value.value<PlannerLayout>();
    }
    return {};
}

void setPlannerLayout(QWidget* root, PlannerLayout layout)
{
    if (root)
        root->setProperty(kProperty, QVariant::fromValue(layout));
}
