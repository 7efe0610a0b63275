/*
 * Hands a window size down the widget tree as a dynamic property: one function stores it on a
 * root, the other climbs from a widget through its parents until it meets one.
 */
#include "kit/planner_layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
const char* const kProperty = "tamberPlannerLayout";
}

PlannerLayout plannerLayout(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kProperty);
        // A widget without the property gives an invalid variant, and the climb goes on.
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

double tallestScreenHeight()
{
    double tallest = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        tallest = std::max(tallest, double(screen->virtualGeometry().height()));
    return tallest;
}
