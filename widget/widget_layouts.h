#pragma once
// What the widget draws for an entry and a family, decided before anything is painted: which
// layout, which rows and texts, sizes and colours. Live parts (countdowns, relative times,
// progress) are kept as dates so the host's clock fills them in at paint time.
#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

#include "platform/widgetkit/widget_interface.h"
#include "widget/class_occurrence_resolver.h"

namespace tamberwidget {

using platform::widgetkit::WidgetFamily;

// The widget's own course colours, by exact name; anything else is coral.
QColor accentColor(const QString& accentName);
QColor emptyStateIconColor();
// The two stops of the home-screen background, top-leading to bottom-trailing.
QColor backgroundGradientStart();
QColor backgroundGradientEnd();

// The text shown for a meeting's room.
QString locationText(const QString& location);

struct HomeScreenLayout {
    enum class Kind { CurrentClass, NextClass, Empty };
    Kind kind = Kind::Empty;
    bool wide = false;
    double spacing = 9;

    // Current and next class.
    QString courseCode;
    double codePointSize = 22;
    std::optional<QString> courseTitle;  // wide only
    QString location;
    QColor accent;
    QDateTime start;
    QDateTime end;
    bool startIsToday = false;  // next class: a time of day, else the abbreviated weekday

    // Empty state.
    QString icon;
    QString title;
    QString detail;
    int detailLineLimit = 1;
};

HomeScreenLayout homeScreenLayout(const WidgetStatus& status, WidgetFamily family, const QDate& today,
                                  const QTimeZone& zone = QTimeZone::systemTimeZone());

struct AccessoryLayout {
    WidgetStatus::Kind status = WidgetStatus::Kind::NoSchedule;
    QString symbol;
    // Inline: the fixed text before the live part (or the whole text for empty states).
    QString inlineLead;
    // Circular: the code without spaces.
    QString faceCode;
    // Rectangular texts.
    QString title;
    QString detail;
    QString courseCode;
    QString location;
    QDateTime start;
    QDateTime end;
    // Circular accessibility; the value of an up-next face is filled at paint time.
    QString accessibleLabel;
    QString accessibleValue;
};

// The three accessory families share one description; each draws the parts it shows.
AccessoryLayout accessoryLayout(const WidgetStatus& status);

}  // namespace tamberwidget
