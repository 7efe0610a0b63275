#include "platform/vision/engine_threads.h"

#include <dlfcn.h>

namespace platform::detail {

namespace {

using SetInt = void (*)(int);

struct OpenMpControls {
    SetInt setMaxActiveLevels = nullptr;
    SetInt setNumThreads = nullptr;
    SetInt setDynamic = nullptr;
};

// The OpenMP runtime is the engine's dependency, not ours: it is looked up among the libraries
// already loaded (the engine brought it in) instead of being linked, so an engine built without
// OpenMP, or loaded later as a module of its own, needs nothing here.
const OpenMpControls& controls()
{
    static const OpenMpControls c = [] {
        OpenMpControls out;
        void* runtime = dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (!runtime)
            return out;
        out.setMaxActiveLevels = reinterpret_cast<SetInt>(dlsym(runtime, "omp_set_max_active_levels"));
        out.setNumThreads = reinterpret_cast<SetInt>(dlsym(runtime, "omp_set_num_threads"));
        out.setDynamic = reinterpret_cast<SetInt>(dlsym(runtime, "omp_set_dynamic"));
        return out;
    }();
    return c;
}

}  // namespace

void keepRecognitionOnCallingThread()
{
    const OpenMpControls& c = controls();
    // The engine asks for fixed team sizes in its parallel loops, which override the thread
    // count; with no active parallel level allowed, every region runs on the encountering thread
    // whatever size it asks for. The thread count and dynamic adjustment are set as well, for
    // runtimes that treat the level limit differently.
    if (c.setMaxActiveLevels)
        c.setMaxActiveLevels(0);
    if (c.setNumThreads)
        c.setNumThreads(1);
    if (c.setDynamic)
        c.setDynamic(0);
}

}  // namespace platform::detail
