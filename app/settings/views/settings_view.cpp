#include "settings/views/settings_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "kit/focus_order.h"
#include "kit/form_controls.h"
#include "kit/live_status.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "settings/model/reminder_settings.h"
#include "setup/setup_choice_views.h"
#include "setup/timetable_setup_option_card.h"

using platform::FontWeight;

// Moves the top layer for the back-swipe rule.
class SettingsLayerAnimator : public BackSwipeAnimator {
public:
    explicit SettingsLayerAnimator(SettingsView* view) : m_view(view)
    {
        m_animation.setStartValue(0.0);
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, view,
                         [this](const QVariant& v) { m_view->setShownOffset(v.toDouble()); });
        QObject::connect(&m_animation, &QVariantAnimation::finished, view, [this] {
            if (auto done = std::exchange(m_completion, {}))
                done();
        });
    }
    void jump(double offset) override
    {
        m_completion = {};
        m_animation.stop();
        m_view->setShownOffset(offset);
    }
    void animate(double target, const platform::Motion& motion, std::function<void()> completion) override
    {
        m_completion = {};
        m_animation.stop();
        m_completion = std::move(completion);
        m_animation.setStartValue(m_view->shownOffset());
        m_animation.setEndValue(target);
        m_animation.setEasingCurve(motion.curve);
        m_animation.setDuration(std::max(1, motion.durationMs));
        m_animation.start();
    }

private:
    SettingsView* m_view;
    QVariantAnimation m_animation;
    std::function<void()> m_completion;
};

// The shadow the moving layer casts on what it uncovers: a soft band left of its edge.
class SettingsLayerShadow : public QWidget {
public:
    using QWidget::QWidget;
    double opacity = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (opacity <= 0)
            return;
        QPainter p(this);
        QLinearGradient g(width(), 0, 0, 0);
        g.setColorAt(0, platform::srgb(0, 0, 0, opacity));
        g.setColorAt(1, platform::srgb(0, 0, 0, 0));
        p.fillRect(rect(), g);
    }
};

// The 24-point strip along the leading edge that turns mouse drags into the back swipe. Its
// top part lets clicks through to the header (it is placed below it).
class SettingsEdgeStrip : public QWidget {
public:
    explicit SettingsEdgeStrip(SettingsView* view) : QWidget(view), m_view(view)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_start = e->position();
        m_pressed = true;
        m_reported = false;
        m_clock.start();
        m_samples.clear();
        m_samples.append({0, QPointF()});
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_pressed)
            return;
        const QPointF translation = e->position() - m_start;
        m_samples.append({m_clock.elapsed(), translation});
        while (m_samples.size() > 2 && m_clock.elapsed() - m_samples.first().first > 100)
            m_samples.removeFirst();
        if (!m_reported && !BackSwipeController::reachesMinimumDistance(translation))
            return;
        m_reported = true;
        m_view->backSwipe().dragChanged(translation, m_view->width());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_pressed)
            return;
        m_pressed = false;
        if (!m_reported)
            return;
        const QPointF translation = e->position() - m_start;
        QPointF velocity;
        const auto& first = m_samples.first();
        const double seconds = (m_clock.elapsed() - first.first) / 1000.0;
        if (seconds > 0.001)
            velocity = (translation - first.second) / seconds;
        m_view->backSwipe().dragEnded(translation, BackSwipeController::predictedEndTranslation(translation, velocity),
                                      m_view->width());
    }

private:
    SettingsView* m_view;
    QPointF m_start;
    bool m_pressed = false;
    bool m_reported = false;
    QElapsedTimer m_clock;
    QList<QPair<qint64, QPointF>> m_samples;
};

namespace {

// The untrimmed text in curly quotes, as the empty-result title shows it.
QString noResultsTitle(const QString& text)
{
    return SettingsView::tr("No Results for \u201C%1\u201D").arg(text);
}

QString settingsSearchCountText(qsizetype found)
{
    return found == 1 ? SettingsView::tr("1 page found") : SettingsView::tr("%1 pages found").arg(found);
}

}  // namespace

SettingsView::SettingsView(SettingsViewFields fields, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)), m_animator(std::make_unique<SettingsLayerAnimator>(this))
{
    setObjectName(QStringLiteral("settingsView"));
    m_swipe = std::make_unique<BackSwipeController>(
        BackSwipeController::Actions{
            [this] { return m_shownPage.has_value(); },
            [this] {
                m_fields.selectedPage.set(std::nullopt);
                if (m_shownPage) {
                    m_shownPage.reset();
                    rebuildLayers();
                }
            },
            [this] {
                if (m_fields.onClose)
                    m_fields.onClose();
            }},
        *m_animator);
    // Escape is the keyboard form of the back button, wherever the focus is in the window; on the
    // list, a search in progress is cleared first and the next Escape goes back.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_search && m_search->isVisible() && !m_search->text().isEmpty()) {
            m_search->setText(QString());
            return;
        }
        completeDismiss();
    });
    m_confirmReset = [](QWidget* parent) {
        QMessageBox box(QMessageBox::Warning, tr("Reset your timetable?"),
                        tr("Reset your timetable?"), QMessageBox::NoButton, parent);
        box.setInformativeText(tr("This clears selected courses and generated meetings, then restores the default "
                                  "calendar and sleep-time preferences."));
        QPushButton* reset = box.addButton(tr("Reset timetable"), QMessageBox::DestructiveRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        return box.clickedButton() == reset;
    };
    // One alert, open without blocking: a demonstration that ends while it shows replaces its text.
    m_presentMessage = [box = QPointer<QMessageBox>()](QWidget* parent, const QString& message) mutable {
        if (!box) {
            box = new QMessageBox(QMessageBox::Information, ReminderSettings::demoAlertTitle(),
                                  ReminderSettings::demoAlertTitle(), QMessageBox::NoButton, parent);
            box->setTextFormat(Qt::PlainText);
            box->addButton(tr("OK"), QMessageBox::RejectRole);
            box->setWindowModality(Qt::WindowModal);
            box->setAttribute(Qt::WA_DeleteOnClose);
        }
        box->setInformativeText(message);
        if (!box->isVisible())
            box->open();
    };

    m_shadow = new SettingsLayerShadow(this);
    m_shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_edge = new SettingsEdgeStrip(this);
    m_edge->setObjectName(QStringLiteral("settingsEdgeStrip"));
    m_shownPage = m_fields.selectedPage.value();
    rebuildLayers();
    // Another writer of the open page (the planner closing or opening one) is followed.
    m_fields.selectedPage.onChanged(this, [this] {
        const std::optional<SettingsPage> page = m_fields.selectedPage.value();
        if (page != m_shownPage && !m_swipe->isDismissing()) {
            m_shownPage = page;
            rebuildLayers();
        }
    });
    repaintOnThemeChange(this);
    onThemeChange(this, [this] { update(); });
}

SettingsView::~SettingsView() = default;

void SettingsView::openPage(SettingsPage page)
{
    if (m_swipe->isDismissing())
        return;
    m_shownPage = page;
    m_fields.selectedPage.set(page);
    rebuildLayers();
}

void SettingsView::completeDismiss()
{
    m_swipe->completeDismiss(width());
}

void SettingsView::requestReset()
{
    if (m_isConfirmingReset)
        return;
    m_isConfirmingReset = true;
    const bool confirmed = m_confirmReset && m_confirmReset(this);
    m_isConfirmingReset = false;
    if (confirmed && m_fields.onReset)
        m_fields.onReset();
}

namespace {

// Holds copies of what it needs, so closing the screen does not stop it; only the answer is
// dropped when the screen has gone.
QCoro::Task<> runDemo(QPointer<SettingsView> view,
                      std::function<QCoro::Task<bool>(ReminderDemoKind, QList<ScheduledCourseChoice>, QList<TodoItem>)> send,
                      ReminderDemoKind kind, QList<ScheduledCourseChoice> choices, QList<TodoItem> items)
{
    bool scheduled = false;
    if (send)
        scheduled = co_await send(kind, std::move(choices), std::move(items));
    if (view)
        view->showDemoResult(ReminderSettings::demoResultMessage(scheduled));
}

}  // namespace

void SettingsView::sendDemo(ReminderDemoKind kind)
{
    runDemo(this, m_fields.sendReminderDemo, kind, m_fields.scheduleChoices, m_fields.todoItems.value());
}

void SettingsView::showDemoResult(const QString& message)
{
    m_demoResultMessage = message;
    if (m_presentMessage)
        m_presentMessage(this, message);
}

void SettingsView::setShownOffset(double offset)
{
    m_shownOffset = offset;
    placeLayers();
}

void SettingsView::resizeEvent(QResizeEvent*)
{
    placeLayers();
}

void SettingsView::paintEvent(QPaintEvent*)
{
    // Transparent: on the list, the moving layer uncovers the planner drawn beneath the screen.
}

void SettingsView::placeLayers()
{
    const int w = width();
    const int h = height();
    const int x = qRound(m_shownOffset);
    if (m_underlay) {
        m_underlay->setGeometry(0, 0, w, h);
        // The list beneath an open page shows only while the page is moved aside: covered, it
        // would still take Tab and be read out.
        m_underlay->setVisible(x != 0);
    }
    if (m_top)
        m_top->setGeometry(x, 0, w, h);
    // At rest the top layer, which fills its canvas, hides all of the screen: said so, the window
    // no longer paints the planner beneath the settings again with every frame that moves or
    // redraws them (a full agenda's rows, each time). Moved aside, it uncovers what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, m_top && x == 0);
    auto* shadow = static_cast<SettingsLayerShadow*>(m_shadow);
    shadow->opacity = BackSwipeController::shadowOpacity(m_shownOffset);
    // Radius 18 reaching left of the edge, shifted 8 points further left.
    shadow->setGeometry(x - 26, 0, 26, h);
    shadow->setVisible(shadow->opacity > 0);
    shadow->update();
    emit layersMoved();
    m_edge->setGeometry(0, int(BackSwipeController::kPassThroughHeight), int(BackSwipeController::kEdgeStripWidth),
                        std::max(0, h - int(BackSwipeController::kPassThroughHeight)));
    m_edge->raise();
}

void SettingsView::rebuildLayers()
{
    // The keyboard moves with the screen when it was on it (or nowhere).
    QWidget* focus = QApplication::focusWidget();
    const bool movesFocus = isVisible() && (!focus || isAncestorOf(focus));
    const std::optional<SettingsPage> left = std::exchange(m_layersPage, m_shownPage);
    // The keyboard leaves the layer before it hides, or Qt hands it on to the next control of the
    // window (the sidebar's first item), which a screen reader would say before the page.
    if (movesFocus && focus && isAncestorOf(focus))
        focus->clearFocus();
    for (QPointer<QWidget>* layer : {&m_underlay, &m_top})
        if (QWidget* gone = layer->data()) {
            gone->hide();
            gone->deleteLater();
            *layer = nullptr;
        }
    m_rows.clear();
    m_noResults = nullptr;
    m_search = nullptr;
    if (m_shownPage) {
        m_underlay = settingsScroll(std::nullopt, false);
        m_underlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_top = settingsScroll(m_shownPage, true);
    m_top->show();
    m_shadow->raise();
    m_top->raise();
    placeLayers();
    if (!movesFocus)
        return;
    // Back on the list: the row of the page just left; on a page: its first control.
    QWidget* target = nullptr;
    if (!m_shownPage && left)
        for (const auto& [page, row] : std::as_const(m_rows))
            if (page == *left && FocusOrder::isTabStop(row))
                target = row;
    if (!target && m_search && m_search->isVisible())
        target = m_search->field();
    if (!target)
        target = FocusOrder::firstNamedTabStop(m_top);
    // A page just opened is named where the keyboard lands on it.
    if (m_shownPage && m_shownPage != left)
        readWithFocus(target, tr("%1 page").arg(SettingsPages::rawValue(*m_shownPage)));
    FocusOrder::place(target);
}

QWidget* SettingsView::settingsScroll(std::optional<SettingsPage> page, bool interactive)
{
    auto* layer = new QWidget(this);
    layer->setObjectName(interactive ? QStringLiteral("settingsTopLayer") : QStringLiteral("settingsListUnderlay"));
    layer->setAutoFillBackground(false);
    auto* layerLayout = new QVBoxLayout(layer);
    layerLayout->setContentsMargins(0, 0, 0, 0);
    auto* content = new CardColumn(&AppPalette::canvas, TimetableSetupOptionCard::kCornerRadius, &AppPalette::card,
                                   TimetableSetupOptionCard::shadow());
    auto* scroll = makePageScrollArea(content);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    layerLayout->addWidget(scroll);
    // The layer paints its canvas itself so nothing beneath shows through while it moves.
    layer->setAttribute(Qt::WA_StyledBackground, false);
    QPalette pal = layer->palette();
    layer->setAutoFillBackground(true);
    pal.setColor(QPalette::Window, AppPalette::canvas());
    layer->setPalette(pal);
    onThemeChange(layer, [layer] {
        QPalette p = layer->palette();
        p.setColor(QPalette::Window, AppPalette::canvas());
        layer->setPalette(p);
    });

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 32);
    column->setSpacing(16);

    // Header: back button, centred title, and an empty box that keeps the title centred.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 18, 0, 12);
    auto* back = new CircleSymbolButton(QStringLiteral("chevron.left"), 16, &AppPalette::ink, &AppPalette::card, 44);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(page ? tr("Back to settings") : tr("Close settings"));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QAbstractButton::clicked, this, [this] { completeDismiss(); });
    auto* title = new ThemedLabel(page ? SettingsPages::rawValue(*page) : tr("Settings"),
                                  roundedTextFont(18, FontWeight::Bold), &AppPalette::ink);
    title->setObjectName(QStringLiteral("settingsTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto* balance = new QWidget;
    balance->setFixedSize(44, 44);
    header->addWidget(back);
    header->addStretch(1);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(balance);
    column->addLayout(header);

    if (!page) {
        listContent(content, interactive);
        column->addStretch(1);
        return layer;
    }
    auto* subtitle = new ThemedLabel(SettingsPages::subtitle(*page), roundedTextFont(15, FontWeight::Medium),
                                     &AppPalette::secondaryInk, true);
    subtitle->setObjectName(QStringLiteral("settingsPageSubtitle"));
    column->addWidget(subtitle);
    if (QWidget* body = pageContent(*page)) {
        column->addWidget(body);
        if (m_pageBuilt)
            m_pageBuilt(*page, body);
    }
    column->addStretch(1);
    return layer;
}

QWidget* SettingsView::listContent(QWidget* content, bool interactive)
{
    auto* column = static_cast<QVBoxLayout*>(content->layout());
    auto* cards = static_cast<CardColumn*>(content);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(8);
    heading->setContentsMargins(0, 0, 0, 12);
    heading->addWidget(new ThemedLabel(tr("Make it yours"), roundedTextFont(29, FontWeight::Bold), &AppPalette::ink, true));
    heading->addWidget(new ThemedLabel(tr("Choose a category. Preferences are saved automatically."),
                                       roundedTextFont(15, FontWeight::Medium), &AppPalette::secondaryInk, true));
    column->addLayout(heading);

    auto* search = new SearchBar(tr("Search settings"), 15);
    search->setObjectName(QStringLiteral("settingsSearch"));
    search->clearButton()->setAccessibleName(tr("Clear settings search"));
    search->field()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    search->setText(m_searchText);
    column->addWidget(search);

    QList<QPair<SettingsPage, QWidget*>> rows;
    for (const SettingsPage page : SettingsPages::allCases()) {
        CardButton* row = makeSetupOptionButton(SettingsPages::rawValue(page), SettingsPages::subtitle(page),
                                                SettingsPages::systemImage(page), &AppPalette::accent, QString(),
                                                [this, page] { openPage(page); });
        row->setObjectName(QStringLiteral("settingsRow.") + SettingsPages::rawValue(page));
        column->addWidget(row);
        cards->addCard(row);
        rows.append({page, row});
    }

    // The platform's "no results" view for a search: a magnifier, the query and a hint.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("settingsNoResults"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 24, 0, 24);
    emptyColumn->setSpacing(8);
    auto* glass = new SymbolBadge(QStringLiteral("magnifyingglass"), 40, &AppPalette::secondaryInk, QSize(56, 56));
    emptyColumn->addWidget(glass, 0, Qt::AlignHCenter);
    auto* emptyTitle = new ThemedLabel(QString(), roundedTextFont(20, FontWeight::Bold), &AppPalette::ink, true);
    emptyTitle->setObjectName(QStringLiteral("settingsNoResultsTitle"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    auto* hint = new ThemedLabel(tr("Check the spelling or try a new search."), roundedTextFont(14, FontWeight::Medium),
                                 &AppPalette::secondaryInk, true);
    hint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(hint);
    column->addWidget(empty);

    const auto apply = [rows, empty, emptyTitle](const QString& text) {
        const QList<SettingsPage> matching = SettingsPages::matchingPages(text);
        for (const auto& [page, row] : rows)
            row->setVisible(matching.contains(page));
        empty->setVisible(matching.isEmpty());
        if (matching.isEmpty())
            emptyTitle->setText(noResultsTitle(text));
        return matching.size();
    };
    apply(m_searchText);
    if (interactive) {
        m_rows = rows;
        m_noResults = empty;
        m_search = search;
        connect(search, &SearchBar::textChanged, this, [this, apply, content, search, emptyTitle](const QString& text) {
            m_searchText = text;
            const qsizetype found = apply(text);
            content->update();
            // What the search found is read with the field the keyboard stays in, when it
            // changes: a count of pages, or the empty result's title.
            const QString words = text.trimmed().isEmpty() ? QString()
                                  : found == 0             ? emptyTitle->text()
                                                           : settingsSearchCountText(found);
            if (words != m_searchWords) {
                m_searchWords = words;
                readWithFocus(search->field(), words);
            }
        });
    } else {
        search->setEnabled(true);
    }
    return content;
}
