// The warnings about a result: empty and single-compound classes, and activities that look like ids.
#include "zeli/index/warnings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace zeli {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ClassCase {
  const char* name;
  std::vector<float> activities;
  float threshold;
  std::vector<std::string> warnings;
};

const ClassCase kClassCases[] = {
    {"both classes of several compounds", {4.2f, 5.1f, 6, 8.9f}, 5.5f, {}},
    {"threshold above every activity", {4.2f, 6, 8.9f}, 9.5f,
     {"class H is empty at threshold 9.5: every activity (4.2 to 8.9) is below it, so the index is not a number"}},
    {"threshold below every activity", {4.2f, 6, 8.9f}, 4,
     {"class L is empty at threshold 4: every activity (4.2 to 8.9) is at or above it, so the index is not a "
      "number"}},
    {"threshold at the lowest activity, which is in H", {6, 4.2f, 8.9f}, 4.2f,
     {"class L is empty at threshold 4.2: every activity (4.2 to 8.9) is at or above it, so the index is not a "
      "number"}},
    {"one compound in H", {4.2f, 6, 8.9f}, 7,
     {"class H holds a single compound at threshold 7: its half of the index rests on that one compound's "
      "pairing"}},
    {"threshold as its shortest text", {4.2f, 6, 8.9f}, 0.1f,
     {"class L is empty at threshold 0.1: every activity (4.2 to 8.9) is at or above it, so the index is not a "
      "number"}},
    {"one compound in L, threshold between", {4.2f, 6, 8.9f}, 5,
     {"class L holds a single compound at threshold 5: its half of the index rests on that one compound's "
      "pairing"}},
    {"two compounds, one each", {5, 7}, 6,
     {"class H holds a single compound at threshold 6: its half of the index rests on that one compound's pairing",
      "class L holds a single compound at threshold 6: its half of the index rests on that one compound's "
      "pairing"}},
    {"a single compound: L empty and H single", {6.5f}, 6,
     {"class L is empty at threshold 6: every activity (6.5) is at or above it, so the index is not a number",
      "class H holds a single compound at threshold 6: its half of the index rests on that one compound's "
      "pairing"}},
    {"every activity the same", {6.5f, 6.5f, 6.5f}, 7,
     {"class H is empty at threshold 7: every activity (6.5) is below it, so the index is not a number"}},
    {"no compounds", {}, 6, {"there are no compounds: both classes are empty, so the index is not a number"}},
    {"NaN threshold", {5, 7, 8}, kNaN,
     {"class H is empty at threshold nan: no activity is at or above a threshold that is not a number, so the "
      "index is not a number"}},
    {"NaN activities are below every threshold", {5, kNaN, 7, kNaN}, 8,
     {"class H is empty at threshold 8: every activity (5 to 7) is below it, and 2 are not a number, so the index "
      "is not a number"}},
    {"no activity a number", {kNaN, kNaN, kNaN}, 1,
     {"class H is empty at threshold 1: no activity is a number, so the index is not a number"}},
    {"large and small numbers in shortest text", {1e-7f, 2.5e9f}, 3e9f,
     {"class H is empty at threshold 3e+09: every activity (1e-07 to 2.5e+09) is below it, so the index is not "
      "a number"}},
};

TEST(ClassWarningsTest, Cases) {
  for (const ClassCase& c : kClassCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClassWarnings(c.activities, ClassifyCompounds(c.activities, c.threshold), c.threshold), c.warnings);
  }
}

struct ActivityCase {
  const char* name;
  std::vector<float> activities;
  std::vector<std::string> warnings;
};

const ActivityCase kActivityCases[] = {
    {"compound numbers", {101, 1017, 102, 103},
     {"the activities look like ids: whole numbers, all distinct, up to 1017; is the activity column the right "
      "one?"}},
    {"ids beyond 2^24 in plain digits", {135398592, 135398608, 135398624},
     {"the activities look like ids: whole numbers, all distinct, up to 135398624; is the activity column the "
      "right one?"}},
    {"row numbers just past 20", {19, 20, 21},
     {"the activities look like ids: whole numbers, all distinct, up to 21; is the activity column the right "
      "one?"}},
    {"whole p-values", {5, 6, 7, 8}, {}},
    {"whole p-values up to 20", {18, 19, 20}, {}},
    {"measured p-values", {6.87f, 7.7f, 7.74f, 6.45f}, {}},
    {"one value with decimals", {101, 102.5f, 103}, {}},
    {"a repeated whole number", {101, 101, 102}, {}},
    {"two compounds are too few to judge", {101, 102}, {}},
    {"a NaN", {101, kNaN, 103}, {}},
    {"an infinity", {101, std::numeric_limits<float>::infinity(), 103}, {}},
    {"none", {}, {}},
};

TEST(ActivityWarningsTest, Cases) {
  for (const ActivityCase& c : kActivityCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ActivityWarnings(c.activities), c.warnings);
  }
}

// The first two columns of the example data set (compound numbers, then pIC50), read plainly
// so that this test does not hang on the reader.
void ReadExampleColumns(std::vector<float>& numbers, std::vector<float>& activities) {
  std::ifstream input(std::string(ZELI_EXAMPLES_DIR) + "/bzr.csv", std::ios::binary);
  std::string line;
  std::getline(input, line);  // header
  while (std::getline(input, line)) {
    if (line.find(',') == std::string::npos) continue;  // a blank line
    char* rest = nullptr;
    numbers.push_back(std::strtof(line.c_str(), &rest));
    activities.push_back(std::strtof(rest + 1, nullptr));  // past the comma
  }
}

TEST(ActivityWarningsTest, SilentOnTheExampleDataSet) {
  std::vector<float> numbers;
  std::vector<float> activities;
  ReadExampleColumns(numbers, activities);
  ASSERT_GT(activities.size(), 100u);
  EXPECT_EQ(ActivityWarnings(activities), std::vector<std::string>{});
  // Its compound numbers in the activity column are what the warning is for.
  EXPECT_EQ(ActivityWarnings(numbers).size(), 1u);
}

}  // namespace
}  // namespace zeli
