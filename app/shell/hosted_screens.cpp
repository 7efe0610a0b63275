#include "shell/hosted_screens.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

#include "builder/views/schedule_export_view.h"
#include "builder/views/schedule_pdf_builder.h"
#include "catalog/app_theme.h"
#include "catalog/course_catalog.h"
#include "kit/controls.h"
#include "kit/themed_widgets.h"
#include "platform/foundation/text.h"
#include "settings/views/settings_view.h"
#include "shell/planner_controller.h"

using platform::FontWeight;

namespace {

// A plain screen: back button, kicker, title, a note, and its actions as buttons.
class StandInScreen : public QWidget {
public:
    StandInScreen(const QString& objectName, const QString& kicker, const QString& title, const QString& note)
    {
        setObjectName(objectName);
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
    auto* screen = new StandInScreen(QStringLiteral("timetableSetupChoice"), QStringLiteral("FALL 2026"),
                                     QObject::tr("Set up your timetable"), QString());
    screen->addAction(QStringLiteral("buildTimetable"), QStringLiteral("calendar.badge.plus"),
                      QObject::tr("Build a timetable"), [&planner] { planner.showTimetableBuilder(); });
    screen->addAction(QStringLiteral("addCurrentTimetable"), QStringLiteral("calendar.badge.checkmark"),
                      QObject::tr("Add my current timetable"), [&planner] { planner.showCurrentTimetableOptions(); });
    screen->body()->addStretch(1);
    return {screen, {}};
}

HostedScreen makeCurrentTimetableImportChoiceScreen(PlannerController& planner)
{
    auto* screen = new StandInScreen(QStringLiteral("currentTimetableImportChoice"), QStringLiteral("FALL 2026"),
                                     QObject::tr("Add your current timetable"), QString());
    screen->addBack(QObject::tr("Back"), [&planner] { planner.returnToSetupMethod(); });
    screen->addAction(QStringLiteral("manualEntry"), QStringLiteral("pencil"), QObject::tr("Enter it manually"),
                      [&planner] { planner.showManualTimetableEntry(); });
    screen->addAction(QStringLiteral("screenshotImport"), QStringLiteral("calendar.badge.plus"), QObject::tr("Import a screenshot"),
                      [&planner] { planner.showScreenshotTimetableImport(); });
    screen->body()->addStretch(1);
    return {screen, {}};
}

HostedScreen makeManualTimetableEntryScreen(PlannerController& planner)
{
    auto* screen = new StandInScreen(QStringLiteral("manualTimetableEntry"), QStringLiteral("FALL 2026"),
                                     QObject::tr("Enter your timetable"),
                                     QObject::tr("Manual entry is not available in this version."));
    screen->addBack(QObject::tr("Back"), [&planner] { planner.returnToCurrentTimetableOptions(); });
    screen->body()->addStretch(1);
    return {screen, {}};
}

HostedScreen makeScreenshotTimetableImportScreen(PlannerController& planner)
{
    auto* screen = new StandInScreen(QStringLiteral("screenshotTimetableImport"), QStringLiteral("FALL 2026"),
                                     QObject::tr("Import a screenshot"),
                                     QObject::tr("Screenshot import is not available in this version."));
    screen->addBack(QObject::tr("Back"), [&planner] { planner.returnToCurrentTimetableOptions(); });
    screen->body()->addStretch(1);
    return {screen, {}};
}

HostedScreen makeCoursePickerScreen(PlannerController& planner)
{
    // A plain list of the catalog's courses with a search field: enough to choose courses and
    // build, until the picker screen itself is plugged in here.
    auto* screen = new StandInScreen(QStringLiteral("coursePicker"), PlannerController::kTermName.toUpper(),
                                     QObject::tr("Pick your courses"), QString());
    if (planner.coursePickerShowsBackButton())
        screen->addBack(planner.coursePickerBackButtonLabel(), [&planner] { planner.leaveCoursePicker(); });
    else
        screen->top()->addStretch(1);
    auto* settings = new CircleSymbolButton(QStringLiteral("gearshape.fill"), 15, [] { return QColor(Qt::white); },
                                            &prominentFill, 40);
    settings->setObjectName(QStringLiteral("pickerSettingsButton"));
    settings->setAccessibleName(QObject::tr("Open settings"));
    QObject::connect(settings, &QAbstractButton::clicked, screen, [&planner] { planner.openSettings(); });
    screen->top()->addWidget(settings);

    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("courseSearch"));
    search->setPlaceholderText(QObject::tr("Search courses"));
    search->setClearButtonEnabled(true);
    screen->body()->addWidget(search);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setSpacing(2);
    const platform::Binding<QSet<QString>> selection = planner.selectedCourseIDsBinding();
    QList<QCheckBox*> boxes;
    for (const Course& course : CourseCatalog::courses()) {
        auto* box = new QCheckBox(course.code + QStringLiteral("  ") + course.title);
        box->setObjectName(QStringLiteral("course:") + course.id());
        box->setProperty("courseID", course.id());
        box->setChecked(selection().contains(course.id()));
        QObject::connect(box, &QCheckBox::toggled, box, [selection, id = course.id()](bool on) {
            QSet<QString> ids = selection();
            if (on)
                ids.insert(id);
            else
                ids.remove(id);
            selection.set(ids);
        });
        rows->addWidget(box);
        boxes.append(box);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    screen->body()->addWidget(scroll, 1);
    QObject::connect(search, &QLineEdit::textChanged, list, [boxes](const QString& text) {
        const QString needle = platform::foldCaseAndDiacritics(text.trimmed());
        for (QCheckBox* box : boxes)
            box->setVisible(needle.isEmpty() || platform::foldCaseAndDiacritics(box->text()).contains(needle));
    });
    QAbstractButton* go = screen->addAction(QStringLiteral("continueButton"), QStringLiteral("arrow.right.circle.fill"),
                                            QObject::tr("Build options"), [&planner] { planner.buildSchedule(); });
    auto refresh = [&planner, boxes, go] {
        const QSet<QString> ids = planner.state().selectedCourseIDs;
        for (QCheckBox* box : boxes) {
            const bool on = ids.contains(box->property("courseID").toString());
            if (box->isChecked() != on) {
                const QSignalBlocker block(box);
                box->setChecked(on);
            }
        }
        go->setEnabled(!ids.isEmpty());
    };
    refresh();
    return {screen, refresh};
}

HostedScreen makeCourseDetailScreen(PlannerController& planner, const ScheduleEvent& event)
{
    auto* screen = new StandInScreen(QStringLiteral("courseDetail"), event.course.code.toUpper(), event.course.title,
                                     event.meeting.location);
    screen->addBack(QObject::tr("Close"), [&planner] { planner.closeCourseDetails(); });
    screen->body()->addStretch(1);
    return {screen, {}};
}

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
    f.canEditCourses = !planner.state().events.isEmpty();
    f.onShowAlgorithm = [&planner] { planner.showAlgorithmExplanation(); };
    f.onClose = std::move(onClose);
    f.onEditCourses = [&planner] { planner.editCourses(); };
    f.onReset = [&planner] { planner.resetAllSettings(); };
    return {new SettingsView(std::move(f)), {}};
}

bool presentCalendarTodoEditor(QWidget*, PlannerController&, const TodoItem&)
{
    return false;
}

HostedScreen makeTodoListPage(PlannerController&)
{
    auto* page = new RoundedPanel(24, &AppPalette::card);
    page->setObjectName(QStringLiteral("todoListPlaceholder"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 40, 20, 40);
    auto* label = new ThemedLabel(QObject::tr("Your to-do list will appear here."), roundedTextFont(15, FontWeight::Medium),
                                  &AppPalette::secondaryInk, true);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return {page, {}};
}

HostedScreen makeGradesPage(PlannerController&)
{
    auto* page = new RoundedPanel(24, &AppPalette::card);
    page->setObjectName(QStringLiteral("gradesPlaceholder"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 40, 20, 40);
    auto* label = new ThemedLabel(QObject::tr("Your grade trackers will appear here."),
                                  roundedTextFont(15, FontWeight::Medium), &AppPalette::secondaryInk, true);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return {page, {}};
}
