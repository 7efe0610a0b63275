#pragma once
// The text-recognition engine parallelises its networks with OpenMP and, left alone, starts a
// team of threads as large as the machine for every line it reads. On a busy machine those
// threads wait on each other for most of their time slices, so one picture can take tens of
// CPU-seconds. Recognition already runs off the main thread, so one engine thread is enough.

namespace platform::detail {

// Makes every OpenMP parallel region started from the calling thread run on that thread alone.
// Settings of OpenMP are per thread here, so this is called on the thread that is about to run
// the engine, each time (pool threads come and go). Does nothing when the engine was built
// without OpenMP.
void keepRecognitionOnCallingThread();

}  // namespace platform::detail
