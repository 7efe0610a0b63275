#pragma once
// A measuring hook for the start-up benchmark, shared by the application and the bare Qt window
// it is compared with: when the environment names it, the first painted frame of any window
// writes "first-frame <monotonic ns> <process CPU ns>" to standard output and ends the process
// at once. Without the variable nothing is installed and the program runs as usual.
//
// To compare first frames between builds, TAMBERPLAN_FIRST_FRAME_GRAB names a PNG file that
// receives what the window system holds of the window at that moment (the frame itself, not a
// new rendering), and TAMBERPLAN_FIRST_FRAME_SIZE ("WxH") gives the window that size as it opens.
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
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
        if (!m_resized && event->type() == QEvent::Show && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            m_resized = true;
            const QStringList size = qEnvironmentVariable("TAMBERPLAN_FIRST_FRAME_SIZE").split(u'x');
            if (size.size() == 2)
                static_cast<QWidget*>(watched)->resize(size[0].toInt(), size[1].toInt());
        }
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            m_window = static_cast<QWidget*>(watched)->window();
            // Noted on the next turn of the loop, once the whole frame is painted and flushed.
            QMetaObject::invokeMethod(this, &Probe::report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void report()
    {
        timespec wall{};
        timespec cpu{};
        clock_gettime(CLOCK_MONOTONIC, &wall);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        if (const QString file = qEnvironmentVariable("TAMBERPLAN_FIRST_FRAME_GRAB"); !file.isEmpty() && m_window)
            m_window->screen()->grabWindow(m_window->winId()).save(file);
        std::printf("first-frame %lld %lld\n", wall.tv_sec * 1000000000LL + wall.tv_nsec,
                    cpu.tv_sec * 1000000000LL + cpu.tv_nsec);
        std::fflush(stdout);
        std::_Exit(0);
    }

    bool m_seen = false;
    bool m_resized = false;
    QPointer<QWidget> m_window;
};

// Installs the probe on `application` when the environment asks for it.
inline void installIfRequested(QApplication& application)
{
    if (qEnvironmentVariableIsEmpty(kEnvironmentVariable))
        return;
    application.installEventFilter(new Probe(&application));
}

}  // namespace first_frame_probe
