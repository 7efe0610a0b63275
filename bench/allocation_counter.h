#pragma once
// Counts every heap allocation of the program, Qt's included: the C allocator is replaced by thin
// wrappers around glibc's own entry points, so QString data, QList storage and operator new all
// pass through here. Include it in exactly one translation unit of a benchmark program.
//
// Figures: `allocations` (calls that returned memory), `liveBytes` and `peakBytes` (usable sizes
// as the allocator reports them, so slightly above what was asked for).
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace allocation_counter {

inline std::atomic<std::int64_t> allocations{0};
inline std::atomic<std::int64_t> liveBytes{0};
inline std::atomic<std::int64_t> peakBytes{0};

inline void added(void* p)
{
    if (!p)
        return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t now =
        liveBytes.fetch_add(std::int64_t(malloc_usable_size(p)), std::memory_order_relaxed)
        + std::int64_t(malloc_usable_size(p));
    std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

inline void removed(void* p)
{
    if (p)
        liveBytes.fetch_sub(std::int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}

// What happened between construction and `take()`: allocations made, and the highest live heap
// above the starting level.
class Scope {
public:
    Scope()
        : m_allocations(allocations.load(std::memory_order_relaxed)),
          m_live(liveBytes.load(std::memory_order_relaxed))
    {
        peakBytes.store(m_live, std::memory_order_relaxed);
    }
    std::int64_t allocationsSoFar() const { return allocations.load(std::memory_order_relaxed) - m_allocations; }
    std::int64_t peakAboveStart() const { return peakBytes.load(std::memory_order_relaxed) - m_live; }

private:
    std::int64_t m_allocations;
    std::int64_t m_live;
};

}  // namespace allocation_counter

extern "C" {
void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    allocation_counter::added(p);
    return p;
}
void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    allocation_counter::added(p);
    return p;
}
void* realloc(void* old, size_t size)
{
    allocation_counter::removed(old);
    void* p = __libc_realloc(old, size);
    if (p)
        allocation_counter::added(p);
    else if (old && size)
        allocation_counter::liveBytes.fetch_add(std::int64_t(malloc_usable_size(old)));  // left in place
    return p;
}
void* memalign(size_t alignment, size_t size)
{
    void* p = __libc_memalign(alignment, size);
    allocation_counter::added(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = memalign(alignment, size);
    if (!p)
        return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p)
{
    allocation_counter::removed(p);
    __libc_free(p);
}
}
