#include "platform/notifications/in_app_banner.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace platform {

QPointer<InAppBanner> InAppBanner::s_current;

namespace {
constexpr int kWidth = 340;
constexpr int kPadding = 14;
constexpr int kRadius = 14;
}  // namespace

InAppBanner::InAppBanner(const QString& title, const QString& body, QWidget* anchor)
    : QWidget(anchor, anchor ? Qt::Widget : Qt::ToolTip | Qt::FramelessWindowHint), m_title(title), m_body(body)
{
    setObjectName(QStringLiteral("notificationBanner"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(title);
    setAccessibleDescription(body);
    setCursor(Qt::PointingHandCursor);
    place(anchor);
    QTimer::singleShot(kVisibleMs, this, &QWidget::close);
}

void InAppBanner::place(QWidget* anchor)
{
    // The width comes first: the texts wrap to it and decide the height.
    const int width = anchor ? std::max(std::min(kWidth, anchor->width() - 16), 120) : kWidth;
    QFont titleFont = font();
    titleFont.setBold(true);
    const int textWidth = width - 2 * kPadding;
    const QRect titleRect = QFontMetrics(titleFont).boundingRect(0, 0, textWidth, 1000, Qt::TextWordWrap, m_title);
    const QRect bodyRect = QFontMetrics(font()).boundingRect(0, 0, textWidth, 1000, Qt::TextWordWrap, m_body);
    const int height = kPadding * 2 + titleRect.height() + (m_body.isEmpty() ? 0 : 4 + bodyRect.height());
    resize(width, height);
    if (anchor) {
        move((anchor->width() - width) / 2, 12);
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        move(area.right() - width - 16, area.top() + 16);
    }
}

InAppBanner* InAppBanner::show(const QString& title, const QString& body)
{
    if (s_current)
        s_current->close();
    QWidget* anchor = QApplication::activeWindow();
    if (!anchor) {
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops) {
            if (w->isVisible() && w->isWindow() && !qobject_cast<InAppBanner*>(w)) {
                anchor = w;
                break;
            }
        }
    }
    auto* banner = new InAppBanner(title, body, anchor);
    s_current = banner;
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
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.fillPath(card, pal.color(QPalette::ToolTipBase));
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.drawPath(card);

    const QRect text = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    QFont titleFont = font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(pal.color(QPalette::ToolTipText));
    QRect used;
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
