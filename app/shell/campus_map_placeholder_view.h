#pragma once
// The Map page: no campus map exists yet, so the page announces it, draws a decorative map, lists
// what the map will offer and says that it is in development. Nothing on it responds to a tap.
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

struct PlannedFeature {
    QString icon;
    QString title;
    QString detail;
};

// The decorative map drawn into a card of size w × h: a dashed route and three symbols.
struct MapPatternLayout {
    QPointF routeStart, routeControl1, routeControl2, routeEnd;
    QPointF buildingCenter, pinCenter, dotCenter;
};
MapPatternLayout mapPatternLayout(QSizeF size);

class CampusMapPlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit CampusMapPlaceholderView(QWidget* parent = nullptr);
    static QList<PlannedFeature> plannedFeatures();
};
