#pragma once

#include <cstdint>

namespace zeli {

// Counts H compounds paired with H and L compounds paired with L, and the index: the mean over
// both classes of the fraction of the class whose neighbour shares it (NaN for an empty class).
void ComputeAgreementIndex(int32_t compoundCount, const char* classLabels, const int32_t* neighbourList,
                           float activeCount, float lessActiveCount, float& truePositives,
                           float& trueNegatives, float& indexValue);

}  // namespace zeli
