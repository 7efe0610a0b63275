// The platform's writers under a full disk, a read-only folder, mount or file and a failing device
// (support/write_conditions.h): each write fails, says why in the system's words, leaves the
// stored file as it was and no temporary file beside it, and succeeds once the condition is gone.
// And what writes stopped half-way leave behind is removed, and only that.
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/regular_file.h"
#include "platform/notifications/local_notification_center.h"
#include "platform/notifications/pending_store.h"
#include "platform/widgetkit/widget_center.h"
#include "support/await_task.h"
#include "support/warning_log.h"
#include "support/write_conditions.h"
#include "support/fixtures.h"

using namespace platform;
using testsupport::WriteCondition;
using testsupport::WriteConditionFolder;

namespace {

// One writer of a file: writes the `version`th content and gives the failure's text ("" when it
// succeeded, a placeholder where the writer gives no text).
struct StoreWriter {
    const char* name;
    QString fileName;
    std::function<std::optional<QString>(const QString& path, int version)> write;
};

const QDateTime kAt = QDateTime(QDate(2026, 9, 1), QTime(9, 0), Qt::UTC);

QList<StoreWriter> storeWriters()
{
    const FileRules rules{1024, false, true};
    return {
        {"a replaced file", QStringLiteral("data.json"),
         [rules](const QString& path, int version) -> std::optional<QString> {
             const FileWrite written = replaceFile(path, QByteArray("version ") + QByteArray::number(version), rules);
             if (written.ok())
                 return std::nullopt;
             return fileProblemText(path, written.problem, written.systemText);
         }},
        {"a saved file (an export)", QStringLiteral("export.csv"),
         [](const QString& path, int version) -> std::optional<QString> {
             // Small: it stays in QSaveFile's buffer until the commit.
             const FileWrite written = saveWholeFile(path, QByteArray("version ") + QByteArray::number(version));
             return written.ok() ? std::nullopt : std::optional(written.systemText);
         }},
        {"the delivered log", QStringLiteral("notifier-delivered.json"),
         [](const QString& path, int version) -> std::optional<QString> {
             QString failure;
             if (DeliveredLog::write(path, {{QStringLiteral("r%1").arg(version), kAt}}, &failure))
                 return std::nullopt;
             return failure;
         }},
        {"the widget's reload stamp", QStringLiteral("ClassProgressWidget.reload"),
         [](const QString& path, int) -> std::optional<QString> {
             WidgetCenter center(QFileInfo(path).path(), QDBusConnection(QStringLiteral("tamber-no-bus")));
             if (center.reloadTimelines(QStringLiteral("ClassProgressWidget")))
                 return std::nullopt;
             return QString();  // (the stamp says only whether it was written)
         }},
    };
}


}  // namespace

TEST(StoreWriteFailures, EachWriteFailsWithTheCauseAndLeavesTheFileAsItWas)
{
    for (const StoreWriter& writer : storeWriters()) {
        for (const WriteCondition condition : testsupport::allWriteConditions()) {
            SCOPED_TRACE(std::string(writer.name) + ", " + testsupport::writeConditionName(condition));
            WriteConditionFolder folder(condition);
            const QString path = folder.filePath(writer.fileName);
            ASSERT_EQ(writer.write(path, 1), std::nullopt);
            const QByteArray stored = testsupport::fileBytes(path);
            ASSERT_FALSE(stored.isEmpty());

            folder.apply();
            const std::optional<QString> failure = writer.write(path, 2);
            ASSERT_TRUE(failure.has_value()) << "reported as written";
            if (!failure->isEmpty()) {
                EXPECT_TRUE(failure->contains(folder.cause())) << qPrintable(*failure);
            }
            EXPECT_EQ(testsupport::fileBytes(path), stored);
            EXPECT_EQ(folder.entries(), QStringList{writer.fileName});

            folder.clear();
            EXPECT_EQ(writer.write(path, 2), std::nullopt);
            EXPECT_NE(testsupport::fileBytes(path), QByteArray());
            EXPECT_EQ(folder.entries(), QStringList{writer.fileName});
        }
    }
}

// The reminder store, which the application writes on the turn of the event loop after a change:
// a failed write keeps the requests, prints one warning with the cause, and the next refresh (which
// asks for the pending requests) writes them all once it can, as does the application's end.
TEST(StoreWriteFailures, TheReminderStoreWarnsOnceKeepsItsRequestsAndWritesThemAtTheNextRefresh)
{
    const auto request = [](const QString& id) {
        return NotificationRequest{id, {id, QStringLiteral("body"), false}, TimeIntervalTrigger{3600}};
    };
    const FixedClock clock(kAt);
    for (const WriteCondition condition : testsupport::allWriteConditions()) {
        SCOPED_TRACE(testsupport::writeConditionName(condition));
        WriteConditionFolder folder(condition);
        const QString path = folder.filePath(QStringLiteral("notifications.json"));
        auto owned = std::make_unique<LocalNotificationCenter>(path, clock, nullptr,
                                                               LocalNotificationCenter::AuthorizationPrompt{});
        LocalNotificationCenter& center = *owned;
        ASSERT_TRUE(testsupport::awaitTask(center.add(request(QStringLiteral("before")))));
        center.flush();
        const QByteArray stored = testsupport::fileBytes(path);
        ASSERT_TRUE(stored.contains("before"));

        testsupport::WarningLog warnings;
        folder.apply();
        ASSERT_TRUE(testsupport::awaitTask(center.add(request(QStringLiteral("during")))));
        QCoreApplication::processEvents();
        ASSERT_TRUE(testsupport::awaitTask(center.add(request(QStringLiteral("later")))));
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::fileBytes(path), stored);
        EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("notifications.json")});
        ASSERT_EQ(warnings.lines().size(), 1) << qPrintable(warnings.lines().join(u'\n'));
        EXPECT_TRUE(warnings.lines().first().contains(folder.cause())) << qPrintable(warnings.lines().first());
        EXPECT_TRUE(warnings.lines().first().contains(path)) << qPrintable(warnings.lines().first());
        EXPECT_EQ(testsupport::awaitTask(center.pendingRequests()).size(), 3);

        folder.clear();
        testsupport::awaitTask(center.pendingRequests());  // a refresh
        QCoreApplication::processEvents();
        const PendingStore::Contents written = PendingStore::read(path);
        ASSERT_EQ(written.status, PendingStore::Status::ok);
        EXPECT_EQ(written.entries.size(), 3);
        EXPECT_EQ(warnings.lines().size(), 1);

        // A change that could not be written before the application quits gets one more try then.
        folder.apply();
        ASSERT_TRUE(testsupport::awaitTask(center.add(request(QStringLiteral("at the end")))));
        QCoreApplication::processEvents();
        folder.clear();
        owned.reset();
        EXPECT_EQ(PendingStore::read(path).entries.size(), 4);
    }
}

TEST(LeftoverTemporaries, OnlyTheNamesAReplacementMakesCount)
{
    const QString base = QStringLiteral("document.json");
    for (const char* name : {"document.json.AbCdEf", "document.json.qt-xYzAbC", "document.json.ZZZZZZ"})
        EXPECT_TRUE(isTemporaryNameOf(QString::fromLatin1(name), base)) << name;
    for (const char* name : {"document.json", "document.json.AbCdE", "document.json.AbCdEfG", "document.json.AbC1Ef",
                             "document.json.qt-AbCdE", "document.json.qt-AbCdEfg", "document.jsonAbCdEf",
                             "document.json.unreadable", "other.json.AbCdEf", "document.json.AbCdEf.AbCdEf",
                             "document.json.Ab-dEf", "document.json.AbCdÉf", "Document.json.AbCdEf"})
        EXPECT_FALSE(isTemporaryNameOf(QString::fromUtf8(name), base)) << name;
}

// Old leftovers go; a young one (a writer may hold it), look-alikes, a folder, a link (and what it
// names) and a file of another user stay.
TEST(LeftoverTemporaries, OldOnesGoAndNothingElse)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const auto make = [](const QString& path, int ageSeconds) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        const time_t at = time(nullptr) - ageSeconds;
        const utimbuf times{at, at};
        ::utime(QFile::encodeName(path).constData(), &times);
    };
    const QString folder = dir.path();
    const QStringList old{QStringLiteral("document.json.AbCdEf"), QStringLiteral("document.json.qt-QwErTy")};
    const QStringList stay{QStringLiteral("document.json"), QStringLiteral("document.json.YoungX"),
                           QStringLiteral("document.json.AbCd3f"), QStringLiteral("document.json.AbCdEfG"),
                           QStringLiteral("notes.json.AbCdEf"), QStringLiteral("document.json.unreadable")};
    for (const QString& name : old)
        make(folder + u'/' + name, 120);
    for (const QString& name : stay)
        make(folder + u'/' + name, name.contains(QStringLiteral("Young")) ? 10 : 120);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("document.json.FolDer")));
    const QString target = elsewhere.filePath(QStringLiteral("kept"));
    make(target, 120);
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/document.json.LinkXx")));
    if (::geteuid() == 0) {
        const QString other = folder + QStringLiteral("/document.json.OtherU");
        make(other, 120);
        ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
    }

    EXPECT_EQ(removeLeftoverTemporaries(folder + QStringLiteral("/document.json")), 2);
    QStringList expected = stay;
    expected << QStringLiteral("document.json.FolDer") << QStringLiteral("document.json.LinkXx");
    if (::geteuid() == 0)
        expected << QStringLiteral("document.json.OtherU");
    expected.sort();
    QStringList present = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    present.sort();
    EXPECT_EQ(present, expected);
    EXPECT_EQ(testsupport::fileBytes(target), QByteArray("x"));

    // The suites' folder: every "*.ini" (and stamp) file's leftovers, whether or not it exists.
    for (const char* name : {"a.ini.AbCdEf", "group.x.ini.qt-AbCdEf", "kind.reload.AbCdEf"})
        make(folder + u'/' + QString::fromLatin1(name), 120);
    for (const char* name : {".ini.AbCdEf", "a.ini", "a.txt.AbCdEf", "a.ini.AbCdE"})
        make(folder + u'/' + QString::fromLatin1(name), 120);
    EXPECT_EQ(removeLeftoverTemporariesIn(folder, {QStringLiteral(".ini"), QStringLiteral(".reload")}), 3);
    for (const char* name : {".ini.AbCdEf", "a.ini", "a.txt.AbCdEf", "a.ini.AbCdE"})
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + QString::fromLatin1(name))) << name;
}
