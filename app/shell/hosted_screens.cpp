#include "shell/hosted_screens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "builder/views/schedule_export_view.h"
#include "builder/views/schedule_pdf_builder.h"
#include "catalog/app_theme.h"
#include "catalog/course_catalog.h"
#include "kit/themed_widgets.h"
#include "setup/course_detail_view.h"
#include "setup/course_picker_view.h"
#include "setup/manual_timetable_entry_view.h"
#include "setup/setup_choice_views.h"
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
    PlannerController* p = &planner;
    return {new TimetableSetupChoiceView([p] { p->showTimetableBuilder(); }, [p] { p->showCurrentTimetableOptions(); }),
            {}};
}

HostedScreen makeCurrentTimetableImportChoiceScreen(PlannerController& planner)
{
    PlannerController* p = &planner;
    return {new CurrentTimetableImportChoiceView([p] { p->returnToSetupMethod(); }, [p] { p->showManualTimetableEntry(); },
                                                 [p] { p->showScreenshotTimetableImport(); }),
            {}};
}

HostedScreen makeManualTimetableEntryScreen(PlannerController& planner)
{
    PlannerController* p = &planner;
    return {new ManualTimetableEntryView(
                CourseCatalog::courses(), [p] { p->returnToCurrentTimetableOptions(); },
                [p](const QList<ScheduledCourseChoice>& choices) { p->saveImportedTimetable(choices); }),
            {}};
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
    PlannerController* p = &planner;
    const platform::Binding<QSet<QString>> selection = planner.selectedCourseIDsBinding();
    auto* view = new CoursePickerView(
        CourseCatalog::departments(), PlannerController::kTermName,
        Binding<QSet<QString>>{[selection] { return selection(); }, [selection](const QSet<QString>& ids) { selection.set(ids); }},
        planner.coursePickerShowsBackButton(), planner.coursePickerBackButtonLabel(), [p] { p->leaveCoursePicker(); },
        [p] { p->openSettings(); }, [p] { p->buildSchedule(); });
    return {view, [view] { view->selectionChanged(); }};
}

HostedScreen makeCourseDetailScreen(PlannerController& planner, const ScheduleEvent& event)
{
    PlannerController* p = &planner;
    const platform::Binding<QList<TodoItem>> items = planner.todoItemsBinding();
    const platform::Binding<QList<TodoTag>> tags = planner.todoTagsBinding();
    auto* view = new CourseDetailView(
        event, Binding<QList<TodoItem>>{[items] { return items(); }, [items](const QList<TodoItem>& v) { items.set(v); }},
        Binding<QList<TodoTag>>{[tags] { return tags(); }, [tags](const QList<TodoTag>& v) { tags.set(v); }},
        [p] { p->celebrateTodoCompletion(); }, [p] { p->closeCourseDetails(); });
    return {view, {}};
}

HostedScreen makeSettingsScreen(PlannerController& planner, std::function<void()> onClose)
{
    auto* screen = new StandInScreen(QStringLiteral("settingsScreen"), QStringLiteral("TAMBERPLAN"), QObject::tr("Settings"),
                                     QString());
    // The settings play their own exit: a slide towards the trailing edge, then `onClose`.
    screen->addBack(QObject::tr("Close settings"), [screen, onClose] {
        auto* slide = new QPropertyAnimation(screen, "pos", screen);
        slide->setDuration(AppAnimation::appSwipe().durationMs);
        slide->setEasingCurve(AppAnimation::appSwipe().curve);
        slide->setEndValue(QPoint(screen->width(), screen->y()));
        QObject::connect(slide, &QPropertyAnimation::finished, screen, [onClose] { onClose(); });
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
    screen->addAction(QStringLiteral("editCoursesButton"), QStringLiteral("pencil"), QObject::tr("Change courses"),
                      [&planner] { planner.editCourses(); })
        ->setEnabled(!planner.state().events.isEmpty());
    screen->addAction(QStringLiteral("showAlgorithmButton"), QStringLiteral("chart.bar.fill"), QObject::tr("How ranking works"),
                      [&planner] { planner.showAlgorithmExplanation(); });
    auto* exportCard = new ScheduleExportView(SchedulePDFExport{SchedulePDFBuilder::data(planner.storedChoices())});
    exportCard->setObjectName(QStringLiteral("scheduleExportCard"));
    screen->body()->addWidget(exportCard);
    exportCard->setVisible(!planner.storedChoices().isEmpty());  // once inside the screen, not as a window
    screen->body()->addStretch(1);
    return {screen, {}};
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
