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

}  // namespace platform
