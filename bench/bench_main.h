#pragma once
// The command line of a benchmark program: Google Benchmark's options. `--help` prints them and
// exits; an argument it does not know is refused before anything is set up or measured.
#include <benchmark/benchmark.h>

namespace benchmain {

// False (after a message) when an argument is not one of Google Benchmark's.
inline bool initialize(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

inline int run()
{
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchmain
