#include "platform/foundation/prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <cstdlib>
#include <vector>
#endif

namespace platform {

#if defined(__linux__)
// Older C libraries' headers lack it; kernels before 6.1 refuse it (EINVAL), and nothing changes.
constexpr int kCollapse = 25;  // MADV_COLLAPSE
#endif

namespace {

// prefault(), and with `collapse` the whole huge pages within also made huge at once, for memory a
// little of which was written already (a few pages there keep the rest from being mapped as huge
// pages).
void populate(void* data, std::size_t bytes, bool collapse)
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
    if (hugeEnd > hugeFirst) {
        madvise(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst, MADV_HUGEPAGE);
        if (collapse)
            madvise(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst, kCollapse);
    }
#endif
    // Refused by older kernels (EINVAL): the pages then fault as they are written, as without it.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
    (void)collapse;
#endif
}

}  // namespace

void prefault(void* data, std::size_t bytes)
{
    populate(data, bytes, false);
}

void growHeapAhead(std::size_t bytes)
{
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    if (bytes < kPrefaultMinimumBytes || bytes > std::size_t(1) << 30)
        return;
    // Blocks below the size from which malloc maps a block apart come from the heap, which grows
    // under them one after another. All but the last are freed again: they join into one free
    // stretch that later allocations are cut from, while the last, kept for good, stands between
    // that stretch and the top of the heap, so that no trim hands it back. (Padding the heap's
    // growth with mallopt would do it too, but would also stop malloc from adapting the size from
    // which it maps blocks apart, and the large lists read later would then fault afresh.)
    constexpr std::size_t kBlock = 96 * 1024;
    constexpr std::size_t kMostApart = kBlock + 64;  // a block's own bookkeeping
    std::vector<char*> blocks;
    blocks.reserve(bytes / kBlock + 1);
    for (std::size_t taken = 0; taken < bytes; taken += kBlock) {
        char* block = static_cast<char*>(std::malloc(kBlock));
        if (!block)
            break;
        blocks.push_back(block);
    }
    bool consecutive = blocks.size() >= 2;
    for (std::size_t i = 1; consecutive && i < blocks.size(); ++i)
        consecutive = blocks[i] > blocks[i - 1] && std::size_t(blocks[i] - blocks[i - 1]) <= kMostApart;
    if (!consecutive) {
        // Not the heap's own growth (another allocator, or blocks this size mapped apart).
        for (char* block : blocks)
            std::free(block);
        return;
    }
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        std::free(blocks[i]);
    // Growing under the blocks, the heap wrote a little at each step, so its whole huge pages are
    // made so at once. Heap memory in huge pages also costs far fewer misses of the address
    // translation cache, which on a virtual machine are dear.
    populate(blocks.front(), std::size_t(blocks.back() - blocks.front()), true);
#else
    (void)bytes;
#endif
}

}  // namespace platform
