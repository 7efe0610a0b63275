#pragma once
// The end of a desktop session: the session manager at logout (or `kill`, or a closing terminal,
// or Ctrl+C) ends the planner with SIGTERM, SIGHUP or SIGINT, whose default action would end the
// process at once, without the store's last write. Here the signal only wakes the event loop (one
// byte through a pipe: the handler does nothing else), and there the planner stores once more
// what is pending, says on stderr what it could not store, and ends. A second signal of the same
// kind ends the process at once, as the default would (a write that hangs cannot keep it alive).
#include <QObject>
#include <cstdio>
#include <functional>

class QSocketNotifier;

namespace platform {
class UserDefaults;
}

class SessionEndWatch : public QObject {
    Q_OBJECT
public:
    // From now on, calls `onEnd` with the signal's number, on this object's thread.
    explicit SessionEndWatch(std::function<void(int signal)> onEnd, QObject* parent = nullptr);
    // Gives the signals their earlier handling back.
    ~SessionEndWatch() override;

private:
    std::function<void(int)> m_onEnd;
    QSocketNotifier* m_notifier = nullptr;
};

// Writes what `store` holds unwritten. When that fails, says on `err`, in one line, which data it
// could not store, in which file and why. The exit status to end with: 0 when the file holds
// every change, else 1.
int storeAtSessionEnd(platform::UserDefaults& store, std::FILE* err);
