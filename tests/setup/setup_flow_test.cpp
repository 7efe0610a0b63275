// Both routes from an empty store to a saved timetable, clicking through the real screens: the
// set-up choice, then either the course picker and the options screen, or the import choice and
// manual entry. A small host stands in for the planner's flow (which screen follows which
// callback, and where the chosen timetable is stored).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTest>

#include "builder/professor_rating_catalog.h"
#include "builder/views/schedule_option_card_view.h"
#include "builder/views/schedule_options_view.h"
#include "catalog/course_catalog.h"
#include "catalog/saved_schedule.h"
#include "catalog/schedule_event.h"
#include "kit/form_controls.h"
#include "setup/course_department_list.h"
#include "setup/course_picker_view.h"
#include "setup/import_rows.h"
#include "setup/manual_timetable_entry_view.h"
#include "setup/setup_choice_views.h"
#include "support/fixtures.h"

namespace {

// The planner's set-up flow in miniature: one screen at a time, each callback moving on.
class FlowHost : public QWidget {
public:
    explicit FlowHost(platform::UserDefaults& store) : m_store(store)
    {
        m_stack = new QStackedLayout(this);
        resize(390, 820);
        if (!SavedSchedule::decode(m_store.string("savedSchedule")))
            showSetupChoice();
    }

    QWidget* screen() const { return m_stack->currentWidget(); }

    void showSetupChoice()
    {
        replace(new TimetableSetupChoiceView([this] { showPicker(); }, [this] { showImportChoice(); }));
    }
    void showImportChoice()
    {
        replace(new CurrentTimetableImportChoiceView([this] { showSetupChoice(); }, [this] { showManualEntry(); }, [] {}));
    }
    void showManualEntry()
    {
        replace(new ManualTimetableEntryView(CourseCatalog::courses(), [this] { showImportChoice(); },
                                             [this](const QList<ScheduledCourseChoice>& choices) { save(choices); }));
    }
    void showPicker()
    {
        replace(new CoursePickerView(CourseCatalog::departments(), "Fall 2026",
                                     {[this] { return m_selected; }, [this](const QSet<QString>& s) { m_selected = s; }}, true,
                                     "Back to setup options", [this] { showSetupChoice(); }, [] {}, [this] { buildSchedule(); }));
    }
    void buildSchedule()
    {
        QList<Course> courses;
        for (const QString& id : std::as_const(m_selected))
            courses.append(CourseCatalog::coursesByID().value(id));
        const ScheduleSearchResult result = ScheduleSolver::solve(courses, mondayStartingWeek(QDateTime::currentDateTime()), {},
                                                                  ScheduleRankingPreferences{}, ProfessorRatingCatalog::ratings());
        replace(new ScheduleOptionsView(result.candidates, result.wasLimited, {}, true, PreferredClassTime::none, false, false,
                                        false, [this] { showPicker(); },
                                        [this](const TimetableCandidate& c) { save(c.choices); }));
    }
    void save(const QList<ScheduledCourseChoice>& choices)
    {
        SavedSchedule::store(m_store, "savedSchedule", choices);
        replace(new QWidget);  // the planner pages
    }

private:
    void replace(QWidget* next)
    {
        // A screen is replaced from inside its own button's click: it goes once that has returned.
        if (QWidget* old = m_stack->currentWidget()) {
            m_stack->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        m_stack->addWidget(next);
        m_stack->setCurrentWidget(next);
    }

    platform::UserDefaults& m_store;
    QStackedLayout* m_stack;
    QSet<QString> m_selected;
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
    FlowHost host(defaults.store());
    host.show();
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

    ASSERT_TRUE(qobject_cast<ScheduleOptionsView*>(host.screen()));
    host.show();
    QApplication::processEvents();
    const QList<ScheduleOptionCardView*> cards = host.screen()->findChildren<ScheduleOptionCardView*>();
    ASSERT_FALSE(cards.isEmpty());
    click(cards.first());
    EXPECT_EQ(storedCodes(defaults.store()), (QStringList{"CPSC 035", "MATH 027"}));
}

TEST(SetupFlow, EnteringByHandEndsInASavedTimetable)
{
    testsupport::TempDefaults defaults;
    FlowHost host(defaults.store());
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
}
