// The two activity classes: H (activity at or above the threshold) and L (below it).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zeli {

struct ActivityClasses {
  std::vector<char> labels;  // 'H' or 'L', one per compound
  // Single precision on purpose: the agreement index divides by them.
  float activeCount = 0.0f;
  float lessActiveCount = 0.0f;

  static uint64_t BytesFor(int64_t compoundCount) { return static_cast<uint64_t>(compoundCount) * sizeof(char); }
};

// Labels every compound 'H' (activity >= threshold) or 'L' and counts both classes.
ActivityClasses ClassifyCompounds(std::span<const float> activities, float activityThreshold);

}  // namespace zeli
