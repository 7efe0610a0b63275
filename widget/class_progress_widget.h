#pragma once
// The "Class Progress" widget: its gallery entry, its provider and how it paints an entry in
// each family.
#include "platform/foundation/clock.h"
#include "platform/widgetkit/widget_interface.h"
#include "widget/class_progress_provider.h"
#include "widget/widget_layouts.h"

namespace tamberwidget {

class ClassProgressWidget final : public platform::widgetkit::Widget {
public:
    explicit ClassProgressWidget(const platform::Clock& clock = platform::Clock::system(), QString suiteFile = {});

    QString kind() const override;
    QString displayName() const override;
    QString description() const override;
    QList<WidgetFamily> supportedFamilies() const override;
    const platform::widgetkit::TimelineProvider& provider() const override { return m_provider; }
    const ClassProgressProvider& classProgressProvider() const { return m_provider; }
    void paint(QPainter& painter, const QRectF& bounds, WidgetFamily family,
               const platform::widgetkit::TimelineEntry& entry,
               const platform::widgetkit::RenderContext& context) const override;
    bool hasLiveSeconds(WidgetFamily family, const platform::widgetkit::TimelineEntry& entry,
                        const platform::widgetkit::RenderContext& context) const override;
    QString accessibleText(WidgetFamily family, const platform::widgetkit::TimelineEntry& entry,
                           const platform::widgetkit::RenderContext& context) const override;

    // The status an entry shows: always judged at the entry's own date, never the clock's.
    static WidgetStatus statusOf(const platform::widgetkit::TimelineEntry& entry, const QTimeZone& zone);

private:
    ClassProgressProvider m_provider;
};

}  // namespace tamberwidget
