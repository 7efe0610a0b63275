#pragma once
// The full-window settings screen: the page list with its search, or one open page, with the
// back button and the swipe from the leading edge that leave it. It owns no setting: every
// option is a binding onto the planner's stored settings, written the moment it changes. The
// screen is created afresh each time settings open, so its own state starts over.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "calendar/reminder_demo_scheduler.h"
#include "catalog/app_theme.h"
#include "catalog/course.h"
#include "catalog/saved_schedule.h"
#include "catalog/time_exclusion.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "platform/foundation/clock.h"
#include "platform/ui/binding.h"
#include "settings/model/back_swipe_controller.h"
#include "settings/model/settings_page.h"

class QAbstractButton;
class QScrollArea;
class SearchBar;
class SettingsLayerAnimator;

struct SettingsViewFields {
    template <typename T>
    using B = platform::Binding<T>;
    B<bool> includesWeekends;
    B<bool> includesWeekendsInAgenda;
    B<bool> showsWeekSummary;
    B<bool> displaysCurrentTimeIndicator;
    B<bool> dimsInactiveHalfTermCourses;
    B<QList<TimeExclusion>> timeExclusions;
    B<bool> displaysBlockedTimes;
    B<bool> ranksScheduleOptions;
    B<double> scheduleDistributionWeight;
    B<double> professorRatingWeight;
    B<PreferredClassTime> preferredClassTime;
    B<double> timePreferenceWeight;
    B<qint64> morningStartMinutes;
    B<qint64> morningEndMinutes;
    B<qint64> afternoonStartMinutes;
    B<qint64> afternoonEndMinutes;
    B<bool> penalizesLowRatedProfessors;
    B<bool> highlightsLowRatedProfessors;
    B<double> lowProfessorRatingThreshold;
    B<bool> classRemindersEnabled;
    B<qint64> classReminderLeadMinutes;
    B<bool> classWakeAlarmsEnabled;
    B<qint64> classWakeAlarmCutoffMinutes;
    B<qint64> classWakeAlarmLeadMinutes;
    B<bool> dailyTodoReminderEnabled;
    B<qint64> dailyTodoReminderHour;
    B<qint64> dailyTodoReminderMinute;
    B<bool> celebratesCompletedTodos;
    B<bool> trimsEmptyCalendarHours;
    B<QList<TodoItem>> todoItems;
    B<QList<TodoTag>> todoTags;
    B<AppTheme> appTheme;
    B<bool> appDarkMode;
    B<std::optional<SettingsPage>> selectedPage;

    QList<ScheduledCourseChoice> scheduleChoices;
    bool canEditCourses = false;
    std::function<void()> onShowAlgorithm;
    std::function<void()> onClose;
    std::function<void()> onEditCourses;
    std::function<void()> onReset;

    // Sends one sample notification and answers whether it was scheduled (the reminders page's
    // demonstrations). Without one, a demonstration answers that notifications are off.
    std::function<QCoro::Task<bool>(ReminderDemoKind, QList<ScheduledCourseChoice>, QList<TodoItem>)> sendReminderDemo;
    // "Now" for the summary-time picker.
    const platform::Clock* clock = &platform::Clock::system();
};

class SettingsView : public QWidget {
    Q_OBJECT
public:
    // Answers the reset confirmation: true to reset. The default asks with a message box.
    using ResetConfirmer = std::function<bool(QWidget* parent)>;
    // Shows the demonstration's answer. The default is a message box.
    using MessagePresenter = std::function<void(QWidget* parent, const QString& message)>;

    explicit SettingsView(SettingsViewFields fields, QWidget* parent = nullptr);
    ~SettingsView() override;

    const SettingsViewFields& fields() const { return m_fields; }
    std::optional<SettingsPage> shownPage() const { return m_shownPage; }
    QString searchText() const { return m_searchText; }
    BackSwipeController& backSwipe() { return *m_swipe; }
    // The offset at which the top layer is drawn now (moves while animating).
    double shownOffset() const { return m_shownOffset; }
    QWidget* topLayer() const { return m_top; }
    QWidget* underlay() const { return m_underlay; }
    QWidget* edgeStrip() const { return m_edge; }

    void setResetConfirmer(ResetConfirmer confirmer) { m_confirmReset = std::move(confirmer); }
    void setMessagePresenter(MessagePresenter presenter) { m_presentMessage = std::move(presenter); }
    // A hook for the pages' own tests: runs on each page widget as it is built.
    void setPageBuiltHook(std::function<void(SettingsPage, QWidget*)> hook) { m_pageBuilt = std::move(hook); }

    // Opens a page at once, as a tap on its row does.
    void openPage(SettingsPage page);
    // The back button's action.
    void completeDismiss();
    // The start-over row: asks, and resets when confirmed. A second request while the question
    // is showing is ignored.
    void requestReset();
    // Starts one demonstration and returns at once; when the scheduler answers, the message is
    // set and the alert shown. Several may run; the last to finish decides the message. One that
    // finishes after the screen has gone changes nothing.
    void sendDemo(ReminderDemoKind kind);
    // The reminder demonstration's answer, shown verbatim (an alert already open takes the new
    // message).
    void showDemoResult(const QString& message);
    QString demoResultMessage() const { return m_demoResultMessage; }

    // The body of one page, below its subtitle.
    QWidget* pageContent(SettingsPage page);

    // Drawing of the layers, called by the animator.
    void setShownOffset(double offset);

signals:
    // The top layer moved (what lies beneath the screen shows while it is moved aside).
    void layersMoved();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    friend class SettingsEdgeStrip;
    QWidget* settingsScroll(std::optional<SettingsPage> page, bool interactive);
    QWidget* listContent(QWidget* column, bool interactive);
    void rebuildLayers();
    void applySearch();
    void placeLayers();

    SettingsViewFields m_fields;
    std::unique_ptr<SettingsLayerAnimator> m_animator;
    std::unique_ptr<BackSwipeController> m_swipe;
    std::optional<SettingsPage> m_shownPage;
    // The page the layers were built for.
    std::optional<SettingsPage> m_layersPage;
    QString m_searchText;
    QString m_searchWords;  // what the search field was last read with
    double m_shownOffset = 0;
    bool m_isConfirmingReset = false;
    QString m_demoResultMessage;
    QPointer<QWidget> m_underlay;
    QPointer<QWidget> m_top;
    QWidget* m_shadow = nullptr;
    QWidget* m_edge = nullptr;
    // The interactive list's rows, one per page, and the empty-result view.
    QList<QPair<SettingsPage, QWidget*>> m_rows;
    QPointer<QWidget> m_noResults;
    QPointer<SearchBar> m_search;
    ResetConfirmer m_confirmReset;
    MessagePresenter m_presentMessage;
    std::function<void(SettingsPage, QWidget*)> m_pageBuilt;
};
