#pragma once
// Work of the application's start that its first frame does not show (the sync coordinator's
// start, the home-screen widget's snapshot, the reminder refreshes and the settings writes that
// come with them): held while the window opens and run, in the order it was asked for, as soon as
// the first frame is painted. The first frame then costs only what it shows, and nothing it
// shows can differ, because none of the held work changes what is drawn before it runs.
//
// Held work always runs in a normal session: after the first frame; after a short wait when the
// window is never painted (opened minimised, or on a screen that never exposes it); and at the
// latest when the application quits or this object goes, so a quit soon after start loses none.
// Once released, work runs at once.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class QWidget;

class StartupWork final : public QObject {
    Q_OBJECT
public:
    // How long held work waits for a first frame that does not come.
    static constexpr int kUnpaintedWaitMs = 500;

    // Holds nothing: run() runs at once until hold() is called.
    explicit StartupWork(QObject* parent = nullptr);
    // Runs what is still held.
    ~StartupWork() override;

    // From now on, run() keeps its work until release(); also released when the application is
    // about to quit.
    void hold();
    // Releases on the turn of the event loop after the first paint of `window` (once the frame is
    // on screen), or kUnpaintedWaitMs after this call when no frame comes.
    void releaseAfterFirstFrame(QWidget* window);
    // Runs everything held, in order, and stops holding.
    void release();

    bool isHolding() const { return m_holding; }
    // Runs `work` now, or later in turn while holding.
    void run(std::function<void()> work);
    // Runs `work` through `startup`, or at once when there is none; not at all when `context` is
    // gone by the time it would run.
    static void runWith(StartupWork* startup, QObject* context, std::function<void()> work);
    // The start that holds its work now, if any: screens built while the window opens hand it
    // what their first frame does not show (null once every start has released).
    static StartupWork* holding();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_holding = false;
    std::vector<std::function<void()>> m_held;
    QPointer<QWidget> m_window;
    QTimer m_fallback;  // releases when no frame comes
};
