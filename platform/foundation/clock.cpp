/*
 * Hands out one shared, stateless wall clock.
 */
#include "platform/foundation/clock.h"

namespace platform {

const Clock& Clock::system()
{
    // Built on first call, once even if threads race.
    static const SystemClock clock;
    return clock;
}

}  // namespace platform
