// Scaling against the documented formulas, column by column in plain double arithmetic, and the
// finding that a few descriptors carry most of the spread.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "zeli/index/descriptor_scaling.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/warnings.h"
#include "support/same_value.h"

namespace zeli {
namespace {

// Four compounds: a weight in the hundreds, a count, a constant and a tiny fraction.
const std::vector<float> kTable = {
    312.4f, 2.0f, 7.0f, 0.0012f,  //
    180.1f, 0.0f, 7.0f, 0.0031f,  //
    455.9f, 5.0f, 7.0f, 0.0007f,  //
    298.3f, 1.0f, 7.0f, 0.0020f,
};

// The result only borrows: the activities are static so that their span outlives this call, and
// the table has to outlive the view. The row count is the table size divided by the descriptor
// count, so kTable with 4 descriptors gives 16 / 4 = 4 compounds. More than 64 rows would run past
// the shared activities.
CompoundsView ViewOf(const std::vector<float>& table, int32_t descriptors) {
  static const std::vector<float> activities(64, 5.0f);
  const auto n = static_cast<int32_t>(table.size() / static_cast<size_t>(descriptors));
  return {n, descriptors, std::span<const float>(activities).first(static_cast<size_t>(n)), table};
}

// The formula as the documentation states it, for one descriptor.
std::vector<float> ByTheFormula(const std::vector<float>& column, Scaling scaling) {
  const double n = static_cast<double>(column.size());
  // Starting both extremes from column[0] needs a column with at least one value.
  double sum = 0.0, smallest = column[0], largest = column[0];
  for (const float x : column) {
    sum += x;
    smallest = std::fmin(smallest, x);
    largest = std::fmax(largest, x);
  }
  const double mean = sum / n;
  double squares = 0.0;
  for (const float x : column) squares += (x - mean) * (x - mean);
  // The sum of squares is divided by n, not n - 1. For the counts 2, 0, 5, 1 the mean is 2, the
  // squares add up to 14 and sd is sqrt(3.5), about 1.871.
  const double sd = std::sqrt(squares / n);
  std::vector<float> scaled;
  for (const float x : column) {
    // Rounding to float happens once, after the division in double; an earlier rounding could
    // change the last bit. With range scaling the counts 2, 0, 5, 1 become 0.4, 0, 1, 0.2. A
    // constant column would divide zero by zero here, so callers pass only columns that vary.
    scaled.push_back(scaling == Scaling::kStandard ? static_cast<float>((x - mean) / sd)
                                                   : static_cast<float>((x - smallest) / (largest - smallest)));
  }
  return scaled;
}

TEST(DescriptorScalingTest, EachKeptDescriptorFollowsTheFormulaBitForBit) {
  const CompoundsView compounds = ViewOf(kTable, 4);
  for (const Scaling scaling : {Scaling::kStandard, Scaling::kRange}) {
    SCOPED_TRACE(std::string(ScalingName(scaling)));
    const ScaledDescriptors scaled = ScaleDescriptors(compounds, scaling);
    // Fatal on mismatch, because the loop below relies on exactly three kept columns as the row
    // stride of the scaled table.
    ASSERT_EQ(scaled.keptColumns, (std::vector<int64_t>{0, 1, 3}));
    EXPECT_EQ(scaled.leftOutColumns, std::vector<int64_t>{2});  // the constant has no scale
    for (size_t kept = 0; kept < scaled.keptColumns.size(); ++kept) {
      std::vector<float> column, found;
      for (int row = 0; row < 4; ++row) {
        // Both tables are row-major but differ in width. For kept = 2 the original column is 3, so
        // row 1 reads kTable[7] and the scaled value at 1 * 3 + 2 = 5.
        column.push_back(kTable[static_cast<size_t>(row * 4 + scaled.keptColumns[kept])]);
        found.push_back(scaled.descriptors[static_cast<size_t>(row) * 3 + kept]);
      }
      const std::vector<float> expected = ByTheFormula(column, scaling);
      for (size_t row = 0; row < 4; ++row) {
        // Comparing bit patterns also tells 0.0 from -0.0, which a float comparison would treat as
        // equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(found[row]), std::bit_cast<uint32_t>(expected[row]))
            << "descriptor " << scaled.keptColumns[kept] << ", row " << row;
      }
    }
  }
}

TEST(DescriptorScalingTest, NoneKeepsEveryDescriptorAsGiven) {
  const ScaledDescriptors scaled = ScaleDescriptors(ViewOf(kTable, 4), Scaling::kNone);
  EXPECT_EQ(scaled.descriptors, kTable);
  EXPECT_EQ(scaled.keptColumns, (std::vector<int64_t>{0, 1, 2, 3}));
  EXPECT_TRUE(scaled.leftOutColumns.empty());
}

TEST(DescriptorScalingTest, NamesAreTheOptionsValues) {
  for (const Scaling scaling : {Scaling::kNone, Scaling::kStandard, Scaling::kRange}) {
    EXPECT_EQ(ScalingNamed(ScalingName(scaling)), scaling);
  }
  // An unknown spelling gives nullopt instead of falling back on one of the options.
  EXPECT_EQ(ScalingNamed("Standard"), std::nullopt);
  EXPECT_EQ(ScalingNamed(""), std::nullopt);
}

TEST(VarianceConcentrationTest, NamesTheDescriptorsThatCarryHalfTheSpread) {
  struct Case {
    const char* name;
    std::vector<float> table;
    int32_t descriptors;
    std::vector<int64_t> named;  // empty: no finding
  };
  // In the second table the variances are about 0.67 and 14.9: the larger holds some 96 % of the
  // total, yet a ratio near 22 is too small to report. In the third, the constant does not count
  // as the smallest spread. In the last, they are about 400, 0.0025, 500 and 306: column 2 alone
  // holds 41 %, and adding column 0 brings it to 75 %.
  const Case cases[] = {
      {"a weight beside counts and fractions", kTable, 4, {0}},
      {"spreads within a factor of 100", {1.0f, 10.0f, 2.0f, 12.0f, 3.0f, 19.0f}, 2, {}},
      {"a single varying descriptor", {1.0f, 5.0f, 2.0f, 5.0f}, 2, {}},
      {"three large beside a small one: the two largest hold half, the larger first",
       {40.0f, 0.1f, 44.72f, 35.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 4, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = FindVarianceConcentration(SpreadOfDescriptors(ViewOf(c.table, c.descriptors)));
    if (c.named.empty()) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->columns, c.named);
    EXPECT_GT(found->share, 0.5);
    EXPECT_GT(found->largestToSmallest, kVarianceRatioWorthSaying);
  }
}

// A scaled run is the plain run over the scaled copy, and it names the descriptors it left out.
TEST(DescriptorScalingTest, ScaledPlacementIsThePlacementOfTheScaledCopy) {
  for (const Scaling scaling : {Scaling::kStandard, Scaling::kRange}) {
    SCOPED_TRACE(std::string(ScalingName(scaling)));
    const CompoundsView compounds = ViewOf(kTable, 4);
    const ScaledDescriptors scaled = ScaleDescriptors(compounds, scaling);
    // Borrows the scaled values, so scaled must stay alive while this view is in use.
    const CompoundsView scaledView{compounds.compoundCount, scaled.descriptorCount, compounds.activities,
                                   scaled.descriptors};
    // Two threads here against one for the expected result, so the comparison also covers the
    // split of the work.
    const auto placement =
        std::make_shared<const Placement>(ComputePlacement(compounds, {.threads = 2, .scaling = scaling}));
    EXPECT_EQ(placement->scaling, scaling);
    EXPECT_EQ(placement->scalingLeftOut, std::vector<int64_t>{2});
    const Result expected = ResultAt(std::make_shared<const Placement>(ComputePlacement(scaledView, {.threads = 1})),
                                     compounds.activities, 5.0f);
    EXPECT_EQ(testing::ResultDifference(expected, ResultAt(placement, compounds.activities, 5.0f)), "");
  }
}

// The findings in words: the descriptors carrying the variance, with standard scaling as the way
// out, gone once it is followed; and what scaling left out.
TEST(VarianceConcentrationTest, FindingNamesTheDescriptorsAndTheRemedyThatClearsIt) {
  const CompoundsView compounds = ViewOf(kTable, 4);
  const TextList names{"MolWt", "nRing", "nConst", "fCharge"};
  const std::vector<Finding> found = VarianceConcentrationFindings(compounds, names);
  ASSERT_EQ(found.size(), 1u);
  // The weight holds about 99.96 % of the variance, shown as 100 %. The literal is longer than 80
  // characters, so both sides are cut to the same length and the wording after that is not pinned.
  EXPECT_EQ(found[0].text.substr(0, 80),
            std::string("1 descriptor carries 100 % of the descriptors' total variance (\"MolWt\"): unscaled,").substr(0, 80));
  ASSERT_EQ(found[0].remedies.size(), 1u);
  EXPECT_EQ(found[0].remedies[0].setting, Setting::kScale);
  // Numbered where the descriptors have no names (the fixed layout, arrays).
  EXPECT_NE(VarianceConcentrationFindings(compounds, TextList()).at(0).text.find("descriptor 1)"), std::string::npos);

  const ScaledDescriptors scaled = ScaleDescriptors(compounds, Scaling::kStandard);
  const CompoundsView scaledView{compounds.compoundCount, scaled.descriptorCount, compounds.activities,
                                 scaled.descriptors};
  // Standard scaling gives each kept column a variance of about 1, so no ratio is left to report.
  EXPECT_TRUE(VarianceConcentrationFindings(scaledView, TextList()).empty());

  // Left-out columns are numbered as in the original table, so index 2 picks "nConst" from the
  // full list of names.
  const std::vector<Finding> leftOut = ScalingLeftOutFindings(Scaling::kStandard, scaled.leftOutColumns, names);
  ASSERT_EQ(leftOut.size(), 1u);
  EXPECT_EQ(leftOut[0].text, "standard scaling leaves out 1 constant descriptor, which has no spread to scale: \"nConst\"");
  EXPECT_TRUE(ScalingLeftOutFindings(Scaling::kNone, scaled.leftOutColumns, names).empty());
}

}  // namespace
}  // namespace zeli
