#pragma once
// A measuring hook for the start-up benchmark, shared by the application and the bare Qt window
// it is compared with: when the environment names it, the first painted frame of any window
// writes "first-frame <monotonic ns> <process CPU ns>" to standard output and ends the process
// at once. Without the variable nothing is installed and the program runs as usual.
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace first_frame_probe {

inline constexpr const char* kEnvironmentVariable = "TAMBERPLAN_EXIT_AFTER_FIRST_FRAME";

class Probe final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            // Noted on the next turn of the loop, once the whole frame is painted and flushed.
            QMetaObject::invokeMethod(this, &Probe::report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void report()
    {
        timespec wall{};
        timespec cpu{};
        clock_gettime(CLOCK_MONOTONIC, &wall);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::printf("first-frame %lld %lld\n", wall.tv_sec * 1000000000LL + wall.tv_nsec,
                    cpu.tv_sec * 1000000000LL + cpu.tv_nsec);
        std::fflush(stdout);
        std::_Exit(0);
    }

    bool m_seen = false;
};

// Installs the probe on `application` when the environment asks for it.
inline void installIfRequested(QApplication& application)
{
    if (qEnvironmentVariableIsEmpty(kEnvironmentVariable))
        return;
    application.installEventFilter(new Probe(&application));
}

}  // namespace first_frame_probe
