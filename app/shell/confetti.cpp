/*
 * Computes a confetti burst as a pure function of piece index, area and elapsed time, and plays it
 * in a transparent widget. setTrigger starts the clock and a timer; the timer only asks for
 * repaints, and paintEvent works out each piece's place from the clock. Late ticks therefore cost
 * frames but do not slow the flight.
 */
#include "shell/confetti.h"

#include <QEasingCurve>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

#include "catalog/app_theme.h"
#include "kit/painting.h"
#include "platform/ui/colors.h"

QList<QColor> confettiColors()
{
    return {AppPalette::accent(), AppPalette::supporting(), AppPalette::blue(), AppPalette::green(), AppPalette::plum(),
            AppPalette::isDarkMode() ? platform::srgb(1.0, 0.216, 0.373) : platform::srgb(1.0, 0.176, 0.333)};
}

QList<ConfettiPiece> confettiPieces(QSizeF size, const QList<QColor>& colors)
{
    const double w = size.width();
    const double h = size.height();
    QList<ConfettiPiece> pieces;
    pieces.reserve(kConfettiPieceCount);
    for (int i = 0; i < kConfettiPieceCount; ++i) {
        ConfettiPiece piece;
        piece.index = i;
        // An empty list falls back to gray, which also avoids a remainder by zero.
        piece.color = colors.isEmpty() ? QColor(Qt::gray) : colors[i % colors.size()];
        piece.size = QSizeF(i % 3 == 0 ? 7 : 10, i % 2 == 0 ? 13 : 8);
        piece.start = QPointF(w * 0.5, 82);
        // 47 and 101 share no factor, so the pieces all get different drifts, within 0.475 of the
        // width either way. At a width of 400, piece 0 drifts by -190, piece 1 by -11.4 and piece
        // 2 by 167.2.
        piece.horizontalDrift = (double(i * 47 % 101) / 100.0 - 0.5) * w * 0.95;
        piece.verticalDrift = h * 0.82 + double(i * 31 % 90);
        piece.turnDegrees = 300.0 + (i % 7) * 95.0;
        piece.delaySeconds = (i % 7) * 0.025;
        piece.endOpacity = confettiOpacity(1.0);
        pieces.append(piece);
    }
    return pieces;
}

double confettiOpacity(double progress)
{
    if (progress < 0.82)
        return 1.0;
    return std::max(0.0, (1.0 - progress) / 0.18);
}

ConfettiFrame confettiFrame(const ConfettiPiece& piece, double seconds)
{
    // The animation interpolates the end values along the curve; it does not re-evaluate the
    // piece's rules at intermediate progress values.
    static const QEasingCurve easeOut(QEasingCurve::OutCubic);
    const double linear = std::clamp((seconds - piece.delaySeconds) / kConfettiFlightSeconds, 0.0, 1.0);
    const double t = easeOut.valueForProgress(linear);
    ConfettiFrame frame;
    frame.center = piece.start + QPointF(t * piece.horizontalDrift, t * piece.verticalDrift);
    frame.rotationDegrees = t * piece.turnDegrees;
    // Only the end opacity enters here, so a full flight fades from its first movement: halfway
    // through its time t is 0.875 and the opacity 0.125.
    frame.opacity = 1.0 + t * (piece.endOpacity - 1.0);
    return frame;
}

ConfettiBurstView::ConfettiBurstView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("confettiBurst"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
}

void ConfettiBurstView::setTrigger(qint64 trigger)
{
    // ContentView passes the trigger at every render, so an unchanged value must not restart the
    // burst.
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    if (trigger >= 1) {
        m_colors = confettiColors();
        m_clock.start();
        m_timer = startTimer(16, Qt::PreciseTimer);
    }
    update();
}

void ConfettiBurstView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return;
    if (m_clock.elapsed() / 1000.0 > kConfettiTotalSeconds) {
        killTimer(m_timer);
        // Cleared before the last update(), so that paintEvent draws nothing and the final frame
        // disappears.
        m_timer = 0;
    }
    update();
}

void ConfettiBurstView::paintEvent(QPaintEvent*)
{
    // After the flight the pieces rest fully transparent: nothing left to draw.
    if (m_trigger < 1 || !m_timer)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double seconds = m_clock.elapsed() / 1000.0;
    for (const ConfettiPiece& piece : confettiPieces(size(), m_colors)) {
        const ConfettiFrame f = confettiFrame(piece, seconds);
        if (f.opacity <= 0)
            continue;
        p.save();
        p.setOpacity(f.opacity);
        p.translate(f.center);
        p.rotate(f.rotationDegrees);
        // The rectangle is centred on the origin, so the piece turns about its own middle.
        p.fillPath(roundedCardPath(QRectF(QPointF(-piece.size.width() / 2, -piece.size.height() / 2), piece.size), 2),
                   piece.color);
        p.restore();
    }
}
