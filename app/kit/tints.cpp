/*
 * Chooses one of two translucent stroke colours by the palette's current dark-mode flag.
 */
#include "kit/tints.h"

#include "catalog/app_theme.h"
#include "platform/ui/colors.h"

QColor strokeTint()
{
    return AppPalette::isDarkMode() ? platform::srgb(1, 1, 1, 0.14)
                                    : platform::withOpacity(AppPalette::accent(), 0.19);
}
