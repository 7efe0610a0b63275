#pragma once
// Another program that keeps changing a file: its times are set anew every interval, on a thread
// of its own, from construction until stop() or the end of the object.
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace testsupport {

class FileToucher {
public:
    explicit FileToucher(const QString& path, std::chrono::milliseconds every = std::chrono::milliseconds(300))
        : m_thread([this, native = QFile::encodeName(path), every] {
              while (m_touching) {
                  ::utimensat(AT_FDCWD, native.constData(), nullptr, 0);
                  std::this_thread::sleep_for(every);
              }
          })
    {
    }
    ~FileToucher() { stop(); }
    FileToucher(const FileToucher&) = delete;
    FileToucher& operator=(const FileToucher&) = delete;

    void stop()
    {
        m_touching = false;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_touching{true};
    std::thread m_thread;
};

}  // namespace testsupport
