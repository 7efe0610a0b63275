/*
 * Helpers that read and write settings files as raw bytes, build a stored task list as text, and
 * draw random values from the caller's generator.
 */
#include "support/settings_values.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <iterator>

#include <gtest/gtest.h>

namespace testsupport {

QByteArray settingsFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeSettingsFile(const QString& path, const QByteArray& bytes)
{
    // A failed assertion here leaves only this function; the calling test goes on with the failure
    // recorded.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString storedTaskListText(int count, const QString& firstTitle)
{
    // Task 12 gets an identifier ending in 000000000012, and a count of 0 gives "[]". The first
    // title is inserted unescaped, so it must already be valid inside a JSON string. An empty
    // title that is not null is used as given.
    QStringList tasks;
    for (int i = 0; i < count; ++i)
        tasks << QStringLiteral("{\"id\":\"00000000-0000-0000-0000-%1\",\"title\":\"%2\",\"isCompleted\":false}")
                     .arg(i, 12, 10, QLatin1Char('0'))
                     .arg(i == 0 && !firstTitle.isNull() ? firstTitle : QStringLiteral("Task %1").arg(i));
    return u'[' + tasks.join(u',') + u']';
}

QVariant randomValue(QRandomGenerator& rng, bool lists)
{
    static const char16_t alphabet[] = {u'a', u'F', u'7', u'0', u' ', u'"', u'\\', u'/', u';', u',', u'=', u'@',
                                        u'\n', u'\t', u'\a', u'\v', 0x00, 0x01, 0x1F, 0x7F, 0xE9, 0x2013,
                                        0xFF61, 0xD83D, 0xDE00, 0xFFFD, u'[', u'%', u'(', u')'};
    const auto text = [&] {
        QString out;
        // Draws 0 to 13 characters; the '@' put in front one time in six can make it 14.
        for (int n = int(rng.bounded(14)); n > 0; --n)
            out += QChar(alphabet[rng.bounded(int(std::size(alphabet)))]);
        if (rng.bounded(6) == 0)
            out.prepend(u'@');
        return out;
    };
    // Without lists only 0 to 7 are drawn, so the two list cases cannot come up. 6 and 7 have no
    // case of their own and give plain text, which makes text twice as likely as any other kind.
    switch (rng.bounded(lists ? 10 : 8)) {
    case 0:
        return rng.bounded(2) == 0;
    case 1:
        // The conversion from 32 unsigned bits gives negative numbers as well.
        return int(rng.generate());
    case 2:
        return qint64(rng.generate64());
    case 3: {
        const double choices[] = {0.1, 0.25, -0.0, 1e300, 123456789.125, rng.generateDouble() * 1e6};
        return choices[rng.bounded(int(std::size(choices)))];
    }
    case 4: {
        QByteArray bytes;
        for (int n = int(rng.bounded(10)); n > 0; --n)
            bytes += char(rng.bounded(256));
        return bytes;
    }
    case 5:
        // Widened to 64 bits before the multiplication, as up to 3,999,999,999 seconds in
        // milliseconds would overflow 32 bits.
        return QDateTime::fromMSecsSinceEpoch(qint64(rng.bounded(4'000'000'000u)) * 1000 + rng.bounded(1000),
                                              rng.bounded(2) ? Qt::UTC : Qt::LocalTime);
    case 8:
        return QStringList{text(), text()};
    case 9:
        return QVariantList{text(), 7};
    default:
        return text();
    }
}

}  // namespace testsupport
