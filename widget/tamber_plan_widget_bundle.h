#pragma once
// The plug-in the widget host loads: one bundle holding the one widget of the deliverable.
#include <QObject>

#include "platform/widgetkit/widget_interface.h"
#include "widget/class_progress_widget.h"

namespace tamberwidget {

class TamberPlanWidgetBundle : public QObject, public platform::widgetkit::WidgetBundle {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TamberPlanWidgetBundle_iid FILE "tamber_plan_widget.json")
    Q_INTERFACES(platform::widgetkit::WidgetBundle)
public:
    QList<const platform::widgetkit::Widget*> widgets() const override { return {&m_classProgress}; }

private:
    ClassProgressWidget m_classProgress;
};

}  // namespace tamberwidget
