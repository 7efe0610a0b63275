#pragma once
// What a widget plug-in offers the widget host, and what the host hands it back: families,
// timeline entries and reload policies, the provider that builds timelines, the widget that
// paints an entry, and the bundle a plug-in exports. The host knows nothing of any widget's data:
// an entry is opaque to it but for its date.
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSizeF>
#include <QString>
#include <QTimeZone>
#include <QtPlugin>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace platform::widgetkit {

// The sizes a host can show a widget in: three home-screen sizes and three accessory ones.
enum class WidgetFamily {
    SystemSmall,
    SystemMedium,
    SystemLarge,
    SystemExtraLarge,
    AccessoryInline,
    AccessoryCircular,
    AccessoryRectangular,
};

QList<WidgetFamily> allFamilies();
// "systemSmall", "accessoryInline", … (the names the host's command line takes).
QString familyName(WidgetFamily family);
std::optional<WidgetFamily> familyFromName(const QString& name);
bool isAccessoryFamily(WidgetFamily family);
// The size in points at which the host shows a family.
QSizeF familySize(WidgetFamily family);

enum class ColorScheme { Light, Dark };

// One dated entry of a timeline. Widgets derive their own entry type from it.
struct TimelineEntry {
    virtual ~TimelineEntry() = default;
    QDateTime date;
};
using EntryPtr = std::shared_ptr<const TimelineEntry>;

// When the host asks the provider for a new timeline.
struct ReloadPolicy {
    enum class Kind { AtEnd, After, Never };
    Kind kind = Kind::AtEnd;
    QDateTime date;  // for After

    static ReloadPolicy after(const QDateTime& date) { return {Kind::After, date}; }
};

struct Timeline {
    QList<EntryPtr> entries;
    ReloadPolicy policy;
};

// What the host tells a provider about the request.
struct TimelineContext {
    // The moment the host asks about: its clock, or the moment it renders for.
    QDateTime now;
    WidgetFamily family = WidgetFamily::SystemSmall;
    QSizeF displaySize;
    bool isPreview = false;  // the gallery asks
};

// Builds the entries of one widget. The host may call it on any thread; every completion is
// called exactly once.
class TimelineProvider {
public:
    virtual ~TimelineProvider() = default;
    virtual EntryPtr placeholder(const TimelineContext& context) const = 0;
    virtual void getSnapshot(const TimelineContext& context, const std::function<void(EntryPtr)>& completion) const = 0;
    virtual void getTimeline(const TimelineContext& context, const std::function<void(Timeline)>& completion) const = 0;
};

// What the host knows at the moment it paints: the real clock (live texts and progress move with
// it between entries), the locale and zone, and the scheme around the widget.
struct RenderContext {
    QDateTime now;
    QLocale locale;
    QTimeZone zone = QTimeZone::systemTimeZone();
    ColorScheme hostScheme = ColorScheme::Dark;
};

// One widget of a bundle: its gallery entry, its provider and how it paints an entry.
class Widget {
public:
    virtual ~Widget() = default;
    virtual QString kind() const = 0;
    virtual QString displayName() const = 0;
    virtual QString description() const = 0;
    virtual QList<WidgetFamily> supportedFamilies() const = 0;
    virtual const TimelineProvider& provider() const = 0;
    // Paints the whole widget (background included) into `bounds`.
    virtual void paint(QPainter& painter, const QRectF& bounds, WidgetFamily family, const TimelineEntry& entry,
                       const RenderContext& context) const = 0;
    // True while the entry shows something that moves every second (a countdown, a progress
    // bar); the host then repaints each second instead of each minute.
    virtual bool hasLiveSeconds(WidgetFamily family, const TimelineEntry& entry, const RenderContext& context) const = 0;
    // What a screen reader says for the widget at this moment.
    virtual QString accessibleText(WidgetFamily family, const TimelineEntry& entry,
                                   const RenderContext& context) const = 0;
};

// The interface a widget plug-in exports (through a QObject that implements it).
class WidgetBundle {
public:
    virtual ~WidgetBundle() = default;
    virtual QList<const Widget*> widgets() const = 0;
};

}  // namespace platform::widgetkit

#define TamberPlanWidgetBundle_iid "kelp.marsh.TamberPlan.WidgetBundle/1.0"
Q_DECLARE_INTERFACE(platform::widgetkit::WidgetBundle, TamberPlanWidgetBundle_iid)
