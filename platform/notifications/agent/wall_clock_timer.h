#pragma once
// A one-shot timer on the wall clock. An ordinary timer counts elapsed time, which stands still
// while the machine sleeps and ignores a clock that is set; this one fires at the wall-clock
// instant it was given, right after a resume that passed it, and also whenever the clock is set
// (so the owner re-checks the time). Linux timerfd; where that is missing, waits are capped and
// re-checked instead.
#include <QDateTime>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

class WallClockTimer final : public QObject {
    Q_OBJECT
public:
    // The longest wait of the fallback timer.
    static constexpr int kFallbackLongestWaitMs = 60'000;

    explicit WallClockTimer(QObject* parent = nullptr);
    ~WallClockTimer() override;

    void start(const QDateTime& at);
    void stop();

signals:
    // The instant came, or the wall clock changed: look at the time again.
    void timeout();

private:
    void onReadable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_fallback;
};
