// The whole computation written out step by step, as plainly as possible: one row at a time,
// every pair computed twice, the full n × n separation matrix. Slow on purpose; the fast stages
// must match it bit for bit.
#pragma once

#include <span>

#include "zeli/index/pipeline.h"

namespace zeli::reference {

DistanceProfile ComputeMeanDistances(const CompoundsView& compounds, const ProgressCallback& progress = {});
void NormaliseMeanDistances(DistanceProfile& profile);
NeighbourPairing PairNearestNeighbours(std::span<const float> normMeanDistance);

// Every stage, the classes and the agreement counted plainly too.
Result ComputeIndex(const CompoundsView& compounds, float activityThreshold);

}  // namespace zeli::reference
