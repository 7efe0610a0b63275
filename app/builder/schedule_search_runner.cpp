#include "builder/schedule_search_runner.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/foundation/background_work.h"

ScheduleSearchRunner::ScheduleSearchRunner(QObject* parent) : QObject(parent) {}

ScheduleSearchRunner::~ScheduleSearchRunner()
{
    // Watchers are children and go with us; the search itself finishes on its own copies.
    if (m_cancel)
        m_cancel->store(true);
}

quint64 ScheduleSearchRunner::start(QList<Course> courses, QDateTime weekStart,
                                    QList<TimeExclusion> exclusions, ScheduleRankingPreferences ranking,
                                    QList<ProfessorRating> professorRatings)
{
    if (m_cancel)
        m_cancel->store(true);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const quint64 generation = ++m_generation;
    ++m_running;

    auto* watcher = new QFutureWatcher<ScheduleSearchResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        --m_running;
        const ScheduleSearchResult result = watcher->future().result();
        watcher->deleteLater();
        if (generation == m_generation)
            emit finished(generation, result);
    });
    watcher->setFuture(QtConcurrent::run(platform::backgroundWorkPool(),
        [courses = std::move(courses), weekStart = std::move(weekStart), exclusions = std::move(exclusions),
         ranking, professorRatings = std::move(professorRatings), cancel] {
            return ScheduleSolver::solve(courses, weekStart, exclusions, ranking, professorRatings,
                                         cancel.get());
        }));
    return generation;
}

void ScheduleSearchRunner::invalidate()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    ++m_generation;
}
