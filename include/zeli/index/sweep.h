// The index at many thresholds over one placement: the distances and the pairing do not depend
// on the threshold, so only the classes and the agreement counts change from one to the next.
#pragma once

#include <span>
#include <vector>

#include "zeli/index/neighbour_pairing.h"

namespace zeli {

// The classes and the agreement at one threshold, exactly as ComputeIndex gives them.
struct SweepRow {
  float threshold = 0.0f;
  float activeCount = 0.0f;
  float lessActiveCount = 0.0f;
  float truePositives = 0.0f;
  float trueNegatives = 0.0f;
  float index = 0.0f;
  // The same with the nearest compound in descriptor space as the pair (SweepPlacement fills them).
  float spaceTruePositives = 0.0f;
  float spaceTrueNegatives = 0.0f;
  float spaceIndex = 0.0f;
  // Each index's exact mean and standard deviation under random labels with these class sizes.
  double chanceMean = 0.0;
  double chanceStandardDeviation = 0.0;
  double spaceChanceMean = 0.0;
  double spaceChanceStandardDeviation = 0.0;
};

// Each distinct activity once, ascending (+0 and -0 are one value, the first met kept). NaN
// activities are left out: a NaN threshold puts every compound in L.
std::vector<float> DistinctActivities(std::span<const float> activities);

// One row per threshold, in the order given, in O(n log n + T log T) for n compounds and T
// thresholds: each compound changes class once as the threshold rises past its activity, and only
// its own pair and the pairs that end at it change their agreement. A NaN threshold gives what
// ComputeIndex gives (no activity is >= NaN). Throws std::invalid_argument when the pairing does
// not fit the activities (another count, or a row out of range).
std::vector<SweepRow> SweepThresholds(std::span<const float> activities, const NeighbourPairing& pairing,
                                      std::span<const float> thresholds);

}  // namespace zeli
