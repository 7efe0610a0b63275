#pragma once
// Locale formats that Qt lacks, from ICU: percentages and date skeletons. The C/POSIX locale
// formats as English (United States).
#include <QByteArray>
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

// Skeletons whose best pattern is found without the locale's standard date and time patterns:
// for these, every locale gives the same pattern either way (the tests hold this over all of
// ICU's locales), and a generator without them is much cheaper to make.
inline constexpr const char16_t* kSkeletonsWithoutStandardPatterns[] = {u"d", u"MMMd", u"MMMMd", u"EEEEMMMd",
                                                                       u"MMMMy"};
// The best pattern for `skeleton` in an ICU locale, from a generator with or without the standard
// patterns; empty when ICU fails.
QString bestDatePattern(const QString& skeleton, const QByteArray& icuLocaleName, bool withoutStandardPatterns);

}  // namespace platform
