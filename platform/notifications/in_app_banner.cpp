/*
 * Shows a notification as a small frameless window of the application, one at a time: show()
 * closes the banner before it, then builds and raises the new one. The constructor measures and
 * places the window, starts the countdown that closes it and filters the whole application's
 * events, so that F6 can hand it the keyboard. While it holds the keyboard the countdown rests,
 * and closing it then gives the focus back.
 */
#include "platform/notifications/in_app_banner.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QToolButton>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace platform {

// A guarded pointer, because a banner deletes itself on closing: it turns null then instead of
// dangling.
QPointer<InAppBanner> InAppBanner::s_current;

namespace {
constexpr int kWidth = 340;
constexpr int kPadding = 14;
constexpr int kRadius = 14;
constexpr int kDismissSize = 24;
}  // namespace

InAppBanner::InAppBanner(const QString& title, const QString& body)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_title(title), m_body(body)
{
    // A window of its own, so that it stands above a sheet or a message box open over the main
    // window instead of inside it; it never takes the keyboard from them.
    setObjectName(QStringLiteral("notificationBanner"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(title);
    setAccessibleDescription(body);
    setCursor(Qt::PointingHandCursor);
    m_dismiss = new QToolButton(this);
    m_dismiss->setObjectName(QStringLiteral("dismissNotificationBanner"));
    m_dismiss->setText(QStringLiteral("\u00D7"));
    m_dismiss->setAccessibleName(tr("Dismiss"));
    m_dismiss->setToolTip(tr("Dismiss"));
    m_dismiss->setAutoRaise(true);
    QFont dismissFont = m_dismiss->font();
    dismissFont.setPointSizeF(dismissFont.pointSizeF() * 1.3);
    m_dismiss->setFont(dismissFont);
    m_dismiss->setFocusPolicy(Qt::StrongFocus);
    m_dismiss->setCursor(Qt::ArrowCursor);
    connect(m_dismiss, &QToolButton::clicked, this, &QWidget::close);
    setFocusProxy(m_dismiss);
    // Only after the button exists, since place() sets its geometry too.
    place(hostWindow());
    m_hide.setSingleShot(true);
    m_hide.setInterval(QAccessible::isActive() ? kVisibleWithAssistiveTechnologyMs : kVisibleMs);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::close);
    m_hide.start();
    qApp->installEventFilter(this);
}

bool InAppBanner::eventFilter(QObject* watched, QEvent* event)
{
    // The focus ring around "Dismiss" is the banner's own painting.
    if (watched == m_dismiss && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // Key events also pass through objects that are not widgets, such as the native window, so the
    // type is checked before the cast. F6 pressed inside the banner goes on as an ordinary key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F6
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() != this) {
        takeKeyboard();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void InAppBanner::takeKeyboard()
{
    // Remembered before the lines below move the focus; afterwards it would name the banner's own
    // button.
    if (!m_hadKeyboard)
        m_returnFocus = QApplication::focusWidget();
    m_hadKeyboard = true;
    m_hide.stop();
    activateWindow();
    m_dismiss->setFocus(Qt::ShortcutFocusReason);
}

void InAppBanner::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A countdown that is already running is left alone, so further activation changes cannot prolong
// it; a stopped one starts again with its full interval.
void InAppBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The keyboard went elsewhere (a click on the planner): the banner goes in its own time again.
    if (event->type() == QEvent::ActivationChange && m_hadKeyboard && !isActiveWindow() && !m_hide.isActive())
        m_hide.start();
}

void InAppBanner::closeEvent(QCloseEvent* event)
{
    // Focus is handed back only while the banner is still the active window. If the user has moved
    // elsewhere, doing so would pull them away from there.
    if (m_hadKeyboard && isActiveWindow()) {
        if (QWidget* back = m_returnFocus.data()) {
            back->window()->activateWindow();
            back->setFocus(Qt::OtherFocusReason);
        } else if (QWidget* host = hostWindow()) {
            host->activateWindow();
        }
    }
    QWidget::closeEvent(event);
}

void InAppBanner::place(QWidget* host)
{
    // Below a menu bar that is part of the window: the top of the window's content.
    QWidget* top = host;
    if (auto* main = qobject_cast<QMainWindow*>(host); main && main->centralWidget())
        top = main->centralWidget();
    // The width comes first: the texts wrap to it and decide the height.
    const int width = host ? std::max(std::min(kWidth, top->width() - 16), 120) : kWidth;
    QFont titleFont = font();
    titleFont.setBold(true);
    // The room left of the button: a width of 340 gives 340 - 28 - 24 = 288, and the smallest
    // width, 120, still gives 68. paintEvent() uses the same insets, fonts and gap of 4; a change
    // in one place alone would clip the text or leave a hole.
    const int textWidth = width - 2 * kPadding - kDismissSize;
    const QRect titleRect = QFontMetrics(titleFont).boundingRect(0, 0, textWidth, 1000, Qt::TextWordWrap, m_title);
    const QRect bodyRect = QFontMetrics(font()).boundingRect(0, 0, textWidth, 1000, Qt::TextWordWrap, m_body);
    // A title 20 high and a body 32 high make 28 + 20 + 4 + 32 = 84; without a body the gap goes
    // too, which leaves 48.
    const int height = kPadding * 2 + titleRect.height() + (m_body.isEmpty() ? 0 : 4 + bodyRect.height());
    resize(width, height);
    // At a width of 340 the button starts at 309, while the text ends at 302, so the two never
    // overlap.
    m_dismiss->setGeometry(width - kPadding / 2 - kDismissSize, kPadding / 2, kDismissSize, kDismissSize);
    if (host) {
        // The banner is a window of its own, so its position must be in screen coordinates:
        // centred over the content, 12 pixels below its top.
        move(top->mapToGlobal(QPoint((top->width() - width) / 2, 12)));
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        move(area.right() - width - 16, area.top() + 16);
    }
    // Without a compositor the translucent corners would show black: the window is cut to its card.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}

// Prefers the window at the top of the active window's chain of owners, then a visible main
// window, then a dialog standing alone. The result is null when there is none of these, and
// place() then uses a corner of the screen.
QWidget* InAppBanner::hostWindow()
{
    const auto isBanner = [](const QWidget* w) { return qobject_cast<const InAppBanner*>(w) != nullptr; };
    QWidget* owner = QApplication::activeWindow();
    if (owner && isBanner(owner))
        owner = nullptr;
    // Up the chain of owners: a message box's owner may itself sit in a sheet.
    while (owner && owner->parentWidget())
        owner = owner->parentWidget()->window();
    if (owner && !qobject_cast<QDialog*>(owner))
        return owner;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        // The window type leaves out popups, tool tips and tool windows, which are top-level
        // widgets as well.
        if (w->isVisible() && !w->parentWidget() && !qobject_cast<QDialog*>(w) && !isBanner(w)
            && (w->windowType() == Qt::Window || w->windowType() == Qt::Widget))
            return w;
    }
    return owner;  // a dialog of its own, with nothing behind it
}

// The banner belongs to itself and is deleted once closed, so a caller must not delete it or keep
// a plain pointer to it. `prepare` runs before the banner is visible, when current() already
// returns it.
InAppBanner* InAppBanner::show(const QString& title, const QString& body,
                               const std::function<void(InAppBanner*)>& prepare)
{
    if (s_current)
        s_current->close();
    auto* banner = new InAppBanner(title, body);
    s_current = banner;
    if (prepare)
        prepare(banner);
    // Qualified because the static show() above hides the inherited one of the same name.
    banner->QWidget::show();
    banner->raise();
    return banner;
}

InAppBanner* InAppBanner::current()
{
    return s_current.data();
}

void InAppBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    QPainterPath card;
    // Half a pixel inwards, so that the outline, one pixel wide and centred on the path, fills
    // whole pixels and stays inside the window.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.fillPath(card, pal.color(QPalette::ToolTipBase));
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.drawPath(card);
    if (m_dismiss->hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 2));
        p.drawRoundedRect(QRectF(m_dismiss->geometry()).adjusted(1, 1, -1, -1), 6, 6);
    }

    const QRect text = rect().adjusted(kPadding, kPadding, -kPadding - kDismissSize, -kPadding);
    QFont titleFont = font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(pal.color(QPalette::ToolTipText));
    QRect used;
    // `used` receives the area the wrapped title really took, and the body is drawn 4 pixels below
    // it.
    p.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_title, &used);
    p.setFont(font());
    QColor secondary = pal.color(QPalette::ToolTipText);
    secondary.setAlphaF(0.75);
    p.setPen(secondary);
    p.drawText(text.adjusted(0, used.height() + 4, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_body);
}

void InAppBanner::mousePressEvent(QMouseEvent*)
{
    close();
}

}  // namespace platform
