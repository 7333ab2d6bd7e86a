/*
 * Lists the pairs of SIMD target and thread count, names them, and runs the index computation
 * under one of them, so that tests can repeat a run under each.
 */
#include "support/every_target.h"

#include <hwy/targets.h>

#include "zeli/index/forced_target_internal.h"

namespace zeli::testing {

std::string DispatchChoice::Name() const {
  return std::string(hwy::TargetName(simdTarget)) + ", " + std::to_string(threads) +
         (threads == 1 ? " thread" : " threads");
}

// GoogleTest accepts only letters, digits and underscores here.
std::string DispatchChoice::TestName() const {
  return std::string(hwy::TargetName(simdTarget)) + "_" + std::to_string(threads) + (threads == 1 ? "_thread" : "_threads");
}

Result DispatchChoice::Run(const CompoundsView& compounds, float activityThreshold) const {
  // This object lives until the return, so it spans the whole computation.
  const ForcedSimdTarget forced(simdTarget);
  return ComputeIndex(compounds, activityThreshold, {.threads = threads});
}

std::vector<DispatchChoice> EveryTargetAndThreadCount() {
  std::vector<DispatchChoice> choices;
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    for (const int threads : {1, 2, 3}) choices.push_back({target, threads});
  }
  return choices;
}

}  // namespace zeli::testing
