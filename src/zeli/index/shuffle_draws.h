// The places a permutation's shuffle swaps with, drawn many at once with the widest vectors the
// processor offers (chosen at run time): the permutation test's costliest step.
#pragma once

#include <cstdint>
#include <span>

namespace zeli {

// draw % bound from the reciprocal floor((2^64 - 1) / bound), without a division: the quotient it
// gives is at most two short, and two corrections, selections rather than branches (whether one
// is needed is as random as the draw), make the remainder exact.
inline uint64_t RemainderByReciprocal(uint64_t draw, uint64_t bound, uint64_t reciprocal) {
  const auto quotient = static_cast<uint64_t>((static_cast<unsigned __int128>(draw) * reciprocal) >> 64);
  uint64_t remainder = draw - quotient * bound;
  remainder -= bound & (uint64_t{0} - static_cast<uint64_t>(remainder >= bound));
  remainder -= bound & (uint64_t{0} - static_cast<uint64_t>(remainder >= bound));
  return remainder;
}

// Draws, for a shuffle of n = swapWith.size() + 1 labels, the place each step swaps with: step i
// (place n - i, from the last place down) takes draw i of SplitMix64(generatorSeed) and keeps
// draw % (n - i), so swapWith[i] is exactly what SplitMix64::Below(n - i) gives as the i-th call,
// as long as no draw is rejected. reciprocals[i] is floor((2^64 - 1) / (n - i)).
//
// Returns false, leaving swapWith unspecified, when some draw is below 2^32: only there can
// Below reject a draw (its bound is below 2^32) and draw again, which shifts every later draw.
// That happens about once in 4 x 10^9 draws, and the caller then draws one at a time.
bool DrawSwapPlaces(uint64_t generatorSeed, std::span<const uint64_t> reciprocals, std::span<uint64_t> swapWith);

}  // namespace zeli
