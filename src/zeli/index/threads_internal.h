// The distance stage's threads: OpenMP's where the core is built with it (ZELI_OPENMP, on by
// default); else one thread, which takes the same tiles in the same order and so gives the same
// bits (the browser's build has no threads).
#pragma once

#include <algorithm>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace zeli {

// The threads a run takes when it names none: OpenMP's default (OMP_NUM_THREADS, else every
// processor), or 1.
inline int DefaultThreadCount() {
#ifdef _OPENMP
  return omp_get_max_threads();
#else
  return 1;
#endif
}

// The threads a run asking for `requested` gets: at least 1, and 1 without OpenMP.
inline int UsableThreadCount(int requested) {
#ifdef _OPENMP
  return std::max(requested, 1);
#else
  (void)requested;
  return 1;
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
