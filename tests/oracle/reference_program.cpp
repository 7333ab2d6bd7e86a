// Puts the plain stages in the place of the fast ones, for the whole program built as
// zeli_reference: same dialogue, same reader and report, only the distance profile and the
// pairing done the slow, obvious way.
#include "index/distance_profile.h"
#include "index/neighbour_pairing.h"
#include "oracle/reference_stages.h"

namespace zeli {

void ComputeMeanDistances(const float* descriptorMatrix, const float* compoundTable, int32_t compoundCount,
                          int32_t descriptorCount, float* distanceProfile, double& minMeanDistance,
                          double& maxMeanDistance, const ProgressCallback& progress) {
  reference::ComputeMeanDistances(descriptorMatrix, compoundTable, compoundCount, descriptorCount,
                                  distanceProfile, minMeanDistance, maxMeanDistance, progress);
}

void NormaliseMeanDistances(float* distanceProfile, int32_t compoundCount, double minMeanDistance,
                            double maxMeanDistance) {
  reference::NormaliseMeanDistances(distanceProfile, compoundCount, minMeanDistance, maxMeanDistance);
}

void PairNearestNeighbours(const float* distanceProfile, int32_t compoundCount, int32_t* neighbourList) {
  reference::PairNearestNeighbours(distanceProfile, compoundCount, neighbourList);
}

}  // namespace zeli
