#pragma once
// The confetti burst laid over the planner when a task is completed: 42 rounded pieces that start
// together near the top centre, fly out sideways and down while turning, and fade. Nothing is
// random: every piece follows from its index, so every burst over the same area looks the same.
#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

inline constexpr int kConfettiPieceCount = 42;

// One piece's whole flight, from its index and the area it covers.
struct ConfettiPiece {
    int index = 0;
    QColor color;
    QSizeF size;             // 7 or 10 wide, 13 or 8 high
    QPointF start;           // centre at progress 0: (W / 2, 82)
    double horizontalDrift;  // added to x at progress 1
    double verticalDrift;    // added to y at progress 1
    double turnDegrees;      // rotation at progress 1
    double delaySeconds;     // before the piece starts moving
    double endOpacity;       // opacity at progress 1 (0 for a full flight)
};

// The six colours in piece order: accent, supporting, blue, green, plum, pink; light or dark as
// the palette reads them now.
QList<QColor> confettiColors();

// Every piece of a burst over an area of `size` points, with the given colour list (six entries).
QList<ConfettiPiece> confettiPieces(QSizeF size, const QList<QColor>& colors);

// Opacity at a progress value: 1 below 0.82, then (1 − progress) ÷ 0.18, never below 0.
double confettiOpacity(double progress);

// Where a piece stands `seconds` after the burst began: the values at progress 0 and 1 blended
// along an ease-out curve of 1.45 s that starts after the piece's delay.
struct ConfettiFrame {
    QPointF center;
    double rotationDegrees = 0;
    double opacity = 1;
};
ConfettiFrame confettiFrame(const ConfettiPiece& piece, double seconds);

inline constexpr double kConfettiFlightSeconds = 1.45;
// The last piece comes to rest after its delay of 0.15 s plus the flight.
inline constexpr double kConfettiTotalSeconds = 1.60;

// The layer over the planner. Clicks pass through it and assistive technology does not see it.
// Each new trigger value of 1 or more starts a fresh burst (a running one is replaced); 0 or less
// shows nothing.
class ConfettiBurstView : public QWidget {
    Q_OBJECT
public:
    explicit ConfettiBurstView(QWidget* parent = nullptr);
    void setTrigger(qint64 trigger);
    qint64 trigger() const { return m_trigger; }
    bool isPlaying() const { return m_timer != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    qint64 m_trigger = 0;
    QList<QColor> m_colors;  // read once per burst, not at every frame
    QElapsedTimer m_clock;
    int m_timer = 0;
};
