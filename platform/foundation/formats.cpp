#include "platform/foundation/formats.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <unicode/uversion.h>

#include "platform/foundation/background_work.h"
#include "platform/foundation/regular_file.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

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

// A pattern generator for `loc`, with or without the locale's standard date and time patterns;
// null when ICU fails.
static std::unique_ptr<icu::DateTimePatternGenerator> makeGenerator(const icu::Locale& loc,
                                                                    bool withoutStandardPatterns)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> gen(
        withoutStandardPatterns ? icu::DateTimePatternGenerator::createInstanceNoStdPat(loc, status)
                                : icu::DateTimePatternGenerator::createInstance(loc, status));
    if (U_FAILURE(status))
        gen.reset();
    return gen;
}

QString bestDatePattern(const QString& skeleton, const QByteArray& icuLocaleName, bool withoutStandardPatterns)
{
    const std::unique_ptr<icu::DateTimePatternGenerator> gen =
        makeGenerator(icu::Locale(icuLocaleName.constData()), withoutStandardPatterns);
    if (!gen)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = gen->getBestPattern(toIcu(skeleton), status);
    return U_FAILURE(status) ? QString() : fromIcu(pattern);
}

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

namespace {

// The best patterns found before, kept between runs in the cache folder: making a pattern
// generator loads much of a locale's calendar data, and the few skeletons a start writes then
// need none of it. Known by ICU's version, the locale and the skeleton, so new data finds its own.
class StoredPatterns {
public:
    static StoredPatterns& instance()
    {
        static StoredPatterns stored;
        return stored;
    }

    static QString key(const icu::Locale& locale, const QString& skeleton, bool light)
    {
        return QStringLiteral(U_ICU_VERSION) + u'\t' + QString::fromLatin1(locale.getName()) + u'\t' + skeleton
               + (light ? QStringLiteral("\tlight") : QString());
    }

    std::optional<QString> find(const QString& key)
    {
        const QMutexLocker lock(&m_mutex);
        load();
        if (const auto found = m_patterns.constFind(key); found != m_patterns.constEnd())
            return *found;
        return std::nullopt;
    }

    void remember(const QString& key, const QString& pattern)
    {
        const QMutexLocker lock(&m_mutex);
        load();
        if (m_path.isEmpty() || pattern.contains(u'\n') || pattern.contains(u'\t') || m_patterns.value(key) == pattern)
            return;
        if (m_patterns.size() >= 256)  // a handful per locale; never grows unbounded
            m_patterns.clear();
        m_patterns.insert(key, pattern);
        // Written once for all the patterns a start finds, on the background pool: the first
        // start in a locale finds several, and each write waits for the disk.
        if (m_saveQueued)
            return;
        m_saveQueued = true;
        backgroundWorkPool()->start([this] { save(); });
    }

private:
    static platform::FileRules fileRules()
    {
        platform::FileRules rules;
        rules.maxBytes = 64 * 1024;  // 256 short lines at most
        rules.followLinks = false;
        rules.ownOnly = true;
        return rules;
    }

    // Reads the file of the cache folder of the moment (again when the folder changed).
    void load()
    {
        QString path;
        // Only a named application has a cache folder of its own.
        if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty()) {
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
            if (!folder.isEmpty())
                path = folder + QStringLiteral("/date-patterns");
        }
        if (m_loaded && path == m_path)
            return;
        m_loaded = true;
        m_path = path;
        m_patterns.clear();
        if (m_path.isEmpty())
            return;
        // Whatever is found there (a link, a FIFO, a huge file) is passed over, never waited on.
        const platform::FileRead read = platform::readFile(m_path, fileRules());
        if (!read.ok())
            return;
        for (const QString& line : QString::fromUtf8(read.bytes).split(u'\n', Qt::SkipEmptyParts)) {
            // The key's fields and the pattern; a line of any other shape is not ours.
            const qsizetype cut = line.lastIndexOf(u'\t');
            if (cut > 0 && line.count(u'\t') >= 3)
                m_patterns.insert(line.left(cut), line.mid(cut + 1));
        }
    }

    void save()
    {
        // One write at a time, each of what is known when it starts: a later write then never
        // lands before an earlier one.
        const QMutexLocker writing(&m_writeMutex);
        QString path;
        QString text;
        {
            const QMutexLocker lock(&m_mutex);
            m_saveQueued = false;
            path = m_path;
            for (auto it = m_patterns.cbegin(); it != m_patterns.cend(); ++it)
                text += it.key() + u'\t' + it.value() + u'\n';
        }
        if (path.isEmpty())
            return;
        QDir().mkpath(QFileInfo(path).path());
        platform::replaceFile(path, text.toUtf8(), fileRules());
    }

    QMutex m_mutex;
    QMutex m_writeMutex;
    bool m_saveQueued = false;
    bool m_loaded = false;
    QString m_path;
    QHash<QString, QString> m_patterns;
};

}  // namespace

static bool isLightSkeleton(const QString& skeleton)
{
    for (const char16_t* light : kSkeletonsWithoutStandardPatterns)
        if (skeleton == QStringView(light))
            return true;
    return false;
}

// Building a pattern generator loads the locale's calendar data and costs far more than the
// formatting itself; the planner formats dozens of dates on its first screen. So each thread keeps
// one pattern generator per locale and the formatter of every (locale, skeleton) it has used. ICU
// formatters are not thread-safe, hence one cache per thread.
//
// Most of a generator's making goes into adding the locale's standard date and time patterns.
// The skeletons of kSkeletonsWithoutStandardPatterns come out the same without them (a test
// compares both generators over every locale ICU has), so they get a generator made without them,
// the one ICU's own skeleton formats use; the others get the full one, made when first needed.
static icu::SimpleDateFormat* skeletonFormat(const QString& skeleton, const QLocale& locale)
{
    thread_local std::unordered_map<std::u16string, std::unique_ptr<icu::SimpleDateFormat>> formats;
    const QString name = locale.name() + QChar(0x1f) + skeleton;
    const std::u16string key = name.toStdU16String();
    if (const auto found = formats.find(key); found != formats.end())
        return found->second.get();
    // By locale: [0] the full generators, [1] those without the standard patterns.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>> generators[2];
    const icu::Locale loc = icuLocale(locale);
    const bool light = isLightSkeleton(skeleton);
    const QString storedKey = StoredPatterns::key(loc, skeleton, light);
    std::unique_ptr<icu::SimpleDateFormat> fmt;
    UErrorCode status = U_ZERO_ERROR;
    if (const std::optional<QString> stored = StoredPatterns::instance().find(storedKey)) {
        fmt = std::make_unique<icu::SimpleDateFormat>(toIcu(*stored), loc, status);
        if (U_FAILURE(status)) {  // a damaged line: worked out again below
            fmt.reset();
            status = U_ZERO_ERROR;
        }
    }
    if (!fmt) {
        std::unique_ptr<icu::DateTimePatternGenerator>& gen = generators[light][loc.getName()];
        if (!gen && !(gen = makeGenerator(loc, light)))
            return nullptr;
        const icu::UnicodeString pattern = gen->getBestPattern(toIcu(skeleton), status);
        if (U_FAILURE(status))
            return nullptr;
        fmt = std::make_unique<icu::SimpleDateFormat>(pattern, loc, status);
        if (U_FAILURE(status))
            return nullptr;
        StoredPatterns::instance().remember(storedKey, fromIcu(pattern));
    }
    if (formats.size() >= 64) {  // a handful of skeletons in a locale or two; never grows unbounded
        formats.clear();
        for (auto& byLocale : generators)
            byLocale.clear();
    }
    return formats.emplace(key, std::move(fmt)).first->second.get();
}

static QString formatWithSkeleton(UDate when, const QString& skeleton, const QLocale& locale,
                                  const icu::TimeZone& zone)
{
    icu::SimpleDateFormat* fmt = skeletonFormat(skeleton, locale);
    if (!fmt)
        return {};
    fmt->setTimeZone(zone);
    icu::UnicodeString out;
    fmt->format(when, out);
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
