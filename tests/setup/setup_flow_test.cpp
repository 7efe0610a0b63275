// Both routes from an empty store to a saved timetable, clicking through the real screens with
// the planner's real controller behind them: the set-up choice, then either the course picker,
// the search and the options screen, or the import choice and manual entry. The host shows the
// screen the controller's state calls for, as the planner screen does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QStackedLayout>
#include <QTest>

#include "builder/views/schedule_option_card_view.h"
#include "builder/views/schedule_options_view.h"
#include "catalog/saved_schedule.h"
#include "kit/form_controls.h"
#include "setup/course_department_list.h"
#include "setup/course_picker_view.h"
#include "setup/import_rows.h"
#include "setup/manual_timetable_entry_view.h"
#include "shell/planner_controller.h"
#include "shell/setup_flow_screens.h"
#include "support/fixtures.h"

namespace {

class FlowHost : public QWidget {
public:
    explicit FlowHost(PlannerController& planner) : m_planner(planner)
    {
        m_stack = new QStackedLayout(this);
        resize(390, 820);
        QObject::connect(&planner, &PlannerController::stateChanged, this, [this] { follow(); });
        follow();
    }
    QWidget* screen() const { return m_stack->currentWidget(); }
    SetupFlowStep step() const { return m_step; }

private:
    void follow()
    {
        const SetupFlowStep step = setupFlowStep(m_planner.state());
        if (step == m_step && screen())
            return;
        m_step = step;
        // The old screen may be the one whose button is being handled: it goes afterwards.
        if (QWidget* old = m_stack->currentWidget()) {
            m_stack->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        QWidget* next = makeSetupFlowScreen(m_planner, step);
        if (!next)
            next = new QWidget;  // the planner pages
        m_stack->addWidget(next);
        m_stack->setCurrentWidget(next);
    }

    PlannerController& m_planner;
    QStackedLayout* m_stack;
    SetupFlowStep m_step = SetupFlowStep::none;
};

template <typename T = QAbstractButton>
T* find(FlowHost& host, const QString& name)
{
    QApplication::processEvents();
    T* found = host.screen()->findChild<T*>(name);
    EXPECT_TRUE(found) << qPrintable(name);
    return found;
}

void click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
}

bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 20000)
        QTest::qWait(20);
    return condition();
}

QStringList storedCodes(platform::UserDefaults& store)
{
    QStringList codes;
    const std::optional<SavedSchedule> saved = SavedSchedule::decode(store.string("savedSchedule"));
    if (!saved)
        return codes;
    for (const ScheduledCourseChoice& c : saved->resolvedChoices().value_or(QList<ScheduledCourseChoice>{}))
        codes.append(c.course.code);
    return codes;
}

}  // namespace

TEST(SetupFlow, BuildFromPickedCoursesEndsInASavedTimetable)
{
    testsupport::TempDefaults defaults;
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 16, 10, 0)};
    PlannerController planner(defaults.store(), clock, {}, testsupport::newYork());
    FlowHost host(planner);
    host.show();
    ASSERT_EQ(host.step(), SetupFlowStep::setupChoice);
    click(find(host, "buildTimetableOption"));

    auto* picker = qobject_cast<CoursePickerView*>(host.screen());
    ASSERT_TRUE(picker);
    for (const char* query : {"linear algebra", "data structures"}) {
        picker->searchBar()->field()->setText(QString::fromUtf8(query));
        CourseDepartmentListView* list = picker->list();
        // The first course listed under the best department.
        const QModelIndex first = list->listModel()->index(1);
        ASSERT_TRUE(first.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    }
    EXPECT_EQ(picker->counterTitle(), "2 courses selected");
    click(find(host, "continueButton"));
    ASSERT_TRUE(waitFor([&] { return host.step() == SetupFlowStep::options; }));

    ASSERT_TRUE(qobject_cast<ScheduleOptionsView*>(host.screen()));
    host.show();
    QApplication::processEvents();
    const QList<ScheduleOptionCardView*> cards = host.screen()->findChildren<ScheduleOptionCardView*>();
    ASSERT_FALSE(cards.isEmpty());
    click(cards.first());
    EXPECT_EQ(storedCodes(defaults.store()), (QStringList{"CPSC 035", "MATH 027"}));
    EXPECT_EQ(host.step(), SetupFlowStep::none);
}

TEST(SetupFlow, EnteringByHandEndsInASavedTimetable)
{
    testsupport::TempDefaults defaults;
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 16, 10, 0)};
    PlannerController planner(defaults.store(), clock, {}, testsupport::newYork());
    FlowHost host(planner);
    host.show();
    click(find(host, "addCurrentTimetableOption"));
    // Back and forth once, as a user finding their way would.
    click(find(host, "backButton"));
    click(find(host, "addCurrentTimetableOption"));
    click(find(host, "manualEntryOption"));

    auto* entry = qobject_cast<ManualTimetableEntryView*>(host.screen());
    ASSERT_TRUE(entry);
    for (const char* code : {"ECON 001", "ASLG 001"}) {
        entry->searchBar()->field()->setText(QString::fromUtf8(code));
        ASSERT_FALSE(entry->resultRows().isEmpty());
        CourseOptionPickerRow* row = entry->resultRows().first();
        EXPECT_EQ(row->course().code, QString::fromUtf8(code));
        row->sectionMenu()->actions().first()->trigger();
    }
    ASSERT_TRUE(entry->saveButton()->isEnabled());
    click(entry->saveButton());
    EXPECT_EQ(storedCodes(defaults.store()), (QStringList{"ASLG 001", "ECON 001"}));
    EXPECT_EQ(host.step(), SetupFlowStep::none);
}
