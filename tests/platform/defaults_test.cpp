#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/defaults/user_defaults.h"
#include "support/fixtures.h"

using platform::UserDefaults;

TEST(UserDefaults, ChangedFiresOnlyOnRealChanges)
{
    testsupport::TempDefaults temp;
    UserDefaults& store = temp.store();
    QSignalSpy spy(&store, &UserDefaults::changed);

    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));  // equal: no signal
    store.set(QStringLiteral("appDarkMode"), true);
    store.set(QStringLiteral("appDarkMode"), true);
    store.set(QStringLiteral("weight"), 0.5);
    store.set(QStringLiteral("weight"), 0.5);
    store.remove(QStringLiteral("missing"));  // nothing to remove: no signal
    store.remove(QStringLiteral("weight"));
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("appTheme"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("appDarkMode"));
    EXPECT_EQ(spy.at(2).at(0).toString(), QStringLiteral("weight"));
    EXPECT_EQ(spy.at(3).at(0).toString(), QStringLiteral("weight"));
}

TEST(UserDefaults, TypedReadsFallBackOnWrongTypes)
{
    testsupport::TempDefaults temp;
    UserDefaults& store = temp.store();
    store.set(QStringLiteral("text"), QStringLiteral("not a number"));
    store.set(QStringLiteral("flag"), true);
    store.set(QStringLiteral("minutes"), 480);
    store.set(QStringLiteral("json"), QStringLiteral("[{\"a\":1}]"));

    EXPECT_EQ(store.number(QStringLiteral("text"), 0.75), 0.75);
    EXPECT_EQ(store.integer(QStringLiteral("text"), 30), 30);
    EXPECT_TRUE(store.boolean(QStringLiteral("text"), true));
    EXPECT_FALSE(store.boolean(QStringLiteral("text"), false));
    EXPECT_TRUE(store.boolean(QStringLiteral("flag")));
    EXPECT_EQ(store.integer(QStringLiteral("minutes")), 480);
    EXPECT_EQ(store.string(QStringLiteral("missing"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(store.string(QStringLiteral("json")), QStringLiteral("[{\"a\":1}]"));
}

TEST(UserDefaults, SecondInstanceReadsAfterSync)
{
    testsupport::TempDefaults temp;
    UserDefaults& writer = temp.store();
    writer.set(QStringLiteral("savedSchedule"), QStringLiteral("{\"choices\":[]}"));
    writer.set(QStringLiteral("appDarkMode"), true);
    writer.set(QStringLiteral("weight"), 0.25);
    writer.sync();

    UserDefaults reader(temp.path());
    EXPECT_EQ(reader.string(QStringLiteral("savedSchedule")), QStringLiteral("{\"choices\":[]}"));
    EXPECT_TRUE(reader.boolean(QStringLiteral("appDarkMode")));
    EXPECT_DOUBLE_EQ(reader.number(QStringLiteral("weight")), 0.25);

    // The reader hears about a change another process made once it syncs. (Two QSettings in one
    // process share their cache, so the other process is played by writing the file directly.)
    QSignalSpy spy(&reader, &UserDefaults::changed);
    {
        QFile file(temp.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray ini = file.readAll();
        file.close();
        ini.replace("appDarkMode=true", "appDarkMode=false\nextraKey=1");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
    }
    reader.sync();
    ASSERT_EQ(spy.count(), 2);
    QStringList keys = {spy.at(0).at(0).toString(), spy.at(1).at(0).toString()};
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("appDarkMode"), QStringLiteral("extraKey")}));
    EXPECT_FALSE(reader.boolean(QStringLiteral("appDarkMode"), true));
    spy.clear();
    // A value read back as text after a reload is still equal to the same typed write.
    reader.set(QStringLiteral("weight"), 0.25);
    EXPECT_EQ(spy.count(), 0);
}

TEST(UserDefaults, PreservesUnreadableTextBeforeOverwriting)
{
    testsupport::TempDefaults temp;
    UserDefaults& store = temp.store();
    store.set(QStringLiteral("todoItems"), QStringLiteral("[{broken"));
    store.setPreservingUnreadable(QStringLiteral("todoItems"), QStringLiteral("[]"));
    EXPECT_EQ(store.string(QStringLiteral("todoItems")), QStringLiteral("[]"));
    EXPECT_EQ(store.string(QStringLiteral("todoItems.unreadable")), QStringLiteral("[{broken"));
}

TEST(UserDefaults, SuitesAreSeparateFiles)
{
    UserDefaults& a = UserDefaults::suite(QStringLiteral("group.kelp.marsh.TamberCourseOptimizer"));
    UserDefaults& b = UserDefaults::suite(QStringLiteral("group.kelp.marsh.TamberCourseOptimizer"));
    EXPECT_EQ(&a, &b);
    EXPECT_NE(a.filePath(), UserDefaults::standard().filePath());
    EXPECT_TRUE(a.filePath().startsWith(UserDefaults::suitesFolder()));
    // A hostile name cannot leave the suites folder.
    const QString evil = UserDefaults::suite(QStringLiteral("../../evil")).filePath();
    EXPECT_FALSE(evil.mid(UserDefaults::suitesFolder().size() + 1).contains(u'/'));
}

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A value of one of the kinds the store keeps, with the characters that the INI escapes treat
// specially: quotes, backslashes, control characters, hex digits after an escape, separators,
// spaces at the ends, a leading '@', NUL, text past ASCII and surrogates with or without their
// other half.
QVariant randomValue(QRandomGenerator& rng, bool lists)
{
    static const char16_t alphabet[] = {u'a', u'F', u'7', u'0', u' ', u'"', u'\\', u'/', u';', u',', u'=', u'@',
                                        u'\n', u'\t', u'\a', u'\v', 0x00, 0x01, 0x1F, 0x7F, 0xE9, 0x2013,
                                        0xFF61, 0xD83D, 0xDE00, 0xFFFD, u'[', u'%', u'(', u')'};
    const auto text = [&] {
        QString out;
        for (int n = int(rng.bounded(14)); n > 0; --n)
            out += QChar(alphabet[rng.bounded(int(std::size(alphabet)))]);
        if (rng.bounded(6) == 0)
            out.prepend(u'@');
        return out;
    };
    switch (rng.bounded(lists ? 10 : 8)) {
    case 0:
        return rng.bounded(2) == 0;
    case 1:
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

}  // namespace

// The store writes exactly the bytes Qt's INI writer writes for the same values (with its own
// faster writer for a file of plain keys), reads them back as Qt's reader does, and leaves no
// temporary file behind; a file with other sections or keys is left to Qt altogether.
TEST(UserDefaultsFile, BytesAreQtsIniAndReadBackAsQtReadsThem)
{
    QTemporaryDir dir;
    QRandomGenerator rng(1904);
    const QStringList plainKeys = {QStringLiteral("todoItems"), QStringLiteral("sync.mode"), QStringLiteral("Z_9-x"),
                                   QStringLiteral("appTheme"), QStringLiteral("a"), QStringLiteral("A"),
                                   QStringLiteral("todoItems.unreadable"), QStringLiteral("0")};
    const QStringList otherKeys = {QStringLiteral("group/key"), QStringLiteral("with space"), QStringLiteral("caf\u00e9"),
                                   QStringLiteral("General/x")};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const bool unusual = round % 10 == 9;
        QList<std::pair<QString, QVariant>> entries;
        QStringList keys = plainKeys;
        if (unusual)
            keys += otherKeys[rng.bounded(int(otherKeys.size()))];
        for (const QString& key : keys) {
            if (rng.bounded(3) != 0)
                entries.append({key, randomValue(rng, unusual)});
        }
        const QString ours = dir.filePath(QStringLiteral("ours%1.ini").arg(round));
        const QString qts = dir.filePath(QStringLiteral("qt%1.ini").arg(round));
        {
            UserDefaults store(ours);
            QSettings settings(qts, QSettings::IniFormat);
            for (const auto& [key, value] : entries) {
                store.set(key, value);
                settings.setValue(key, value);
            }
            store.sync();
            settings.sync();
        }
        ASSERT_EQ(fileBytes(ours).toStdString(), fileBytes(qts).toStdString());

        // Read from fresh copies (one process shares a file's cache between its readers), then
        // one more change written over what was read.
        const QString oursAgain = dir.filePath(QStringLiteral("ours%1-again.ini").arg(round));
        const QString qtsAgain = dir.filePath(QStringLiteral("qt%1-again.ini").arg(round));
        writeBytes(oursAgain, fileBytes(ours));
        writeBytes(qtsAgain, fileBytes(qts));
        {
            UserDefaults store(oursAgain);
            QSettings settings(qtsAgain, QSettings::IniFormat);
            ASSERT_EQ(store.keys(), settings.allKeys());
            for (const QString& key : settings.allKeys())
                ASSERT_EQ(store.value(key), settings.value(key)) << key.toStdString();
            const QVariant extra = randomValue(rng, false);
            store.set(QStringLiteral("added"), extra);
            settings.setValue(QStringLiteral("added"), extra);
            store.sync();
            settings.sync();
        }
        ASSERT_EQ(fileBytes(oursAgain).toStdString(), fileBytes(qtsAgain).toStdString());
    }
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".ini")); });
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

TEST(UserDefaultsFile, HandWrittenFilesAreRewrittenAsQtRewritesThem)
{
    const QByteArray files[] = {
        "[zeta]\nb=1\n\n[General]\na=2\n",
        "[General]\nlist=one, two\nrect=@Rect(1 2 3 4)\nquoted=\"x;y\"\ncont=a\\\nb\n",
        "; a comment\nplain = spaced \n[General]\nk=v\n",
        "[General]\r\nk=v\r\nescaped=\\x41\\u00e9\n",
        "[General]\n[General]\nx=1\n",
    };
    QTemporaryDir dir;
    int n = 0;
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        const QString ours = dir.filePath(QStringLiteral("ours%1.ini").arg(n));
        const QString qts = dir.filePath(QStringLiteral("qt%1.ini").arg(n++));
        writeBytes(ours, bytes);
        writeBytes(qts, bytes);
        {
            UserDefaults store(ours);
            QSettings settings(qts, QSettings::IniFormat);
            ASSERT_EQ(store.keys(), settings.allKeys());
            for (const QString& key : settings.allKeys())
                EXPECT_EQ(store.value(key), settings.value(key)) << key.toStdString();
            store.set(QStringLiteral("new"), QStringLiteral("value"));
            settings.setValue(QStringLiteral("new"), QStringLiteral("value"));
            store.sync();
            settings.sync();
        }
        EXPECT_EQ(fileBytes(ours).toStdString(), fileBytes(qts).toStdString());
    }
}

// Reading needs no room on the disk: without space for the copy Qt's reader works on (here a
// file name too long for one beside it, and a temporary folder that does not exist), the file
// is read all the same, and what is written afterwards still holds everything it held.
TEST(UserDefaultsFile, ReadsWithoutRoomForACopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(246, u'a') + QStringLiteral(".ini"));
    const QByteArray bytes = "[General]\ntodoItems=\"[{\\\"id\\\":1}, {}]\"\nsync.mode=iCloud\nflag=true\n";
    writeBytes(path, bytes);
    const QByteArray savedTemp = qgetenv("TMPDIR");
    for (const QByteArray& temporaryFolder : {savedTemp, QByteArray("/nonexistent/tamber-test")}) {
        SCOPED_TRACE(temporaryFolder.toStdString());
        qputenv("TMPDIR", temporaryFolder);
        {
            UserDefaults store(path);
            EXPECT_EQ(store.string(QStringLiteral("todoItems")), QStringLiteral(R"([{"id":1}, {}])"));
            EXPECT_EQ(store.string(QStringLiteral("sync.mode")), QStringLiteral("iCloud"));
            EXPECT_TRUE(store.boolean(QStringLiteral("flag")));
            store.set(QStringLiteral("flag"), false);
            store.sync();
            store.set(QStringLiteral("flag"), true);
            store.sync();
        }
        EXPECT_EQ(fileBytes(path).toStdString(), bytes.toStdString());
    }
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}
