#pragma once

#include <cstdint>

namespace zeli {

// Pairs every compound with the compound at the smallest separation
// single((Norm(i) - Norm(j))^2) that is > 0 and < its own largest separation; ties go to the
// lowest row, and a compound with no such candidate is paired with row 0.
void PairNearestNeighbours(const float* distanceProfile, int32_t compoundCount, int32_t* neighbourList);

}  // namespace zeli
