// Every compound's partner: the compound nearest to it on the normalised mean-distance axis.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "zeli/index/run_control.h"

namespace zeli {

struct NeighbourPairing {
  std::vector<int32_t> neighbour;  // per compound, the row of its paired compound

  // Bytes of the pairing and of the stage's working tables.
  static uint64_t BytesFor(int64_t compoundCount);
};

// Pairs every compound with the compound at the smallest separation
// single((Norm(i) - Norm(j))^2) that is > 0 and < its own largest separation; ties go to the
// lowest row, and a compound with no such candidate is paired with row 0.
// Throws RunCancelled when `cancel` is set.
NeighbourPairing PairNearestNeighbours(std::span<const float> normMeanDistance, const CancelFlag* cancel = nullptr);

}  // namespace zeli
