#pragma once
// The window content's size, handed down from the planner's root to every screen below it, so a
// screen can choose between its narrow and wide arrangement. A screen that no root encloses (a
// test, a preview) sees 390 × 820.
#include <QMetaType>

class QWidget;

struct PlannerLayout {
    double width = 390;
    double height = 820;
    friend bool operator==(const PlannerLayout&, const PlannerLayout&) = default;
};
Q_DECLARE_METATYPE(PlannerLayout)

// The layout published by the nearest ancestor of `widget` (the widget itself included) that
// carries one; the default 390 × 820 when none does.
PlannerLayout plannerLayout(const QWidget* widget);
// Publishes `layout` on `root` for every widget below it.
void setPlannerLayout(QWidget* root, PlannerLayout layout);
// The height of the tallest screen (0 with none): the most of a window's content that can show.
double tallestScreenHeight();
