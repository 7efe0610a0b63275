#pragma once
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// The test's own thread beats in every wait; a beat missing for three seconds is a freeze (what
// the store must never cause: the window would stop answering). Then every FIFO in the folder is
// opened and closed again and again, so that a reader stuck in its open returns, and the test
// fails instead of hanging.
class FreezeGuard {
public:
    explicit FreezeGuard(const QString& folder)
        : m_thread([this, folder] {
              while (!m_done) {
                  if (std::chrono::steady_clock::now() - m_last.load() > std::chrono::seconds(3)) {
                      m_froze = true;
                      QDir dir(folder);
                      for (const QString& name : dir.entryList(QDir::System | QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot)) {
                          const QByteArray native = QFile::encodeName(dir.filePath(name));
                          struct stat st {};
                          if (::stat(native.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                              const int fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                              if (fd >= 0)
                                  ::close(fd);
                          }
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~FreezeGuard()
    {
        m_done = true;
        m_thread.join();
    }
    // True, so that it can stand in a wait's condition.
    bool beat()
    {
        m_last = std::chrono::steady_clock::now();
        return true;
    }
    bool froze() const { return m_froze; }

private:
    std::atomic<std::chrono::steady_clock::time_point> m_last{std::chrono::steady_clock::now()};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_froze{false};
    std::thread m_thread;
};

}  // namespace testsupport
