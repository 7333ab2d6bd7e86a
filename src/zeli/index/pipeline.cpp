#include "zeli/index/pipeline.h"

#include <utility>

#include "zeli/index/distance_kernel.h"
#include "zeli/index/threads_internal.h"

namespace zeli {

namespace {

int ThreadsFor(const RunOptions& options) {
  return UsableThreadCount(options.threads > 0 ? options.threads : DefaultThreadCount());
}

}  // namespace

Placement ComputePlacement(const CompoundsView& compounds, const RunOptions& options) {
  Placement placement;
  placement.profile = ComputeMeanDistances(compounds, ThreadsFor(options), options.progress, options.cancel);
  NormaliseMeanDistances(placement.profile);
  placement.pairing = PairNearestNeighbours(placement.profile.normMeanDistance, options.cancel);
  placement.simdTarget = DistanceKernelTarget();
  return placement;
}

Result ResultAt(Placement&& placement, std::span<const float> activities, float activityThreshold) {
  Result result;
  result.classes = ClassifyCompounds(activities, activityThreshold);
  result.profile = std::move(placement.profile);
  result.pairing = std::move(placement.pairing);
  result.simdTarget = placement.simdTarget;
  result.agreement = ComputeAgreementIndex(result.classes, result.pairing);
  return result;
}

Result ResultAt(const Placement& placement, std::span<const float> activities, float activityThreshold) {
  return ResultAt(Placement(placement), activities, activityThreshold);
}

Result ComputeIndex(const CompoundsView& compounds, float activityThreshold, const RunOptions& options) {
  return ResultAt(ComputePlacement(compounds, options), compounds.activities, activityThreshold);
}

int MostThreads() { return ThreadCeiling(); }

uint64_t ComputeIndexBytes(int64_t compoundCount, int64_t descriptorCount, int threads) {
  const int threadCount = threads > 0 ? threads : DefaultThreadCount();
  return ActivityClasses::BytesFor(compoundCount) + DistanceProfile::BytesFor(compoundCount) +
         DistanceStageWorkingBytes(compoundCount, descriptorCount, threadCount) +
         NeighbourPairing::BytesFor(compoundCount);
}

}  // namespace zeli
