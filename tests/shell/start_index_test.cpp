// The start index answers a start's questions about the stored task list without reading the
// list; every answer must equal a fresh read's, and anything that does not fit must fall back.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_work.h"
#include "planner_fakes.h"
#include "shell/planner_controller.h"
#include "shell/stored_todo_items.h"
#include "shell/shell_fixtures.h"
#include "support/fixtures.h"

using testsupport::nyTime;

namespace {

using shelltest::timedTask;

const QString kKey = QStringLiteral("todoItems");

// Settings files and a start index in a folder of their own. The settings' reader keeps files it
// has read, so every store opens a copy of its own.
class StartIndexTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        platform::backgroundWorkPool()->waitForDone();
        StoredTodoItems::prepareStart(QString(), kKey);  // nothing held, nowhere to write
    }

    QString indexPath() const { return m_dir.filePath(QStringLiteral("cache/start-index")); }

    // A settings file holding `text` under the key, as the store writes it.
    QString writeSettings(const QString& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("written%1.ini").arg(++m_files));
        platform::UserDefaults store(path);
        store.set(QStringLiteral("appTheme"), QStringLiteral("forest"));
        store.set(kKey, text);
        store.set(QStringLiteral("zCount"), 3);
        store.sync();
        return path;
    }

    // A start: the index read, then the settings opened.
    std::unique_ptr<platform::UserDefaults> start(const QString& settings, const QTimeZone& zone = {})
    {
        if (zone.isValid())
            StoredTodoItems::prepareStart(indexPath(), kKey, zone);
        else
            StoredTodoItems::prepareStart(indexPath(), kKey);
        const QString copy = m_dir.filePath(QStringLiteral("read%1.ini").arg(++m_files));
        QFile::copy(settings, copy);
        return std::make_unique<platform::UserDefaults>(copy);
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

const QList<QList<QDate>> kWeeks = {
    {QDate(2026, 9, 14), QDate(2026, 9, 15), QDate(2026, 9, 16), QDate(2026, 9, 17), QDate(2026, 9, 18)},
    {QDate(2026, 9, 16), QDate(2026, 9, 14), QDate(2026, 9, 16)},
    {QDate(2026, 9, 21)},
};

// Every question a page asks, of `stored` and of a fresh read of `text`; the whole list last.
void expectFreshAnswers(StoredTodoItems& stored, const QString& text)
{
    StoredTodoItems fresh(testsupport::newYork());
    fresh.follow(text);
    for (const QList<QDate>& days : kWeeks) {
        EXPECT_EQ(stored.scheduledTotalsDueOn(days), fresh.scheduledTotalsDueOn(days));
        EXPECT_EQ(stored.scheduledCountDueOn(days), fresh.scheduledCountDueOn(days));
        EXPECT_EQ(stored.scheduledDueOn(days), fresh.scheduledDueOn(days));  // tasks and their order
    }
    EXPECT_EQ(stored.openDueBetween(QDate(2026, 7, 1), QDate(2026, 12, 31)),
              fresh.openDueBetween(QDate(2026, 7, 1), QDate(2026, 12, 31)));
    EXPECT_EQ(stored.openDueFrom(QDate(2026, 9, 15)), fresh.openDueFrom(QDate(2026, 9, 15)));
    EXPECT_EQ(stored.scheduled(), fresh.scheduled());
    EXPECT_EQ(stored.items(), fresh.items());
    EXPECT_EQ(stored.isReadable(), fresh.isReadable());
}

QString withoutIdentifiers(const QList<TodoItem>& tasks)
{
    QJsonArray array;
    for (const TodoItem& t : tasks) {
        QJsonObject object = QJsonDocument::fromJson(TodoItem::encode({t}).toUtf8()).array().first().toObject();
        object.remove(QStringLiteral("id"));
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// One zone id with the rules of two time-zone databases: offsets moved by an hour.
QTimeZone rulesBefore()
{
    return QTimeZone("Tamber/Moved", -5 * 3600, QStringLiteral("Moved"), QStringLiteral("MVT"));
}
QTimeZone rulesAfter()
{
    return QTimeZone("Tamber/Moved", -4 * 3600, QStringLiteral("Moved"), QStringLiteral("MVT"));
}

const QList<TodoItem>& mixedTasks()
{
    static const QList<TodoItem> tasks = [] {
        QList<TodoItem> out = {
            timedTask(QStringLiteral("Read ch. 3"), 540, 600, nyTime(2026, 9, 14, 9)),
            timedTask(QStringLiteral("done"), 540, 600, nyTime(2026, 9, 14), true),
            timedTask(QStringLiteral("   "), 600, 660, nyTime(2026, 9, 14)),  // blank: dropped by the reader
            timedTask(QStringLiteral("no time"), std::nullopt, std::nullopt, nyTime(2026, 9, 15)),
            timedTask(QStringLiteral("Ελληνικά ανάγνωση"), 0, 1440, nyTime(2026, 9, 15, 23, 30)),
            timedTask(QStringLiteral("日本語の練習 📚🎓"), 600, 601, nyTime(2026, 9, 16)),
            timedTask(QStringLiteral("quotes \"a\" \\ back\\slash, {braces}; a=b\nline\ttab"), 700, 760,
                 nyTime(2026, 9, 16, 12)),
            timedTask(QStringLiteral("Übung résumé"), 1380, 1440, nyTime(2026, 9, 17, 22)),
            timedTask(QStringLiteral("undated block"), 540, 600),
            timedTask(QStringLiteral("broken block"), 700, 650, nyTime(2026, 9, 16)),
            timedTask(QStringLiteral("next week"), 540, 600, nyTime(2026, 9, 21)),
            timedTask(QStringLiteral("Same"), 540, 600, nyTime(2026, 9, 16)),
        };
        out.append(out.last());  // an identical task: the identifiers made count it
        out[1].completedAt = nyTime(2026, 9, 14, 12);
        out[5].tags = {QStringLiteral("exam"), QStringLiteral("日本")};
        return out;
    }();
    return tasks;
}

}  // namespace

// A list with done tasks, tasks without a time, blank titles, Greek, CJK and emoji titles and
// escapes is answered from the index exactly as a fresh read answers, in the writer's shape and
// stored without identifiers (made for the tasks shown as a whole read makes them).
TEST_F(StartIndexTest, AnswersFromTheIndexEqualAFreshRead)
{
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"the writer's text", TodoItem::encode(mixedTasks())},
        {"no identifiers, sorted keys", withoutIdentifiers(mixedTasks())},
        {"one task", TodoItem::encode({timedTask(QStringLiteral("only"), 540, 600, nyTime(2026, 9, 16))})},
        {"a title starting with U+FEFF", TodoItem::encode({timedTask(QStringLiteral("\uFEFFmark"), 540, 600,
                                                                nyTime(2026, 9, 16))})},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        const QString settings = writeSettings(t.text);
        ASSERT_TRUE(StoredTodoItems::writeStartIndex(indexPath(), t.text, testsupport::newYork()));
        const auto store = start(settings);
        const std::optional<platform::inifile::HeldValue> held = store->heldValue(kKey);
        ASSERT_TRUE(held);
        StoredTodoItems stored(testsupport::newYork());
        ASSERT_TRUE(stored.followHeld(*held));
        EXPECT_TRUE(stored.followsHeld());
        EXPECT_FALSE(stored.hasItems());
        expectFreshAnswers(stored, t.text);

        // Readers of the store see the text itself, and the file keeps the value's bytes through
        // a write of another key.
        EXPECT_EQ(store->value(kKey).typeId(), QMetaType::QString);
        EXPECT_EQ(store->string(kKey), t.text);
        QFile before(store->filePath());
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytesBefore = before.readAll();
        before.close();
        const auto again = start(settings);
        again->set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
        again->sync();
        QFile after(again->filePath());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(after.readAll()).split(u'\n').filter(QStringLiteral("todoItems=")),
                  QString::fromUtf8(bytesBefore).split(u'\n').filter(QStringLiteral("todoItems=")));
    }
}

// Whatever does not fit the index falls back to reading the list, and gives the fresh answers.
TEST_F(StartIndexTest, AnythingThatDoesNotFitFallsBack)
{
    const QString text = TodoItem::encode(mixedTasks());
    QList<TodoItem> changed = mixedTasks();
    changed[0].title = QStringLiteral("Read ch. 4");
    const QString other = TodoItem::encode(changed);
    // A title starting with U+FEFF as the character itself (the writer escapes it): the settings'
    // fast reader leaves such a file to Qt's reader.
    QString bom = TodoItem::encode({timedTask(QStringLiteral("\uFEFFstarts with a byte order mark"), 540, 600,
                                         nyTime(2026, 9, 16))});
    bom.replace(QStringLiteral("\\ufeff"), QStringLiteral("\uFEFF"), Qt::CaseInsensitive);
    ASSERT_TRUE(bom.contains(QChar(0xFEFF)));
    const QString good = indexPath() + QStringLiteral(".good");
    QDir().mkpath(QFileInfo(indexPath()).absolutePath());
    ASSERT_TRUE(StoredTodoItems::writeStartIndex(good, text, testsupport::newYork()));
    const auto putIndex = [&] {
        QFile::remove(indexPath());
        QFile::copy(good, indexPath());
    };
    const auto damage = [&](qsizetype at) {
        putIndex();
        QFile file(indexPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes[at < 0 ? bytes.size() + at : at] ^= 0x5A;
        file.seek(0);
        file.write(bytes);
    };
    const struct {
        const char* name;
        QString stored;
        std::function<void()> arrange;
        QTimeZone zone = {};  // the start's zone; the system's when invalid
    } cases[] = {
        {"no index", text, [&] { QFile::remove(indexPath()); }},
        {"an index of another text", other, putIndex},
        {"a damaged record", text, [&] { damage(-20); }},
        {"a damaged header", text, [&] { damage(10); }},
        {"an index cut short", text,
         [&] {
             putIndex();
             QFile file(indexPath());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.resize(file.size() - 9);
         }},
        {"an index made in another zone", text,
         [&] {
             QFile::remove(indexPath());
             StoredTodoItems::writeStartIndex(indexPath(), text, QTimeZone("Europe/Berlin"));
         }},
        {"a link to a sound index", text,
         [&] {
             QFile::remove(indexPath());
             QFile::link(good, indexPath());
         }},
        {"a FIFO", text,
         [&] {
             QFile::remove(indexPath());
             ASSERT_EQ(mkfifo(QFile::encodeName(indexPath()).constData(), 0600), 0);
         }},
        {"a list the fast reader refuses", bom, [&] { putIndex(); }},
        {"an index made with the zone's former offsets", text,
         [&] {
             QFile::remove(indexPath());
             StoredTodoItems::writeStartIndex(indexPath(), text, rulesBefore());
         },
         rulesAfter()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString settings = writeSettings(c.stored);
        c.arrange();
        const auto store = start(settings, c.zone);
        EXPECT_FALSE(store->heldValue(kKey));
        EXPECT_EQ(store->string(kKey), c.stored);
        StoredTodoItems stored(testsupport::newYork());
        stored.follow(store->string(kKey));
        EXPECT_FALSE(stored.followsHeld());
        expectFreshAnswers(stored, c.stored);
        QFile::remove(indexPath());
    }

    // A held list whose index was made for another zone than the reader's is not answered from it.
    const QString settings = writeSettings(text);
    putIndex();
    const auto store = start(settings);
    ASSERT_TRUE(store->heldValue(kKey));
    StoredTodoItems berlin{QTimeZone("Europe/Berlin")};
    EXPECT_FALSE(berlin.followHeld(*store->heldValue(kKey)));
    // Nor one made with the reader's zone id but other offsets; the same rules are.
    QFile::remove(indexPath());
    ASSERT_TRUE(StoredTodoItems::writeStartIndex(indexPath(), text, rulesBefore()));
    const auto moved = start(settings, rulesBefore());
    ASSERT_TRUE(moved->heldValue(kKey));
    StoredTodoItems after{rulesAfter()};
    EXPECT_FALSE(after.followHeld(*moved->heldValue(kKey)));
    StoredTodoItems before{rulesBefore()};
    EXPECT_TRUE(before.followHeld(*moved->heldValue(kKey)));
    QFile::remove(indexPath());

    // No index is written for a text the fast reader refuses, nor through a FIFO or a link.
    EXPECT_FALSE(StoredTodoItems::writeStartIndex(indexPath(), bom, testsupport::newYork()));
    QFile::remove(indexPath());
    ASSERT_EQ(mkfifo(QFile::encodeName(indexPath()).constData(), 0600), 0);
    EXPECT_FALSE(StoredTodoItems::writeStartIndex(indexPath(), text, testsupport::newYork()));
    QFileInfo fifo(indexPath());
    EXPECT_FALSE(fifo.isFile());
    QFile::remove(indexPath());
    const QString target = m_dir.filePath(QStringLiteral("target"));
    QFile::copy(good, target);
    QFile::link(target, indexPath());
    EXPECT_TRUE(StoredTodoItems::writeStartIndex(indexPath(), other, testsupport::newYork()));
    EXPECT_FALSE(QFileInfo(indexPath()).isSymLink());
    QFile targetFile(target), goodFile(good);
    ASSERT_TRUE(targetFile.open(QIODevice::ReadOnly) && goodFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(targetFile.readAll(), goodFile.readAll());  // the link's target is left alone
}

// The planner writes the index after a start that had to read the list, and after it writes the
// list; the next start then answers from it, as the first did.
TEST_F(StartIndexTest, ThePlannerIndexesTheListItReadsAndWrites)
{
    platform::FixedClock clock{nyTime(2026, 9, 16, 10, 0)};
    const auto planner = [&](platform::UserDefaults& store) {
        auto controller = std::make_unique<PlannerController>(store, clock, PlannerServices{});
        controller->appear();
        return controller;
    };
    const QString text = TodoItem::encode(mixedTasks());
    const QString settings = writeSettings(text);
    QList<TodoItem> week;
    std::pair<qint64, qint64> totals;
    {
        // Without an index: read, then indexed once the whole list is known.
        const auto store = start(settings);
        EXPECT_FALSE(store->heldValue(kKey));
        const auto controller = planner(*store);
        week = controller->weeklyScheduledTodoItems();
        totals = controller->weeklyCountAndMinutes();
        ASSERT_FALSE(week.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->hasTodoItems(); }, 20'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(indexPath()); }, 20'000));
        platform::backgroundWorkPool()->waitForDone();
    }
    QList<TodoItem> edited;
    {
        const auto store = start(settings);
        ASSERT_TRUE(store->heldValue(kKey));
        auto controller = std::make_unique<PlannerController>(*store, clock, PlannerServices{});
        EXPECT_EQ(controller->weeklyScheduledTodoItems(), week);
        EXPECT_EQ(controller->weeklyCountAndMinutes(), totals);
        EXPECT_FALSE(controller->hasTodoItems());
        // An edit writes the list: the index follows it (here written as the planner goes).
        edited = controller->todoItems();
        edited.append(timedTask(QStringLiteral("added"), 800, 860, nyTime(2026, 9, 17)));
        controller->todoItemsBinding().set(edited);
        week = controller->weeklyScheduledTodoItems();
        totals = controller->weeklyCountAndMinutes();
        controller.reset();
        store->sync();
        platform::backgroundWorkPool()->waitForDone();
        QFile::remove(settings);
        QFile::copy(store->filePath(), settings);
    }
    const auto store = start(settings);
    ASSERT_TRUE(store->heldValue(kKey));
    const auto controller = std::make_unique<PlannerController>(*store, clock, PlannerServices{});
    EXPECT_EQ(controller->weeklyScheduledTodoItems(), week);
    EXPECT_EQ(controller->weeklyCountAndMinutes(), totals);
    EXPECT_EQ(controller->todoItems(), edited);
}

// The settings file replaced from outside while the list is held undecoded: the planner's answers
// follow the file as a start on it answers, whether the list was left as it was (it stays held)
// or changed.
TEST_F(StartIndexTest, AnOutsideChangeOfTheFileKeepsTheAnswersRight)
{
    platform::FixedClock clock{nyTime(2026, 9, 16, 10, 0)};
    const QString settings = writeSettings(TodoItem::encode(mixedTasks()));
    {
        const auto store = start(settings);
        PlannerController controller(*store, clock, PlannerServices{});
        controller.appear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.hasTodoItems(); }, 20'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(indexPath()); }, 20'000));
        platform::backgroundWorkPool()->waitForDone();
    }
    const auto store = start(settings);
    ASSERT_TRUE(store->heldValue(kKey));
    store->setWatchInterval(std::chrono::milliseconds(20));
    PlannerController controller(*store, clock, PlannerServices{});
    controller.appear();
    const QList<TodoItem> week = controller.weeklyScheduledTodoItems();
    ASSERT_FALSE(week.isEmpty());
    // Another program's copy of the file with `key` set to `value`, renamed over it.
    const auto replace = [&](const QString& key, const QVariant& value) {
        QSettings::SettingsMap values;
        const auto read = platform::inifile::readSettingsFile(store->filePath());
        for (auto it = read->cbegin(); it != read->cend(); ++it)
            values.insert(it.key(), platform::inifile::unheld(it.value()));
        values.insert(key, value);
        const QString copy = m_dir.filePath(QStringLiteral("outside.ini"));
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*platform::inifile::fastBytes(values));
        file.close();
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(store->filePath()).constData()), 0);
    };

    replace(QStringLiteral("appDarkMode"), QStringLiteral("true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->boolean(QStringLiteral("appDarkMode")); }, 20'000));
    EXPECT_TRUE(store->heldValue(kKey));
    EXPECT_EQ(controller.weeklyScheduledTodoItems(), week);
    EXPECT_EQ(controller.todoItems(), TodoItem::decode(TodoItem::encode(mixedTasks())));

    QList<TodoItem> changed = mixedTasks().mid(1);
    changed.append(timedTask(QStringLiteral("added outside"), 800, 860, nyTime(2026, 9, 17)));
    const QString changedText = TodoItem::encode(changed);
    replace(kKey, changedText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.todoItems() == TodoItem::decode(changedText); }, 20'000));
    EXPECT_FALSE(store->heldValue(kKey));
    platform::backgroundWorkPool()->waitForDone();
    const auto fresh = start(store->filePath());
    const PlannerController freshController(*fresh, clock, PlannerServices{});
    EXPECT_EQ(controller.weeklyScheduledTodoItems(), freshController.weeklyScheduledTodoItems());
    EXPECT_EQ(controller.weeklyCountAndMinutes(), freshController.weeklyCountAndMinutes());
    EXPECT_NE(controller.weeklyScheduledTodoItems(), week);
}
