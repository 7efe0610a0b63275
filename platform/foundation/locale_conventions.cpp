/*
 * Maps the C locale to a usable one; the start-up function tests for C itself, so other system
 * locales never reach setDefault.
 */
#include "platform/foundation/locale_conventions.h"

namespace platform {

QLocale conventionsLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

void adoptSystemLocaleConventions(const QLocale& system)
{
    if (system.language() == QLocale::C)
        QLocale::setDefault(conventionsLocale(system));
}

}  // namespace platform
