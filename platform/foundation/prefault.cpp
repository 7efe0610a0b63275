#include "platform/foundation/prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <cstdlib>
#include <malloc.h>
#include <vector>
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

void growHeapAhead(std::size_t bytes)
{
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    if (bytes < kPrefaultMinimumBytes || bytes > std::size_t(1) << 30)
        return;
    // The sanitizers' allocator refuses this (and takes its memory elsewhere).
    if (mallopt(M_TOP_PAD, int(bytes)) != 1)
        return;
    char* const before = static_cast<char*>(sbrk(0));
    if (before == reinterpret_cast<char*>(-1))
        return;
    // Blocks this small come from the top of the heap (larger ones are mapped apart): once they no
    // longer fit there, the heap grows, by the pad as well. Freed, they go back to its top, which
    // a trim then leaves at the pad.
    constexpr std::size_t kBlock = 64 * 1024;
    std::vector<void*> taken;
    taken.reserve(bytes / kBlock + 8);
    while (taken.size() < taken.capacity() && sbrk(0) == before)
        taken.push_back(std::malloc(kBlock));
    for (auto block = taken.rbegin(); block != taken.rend(); ++block)
        std::free(*block);
    char* const after = static_cast<char*>(sbrk(0));
    if (after > before)
        prefault(before, std::size_t(after - before));
#else
    (void)bytes;
#endif
}

}  // namespace platform
