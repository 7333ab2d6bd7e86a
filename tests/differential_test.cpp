// The fast distance profile and pairing against the plain step-by-step stages, bit for bit, on
// every instruction set this machine runs and with one and two threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "index/distance_kernel.h"
#include "index/distance_profile.h"
#include "index/neighbour_pairing.h"
#include "oracle/reference_stages.h"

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

std::vector<float> DescriptorsOf(const std::vector<float>& table, int64_t n, int64_t d) {
  std::vector<float> descriptors(static_cast<size_t>(n * d));
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t k = 0; k < d; ++k) descriptors[i * d + k] = table[static_cast<size_t>(i * (d + 2) + k + 2)];
  }
  return descriptors;
}

// Everything the two stages store: the profile, the extremes and the neighbour list.
struct StageResults {
  std::vector<float> profile;
  double minMean = 0.0;
  double maxMean = 0.0;
  std::vector<int32_t> neighbours;
};

StageResults RunFastStages(const std::vector<float>& table, const std::vector<float>& descriptors, int32_t n,
                           int32_t d) {
  StageResults r;
  r.profile.assign(static_cast<size_t>(n) * kProfileColumns, -1.0f);
  r.neighbours.assign(static_cast<size_t>(n), -1);
  ComputeMeanDistances(descriptors.data(), table.data(), n, d, r.profile.data(), r.minMean, r.maxMean);
  NormaliseMeanDistances(r.profile.data(), n, r.minMean, r.maxMean);
  PairNearestNeighbours(r.profile.data(), n, r.neighbours.data());
  return r;
}

StageResults RunPlainStages(const std::vector<float>& table, const std::vector<float>& descriptors, int32_t n,
                            int32_t d) {
  StageResults r;
  r.profile.assign(static_cast<size_t>(n) * kProfileColumns, -1.0f);
  r.neighbours.assign(static_cast<size_t>(n), -1);
  reference::ComputeMeanDistances(descriptors.data(), table.data(), n, d, r.profile.data(), r.minMean,
                                  r.maxMean);
  reference::NormaliseMeanDistances(r.profile.data(), n, r.minMean, r.maxMean);
  reference::PairNearestNeighbours(r.profile.data(), n, r.neighbours.data());
  return r;
}

std::string Bits(float x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (0x%08x)", double{x}, std::bit_cast<uint32_t>(x));
  return text;
}

// Reports the first difference in every stored value, bit for bit.
void ExpectSameBits(const StageResults& fast, const StageResults& plain) {
  static const char* const kColumnNames[] = {"CompNo", "Euclidean_Distance", "Mean_Distance",
                                             "Norm_MeanDistance"};
  const size_t n = plain.neighbours.size();
  ASSERT_EQ(fast.profile.size(), plain.profile.size());
  for (size_t i = 0; i < n; ++i) {
    for (int column = 0; column < kProfileColumns; ++column) {
      const float got = fast.profile[i * kProfileColumns + column];
      const float want = plain.profile[i * kProfileColumns + column];
      if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(want)) {
        ADD_FAILURE() << kColumnNames[column] << " of row " << i << ": fast " << Bits(got) << ", plain "
                      << Bits(want);
        return;
      }
    }
  }
  if (n > 0) {
    EXPECT_EQ(std::bit_cast<uint64_t>(fast.minMean), std::bit_cast<uint64_t>(plain.minMean))
        << "MinMeanDistance: fast " << fast.minMean << ", plain " << plain.minMean;
    EXPECT_EQ(std::bit_cast<uint64_t>(fast.maxMean), std::bit_cast<uint64_t>(plain.maxMean))
        << "MaxMeanDistance: fast " << fast.maxMean << ", plain " << plain.maxMean;
  }
  for (size_t i = 0; i < n; ++i) {
    if (fast.neighbours[i] != plain.neighbours[i]) {
      ADD_FAILURE() << "neighbour of row " << i << ": fast " << fast.neighbours[i] << ", plain "
                    << plain.neighbours[i];
      return;
    }
  }
}

// Runs `check` once for every instruction set the kernel can use here and for one and two
// threads, making sure each forced instruction set is really the one in use.
template <typename Check>
void ForEveryTargetAndThreadCount(Check check) {
  const int defaultThreads = omp_get_max_threads();
  hwy::SetSupportedTargetsForTest(0);
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  for (const int64_t target : targets) {
    hwy::SetSupportedTargetsForTest(target);
    ASSERT_EQ(DistanceKernelTarget(), target) << "could not force " << hwy::TargetName(target);
    for (const int threads : {1, 2}) {
      omp_set_num_threads(threads);
      SCOPED_TRACE(std::string(hwy::TargetName(target)) + ", " + std::to_string(threads) + " thread(s)");
      check();
    }
  }
  hwy::SetSupportedTargetsForTest(0);
  omp_set_num_threads(defaultThreads);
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

TEST(FastStagesTest, MatchPlainStagesBitForBit) {
  uint32_t seed = 1;
  for (const DataSetCase& c : kDataSets) {
    SCOPED_TRACE("n = " + std::to_string(c.compoundCount) + ", d = " + std::to_string(c.descriptorCount) +
                 ", descriptors kind " + std::to_string(static_cast<int>(c.descriptors)));
    const std::vector<float> table = MakeCompoundTable(c, seed++);
    const std::vector<float> descriptors = DescriptorsOf(table, c.compoundCount, c.descriptorCount);
    const StageResults plain = RunPlainStages(table, descriptors, c.compoundCount, c.descriptorCount);
    ForEveryTargetAndThreadCount([&] {
      ExpectSameBits(RunFastStages(table, descriptors, c.compoundCount, c.descriptorCount), plain);
    });
  }
}

// Compounds at exactly equal mean distances but summed in different orders, and sums that tie
// only after rounding: the data where the rounding points and summation orders decide the pairs.
TEST(FastStagesTest, MatchPlainStagesWhereRoundingDecidesThePairs) {
  const std::vector<std::vector<float>> oneDescriptorSets = {
      {-0.4f, -0.1f, 0.1f, 0.4f},
      {0.0f, 7.0f, 5.0f, 1.0f, 3.0f},
      {0.0f, 1.0f, 3.0f},
      {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, -0.1f, -0.2f, -0.3f, -0.4f, -0.5f, -0.6f},
  };
  for (const std::vector<float>& values : oneDescriptorSets) {
    const int32_t n = static_cast<int32_t>(values.size());
    std::vector<float> table;
    for (int32_t i = 0; i < n; ++i) table.insert(table.end(), {static_cast<float>(101 + i), 5.0f, values[i]});
    const StageResults plain = RunPlainStages(table, values, n, 1);
    ForEveryTargetAndThreadCount([&] { ExpectSameBits(RunFastStages(table, values, n, 1), plain); });
  }
}

// The pairing alone, on crafted normalised values.
std::vector<float> ProfileWithNorms(const std::vector<float>& norms) {
  std::vector<float> profile(norms.size() * kProfileColumns, 0.0f);
  for (size_t i = 0; i < norms.size(); ++i) profile[i * kProfileColumns + kNormMeanDistance] = norms[i];
  return profile;
}

void ExpectSamePairing(const std::vector<float>& norms) {
  const std::vector<float> profile = ProfileWithNorms(norms);
  const int32_t n = static_cast<int32_t>(norms.size());
  std::vector<int32_t> fast(norms.size(), -1), plain(norms.size(), -1);
  PairNearestNeighbours(profile.data(), n, fast.data());
  reference::PairNearestNeighbours(profile.data(), n, plain.data());
  for (int32_t i = 0; i < n; ++i) {
    if (fast[i] != plain[i]) {
      std::string values;
      for (int32_t k = 0; k < n && k < 12; ++k) values += Bits(norms[k]) + " ";
      ADD_FAILURE() << "n = " << n << ", neighbour of row " << i << " (" << Bits(norms[i]) << "): fast "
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
  const std::vector<float> profile = ProfileWithNorms(norms);
  std::vector<int32_t> neighbours(norms.size());
  PairNearestNeighbours(profile.data(), static_cast<int32_t>(norms.size()), neighbours.data());
  EXPECT_EQ(neighbours[0], 2);
}

}  // namespace
}  // namespace zeli
