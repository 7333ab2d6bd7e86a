// The fast distance profile and pairing against the plain step-by-step stages, bit for bit, on
// every instruction set this machine runs and with one, two and three threads.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/every_target.h"
#include "support/reference_stages.h"
#include "support/same_value.h"
#include "zeli/index/pipeline.h"

namespace zeli {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// What the descriptors of a generated data set look like.
enum class Descriptors {
  Uniform,         // uniform in [-1000, 1000]
  SixDigits,       // written with six significant digits, as data set files are
  SmallIntegers,   // 0 … 3: many exactly equal distances and sums
  DuplicatedRows,  // about half the rows repeat an earlier row
  Huge,            // ±3e38 and friends: squares and sums overflow to infinity
  FewUlps,         // each column a few units in the last place around one value
  Tiny,            // about 1e-25: squares underflow to subnormal values or to zero
};

struct DataSetCase {
  int32_t compoundCount;
  int32_t descriptorCount;
  Descriptors descriptors;
};

// Row-major n × (d + 2): compound number, activity, descriptors.
std::vector<float> MakeCompoundTable(const DataSetCase& c, uint32_t seed) {
  const int64_t n = c.compoundCount, d = c.descriptorCount;
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-1000.0f, 1000.0f);
  std::vector<float> table(static_cast<size_t>(n * (d + 2)));
  for (int64_t i = 0; i < n; ++i) {
    float* row = &table[static_cast<size_t>(i * (d + 2))];
    row[0] = static_cast<float>(101 + i);
    row[1] = 5.0f;
    for (int64_t k = 0; k < d; ++k) {
      float& x = row[k + 2];
      switch (c.descriptors) {
        case Descriptors::Uniform:
        case Descriptors::DuplicatedRows:
          x = uniform(random);
          break;
        case Descriptors::SixDigits: {
          char text[32];
          const int scale = static_cast<int>(random() % 7) - 3;
          std::snprintf(text, sizeof text, "%.6g", std::ldexp(uniform(random), scale));
          x = std::strtof(text, nullptr);
          break;
        }
        case Descriptors::SmallIntegers:
          x = static_cast<float>(random() % 4);
          break;
        case Descriptors::Huge: {
          static const float kHuge[] = {3e38f, -3e38f, 1e38f, -2e38f, 0.0f, 1e19f, -1e19f, 1.0f};
          x = kHuge[random() % 8];
          break;
        }
        case Descriptors::FewUlps: {
          float value = 0.75f + static_cast<float>(k);
          for (uint32_t step = random() % 5; step > 0; --step) value = std::nextafter(value, 1e9f);
          x = value;
          break;
        }
        case Descriptors::Tiny:
          x = uniform(random) * 1e-28f;
          break;
      }
    }
    if (c.descriptors == Descriptors::DuplicatedRows && i > 0 && random() % 2 == 0) {
      const int64_t earlier = static_cast<int64_t>(random() % static_cast<uint32_t>(i));
      for (int64_t k = 0; k < d; ++k) row[k + 2] = table[static_cast<size_t>(earlier * (d + 2) + k + 2)];
    }
  }
  return table;
}

// The activities and descriptors of a compound table made above.
struct Compounds {
  std::vector<float> activities;
  std::vector<float> descriptors;
  int32_t d = 0;
  CompoundsView View() const { return {static_cast<int32_t>(activities.size()), d, activities, descriptors}; }
};

Compounds CompoundsOf(const std::vector<float>& table, int64_t n, int64_t d) {
  Compounds compounds{{}, {}, static_cast<int32_t>(d)};
  for (int64_t i = 0; i < n; ++i) {
    compounds.activities.push_back(table[static_cast<size_t>(i * (d + 2) + 1)]);
    for (int64_t k = 0; k < d; ++k) compounds.descriptors.push_back(table[static_cast<size_t>(i * (d + 2) + k + 2)]);
  }
  return compounds;
}

// The whole run on one instruction set the kernel can use here with 1, 2 or 3 threads, against
// the plain stages' `plain`, making sure the forced instruction set is really the one in use.
void ExpectSameAsPlainStages(const Compounds& compounds, const Result& plain, const testing::DispatchChoice& choice) {
  const Result fast = choice.Run(compounds.View(), 5.0f);
  ASSERT_EQ(fast.placement->simdTarget, choice.simdTarget) << "could not force " << choice.Name();
  const std::string difference = testing::ResultDifference(plain, fast);
  if (!difference.empty()) ADD_FAILURE() << choice.Name() << ": " << difference;
}

// The data sets with their plain results, made once for all the choices.
struct PlainCase {
  std::string name;
  Compounds compounds;
  Result plain;
};

PlainCase WithPlainResult(std::string name, Compounds compounds) {
  Result plain = reference::ComputeIndex(compounds.View(), 5.0f);
  return {std::move(name), std::move(compounds), std::move(plain)};
}

// Shapes that hit every vector tail and tile edge (tiles are 64 compounds wide; a step covers 2 to
// 16 rows and 4 columns), from a single compound to a few thousand, from no descriptor to a few
// hundred.
const DataSetCase kDataSets[] = {
    {1, 0, Descriptors::Uniform},         {1, 5, Descriptors::Uniform},
    {2, 0, Descriptors::Uniform},         {2, 3, Descriptors::Uniform},
    {3, 1, Descriptors::Uniform},         {3, 2, Descriptors::SmallIntegers},
    {4, 1, Descriptors::FewUlps},         {5, 7, Descriptors::SixDigits},
    {9, 0, Descriptors::Uniform},         {17, 9, Descriptors::Uniform},
    {31, 16, Descriptors::SixDigits},     {63, 17, Descriptors::Uniform},
    {64, 8, Descriptors::SmallIntegers},  {65, 15, Descriptors::Uniform},
    {100, 33, Descriptors::SixDigits},    {127, 1, Descriptors::Uniform},
    {128, 64, Descriptors::Uniform},      {129, 7, Descriptors::DuplicatedRows},
    {191, 31, Descriptors::SixDigits},    {200, 10, Descriptors::DuplicatedRows},
    {150, 8, Descriptors::Huge},          {70, 3, Descriptors::Huge},
    {257, 100, Descriptors::SixDigits},   {300, 300, Descriptors::Uniform},
    {333, 5, Descriptors::SmallIntegers}, {500, 2, Descriptors::SmallIntegers},
    {400, 3, Descriptors::FewUlps},       {130, 4, Descriptors::Tiny},
    {700, 200, Descriptors::SixDigits},   {2500, 2, Descriptors::SixDigits},
    {3001, 1, Descriptors::SmallIntegers},
};

const std::vector<PlainCase>& ShapeCases() {
  static const std::vector<PlainCase> cases = [] {
    std::vector<PlainCase> made;
    uint32_t seed = 1;
    for (const DataSetCase& c : kDataSets) {
      const std::vector<float> table = MakeCompoundTable(c, seed++);
      made.push_back(WithPlainResult("n = " + std::to_string(c.compoundCount) + ", d = " +
                                         std::to_string(c.descriptorCount) + ", descriptors kind " +
                                         std::to_string(static_cast<int>(c.descriptors)),
                                     CompoundsOf(table, c.compoundCount, c.descriptorCount)));
    }
    return made;
  }();
  return cases;
}

// Compounds at exactly equal mean distances but summed in different orders, and sums that tie
// only after rounding: the data where the rounding points and summation orders decide the pairs.
const std::vector<PlainCase>& RoundingCases() {
  static const std::vector<PlainCase> cases = [] {
    const std::vector<std::vector<float>> oneDescriptorSets = {
        {-0.4f, -0.1f, 0.1f, 0.4f},
        {0.0f, 7.0f, 5.0f, 1.0f, 3.0f},
        {0.0f, 1.0f, 3.0f},
        {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, -0.1f, -0.2f, -0.3f, -0.4f, -0.5f, -0.6f},
    };
    std::vector<PlainCase> made;
    for (const std::vector<float>& values : oneDescriptorSets) {
      made.push_back(WithPlainResult(std::to_string(values.size()) + " values on one descriptor",
                                     {std::vector<float>(values.size(), 5.0f), values, 1}));
    }
    return made;
  }();
  return cases;
}

// One test per instruction set and thread count, so that CTest names the one that differs.
class FastStagesTest : public ::testing::TestWithParam<testing::DispatchChoice> {};

TEST_P(FastStagesTest, MatchPlainStagesBitForBit) {
  for (const PlainCase& c : ShapeCases()) {
    SCOPED_TRACE(c.name);
    ExpectSameAsPlainStages(c.compounds, c.plain, GetParam());
  }
}

TEST_P(FastStagesTest, MatchPlainStagesWhereRoundingDecidesThePairs) {
  for (const PlainCase& c : RoundingCases()) {
    SCOPED_TRACE(c.name);
    ExpectSameAsPlainStages(c.compounds, c.plain, GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(Here, FastStagesTest, ::testing::ValuesIn(testing::EveryTargetAndThreadCount()),
                         testing::DispatchChoiceTestName());

// The pairing alone, on crafted normalised values.
void ExpectSamePairing(const std::vector<float>& norms) {
  const int32_t n = static_cast<int32_t>(norms.size());
  const std::vector<int32_t> fast = PairNearestNeighbours(norms).neighbour;
  const std::vector<int32_t> plain = reference::PairNearestNeighbours(norms).neighbour;
  for (int32_t i = 0; i < n; ++i) {
    if (fast[i] != plain[i]) {
      std::string values;
      for (int32_t k = 0; k < n && k < 12; ++k) values += testing::Shown(norms[k]) + " ";
      ADD_FAILURE() << "n = " << n << ", neighbour of row " << i << " (" << testing::Shown(norms[i]) << "): fast "
                    << fast[i] << ", plain " << plain[i] << "; first values: " << values;
      return;
    }
  }
}

TEST(FastPairingTest, MatchesFullMatrixOnCraftedValues) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float justBelowOne = 1.0f - 5.0f * std::ldexp(1.0f, -24);
  // Pools of values to draw from: ties, values a few units in the last place apart, separations
  // that round to 0 or to subnormal values, separations that overflow, NaNs and infinities.
  const std::vector<std::vector<float>> pools = {
      {0.0f, 1.0f, 0.5f, 0.25f, 0.625f, 0.75f},
      {0.0f, 1.0f, justBelowOne, std::nextafter(justBelowOne, 1.0f), std::nextafter(0.0f, 1.0f), 0.5f},
      {0.0f, std::ldexp(1.0f, -70), std::ldexp(1.0f, -80), std::ldexp(1.0f, -75), tiny, 1e-40f, 1.0f, -0.0f},
      {0.5f, std::nextafter(0.5f, 1.0f), std::nextafter(std::nextafter(0.5f, 1.0f), 1.0f),
       std::nextafter(0.5f, 0.0f), 0.0f, 1.0f},
      {0.0f, 1.0f, 0.5f, kNaN, 0.25f},
      {0.0f, 1.0f, 0.3f, kInfinity, -kInfinity, 0.7f},
      {0.0f, 1e20f, -1e20f, 3e38f, -3e38f, 1.0f},
      {-0.0f, 0.0f, 1.0f, -1.0f, 2.0f},
  };
  std::mt19937 random(7);
  for (const std::vector<float>& pool : pools) {
    for (int trial = 0; trial < 300; ++trial) {
      const int32_t n = 1 + static_cast<int32_t>(random() % (trial < 200 ? 12 : 150));
      std::vector<float> norms(static_cast<size_t>(n));
      for (float& x : norms) x = pool[random() % pool.size()];
      ExpectSamePairing(norms);
      if (HasFailure()) return;
    }
  }
}

TEST(FastPairingTest, MatchesFullMatrixOnRandomValues) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t n = 1 + static_cast<int32_t>(random() % 400);
    std::vector<float> norms(static_cast<size_t>(n));
    for (float& x : norms) {
      // Coarse values tie often; fine ones sit a few units in the last place apart.
      x = trial % 2 == 0 ? std::round(unit(random) * 16.0f) / 16.0f : 0.5f + std::ldexp(unit(random), -20);
      if (random() % 50 == 0) x = kNaN;
    }
    if (trial % 4 == 0) norms[0] = kNaN;
    ExpectSamePairing(norms);
    if (HasFailure()) return;
  }
  std::vector<float> many(3000);
  for (float& x : many) x = static_cast<float>(random() % 97) / 96.0f;
  ExpectSamePairing(many);
}

// Many distinct values at exactly the same separation from x = 1 (their separations all round
// to 1): the winner is the lowest row anywhere in that long run, here in its middle.
TEST(FastPairingTest, FindsLowestRowInLongRunOfEqualSeparations) {
  std::vector<float> norms = {1.0f, -1.0f};
  for (int k = 1; k <= 200; ++k) norms.push_back(static_cast<float>(k) * std::ldexp(1.0f, -40));
  norms.push_back(0.0f);
  std::swap(norms[2], norms[100]);  // the value that now stands in row 2 is in the middle of the run
  ExpectSamePairing(norms);
  EXPECT_EQ(PairNearestNeighbours(norms).neighbour[0], 2);
}

}  // namespace
}  // namespace zeli
