#include "zeli/index/pipeline.h"

#include <hwy/targets.h>
#include <omp.h>

#include "zeli/index/distance_kernel.h"

namespace zeli {

namespace {

int ThreadsFor(const RunOptions& options) { return options.threads > 0 ? options.threads : omp_get_max_threads(); }

// Forces the distance stage onto one instruction set while it lives, when one is asked for.
class SimdTargetChoice {
 public:
  explicit SimdTargetChoice(int64_t target) : forced_(target != 0) {
    if (forced_) hwy::SetSupportedTargetsForTest(target);
  }
  ~SimdTargetChoice() {
    if (forced_) hwy::SetSupportedTargetsForTest(0);
  }
  SimdTargetChoice(const SimdTargetChoice&) = delete;
  SimdTargetChoice& operator=(const SimdTargetChoice&) = delete;

 private:
  bool forced_;
};

}  // namespace

Result ComputeIndex(const CompoundsView& compounds, float activityThreshold, const RunOptions& options) {
  const SimdTargetChoice choice(options.simdTarget);
  Result result;
  result.classes = ClassifyCompounds(compounds.activities, activityThreshold);
  result.profile = ComputeMeanDistances(compounds, ThreadsFor(options), options.progress, options.cancel);
  NormaliseMeanDistances(result.profile);
  result.pairing = PairNearestNeighbours(result.profile.normMeanDistance, options.cancel);
  result.agreement = ComputeAgreementIndex(result.classes, result.pairing);
  result.simdTarget = DistanceKernelTarget();
  return result;
}

uint64_t ComputeIndexBytes(int64_t compoundCount, int64_t descriptorCount, int threads) {
  const int threadCount = threads > 0 ? threads : omp_get_max_threads();
  return ActivityClasses::BytesFor(compoundCount) + DistanceProfile::BytesFor(compoundCount) +
         DistanceStageWorkingBytes(compoundCount, descriptorCount, threadCount) +
         NeighbourPairing::BytesFor(compoundCount);
}

}  // namespace zeli
