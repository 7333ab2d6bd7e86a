// What the index would be by chance. The placement and the pairs do not depend on the activities,
// so the index under random labels with the threshold's class sizes is a distribution fixed by the
// pairs alone: its mean and standard deviation follow exactly from a few counts of how the pairs
// share compounds (derived in docs/chance-level.md), and a seeded permutation test gives a p-value
// that is the same bits on every platform.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zeli {

// The counts of the pairing that the chance level's moments need: O(n) to gather once, then the
// mean and standard deviation at any threshold cost O(1).
struct PairingShape {
  int64_t compounds = 0;
  int64_t selfPaired = 0;            // compounds paired with themselves (one-vertex pairs)
  int64_t mutuallyPaired = 0;        // compounds i with pair(pair(i)) == i != pair(i)
  double pairsEndingSquared = 0.0;   // sum over compounds of (pairs ending at it)^2
  double pairsTouchingSquared = 0.0; // sum over compounds of (pairs holding it)^2
  double selfPairedShared = 0.0;     // sum over self-paired compounds of (pairs holding it - 1)
  double endingAtSelfPaired = 0.0;  // sum over self-paired compounds of the pairs ending at it
  double endingWithinPair = 0.0;     // sum over two-compound pairs of the pairs ending at either
};

PairingShape DescribePairing(std::span<const int32_t> neighbour);

// Mean and standard deviation of the index over every labelling with `activeCount` H compounds,
// each equally likely. NaN when a class is empty (the index itself is then undefined).
struct ChanceLevel {
  double mean = 0.0;
  double standardDeviation = 0.0;
};

ChanceLevel ChanceLevelOf(const PairingShape& shape, int64_t activeCount);

// The documented generator behind every permutation: SplitMix64 (state += 0x9E3779B97F4A7C15, then
// the three xor-shift-multiply steps). Integers only, so every platform draws the same numbers.
class SplitMix64 {
 public:
  // What the state grows by at every draw: draw i of a seed s mixes s + (i + 1) * kIncrement.
  static constexpr uint64_t kIncrement = 0x9E3779B97F4A7C15ULL;
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  // In the header, so that a shuffle's loop inlines it.
  uint64_t Next() {
    state_ += kIncrement;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound) by rejection: draws below (2^64 - bound) mod bound are drawn again.
  uint64_t Below(uint64_t bound);

 private:
  uint64_t state_;
};

// The seed every front uses unless told otherwise.
inline constexpr uint64_t kDefaultPermutationSeed = 20261218;
// The most permutations a front takes: beyond a million the p-value's last digit no longer moves,
// and the run would take minutes for a large data set.
inline constexpr int64_t kMostPermutations = 1'000'000;

struct PermutationTest {
  int64_t permutations = 0;
  uint64_t seed = 0;
  int64_t atLeastObserved = 0;  // permutations whose index is >= the observed one
  double pValue = 0.0;          // (1 + atLeastObserved) / (permutations + 1)
  float lowerPoint = 0.0f;      // the null's 2.5 % point
  float upperPoint = 0.0f;      // the null's 97.5 % point
};

// Permutation k shuffles the observed labels (Fisher-Yates, from the last place down) with its own
// generator SplitMix64(seed + k * 0xD1342543DE82EF95), starting each time from the labels as given,
// so the result does not depend on how the permutations are shared among threads. The index of each
// is computed as the index itself is, in single precision, and compared with `observedIndex`. The
// points are order statistics of the N indices: the ceil(0.025 N)-th and ceil(0.975 N)-th smallest.
// Needs at least one permutation and labels of 'H' and 'L' only.
PermutationTest TestByPermutation(std::span<const char> labels, std::span<const int32_t> neighbour,
                                  float observedIndex, int64_t permutations, uint64_t seed);

// The same test of several pairings of the same compounds at once (the axis's and descriptor
// space's): permutation k is the same shuffle for each, so it is drawn once, and each pairing's
// test is exactly what TestByPermutation gives it alone. The permutations are shared among
// `threads` threads (at most the run's ceiling; one without OpenMP): the same tests for any count.
std::vector<PermutationTest> TestPairingsByPermutation(std::span<const char> labels,
                                                       std::span<const std::span<const int32_t>> pairings,
                                                       std::span<const float> observedIndices, int64_t permutations,
                                                       uint64_t seed, int threads = 1);

}  // namespace zeli
