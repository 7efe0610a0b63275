// Skeletons formatted with the cheaper pattern generator (without the locale's standard patterns)
// must get the very pattern the full generator gives, in every locale ICU has.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/uversion.h>

#include <sys/stat.h>

#include "platform/foundation/background_work.h"
#include "platform/foundation/formats.h"

namespace {

QList<QByteArray> allIcuLocales()
{
    QList<QByteArray> names{QByteArrayLiteral("en_US_POSIX"), QByteArrayLiteral("root"), QByteArrayLiteral("en_US")};
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i)
        names.append(QByteArray(locales[i].getName()));
    return names;
}

TEST(DatePatterns, LightSkeletonsGiveTheFullGeneratorsPatternInEveryLocale)
{
    const QList<QByteArray> locales = allIcuLocales();
    ASSERT_GT(locales.size(), 500);
    QStringList differences;
    for (const char16_t* light : platform::kSkeletonsWithoutStandardPatterns) {
        const QString skeleton = QString::fromUtf16(light);
        for (const QByteArray& locale : locales) {
            const QString full = platform::bestDatePattern(skeleton, locale, false);
            const QString cheap = platform::bestDatePattern(skeleton, locale, true);
            if (full.isEmpty() || full != cheap)
                differences << QStringLiteral("%1 %2: %3 / %4").arg(QString::fromLatin1(locale), skeleton, full, cheap);
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();

    // The comparison can tell the two apart: skeletons with a year do differ in some locales, so
    // they stay with the full generator.
    int yearDifferences = 0;
    for (const QByteArray& locale : locales)
        yearDifferences += platform::bestDatePattern(QStringLiteral("yMMMd"), locale, false)
                           != platform::bestDatePattern(QStringLiteral("yMMMd"), locale, true);
    EXPECT_GT(yearDifferences, 0);
}

TEST(DatePatterns, TextsOfBothKindsOfSkeletonInSeveralLocales)
{
    const QDate date(2026, 12, 14);
    struct Case {
        const char* locale;
        QString skeleton;
        QString text;
    };
    const Case cases[] = {
        {"en_US", QStringLiteral("MMMd"), QStringLiteral("Dec 14")},
        {"en_US", QStringLiteral("d"), QStringLiteral("14")},
        {"en_US", QStringLiteral("MMMMd"), QStringLiteral("December 14")},
        {"en_US", QStringLiteral("MMMMy"), QStringLiteral("December 2026")},
        {"en_US", QStringLiteral("yMMMd"), QStringLiteral("Dec 14, 2026")},
        {"de_DE", QStringLiteral("MMMd"), QStringLiteral("14. Dez.")},
        {"de_DE", QStringLiteral("yMMMd"), QStringLiteral("14. Dez. 2026")},
        {"ja_JP", QStringLiteral("MMMd"), QStringLiteral("12月14日")},
        {"ja_JP", QStringLiteral("d"), QStringLiteral("14日")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::skeletonText(date, c.skeleton, QLocale(QString::fromLatin1(c.locale))), c.text)
            << c.locale << " " << c.skeleton.toStdString();
    // A full skeleton after a light one in the same locale, and the other way round.
    EXPECT_EQ(platform::skeletonText(date, QStringLiteral("EEEEMMMd"), QLocale(QStringLiteral("en_US"))),
              QStringLiteral("Monday, Dec 14"));
}

// Best patterns are kept between runs, by ICU's version, locale and skeleton: a kept one is used as
// it stands (here a planted one), and one of another locale or skeleton is found anew and kept.
TEST(DatePatterns, KeptPatternsAreUsedOnlyForTheirOwnLocaleAndSkeleton)
{
    QTemporaryDir cache;
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/date-patterns");
    ASSERT_TRUE(path.startsWith(cache.path()));
    {
        QFile file(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly));
        file.write(QByteArrayLiteral(U_ICU_VERSION "\tfo_FO\tMMMd\tlight\t'kept' d\n"));
    }
    const QDate date(2026, 12, 14);
    EXPECT_EQ(platform::skeletonText(date, QStringLiteral("MMMd"), QLocale(QStringLiteral("fo_FO"))),
              QStringLiteral("kept 14"));
    EXPECT_EQ(platform::skeletonText(date, QStringLiteral("MMMd"), QLocale(QStringLiteral("sv_SE"))),
              QStringLiteral("14 dec."));
    EXPECT_EQ(platform::skeletonText(date, QStringLiteral("d"), QLocale(QStringLiteral("fo_FO"))),
              QStringLiteral("14."));
    platform::backgroundWorkPool()->waitForDone();  // the patterns are written there
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    EXPECT_TRUE(kept.contains(U_ICU_VERSION "\tfo_FO\tMMMd\tlight\t'kept' d\n")) << kept.toStdString();
    EXPECT_TRUE(kept.contains(U_ICU_VERSION "\tsv_SE\tMMMd\tlight\td MMM\n")) << kept.toStdString();
    const QString dayPattern = platform::bestDatePattern(QStringLiteral("d"), "fo_FO", true);
    EXPECT_TRUE(kept.contains(U_ICU_VERSION "\tfo_FO\td\tlight\t" + dayPattern.toUtf8() + '\n')) << kept.toStdString();
    if (previous.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", previous);
}

// Whatever is found where the kept patterns live, a FIFO or a link, is passed over: a start never
// waits on it and never writes through it.
TEST(DatePatterns, AFifoOrALinkInPlaceOfTheKeptPatternsIsPassedOver)
{
    QTemporaryDir cache;
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/date-patterns");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const QDate date(2026, 12, 14);

    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(platform::skeletonText(date, QStringLiteral("MMMd"), QLocale(QStringLiteral("nb_NO"))).contains(u"14"));
    platform::backgroundWorkPool()->waitForDone();
    EXPECT_TRUE(QFileInfo(path).isFile() == false && QFileInfo::exists(path));  // the FIFO stays as it was

    ASSERT_TRUE(QFile::remove(path));
    const QString target = cache.filePath(QStringLiteral("elsewhere"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArrayLiteral(U_ICU_VERSION "\tda_DK\tMMMd\tlight\t'linked' d\n"));
    }
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_TRUE(platform::skeletonText(date, QStringLiteral("MMMd"), QLocale(QStringLiteral("da_DK"))).contains(u"dec"));
    platform::backgroundWorkPool()->waitForDone();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral(U_ICU_VERSION "\tda_DK\tMMMd\tlight\t'linked' d\n"));
    if (previous.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", previous);
}

}  // namespace
