// The appearance, blocked-times and to-dos pages, each built inside the settings screen.
#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "builder/views/time_exclusion_row.h"
#include "catalog/app_theme.h"
#include "kit/settings_kit.h"
#include "platform/ui/colors.h"
#include "settings/views/appearance_page.h"
#include "settings/views/settings_view.h"
#include "todos/views/todo_export_settings_view.h"
#include "todos/views/todo_import_settings_view.h"

namespace {

// Tests fill the fields they care about, then call open, which hands the fields to a new view.
// Bindings assigned after that call would not be part of that hand-over.
struct Page {
    SettingsViewFields f;
    std::unique_ptr<SettingsView> view;

    void open(SettingsPage page)
    {
        // Replaces any page selection a test had put in the fields.
        f.selectedPage = platform::Binding<std::optional<SettingsPage>>::local(page);
        view = std::make_unique<SettingsView>(f);
        view->resize(700, 1400);
        view->show();
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return view->topLayer()->findChild<T*>(name);
    }
};

// ---- Appearance

TEST(AppearancePage, OneRowIsCheckedAndATapStoresItsTheme)
{
    Page p;
    p.f.appTheme = platform::Binding<AppTheme>::local(AppTheme::classic);
    p.f.appDarkMode = platform::Binding<bool>::local(false);
    p.open(SettingsPage::appearance);
    // These pointers are used again after each theme change, so the test also relies on the page
    // updating its rows in place instead of rebuilding them.
    const auto rows = p.view->topLayer()->findChildren<ThemeRow*>();
    ASSERT_EQ(rows.size(), 4);
    QList<AppTheme> order;
    for (ThemeRow* row : rows)
        order.append(row->theme());
    EXPECT_EQ(order, (QList<AppTheme>{AppTheme::classic, AppTheme::ocean, AppTheme::forest, AppTheme::lavender}));
    // Gathers every checked row instead of stopping at the first, so no mark or two marks at once
    // would fail the comparison. It also checks that each row's symbol agrees with its checked
    // state.
    const auto checked = [&] {
        QList<AppTheme> out;
        for (ThemeRow* row : rows) {
            EXPECT_EQ(row->markSymbol(), row->isChecked() ? "checkmark.circle.fill" : "circle");
            if (row->isChecked())
                out.append(row->theme());
        }
        return out;
    };
    EXPECT_EQ(checked(), QList<AppTheme>{AppTheme::classic});
    p.find<ThemeRow>("themeRow.forest")->click();
    EXPECT_EQ(p.f.appTheme.value(), AppTheme::forest);
    EXPECT_EQ(checked(), QList<AppTheme>{AppTheme::forest});
    // The chosen row again: still chosen, nothing else changes.
    p.find<ThemeRow>("themeRow.forest")->click();
    EXPECT_EQ(checked(), QList<AppTheme>{AppTheme::forest});
    // A change made elsewhere moves the mark.
    p.f.appTheme.set(AppTheme::ocean);
    EXPECT_EQ(checked(), QList<AppTheme>{AppTheme::ocean});

    auto* dark = p.find<ToggleRow>("darkModeRow");
    EXPECT_EQ(dark->tile()->symbol(), "sun.max.fill");
    QTest::mouseClick(dark->toggle(), Qt::LeftButton);
    EXPECT_TRUE(p.f.appDarkMode.value());
    // The tile follows the switch: a sun while dark mode is off, a moon once it is on.
    EXPECT_EQ(dark->tile()->symbol(), "moon.stars.fill");
}

TEST(AppearancePage, LavenderSampleShowsLavenderUnderAnotherTheme)
{
    Page p;
    // The app's theme differs from the sampled one, so a sample that merely followed the current
    // theme would show ocean colours and fail.
    p.f.appTheme = platform::Binding<AppTheme>::local(AppTheme::ocean);
    p.open(SettingsPage::appearance);
    auto* row = p.find<ThemeRow>("themeRow.lavender");
    auto* sample = row->findChild<ThemeSample*>();
    ASSERT_NE(sample, nullptr);
    const QImage image = sample->grab().toImage();
    // The grabbed image is in device pixels while the positions are logical. At a ratio of 2, the
    // point (6, 12) is read from pixel (12, 24).
    const double scale = image.devicePixelRatio();
    // Centres of the accent circle (only it covers x = 6) and of the canvas circle (x = 52).
    const auto at = [&](double x) { return image.pixelColor(int(x * scale), int(12 * scale)); };
    // The expected colour is asked for in the mode now in force, so the test passes in light and
    // dark alike; rgb() leaves transparency out of the comparison.
    EXPECT_EQ(at(6).rgb(), themeAccent(AppTheme::lavender, AppPalette::isDarkMode()).rgb());
    EXPECT_EQ(at(52).rgb(), themeCanvas(AppTheme::lavender, AppPalette::isDarkMode()).rgb());
}

// ---- Blocked times

struct BlockedPage : Page {
    // The encoded text is the only copy of the list. Each read decodes it anew, so a test can
    // change it directly and the page sees the result at its next read.
    QString stored;
    // Counts writes made through the binding only; writeElsewhere leaves it alone, so the number
    // shows what the page itself stored.
    int writes = 0;
    platform::ChangeNotifier changed;

    // The bindings capture this, so the object must not be copied or moved. The page is opened
    // last, once the text and both bindings are in place.
    explicit BlockedPage(const QString& text) : stored(text)
    {
        f.timeExclusions = platform::Binding<QList<TimeExclusion>>(
            [this] { return TimeExclusion::decode(stored); },
            [this](const QList<TimeExclusion>& list) {
                // The text is replaced before the notification, because listeners read the list
                // back through the getter and would otherwise get the old one.
                stored = TimeExclusion::encode(list);
                ++writes;
                changed.notify();
            },
            [this](QObject* c, std::function<void()> fn) {
                return QObject::connect(&changed, &platform::ChangeNotifier::changed, c, std::move(fn));
            });
        f.displaysBlockedTimes = platform::Binding<bool>::local(true);
        open(SettingsPage::blockedTimes);
    }
    // Imitates a change from another part of the program: the text is swapped and announced, but
    // not through the setter.
    void writeElsewhere(const QString& text)
    {
        stored = text;
        changed.notify();
    }
    QList<TimeExclusionRow*> rows() const
    {
        QList<TimeExclusionRow*> out;
        // isEnabledTo covers the row and its parents below the view, so a row that is still a
        // child but has been disabled is left out of the result.
        for (auto* row : view->topLayer()->findChildren<TimeExclusionRow*>())
            if (row->isEnabledTo(view.get()))
                out.append(row);
        return out;
    }
    QString count() const { return find<QLabel>("blockedTimeCount")->text(); }
    bool emptyShown() const { return find("blockedTimesEmpty")->isVisibleTo(view.get()); }
};

const QString kA = "AAAAAAAA-0000-4000-8000-000000000001";
const QString kB = "BBBBBBBB-0000-4000-8000-000000000002";

// Builds one stored entry with fixed weekdays 2 and 4. No order is enforced between start and end,
// which lets a test create an entry that the reader rejects.
QString record(const QString& id, int start, int end)
{
    return QStringLiteral(R"({"id":"%1","weekdays":[2,4],"startMinutes":%2,"endMinutes":%3})").arg(id).arg(start).arg(end);
}

TEST(BlockedTimesPage, AddAndDeleteFromEmpty)
{
    BlockedPage p("");
    EXPECT_EQ(p.count(), "0");
    EXPECT_TRUE(p.emptyShown());
    EXPECT_TRUE(p.find("addBlockedTimeButton")->isVisibleTo(p.view.get()));

    p.find<QAbstractButton>("addBlockedTimeButton")->click();
    EXPECT_EQ(p.writes, 1);
    EXPECT_EQ(p.count(), "1");
    EXPECT_FALSE(p.emptyShown());
    ASSERT_EQ(p.rows().size(), 1);
    EXPECT_EQ(p.rows()[0]->findChild<QLabel*>("exclusionTitle")->text(), "Blocked range");
    // "Blocked range" is therefore a title the row supplies itself, not text saved in the record.
    EXPECT_FALSE(p.stored.contains("label"));
    QStringList labels;
    for (WeekdayChip* chip : p.rows()[0]->chips())
        labels.append(chip->entry().label);
    EXPECT_EQ(labels, (QStringList{"M", "T", "W", "T", "F", "S", "S"}));
    // The new row takes Tab where it shows: after the switch above it, before "Add blocked time".
    const auto tabsFromSwitch = [&](QWidget* target) {
        QWidget* w = p.find("displayBlockedTimesSwitch");
        // The focus chain is circular and would never end by itself, so the walk stops after 1000
        // steps and gives -1 for a widget it did not meet.
        for (int i = 0; i < 1000; ++i, w = w->nextInFocusChain())
            if (w == target)
                return i;
        return -1;
    };
    const int row = tabsFromSwitch(p.rows()[0]->findChild<QWidget*>("deleteButton"));
    // Above zero rules out both the switch itself (0) and a row missing from the chain (-1).
    EXPECT_GT(row, 0);
    EXPECT_LT(row, tabsFromSwitch(p.find("addBlockedTimeButton")));

    p.rows()[0]->findChild<QAbstractButton*>("deleteButton")->click();
    EXPECT_EQ(p.writes, 2);
    // Deleting the last range stores an empty array, not an empty text.
    EXPECT_EQ(p.stored, "[]");
    EXPECT_TRUE(p.emptyShown());
    EXPECT_EQ(p.count(), "0");
}

TEST(BlockedTimesPage, DuplicatesInvalidEntriesAndTheDisplaySwitch)
{
    // Two records share an identifier, one fails the reader's checks (start after end).
    BlockedPage p("[" + record(kA, 60, 120) + "," + record(kB, 600, 500) + "," + record(kA, 200, 300) + "]");
    // Of the three records, B is dropped because it starts at 600 and ends at 500; the two sharing
    // an identifier both remain.
    EXPECT_EQ(p.count(), "2");
    ASSERT_EQ(p.rows().size(), 2);
    // Deletion goes by identifier, so removing the second row takes the first with it, and both
    // leave in a single write.
    p.rows()[1]->findChild<QAbstractButton*>("deleteButton")->click();
    EXPECT_EQ(p.stored, "[]");
    EXPECT_EQ(p.writes, 1);

    BlockedPage q("[" + record(kA, 60, 120) + "," + record(kB, 600, 500) + "]");
    q.find<QAbstractButton>("addBlockedTimeButton")->click();
    // The new list is built from what decoding kept, so the first write also removes the rejected
    // record: one valid entry plus the added one makes two.
    EXPECT_FALSE(q.stored.contains(kB));
    EXPECT_EQ(TimeExclusion::decode(q.stored).size(), 2);

    auto* display = q.find<QAbstractButton>("displayBlockedTimesSwitch");
    display->click();
    EXPECT_FALSE(q.f.displaysBlockedTimes.value());
    EXPECT_EQ(q.find<SymbolBadge>("displayBlockedTimesIcon")->symbol(), "eye.slash.fill");
    // The switch governs only whether ranges are displayed; adding and editing stay available
    // while it is off.
    EXPECT_TRUE(q.find("addBlockedTimeButton")->isEnabled());
    EXPECT_TRUE(q.rows()[0]->isEnabled());
}

TEST(BlockedTimesPage, AnEditAfterTheListChangedUnderTheRowLandsOnItsOwnRecord)
{
    BlockedPage p("[" + record(kA, 60, 120) + "," + record(kB, 600, 700) + "]");
    TimeExclusionRow* rowB = p.rows()[1];
    // A write-back from elsewhere removes the first record: the row for B stays and follows.
    p.writeElsewhere("[" + record(kB, 600, 700) + "]");
    ASSERT_EQ(p.rows().size(), 1);
    // Compares pointers: the row is matched to its record by identity and kept, although B moved
    // from the second position to the first.
    EXPECT_EQ(p.rows()[0], rowB);
    // The first chip stands for weekday 2, so of the stored 2 and 4 only 4 is left. An edit using
    // the row's old position would have missed the record.
    rowB->chips()[0]->click();  // Monday off
    const QList<TimeExclusion> after = TimeExclusion::decode(p.stored);
    ASSERT_EQ(after.size(), 1);
    // QUuid prints lower-case hex digits while the constant is in upper case, hence the
    // conversion.
    EXPECT_EQ(after[0].id.toString(QUuid::WithoutBraces).toUpper(), kB);
    EXPECT_EQ(after[0].weekdays, (QSet<int>{4}));
    EXPECT_EQ(after[0].startMinutes, 600);

    // Its record deleted underneath before the change is announced: the edit is dropped.
    const int writes = p.writes;
    // Assigned without a notification, so the row for B is still on the page while the text holds
    // only A. The click must neither bring B back nor alter A.
    p.stored = "[" + record(kA, 60, 120) + "]";
    rowB->chips()[2]->click();
    EXPECT_EQ(p.writes, writes);
    EXPECT_EQ(p.stored, "[" + record(kA, 60, 120) + "]");
}

// ---- To-dos

TEST(TodosPage, FourCardsInOrderAndAnImportMovesTheExportCount)
{
    Page p;
    p.f.celebratesCompletedTodos = platform::Binding<bool>::local(false);
    p.f.todoItems = platform::Binding<QList<TodoItem>>::local({});
    p.f.todoTags = platform::Binding<QList<TodoTag>>::local({});
    p.open(SettingsPage::todos);
    QWidget* page = p.find("todosPage");
    ASSERT_NE(page, nullptr);
    QStringList order;
    // children() lists direct children in the order they were added and includes non-widgets such
    // as a layout, which the cast skips.
    for (QObject* child : page->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            order.append(w->objectName());
    EXPECT_EQ(order, (QStringList{"celebrationCard", "todoTagSettingsCard", "todoImportSettingsView",
                                  "todoExportSettingsView"}));

    auto* celebrate = p.find<ToggleRow>("celebrateRow");
    EXPECT_FALSE(celebrate->toggle()->isChecked());
    QTest::mouseClick(celebrate->toggle(), Qt::LeftButton);
    EXPECT_TRUE(p.f.celebratesCompletedTodos.value());

    auto* count = p.find<QLabel>("todoExportCount");
    EXPECT_EQ(count->text(), "No tasks match these options.");
    QTemporaryDir dir;
    const QString path = dir.filePath("tasks.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A header and two records. The second has an empty tags field and must still be imported,
    // giving two tasks.
    file.write("title,tags\nRead,lab\nQuiz,\n");
    // Closing flushes the buffered text, so the import, which opens the file by its path, finds
    // all of it.
    file.close();
    p.find<TodoImportSettingsView>("todoImportSettingsView")->importFile(path);
    EXPECT_EQ(p.f.todoItems.value().size(), 2);
    // The export card has to follow the to-do binding that the import card wrote to, without the
    // page being reopened.
    EXPECT_EQ(count->text(), "2 tasks ready to export");
    // Closes any message box the import left under the view; the loop does nothing if there is
    // none.
    for (auto* box : p.view->findChildren<QMessageBox*>())
        box->close();
}

}  // namespace
