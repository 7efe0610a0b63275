/*
 * Builds the widgets that the planner shows as full-size screens or pages and connects them to the
 * controller. The result pairs a widget with an optional refresh action; where that action is
 * empty, the screen relies on its bindings and on the values it was built with. User choices go
 * out through callbacks that call the controller, and nothing here switches from one screen to
 * another. The callbacks and bindings hold the controller's address or parts of it, so the
 * controller has to outlive the screens built here. The calendar's to-do editor is the exception:
 * it runs as a modal dialog and hands back no widget.
 */
#include "shell/hosted_screens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "builder/views/schedule_export_view.h"
#include "calendar/reminder_demo_scheduler.h"
#include "builder/views/schedule_pdf_builder.h"
#include "catalog/app_theme.h"
#include "catalog/course_catalog.h"
#include "grades/views/grades_view.h"
#include "guides/grading_explanation_view.h"
#include "kit/controls.h"
#include "kit/themed_widgets.h"
#include "setup/course_detail_view.h"
#include "setup/course_picker_view.h"
#include "setup/manual_timetable_entry_view.h"
#include "setup/screenshot_timetable_import_view.h"
#include "setup/setup_choice_views.h"
#include "settings/views/settings_view.h"
#include "shell/planner_controller.h"
#include "todos/views/todo_editor_view.h"
#include "todos/views/todo_list_view.h"

using platform::FontWeight;

namespace {

// Holds a hosted screen that draws no background of its own on the page colour, so that it
// hides what it slides over.
class OpaqueScreen : public QWidget {
public:
    // Takes the screen over: adding it to the layout makes it a child of this host, so deleting
    // the host deletes the screen too. A raw pointer to the inner screen, such as the one the
    // course picker's refresh keeps, is therefore good for as long as the host lives.
    explicit OpaqueScreen(QWidget* screen)
    {
        // The name is read once, here, so the screen must have its object name before it is
        // wrapped. A screen named "picker" gets a host named "pickerHost".
        setObjectName(screen->objectName() + QStringLiteral("Host"));
        // Qt no longer clears the area before a paint event, so paintEvent has to cover the whole
        // rectangle; any part left out would show stale pixels.
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
    }

protected:
    // The colour is asked for at each paint rather than stored, so a repaint is enough to follow a
    // change of palette.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::canvas()); }
};

// A plain screen: back button, kicker, title, a note, and its actions as buttons.
class StandInScreen : public QWidget {
public:
    StandInScreen(const QString& objectName, const QString& kicker, const QString& title, const QString& note)
    {
        setObjectName(objectName);
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(20, 18, 20, 24);
        outer->setSpacing(14);
        m_top = new QHBoxLayout;
        outer->addLayout(m_top);
        outer->addWidget(new ThemedLabel(kicker, roundedTextFont(12, FontWeight::Bold, 1.7), &AppPalette::accent));
        auto* heading = new ThemedLabel(title, roundedTextFont(27, FontWeight::Bold), &AppPalette::ink, true);
        heading->setObjectName(QStringLiteral("standInTitle"));
        outer->addWidget(heading);
        if (!note.isEmpty())
            outer->addWidget(new ThemedLabel(note, roundedTextFont(14, FontWeight::Medium), &AppPalette::secondaryInk, true));
        m_body = new QVBoxLayout;
        m_body->setSpacing(12);
        outer->addLayout(m_body, 1);
    }

    void addBack(const QString& label, std::function<void()> action)
    {
        auto* back = new CircleSymbolButton(QStringLiteral("chevron.left"), 16, &AppPalette::ink, &AppPalette::card, 42);
        back->setObjectName(QStringLiteral("backButton"));
        back->setAccessibleName(label);
        connect(back, &QAbstractButton::clicked, this, [action] { action(); });
        m_top->addWidget(back);
        m_top->addStretch(1);
    }

    QAbstractButton* addAction(const QString& objectName, const QString& symbol, const QString& label,
                               std::function<void()> action)
    {
        auto* button = new FilledButton(symbol, label, roundedTextFont(15, FontWeight::Bold),
                                        [] { return QColor(Qt::white); }, &prominentFill, 16, QMargins(18, 14, 18, 14));
        button->setObjectName(objectName);
        connect(button, &QAbstractButton::clicked, this, [action] { action(); });
        m_body->addWidget(button);
        return button;
    }

    QVBoxLayout* body() const { return m_body; }
    QHBoxLayout* top() const { return m_top; }

protected:
    // Opaque: a screen that slides over another one hides it.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::canvas()); }

private:
    QHBoxLayout* m_top;
    QVBoxLayout* m_body;
};

}  // namespace

HostedScreen makeTimetableSetupChoiceScreen(PlannerController& planner)
{
    // The callbacks run long after this function has returned, so they keep a copy of the
    // controller's address.
    PlannerController* p = &planner;
    return {new OpaqueScreen(new TimetableSetupChoiceView([p] { p->showTimetableBuilder(); },
                                                          [p] { p->showCurrentTimetableOptions(); })),
            {}};
}

HostedScreen makeCurrentTimetableImportChoiceScreen(PlannerController& planner)
{
    PlannerController* p = &planner;
    // The three callbacks have the same signature, so the compiler would not notice a swap. The
    // order is back, manual entry, screenshot import.
    return {new OpaqueScreen(new CurrentTimetableImportChoiceView([p] { p->returnToSetupMethod(); },
                                                                  [p] { p->showManualTimetableEntry(); },
                                                                  [p] { p->showScreenshotTimetableImport(); })),
            {}};
}

HostedScreen makeManualTimetableEntryScreen(PlannerController& planner)
{
    PlannerController* p = &planner;
    // Going back leads to the import options, one step up, and not to the choice of setup method.
    // The finished choices go to the controller in one call, so nothing typed here reaches it
    // through this wiring before that.
    return {new OpaqueScreen(new ManualTimetableEntryView(
                CourseCatalog::courses(), [p] { p->returnToCurrentTimetableOptions(); },
                [p](const QList<ScheduledCourseChoice>& choices) { p->saveImportedTimetable(choices); })),
            {}};
}

// Wired like the manual entry: the same catalog, the same way back and the same
// saveImportedTimetable at the end. A change to how imported choices are saved therefore affects
// both ways of entering them.
HostedScreen makeScreenshotTimetableImportScreen(PlannerController& planner)
{
    PlannerController* p = &planner;
    return {new OpaqueScreen(new ScreenshotTimetableImportView(
                CourseCatalog::courses(), [p] { p->returnToCurrentTimetableOptions(); },
                [p](const QList<ScheduledCourseChoice>& choices) { p->saveImportedTimetable(choices); })),
            {}};
}

HostedScreen makeCoursePickerScreen(PlannerController& planner)
{
    PlannerController* p = &planner;
    // Whether there is a back button, and its label, are read once while the picker is built. The
    // refresh below only announces the selection again, so a different label or a newly needed
    // button takes a new screen.
    auto* picker = new CoursePickerView(CourseCatalog::departments(), PlannerController::kTermName,
                                        planner.selectedCourseIDsBinding(), planner.coursePickerShowsBackButton(),
                                        planner.coursePickerBackButtonLabel(), [p] { p->leaveCoursePicker(); },
                                        [p] { p->openSettings(); }, [p] { p->buildSchedule(); });
    // The selection binding tells the picker of its own changes; a refresh covers any other.
    return {new OpaqueScreen(picker), [picker] { picker->selectionChanged(); }};
}

// The event is handed over at construction and there is no refresh, so showing another course
// means building another screen. Unlike the setup screens it gets no opaque host, so it has to
// hide what lies beneath it by itself.
HostedScreen makeCourseDetailScreen(PlannerController& planner, const ScheduleEvent& event)
{
    PlannerController* p = &planner;
    // The To-dos tab holds the task list scoped to this course, on the planner's clock.
    auto makeTodoList = [p](platform::Binding<QList<TodoItem>> items, platform::Binding<QList<TodoTag>> tags,
                            QList<Course> courses, Course scoped, std::function<void()> onCompleted) -> QWidget* {
        // The bindings passed in are the planner's own lists, so an edit made in this scoped list
        // goes to the same to-dos that the general list page shows.
        return new TodoListView(std::move(items), std::move(tags), std::move(courses), std::move(scoped),
                                std::move(onCompleted), p->clock());
    };
    return {new CourseDetailView(event, planner.todoItemsBinding(), planner.todoTagsBinding(),
                                 [p] { p->celebrateTodoCompletion(); }, [p] { p->closeCourseDetails(); },
                                 std::move(makeTodoList)),
            {}};
}

// Most fields are bindings, through which the view reads and writes the planner's settings
// directly, hence the empty refresh at the end. What closing means is left to the caller, which
// passes it in; the other actions go to the controller.
HostedScreen makeSettingsScreen(PlannerController& planner, std::function<void()> onClose)
{
    namespace S = PlannerSettings;
    SettingsViewFields f;
    f.includesWeekends = planner.setting(S::includeWeekendsInFullWeek);
    f.includesWeekendsInAgenda = planner.setting(S::includeWeekendsInAgenda);
    f.showsWeekSummary = planner.setting(S::showWeekSummary);
    f.displaysCurrentTimeIndicator = planner.setting(S::displayCurrentTimeIndicator);
    f.dimsInactiveHalfTermCourses = planner.setting(S::dimInactiveHalfTermCourses);
    f.timeExclusions = planner.timeExclusionsBinding();
    f.displaysBlockedTimes = planner.setting(S::displayBlockedTimes);
    f.ranksScheduleOptions = planner.setting(S::rankScheduleOptions);
    f.scheduleDistributionWeight = planner.setting(S::scheduleDistributionWeight);
    f.professorRatingWeight = planner.setting(S::professorRatingWeight);
    f.preferredClassTime = planner.preferredClassTimeBinding();
    f.timePreferenceWeight = planner.setting(S::timePreferenceWeight);
    f.morningStartMinutes = planner.setting(S::morningStartMinutes);
    f.morningEndMinutes = planner.setting(S::morningEndMinutes);
    f.afternoonStartMinutes = planner.setting(S::afternoonStartMinutes);
    f.afternoonEndMinutes = planner.setting(S::afternoonEndMinutes);
    f.penalizesLowRatedProfessors = planner.setting(S::penalizeLowRatedProfessors);
    f.highlightsLowRatedProfessors = planner.setting(S::highlightLowRatedProfessors);
    f.lowProfessorRatingThreshold = planner.setting(S::lowProfessorRatingThreshold);
    f.classRemindersEnabled = planner.classRemindersEnabledBinding();
    f.classReminderLeadMinutes = planner.setting(S::classReminderLeadMinutes);
    f.classWakeAlarmsEnabled = planner.classWakeAlarmsEnabledBinding();
    f.classWakeAlarmCutoffMinutes = planner.setting(S::classWakeAlarmCutoffMinutes);
    f.classWakeAlarmLeadMinutes = planner.setting(S::classWakeAlarmLeadMinutes);
    f.dailyTodoReminderEnabled = planner.dailyTodoReminderEnabledBinding();
    f.dailyTodoReminderHour = planner.setting(S::dailyTodoReminderHour);
    f.dailyTodoReminderMinute = planner.setting(S::dailyTodoReminderMinute);
    f.celebratesCompletedTodos = planner.setting(S::celebrateCompletedTodos);
    f.trimsEmptyCalendarHours = planner.setting(S::trimEmptyCalendarHours);
    f.todoItems = planner.todoItemsBinding();
    f.todoTags = planner.todoTagsBinding();
    f.appTheme = planner.setting(S::appTheme);
    f.appDarkMode = planner.setting(S::appDarkMode);
    // The planner keeps the open page by its title.
    const platform::Binding<std::optional<QString>> page = planner.selectedSettingsPageBinding();
    // Translates between the stored title and the page type in both directions. Setting a page
    // stores its raw value, and setting none stores none. When reading, no title gives no page,
    // and fromRawValue may also answer with none for a title that matches no page. Subscriptions
    // go to the title binding itself, so a page opened from elsewhere in the planner is reported
    // here too.
    f.selectedPage = platform::Binding<std::optional<SettingsPage>>(
        [page]() -> std::optional<SettingsPage> {
            const std::optional<QString> title = page.value();
            return title ? SettingsPages::fromRawValue(*title) : std::nullopt;
        },
        [page](const std::optional<SettingsPage>& value) {
            page.set(value ? std::optional<QString>(SettingsPages::rawValue(*value)) : std::nullopt);
        },
        [page](QObject* context, std::function<void()> onChange) { return page.onChanged(context, std::move(onChange)); });
    f.scheduleChoices = planner.storedChoices();
    // A plain value taken now, not a binding: a screen built while there were no events keeps
    // course editing off even after a timetable appears. This is why a settings screen prepared
    // ahead must not be used once that state has changed.
    f.canEditCourses = !planner.state().events.isEmpty();
    // Capturing the parameter by reference refers to the controller itself, not to this function's
    // local name for it, so the callback stays valid after the return while the controller lives.
    f.onShowAlgorithm = [&planner] { planner.showAlgorithmExplanation(); };
    f.onClose = std::move(onClose);
    f.onEditCourses = [&planner] { planner.editCourses(); };
    f.onReset = [&planner] { planner.resetAllSettings(); };
    // The scheduler is optional. Without one the field keeps its default, and the view has no demo
    // action to call.
    if (ReminderDemoScheduler* demo = planner.reminderDemo())
        f.sendReminderDemo = [demo](ReminderDemoKind kind, QList<ScheduledCourseChoice> choices, QList<TodoItem> items) {
            return demo->send(kind, std::move(choices), std::move(items));
        };
    // The view receives the address of the planner's clock, not a copy, so both read the same time
    // and the clock must outlive the view.
    f.clock = &planner.clock();
    return {new SettingsView(std::move(f)), {}};
}

// Blocks in a nested event loop until the editor closes. The result is true however it was closed:
// it says that the editor was shown, not that anything was saved. An edit arrives solely through
// the callback, which passes the changed item to the controller.
bool presentCalendarTodoEditor(QWidget* parent, PlannerController& planner, const TodoItem& item)
{
    // The courses and tags are read once as the editor opens. The editor lives on the stack and is
    // gone when this function returns, so the parent has to survive the whole call.
    TodoEditorView editor(item, planner.selectedCourses(), planner.todoTagsBinding().value(), std::nullopt,
                          [&planner](const TodoItem& edited) { planner.updateCalendarTodo(edited); }, platform::Clock::system(),
                          parent);
    editor.exec();
    return true;
}

HostedScreen makeTodoListPage(PlannerController& planner)
{
    // The empty scope stands where the course detail screen passes its course, so this list is not
    // narrowed to one.
    auto* page = new TodoListView(planner.todoItemsBinding(), planner.todoTagsBinding(), planner.selectedCourses(),
                                  std::nullopt, [&planner] { planner.celebrateTodoCompletion(); });
    // The lists refresh themselves through their bindings; the courses follow the timetable.
    return {page, [page, &planner] { page->setCourses(planner.selectedCourses()); }};
}

namespace {

// Splits a planner binding into the reader and writer that the grades page expects. Both closures
// hold their own copy of the binding, so the result does not depend on the argument staying alive.
// Writing replaces the whole book, not one field of it.
template <typename Book>
GradebookBinding<Book> gradebookOf(const platform::Binding<Book>& binding)
{
    return {[binding] { return binding.value(); }, [binding](const Book& book) { binding.set(book); }};
}

}  // namespace

// Works from the selection as it is at the moment of the call. The result does not follow later
// changes, so the flags must be computed again after the courses change.
GradeCourseFlags gradeCourseFlags(const PlannerController& planner)
{
    QStringList codes;
    for (const Course& course : planner.selectedCourses())
        codes.append(course.code);
    return GradeCourseFlags::fromCourseCodes(codes);
}

HostedScreen makeGradesPage(PlannerController& planner)
{
    const auto cs35 = planner.gradebookBinding<CS35Gradebook>();
    const auto math27 = planner.gradebookBinding<Math27Gradebook>();
    const auto econ001 = planner.gradebookBinding<Econ001Gradebook>();
    const auto phil001t = planner.gradebookBinding<Philosophy001TGradebook>();
    // The books are in the order of the struct's members. The last member, the subscription,
    // starts empty and is filled in next, before the bindings are moved into the page.
    GradebookBindings bindings{gradebookOf(cs35), gradebookOf(math27), gradebookOf(econ001), gradebookOf(phil001t), {}};
    // Joins four separate subscriptions into one callback that says which book changed: an edit to
    // the math27 book calls onChange with math27 and leaves the other three alone. The bindings
    // are captured by value because the page may subscribe after this function has returned.
    bindings.subscribe = [cs35, math27, econ001, phil001t](
                             QObject* context, std::function<void(SupportedGradeCourse)> onChange) {
        cs35.onChanged(context, [onChange] { onChange(SupportedGradeCourse::cs35); });
        math27.onChanged(context, [onChange] { onChange(SupportedGradeCourse::math27); });
        econ001.onChanged(context, [onChange] { onChange(SupportedGradeCourse::econ001); });
        phil001t.onChanged(context, [onChange] { onChange(SupportedGradeCourse::phil001t); });
    };
    // The page opens on the first tracked course in the selection and keeps its choice while it
    // stays on screen.
    auto* page = new GradesView(std::move(bindings), gradeCourseFlags(planner), planner.clock());
    // Set after construction because the presenter needs the page's own pointer, which it passes
    // on as the widget to present the explanation from.
    page->setGuidePresenter([page](SupportedGradeCourse course) { presentGradingExplanation(page, course); });
    return {page, {}};
}
