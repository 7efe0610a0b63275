// What a keyboard or a screen reader does with the kit's controls is what a click does, and what
// they read is what the control shows.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "catalog/app_theme.h"
#include "kit/chips.h"
#include "kit/form_controls.h"
#include "kit/live_status.h"
#include "kit/notice_strip.h"
#include "kit/text_fields.h"
#include "kit/option_controls.h"
#include "kit/prominent_button.h"
#include "kit/settings_kit.h"
#include "kit/themed_widgets.h"
#include "support/eventually.h"
#include "support/menu_popups.h"

namespace {

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

void runAction(QAccessibleInterface* element, const QString& action)
{
    ASSERT_TRUE(element->actionInterface());
    ASSERT_TRUE(element->actionInterface()->actionNames().contains(action)) << action.toStdString();
    element->actionInterface()->doAction(action);
}

}  // namespace

TEST(KitAccessibility, ReturnAndEnterClickAFocusedButtonAsSpaceDoes)
{
    const QList<std::pair<const char*, std::function<QAbstractButton*()>>> buttons = {
        {"card", [] { return new CardButton(new QWidget, 12); }},
        {"wide action", [] { return new WideActionButton(QStringLiteral("Build my timetable"), QStringLiteral("arrow.right"),
                                                         [](bool) { return QColor(Qt::white); }, [](bool) { return QColor(Qt::black); }); }},
        {"filled", [] { return new FilledButton(QStringLiteral("plus"), QStringLiteral("Add"), QFont(), [] { return QColor(Qt::black); },
                                                [] { return QColor(Qt::white); }, 8, {}); }},
        {"back", [] { return (new BackTitleBar(QStringLiteral("Course details"), QStringLiteral("Back to schedule"), {}))->backButton(); }},
    };
    for (const auto& [kind, make] : buttons) {
        SCOPED_TRACE(kind);
        QAbstractButton* button = make();
        std::unique_ptr<QWidget> top(button->window());
        top->show();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(clicks.size(), 3);
        // A shortcut with Return belongs to the window; a disabled button takes nothing.
        QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(clicks.size(), 3);
    }
}

// A picker opens as Space goes down, as the desktop's combo boxes do, and once.
TEST(KitAccessibility, SpaceOpensAPickerAsItGoesDown)
{
    QWidget top;
    auto* picker = new PaintedButton(PaintedButton::Shape::Capsule, {}, {}, &top);
    picker->setAccessibleRole(QAccessible::ComboBox);
    top.show();
    QSignalSpy clicks(picker, &QAbstractButton::clicked);
    QTest::keyPress(picker, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 1);
    QTest::keyRelease(picker, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 1);
}

TEST(KitAccessibility, AnActionClicksAndTheRoleSaysWhatTheControlIs)
{
    QWidget top;
    auto* plain = new FilledButton(QStringLiteral("plus"), QStringLiteral("Add"), QFont(), [] { return QColor(Qt::black); },
                                   [] { return QColor(Qt::white); }, 8, {}, &top);
    auto* toggle = new SwitchRow(QStringLiteral("Show on calendar"), &top);
    auto* choice = new DotChip(QStringLiteral("Reading"), {}, {}, [](bool) { return QColor(Qt::white); },
                               [](bool) { return QColor(Qt::black); }, &top);
    choice->setCheckable(true);
    choice->setAccessibleRole(QAccessible::RadioButton);
    auto* link = new FilledButton(QStringLiteral("safari.fill"), QStringLiteral("Open the website"), QFont(),
                                  [] { return QColor(Qt::black); }, [] { return QColor(Qt::white); }, 8, {}, &top);
    link->setAccessibleRole(QAccessible::Link);
    link->setAccessibleValue(QStringLiteral("https://www.orvane.edu/"));
    top.show();

    const struct {
        QAbstractButton* button;
        QAccessible::Role role;
        QString action;
        bool checkedAfter;
    } cases[] = {
        {plain, QAccessible::Button, QAccessibleActionInterface::pressAction(), false},
        {toggle, QAccessible::CheckBox, QAccessibleActionInterface::toggleAction(), true},
        // A choice is checked by its screen; pressing it only reports the click.
        {choice, QAccessible::RadioButton, QAccessibleActionInterface::pressAction(), false},
        {link, QAccessible::Link, QAccessibleActionInterface::pressAction(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        QAccessibleInterface* element = accessible(c.button);
        EXPECT_EQ(element->role(), c.role);
        EXPECT_EQ(element->text(QAccessible::Name), c.button->text());
        QSignalSpy clicks(c.button, &QAbstractButton::clicked);
        runAction(element, c.action);
        // Answered first, clicked in the next turn.
        EXPECT_EQ(clicks.size(), 0);
        ASSERT_EVENTUALLY_EQ(clicks.size(), 1);
        EXPECT_EQ(c.button->isChecked(), c.checkedAfter);
        EXPECT_EQ(bool(element->state().checked), c.checkedAfter);
    }
    EXPECT_EQ(accessible(link)->text(QAccessible::Value), QStringLiteral("https://www.orvane.edu/"));
    EXPECT_TRUE(accessible(link)->text(QAccessible::Description).isEmpty());

    // A checked choice stays checked when clicked again, whatever presses it.
    choice->setChecked(true);
    choice->click();
    QTest::keyClick(choice, Qt::Key_Space);
    EXPECT_TRUE(choice->isChecked());
    EXPECT_TRUE(accessible(choice)->state().checked);
    EXPECT_TRUE(accessible(choice)->state().selected);
}

TEST(KitAccessibility, SegmentedPickerIsAGroupOfRadioButtonsWithTheChosenOneChecked)
{
    QWidget top;
    auto* picker = new SegmentedPicker({QStringLiteral("JSON"), QStringLiteral("CSV")}, &top);
    picker->setAccessibleName(QStringLiteral("File format"));
    picker->resize(200, 32);
    top.show();
    QApplication::setActiveWindow(&top);
    QSignalSpy picks(picker, &SegmentedPicker::picked);

    QAccessibleInterface* group = accessible(picker);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("File format"));
    ASSERT_EQ(group->childCount(), 2);
    const auto checkedNames = [&] {
        QStringList names;
        for (int i = 0; i < group->childCount(); ++i) {
            QAccessibleInterface* choice = group->child(i);
            EXPECT_EQ(choice->role(), QAccessible::RadioButton);
            EXPECT_TRUE(choice->state().checkable);
            if (choice->state().checked)
                names << choice->text(QAccessible::Name);
        }
        return names;
    };
    EXPECT_EQ(checkedNames(), QStringList{QStringLiteral("JSON")});

    // Right picks CSV: the checked state and the keyboard's item move with it.
    picker->setFocus();
    ASSERT_EVENTUALLY(picker->hasFocus());
    QTest::keyClick(picker, Qt::Key_Right);
    EXPECT_EQ(checkedNames(), QStringList{QStringLiteral("CSV")});
    EXPECT_EQ(picks.size(), 1);
    ASSERT_TRUE(group->focusChild());
    EXPECT_EQ(group->focusChild()->text(QAccessible::Name), QStringLiteral("CSV"));

    // Pressing JSON picks it as a click does.
    runAction(group->child(0), QAccessibleActionInterface::pressAction());
    ASSERT_EVENTUALLY_EQ(picks.size(), 2);
    EXPECT_EQ(picks.last().first().toInt(), 0);
    EXPECT_EQ(checkedNames(), QStringList{QStringLiteral("JSON")});
}

TEST(KitAccessibility, MenuPickerIsAComboBoxWithItsShownValue)
{
    QWidget top;
    auto* picker = new MenuPicker(&top);
    picker->setAccessibleName(QStringLiteral("Tasks"));
    picker->setEntries({{QStringLiteral("All tasks"), 0}, {QStringLiteral("Active only"), 1}});
    top.show();
    QAccessibleInterface* element = accessible(picker);
    EXPECT_EQ(element->role(), QAccessible::ComboBox);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Tasks"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("All tasks"));
    picker->pick(1);
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("Active only"));
    // Its list, as the desktop's combo boxes have one: the shown entry is the selected one.
    ASSERT_EQ(element->childCount(), 1);
    QAccessibleInterface* list = element->child(0);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 2);
    QStringList selected;
    for (int i = 0; i < list->childCount(); ++i)
        if (list->child(i)->state().selected)
            selected << list->child(i)->text(QAccessible::Name);
    EXPECT_EQ(selected, QStringList{QStringLiteral("Active only")});
    picker->setEntries({{QStringLiteral("All tasks"), 0}});
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("All tasks"));
    EXPECT_EQ(list->childCount(), 1);
    EXPECT_TRUE(list->child(0)->state().selected);
    picker->clearCurrent();
    EXPECT_EQ(element->text(QAccessible::Value), QString());
}

// A screen reader that asks a combo box for the text it displays reads the shown entry, the one
// just picked too; a name that already says it ("2 tags") is not followed by it again.
TEST(KitAccessibility, MenuPickerDisplaysItsShownEntryAsText)
{
    QWidget top;
    auto* picker = new MenuPicker(&top);
    picker->setAccessibleName(QStringLiteral("Course"));
    picker->setEntries({{QStringLiteral("All courses & general"), 0}, {QStringLiteral("CPSC 021"), 1}});
    top.show();
    QAccessibleTextInterface* text = accessible(picker)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("All courses & general"));
    picker->pick(1);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("CPSC 021"));
    picker->setAccessibleName(QStringLiteral("Course, CPSC 021"));
    EXPECT_EQ(text->characterCount(), 0);
    // A plain button has no text of its own to read.
    auto* button = new PaintedButton(PaintedButton::Shape::Capsule, {}, {}, &top);
    EXPECT_EQ(accessible(button)->textInterface(), nullptr);
}

// Each step of a time field changes the value a screen reader hears of, and its text is the time.
TEST(KitAccessibility, TimeFieldValueIsTheMinuteOfTheDay)
{
    QWidget top;
    auto* picker = new CaptionedTimePicker(QStringLiteral("START"), &top);
    picker->showTime(QTime(9, 30));
    top.show();
    QAccessibleInterface* field = accessible(picker->field());
    ASSERT_NE(field->valueInterface(), nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("START"));
    EXPECT_EQ(field->valueInterface()->currentValue().toInt(), 9 * 60 + 30);
    EXPECT_EQ(field->valueInterface()->minimumValue().toInt(), 0);
    EXPECT_EQ(field->valueInterface()->maximumValue().toInt(), 1439);
    picker->field()->setFocus();
    QTest::keyClick(picker->field(), Qt::Key_Up);
    EXPECT_EQ(field->valueInterface()->currentValue().toInt(), 10 * 60 + 30);
    ASSERT_NE(field->textInterface(), nullptr);
    EXPECT_EQ(field->textInterface()->text(0, field->textInterface()->characterCount()), QStringLiteral("10:30 AM"));
}

// A menu opens with the keyboard on the entry chosen, else on its first, so that a screen reader
// says at once where it opened: a picker's modal menu and a button's menu alike.
TEST(KitAccessibility, AMenuOpensOnItsChosenEntry)
{
    QWidget top;
    auto* picker = new MenuPicker(&top);
    picker->setEntries({{QStringLiteral("General"), 0}, {QStringLiteral("CPSC 021"), 1}, {QStringLiteral("MATH 027"), 2}});
    auto* button = new CapsuleMenuButton(&AppPalette::ink, &AppPalette::card, &top);
    QMenu menu;
    menu.addAction(QStringLiteral("01 \u00b7 Lab A"));
    menu.addSeparator();
    QAction* second = menu.addAction(QStringLiteral("02 \u00b7 Lab B"));
    button->setMenu(&menu);
    top.show();

    picker->pick(1);
    EXPECT_EQ(testsupport::shownMenu([&] { picker->click(); }).current, QStringLiteral("CPSC 021"));
    picker->clearCurrent();
    EXPECT_EQ(testsupport::shownMenu([&] { picker->click(); }).current, QStringLiteral("General"));

    button->click();
    ASSERT_EVENTUALLY(menu.isVisible() && menu.activeAction());
    EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("01 \u00b7 Lab A"));
    menu.close();
    second->setCheckable(true);
    second->setChecked(true);
    button->click();
    ASSERT_EVENTUALLY(menu.isVisible() && menu.activeAction());
    EXPECT_EQ(menu.activeAction(), second);
    menu.close();
}

// Words read with the control the keyboard lands on ("Deleted Quiz"), until it leaves: then the
// control's own description is back. One control carries such words at a time.
TEST(KitAccessibility, WordsReadWithTheFocusGoAsItLeaves)
{
    QWidget top;
    auto* first = new QPushButton(QStringLiteral("Edit Quiz"), &top);
    auto* second = new QPushButton(QStringLiteral("Mark complete"), &top);
    second->setAccessibleDescription(QStringLiteral("Essay"));
    auto* elsewhere = new QPushButton(QStringLiteral("Add task"), &top);
    top.show();
    QApplication::setActiveWindow(&top);
    ASSERT_EVENTUALLY(top.isActiveWindow());

    readWithFocus(second, QStringLiteral("Completed Quiz"));
    second->setFocus();
    EXPECT_EQ(accessible(second)->text(QAccessible::Description), QStringLiteral("Completed Quiz"));
    // Said again where the keyboard already is.
    readWithFocus(second, QStringLiteral("Restored Quiz"));
    EXPECT_EQ(second->accessibleDescription(), QStringLiteral("Restored Quiz"));
    elsewhere->setFocus();
    EXPECT_EQ(second->accessibleDescription(), QStringLiteral("Essay"));
    // A key other than a modifier moves on too.
    readWithFocus(elsewhere, QStringLiteral("Week page"));
    QTest::keyClick(elsewhere, Qt::Key_Shift);
    EXPECT_EQ(focusWords(elsewhere), QStringLiteral("Week page"));
    QTest::keyClick(elsewhere, Qt::Key_Right);
    EXPECT_EQ(focusWords(elsewhere), QString());
    EXPECT_EQ(elsewhere->accessibleDescription(), QString());

    readWithFocus(first, QStringLiteral("Deleted Essay"));
    readWithFocus(second, QStringLiteral("Deleted Quiz"));
    EXPECT_EQ(first->accessibleDescription(), QString());
    second->setFocus();
    elsewhere->setFocus();
    EXPECT_EQ(second->accessibleDescription(), QStringLiteral("Essay"));
}

// A result said by a screen reader without a place of its own: one status a window, said again
// with the same words.
TEST(KitAccessibility, AnAnnouncementIsAStatusOfTheWindow)
{
    QWidget top;
    auto* page = new QWidget(&top);
    top.show();
    announce(page, QStringLiteral("Deleted Quiz"));
    auto* status = top.findChild<QLabel*>(QStringLiteral("kitAnnouncement"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(accessible(status)->role(), QAccessible::Notification);
    EXPECT_EQ(accessible(status)->text(QAccessible::Name), QStringLiteral("Deleted Quiz"));
    announce(page, QStringLiteral("Deleted Quiz"));
    EXPECT_EQ(top.findChildren<QLabel*>(QStringLiteral("kitAnnouncement")).size(), 1);
    EXPECT_EQ(status->text(), QStringLiteral("Deleted Quiz"));
}

// A notice at the top of the window is said with its title and detail as it shows (also when its
// window shows later), again when its words change, and again when it comes back after going.
TEST(KitAccessibility, ANoticeIsSaidAsItShowsAndWhenItsWordsChange)
{
    QWidget top;
    auto* notice = new NoticeStrip(&top);
    notice->showNotice(QStringLiteral("Your changes aren\u2019t saved yet"), QStringLiteral("The disk is full."));
    auto* spoken = notice->findChild<QLabel*>(QStringLiteral("noticeSpoken"));
    ASSERT_NE(spoken, nullptr);
    const auto said = [&] { return spoken->isVisible() ? accessible(spoken)->text(QAccessible::Name) : QString(); };
    EXPECT_EQ(said(), QString());  // nothing while the window is not on screen
    top.show();
    ASSERT_EVENTUALLY(said() == QStringLiteral("Your changes aren\u2019t saved yet. The disk is full."));
    EXPECT_EQ(accessible(spoken)->role(), QAccessible::Notification);
    EXPECT_EQ(accessible(notice)->role(), QAccessible::AlertMessage);

    notice->showNotice(QStringLiteral("Your changes aren\u2019t saved yet"), QStringLiteral("The folder is read-only."));
    ASSERT_EVENTUALLY(said() == QStringLiteral("Your changes aren\u2019t saved yet. The folder is read-only."));
    notice->clearNotice();
    EXPECT_EQ(said(), QString());
    notice->showNotice(QStringLiteral("Your changes aren\u2019t saved yet"), QStringLiteral("The folder is read-only."));
    ASSERT_EVENTUALLY(said() == QStringLiteral("Your changes aren\u2019t saved yet. The folder is read-only."));
}

// A secret field tells assistive technology no text of its own: no value, no text.
TEST(KitAccessibility, ASecretFieldHasNoValueOrText)
{
    QWidget top;
    auto* field = new SoftLineEdit(&top);
    makeSecretField(field);
    field->setText(QStringLiteral("ghpfake123"));
    top.show();
    QAccessibleInterface* element = accessible(field);
    EXPECT_TRUE(element->state().passwordEdit);
    EXPECT_EQ(element->text(QAccessible::Value), QString());
    ASSERT_TRUE(element->textInterface());
    EXPECT_EQ(element->textInterface()->text(0, element->textInterface()->characterCount()), QString());

    // What is typed reaches assistive technology as dots only: see the Orca walk
    // (orca_settings_walk.py), which hears it on the desktop's bus.
}

TEST(KitAccessibility, AResultIsReadOnceWithTheControlTheFocusLandsOn)
{
    QWidget top;
    auto* target = new QLineEdit(&top);
    target->setAccessibleDescription(QStringLiteral("Type a score"));
    auto* other = new QLineEdit(&top);
    other->move(0, 40);
    top.show();
    QApplication::setActiveWindow(&top);
    other->setFocus();
    ASSERT_EVENTUALLY(other->hasFocus());

    focusWithResult(target, QStringLiteral("Estimate 85%, B"));
    ASSERT_EVENTUALLY(target->hasFocus());
    EXPECT_EQ(accessible(target)->text(QAccessible::Description), QStringLiteral("Estimate 85%, B"));
    // A second result before the focus leaves replaces the first.
    readWithFocus(target, QStringLiteral("Estimate 90%, A"));
    EXPECT_EQ(target->accessibleDescription(), QStringLiteral("Estimate 90%, A"));
    other->setFocus();
    ASSERT_EVENTUALLY(other->hasFocus());
    EXPECT_EQ(target->accessibleDescription(), QStringLiteral("Type a score"));

    // Where the focus is already, the result is announced instead.
    focusWithResult(other, QStringLiteral("Saved"));
    EXPECT_EQ(other->accessibleDescription(), QString());
    EXPECT_EQ(top.findChild<QLabel*>(QStringLiteral("kitAnnouncement"))->text(), QStringLiteral("Saved"));
}

TEST(KitAccessibility, TheSearchClearButtonHasANameAndHandsTheFocusBackToTheField)
{
    QWidget top;
    auto* before = new QPushButton(QStringLiteral("Before"), &top);
    auto* bar = new SearchBar(QStringLiteral("Search courses or majors"), 15, &top);
    bar->setGeometry(0, 40, 300, 50);
    top.show();
    QApplication::setActiveWindow(&top);
    EXPECT_EQ(accessible(bar->clearButton())->text(QAccessible::Name), QStringLiteral("Clear search"));

    // Put before the field by whatever placed the bar's stops, it still comes right after it.
    QWidget::setTabOrder(before, bar->clearButton());
    QWidget::setTabOrder(bar->clearButton(), bar->field());
    bar->setText(QStringLiteral("his"));
    QWidget* next = bar->field()->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus)
        next = next->nextInFocusChain();
    EXPECT_EQ(next, bar->clearButton());
    bar->clearButton()->setFocus();
    ASSERT_EVENTUALLY(bar->clearButton()->hasFocus());
    QTest::keyClick(bar->clearButton(), Qt::Key_Space);
    EXPECT_EQ(bar->text(), QString());
    ASSERT_EVENTUALLY(bar->field()->hasFocus());
    EXPECT_EQ(bar->field()->accessibleDescription(), QStringLiteral("Search cleared"));

    // A click leaves the focus where it was, and says nothing more.
    bar->setText(QStringLiteral("his"));
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(bar->text(), QString());
    EXPECT_TRUE(bar->field()->hasFocus());
}

TEST(KitAccessibility, ALiveStatusReadsAsANotificationWithItsText)
{
    QWidget top;
    auto* label = new QLabel(QStringLiteral("Ready to scan"), &top);
    // Asked for before it became a status, as a constructor may.
    ASSERT_EQ(accessible(label)->role(), QAccessible::StaticText);
    top.show();
    setLiveStatusText(label, QStringLiteral("Reading your timetable"));
    EXPECT_EQ(label->text(), QStringLiteral("Reading your timetable"));
    EXPECT_EQ(accessible(label)->role(), QAccessible::Notification);
    EXPECT_EQ(accessible(label)->text(QAccessible::Name), QStringLiteral("Reading your timetable"));
}

TEST(KitAccessibility, AnAmpersandInAButtonTextIsALetterAndNoShortcut)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* save = new ProminentTextButton(QStringLiteral("Save & enable GitHub sync"), QFont(), [] { return QColor(Qt::blue); }, &window);
    save->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // A shortcut presses the button at once and clicks it a moment later.
    QSignalSpy presses(save, &QAbstractButton::pressed);

    for (const QString& text : {QStringLiteral("Save & enable GitHub sync"), QStringLiteral("Save connection & sync")}) {
        SCOPED_TRACE(text.toStdString());
        save->setText(text);
        EXPECT_EQ(accessible(save)->text(QAccessible::Name), text);
        // "&" before a space or a letter would have made Alt+Space or Alt+S press the button.
        QTest::keyClick(field, Qt::Key_Space, Qt::AltModifier);
        QTest::keyClick(field, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(presses.size(), 0);
    }
}

// The round symbol button (the pages' settings button, dark on every page) shows where the
// keyboard is: its focus ring is the accent, not a faint line inside the dark fill.
TEST(KitAccessibility, AFocusedRoundSymbolButtonShowsItsRing)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* button = new CircleSymbolButton(QStringLiteral("gearshape.fill"), 16, [] { return QColor(Qt::white); },
                                          [] { return QColor(0x1c, 0x1f, 0x23); }, 40, &window);
    button->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto accentOnEdge = [&] {
        const QImage image = button->grab().toImage();
        int near = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const QColor a = AppPalette::accent();
                near += std::abs(c.red() - a.red()) + std::abs(c.green() - a.green()) + std::abs(c.blue() - a.blue()) < 60;
            }
        return near;
    };
    field->setFocus();
    EXPECT_EQ(accentOnEdge(), 0);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_GT(accentOnEdge(), 40);
}
