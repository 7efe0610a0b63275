#pragma once
// Runs the timetable search on the thread pool and hands the result back on the thread that owns
// the runner. Each start gets a generation number; a result that arrives after a newer start or
// after `invalidate()` is dropped, never delivered.
#include <QObject>
#include <QList>
#include <atomic>
#include <memory>

#include "builder/schedule_solver.h"

class ScheduleSearchRunner : public QObject {
    Q_OBJECT
public:
    explicit ScheduleSearchRunner(QObject* parent = nullptr);
    ~ScheduleSearchRunner() override;

    // Starts a search on copies of its inputs and returns its generation. A search still running
    // is told to stop; its result will be dropped.
    quint64 start(QList<Course> courses, QDateTime weekStart, QList<TimeExclusion> exclusions,
                  ScheduleRankingPreferences ranking, QList<ProfessorRating> professorRatings);
    // Stops the running search (it returns what it kept) and drops every result still to come,
    // for a reset or a screen that closes.
    void invalidate();

    quint64 generation() const { return m_generation; }
    bool isRunning() const { return m_running > 0; }

signals:
    // Only for the latest generation.
    void finished(quint64 generation, const ScheduleSearchResult& result);

private:
    quint64 m_generation = 0;
    int m_running = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
