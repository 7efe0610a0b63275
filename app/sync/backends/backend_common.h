#pragma once
// Small rules both storage backends share.
#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "sync/model/sync_failure.h"

namespace sync_backend {

// What a backend answers once the exchange it serves was cancelled; the exchange reports the
// run as cancelled, so the text is never shown.
inline SyncFailure cancelledFailure()
{
    return SyncFailure::message(QCoreApplication::translate("SyncBackend", "Sync was cancelled."));
}

// A wait longer than a day is no longer a rate limit but a server that lies; the cap also keeps
// "now + delay" a valid date.
inline constexpr double kMaximumRetrySeconds = 24 * 60 * 60;
inline constexpr double kRetryFloorSeconds = 60;

// The larger of 60 seconds and `suggested`, for finite suggestions only, capped at a day.
inline double retryDelay(double suggested)
{
    const double delay = std::isfinite(suggested) ? std::max(kRetryFloorSeconds, suggested) : kRetryFloorSeconds;
    return std::min(delay, kMaximumRetrySeconds);
}

}  // namespace sync_backend
