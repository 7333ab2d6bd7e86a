// The distance profile and the pairing written out step by step, as plainly as possible: one row
// at a time, every pair computed twice, the full n × n separation matrix. Slow on purpose; the
// fast stages must match it bit for bit.
#pragma once

#include <cstdint>

#include "index/distance_profile.h"

namespace zeli::reference {

void ComputeMeanDistances(const float* descriptorMatrix, const float* compoundTable, int32_t compoundCount,
                          int32_t descriptorCount, float* distanceProfile, double& minMeanDistance,
                          double& maxMeanDistance, const ProgressCallback& progress = {});

void NormaliseMeanDistances(float* distanceProfile, int32_t compoundCount, double minMeanDistance,
                            double maxMeanDistance);

void PairNearestNeighbours(const float* distanceProfile, int32_t compoundCount, int32_t* neighbourList);

}  // namespace zeli::reference
