#include "shell/startup_work.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {
// The start that holds its work now (one window opens at a time).
StartupWork* g_holding = nullptr;
}  // namespace

StartupWork::StartupWork(QObject* parent) : QObject(parent)
{
    m_fallback.setSingleShot(true);
    connect(&m_fallback, &QTimer::timeout, this, &StartupWork::release);
}

StartupWork::~StartupWork()
{
    release();
}

void StartupWork::hold()
{
    if (m_holding)
        return;
    m_holding = true;
    g_holding = this;
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &StartupWork::release, Qt::UniqueConnection);
}

void StartupWork::releaseAfterFirstFrame(QWidget* window)
{
    if (!m_holding || !window)
        return;
    m_window = window;
    window->installEventFilter(this);
    m_fallback.start(kUnpaintedWaitMs);
}

bool StartupWork::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Paint) {
        m_window->removeEventFilter(this);
        // The window's own paint comes first in a frame; the rest of it is painted and flushed
        // before the loop turns again.
        QMetaObject::invokeMethod(this, &StartupWork::release, Qt::QueuedConnection);
    }
    return false;
}

void StartupWork::release()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_fallback.stop();
    if (!m_holding)
        return;
    // Work that held work asks for runs inside it, at once, as it did before it was held.
    m_holding = false;
    if (g_holding == this)
        g_holding = nullptr;
    std::vector<std::function<void()>> held;
    held.swap(m_held);
    for (std::function<void()>& work : held)
        work();
}

void StartupWork::run(std::function<void()> work)
{
    if (m_holding) {
        m_held.push_back(std::move(work));
        return;
    }
    work();
}

StartupWork* StartupWork::holding()
{
    return g_holding;
}

void StartupWork::runWith(StartupWork* startup, QObject* context, std::function<void()> work)
{
    if (!startup) {
        work();
        return;
    }
    startup->run([context = QPointer<QObject>(context), work = std::move(work)] {
        if (context)
            work();
    });
}
