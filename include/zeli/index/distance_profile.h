// Every compound's place on one axis: its mean Euclidean distance to the others,
// rescaled to 0 … 1. The rounding points and summation orders below decide ties in the
// pairing, so every faster path must reproduce them bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "zeli/dataset/compound_table.h"
#include "zeli/index/run_control.h"

namespace zeli {

struct DistanceProfile {
  std::vector<float> distanceSum;       // the sum of the compound's distances to all compounds
  std::vector<float> meanDistance;      // distanceSum / (n - 1)
  std::vector<float> normMeanDistance;  // (mean - smallest) / (largest - smallest)
  double minMeanDistance = 0.0;
  double maxMeanDistance = 0.0;
  // The nearest other compound in the full descriptor space, from the same distances the sums
  // take: the smallest distance, ties to the lowest row; -1 (and +inf) when no distance to
  // another compound is finite and a number, as for a lone compound.
  std::vector<int32_t> nearestCompound;
  std::vector<float> nearestDistance;

  static uint64_t BytesFor(int64_t compoundCount) {
    return static_cast<uint64_t>(compoundCount) * (4 * sizeof(float) + sizeof(int32_t));
  }
};

// Fills the distance sums and means of every compound and finds the smallest and largest mean,
// with `threadCount` threads (at least 1). Throws RunCancelled when `cancel` is set, and
// std::bad_alloc, before any thread starts, when memory runs out.
DistanceProfile ComputeMeanDistances(const CompoundsView& compounds, int threadCount,
                                     const ProgressCallback& progress = {}, const CancelFlag* cancel = nullptr);

// Fills the normalised means.
void NormaliseMeanDistances(DistanceProfile& profile);

// Bytes the distance stage works in besides the profile: the sums and the tiles in flight.
uint64_t DistanceStageWorkingBytes(int64_t compoundCount, int64_t descriptorCount, int threadCount);

}  // namespace zeli
