// The chance level against brute force: every labelling enumerated on small pairings, and random
// labellings drawn by the standard library's own generator on larger ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <hwy/targets.h>

#include "zeli/index/chance_level.h"
#include "zeli/index/forced_target_internal.h"
#include "zeli/index/shuffle_draws.h"

namespace zeli {
namespace {

struct NamedPairing {
  std::string name;
  std::vector<int32_t> neighbour;
};

// The shapes the pairing can take: mutual pairs, chains, many pairs ending at one compound, a
// compound paired with itself (row 0 when it has no candidate), and arbitrary ones.
std::vector<NamedPairing> SmallPairings() {
  std::vector<NamedPairing> pairings = {
      {"two compounds, mutual", {1, 0}},
      {"mutual pairs", {1, 0, 3, 2, 5, 4, 7, 6}},
      {"a chain", {1, 2, 3, 4, 5, 6, 5}},
      {"a star", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"row 0 paired with itself", {0, 0, 0, 2, 3, 4}},
      {"three compounds in a cycle", {1, 2, 0}},
  };
  std::mt19937 draw(7);
  for (int n : {5, 8, 10, 10}) {
    std::vector<int32_t> neighbour(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Any other compound; row 0 may also point at itself, as the pairing allows.
      int32_t j = std::uniform_int_distribution<int32_t>(0, n - 1)(draw);
      if (j == i && i != 0) j = (j + 1) % n;
      neighbour[static_cast<size_t>(i)] = j;
    }
    pairings.push_back({"random, " + std::to_string(n) + " compounds", neighbour});
  }
  return pairings;
}

// The index of one labelling, exactly as a fraction would give it (in double).
double ExactIndex(const std::vector<int32_t>& neighbour, const std::vector<bool>& active, int h) {
  const int n = static_cast<int>(neighbour.size());
  int truePositives = 0, trueNegatives = 0;
  for (int i = 0; i < n; ++i) {
    const bool own = active[static_cast<size_t>(i)];
    if (own != active[static_cast<size_t>(neighbour[static_cast<size_t>(i)])]) continue;
    (own ? truePositives : trueNegatives) += 1;
  }
  return (static_cast<double>(truePositives) / h + static_cast<double>(trueNegatives) / (n - h)) / 2.0;
}

TEST(ChanceLevelTest, EqualsTheEnumerationOfEveryLabelling) {
  for (const NamedPairing& pairing : SmallPairings()) {
    const int n = static_cast<int>(pairing.neighbour.size());
    const PairingShape shape = DescribePairing(pairing.neighbour);
    for (int h = 1; h < n; ++h) {
      SCOPED_TRACE(pairing.name + ", " + std::to_string(h) + " H");
      double sum = 0.0, sumOfSquares = 0.0, labellings = 0.0;
      for (uint32_t subset = 0; subset < (1u << n); ++subset) {
        if (std::popcount(subset) != h) continue;
        std::vector<bool> active(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) active[static_cast<size_t>(i)] = (subset >> i) & 1u;
        const double index = ExactIndex(pairing.neighbour, active, h);
        sum += index;
        sumOfSquares += index * index;
        labellings += 1.0;
      }
      const double mean = sum / labellings;
      const double variance = sumOfSquares / labellings - mean * mean;
      const ChanceLevel chance = ChanceLevelOf(shape, h);
      EXPECT_NEAR(chance.mean, mean, 1e-12);
      EXPECT_NEAR(chance.standardDeviation * chance.standardDeviation, variance, 1e-12);
    }
  }
}

TEST(ChanceLevelTest, MeanIsTheClosedFormWhenNoCompoundIsPairedWithItself) {
  // Each pair agrees with chance (h-1)/(n-1) or (l-1)/(n-1): the mean is (n-2) / (2 (n-1)).
  const std::vector<int32_t> chain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 8};
  const PairingShape shape = DescribePairing(chain);
  for (int64_t h = 1; h < 10; ++h) EXPECT_NEAR(ChanceLevelOf(shape, h).mean, 8.0 / 18.0, 1e-14);
}

TEST(ChanceLevelTest, UndefinedWhenAClassIsEmpty) {
  const PairingShape shape = DescribePairing(std::vector<int32_t>{1, 0, 1});
  for (int64_t h : {0, 3}) {
    EXPECT_TRUE(std::isnan(ChanceLevelOf(shape, h).mean));
    EXPECT_TRUE(std::isnan(ChanceLevelOf(shape, h).standardDeviation));
  }
}

TEST(ChanceLevelTest, AgreesWithRandomLabellingsOnLargerPairings) {
  // 10^5 labellings drawn with the standard library's generator: the formula's mean lies within 3
  // standard errors of their mean, and its standard deviation within 2 % of theirs.
  std::mt19937_64 draw(11);
  for (int n : {30, 200}) {
    std::vector<int32_t> neighbour(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Neighbours on a line, as the axis gives them: mostly the next or the previous compound.
      neighbour[static_cast<size_t>(i)] = i == 0 ? 1 : (i % 3 == 0 ? i - 1 : std::min(i + 1, n - 2));
    }
    const int h = n / 3;
    std::vector<bool> active(static_cast<size_t>(n), false);
    std::fill(active.begin(), active.begin() + h, true);
    const int labellings = 100000;
    double sum = 0.0, sumOfSquares = 0.0;
    for (int k = 0; k < labellings; ++k) {
      std::shuffle(active.begin(), active.end(), draw);
      const double index = ExactIndex(neighbour, active, h);
      sum += index;
      sumOfSquares += index * index;
    }
    const double mean = sum / labellings;
    const double deviation = std::sqrt(sumOfSquares / labellings - mean * mean);
    const ChanceLevel chance = ChanceLevelOf(DescribePairing(neighbour), h);
    SCOPED_TRACE(std::to_string(n) + " compounds");
    EXPECT_NEAR(chance.mean, mean, 3.0 * deviation / std::sqrt(double{labellings}));
    EXPECT_NEAR(chance.standardDeviation, deviation, 0.02 * deviation);
  }
}

TEST(PermutationTestTest, GeneratorDrawsThePublishedSplitMix64Numbers) {
  // The first outputs for seed 0, as every SplitMix64 gives them: the permutations are the same
  // on every platform and front.
  SplitMix64 generator(0);
  EXPECT_EQ(generator.Next(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(generator.Next(), 0x6E789E6AA1B965F4ULL);
  EXPECT_EQ(generator.Next(), 0x06C45D188009454FULL);
}

TEST(PermutationTestTest, CountsThePermutationsAtLeastAsHighAsObserved) {
  // Twenty H then twenty L in mutual pairs: the observed labelling agrees everywhere (index 1),
  // which a random labelling reaches once in about 750,000.
  std::vector<int32_t> neighbour;
  for (int32_t i = 0; i < 40; i += 2) neighbour.insert(neighbour.end(), {i + 1, i});
  std::vector<char> labels(40, 'L');
  std::fill(labels.begin(), labels.begin() + 20, 'H');
  const PermutationTest best = TestByPermutation(labels, neighbour, 1.0f, 999, kDefaultPermutationSeed);
  EXPECT_EQ(best.atLeastObserved, 0);
  EXPECT_DOUBLE_EQ(best.pValue, 1.0 / 1000.0);
  EXPECT_LE(best.lowerPoint, best.upperPoint);

  // Nothing is below an index of 0: every permutation counts, and p is 1.
  const PermutationTest worst = TestByPermutation(labels, neighbour, 0.0f, 99, 5);
  EXPECT_EQ(worst.atLeastObserved, 99);
  EXPECT_DOUBLE_EQ(worst.pValue, 1.0);

  // The same seed gives the same bits; the chance level lies between the null's points.
  const PermutationTest again = TestByPermutation(labels, neighbour, 1.0f, 999, kDefaultPermutationSeed);
  EXPECT_EQ(again.lowerPoint, best.lowerPoint);
  EXPECT_EQ(again.upperPoint, best.upperPoint);
  const double mean = ChanceLevelOf(DescribePairing(neighbour), 20).mean;
  EXPECT_LT(best.lowerPoint, mean);
  EXPECT_GT(best.upperPoint, mean);
}

TEST(PermutationTestTest, RefusesWhatItCannotTest) {
  const std::vector<int32_t> neighbour = {1, 0};
  EXPECT_THROW(TestByPermutation(std::vector<char>{'H', 'L'}, neighbour, 0.5f, 0, 1), std::invalid_argument);
  EXPECT_THROW(TestByPermutation(std::vector<char>{'H'}, neighbour, 0.5f, 9, 1), std::invalid_argument);
  EXPECT_THROW(TestByPermutation(std::vector<char>{'H', 'x'}, neighbour, 0.5f, 9, 1), std::invalid_argument);
  const PermutationTest empty = TestByPermutation(std::vector<char>{'H', 'H'}, neighbour, NAN, 9, 1);
  EXPECT_TRUE(std::isnan(empty.pValue));
}

// The documented procedure written plainly, one pairing at a time: SplitMix64, the rejection bound
// computed before every draw, Fisher-Yates from the last place down, the index in single precision.
uint64_t PlainBelow(SplitMix64& generator, uint64_t bound) {
  const uint64_t rejectBelow = (0 - bound) % bound;
  uint64_t draw = generator.Next();
  while (draw < rejectBelow) draw = generator.Next();
  return draw % bound;
}

PermutationTest PlainTest(const std::vector<char>& labels, const std::vector<int32_t>& neighbour, float observed,
                          int64_t permutations, uint64_t seed) {
  const auto h = static_cast<float>(std::count(labels.begin(), labels.end(), 'H'));
  const auto l = static_cast<float>(labels.size()) - h;
  PermutationTest test{.permutations = permutations, .seed = seed};
  std::vector<float> indices;
  for (int64_t k = 0; k < permutations; ++k) {
    std::vector<char> shuffled = labels;
    SplitMix64 generator(seed + static_cast<uint64_t>(k) * 0xD1342543DE82EF95ULL);
    for (size_t place = shuffled.size(); place > 1; --place) {
      std::swap(shuffled[place - 1], shuffled[PlainBelow(generator, place)]);
    }
    float tp = 0.0f, tn = 0.0f;
    for (size_t i = 0; i < shuffled.size(); ++i) {
      if (shuffled[i] != shuffled[static_cast<size_t>(neighbour[i])]) continue;
      (shuffled[i] == 'H' ? tp : tn) += 1.0f;
    }
    const auto index = static_cast<float>((double{tp} / double{h} + double{tn} / double{l}) / 2.0);
    indices.push_back(index);
    if (index >= observed) ++test.atLeastObserved;
  }
  test.pValue = static_cast<double>(1 + test.atLeastObserved) / static_cast<double>(permutations + 1);
  std::sort(indices.begin(), indices.end());
  const auto point = [&](double share) {
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(indices.size())));
    return indices[std::clamp<size_t>(rank, 1, indices.size()) - 1];
  };
  test.lowerPoint = point(0.025);
  test.upperPoint = point(0.975);
  return test;
}

// The generator's draws below a bound skip the remainder where a draw can't be rejected: the same
// numbers as the plain rule, over bounds where rejection is rare and where it is nearly even odds.
TEST(PermutationTestTest, DrawsBelowABoundAsThePlainRule) {
  std::mt19937_64 bounds(11);
  for (int trial = 0; trial < 2000; ++trial) {
    const uint64_t bound = trial % 3 == 0 ? (uint64_t{1} << 63) + bounds() % (uint64_t{1} << 62)
                           : trial % 3 == 1 ? 1 + bounds() % 100000
                                            : 1 + bounds();
    SplitMix64 fast(static_cast<uint64_t>(trial)), plain(static_cast<uint64_t>(trial));
    for (int draw = 0; draw < 8; ++draw) ASSERT_EQ(fast.Below(bound), PlainBelow(plain, bound)) << bound;
  }
}

// Both pairings over the same shuffles give, each, the plain procedure's test of that pairing alone.
TEST(PermutationTestTest, PairingsTestedTogetherAsEachAlone) {
  std::mt19937 draw(3);
  for (const int n : {2, 3, 40, 257}) {
    std::vector<char> labels(static_cast<size_t>(n), 'L');
    for (int i = 0; i < n; i += 2) labels[static_cast<size_t>(i)] = 'H';
    std::vector<int32_t> axis(static_cast<size_t>(n)), space(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      axis[static_cast<size_t>(i)] = (i + 1) % n;
      space[static_cast<size_t>(i)] = std::uniform_int_distribution<int32_t>(0, n - 1)(draw);
    }
    const std::span<const int32_t> pairings[] = {axis, space};
    const float observed[] = {0.5f, 0.625f};
    for (const uint64_t seed : {uint64_t{0}, kDefaultPermutationSeed, ~uint64_t{0}}) {
      // Shared among threads (a static share of 199 leaves some threads more than others), the
      // permutations must give the same tests as on one.
      for (const int threads : {1, 2, 5}) {
        const std::vector<PermutationTest> together =
            TestPairingsByPermutation(labels, pairings, observed, 199, seed, threads);
        ASSERT_EQ(together.size(), 2u);
        for (size_t p = 0; p < 2; ++p) {
          const PermutationTest plain = PlainTest(labels, p == 0 ? axis : space, observed[p], 199, seed);
          SCOPED_TRACE(std::to_string(n) + " compounds, pairing " + std::to_string(p) + ", seed " +
                       std::to_string(seed) + ", " + std::to_string(threads) + " threads");
          EXPECT_EQ(together[p].atLeastObserved, plain.atLeastObserved);
          EXPECT_EQ(std::bit_cast<uint64_t>(together[p].pValue), std::bit_cast<uint64_t>(plain.pValue));
          EXPECT_EQ(std::bit_cast<uint32_t>(together[p].lowerPoint), std::bit_cast<uint32_t>(plain.lowerPoint));
          EXPECT_EQ(std::bit_cast<uint32_t>(together[p].upperPoint), std::bit_cast<uint32_t>(plain.upperPoint));
        }
      }
      for (size_t p = 0; p < 2; ++p) {
        const PermutationTest plain = PlainTest(labels, p == 0 ? axis : space, observed[p], 199, seed);
        const PermutationTest alone = TestByPermutation(labels, p == 0 ? axis : space, observed[p], 199, seed);
        EXPECT_EQ(alone.atLeastObserved, plain.atLeastObserved);
        EXPECT_EQ(std::bit_cast<uint32_t>(alone.lowerPoint), std::bit_cast<uint32_t>(plain.lowerPoint));
      }
    }
  }
}


// SplitMix64's state whose output is `draw`: its mixing steps undone, each xor-shift by repeating
// it and each product by the constant's inverse modulo 2^64. For seeds that make a chosen draw
// small enough to be rejected.
uint64_t InverseModulo2To64(uint64_t odd) {
  uint64_t inverse = odd;  // Newton's iteration doubles the correct low bits each step
  for (int step = 0; step < 6; ++step) inverse *= 2 - odd * inverse;
  return inverse;
}
uint64_t StateGiving(uint64_t draw) {
  uint64_t z = draw ^ (draw >> 31) ^ (draw >> 62);
  z *= InverseModulo2To64(0x94D049BB133111EBULL);
  z = z ^ (z >> 27) ^ (z >> 54);
  z *= InverseModulo2To64(0xBF58476D1CE4E5B9ULL);
  return z ^ (z >> 30) ^ (z >> 60);
}

// The places a shuffle swaps with, drawn many at once on every instruction set the processor
// has, against SplitMix64::Below one call at a time; and a draw that Below rejects sends the
// shuffle back to drawing one at a time, so the permutation test still equals the plain one.
TEST(PermutationTestTest, SwapPlacesDrawnAtOnceAsOneAtATime) {
  const uint64_t golden = 0x9E3779B97F4A7C15ULL;
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    const ForcedSimdTarget forced(target);
    for (const size_t n : {size_t{1}, size_t{2}, size_t{3}, size_t{8}, size_t{9}, size_t{17}, size_t{1000}}) {
      std::vector<uint64_t> reciprocals(n > 1 ? n - 1 : 0);
      for (size_t i = 0; i < reciprocals.size(); ++i) reciprocals[i] = ~uint64_t{0} / (n - i);
      for (const uint64_t seed : {uint64_t{0}, kDefaultPermutationSeed, ~uint64_t{0}}) {
        SCOPED_TRACE(std::string(hwy::TargetName(target)) + ", " + std::to_string(n) + " labels, seed " +
                     std::to_string(seed));
        std::vector<uint64_t> drawn(reciprocals.size());
        ASSERT_TRUE(DrawSwapPlaces(seed, reciprocals, drawn));
        SplitMix64 generator(seed);
        for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], generator.Below(n - i)) << "draw " << i;
      }
      // With 9 labels, draw 4 has bound 5: a draw of 0 is below 2^64 mod 5 and Below draws
      // again. Draw 7 has bound 2, where nothing is rejected, but a draw that small is left to
      // the one-at-a-time path all the same.
      if (n == 9) {
        for (const size_t rejected : {size_t{4}, size_t{7}}) {
          const uint64_t seed = StateGiving(0) - (rejected + 1) * golden;
          std::vector<uint64_t> drawn(reciprocals.size());
          EXPECT_FALSE(DrawSwapPlaces(seed, reciprocals, drawn)) << hwy::TargetName(target);
        }
      }
    }
    std::vector<char> labels(9, 'L');
    for (size_t i = 0; i < 4; ++i) labels[i] = 'H';
    const std::vector<int32_t> neighbour = {1, 0, 3, 2, 5, 4, 7, 6, 7};
    for (const size_t rejected : {size_t{4}, size_t{7}}) {
      const uint64_t seed = StateGiving(0) - (rejected + 1) * golden;  // permutation 0 meets it
      const PermutationTest plain = PlainTest(labels, neighbour, 0.5f, 25, seed);
      const PermutationTest test = TestByPermutation(labels, neighbour, 0.5f, 25, seed);
      EXPECT_EQ(test.atLeastObserved, plain.atLeastObserved) << hwy::TargetName(target);
      EXPECT_EQ(std::bit_cast<uint32_t>(test.lowerPoint), std::bit_cast<uint32_t>(plain.lowerPoint));
      EXPECT_EQ(std::bit_cast<uint32_t>(test.upperPoint), std::bit_cast<uint32_t>(plain.upperPoint));
    }
  }
}

}  // namespace
}  // namespace zeli
