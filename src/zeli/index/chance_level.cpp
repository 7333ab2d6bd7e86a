#include "zeli/index/chance_level.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "zeli/index/agreement_index.h"

namespace zeli {

namespace {

// The chance that `k` given distinct compounds are all H when `active` of `compounds` are, each
// labelling equally likely: active (active-1) ... / compounds (compounds-1) ...
double AllActive(int64_t k, int64_t active, int64_t compounds) {
  if (k > compounds || k > active) return 0.0;
  double chance = 1.0;
  for (int64_t step = 0; step < k; ++step) {
    chance *= static_cast<double>(active - step) / static_cast<double>(compounds - step);
  }
  return chance;
}

// The moments of TP (H compounds paired with H) and D (H compounds counted once per pair ending at
// them), from which the index's follow: TN = L - D + TP, so index = a TP - b D + 1/2.
struct CountMoments {
  double meanAgreeing = 0.0;
  double meanEnding = 0.0;
  double varianceAgreeing = 0.0;
  double varianceEnding = 0.0;
  double covariance = 0.0;
};

CountMoments MomentsOf(const PairingShape& shape, int64_t active) {
  const int64_t n = shape.compounds;
  const double p1 = AllActive(1, active, n), p2 = AllActive(2, active, n);
  const double p3 = AllActive(3, active, n), p4 = AllActive(4, active, n);
  const double nn = static_cast<double>(n);
  const double self = static_cast<double>(shape.selfPaired);
  const double two = nn - self;  // pairs of two distinct compounds
  // Ordered pairs of pairs by how many distinct compounds they hold together (docs/chance-level.md).
  const double samePair = two + static_cast<double>(shape.mutuallyPaired);
  const double twoSharingOne =
      shape.pairsTouchingSquared - 2.0 * samePair - self - 2.0 * shape.selfPairedShared;
  const double holdingOne = self;
  const double holdingTwo = samePair + 2.0 * shape.selfPairedShared + self * (self - 1.0);
  const double holdingThree = twoSharingOne + 2.0 * (self * two - shape.selfPairedShared);
  const double holdingFour = two * two - samePair - twoSharingOne;

  CountMoments moments;
  moments.meanAgreeing = self * p1 + two * p2;
  moments.meanEnding = nn * p1;
  const double agreeingSquared = holdingOne * p1 + holdingTwo * p2 + holdingThree * p3 + holdingFour * p4;
  moments.varianceAgreeing = agreeingSquared - moments.meanAgreeing * moments.meanAgreeing;
  const double endingSquared = shape.pairsEndingSquared * p1 + (nn * nn - shape.pairsEndingSquared) * p2;
  moments.varianceEnding = endingSquared - moments.meanEnding * moments.meanEnding;
  const double selfEnding = shape.endingAtSelfPaired, twoEnding = shape.endingWithinPair;
  const double product =
      selfEnding * p1 + (self * nn - selfEnding) * p2 + twoEnding * p2 + (two * nn - twoEnding) * p3;
  moments.covariance = product - moments.meanAgreeing * moments.meanEnding;
  return moments;
}

}  // namespace

PairingShape DescribePairing(std::span<const int32_t> neighbour) {
  const size_t n = neighbour.size();
  std::vector<int64_t> ending(n, 0), touching(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const auto j = static_cast<size_t>(neighbour[i]);
    if (j >= n) throw std::invalid_argument("a pair ends outside the compounds");
    ending[j] += 1;
    touching[i] += 1;
    if (j != i) touching[j] += 1;
  }
  PairingShape shape;
  shape.compounds = static_cast<int64_t>(n);
  for (size_t i = 0; i < n; ++i) {
    const auto j = static_cast<size_t>(neighbour[i]);
    const auto endingHere = static_cast<double>(ending[i]);
    const auto touchingHere = static_cast<double>(touching[i]);
    shape.pairsEndingSquared += endingHere * endingHere;
    shape.pairsTouchingSquared += touchingHere * touchingHere;
    if (j == i) {
      shape.selfPaired += 1;
      shape.selfPairedShared += touchingHere - 1.0;
      shape.endingAtSelfPaired += endingHere;
    } else {
      if (static_cast<size_t>(neighbour[j]) == i) shape.mutuallyPaired += 1;
      shape.endingWithinPair += endingHere + static_cast<double>(ending[j]);
    }
  }
  return shape;
}

ChanceLevel ChanceLevelOf(const PairingShape& shape, int64_t activeCount) {
  const int64_t lessActive = shape.compounds - activeCount;
  if (activeCount <= 0 || lessActive <= 0) {
    const double undefined = std::numeric_limits<double>::quiet_NaN();
    return {undefined, undefined};
  }
  const CountMoments moments = MomentsOf(shape, activeCount);
  const double h = static_cast<double>(activeCount), l = static_cast<double>(lessActive);
  const double a = (1.0 / h + 1.0 / l) / 2.0, b = 1.0 / (2.0 * l);
  ChanceLevel chance;
  chance.mean = a * moments.meanAgreeing - b * moments.meanEnding + 0.5;
  const double variance = a * a * moments.varianceAgreeing + b * b * moments.varianceEnding -
                          2.0 * a * b * moments.covariance;
  // Rounding can leave a tiny negative where the index cannot vary at all.
  chance.standardDeviation = std::sqrt(std::max(variance, 0.0));
  return chance;
}

uint64_t SplitMix64::Next() {
  state_ += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

uint64_t SplitMix64::Below(uint64_t bound) {
  // (2^64 - bound) mod bound, in 64-bit arithmetic: the draws below it would favour small values.
  const uint64_t rejectBelow = (0 - bound) % bound;
  uint64_t draw = Next();
  while (draw < rejectBelow) draw = Next();
  return draw % bound;
}

namespace {

float ShuffledIndex(std::span<const char> labels, std::span<const int32_t> neighbour, std::vector<char>& work,
                    uint64_t generatorSeed, float activeCount, float lessActiveCount) {
  work.assign(labels.begin(), labels.end());
  SplitMix64 generator(generatorSeed);
  for (size_t place = work.size(); place > 1; --place) {
    const auto other = static_cast<size_t>(generator.Below(place));
    std::swap(work[place - 1], work[other]);
  }
  float truePositives = 0.0f, trueNegatives = 0.0f;
  for (size_t i = 0; i < work.size(); ++i) {
    const char own = work[i];
    if (own != work[static_cast<size_t>(neighbour[i])]) continue;
    if (own == 'H') truePositives += 1.0f;
    if (own == 'L') trueNegatives += 1.0f;
  }
  return IndexFromCounts(truePositives, activeCount, trueNegatives, lessActiveCount);
}

float OrderStatistic(const std::vector<float>& sorted, double share) {
  const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

PermutationTest TestByPermutation(std::span<const char> labels, std::span<const int32_t> neighbour,
                                  float observedIndex, int64_t permutations, uint64_t seed) {
  if (permutations < 1) throw std::invalid_argument("a permutation test needs at least one permutation");
  if (labels.size() != neighbour.size()) throw std::invalid_argument("the pairing does not fit the labels");
  const auto active = static_cast<float>(std::count(labels.begin(), labels.end(), 'H'));
  const auto lessActive = static_cast<float>(std::count(labels.begin(), labels.end(), 'L'));
  if (active + lessActive != static_cast<float>(labels.size())) {
    throw std::invalid_argument("labels are H or L");
  }
  PermutationTest test;
  test.permutations = permutations;
  test.seed = seed;
  std::vector<float> indices(static_cast<size_t>(permutations));
  std::vector<char> work;
  for (int64_t k = 0; k < permutations; ++k) {
    const uint64_t generatorSeed = seed + static_cast<uint64_t>(k) * 0xD1342543DE82EF95ULL;
    const float index = ShuffledIndex(labels, neighbour, work, generatorSeed, active, lessActive);
    indices[static_cast<size_t>(k)] = index;
    if (index >= observedIndex) test.atLeastObserved += 1;
  }
  test.pValue = static_cast<double>(1 + test.atLeastObserved) / static_cast<double>(permutations + 1);
  if (std::isnan(observedIndex)) test.pValue = std::numeric_limits<double>::quiet_NaN();
  std::sort(indices.begin(), indices.end());  // an empty class makes every index NaN: points NaN too
  test.lowerPoint = OrderStatistic(indices, 0.025);
  test.upperPoint = OrderStatistic(indices, 0.975);
  return test;
}

}  // namespace zeli
