#include "zeli/index/chance_level.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <vector>

#include "zeli/index/agreement_index.h"
#include "zeli/index/shuffle_draws.h"
#include "zeli/index/threads_internal.h"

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

uint64_t SplitMix64::Below(uint64_t bound) {
  uint64_t draw = Next();
  // The draws below (2^64 - bound) mod bound would favour small values. That remainder is less
  // than bound, so a draw of bound or more (nearly every one) is kept without computing it: a
  // division saved per draw, the same draws kept.
  if (draw < bound) {
    const uint64_t rejectBelow = (0 - bound) % bound;
    while (draw < rejectBelow) draw = Next();
  }
  return draw % bound;
}

namespace {

// The reciprocal of every bound a shuffle of n labels draws below (n, n - 1, ..., 2, in the order
// drawn), computed once for all the permutations, so that no draw needs a division.
class Remainders {
 public:
  explicit Remainders(size_t n) : reciprocalByDraw_(n > 1 ? n - 1 : 0) {
    for (size_t i = 0; i < reciprocalByDraw_.size(); ++i) reciprocalByDraw_[i] = ~uint64_t{0} / (n - i);
  }
  // The remainder of draw i, whose bound is n - i.
  uint64_t Of(uint64_t draw, size_t i, uint64_t bound) const {
    return RemainderByReciprocal(draw, bound, reciprocalByDraw_[i]);
  }
  std::span<const uint64_t> ByDraw() const { return reciprocalByDraw_; }

 private:
  std::vector<uint64_t> reciprocalByDraw_;
};

// The places permutation `generatorSeed` swaps with, one at a time as SplitMix64::Below draws
// them, rejections included: step i (place n - i) swaps with swapWith[i].
void DrawOneAtATime(const Remainders& remainders, std::span<uint64_t> swapWith, uint64_t generatorSeed) {
  SplitMix64 generator(generatorSeed);
  const size_t n = swapWith.size() + 1;
  for (size_t i = 0; i < swapWith.size(); ++i) {
    const uint64_t place = n - i;
    uint64_t draw = generator.Next();
    if (draw < place) {  // as in Below: the rare draw that may be rejected
      const uint64_t rejectBelow = (0 - place) % place;
      while (draw < rejectBelow) draw = generator.Next();
    }
    swapWith[i] = remainders.Of(draw, i, place);
  }
}

// Shuffles `active` (1 for an H compound, 0 for L) as permutation `generatorSeed` does, into
// `work`. The places to swap with are all drawn first, many at once where no draw can be
// rejected, and swapped after: apart, each loop runs at the processor's full width.
void Shuffle(std::span<const uint8_t> active, const Remainders& remainders, std::vector<uint8_t>& work,
             std::vector<uint64_t>& swapWith, uint64_t generatorSeed) {
  const size_t n = active.size();
  swapWith.resize(n > 1 ? n - 1 : 0);
  constexpr uint64_t kMostDrawnAtOnce = uint64_t{1} << 32;  // bounds below 2^32, as DrawSwapPlaces needs
  if (uint64_t{n} > kMostDrawnAtOnce || !DrawSwapPlaces(generatorSeed, remainders.ByDraw(), swapWith)) {
    DrawOneAtATime(remainders, swapWith, generatorSeed);
  }
  work.assign(active.begin(), active.end());
  for (size_t i = 0; i < swapWith.size(); ++i) std::swap(work[n - 1 - i], work[swapWith[i]]);
}

// The index of shuffled labels, counted as ComputeAgreementIndex counts. The counts are whole
// numbers below 2^24, where single precision holds every one exactly, so they are counted as
// integers and converted once: the same floats. Only H and L occur, so the L compounds paired
// with L are those left when every H compound and every H partner is taken away:
// TN = n - H - (pairs ending at H) + TP, and one sum over the pairs gives both counts.
float IndexOfLabels(std::span<const uint8_t> work, std::span<const int32_t> neighbour, int32_t activeCount,
                    int32_t lessActiveCount) {
  int32_t truePositives = 0, endingAtActive = 0;
  for (size_t i = 0; i < work.size(); ++i) {
    const int32_t partner = work[static_cast<size_t>(neighbour[i])];
    truePositives += work[i] & partner;
    endingAtActive += partner;
  }
  const int32_t trueNegatives = lessActiveCount - endingAtActive + truePositives;
  return IndexFromCounts(static_cast<float>(truePositives), static_cast<float>(activeCount),
                         static_cast<float>(trueNegatives), static_cast<float>(lessActiveCount));
}

// The same counted in single precision, as ComputeAgreementIndex does, for classes of 2^24 compounds
// or more, whose counts single precision rounds.
float IndexOfLabelsInSinglePrecision(std::span<const uint8_t> work, std::span<const int32_t> neighbour,
                                     float activeCount, float lessActiveCount) {
  float truePositives = 0.0f, trueNegatives = 0.0f;
  for (size_t i = 0; i < work.size(); ++i) {
    const uint8_t own = work[i];
    if (own != work[static_cast<size_t>(neighbour[i])]) continue;
    if (own == 1) truePositives += 1.0f;
    if (own == 0) trueNegatives += 1.0f;
  }
  return IndexFromCounts(truePositives, activeCount, trueNegatives, lessActiveCount);
}

float OrderStatistic(const std::vector<float>& sorted, double share) {
  const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

std::vector<PermutationTest> TestPairingsByPermutation(std::span<const char> labels,
                                                       std::span<const std::span<const int32_t>> pairings,
                                                       std::span<const float> observedIndices, int64_t permutations,
                                                       uint64_t seed, int threads) {
  if (permutations < 1) throw std::invalid_argument("a permutation test needs at least one permutation");
  if (pairings.size() != observedIndices.size()) throw std::invalid_argument("one observed index per pairing");
  for (const std::span<const int32_t> neighbour : pairings) {
    if (labels.size() != neighbour.size()) throw std::invalid_argument("the pairing does not fit the labels");
  }
  const auto active = std::count(labels.begin(), labels.end(), 'H');
  const auto lessActive = std::count(labels.begin(), labels.end(), 'L');
  if (active + lessActive != static_cast<std::ptrdiff_t>(labels.size())) {
    throw std::invalid_argument("labels are H or L");
  }
  std::vector<uint8_t> isActive(labels.size());
  std::transform(labels.begin(), labels.end(), isActive.begin(), [](char label) { return label == 'H'; });
  std::vector<PermutationTest> tests(pairings.size());
  std::vector<std::vector<float>> indices(pairings.size(), std::vector<float>(static_cast<size_t>(permutations)));
  const Remainders remainders(labels.size());
  const bool exactCounts = labels.size() < (size_t{1} << 24);
  // Each permutation draws from its own seed and writes only its own indices, so the threads may
  // take them in any share: the same indices for every thread count. Fewer threads than
  // permutations, and each thread's shuffle space set aside here, as nothing may throw inside the
  // parallel stage.
  const int threadCount = static_cast<int>(std::min<int64_t>(UsableThreadCount(threads), permutations));
  EnsureThreadsCanStart(threadCount);
  std::vector<std::vector<uint8_t>> work(static_cast<size_t>(threadCount));
  std::vector<std::vector<uint64_t>> swapWith(static_cast<size_t>(threadCount));
  for (std::vector<uint8_t>& shuffled : work) shuffled.reserve(labels.size());
  for (std::vector<uint64_t>& places : swapWith) places.reserve(labels.size());
#ifdef _OPENMP
#pragma omp parallel for num_threads(threadCount) schedule(static)
#endif
  for (int64_t k = 0; k < permutations; ++k) {
    const auto thread = static_cast<size_t>(ThreadNumber());
    std::vector<uint8_t>& shuffled = work[thread];
    Shuffle(isActive, remainders, shuffled, swapWith[thread], seed + static_cast<uint64_t>(k) * 0xD1342543DE82EF95ULL);
    for (size_t p = 0; p < pairings.size(); ++p) {
      indices[p][static_cast<size_t>(k)] =
          exactCounts ? IndexOfLabels(shuffled, pairings[p], static_cast<int32_t>(active), static_cast<int32_t>(lessActive))
                      : IndexOfLabelsInSinglePrecision(shuffled, pairings[p], static_cast<float>(active),
                                                       static_cast<float>(lessActive));
    }
  }
  for (size_t p = 0; p < pairings.size(); ++p) {
    PermutationTest& test = tests[p];
    const float observed = observedIndices[p];
    test.atLeastObserved =
        std::count_if(indices[p].begin(), indices[p].end(), [observed](float index) { return index >= observed; });
    test.permutations = permutations;
    test.seed = seed;
    test.pValue = static_cast<double>(1 + test.atLeastObserved) / static_cast<double>(permutations + 1);
    if (std::isnan(observedIndices[p])) test.pValue = std::numeric_limits<double>::quiet_NaN();
    std::sort(indices[p].begin(), indices[p].end());  // an empty class makes every index NaN: points NaN too
    test.lowerPoint = OrderStatistic(indices[p], 0.025);
    test.upperPoint = OrderStatistic(indices[p], 0.975);
  }
  return tests;
}

PermutationTest TestByPermutation(std::span<const char> labels, std::span<const int32_t> neighbour,
                                  float observedIndex, int64_t permutations, uint64_t seed) {
  const std::span<const int32_t> pairings[] = {neighbour};
  const float observed[] = {observedIndex};
  return TestPairingsByPermutation(labels, pairings, observed, permutations, seed).front();
}

}  // namespace zeli
