// Puts the plain stages in the place of the fast ones, for the whole program built as
// zeli_reference: same dialogue, same reader and report, only the distance profile and the
// pairing done the slow, obvious way, with the memory that way takes.
#include "support/reference_stages.h"

namespace zeli {

DistanceProfile ComputeMeanDistances(const CompoundsView& compounds, int, const ProgressCallback& progress,
                                     const CancelFlag*) {
  return reference::ComputeMeanDistances(compounds, progress);
}

void NormaliseMeanDistances(DistanceProfile& profile) { reference::NormaliseMeanDistances(profile); }

uint64_t DistanceStageWorkingBytes(int64_t compoundCount, int64_t, int) {
  return static_cast<uint64_t>(compoundCount) * sizeof(float);  // one row of distances
}

NeighbourPairing PairNearestNeighbours(std::span<const float> normMeanDistance, const CancelFlag*) {
  return reference::PairNearestNeighbours(normMeanDistance);
}

uint64_t NeighbourPairing::BytesFor(int64_t compoundCount) {
  const uint64_t n = static_cast<uint64_t>(compoundCount);
  return n * n * sizeof(float) + n * (sizeof(float) + sizeof(int32_t));  // the separation matrix
}

}  // namespace zeli
