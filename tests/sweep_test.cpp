// The sweep over many thresholds against the plain run at each one: every row must hold the
// values ResultAt gives at that threshold on the same placement, bit for bit.
#include "zeli/index/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/same_value.h"
#include "zeli/index/pipeline.h"

namespace zeli {
namespace {

using testing::SameValue;
using testing::Shown;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// "" when the row holds what the plain run gives at the row's threshold, else the first difference.
std::string RowDifference(const SweepRow& row, const Result& plain) {
  // Single-precision fields widen exactly, so one comparison in double serves both kinds.
  const struct {
    const char* name;
    double found;
    double expected;
  } fields[] = {
      {"Actives", row.activeCount, plain.classes.activeCount},
      {"LessActives", row.lessActiveCount, plain.classes.lessActiveCount},
      {"TruePositives", row.truePositives, plain.agreement.truePositives},
      {"TrueNegatives", row.trueNegatives, plain.agreement.trueNegatives},
      {"ZELI", row.index, plain.agreement.index},
      {"SpaceTruePositives", row.spaceTruePositives, plain.spaceAgreement.truePositives},
      {"SpaceTrueNegatives", row.spaceTrueNegatives, plain.spaceAgreement.trueNegatives},
      {"SpaceAgreement", row.spaceIndex, plain.spaceAgreement.index},
      {"ChanceMean", row.chanceMean, plain.chance.mean},
      {"ChanceSD", row.chanceStandardDeviation, plain.chance.standardDeviation},
      {"SpaceChanceMean", row.spaceChanceMean, plain.spaceChance.mean},
      {"SpaceChanceSD", row.spaceChanceStandardDeviation, plain.spaceChance.standardDeviation},
  };
  for (const auto& field : fields) {
    if (!SameValue(field.found, field.expected)) {
      return std::string(field.name) + " at threshold " + Shown(row.threshold) + ": " + Shown(field.found) +
             ", expected " + Shown(field.expected);
    }
  }
  return "";
}

// Sweeps `thresholds` and compares every row with ResultAt on the same placement.
void ExpectSweepMatchesPlainRuns(const std::shared_ptr<const Placement>& placement, const std::vector<float>& activities,
                                 const std::vector<float>& thresholds) {
  const std::vector<SweepRow> rows = SweepPlacement(*placement, activities, thresholds);
  ASSERT_EQ(rows.size(), thresholds.size());
  for (size_t t = 0; t < thresholds.size(); ++t) {
    // The row of the t-th threshold, the very value given (not an equal one, such as -0 for +0).
    ASSERT_EQ(std::bit_cast<uint32_t>(rows[t].threshold), std::bit_cast<uint32_t>(thresholds[t]))
        << "row " << t << " holds threshold " << Shown(rows[t].threshold) << ", given " << Shown(thresholds[t]);
    const std::string difference = RowDifference(rows[t], ResultAt(placement, activities, thresholds[t]));
    ASSERT_EQ(difference, "") << "row " << t;
  }
}

// Every distinct activity, values beyond both ends and the special ones, shuffled, with repeats.
std::vector<float> ThresholdsFor(const std::vector<float>& activities, std::mt19937& random) {
  std::vector<float> thresholds = DistinctActivities(activities);
  for (const float extra : {-1000.0f, 1000.0f, -kInf, kInf, kNaN, 0.0f, -0.0f, 5.55f}) thresholds.push_back(extra);
  if (!thresholds.empty()) {
    for (int repeat = 0; repeat < 10; ++repeat) {
      thresholds.push_back(thresholds[random() % thresholds.size()]);
    }
  }
  // Halfway between neighbouring activities: no compound changes class there.
  const std::vector<float> distinct = DistinctActivities(activities);
  for (size_t k = 1; k < distinct.size(); k += 7) thresholds.push_back(0.5f * (distinct[k - 1] + distinct[k]));
  std::shuffle(thresholds.begin(), thresholds.end(), random);
  return thresholds;
}

// How the activities of a random data set are drawn.
enum class ActivityShape {
  TwoDecimals,   // 3.00 … 10.00, few ties
  FewValues,     // 5, 6 or 7: long runs of ties
  AllEqual,      // one value: all H, or all L
  WithSpecials,  // NaN, ±0 and ±∞ among ordinary values
};

struct DataSetCase {
  const char* name;
  int32_t compoundCount;
  ActivityShape shape;
};

const DataSetCase kDataSetCases[] = {
    {"one compound", 1, ActivityShape::TwoDecimals},
    {"two compounds", 2, ActivityShape::TwoDecimals},
    {"two compounds, equal activities", 2, ActivityShape::AllEqual},
    {"three compounds, few values", 3, ActivityShape::FewValues},
    {"a few hundred, two decimals", 300, ActivityShape::TwoDecimals},
    {"a few hundred, many ties", 300, ActivityShape::FewValues},
    {"a few hundred, one activity", 200, ActivityShape::AllEqual},
    {"a few hundred, with special values", 250, ActivityShape::WithSpecials},
};

std::vector<float> DrawActivities(int32_t n, ActivityShape shape, std::mt19937& random) {
  const float specials[] = {kNaN, 0.0f, -0.0f, kInf, -kInf};
  std::vector<float> activities(static_cast<size_t>(n));
  for (float& a : activities) {
    switch (shape) {
      case ActivityShape::TwoDecimals:
        a = static_cast<float>(300 + random() % 701) / 100.0f;
        break;
      case ActivityShape::FewValues:
        a = static_cast<float>(5 + random() % 3);
        break;
      case ActivityShape::AllEqual:
        a = 6.5f;
        break;
      case ActivityShape::WithSpecials:
        a = random() % 4 == 0 ? specials[random() % 5] : static_cast<float>(random() % 50) / 10.0f;
        break;
    }
  }
  return activities;
}

// Descriptors with few distinct values, so that the axis has ties too.
std::vector<float> DrawDescriptors(int32_t n, int32_t d, std::mt19937& random) {
  std::vector<float> descriptors(static_cast<size_t>(n) * static_cast<size_t>(d));
  for (float& x : descriptors) x = static_cast<float>(random() % 20) / 4.0f;
  return descriptors;
}

TEST(SweepThresholdsTest, MatchesThePlainRunOnComputedPlacements) {
  std::mt19937 random(2024);
  for (const DataSetCase& c : kDataSetCases) {
    SCOPED_TRACE(c.name);
    for (int draw = 0; draw < 4; ++draw) {
      const int32_t d = 3;
      const std::vector<float> activities = DrawActivities(c.compoundCount, c.shape, random);
      const std::vector<float> descriptors = DrawDescriptors(c.compoundCount, d, random);
      const auto placement =
          std::make_shared<const Placement>(ComputePlacement({c.compoundCount, d, activities, descriptors}, {.threads = 2}));
      ExpectSweepMatchesPlainRuns(placement, activities, ThresholdsFor(activities, random));
    }
  }
}

// Pairings no distance profile gives: rows paired with themselves beyond row 0, many rows
// paired with one, chains. The sweep must not rely on the shape of real pairings.
TEST(SweepThresholdsTest, MatchesThePlainRunOnArbitraryPairings) {
  std::mt19937 random(99);
  for (const DataSetCase& c : kDataSetCases) {
    SCOPED_TRACE(c.name);
    const auto n = static_cast<uint32_t>(c.compoundCount);
    for (int draw = 0; draw < 6; ++draw) {
      // Both pairings drawn; every other draw leaves the space pairing out, as a placement made
      // by hand may (its space fields are then NaN in both).
      Placement placement;
      for (NeighbourPairing* pairing : {&placement.pairing, &placement.spacePairing}) {
        if (pairing == &placement.spacePairing && draw % 2 == 1) break;
        pairing->neighbour.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
          const uint32_t kind = random() % 4;
          const uint32_t partner = kind == 0 ? i : kind == 1 ? random() % std::min(n, 3u) : random() % n;
          pairing->neighbour[i] = static_cast<int32_t>(partner);
        }
      }
      const std::vector<float> activities = DrawActivities(c.compoundCount, c.shape, random);
      ExpectSweepMatchesPlainRuns(std::make_shared<const Placement>(std::move(placement)), activities,
                                  ThresholdsFor(activities, random));
    }
  }
}

// The worked example of the report: activities 7.2 … 4.9, neighbours 1, 0, 4, 4, 2.
TEST(SweepThresholdsTest, WorkedExample) {
  const std::vector<float> activities = {7.2f, 6.8f, 6.1f, 5.4f, 4.9f};
  const NeighbourPairing pairing{{1, 0, 4, 4, 2}};
  const struct {
    float threshold, actives, lessActives, truePositives, trueNegatives, index;
  } expected[] = {
      {6.0f, 3, 2, 2, 1, static_cast<float>((2.0 / 3.0 + 1.0 / 2.0) / 2.0)},
      {4.9f, 5, 0, 5, 0, kNaN},  // the threshold itself belongs to H
      {6.1f, 3, 2, 2, 1, static_cast<float>((2.0 / 3.0 + 1.0 / 2.0) / 2.0)},
      {7.0f, 1, 4, 0, 3, static_cast<float>((0.0 + 3.0 / 4.0) / 2.0)},
      {9.0f, 0, 5, 0, 5, kNaN},
      {kNaN, 0, 5, 0, 5, kNaN},
      {6.0f, 3, 2, 2, 1, static_cast<float>((2.0 / 3.0 + 1.0 / 2.0) / 2.0)},
  };
  std::vector<float> thresholds;
  for (const auto& e : expected) thresholds.push_back(e.threshold);
  const std::vector<SweepRow> rows = SweepThresholds(activities, pairing, thresholds);
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t t = 0; t < rows.size(); ++t) {
    SCOPED_TRACE("threshold " + Shown(expected[t].threshold));
    EXPECT_EQ(rows[t].activeCount, expected[t].actives);
    EXPECT_EQ(rows[t].lessActiveCount, expected[t].lessActives);
    EXPECT_EQ(rows[t].truePositives, expected[t].truePositives);
    EXPECT_EQ(rows[t].trueNegatives, expected[t].trueNegatives);
    EXPECT_TRUE(SameValue(rows[t].index, expected[t].index)) << Shown(rows[t].index);
  }
}

TEST(SweepThresholdsTest, NoThresholdsNoRows) {
  EXPECT_TRUE(SweepThresholds(std::vector<float>{1, 2}, {{1, 0}}, {}).empty());
  const std::vector<SweepRow> rows = SweepThresholds({}, {}, std::vector<float>{5});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].activeCount, 0.0f);
  EXPECT_TRUE(std::isnan(rows[0].index));
}

TEST(SweepThresholdsTest, PairingThatDoesNotFitTheActivitiesIsRefused) {
  const std::vector<float> activities = {5, 6, 7};
  const std::vector<float> thresholds = {6};
  const NeighbourPairing misfits[] = {{{1, 0}}, {{1, 0, 3}}, {{1, -1, 0}}};
  for (const NeighbourPairing& pairing : misfits) {
    EXPECT_THROW(SweepThresholds(activities, pairing, thresholds), std::invalid_argument);
  }
}

// Beyond 2^24 compounds adding 1.0f no longer counts; the sweep's counts must stop where the
// plain run's do. Every compound is paired with row 0, and every second one is in H.
TEST(SweepThresholdsTest, CountsStopWhereSinglePrecisionStops) {
  const size_t n = (size_t{1} << 24) + 5;
  std::vector<float> activities(n);
  for (size_t i = 0; i < n; ++i) activities[i] = i % 2 == 0 ? 7.0f : 5.0f;
  const NeighbourPairing pairing{std::vector<int32_t>(n, 0)};
  const std::vector<float> thresholds = {4.0f, 6.0f, 8.0f};
  const std::vector<SweepRow> rows = SweepThresholds(activities, pairing, thresholds);
  for (size_t t = 0; t < thresholds.size(); ++t) {
    const ActivityClasses classes = ClassifyCompounds(activities, thresholds[t]);
    Result plain;
    plain.classes = classes;
    plain.agreement = ComputeAgreementIndex(classes, pairing);
    EXPECT_EQ(RowDifference(rows[t], plain), "");
  }
  EXPECT_EQ(rows[0].activeCount, 16777216.0f);  // all n in H, counted as far as 2^24
}

struct DistinctCase {
  const char* name;
  std::vector<float> activities;
  std::vector<float> distinct;  // compared bit for bit: the sign of a zero counts
};

const DistinctCase kDistinctCases[] = {
    {"none", {}, {}},
    {"ties once, ascending", {6.5f, 5, 6.5f, 7, 5}, {5, 6.5f, 7}},
    {"-0 met first is kept", {-0.0f, 0.0f, 1}, {-0.0f, 1}},
    {"+0 met first is kept", {1, 0.0f, -0.0f}, {0.0f, 1}},
    {"NaN is no threshold", {kNaN, 2, kNaN}, {2}},
    {"infinities in order", {kInf, 3, -kInf}, {-kInf, 3, kInf}},
};

TEST(DistinctActivitiesTest, Cases) {
  for (const DistinctCase& c : kDistinctCases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> found = DistinctActivities(c.activities);
    ASSERT_EQ(found.size(), c.distinct.size());
    for (size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(std::bit_cast<uint32_t>(found[k]), std::bit_cast<uint32_t>(c.distinct[k])) << Shown(found[k]);
    }
  }
}

}  // namespace
}  // namespace zeli
