// Every SIMD target this machine runs and this build holds, each with 1, 2 and 3 threads: the
// choices under which every result must come out the same.
#pragma once

#include <string>
#include <vector>

#include "zeli/index/pipeline.h"

namespace zeli::testing {

struct DispatchChoice {
  int64_t simdTarget;
  int threads;

  // The whole run at one threshold on this target and thread count.
  Result Run(const CompoundsView& compounds, float activityThreshold) const;
  std::string Name() const;  // "AVX2, 2 threads"
};

std::vector<DispatchChoice> EveryTargetAndThreadCount();

}  // namespace zeli::testing
