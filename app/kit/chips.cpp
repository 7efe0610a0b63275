/*
 * Draws capsule chips and lays rows of widgets out in a strip that scrolls sideways. A chip
 * measures itself from its text, font and dot, and every way of painting it goes through
 * paintChip, so the direct and the cached drawing look the same. The strip keeps a list of its
 * widgets and a scroll offset in pixels. Adding, clearing, wheel turns and resizing all end in
 * place(), the one spot that limits the offset and moves the content widget by it.
 */
#include "kit/chips.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QWheelEvent>
#include <algorithm>

using platform::FontWeight;

DotChip::DotChip(const QString& text, Metrics metrics, ColorFn dot, std::function<QColor(bool)> fill,
                 std::function<QColor(bool)> textColor, QWidget* parent)
    : KitButton(parent), m_metrics(metrics), m_dot(std::move(dot)), m_fill(std::move(fill)), m_text(std::move(textColor))
{
    setText(text);
    setFont(roundedTextFont(metrics.fontPoints, FontWeight::Bold));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void DotChip::setDotColor(ColorFn dot)
{
    m_dot = std::move(dot);
    update();
}

QSize DotChip::sizeHint() const
{
    // Only the presence of a dot matters to the size, so a change of dot colour alone keeps the
    // stored hint valid.
    const bool hasDot = m_dot && m_metrics.dot > 0;
    if (m_hint.isValid() && m_hintDot == hasDot && m_hintText == text() && m_hintFont == font())
        return m_hint;
    const QFontMetricsF metrics(font());
    const double dotPart = hasDot ? m_metrics.dot + m_metrics.spacing : 0;
    // With the default metrics and a label 40.3 wide this gives 10 * 2 + (9 + 7) + 41 + 1 = 78.
    // Rounding up and the extra pixel keep the label from being cut off.
    const double width = m_metrics.horizontalInset * 2 + dotPart + std::ceil(metrics.horizontalAdvance(text())) + 1;
    const double height = m_metrics.verticalInset * 2 + std::max(metrics.height(), m_metrics.dot);
    m_hint = QSize(int(std::ceil(width)), int(std::ceil(height)));
    m_hintText = text();
    m_hintFont = font();
    m_hintDot = hasDot;
    return m_hint;
}

void DotChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool checked = isChecked();
    const QColor fill = m_fill(checked);
    const QColor textColor = m_text(checked);
    const bool hasDot = m_dot && m_metrics.dot > 0;
    const QColor dot = hasDot ? m_dot() : QColor();
    // A focused chip is drawn directly: the cache key says nothing of focus, so a ring drawn into
    // the shared picture would show up on unfocused chips too.
    if (hasFocus()) {
        paintChip(painter, fill, textColor, hasDot, dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(textColor, 1));
        // The ring sits one pixel inside the capsule, so its radius is one less than half the
        // height, which keeps both curves parallel.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
        return;
    }
    // Chips that look alike (the same tag on many task rows, a filter bar shown again) share one
    // picture: an antialiased capsule and shaped text cost far more than copying pixels, and the
    // colours are still read at every paint, so a theme switch shows at once.
    const qreal ratio = devicePixelRatioF();
    const auto colour = [](const QColor& c) { return QString::number(c.isValid() ? quint64(c.rgba64()) : 0, 16); };
    // The key must hold everything paintChip draws with; an input left out would let one chip show
    // another's picture. The vertical inset may stay out because it acts only through the height.
    // The separator keeps neighbouring fields from running together.
    const QString key = QStringList{QStringLiteral("DotChip"), font().key(), QString::number(width()),
                                    QString::number(height()), QString::number(ratio), colour(fill), colour(textColor),
                                    hasDot ? colour(dot) : QString(), QString::number(m_metrics.spacing), QString::number(m_metrics.dot),
                                    QString::number(m_metrics.horizontalInset), text()}
                            .join(u'\x1f');
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // The picture is sized in device pixels, 80 x 30 at a ratio of 1.5 becoming 120 x 45.
        // Setting the ratio on it lets paintChip keep working in logical coordinates.
        picture = QPixmap((QSizeF(size()) * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        // A new pixmap's pixels are undefined, and the corners outside the capsule are never
        // painted over.
        picture.fill(Qt::transparent);
        QPainter onPicture(&picture);
        paintChip(onPicture, fill, textColor, hasDot, dot);
        onPicture.end();
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(0, 0, picture);
}

void DotChip::paintChip(QPainter& painter, const QColor& fill, const QColor& textColor, bool hasDot, const QColor& dot) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    paintCapsule(painter, QRectF(rect()), fill);
    double x = m_metrics.horizontalInset;
    if (hasDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(x, (height() - m_metrics.dot) / 2.0, m_metrics.dot, m_metrics.dot));
        x += m_metrics.dot + m_metrics.spacing;
    }
    painter.setFont(font());
    painter.setPen(textColor);
    painter.drawText(QRectF(x, 0, width() - x - m_metrics.horizontalInset + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
}

HorizontalStrip::HorizontalStrip(double spacing, QWidget* parent) : QWidget(parent), m_content(new QWidget(this)), m_spacing(spacing)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HorizontalStrip::clear()
{
    // Gone from view at once: a frame drawn before they are deleted must not show them.
    for (QWidget* widget : std::as_const(m_widgets)) {
        widget->hide();
        // Deferred deletion lets clear() be called from a signal of one of these very widgets.
        widget->deleteLater();
    }
    m_widgets.clear();
    m_offset = 0;
    place();
}

void HorizontalStrip::addWidget(QWidget* widget)
{
    // The content widget becomes the owner. The list holds plain pointers, so a widget added here
    // must stay alive until clear() lets go of it.
    widget->setParent(m_content);
    showInParent(widget);
    m_widgets.append(widget);
    place();
    updateGeometry();
}

QSize HorizontalStrip::sizeHint() const
{
    int width = 0, height = 0;
    for (const QWidget* widget : m_widgets) {
        // The spacing is cut to whole pixels and counted after the last widget too: widths 50 and
        // 30 with spacing 6 give 92, while place() drops the last gap and gets 86.
        width += widget->sizeHint().width() + int(m_spacing);
        height = std::max(height, widget->sizeHint().height());
    }
    return {width, height};
}

QSize HorizontalStrip::minimumSizeHint() const
{
    // A small fixed minimum lets a layout make the strip narrower than its content, which is what
    // leaves something to scroll.
    return {40, sizeHint().height()};
}

void HorizontalStrip::place()
{
    int x = 0;
    const int h = sizeHint().height();
    for (QWidget* widget : std::as_const(m_widgets)) {
        const QSize hint = widget->sizeHint();
        widget->setGeometry(x, (h - hint.height()) / 2, hint.width(), hint.height());
        x += hint.width() + int(m_spacing);
    }
    const int contentWidth = std::max(0, x - int(m_spacing));
    // Content of 300 in a strip of 200 allows offsets from 0 to 100; content that fits allows only
    // 0.
    m_offset = std::clamp(m_offset, 0, std::max(0, contentWidth - width()));
    m_content->setGeometry(-m_offset, 0, std::max(contentWidth, width()), h);
}

void HorizontalStrip::wheelEvent(QWheelEvent* event)
{
    // Either wheel direction scrolls the strip sideways.
    const QPoint delta = event->angleDelta();
    // The axis with the larger movement wins, and a tie goes to the vertical one.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    const int before = m_offset;
    // A usual wheel notch of 120 moves the strip 60 pixels. place() then pulls the offset back
    // into range, so the comparison below sees whether anything really moved.
    m_offset -= step / 2;
    place();
    // At either end the event is left unaccepted, so that a scrolling parent can take it.
    if (m_offset == before)
        event->ignore();
    else
        event->accept();
}

void HorizontalStrip::resizeEvent(QResizeEvent*)
{
    // A wider strip lowers the largest allowed offset, so the old one may have to shrink.
    place();
}
