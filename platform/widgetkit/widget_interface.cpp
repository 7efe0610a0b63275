/*
 * Answers lookups of a widget family's name and size from one table, scanned row by row. A new
 * family needs a row there, or it goes missing from allFamilies and has no name. isAccessoryFamily
 * does not use the table, so an accessory family must be added there as well.
 */
#include "platform/widgetkit/widget_interface.h"

namespace platform::widgetkit {

namespace {
struct FamilyInfo {
    WidgetFamily family;
    const char* name;
    QSizeF size;
};

// Point sizes of a phone-sized home screen.
const FamilyInfo kFamilies[] = {
    {WidgetFamily::SystemSmall, "systemSmall", {170, 170}},
    {WidgetFamily::SystemMedium, "systemMedium", {364, 170}},
    {WidgetFamily::SystemLarge, "systemLarge", {364, 382}},
    {WidgetFamily::SystemExtraLarge, "systemExtraLarge", {715, 382}},
    {WidgetFamily::AccessoryInline, "accessoryInline", {257, 26}},
    {WidgetFamily::AccessoryCircular, "accessoryCircular", {76, 76}},
    {WidgetFamily::AccessoryRectangular, "accessoryRectangular", {172, 76}},
};
}  // namespace

QList<WidgetFamily> allFamilies()
{
    // The list follows the order of the table's rows, not the enum's values.
    QList<WidgetFamily> out;
    for (const auto& f : kFamilies)
        out.append(f.family);
    return out;
}

QString familyName(WidgetFamily family)
{
    for (const auto& f : kFamilies)
        if (f.family == family)
            return QString::fromLatin1(f.name);
    return {};
}

std::optional<WidgetFamily> familyFromName(const QString& name)
{
    // The match is exact and case-sensitive: "systemSmall" is found, "SystemSmall" gives nullopt.
    for (const auto& f : kFamilies)
        if (name == QLatin1String(f.name))
            return f.family;
    return std::nullopt;
}

bool isAccessoryFamily(WidgetFamily family)
{
    return family == WidgetFamily::AccessoryInline || family == WidgetFamily::AccessoryCircular ||
           family == WidgetFamily::AccessoryRectangular;
}

QSizeF familySize(WidgetFamily family)
{
    for (const auto& f : kFamilies)
        if (f.family == family)
            return f.size;
    // A family without a row gets the small square, so layout still has a usable area.
    return {170, 170};
}

}  // namespace platform::widgetkit
