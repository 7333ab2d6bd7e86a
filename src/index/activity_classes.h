#pragma once

#include <cstdint>

namespace zeli {

// Labels every compound 'H' (activity >= threshold) or 'L' and counts both classes.
// The counts are single precision on purpose: the agreement index divides by them.
void ClassifyCompounds(const float* compoundTable, int32_t compoundCount, int32_t descriptorCount,
                       float activityThreshold, char* classLabels, float& activeCount,
                       float& lessActiveCount);

}  // namespace zeli
