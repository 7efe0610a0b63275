#pragma once
// Long work started from the screens (a timetable search, reading a screenshot) runs on a pool of
// its own. Qt paints large scaled images and some fills in slices on its global thread pool and
// the painting thread waits for every slice; work of ours queued there would hold the window's
// painting until it finished, for the whole of a screenshot's reading on a one-core machine.
#include <QThreadPool>

namespace platform {

QThreadPool* backgroundWorkPool();

}  // namespace platform
