#include <QCoreApplication>
#include <thread>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/ini_lines.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/regular_file.h"
#include "support/fixtures.h"
#include "support/settings_values.h"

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

// Plain keys (letters, digits, '_', '-', '.') of the app's kind and of odd shapes.
QStringList plainTestKeys()
{
    return {QStringLiteral("todoItems"), QStringLiteral("sync.mode"), QStringLiteral("Z_9-x"), QStringLiteral("appTheme"),
            QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("todoItems.unreadable"), QStringLiteral("0")};
}


using testsupport::randomValue;

}  // namespace

// The store writes exactly the bytes Qt's INI writer writes for the same values (with its own
// faster writer for a file of plain keys), reads them back as Qt's reader does, and leaves no
// temporary file behind; a file with other sections or keys is left to Qt altogether.
TEST(UserDefaultsFile, BytesAreQtsIniAndReadBackAsQtReadsThem)
{
    QTemporaryDir dir;
    QRandomGenerator rng(1904);
    const QStringList plainKeys = plainTestKeys();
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
        ASSERT_EQ(testsupport::settingsFileBytes(ours).toStdString(), testsupport::settingsFileBytes(qts).toStdString());

        // Read from fresh copies (one process shares a file's cache between its readers), then
        // one more change written over what was read.
        const QString oursAgain = dir.filePath(QStringLiteral("ours%1-again.ini").arg(round));
        const QString qtsAgain = dir.filePath(QStringLiteral("qt%1-again.ini").arg(round));
        testsupport::writeSettingsFile(oursAgain, testsupport::settingsFileBytes(ours));
        testsupport::writeSettingsFile(qtsAgain, testsupport::settingsFileBytes(qts));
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
        ASSERT_EQ(testsupport::settingsFileBytes(oursAgain).toStdString(), testsupport::settingsFileBytes(qtsAgain).toStdString());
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
        testsupport::writeSettingsFile(ours, bytes);
        testsupport::writeSettingsFile(qts, bytes);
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
        EXPECT_EQ(testsupport::settingsFileBytes(ours).toStdString(), testsupport::settingsFileBytes(qts).toStdString());
    }
}

// A change reaches the disk when the loop next runs, written on the background pool, as what
// sync() writes; a change that another process made to the file in the meantime is not taken in
// silently (the store syncs and tells it); and the store's end writes what is still pending.
TEST(UserDefaultsFile, ChangesAreWrittenInTheBackground)
{
    const auto settle = [] {
        QCoreApplication::processEvents();
        platform::backgroundWorkPool()->waitForDone();
        QCoreApplication::processEvents();
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));
    // The file as another process reads it (two QSettings of one file in a process share values).
    const auto readElsewhere = [&](const QString& key) {
        const QString copy = dir.filePath(QStringLiteral("copy-%1.ini").arg(QRandomGenerator::global()->generate()));
        QFile::copy(path, copy);
        return QSettings(copy, QSettings::IniFormat).value(key);
    };
    const QString text = QStringLiteral("[{\"title\":\"a \\\"b\\\" \u00e9\\n\"}]");
    {
        UserDefaults store(path);
        store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
        store.set(QStringLiteral("todoItems"), text);
        settle();
        const QByteArray written = testsupport::settingsFileBytes(path);
        EXPECT_EQ(readElsewhere(QStringLiteral("todoItems")).toString(), text);
        EXPECT_EQ(readElsewhere(QStringLiteral("appTheme")).toString(), QStringLiteral("ocean"));
        store.sync();
        EXPECT_EQ(testsupport::settingsFileBytes(path).toStdString(), written.toStdString());

        QSignalSpy spy(&store, &UserDefaults::changed);
        testsupport::writeSettingsFile(path, written + "extraKey=7\n");
        store.set(QStringLiteral("appDarkMode"), true);
        settle();
        ASSERT_EQ(spy.count(), 2);
        EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("extraKey"));
        EXPECT_EQ(store.integer(QStringLiteral("extraKey")), 7);
        EXPECT_EQ(readElsewhere(QStringLiteral("appDarkMode")).toString(), QStringLiteral("true"));
        EXPECT_EQ(readElsewhere(QStringLiteral("extraKey")).toString(), QStringLiteral("7"));

        store.set(QStringLiteral("appTheme"), QStringLiteral("forest"));
    }
    EXPECT_EQ(readElsewhere(QStringLiteral("appTheme")).toString(), QStringLiteral("forest"));
    EXPECT_EQ(readElsewhere(QStringLiteral("todoItems")).toString(), text);
}

// A flush on another thread writes what sync() would and runs its follow-up after the write; it
// leaves to sync() a file that another process wrote since, and a store without a file.
TEST(UserDefaultsFile, FlushOnAnotherThreadWritesAsSyncWould)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));
    const QString ours = dir.filePath(QStringLiteral("ours.ini"));
    const QString text = QStringLiteral("[{\"title\":\"\u00e9t\u00e9 \u6f22\"}]");
    {
        UserDefaults reference(ours);
        reference.set(QStringLiteral("todoItems"), text);
        reference.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
        reference.sync();
    }
    UserDefaults store(path);
    store.set(QStringLiteral("todoItems"), text);
    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    QByteArray atThen;
    bool flushed = false;
    std::thread([&, flush = store.flushOnAnyThread()] {
        flushed = flush([&] { atThen = testsupport::settingsFileBytes(path); });
    }).join();
    ASSERT_TRUE(flushed);
    EXPECT_EQ(atThen.toStdString(), testsupport::settingsFileBytes(ours).toStdString());
    EXPECT_EQ(testsupport::settingsFileBytes(path).toStdString(), testsupport::settingsFileBytes(ours).toStdString());

    // Another process writes the file: the flush leaves it alone, and sync() takes the change in.
    testsupport::writeSettingsFile(path, testsupport::settingsFileBytes(path) + "extraKey=7\n");
    store.set(QStringLiteral("appTheme"), QStringLiteral("forest"));
    bool ran = false;
    std::thread([&, flush = store.flushOnAnyThread()] { flushed = flush([&] { ran = true; }); }).join();
    EXPECT_FALSE(flushed);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(testsupport::settingsFileBytes(path).contains("forest"));
    store.sync();
    EXPECT_EQ(store.integer(QStringLiteral("extraKey")), 7);
    EXPECT_TRUE(testsupport::settingsFileBytes(path).contains("appTheme=forest"));

    // No file to write (a folder where the file belongs): nothing to do there.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    UserDefaults memoryOnly(folder);
    memoryOnly.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    EXPECT_FALSE(memoryOnly.flushOnAnyThread()([] {}));
}

// Reading needs no room on the disk: without space for the copy Qt's reader works on (here a
// file name too long for one beside it, and a temporary folder that does not exist), the file
// is read all the same, and what is written afterwards still holds everything it held.
TEST(UserDefaultsFile, ReadsWithoutRoomForACopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(246, u'a') + QStringLiteral(".ini"));
    const QByteArray bytes = "[General]\ntodoItems=\"[{\\\"id\\\":1}, {}]\"\nsync.mode=iCloud\nflag=true\n";
    testsupport::writeSettingsFile(path, bytes);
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
        EXPECT_EQ(testsupport::settingsFileBytes(path).toStdString(), bytes.toStdString());
    }
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

namespace {

// The keys that `settings` lists and the value it gives for each.
QSettings::SettingsMap settingsMap(const QSettings& settings)
{
    QSettings::SettingsMap map;
    for (const QString& key : settings.allKeys())
        map.insert(key, settings.value(key));
    return map;
}

// What Qt's own INI reader gives for `bytes`, from a file of a name no reader has seen yet (one
// process shares a file's cache between its readers).
QSettings::SettingsMap qtMap(const QTemporaryDir& dir, const QByteArray& bytes)
{
    static int count = 0;
    const QString path = dir.filePath(QStringLiteral("qt-read-%1.ini").arg(count++));
    testsupport::writeSettingsFile(path, bytes);
    return settingsMap(QSettings(path, QSettings::IniFormat));
}

using testsupport::QuietMessages;

// The first difference between two read maps, empty when none: the same keys, and values of the
// same type that are equal, texts null alike and dates in the same time spec too.
std::string difference(const QSettings::SettingsMap& ours, const QSettings::SettingsMap& qts)
{
    if (ours.keys() != qts.keys())
        return "keys: " + ours.keys().join(u',').toStdString() + " vs " + qts.keys().join(u',').toStdString();
    for (auto it = qts.cbegin(); it != qts.cend(); ++it) {
        const QVariant& a = ours.value(it.key());
        const QVariant& b = it.value();
        bool same = a.typeId() == b.typeId() && a == b;
        if (same && b.typeId() == QMetaType::QString)
            same = a.toString().isNull() == b.toString().isNull();
        if (same && b.typeId() == QMetaType::QDateTime)
            same = a.toDateTime().timeSpec() == b.toDateTime().timeSpec()
                   && a.toDateTime().offsetFromUtc() == b.toDateTime().offsetFromUtc();
        if (!same)
            return it.key().toStdString() + ": " + QDebug::toString(a).toStdString() + " vs " + QDebug::toString(b).toStdString();
    }
    return {};
}

// Reads `bytes` with the store's own format (the fallback reader, for a file the fast reader
// refuses) and with Qt's, each from a file of its own, and gives the first difference between
// what the two QSettings give: the keys they list, and the value each gives for every one of them.
std::string fallbackDifference(const QTemporaryDir& dir, const QByteArray& bytes)
{
    static int count = 0;
    const QSettings::Format ours = platform::inifile::formatFor(dir.filePath(QStringLiteral("none.ini")));
    const QString path = dir.filePath(QStringLiteral("fallback-%1.ini").arg(count++));
    const QString qtPath = dir.filePath(QStringLiteral("fallback-%1.ini").arg(count++));
    testsupport::writeSettingsFile(path, bytes);
    testsupport::writeSettingsFile(qtPath, bytes);
    // Bytes that are no INI text (a control byte, a line that is neither a section nor a key) are
    // no settings: none of them becomes a key, where Qt's reader makes keys of the pieces.
    if (!platform::inifile::isIniText(bytes))
        return difference(settingsMap(QSettings(path, ours)), {});
    return difference(settingsMap(QSettings(path, ours)), settingsMap(QSettings(qtPath, QSettings::IniFormat)));
}

}  // namespace

// The fast reader reads every file the fast writer writes, and whatever it reads (from either
// writer, or from either's bytes after random damage) it reads exactly as Qt's reader does; what
// it refuses, the fallback reader reads as Qt's reader does.
TEST(UserDefaultsFile, FastReaderReadsAsQtsReader)
{
    QTemporaryDir dir;
    QRandomGenerator rng(2718);
    const QStringList keys = plainTestKeys() << QStringLiteral("-.-");
    static const char damage[] = {'"', '\\', ';', ',', '=', ' ', '\t', '\r', '\n', '@', '[', ']', '%', '/', 'x', 'X', '0',
                                  '7', 'u', '?', '\'', ')', 'a', char(0xC3), char(0xA9), char(0xEF), char(0xFF), '\0'};
    // Damaged streamed values make both readers warn alike; the output stays readable without.
    const QuietMessages quiet;
    int fastReads = 0;
    int fastDamaged = 0;
    int refusedDamaged = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        QSettings::SettingsMap map;
        for (const QString& key : keys) {
            if (rng.bounded(3) != 0)
                map.insert(key, randomValue(rng, round % 8 == 7));
        }
        QList<QByteArray> files;
        if (const auto fast = platform::inifile::fastBytes(map)) {
            // Everything the fast writer writes is read fast.
            const auto read = platform::inifile::fastMap(*fast);
            ASSERT_TRUE(read.has_value()) << fast->toStdString();
            ASSERT_EQ(difference(*read, qtMap(dir, *fast)), "") << fast->toStdString();
            ++fastReads;
            files.append(*fast);
        }
        {
            const QString path = dir.filePath(QStringLiteral("qt-write-%1.ini").arg(round));
            {
                QSettings settings(path, QSettings::IniFormat);
                for (auto it = map.cbegin(); it != map.cend(); ++it)
                    settings.setValue(it.key(), it.value());
            }
            files.append(testsupport::settingsFileBytes(path));
        }
        for (const QByteArray& written : std::as_const(files)) {
            for (int variant = 0; variant < 4; ++variant) {
                QByteArray bytes = written;
                for (int hits = int(rng.bounded(1, 3)); variant > 0 && hits > 0 && !bytes.isEmpty(); --hits) {
                    const qsizetype at = rng.bounded(int(bytes.size()));
                    const char c = damage[rng.bounded(int(std::size(damage)))];
                    switch (rng.bounded(3)) {
                    case 0:
                        bytes.insert(at, c);
                        break;
                    case 1:
                        bytes[at] = c;
                        break;
                    default:
                        bytes.remove(at, 1);
                    }
                }
                const auto read = platform::inifile::fastMap(bytes);
                if (read) {
                    ASSERT_EQ(difference(*read, qtMap(dir, bytes)), "") << bytes.toStdString();
                } else if (!bytes.contains("@Variant(") && !bytes.contains("@DateTime(")) {
                    // (Qt's reader reads the values of both; a damaged stream may ask it for any
                    // amount of memory, which the sanitizers' allocator refuses.)
                    ASSERT_EQ(fallbackDifference(dir, bytes), "") << bytes.toStdString();
                }
                if (variant > 0)
                    ++(read ? fastDamaged : refusedDamaged);
            }
        }
    }
    // The damage reaches both sides of the line between the fast path and Qt's.
    EXPECT_GT(fastReads, 300);
    EXPECT_GT(fastDamaged, 300);
    EXPECT_GT(refusedDamaged, 300);
}

// Hand-written files: those of the usual shape are read fast, the rest by Qt's reader; the store
// reads each as Qt does.
TEST(UserDefaultsFile, HandWrittenFilesReadAsQtReadsThem)
{
    struct Case {
        QByteArray bytes;
        bool fast;
    };
    // Files Qt's writer writes for values of other types: its streamed and dated forms are read
    // fast, its lists and geometry are not.
    QTemporaryDir dir;
    const auto qtWritten = [&dir](const QVariant& value) {
        static int count = 0;
        const QString path = dir.filePath(QStringLiteral("written-%1.ini").arg(count++));
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QStringLiteral("k"), value);
        }
        return testsupport::settingsFileBytes(path);
    };
    const Case cases[] = {
        {"[General]\nk=v\n", true},
        {"[General]\nk=v\nm=w", true},  // no final newline
        {"[General]\n", true},
        {"[General]", true},
        {"[General]\nk=\nm=\"\"\n", true},  // empty values
        {"[General]\nk=\" spaced \"\nm=\"x;y,z=w\"\n", true},
        {"[General]\nk=\\x41\\xe9\\x2013\\0\\n\\t\\a\\b\\f\\v\\r\\\"\\\\\n", true},
        {"[General]\nk=caf\xc3\xa9 \xe2\x80\x93 \xe6\x97\xa5\xf0\x9f\x98\x80\n", true},
        {"[General]\nk=@@at\nb=@ByteArray(\\0\\xff\\x80a)\ns=@String(a\\0b)\n", true},
        {"[General]\nk=@ByteArray(caf\xc3\xa9\xe2\x80\x93)\n", true},
        {"[General]\nk=@ByteArray(unclosed\n", false},
        {qtWritten(QDateTime(QDate(2026, 3, 8), QTime(2, 30), Qt::LocalTime)), true},
        {qtWritten(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)), true},
        {qtWritten(QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("\u00e9")}}), true},
        // (Dates and floats stream differently in each stream version.)
        {qtWritten(QVariantMap{{QStringLiteral("when"), QDateTime(QDate(2026, 9, 14), QTime(8, 15, 30, 250), Qt::LocalTime)},
                               {QStringLiteral("f"), 1.1f},
                               {QStringLiteral("list"), QVariantList{QDate(1999, 1, 2), QByteArray("\x00\xff", 2)}}}),
         true},
        {qtWritten(QStringList{QStringLiteral("one"), QStringLiteral("two")}), false},
        {qtWritten(QVariantList{QStringLiteral("@x"), 7}), false},
        {qtWritten(QStringList{}), false},
        {qtWritten(QVariant()), false},
        {"[General]\r\nk=v\r\n", false},
        {"[General]\nk=v\r\n", false},
        {"\xef\xbb\xbf[General]\nk=v\n", false},
        {"[General]\nk=\xef\xbb\xbfv\n", false},
        {"[General]\nk=\xff\n", false},
        {"; comment\n[General]\nk=v\n", false},
        {"[General]\nk=v ; comment\n", false},
        {"[General]\nk=v;comment\n", false},
        {"[General]\n\nk=v\n", false},
        {"[general]\nk=v\n", false},
        {"k=v\n", false},
        {"[General]\nk=v\n[other]\nk=w\n", false},
        {"[other]\nk=v\n", false},
        {"[General]\ngroup\\key=v\n", false},
        {"[General]\n%U00E9=v\n", false},
        {"[General]\nk k=v\n", false},
        {"[General]\n k=v\n", false},
        {"[General]\nk = v\n", false},
        {"[General]\nk= v\n", false},
        {"[General]\nk=v \n", false},
        {"[General]\nk=\tv\n", false},
        {"[General]\nk=a, b\n", false},
        {"[General]\nk=a,b\n", false},
        {"[General]\nk=\"a\" b\n", false},
        {"[General]\nk=a\"b\"\n", false},
        {"[General]\nk=\"abc\n", false},
        {"[General]\nk=\"abc\\\"\n", false},
        {"[General]\nk=\"a\nb\"\n", false},
        {"[General]\nk=a\\\nb\n", false},
        {"[General]\nk=a\\", false},
        {"[General]\nk=\\u00e9\n", false},
        {"[General]\nk=\\x\n", false},
        {"[General]\nk=\\x12345\n", false},
        {"[General]\nk=\\07\n", false},
        {"[General]\nk=\\123\n", false},
        {"[General]\nk=\\?\\'\n", false},
        {"[General]\nk=a=b\n", false},
        {"[General]\nk=@Rect(1 2 3 4)\n", false},
        {"[General]\nk=@Invalid()\n", false},
        {"[General]\nk=@\n", false},
        {"[General]\nk=@foo\n", false},
        {"[General]\nk=1\nk=2\n", false},
        {"[General]\nk=v\nbroken\nm=w\n", false},  // a line that is no key is skipped
        {"[General]\n=v\n", false},
        {"[General]\nk=v\n\xc3\xa9=w\n", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QSettings::SettingsMap qts = qtMap(dir, c.bytes);
        const auto fast = platform::inifile::fastMap(c.bytes);
        EXPECT_EQ(fast.has_value(), c.fast);
        if (fast) {
            EXPECT_EQ(difference(*fast, qts), "");
        }
        const QString path = dir.filePath(QStringLiteral("store-%1.ini").arg(n++));
        testsupport::writeSettingsFile(path, c.bytes);
        UserDefaults store(path);
        QSettings::SettingsMap read;
        for (const QString& key : store.keys())
            read.insert(key, store.value(key));
        EXPECT_EQ(difference(read, platform::inifile::isIniText(c.bytes) ? qts : QSettings::SettingsMap()), "");
    }
}

// Reading the usual file touches nothing in its folder: no temporary copy is made (creating and
// removing one would move the folder's modification time) and the file itself is not rewritten.
TEST(UserDefaultsFile, ReadingCreatesNoFile)
{
    QTemporaryDir dir;
    QSettings::SettingsMap map;
    map.insert(QStringLiteral("todoItems"), QStringLiteral(R"([{"id":1,"title":"Read \u00e9tude; ch. 2"}])"));
    map.insert(QStringLiteral("appDarkMode"), true);
    map.insert(QStringLiteral("weight"), 0.25);
    map.insert(QStringLiteral("opened"), QDateTime(QDate(2026, 9, 14), QTime(8, 15), Qt::UTC));
    map.insert(QStringLiteral("geometry"), QByteArray::fromHex("01d9d0cb00030000"));
    const auto bytes = platform::inifile::fastBytes(map);
    ASSERT_TRUE(bytes.has_value());
    const QString path = dir.filePath(QStringLiteral("planner.ini"));
    testsupport::writeSettingsFile(path, *bytes);
    const timespec past[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), past, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, 0), 0);
    {
        UserDefaults store(path);
        EXPECT_EQ(store.value(QStringLiteral("todoItems")), map.value(QStringLiteral("todoItems")));
        EXPECT_EQ(store.keys().size(), map.size());
    }
    struct stat folder {};
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &folder), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
    EXPECT_EQ(folder.st_mtim.tv_sec, past[1].tv_sec);
    EXPECT_EQ(file.st_mtim.tv_sec, past[1].tv_sec);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("planner.ini")});
}

// A file the fast reader leaves to Qt's is read all the same without room for Qt's copy (a file
// name too long for one beside it, and no temporary folder).
TEST(UserDefaultsFile, FilesLeftToQtAreReadWithoutRoomForACopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(246, u'b') + QStringLiteral(".ini"));
    testsupport::writeSettingsFile(path, "[General]\nlist=one, two\n; a comment\nflag=true\n");
    ASSERT_FALSE(platform::inifile::fastMap(testsupport::settingsFileBytes(path)).has_value());
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent/tamber-test");
    {
        UserDefaults store(path);
        EXPECT_EQ(store.value(QStringLiteral("list")), QVariant(QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        EXPECT_TRUE(store.boolean(QStringLiteral("flag")));
    }
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A file that is not the usual one (another program wrote it after the store opened it) is read
// as Qt's reader reads it, odd keys included: "/" and "" are one key to QSettings::value(), and a
// key that two sections make holds the value of the later section by name.
TEST(UserDefaultsFile, FallbackReaderReadsOddKeysAsQtReadsThem)
{
    const QByteArray files[] = {
        "[General]\n/=x\n=2\n",
        "[General]\n=2\n/=x\n",
        "[General]\na//b=1\n/c/=2\nd\\\\e=3\n",
        "[a]\nk=1\n[General]\na/k=2\n",
        "[General]\na/k=2\n[a]\nk=1\n[a]\nm=3\n",
        "[]\nk=1\n[/]\nm=2\n[%General]\nn=3\n[general]\no=4\n[ x ]\np=5\n[y\nq=6\n",
        "[General]\n%41=1\n%U0042=2\n%U+041=3\n%4=4\n%=5\nab%=6\n\xc3\xa9=7\n\xe9=8\n",
        "\xef\xbb\xbf\tk=1\n\xef\xbb\xbf[x]\nm=2\n",
        "[General]\n\"q=x\"=2\nk=\"a\nb\"\nl=1\\\n2\nm=3;comment\n;n=4\nk2=v\\",
        "[General]\r\nk=1\rm=\\\r\r\nn=@ByteArray(a)\nl=a, b\nr=@Rect(1 2 3 4)\nz=@Invalid()\n",
    };
    const QuietMessages quiet;
    QTemporaryDir dir;
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_FALSE(platform::inifile::fastMap(bytes).has_value());
        EXPECT_EQ(fallbackDifference(dir, bytes), "");
    }

    // The store sees the same when the file changes under it.
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    testsupport::writeSettingsFile(path, "[General]\nk=v\n");
    UserDefaults store(path);
    testsupport::writeSettingsFile(path, files[0]);
    store.sync();
    EXPECT_EQ(store.value(QStringLiteral("/")), QVariant(QStringLiteral("2")));
    // (A key gone from the file is kept: another program's file never deletes what it lacks.)
    EXPECT_EQ(store.keys(), (QStringList{QString(), QStringLiteral("/"), QStringLiteral("k")}));
    // A line that is neither a key nor a section among settings is skipped, as Qt's reader skips it.
    testsupport::writeSettingsFile(path, "[General]\nk=w\nthis is no setting\n");
    store.sync();
    EXPECT_FALSE(store.contains(QStringLiteral("this is no setting")));
    EXPECT_EQ(store.value(QStringLiteral("k")), QVariant(QStringLiteral("w")));
    // Lines that are mostly no settings make the file none: it is kept aside, and none of it is
    // taken.
    const QByteArray prose = "[General]\nk=x\nthis is no setting\nnor is this\n";
    testsupport::writeSettingsFile(path, prose);
    store.sync();
    EXPECT_FALSE(store.contains(QStringLiteral("this is no setting")));
    EXPECT_EQ(store.value(QStringLiteral("k")), QVariant(QStringLiteral("w")));
    EXPECT_EQ(testsupport::settingsFileBytes(path + QStringLiteral(".unreadable")), prose);
}

// Random files of the pieces that change how Qt's reader cuts lines, sections and keys, and random
// bytes of the characters that matter to it: the fallback reader reads each as Qt's reader does.
TEST(UserDefaultsFile, FallbackReaderReadsHostileFilesAsQtReadsThem)
{
    const QuietMessages quiet;
    static const char* const pieces[] = {
        "[General]", "[general]", "[%General]", "[s]", "[ t ]", "[u", "[]", "[/]", "[s\\t]", "[%73]", "\n", "\n",
        "\r", "\r\n", " ", "\t", "\v", "=", "=", "k", "K", "s/k=", "[s]\nk=", "\"", ";", "\\", "/", "%", "%6B",
        "%U006b", "%+6b", "%6", "@", "@ByteArray(", "@String(", ")", ",", "x, y", "1", "\xc3\xa9", "\xe9",
        "\xef\xbb\xbf", "k=v\n", "\\\n", "\\\r\n", "\\x41", "\\0", "\\n"};
    static const char bytes[] = {'[', ']', '=', '"', ';', '\\', '/', '%', 'U', '0', '4', '1', 'k', ' ', '\t', '\n',
                                 '\r', '@', ',', char(0xEF), char(0xBB), char(0xBF), char(0xE9), '\0'};
    QTemporaryDir dir;
    QRandomGenerator rng(4040);
    for (const bool byBytes : {false, true}) {
        SCOPED_TRACE(byBytes ? "random bytes" : "random pieces");
        int compared = 0;
        int oddKeys = 0;  // files with a key that QSettings::value() takes for another
        for (int round = 0; round < 1500; ++round) {
            QByteArray file;
            for (int n = int(rng.bounded(1, 30)); n > 0; --n) {
                if (byBytes)
                    file += bytes[rng.bounded(int(std::size(bytes)))];
                else
                    file += pieces[rng.bounded(int(std::size(pieces)))];
            }
            if (platform::inifile::fastMap(file))
                continue;
            ASSERT_EQ(fallbackDifference(dir, file), "") << QByteArray(file).toPercentEncoding().toStdString();
            ++compared;
            const QStringList keys = qtMap(dir, file).keys();
            oddKeys += std::any_of(keys.cbegin(), keys.cend(), [](const QString& key) {
                return key.isEmpty() || key.startsWith(u'/') || key.endsWith(u'/') || key.contains(QLatin1StringView("//"));
            });
        }
        EXPECT_GT(compared, 1000);
        EXPECT_GT(oddKeys, 100);
    }
}

// UTF-8 at the edges of what the fast reader decodes itself (the first and last code of each
// length, around the surrogates, the noncharacters, the byte order mark) and malformed forms
// (overlong, encoded surrogates, past U+10FFFF, stray, missing and cut continuation bytes), in
// bare and quoted values, beside escapes and at either end: whatever the fast reader takes it
// reads as Qt's reader does, and the store reads every file as Qt does.
TEST(UserDefaultsFile, FastReaderDecodesUtf8AsQtsReader)
{
    const QByteArray sequences[] = {
        "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xb7\x8f", "\xef\xb7\x90",
        "\xef\xb7\xaf", "\xef\xbf\xbd", "\xef\xbf\xbe", "\xef\xbf\xbf", "\xef\xbb\xbf", "\xf0\x90\x80\x80",
        "\xf0\x9f\xbf\xbe", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbd", "\xc0\x80", "\xc1\xbf", "\xe0\x9f\xbf",
        "\xed\xa0\x80", "\xed\xbf\xbf", "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\x80", "\xbf",
        "\xe2\x82", "\xf0\x9f\x98", "\xc3", "\xfe", "\xff", "\xe2\x28\xa1", "\xc3\xa9\xa9"};
    const QByteArray shapes[] = {"%1", "a%1b", "\"%1\"", "\"; %1 =\"", "\\x41%1\\\\", "%1\\n%1", "@@%1", "@String(%1)"};
    const QuietMessages quiet;
    QTemporaryDir dir;
    int fast = 0;
    int refused = 0;
    int n = 0;
    for (const QByteArray& sequence : sequences) {
        for (const QByteArray& shape : shapes) {
            QByteArray value = shape;
            value.replace("%1", sequence);
            const QByteArray bytes = "[General]\nfirst=x\nk=" + value + "\nlast=" + sequence + "y";
            SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
            const QSettings::SettingsMap qts = qtMap(dir, bytes);
            if (const auto read = platform::inifile::fastMap(bytes)) {
                EXPECT_EQ(difference(*read, qts), "");
                ++fast;
            } else {
                ++refused;
            }
            const QString path = dir.filePath(QStringLiteral("utf8-%1.ini").arg(n++));
            testsupport::writeSettingsFile(path, bytes);
            UserDefaults store(path);
            QSettings::SettingsMap stored;
            for (const QString& key : store.keys())
                stored.insert(key, store.value(key));
            EXPECT_EQ(difference(stored, qts), "");
        }
    }
    EXPECT_GE(fast, 64);
    EXPECT_GE(refused, 64);
}

// Long values are read in blocks: a byte of every kind, at every place in and across a block,
// quoted and bare, reads as Qt's reader reads it.
TEST(UserDefaultsFile, FastReaderReadsEveryByteAtEveryPlaceOfALongValue)
{
    const QByteArray pieces[] = {"\\\\", "\\\"", "\\n", "\\x41", ";", ",", "=", "\"", " ", "\x1f", "\x7f", "~",
                                 "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc3",
                                 // UTF-8 the reader refuses or must not take as plain text, and escapes
                                 // back to back (a block takes some of these without leaving its loop)
                                 "\xe0\xa0\x80", "\xef\xbb\xbf", "\xef\xb7\x90", "\xef\xbf\xbe", "\xed\xa0\x80",
                                 "\xe0\x9f\xbf", "\xc1\xbf", "\xe2\x82", "\xf4\x90\x80\x80", "\xf4\x8f\xbf\xbf",
                                 "\xe1\x80\x80", "\xec\xbf\xbf", "\xe2\x28\xa1", "\xc3\x28", "\xc3\xa9\xe2\x82\xac\\\"\\\\", "\\", "\\x"};
    const QByteArray plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QuietMessages quiet;
    QTemporaryDir dir;
    int fast = 0;
    for (const QByteArray& piece : pieces) {
        for (qsizetype at = 0; at <= 40; ++at) {
            for (const bool quoted : {false, true}) {
                QByteArray value = plain.first(at) + piece + plain.sliced(at);
                if (quoted)
                    value = '"' + value + '"';
                const QByteArray bytes = "[General]\nk=" + value + "\nlast=x";
                SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
                if (const auto read = platform::inifile::fastMap(bytes)) {
                    EXPECT_EQ(difference(*read, qtMap(dir, bytes)), "");
                    ++fast;
                }
            }
        }
    }
    EXPECT_GE(fast, 500);
}

// Long texts dense with quotes and backslashes (a stored JSON list escapes every quote it holds)
// and with letters of other scripts, written by the fast writer: read back as written, and as
// Qt's reader reads them, at every alignment of their escapes within the reader's blocks;
// damaged copies are either read as Qt reads them or left to Qt's reader.
TEST(UserDefaultsFile, LongEscapedTextsReadBackAsWritten)
{
    const QString pieces[] = {QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("\\\""), QStringLiteral("\"\\"),
                              QStringLiteral("{\"id\":\""), QStringLiteral("\",\""), QStringLiteral("abcdefgh"),
                              QStringLiteral("x"), QStringLiteral(" "), QStringLiteral(";"), QStringLiteral("\n"),
                              QStringLiteral("\t"), QStringLiteral("\r\a\b\f\v"), QString(QChar(0x01)), QStringLiteral("\u00e9t\u00e9"),
                              QStringLiteral("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"),
                              QStringLiteral("\u65e5\u672c\u8a9e"), QStringLiteral("\U0001F600"), QStringLiteral("\u2013")};
    static const char damage[] = {'"', '\\', 'x', '0', 'a', ';', '\n', char(0xC3), char(0x80), '\0'};
    QRandomGenerator rng(1618);
    QTemporaryDir dir;
    const QuietMessages quiet;
    int damagedReadFast = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        QSettings::SettingsMap map;
        for (const QString& key : {QStringLiteral("a"), QStringLiteral("todoItems"), QStringLiteral("z")}) {
            QString text;
            if (rng.bounded(4) == 0)
                text += QChar(0xFEFF);
            for (int n = int(rng.bounded(10, 80)); n > 0; --n)
                text += pieces[rng.bounded(int(std::size(pieces)))];
            map.insert(key, text);
        }
        const auto written = platform::inifile::fastBytes(map);
        ASSERT_TRUE(written.has_value());
        const auto read = platform::inifile::fastMap(*written);
        if (!written->contains("\xef\xbb\xbf")) {
            ASSERT_TRUE(read.has_value()) << written->toStdString();
            ASSERT_EQ(difference(*read, map), "") << written->toStdString();
            ASSERT_EQ(difference(qtMap(dir, *written), map), "") << written->toStdString();
        } else {
            // A byte order mark is left to Qt's reader (which drops one that starts a value).
            ASSERT_FALSE(read.has_value()) << written->toStdString();
        }
        for (int variant = 0; variant < 4; ++variant) {
            QByteArray bytes = *written;
            bytes[rng.bounded(10, int(bytes.size()))] = damage[rng.bounded(int(std::size(damage)))];
            if (const auto damaged = platform::inifile::fastMap(bytes)) {
                ASSERT_EQ(difference(*damaged, qtMap(dir, bytes)), "") << bytes.toStdString();
                ++damagedReadFast;
            }
        }
    }
    EXPECT_GT(damagedReadFast, 100);
}

// Long texts, as the stored lists are, written byte for byte as Qt writes them: each awkward
// character at every place of a block of the writer's copy, and texts long enough to be copied
// in several pieces; read back as Qt reads them.
TEST(UserDefaultsFile, LongTextsAreWrittenAsQtWritesThem)
{
    const QString awkward[] = {
        QString(),          QStringLiteral("\""),       QStringLiteral("\\"),       QStringLiteral("\\\""),
        QString(QChar(0x01)), QStringLiteral("\t"),     QStringLiteral("\n"),       QString(QChar(u'\0')),
        QStringLiteral("\x7f"), QStringLiteral(";"),    QStringLiteral("="),        QStringLiteral(","),
        QStringLiteral(" "), QStringLiteral("@"),       QStringLiteral("\u00e9"),   QStringLiteral("\u07ff\u0800"),
        QStringLiteral("\u4e2d\u6587"), QStringLiteral("\U0001F600"), QString(QChar(0xFEFF)),
        QString(QChar(0xD83D)), QString(QChar(0xDE00)), QString(QChar(0xFFFE)), QString(QChar(0xFDD0)),
        QStringLiteral("\U0010FFFF"), QStringLiteral("\U0001FFFE"),
    };
    // Plain text with quotes, backslashes and separators at uneven places.
    const QString json = QStringLiteral("{\"id\":\"0F8FAD5B\",\"title\":\"a\\\\b; c\",\"due\":\"x=y\"},");
    const auto plain = [&json](qsizetype length) {
        QString text;
        while (text.size() < length)
            text += json;
        return text.first(length);
    };
    QSettings::SettingsMap map;
    int key = 0;
    const auto add = [&](const QVariant& value) { map.insert(QStringLiteral("k%1").arg(key++, 4, 10, QChar(u'0')), value); };
    for (const QString& piece : awkward) {
        for (const qsizetype before : {0, 1, 7, 15, 16, 17, 31, 32, 33, 47}) {
            add(plain(before) + piece + QStringLiteral("0F") + plain(40));
            add(QStringLiteral("@") + plain(before) + piece + plain(20));
            add((plain(before) + piece + plain(20)).toLatin1());
        }
        add(piece + plain(50));
        add(plain(50) + piece);
    }
    QRandomGenerator rng(2718);
    for (int i = 0; i < 4; ++i) {
        QString text;
        while (text.size() < 20000) {
            text += plain(rng.bounded(0, 60));
            if (i > 0)
                text += awkward[rng.bounded(int(std::size(awkward)))];
        }
        add(text);
    }
    QTemporaryDir dir;
    const QString qts = dir.filePath(QStringLiteral("qt.ini"));
    {
        QSettings settings(qts, QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    const auto ours = platform::inifile::fastBytes(map);
    ASSERT_TRUE(ours.has_value());
    const QByteArray expected = testsupport::settingsFileBytes(qts);
    if (*ours != expected) {
        const QList<QByteArray> a = ours->split('\n'), b = expected.split('\n');
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << "line " << i;
        FAIL() << "line count " << a.size() << " against " << b.size();
    }
    const QuietMessages quiet;
    if (const auto read = platform::inifile::fastMap(*ours)) {
        EXPECT_EQ(difference(*read, qtMap(dir, *ours)), "");
    }
}

// A file written again takes the bytes of its long texts from the last write only where the text
// is the very same one: a text changed since is written anew, wherever it stands.
TEST(UserDefaultsFile, LongTextsWrittenAgainAreWrittenAsTheyAreNow)
{
    QString text;
    for (int i = 0; text.size() < 6000; ++i)
        text += QStringLiteral("{\"title\":\"a\\b; %1 \u00e9\t\U0001F600\"},").arg(i);
    const QString other = QStringLiteral("x=") + text;
    const auto expected = [](const QString& a, const QString& b) {
        return (QByteArray("[General]\na=") + platform::inifile::textValueBytes(a) + "\nb="
                + platform::inifile::textValueBytes(b) + '\n')
            .toStdString();
    };
    const auto written = [](const QString& a, const QString& b) {
        QSettings::SettingsMap map;
        map.insert(QStringLiteral("a"), a);
        map.insert(QStringLiteral("b"), b);
        return platform::inifile::fastBytes(map).value_or(QByteArray()).toStdString();
    };
    EXPECT_EQ(written(text, other), expected(text, other));
    EXPECT_EQ(written(text, other), expected(text, other));
    // The same texts in each other's places, and one changed where it stands (same length).
    QString changed = text;
    changed[10] = u'\n';
    EXPECT_EQ(written(other, changed), expected(other, changed));
    EXPECT_EQ(written(changed, text), expected(changed, text));
    // Made ahead on another thread, for a text about to be stored; one that is not its own value
    // text (a leading @ is doubled) is left to the write.
    QString ahead = text;
    ahead[20] = u'\\';
    const QString at = QStringLiteral("@") + text;
    std::thread([&] {
        platform::inifile::escapeAhead(ahead);
        platform::inifile::escapeAhead(at);
    }).join();
    EXPECT_EQ(written(ahead, at), expected(ahead, at));
}

// The file the format was chosen by may change before the store reads it: the store reads what is
// there then, not what was looked at.
TEST(UserDefaultsFile, ReadsTheFileAsItIsWhenOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("changing.ini"));
    const QByteArray before = "[General]\nk=" + QByteArray(100000, 'a') + "\nm=1\n";
    const QByteArray cases[] = {
        "[General]\nk=" + QByteArray(100000, 'a') + "\nm=2\n",  // the same size, the last byte changed
        "[General]\nk=" + QByteArray(200000, 'b') + "\n",         // longer
        "[General]\nk=a\n",                                       // shorter
        "[General]\nk=a, b\n",                                    // no longer the fast reader's
    };
    for (const QByteArray& after : cases) {
        SCOPED_TRACE(after.right(12).toStdString());
        testsupport::writeSettingsFile(path, before);
        const QSettings::Format format = platform::inifile::formatFor(path);
        testsupport::writeSettingsFile(path, after);
        EXPECT_EQ(difference(settingsMap(QSettings(path, format)), qtMap(dir, after)), "");
    }
    // The same bytes again are read as they are.
    testsupport::writeSettingsFile(path, before);
    const QSettings::Format format = platform::inifile::formatFor(path);
    EXPECT_EQ(difference(settingsMap(QSettings(path, format)), qtMap(dir, before)), "");
}

// A settled file (last changed some seconds ago) is not read a second time when it is opened in
// the same state; any write since, in place or by a replacement, even of the same size and right
// after the first read, is still seen. A file changed a moment ago is compared byte by byte.
TEST(UserDefaultsFile, ASettledFileIsReadOnceAndAChangeSinceIsSeen)
{
    QTemporaryDir dir;
    const QByteArray before = "[General]\nk=" + QByteArray(100000, 'a') + "\nm=1\n";
    const QByteArray sameSize = "[General]\nk=" + QByteArray(100000, 'a') + "\nm=2\n";
    enum class Change { none, inPlace, replaced };
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {{"unchanged", Change::none}, {"written in place", Change::inPlace}, {"replaced", Change::replaced}};
    QStringList paths;
    for (const Case& c : cases) {
        paths.append(dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".ini")));
        testsupport::writeSettingsFile(paths.last(), before);
    }
    EXPECT_FALSE(platform::readFile(paths.first(), {}).settledIdentity.has_value());
    QThread::msleep(platform::kSettledSeconds * 1000 + 100);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString& path = paths[i];
        EXPECT_TRUE(platform::readFile(path, {}).settledIdentity.has_value());
        const QSettings::Format format = platform::inifile::formatFor(path);
        if (cases[i].change == Change::inPlace) {
            testsupport::writeSettingsFile(path, sameSize);
        } else if (cases[i].change == Change::replaced) {
            const QString next = path + QStringLiteral(".new");
            testsupport::writeSettingsFile(next, sameSize);
            ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
        }
        const QByteArray now = cases[i].change == Change::none ? before : sameSize;
        EXPECT_EQ(difference(settingsMap(QSettings(path, format)), qtMap(dir, now)), "");
    }
}

// A read started ahead serves the next opening of its own file, which reads what the file holds
// then, whatever the ahead read saw; the values it hands on are those of the usual file only. A
// read still in progress at the opening is either waited for or, not begun yet, given up.
TEST(UserDefaultsFile, ReadStartedAheadServesOnlyItsOwnFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ahead.ini"));
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    const QByteArray usual = "[General]\ntodoItems=\"[{\\\"title\\\":\\\"\xce\xb1 \xe6\x97\xa5\\\"}]\"\nm=1\n";
    struct Case {
        const char* name;
        std::optional<QByteArray> before;  // nothing: no file
        std::optional<QByteArray> after;   // written between the read ahead and the opening
        bool values;                       // the values are handed on
    };
    const Case cases[] = {
        {"usual file", usual, std::nullopt, true},
        {"usual file changed since", usual, QByteArray("[General]\nm=2\n"), true},
        {"file left to Qt", QByteArray("[General]\nk=a, b\n"), std::nullopt, false},
        {"no file", std::nullopt, std::nullopt, false},
        {"no file, then one", std::nullopt, usual, false},
    };
    for (const bool waited : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (waited ? ", read done" : ", read maybe in progress"));
            QFile::remove(path);
            QFile::remove(other);
            if (c.before)
                testsupport::writeSettingsFile(path, *c.before);
            testsupport::writeSettingsFile(other, usual);
            std::optional<std::optional<QSettings::SettingsMap>> handed;
            platform::inifile::startReadAhead(path, [&](const std::optional<QSettings::SettingsMap>& values) {
                handed = values;
            });
            if (waited)
                platform::backgroundWorkPool()->waitForDone();
            // Another file's opening neither takes nor drops it.
            const QSettings::Format otherFormat = platform::inifile::formatFor(other);
            EXPECT_EQ(difference(settingsMap(QSettings(other, otherFormat)), qtMap(dir, usual)), "");
            const QSettings::Format format = platform::inifile::formatFor(path);
            if (waited) {
                ASSERT_TRUE(handed.has_value());
                EXPECT_EQ(handed->has_value(), c.values);
            }
            if (handed && *handed && c.before) {
                EXPECT_EQ(difference(**handed, qtMap(dir, *c.before)), "");
            }
            if (c.after)
                testsupport::writeSettingsFile(path, *c.after);
            const QByteArray now = c.after ? *c.after : c.before.value_or(QByteArray());
            EXPECT_EQ(difference(settingsMap(QSettings(path, format)), qtMap(dir, now)), "");
            platform::backgroundWorkPool()->waitForDone();
        }
    }
}

// A read that has the file while its `then` still runs is taken: the opening waits for `then` and
// returns after it, instead of giving the read up and reading the whole file again.
TEST(UserDefaultsFile, ReadAheadIsTakenWhileItsThenRuns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ahead.ini"));
    const QByteArray usual = "[General]\nm=1\n";
    testsupport::writeSettingsFile(path, usual);
    QSemaphore entered;
    QSemaphore release;
    std::atomic<bool> thenEnded = false;
    platform::inifile::startReadAhead(path, [&](const std::optional<QSettings::SettingsMap>&) {
        entered.release();
        release.acquire();
        thenEnded = true;
    });
    entered.acquire();
    std::unique_ptr<QThread> releaser(QThread::create([&] {
        QThread::msleep(50);
        release.release();
    }));
    releaser->start();
    const QSettings::Format format = platform::inifile::formatFor(path);
    EXPECT_TRUE(thenEnded);
    releaser->wait();
    EXPECT_EQ(difference(settingsMap(QSettings(path, format)), qtMap(dir, usual)), "");
    platform::backgroundWorkPool()->waitForDone();
}

// A read the pool has not begun when the file is opened is given up for good: the opening reads
// the file itself, and the read neither begins later nor runs its `then`.
TEST(UserDefaultsFile, ReadAheadNotBegunIsGivenUp)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ahead.ini"));
    const QByteArray usual = "[General]\nm=1\n";
    testsupport::writeSettingsFile(path, usual);
    // Every thread of the pool held, so the read waits in its queue.
    QThreadPool* pool = platform::backgroundWorkPool();
    QSemaphore held;
    QSemaphore release;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            held.release();
            release.acquire();
        });
    held.acquire(threads);
    std::atomic<bool> thenRan = false;
    platform::inifile::startReadAhead(path, [&](const std::optional<QSettings::SettingsMap>&) { thenRan = true; });
    const QSettings::Format format = platform::inifile::formatFor(path);
    EXPECT_EQ(difference(settingsMap(QSettings(path, format)), qtMap(dir, usual)), "");
    release.release(threads);
    pool->waitForDone();
    EXPECT_FALSE(thenRan);
}

// A stamp stands for the very bytes of a settings value: a start trusts a held value because its
// stamp matches. Any one-byte change, anywhere (in the blocks the hash takes whole and in the tail
// it pads), and a change of length that padding would hide, must change it.
TEST(ValueStamp, TellsEveryChangedByteAndLengthApart)
{
    QByteArray bytes(1000, 'x');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    const platform::inifile::ValueStamp stamp = platform::inifile::stampOf(bytes);
    EXPECT_EQ(platform::inifile::stampOf(QByteArray(bytes)), stamp);  // the same bytes elsewhere
    for (const qsizetype at : {qsizetype(0), qsizetype(15), qsizetype(16), qsizetype(31), qsizetype(500),
                               bytes.size() - 9, bytes.size() - 1}) {
        QByteArray changed = bytes;
        changed[at] = char(changed[at] ^ 1);
        EXPECT_NE(platform::inifile::stampOf(changed), stamp) << at;
    }
    QByteArray padded = bytes;
    padded.append('\0');
    EXPECT_NE(platform::inifile::stampOf(padded), stamp);
    EXPECT_NE(platform::inifile::stampOf(QByteArray("a")), platform::inifile::stampOf(QByteArray("a\0", 2)));
    EXPECT_NE(platform::inifile::stampOf(QByteArray()), platform::inifile::stampOf(QByteArray(1, '\0')));
}
