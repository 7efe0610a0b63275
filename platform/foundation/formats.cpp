#include "platform/foundation/formats.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

#include "platform/foundation/locale_conventions.h"

namespace platform {

namespace {

icu::Locale icuLocale(const QLocale& locale)
{
    return icu::Locale(conventionsLocale(locale).name().toUtf8().constData());
}

icu::UnicodeString toIcu(const QString& s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

QString fromIcu(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

}  // namespace

QString percentText(double fraction, int decimals, const QLocale& locale)
{
    if (!std::isfinite(fraction))
        fraction = 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> fmt(icu::NumberFormat::createPercentInstance(icuLocale(locale), status));
    if (U_FAILURE(status) || !fmt) {
        return QString::number(fraction * 100.0, 'f', decimals) + u'%';
    }
    fmt->setMinimumFractionDigits(decimals);
    fmt->setMaximumFractionDigits(decimals);
    icu::UnicodeString out;
    fmt->format(fraction, out);
    return fromIcu(out);
}

static QString formatWithSkeleton(UDate when, const QString& skeleton, const QLocale& locale,
                                  const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = icuLocale(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> gen(icu::DateTimePatternGenerator::createInstance(loc, status));
    if (U_FAILURE(status) || !gen)
        return {};
    const icu::UnicodeString pattern = gen->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return {};
    icu::SimpleDateFormat fmt(pattern, loc, status);
    if (U_FAILURE(status))
        return {};
    fmt.setTimeZone(zone);
    icu::UnicodeString out;
    fmt.format(when, out);
    return fromIcu(out);
}

QString skeletonText(const QDateTime& instant, const QString& skeleton, const QLocale& locale,
                     const QTimeZone& zone)
{
    if (!instant.isValid())
        return {};
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(toIcu(QString::fromUtf8(zone.id()))));
    return formatWithSkeleton(UDate(instant.toMSecsSinceEpoch()), skeleton, locale, *tz);
}

QString skeletonText(const QDate& date, const QString& skeleton, const QLocale& locale)
{
    if (!date.isValid())
        return {};
    // Noon UTC shown in UTC: the calendar date cannot shift.
    const QDateTime noon(date, QTime(12, 0), QTimeZone::utc());
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone("UTC"));
    return formatWithSkeleton(UDate(noon.toMSecsSinceEpoch()), skeleton, locale, *tz);
}

}  // namespace platform
