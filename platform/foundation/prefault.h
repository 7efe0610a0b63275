#pragma once
// Large buffers that are about to be written whole, such as the text of a settings file being
// decoded or a stored list of thousands of records being read, take their memory from the system
// a page at a time: every first touch of a page costs a page fault. Asked for in one call, the
// pages cost about half as much (far more than the writing itself on a virtual machine, where a
// fault is several times dearer than on bare hardware).
#include <cstddef>

namespace platform {

// Buffers smaller than this are left to fault as they are written: the call would cost more.
inline constexpr std::size_t kPrefaultMinimumBytes = 256 * 1024;

// Maps the pages that lie wholly within the `bytes` bytes at `data` into memory now, writable, as
// their first write would. Does nothing for a small buffer or where the system cannot do it; the
// buffer's content and what later writes do are the same either way.
void prefault(void* data, std::size_t bytes);

// A start makes thousands of small allocations before its first frame, and the heap they come from
// grows a little at a time: each new page of it is a page fault (about 1.5 MB of heap, several
// hundred faults, for a planner's window). Called first thing in main, this grows the heap by
// about `bytes` at once and maps that memory in one call, in huge pages where whole ones fit, so
// that the start's allocations land on memory already there. The memory stays the heap's for the life of the process (a trim never
// hands it back), so it costs up to `bytes` that the process may not fill. Does nothing where the
// allocator or the system cannot do it (another C library, the sanitizers' allocator); what
// allocations return is the same either way.
void growHeapAhead(std::size_t bytes);

}  // namespace platform
