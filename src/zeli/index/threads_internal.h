// The distance stage's threads: OpenMP's where the core is built with it (ZELI_OPENMP, on by
// default); else one thread, which takes the same tiles in the same order and so gives the same
// bits (the browser's build has no threads).
#pragma once

#include <algorithm>
#include <thread>

#ifdef _OPENMP
#include <omp.h>

#include <atomic>
#include <latch>
#include <new>
#include <vector>
#endif

namespace zeli {

// 4 per processor, at most 1024 (pipeline.h's MostThreads).
inline int ThreadCeiling() {
  constexpr int kPerProcessor = 4;
  constexpr int kMost = 1024;
#ifdef _OPENMP
  const int processors = omp_get_num_procs();
#else
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
#endif
  return std::clamp(kPerProcessor * std::max(processors, 1), 1, kMost);
}

// The threads a run takes when it names none: OpenMP's default (OMP_NUM_THREADS, else every
// processor), or 1.
inline int DefaultThreadCount() {
#ifdef _OPENMP
  return std::min(omp_get_max_threads(), ThreadCeiling());  // OMP_NUM_THREADS may ask for any number
#else
  return 1;
#endif
}

// The threads a run asking for `requested` gets: at least 1, at most the ceiling, and 1 without OpenMP.
inline int UsableThreadCount(int requested) {
#ifdef _OPENMP
  return std::clamp(requested, 1, ThreadCeiling());
#else
  (void)requested;
  return 1;
#endif
}

// Throws std::bad_alloc when `threadCount` threads can't all run at once: their stacks take
// address space that a limit (ulimit -v) may not leave, and the OpenMP runtime would then end the
// process with a message of its own. The runtime keeps its threads for the next parallel stage,
// so a count that started once is not tried again.
inline void EnsureThreadsCanStart(int threadCount) {
#ifdef _OPENMP
  static std::atomic<int> started{1};
  if (threadCount <= started.load()) return;
  std::latch allStarted(1);
  std::vector<std::thread> threads;
  bool failed = false;
  try {
    threads.reserve(static_cast<size_t>(threadCount - 1));
    for (int k = 1; k < threadCount; ++k) threads.emplace_back([&allStarted] { allStarted.wait(); });
  } catch (...) {  // std::system_error from the system, or bad_alloc
    failed = true;
  }
  allStarted.count_down();
  for (std::thread& thread : threads) thread.join();
  if (failed) throw std::bad_alloc();
  int seen = started.load();
  while (seen < threadCount && !started.compare_exchange_weak(seen, threadCount)) {
  }
#else
  (void)threadCount;
#endif
}

// The calling thread's number among the stage's threads, 0 … threads − 1.
inline int ThreadNumber() {
#ifdef _OPENMP
  return omp_get_thread_num();
#else
  return 0;
#endif
}

}  // namespace zeli
