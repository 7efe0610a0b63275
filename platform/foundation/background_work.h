#pragma once
// Long work started from the screens (a timetable search, reading a screenshot) runs on a pool of
// its own. Qt paints large scaled images and some fills in slices on its global thread pool and
// the painting thread waits for every slice; work of ours queued there would hold the window's
// painting until it finished, for the whole of a screenshot's reading on a one-core machine.
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

QThreadPool* backgroundWorkPool();

// Work started on the background pool for a later caller that takes its result only if it is done
// by then: work still in progress is given up rather than waited for (a busy second core could
// hold it longer than the caller would take to do it itself), and its result is dropped.
template <typename T>
class WorkAhead {
public:
    // Runs `work(givenUp)` on the pool; `givenUp` turns true once no one will take the result.
    template <typename Work>
    static WorkAhead start(Work work)
    {
        WorkAhead ahead;
        ahead.m_result = QtConcurrent::run(backgroundWorkPool(), [work = std::move(work), givenUp = ahead.m_givenUp] {
            return *givenUp ? T{} : work(std::as_const(*givenUp));
        });
        return ahead;
    }

    // The result when the work is done; else nothing, and the work is given up.
    std::optional<T> take()
    {
        if (!m_result.isFinished()) {
            *m_givenUp = true;
            return std::nullopt;
        }
        return m_result.result();
    }

private:
    QFuture<T> m_result;
    std::shared_ptr<std::atomic<bool>> m_givenUp = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace platform
