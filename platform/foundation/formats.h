#pragma once
// Locale formats that Qt lacks, from ICU: percentages and date skeletons. The C/POSIX locale
// formats as English (United States).
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace platform {

// `fraction` 0.87 → "87%" (decimals 0) or "87.0%" (decimals 1) in the locale's own form.
QString percentText(double fraction, int decimals = 0, const QLocale& locale = QLocale());

// A date written from an ICU skeleton ("MMMd", "EEEEMMMd", "MMMMy", …): the locale picks the
// order and punctuation. The instant is shown in `zone`.
QString skeletonText(const QDateTime& instant, const QString& skeleton,
                     const QLocale& locale = QLocale(),
                     const QTimeZone& zone = QTimeZone::systemTimeZone());
// A calendar date from a skeleton (no time zone involved).
QString skeletonText(const QDate& date, const QString& skeleton, const QLocale& locale = QLocale());

}  // namespace platform
