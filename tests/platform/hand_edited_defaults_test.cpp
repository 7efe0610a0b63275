// A settings file edited by hand (sections out of order, comments, keys Qt escapes, keys its calls
// cannot reach one by one, lists and other typed values) is the store's to read and write like the
// usual one: byte for byte as Qt's own INI format, without a temporary file left anywhere, and with
// room for nothing beside it.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "support/file_faults.h"
#include "support/settings_values.h"

using platform::UserDefaults;

// (Named: the suite's files are compiled together.)
namespace handedited {

// Points the temporary folder at a private one while it lives, so that a test sees what is left
// there.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder()
        : m_saved(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    ~PrivateTemporaryFolder()
    {
        if (m_saved.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_saved);
    }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// Hand-edited files of the kinds the store must keep as Qt keeps them.
const QByteArray kHandEditedFiles[] = {
    // Sections out of order, a stored list among them.
    "[Window]\nwidth=1180\nheight=720\n\n[General]\nappTheme=ocean\ntodoItems=\"[{\\\"id\\\":1}]\"\n",
    // Comments, and sections Qt writes by name.
    "; kept by hand\n[zeta]\nb=1\n\n[alpha]\na=2\n; the end\n[General]\nk=v\n",
    // Keys Qt escapes, a section named General, values of other types.
    "[General]\nkey%20with%20space=1\ncaf%U00e9=2\nlist=one, two\nrect=@Rect(1 2 3 4)\n"
    "[%General]\nx=3\n[a%2Fb]\nc=4\n",
    // Line ends, a continued line, a quoted separator.
    "[General]\r\nk=v\r\ncont=a\\\nb\nquoted=\"x;y\"\n",
    // Keys its calls cannot reach one by one: "/", "", "a//b", "d/e//f".
    "[General]\na=top\n/=slash\n=empty\n[a]\n/b=odd\nc=2\n[d]\ne//f=3\n",
    // Sections Qt's reader takes although they are not closed, beside such a key.
    "[General]\nk=v\n[a]\n/b=odd\n[unclosed\nu=1\n",
};

}  // namespace handedited

using handedited::kHandEditedFiles;
using handedited::PrivateTemporaryFolder;

// The store and Qt's own INI format make the same changes to copies of the same hand-edited file
// (a value changed, a key added in [General], in a section or with characters Qt escapes, a key or
// a whole group removed, one batch written after another): the bytes are the same after each
// write, and both read them back alike. Nothing is left in the folder or the temporary folder.
TEST(HandEditedDefaults, AreWrittenAsQtWritesThemAfterTheSameChanges)
{
    const testsupport::QuietMessages quiet;
    QTemporaryDir dir;
    const PrivateTemporaryFolder temporary;
    QRandomGenerator rng(2026);
    const QStringList newKeys = {QStringLiteral("added"), QStringLiteral("Window/x"),
                                 QStringLiteral("new group/with space"), QStringLiteral("caf\u00e9"),
                                 QStringLiteral("General/x"), QStringLiteral("a/c/deeper")};
    int round = 0;
    for (const QByteArray& original : kHandEditedFiles) {
        for (int variant = 0; variant < 12; ++variant, ++round) {
            SCOPED_TRACE(original.toStdString() + " variant " + std::to_string(variant));
            const QString ours = dir.filePath(QStringLiteral("ours%1.ini").arg(round));
            const QString qts = dir.filePath(QStringLiteral("qt%1.ini").arg(round));
            testsupport::writeSettingsFile(ours, original);
            testsupport::writeSettingsFile(qts, original);
            {
                UserDefaults store(ours);
                QSettings settings(qts, QSettings::IniFormat);
                ASSERT_EQ(store.keys(), settings.allKeys());
                // Qt's side makes the changes that the store makes (it leaves a value that it takes
                // for the same one as it stands).
                QSignalSpy made(&store, &UserDefaults::changed);
                const auto set = [&](const QString& key, const QVariant& value) {
                    made.clear();
                    store.set(key, value);
                    if (!made.isEmpty())
                        settings.setValue(key, value);
                };
                const auto remove = [&](const QString& key) {
                    made.clear();
                    store.remove(key);
                    if (!made.isEmpty())
                        settings.remove(key);
                };
                for (int batch = 0; batch < 2; ++batch) {
                    // Once for each file: the group "a", which holds "a//b" where there is one.
                    if (variant == 0 && batch == 1)
                        remove(QStringLiteral("a"));
                    for (int change = int(rng.bounded(1, 4)); change > 0; --change) {
                        const QStringList present = store.keys();
                        const int kind = int(rng.bounded(3));
                        if (kind == 2 || present.isEmpty()) {
                            set(newKeys[rng.bounded(int(newKeys.size()))],
                                testsupport::randomValue(rng, true));
                            continue;
                        }
                        // A key of the file; removing it takes the group of that name with it.
                        const QString key = present[rng.bounded(int(present.size()))];
                        if (kind == 1)
                            remove(key);
                        else
                            set(key, testsupport::randomValue(rng, true));
                    }
                    store.sync();
                    settings.sync();
                    ASSERT_EQ(testsupport::settingsFileBytes(ours).toStdString(), testsupport::settingsFileBytes(qts).toStdString())
                        << "batch " << batch;
                }
            }
            // Read back from fresh copies (one process shares a file's cache between its readers).
            const QString oursAgain = dir.filePath(QStringLiteral("ours%1-again.ini").arg(round));
            const QString qtsAgain = dir.filePath(QStringLiteral("qt%1-again.ini").arg(round));
            testsupport::writeSettingsFile(oursAgain, testsupport::settingsFileBytes(ours));
            testsupport::writeSettingsFile(qtsAgain, testsupport::settingsFileBytes(qts));
            const UserDefaults store(oursAgain);
            const QSettings settings(qtsAgain, QSettings::IniFormat);
            ASSERT_EQ(store.keys(), settings.allKeys());
            for (const QString& key : settings.allKeys())
                ASSERT_EQ(store.value(key), settings.value(key)) << key.toStdString();
        }
    }
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".ini")); });
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    EXPECT_TRUE(temporary.entries().isEmpty()) << temporary.entries().join(u' ').toStdString();
}

// Reading a hand-edited file needs Qt's reader, which takes only a file: where the folder has no
// room for its copy (a full disk, a read-only folder), the copy is made in the temporary folder,
// so that even the keys Qt's calls cannot reach read as they do with room, and none is left.
TEST(HandEditedDefaults, AreReadWithoutRoomBesideThem)
{
    const QByteArray bytes = kHandEditedFiles[4];
    QTemporaryDir roomy;
    const QString reference = roomy.filePath(QStringLiteral("standard.ini"));
    testsupport::writeSettingsFile(reference, bytes);
    const auto expected = platform::inifile::readSettingsFile(reference);
    ASSERT_TRUE(expected.has_value());
    ASSERT_EQ(expected->value(QStringLiteral("a//b")), QVariant(QStringLiteral("odd")));

    testsupport::SmallFileSystem fs(256 * 1024);
    QTemporaryDir plain;
    struct Case {
        const char* name;
        QString folder;
        int error;  // armed through the seam; 0 for the real full disk
    };
    QList<Case> cases{{"read-only folder", plain.path(), EACCES}};
    if (fs.available())
        cases.append({"full disk", fs.path(), 0});
    else
        cases.append({"full disk", plain.path(), ENOSPC});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrivateTemporaryFolder temporary;
        const QString path = c.folder + QStringLiteral("/standard.ini");
        testsupport::writeSettingsFile(path, bytes);
        {
            std::unique_ptr<testsupport::ArmedFileFault> fault;
            if (c.error != 0)
                fault = std::make_unique<testsupport::ArmedFileFault>(c.folder, c.error);
            else
                fs.fill();
            EXPECT_EQ(platform::inifile::readSettingsFile(path), expected);
            const UserDefaults store(path);
            EXPECT_EQ(store.keys(), expected->keys());
            EXPECT_EQ(store.string(QStringLiteral("a/c")), QStringLiteral("2"));
            EXPECT_TRUE(temporary.entries().isEmpty()) << temporary.entries().join(u' ').toStdString();
        }
        if (c.error == 0)
            fs.makeRoom();
        EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden),
            QStringList(QStringLiteral("standard.ini")));
        QFile::remove(path);
    }
}
