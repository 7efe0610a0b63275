#include "shell/content_view.h"

#include <QApplication>
#include <QBackingStore>
#include <QHBoxLayout>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTimer>

#include "builder/views/algorithm_explanation_view.h"
#include "builder/views/schedule_building_view.h"
#include "builder/views/schedule_options_view.h"
#include "catalog/app_theme.h"
#include "catalog/time_exclusion.h"
#include "kit/focus_order.h"
#include "kit/live_status.h"
#include "settings/views/settings_view.h"
#include "shell/confetti.h"
#include "shell/nav_controls.h"
#include "shell/navigation_tabs.h"
#include "shell/planner_controller.h"
#include "shell/planner_home.h"
#include "shell/startup_work.h"
#include "shell/slide_stack.h"

namespace {

// The settings layer: a copy of the screen under the settings (the course picker or the planner
// home), not interactive and hidden from assistive technology, with the settings screen sliding
// in above it. The copy is what shows beside the settings while they move aside.
class SettingsLayer : public QWidget {
public:
    SettingsLayer(HostedScreen underlay, HostedScreen settings) : m_underlay(underlay), m_settings(settings)
    {
        setObjectName(QStringLiteral("settingsLayer"));
        // Its paint covers it whole: what lies beneath is not painted first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        underlay.widget->setParent(this);
        underlay.widget->setObjectName(QStringLiteral("settingsUnderlay"));
        underlay.widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        underlay.widget->setFocusPolicy(Qt::NoFocus);
        for (QWidget* child : underlay.widget->findChildren<QWidget*>())
            child->setFocusPolicy(Qt::NoFocus);
        settings.widget->setParent(this);
        settings.widget->raise();
        // The copy shows only while the settings move aside (sliding in, or swiped back); covered,
        // it is hidden, so that neither Tab nor a screen reader reaches it.
        underlay.widget->hide();
        if (auto* view = qobject_cast<SettingsView*>(settings.widget))
            connect(view, &SettingsView::layersMoved, this, [this] { placeUnderlay(); });
        // While it shows beside the moving settings, the keyboard that lands on it goes back up.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && m_underlay.widget->isAncestorOf(now))
                FocusOrder::place(FocusOrder::firstNamedTabStop(m_settings.widget));
        });
    }
    void refresh()
    {
        if (m_underlay.refresh)
            m_underlay.refresh();
        if (m_settings.refresh)
            m_settings.refresh();
    }
    void slideIn(const platform::Motion* motion)
    {
        if (!motion)
            return;
        auto* slide = new QPropertyAnimation(m_settings.widget, "pos", m_settings.widget);
        m_slide = slide;
        slide->setDuration(motion->durationMs);
        slide->setEasingCurve(motion->curve);
        slide->setStartValue(QPoint(width(), 0));
        slide->setEndValue(QPoint(0, 0));
        connect(slide, &QVariantAnimation::valueChanged, this, [this] { placeUnderlay(); });
        connect(slide, &QAbstractAnimation::finished, this, [this] {
            m_picture = {};
            update();
            placeUnderlay();
        });
        // Nothing has been painted since the layer took the place of the screen it copies: the
        // window still holds that screen's pixels where the layer stands, and they are the picture,
        // at the cost of a copy instead of painting the whole copy once more.
        m_picture = shownPixels();
        slide->start(QAbstractAnimation::DeleteWhenStopped);
        placeUnderlay();
    }
    QWidget* settingsScreen() const { return m_settings.widget; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_underlay.widget->setGeometry(rect());
        m_settings.widget->resize(size());
        if (m_slide)
            placeUnderlay();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme_canvas());
        if (showsPicture())
            painter.drawPixmap(0, 0, m_picture);
    }

private:
    void placeUnderlay()
    {
        // On a settings page, the settings' own list lies between the page and the copy.
        auto* view = qobject_cast<SettingsView*>(m_settings.widget);
        bool uncovered = m_settings.widget->pos() != QPoint(0, 0)
                         || (view && view->shownOffset() != 0 && !view->shownPage());
        // Sliding in, the copy is drawn as a picture, taken while it stays hidden: shown, each of
        // its widgets would be told to a screen reader as showing and then as hidden again, though
        // the copy is never more than a picture beneath the settings.
        if (uncovered && m_slide) {
            if (!showsPicture() && m_underlay.widget->size() == size()) {
                m_picture = m_underlay.widget->grab();
                update();
            }
            if (showsPicture())
                uncovered = false;
        }
        if (m_underlay.widget->isHidden() == uncovered)
            m_underlay.widget->setVisible(uncovered);
    }
    // What the window last painted where this layer stands; null where its backing store keeps
    // no image of it (the copy is then painted into a picture of its own).
    QPixmap shownPixels() const
    {
        QBackingStore* store = window()->isVisible() ? window()->backingStore() : nullptr;
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return {};
        const auto* image = static_cast<const QImage*>(device);
        const qreal ratio = image->devicePixelRatio();
        if (!qFuzzyCompare(ratio, devicePixelRatioF()))
            return {};
        // In the image's own pixels; at a ratio that puts the layer's edges between pixels, none.
        const QRectF exact(QPointF(mapTo(window(), QPoint(0, 0))) * ratio, QSizeF(size()) * ratio);
        const QRect pixels = exact.toRect();
        if (QRectF(pixels) != exact || !image->rect().contains(pixels))
            return {};
        QPixmap picture = QPixmap::fromImage(image->copy(pixels));
        picture.setDevicePixelRatio(ratio);
        return picture;
    }
    bool showsPicture() const
    {
        return !m_picture.isNull() && m_picture.deviceIndependentSize().toSize() == size();
    }
    static QColor AppTheme_canvas() { return AppPalette::canvas(); }
    QPixmap m_picture;
    QPointer<QPropertyAnimation> m_slide;
    HostedScreen m_underlay;
    HostedScreen m_settings;
};

// The screen layer's own canvas, so a sliding screen never shows through to nothing.
class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::canvas()); }
};

AlgorithmExplanationFields explanationFields(PlannerController& planner)
{
    using namespace PlannerSettings;
    const ScheduleRankingPreferences ranking = planner.rankingPreferences();
    AlgorithmExplanationFields f;
    f.rankingEnabled = ranking.isEnabled;
    f.balanceWeight = ranking.distributionWeight;
    f.professorWeight = ranking.professorRatingWeight;
    const PreferredClassTime preferred = planner.preferredClassTime();
    if (preferred == PreferredClassTime::morning) {
        f.preferredTimeName = QStringLiteral("Morning");
        f.preferredTimeStartMinutes = int(ranking.morningStartMinutes);
        f.preferredTimeEndMinutes = int(ranking.morningEndMinutes);
    } else if (preferred == PreferredClassTime::afternoon) {
        f.preferredTimeName = QStringLiteral("Afternoon");
        f.preferredTimeStartMinutes = int(ranking.afternoonStartMinutes);
        f.preferredTimeEndMinutes = int(ranking.afternoonEndMinutes);
    }
    f.timeWeight = preferred == PreferredClassTime::none ? 0 : ranking.timePreferenceWeight;
    f.penalizesLowRatedProfessors = ranking.penalizesLowRatedProfessors;
    f.highlightsLowRatedProfessors = read(planner.store(), highlightLowRatedProfessors);
    f.lowRatingThreshold = ranking.lowProfessorRatingThreshold;
    PlannerController* p = &planner;
    f.onBack = [p] { p->closeAlgorithmExplanation(); };
    return f;
}

struct OptionsArguments {
    QList<TimeExclusion> exclusions;
    bool showsRanking;
    PreferredClassTime preferred;
    bool penalizes;
    bool highlights;
    bool dims;
};

OptionsArguments optionsArguments(PlannerController& planner)
{
    using namespace PlannerSettings;
    platform::UserDefaults& store = planner.store();
    OptionsArguments a;
    a.exclusions = read(store, displayBlockedTimes) ? TimeExclusion::decode(read(store, classTimeExclusions))
                                                    : QList<TimeExclusion>{};
    a.showsRanking = read(store, rankScheduleOptions);
    a.preferred = planner.rankingPreferences().timePreferenceWeight > 0 ? planner.preferredClassTime()
                                                                       : PreferredClassTime::none;
    a.penalizes = read(store, penalizeLowRatedProfessors);
    a.highlights = read(store, highlightLowRatedProfessors);
    a.dims = read(store, dimInactiveHalfTermCourses);
    return a;
}

}  // namespace

ContentView::ContentView(PlannerController& planner, QWidget* parent) : ContentView(planner, PlannerLayout{}, parent)
{
}

ContentView::ContentView(PlannerController& planner, PlannerLayout layout, QWidget* parent)
    : QWidget(parent), m_planner(planner), m_layout(layout)
{
    setObjectName(QStringLiteral("contentView"));
    // Every widget here that fills its whole rectangle with the canvas says so: the window then
    // paints each pixel of a new screen once, instead of once for every canvas stacked over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!(layout == PlannerLayout{}))
        setPlannerLayout(this, layout);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    PlannerController* p = &m_planner;
    m_sidebar = new PlannerSidebar([p](SchedulePage page) { PlannerNavigation::showPlannerPage(*p, page); },
                                   [p] { p->openSettings(); });
    row->addWidget(m_sidebar);
    m_columnHost = new QWidget;
    m_columnHost->setObjectName(QStringLiteral("columnHost"));
    m_columnHost->installEventFilter(this);
    row->addWidget(m_columnHost, 1);
    m_column = new CanvasWidget(m_columnHost);
    m_column->setObjectName(QStringLiteral("plannerColumn"));
    m_stack = new SlideStack(m_column);
    m_confetti = new ConfettiBurstView(m_column);
    m_confetti->raise();
    // Where the kept pages wait between visits: hidden, never laid out.
    auto* keptPages = new QWidget(m_column);
    keptPages->setObjectName(QStringLiteral("keptPages"));
    keptPages->hide();
    m_keptPages = new PageKeeper(m_planner, keptPages);

    connect(&m_planner, &PlannerController::stateChanged, this, [this](PlannerAnimation a) { render(a); });
    connect(&m_planner.store(), &platform::UserDefaults::changed, this, [this] {
        dropSpareSettings();
        scheduleRender();
    });
    // Well after a screen has settled (its slide and the work at its end), so that the spare's
    // making is a turn of its own.
    m_spareTimer = new QTimer(this);
    m_spareTimer->setSingleShot(true);
    connect(m_spareTimer, &QTimer::timeout, this, [this] {
        if (m_staleSpares.isEmpty()) {
            prepareSettingsAhead();
            return;
        }
        for (const QPointer<QWidget>& stale : std::exchange(m_staleSpares, {}))
            delete stale;
        // The new one in a turn of its own.
        m_spareTimer->start(0);
    });
    render(PlannerAnimation::none);
}

void ContentView::prepareSettingsAhead()
{
    if (m_spareSettings.widget || m_screen == PlannerScreen::settings || !isVisible())
        return;
    const PlannerState& s = m_planner.state();
    m_sparePicking = s.isPickingCourses;
    m_spareHasEvents = !s.events.isEmpty();
    m_spareSettings = buildScreen(PlannerScreen::settings);
    // Waits hidden among the kept pages, within the window, so that what it inherits does not
    // change when it is shown.
    m_spareSettings.widget->setParent(m_keptPages->holder());
}

void ContentView::dropSpareSettings()
{
    // Not deleted in the turn that made it stale (an edit's, a resize's): with the next spare's
    // making, in an idle turn.
    if (QWidget* spare = std::exchange(m_spareSettings, {}).widget)
        m_staleSpares.append(spare);
}

ContentView::~ContentView() = default;

QWidget* ContentView::screenWidget() const
{
    return m_current.widget;
}

PlannerHome* ContentView::home() const
{
    return m_screen == PlannerScreen::home ? qobject_cast<PlannerHome*>(m_current.widget) : nullptr;
}

void ContentView::setWindowLayout(PlannerLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    dropSpareSettings();
    setPlannerLayout(this, layout);
    render(PlannerAnimation::none);
}

PlannerActions ContentView::actions()
{
    PlannerActions actions = plannerActions(m_planner);
    // A page command over the settings or a course page says the page it shows (moveFocus).
    actions.showPage = [this, show = std::move(actions.showPage)](SchedulePage page) {
        const bool outer = std::exchange(m_pageCommand, true);
        show(page);
        m_pageCommand = outer;
    };
    return actions;
}

void ContentView::scheduleRender()
{
    if (m_renderPending)
        return;
    m_renderPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_renderPending)
            render(PlannerAnimation::none);
    });
}

HostedScreen ContentView::buildScreen(PlannerScreen screen)
{
    PlannerController& p = m_planner;
    const PlannerState& s = p.state();
    switch (screen) {
    case PlannerScreen::courseDetail: return makeCourseDetailScreen(p, *s.selectedCourseEvent);
    case PlannerScreen::algorithmExplanation: {
        auto* view = new AlgorithmExplanationView(explanationFields(p));
        return {view, [view, &p] { view->setFields(explanationFields(p)); }};
    }
    case PlannerScreen::settings: {
        // The spare made ahead, if it was made for what shows now; nothing it holds is out of date,
        // since any change to the stored settings drops it.
        if (m_spareSettings.widget && m_sparePicking == s.isPickingCourses
            && m_spareHasEvents == !s.events.isEmpty())
            return std::exchange(m_spareSettings, {});
        dropSpareSettings();
        // Under the settings: the picker while picking, else the planner home.
        HostedScreen underlay = s.isPickingCourses ? makeCoursePickerScreen(p) : buildHome(true);
        PlannerController* planner = &p;
        // The copy beneath hands back the page it borrowed before the home that replaces the
        // settings (in this same turn) looks for it, so that home need not make one.
        HostedScreen settings = makeSettingsScreen(p, [planner, pages = QPointer<PageKeeper>(m_keptPages)] {
            if (pages)
                pages->reclaim();
            planner->finishClosingSettings();
        });
        auto* layer = new SettingsLayer(underlay, settings);
        return {layer, [layer] { layer->refresh(); }};
    }
    case PlannerScreen::setupChoice: return makeTimetableSetupChoiceScreen(p);
    case PlannerScreen::importChoice: return makeCurrentTimetableImportChoiceScreen(p);
    case PlannerScreen::manualEntry: return makeManualTimetableEntryScreen(p);
    case PlannerScreen::screenshotImport: return makeScreenshotTimetableImportScreen(p);
    case PlannerScreen::coursePicker: return makeCoursePickerScreen(p);
    case PlannerScreen::building: {
        auto* view = new ScheduleBuildingView(int(p.selectedCourses().size()));
        return {view, [view, &p] { view->setCourseCount(int(p.selectedCourses().size())); }};
    }
    case PlannerScreen::options: {
        const OptionsArguments a = optionsArguments(p);
        PlannerController* planner = &p;
        auto* view = new ScheduleOptionsView(
            s.scheduleOptions, s.scheduleSearchWasLimited, a.exclusions, a.showsRanking, a.preferred, a.penalizes,
            a.highlights, a.dims, [planner] { planner->returnToCoursePicker(); },
            [planner](const TimetableCandidate& c) { planner->selectSchedule(c); });
        // New arguments only re-render the list when they differ (a store change elsewhere).
        auto shown = std::make_shared<QString>();
        auto refresh = [view, &p, shown] {
            const OptionsArguments now = optionsArguments(p);
            const PlannerState& st = p.state();
            QString key = QString::number(st.scheduleOptions.size()) + u'|' + QString::number(st.scheduleSearchWasLimited)
                          + u'|' + QString::number(now.exclusions.size()) + u'|' + QString::number(now.showsRanking)
                          + u'|' + QString::number(int(now.preferred)) + u'|' + QString::number(now.penalizes)
                          + u'|' + QString::number(now.highlights) + u'|' + QString::number(now.dims);
            for (const TimetableCandidate& c : st.scheduleOptions)
                key += c.id;
            for (const TimeExclusion& e : now.exclusions)
                key += e.id.toString() + QString::number(e.startMinutes) + QString::number(e.endMinutes);
            if (shown->isNull()) {
                *shown = key;
                return;
            }
            if (key == *shown)
                return;
            *shown = key;
            view->setResults(st.scheduleOptions, st.scheduleSearchWasLimited, now.exclusions, now.showsRanking,
                             now.preferred, now.penalizes, now.highlights, now.dims);
        };
        refresh();
        return {view, refresh};
    }
    case PlannerScreen::home: return buildHome(false);
    }
    return {};
}

HostedScreen ContentView::buildHome(bool copy)
{
    auto* home = new PlannerHome(m_planner, m_keptPages, copy);
    return {home, [this, home] { home->refresh(!PlannerNavigation::showsSidebar(m_layout.width, m_planner.state())); }};
}

void ContentView::render(PlannerAnimation animation)
{
    m_renderPending = false;
    const PlannerState& state = m_planner.state();
    const PlannerScreen screen = plannerScreen(state);
    const QString detailID = state.selectedCourseEvent ? state.selectedCourseEvent->id.toString() : QString();
    // Where the keyboard was before the change, to move it with the screen.
    const FocusBefore before = focusBefore();
    bool screenChanged = false;

    if (!m_hasScreen || screen != m_screen || detailID != m_detailID) {
        screenChanged = m_hasScreen;
        const platform::Transition& removal = screenTransition(m_screen, state);
        const platform::Transition& insertion = screenTransition(screen, state);
        HostedScreen next = buildScreen(screen);
        if (next.refresh)
            next.refresh();
        // Opening the settings swaps in the layer at once (its copy looks like what was shown)
        // and slides the settings screen over it; closing them through their own exit is
        // immediate as well.
        const bool intoSettings = screen == PlannerScreen::settings && m_hasScreen;
        const platform::Motion* motion = intoSettings ? nullptr : motionFor(animation);
        m_stack->setScreen(next.widget, insertion, removal, m_hasScreen ? motion : nullptr);
        if (intoSettings)
            static_cast<SettingsLayer*>(next.widget)->slideIn(motionFor(animation));
        m_current = next;
        m_screen = screen;
        m_detailID = detailID;
        m_hasScreen = true;
    } else if (m_current.refresh) {
        // A page key pressed inside the page: the keyboard leaves it before it hides, or Qt hands
        // the focus on to the next control in the window (the sidebar's first item), which a
        // screen reader would name before the page the key went to.
        if (before.inPage && m_screen == PlannerScreen::home && state.page != m_focusPage)
            before.focus->clearFocus();
        m_current.refresh();
    }

    m_sidebar->setVisible(PlannerNavigation::showsSidebar(m_layout.width, state));
    placeColumn();
    moveFocus(before, screenChanged);
    // Once the keyboard has left the sidebar item of the page left: a screen reader reads the
    // focused control again when its checked state changes, and would name the old page first.
    m_sidebar->setValues(state.page, state.isShowingSettings, m_planner.selectedCourses().size());
    m_confetti->setTrigger(state.confettiTrigger);
    m_confetti->raise();

    if (state.showsNotificationPermissionAlert && !m_alertOpen) {
        m_alertOpen = true;
        QTimer::singleShot(0, this, [this] {
            QMessageBox box(QMessageBox::NoIcon, tr("Notifications are turned off"),
                            tr("Allow notifications for TamberCourseOptimizer in the Settings app to receive class "
                               "reminders."),
                            QMessageBox::NoButton, this);
            box.addButton(tr("OK"), QMessageBox::RejectRole);
            box.exec();
            m_alertOpen = false;
            m_planner.mutate(PlannerAnimation::none, [](PlannerState& s) { s.showsNotificationPermissionAlert = false; });
        });
    }
    if (state.editingCalendarTodo && !m_editorOpen) {
        m_editorOpen = true;
        QTimer::singleShot(0, this, [this] {
            if (const std::optional<TodoItem> item = m_planner.state().editingCalendarTodo)
                presentCalendarTodoEditor(this, m_planner, *item);
            m_editorOpen = false;
            m_planner.mutate(PlannerAnimation::none, [](PlannerState& s) { s.editingCalendarTodo.reset(); });
        });
    }
    if (m_onActionsChanged)
        m_onActionsChanged();
    if (m_screen == PlannerScreen::settings)
        m_spareTimer->stop();
    else if (!m_spareSettings.widget)
        // Counted from the start's first frame at the earliest: a slow first frame is not made
        // slower still by a spare made before it.
        StartupWork::runWith(StartupWork::holding(), m_spareTimer, [timer = m_spareTimer] { timer->start(500); });
}

void ContentView::placeColumn()
{
    const QSize host = m_columnHost->size();
    const int width = PlannerNavigation::plannerColumnWidth(m_planner.state(), host.width());
    const QRect geometry((host.width() - width) / 2, 0, width, host.height());
    if (m_column->geometry() != geometry)
        m_column->setGeometry(geometry);
    m_stack->setGeometry(m_column->rect());
    m_confetti->setGeometry(m_column->rect());
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppPalette::canvas());
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    // The column host is sized by the layout after this widget's own resize.
    if (watched == m_columnHost && event->type() == QEvent::Resize)
        placeColumn();
    return QWidget::eventFilter(watched, event);
}

ContentView::FocusBefore ContentView::focusBefore() const
{
    FocusBefore out;
    out.screen = m_screen;
    out.page = m_focusPage;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return out;
    out.focus = focus;
    out.inScreen = m_current.widget && m_current.widget->isAncestorOf(focus);
    out.inSidebar = m_sidebar->isAncestorOf(focus);
    if (PlannerHome* shown = home(); shown && shown->pageContent())
        out.inPage = shown->pageContent()->isAncestorOf(focus);
    return out;
}

namespace {

bool isOverlay(PlannerScreen s)
{
    return s == PlannerScreen::courseDetail || s == PlannerScreen::algorithmExplanation || s == PlannerScreen::settings;
}

bool isFlowStep(PlannerScreen s)
{
    return int(s) >= int(PlannerScreen::setupChoice) && int(s) <= int(PlannerScreen::options);
}

// Closing an overlay uncovers what it was opened over; a step back in the set-up flow returns
// to the step before.
bool movesBack(PlannerScreen from, PlannerScreen to, const PlannerState& state)
{
    if (isOverlay(from))
        return int(to) > int(from);
    return isFlowStep(from) && isFlowStep(to) && !state.setupFlowMovesForward;
}

// The first named Tab stop of `area`; on a screen without one (a progress screen), the first
// element with a name of its own, which takes the focus from the screen but not from Tab.
QWidget* firstFocus(QWidget* area)
{
    if (QWidget* stop = FocusOrder::firstNamedTabStop(area))
        return stop;
    if (!area || !area->isVisible())
        return nullptr;
    for (QWidget* w : area->findChildren<QWidget*>())
        if (w->isVisible() && !w->accessibleName().isEmpty()) {
            if (w->focusPolicy() == Qt::NoFocus)
                w->setFocusPolicy(Qt::ClickFocus);
            return w;
        }
    return nullptr;
}

}  // namespace

QWidget* ContentView::firstControl() const
{
    // A page without controls (the map) leaves it to the home's first.
    if (PlannerHome* shown = home())
        if (QWidget* control = FocusOrder::firstNamedTabStop(shown->pageContent()))
            return control;
    // The settings themselves, never the copy beneath them: while they slide in it shows, and
    // the page it borrowed still takes Tab.
    if (m_screen == PlannerScreen::settings)
        return firstFocus(static_cast<SettingsLayer*>(m_current.widget)->settingsScreen());
    return firstFocus(m_current.widget);
}

void ContentView::moveFocus(const FocusBefore& before, bool screenChanged)
{
    const PlannerState& state = m_planner.state();
    const bool pageChanged = m_screen == PlannerScreen::home && state.page != m_focusPage;
    m_focusPage = state.page;
    if (!isVisible() || !m_current.widget)
        return;
    if (screenChanged) {
        // What had the keyboard on the screen left is where it returns when that screen is back.
        if (before.focus && (before.inScreen || before.inSidebar))
            m_openers[before.screen] = {FocusOrder::mark(before.focus), before.page};
        QWidget* target = nullptr;
        if (m_pageCommand && m_screen == PlannerScreen::home) {
            // A page command over the settings or a course page goes on from where the keyboard
            // was before they opened: from the sidebar to the new page's item, which names it;
            // from anywhere else to the page's first control, read with the page's name.
            const auto opener = m_openers.constFind(PlannerScreen::home);
            if (QWidget* from = opener != m_openers.cend() ? FocusOrder::find(opener->mark, m_sidebar) : nullptr)
                target = pageItem(state.page, from);
            if (!target) {
                target = firstControl();
                if (target)
                    readWithFocus(target, tr("%1 page").arg(rawValue(state.page)));
            }
        } else if (movesBack(before.screen, m_screen, state)) {
            const auto opener = m_openers.constFind(m_screen);
            if (opener != m_openers.cend() && (m_screen != PlannerScreen::home || opener->page == state.page)) {
                target = FocusOrder::find(opener->mark, m_current.widget);
                if (!target)
                    target = FocusOrder::find(opener->mark, m_sidebar);
            }
        }
        FocusOrder::place(target ? target : firstControl());
        return;
    }
    if (!pageChanged)
        return;
    // A page change from inside the page left: the new page's first control, read with the page's
    // name, as its item in the sidebar would say it.
    if (!before.focus || before.inPage || !before.focus->isVisible()) {
        QWidget* first = firstControl();
        if (before.inPage)
            readWithFocus(first, tr("%1 page").arg(rawValue(state.page)));
        FocusOrder::place(first);
        return;
    }
    // From outside the page (the sidebar, the header's settings button, a page picker): the
    // control that names the new page, so that a screen reader says where the key went.
    if (QWidget* item = pageItem(state.page, before.focus); item && before.focus != item)
        FocusOrder::place(item);
}

QWidget* ContentView::pageItem(SchedulePage page, QWidget* near) const
{
    // The segment of the picker the keyboard was on, while it shows.
    if (PlannerHome* shown = home())
        for (PagePicker* picker : {shown->schedulePicker(), shown->taskPicker()})
            if (picker && picker->isVisible() && near && picker->isAncestorOf(near))
                if (QWidget* segment = picker->segment(page); segment && segment->isVisible())
                    return segment;
    if (m_sidebar->isVisible())
        if (QWidget* item = m_sidebar->pageButton(page); item && item->isVisible())
            return item;
    if (PlannerHome* shown = home(); shown && shown->navigationBar() && shown->navigationBar()->isVisible())
        if (QWidget* tab = shown->navigationBar()->tabButton(primaryTab(page)); tab && tab->isVisible())
            return tab;
    return nullptr;
}
