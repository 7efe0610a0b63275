#include "widget/tamber_plan_widget_bundle.h"
