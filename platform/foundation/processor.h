#pragma once
// What the processor the program runs on can do, asked once: the fast paths that use an
// instruction set beyond the build's baseline choose themselves at run time.

namespace platform {

#if defined(__x86_64__) || defined(__i386__)
// Whether the processor can shuffle the bytes of a 16-byte register (SSSE3).
inline bool canShuffleBytes()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}
#endif

}  // namespace platform
