#pragma once
// Which locale's conventions the app formats and collates with. The C/POSIX locale (a process
// started without LANG, or with C.UTF-8 as minimal systems and containers are) has no month
// names, writes times as "15:00:00" and collates byte by byte, blind to digit values and case; a
// person reading the app is better served by English (United States) conventions there.
#include <QLocale>

namespace platform {

// `locale` itself, or English (United States) when it is the C/POSIX locale.
QLocale conventionsLocale(const QLocale& locale);

// Makes English (United States) the process's default locale when `system` is C/POSIX, and
// leaves the default alone otherwise. Called once at start, before anything is formatted.
void adoptSystemLocaleConventions(const QLocale& system = QLocale::system());

}  // namespace platform
