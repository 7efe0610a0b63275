#include "platform/foundation/prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

void prefault(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (!data || bytes < kPrefaultMinimumBytes)
        return;
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    if (page == 0 || (page & (page - 1)) != 0)
        return;
    // Only pages wholly within the buffer: the pages at its ends may hold other allocations.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end <= first)
        return;
#if defined(MADV_HUGEPAGE)
    // The stretches of whole huge pages within the buffer are asked for as huge pages: each is then
    // mapped at once instead of a page at a time, which costs far less on a virtual machine. The
    // buffer is written whole, so this takes no memory it would not take anyway. (Refused where
    // the system makes no huge pages; left to the system's own rules where it makes them always.)
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t hugeFirst = (first + huge - 1) & ~(huge - 1);
    const std::uintptr_t hugeEnd = end & ~(huge - 1);
    if (hugeEnd > hugeFirst)
        madvise(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst, MADV_HUGEPAGE);
#endif
    // Refused by older kernels (EINVAL): the pages then fault as they are written, as without it.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace platform
