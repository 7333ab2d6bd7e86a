// Every SIMD target this machine runs and this build holds, each with 1, 2 and 3 threads: the
// choices under which every result must come out the same.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "zeli/index/pipeline.h"

namespace zeli::testing {

struct DispatchChoice {
  int64_t simdTarget;
  int threads;

  // The whole run at one threshold on this target and thread count.
  Result Run(const CompoundsView& compounds, float activityThreshold) const;
  std::string Name() const;      // "AVX2, 2 threads"
  std::string TestName() const;  // "AVX2_2_threads": one parameterised test's name, for CTest to show
};

std::vector<DispatchChoice> EveryTargetAndThreadCount();

// GoogleTest shows a choice by its name, in its output and in CTest's names.
inline void PrintTo(const DispatchChoice& choice, std::ostream* out) { *out << choice.Name(); }

// For INSTANTIATE_TEST_SUITE_P over EveryTargetAndThreadCount(): each case named by its choice.
struct DispatchChoiceTestName {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return info.param.TestName();
  }
};

}  // namespace zeli::testing
