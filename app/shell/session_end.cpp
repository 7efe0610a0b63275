#include "shell/session_end.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/defaults/user_defaults.h"
#include "shell/planner_texts.h"

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
// The pipe's ends; written by the handler, which may only make async-signal-safe calls.
int wakePipe[2] = {-1, -1};
struct sigaction earlier[kSignals.size()];

extern "C" void wakeOnSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

SessionEndWatch::SessionEndWatch(std::function<void(int)> onEnd, QObject* parent)
    : QObject(parent), m_onEnd(std::move(onEnd))
{
    if (wakePipe[0] >= 0 || ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(wakePipe[0], &byte, 1) == 1)
            if (m_onEnd)
                m_onEnd(byte);
    });
    struct sigaction action = {};
    action.sa_handler = wakeOnSignal;
    sigemptyset(&action.sa_mask);
    // The handler is used once; the second signal gets the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &earlier[i]);
}

SessionEndWatch::~SessionEndWatch()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &earlier[i], nullptr);
    delete m_notifier;
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

int storeAtSessionEnd(platform::UserDefaults& store, std::FILE* err)
{
    if (!store.hasUnsavedChanges() || store.writeBeforeExit())
        return 0;
    // What stands in the way is named (a FIFO, another program's lock), not only a failed write.
    const platform::StoreFailure failure = store.unsavedCause().value_or(platform::StoreFailure{0, store.filePath()});
    const QString line = unstoredAtExitLine(store.unsavedKeys(), failure);
    std::fprintf(err, "%s\n", line.toLocal8Bit().constData());
    std::fflush(err);
    return 1;
}
