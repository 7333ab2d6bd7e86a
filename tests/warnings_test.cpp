// The warnings about a result: empty and single-compound classes, activities that look like ids,
// and the findings about a data set: repeated ids and names, the activity among the descriptors,
// constant descriptors and compounds all at one mean distance.
#include "zeli/index/warnings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "zeli/dataset/finding.h"

namespace zeli {
namespace {

// Runs the warning and finding functions over tables of small inputs and compares the whole texts
// they return, so wording, order and number format are all pinned. Each table test names its row
// through SCOPED_TRACE, which a failure then shows. Inputs about descriptors start as rows in
// SmallCompounds, are flattened into one array and reach the functions as a CompoundsView; for
// ties, mean distances are computed from that view first. Findings pass through TextsOf where no
// remedy is expected. An empty expected list means the function must stay silent.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The expected warnings are in the order returned: an empty class comes before a single-compound
// one, and H before L when both hold one compound.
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
    // The threshold goes in twice, once to split the compounds and once to be named in the text.
    // Both must be the same value, or the warning would describe another split than the one it was
    // given.
    EXPECT_EQ(ClassWarnings(c.activities, ClassifyCompounds(c.activities, c.threshold), c.threshold), c.warnings);
  }
}

// No row expects more than one warning: activities that qualify as ids are not also reported as
// concentrations.
struct ActivityCase {
  const char* name;
  std::vector<float> activities;
  std::vector<std::string> warnings;
};

// Ids need at least three values, all whole and distinct, with the largest above 20: 18, 19, 20 is
// silent while 19, 20, 21 warns. Values that miss this by a decimal or a repeat, such as 101, 101,
// 102, fall through to the concentration warning. That one also fires on small positive values
// with a wide spread: 1e-9 to 1e-4 spans five orders, while 0.5 to 9.9 stays silent. The ids
// beyond 2^24 lie 16 apart because that is the spacing of floats of this size; closer ones could
// round to the same value and no longer be distinct.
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
    {"one value with decimals: no ids, but beyond any p-value", {101, 102.5f, 103},
     {"the activities look like concentrations, not p-values: all positive, from 101 to 103; a p-value is -log10 of "
      "the molar concentration (an IC50 of 100 nM is a pIC50 of 7), and the classes split p-values"}},
    {"a repeated whole number: no ids, but beyond any p-value", {101, 101, 102},
     {"the activities look like concentrations, not p-values: all positive, from 101 to 102; a p-value is -log10 of "
      "the molar concentration (an IC50 of 100 nM is a pIC50 of 7), and the classes split p-values"}},
    {"IC50s in M over five orders of magnitude", {1e-9f, 3e-7f, 2e-5f, 1e-4f},
     {"the activities look like concentrations, not p-values: all positive, from 1e-09 to 1e-04; a p-value is -log10 "
      "of the molar concentration (an IC50 of 100 nM is a pIC50 of 7), and the classes split p-values"}},
    {"p-values near zero and negative ones", {-1.5f, 0.2f, 3.1f}, {}},
    {"small positive p-values within three orders", {0.5f, 4.2f, 9.9f}, {}},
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
  // Binary mode may leave a carriage return at the end of a line, which does no harm: strtof stops
  // at the first character that can't belong to the number. A file that doesn't open yields no
  // lines, and both vectors stay empty.
  std::ifstream input(std::string(ZELI_EXAMPLES_DIR) + "/bzr.csv", std::ios::binary);
  std::string line;
  std::getline(input, line);  // header
  while (std::getline(input, line)) {
    // On an empty line strtof would take nothing and leave rest on the terminating null, so rest +
    // 1 below would point past the string.
    if (line.find(',') == std::string::npos) continue;  // a blank line
    char* rest = nullptr;
    // Leaves rest on the first character after the number, which must be the comma: for "12,7.5"
    // the next call starts at "7.5". The pointer refers to the buffer of line and is good only
    // until the next getline.
    numbers.push_back(std::strtof(line.c_str(), &rest));
    activities.push_back(std::strtof(rest + 1, nullptr));  // past the comma
  }
}

TEST(ActivityWarningsTest, SilentOnTheExampleDataSet) {
  std::vector<float> numbers;
  std::vector<float> activities;
  ReadExampleColumns(numbers, activities);
  // Without this a missing file would go unnoticed by the next check, since no activities give no
  // warnings either. ASSERT ends the test here rather than going on with empty columns.
  ASSERT_GT(activities.size(), 100u);
  EXPECT_EQ(ActivityWarnings(activities), std::vector<std::string>{});
  // Its compound numbers in the activity column are what the warning is for.
  EXPECT_EQ(ActivityWarnings(numbers).size(), 1u);
}


// The texts of findings, for cases that expect no remedy.
std::vector<std::string> TextsOf(const std::vector<Finding>& findings) {
  std::vector<std::string> texts;
  for (const Finding& finding : findings) {
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. A failure still shows the row named by the caller's SCOPED_TRACE.
    EXPECT_TRUE(finding.remedies.empty()) << finding.text;
    texts.push_back(finding.text);
  }
  return texts;
}

// Serves both repeated ids and repeated column names. A row expects at most one finding, because
// all the repeats of an input are joined into a single text.
struct RepeatedNameCase {
  const char* name;
  std::vector<std::string> names;
  std::vector<std::string> findings;
};

// Names match by exact case, so "CHEMBL25" and "chembl25" differ. The count is shown only from
// three occurrences on. Order follows the first occurrence, not the first repeat: in the row of
// seven ids "a" is the first to repeat, yet "g" leads the list. Five are listed, and the 7 - 5 = 2
// others are only counted. An empty id counts as an id like any other.
const RepeatedNameCase kDuplicateIdCases[] = {
    {"all different", {"CHEMBL25", "CHEMBL9", "chembl25"}, {}},
    {"none", {}, {}},
    {"one id twice", {"a", "b", "a"},
     {"1 id occurs more than once: \"a\"; the report can't tell those compounds or their pairs apart"}},
    {"counted beyond two, in the order they first occur",
     {"CHEMBL25", "CHEMBL9", "CHEMBL25", "x", "CHEMBL9", "CHEMBL25"},
     {"2 ids occur more than once: \"CHEMBL25\" (3 times), \"CHEMBL9\"; the report can't tell those compounds or "
      "their pairs apart"}},
    {"the first five, then how many more", {"g", "f", "e", "d", "c", "b", "a", "a", "b", "c", "d", "e", "f", "g"},
     {"7 ids occur more than once: \"g\", \"f\", \"e\", \"d\", \"c\", and 2 more; the report can't tell those "
      "compounds or their pairs apart"}},
    {"quotes and empty ids shown escaped", {"a\"b", "", "a\"b", ""},
     {"2 ids occur more than once: \"a\\\"b\", \"\"; the report can't tell those compounds or their pairs apart"}},
};

TEST(DuplicateIdFindingsTest, Cases) {
  for (const RepeatedNameCase& c : kDuplicateIdCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextsOf(DuplicateIdFindings(c.names)), c.findings);
  }
}

// Columns are counted from 1, so "D1" at indexes 2 and 4 reads as columns 3 and 5. The limit of
// five applies twice, to the names listed and to the columns listed for each name: seven empty
// names give one name with five columns and 2 more.
const RepeatedNameCase kDuplicateColumnNameCases[] = {
    {"all different", {"CompNo", "pIC50", "D1", "d1"}, {}},
    {"one name twice", {"CompNo", "pIC50", "D1", "D2", "D1"},
     {"1 column name occurs more than once: \"D1\" (columns 3 and 5); such a column can be chosen by its position "
      "only"}},
    {"three times, and a second name",
     {"id", "pIC50", "x", "y", "pIC50", "x", "z", "w", "pIC50"},
     {"2 column names occur more than once: \"pIC50\" (columns 2, 5 and 9), \"x\" (columns 3 and 6); such a column "
      "can be chosen by its position only"}},
    {"the first five columns, then how many more", {"", "", "", "", "", "", ""},
     {"1 column name occurs more than once: \"\" (columns 1, 2, 3, 4, 5 and 2 more); such a column can be chosen "
      "by its position only"}},
    {"the first five names, then how many more",
     {"a", "b", "c", "d", "e", "f", "a", "b", "c", "d", "e", "f"},
     {"6 column names occur more than once: \"a\" (columns 1 and 7), \"b\" (columns 2 and 8), \"c\" (columns 3 "
      "and 9), \"d\" (columns 4 and 10), \"e\" (columns 5 and 11), and 1 more; such a column can be chosen by "
      "its position only"}},
};

TEST(DuplicateColumnNameFindingsTest, Cases) {
  for (const RepeatedNameCase& c : kDuplicateColumnNameCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextsOf(DuplicateColumnNameFindings(c.names)), c.findings);
  }
}

// Names are grouped by a 32-bit hash first: among 300,000 names some distinct ones share a hash,
// and they must not be taken for repeats.
TEST(DuplicateColumnNameFindingsTest, DistinctNamesThatShareAHashAreNotRepeats) {
  std::vector<std::string> names;
  // Name "D" + k sits at index k and so in column k + 1. With a hash spread evenly over 32 bits,
  // 300,000 names make about 300,000² / 2^33, or 10, pairs that share a hash.
  for (int k = 0; k < 300000; ++k) names.push_back("D" + std::to_string(k));
  // The two real repeats land in columns 300001 and 300002. D299999 repeats first, but D7 must
  // still be listed first because it first occurs in column 8.
  names.push_back("D299999");
  names.push_back("D7");
  EXPECT_EQ(TextsOf(DuplicateColumnNameFindings(names)),
            std::vector<std::string>{"2 column names occur more than once: \"D7\" (columns 8 and 300002), "
                                     "\"D299999\" (columns 300000 and 300001); such a column can be chosen by its "
                                     "position only"});
}

// A few compounds, one row of descriptors each, held as the index stages read them.
struct SmallCompounds {
  std::vector<float> activities;
  // One row for each activity, all of the same length, since the descriptor count is read from the
  // first row only.
  std::vector<std::vector<float>> rows;

  // Puts the rows one after another, compound by compound: rows {1, 5.5} and {2, 6.25} become 1,
  // 5.5, 2, 6.25.
  std::vector<float> Flat() const {
    std::vector<float> flat;
    for (const std::vector<float>& row : rows) flat.insert(flat.end(), row.begin(), row.end());
    return flat;
  }
  // Without rows there is no front() to ask, so the count is 0.
  int32_t DescriptorCount() const { return rows.empty() ? 0 : static_cast<int32_t>(rows.front().size()); }
};

// Takes the flat array from the caller instead of building it here, where it would end with the
// call. The tests keep it in a local that lives as long as the view is used.
CompoundsView ViewOf(const SmallCompounds& compounds, const std::vector<float>& flat) {
  return {static_cast<int32_t>(compounds.activities.size()), compounds.DescriptorCount(), compounds.activities, flat};
}

// names and columns run parallel to the descriptors: entry i of each describes value i of every
// row. Whole findings are expected here, not just texts, because these carry a remedy.
struct ActivityAmongDescriptorsCase {
  const char* name;
  SmallCompounds compounds;
  std::vector<std::string> names;
  std::vector<int64_t> columns;  // 0-based columns of the file
  std::vector<Finding> findings;
};

// The same column appears in two countings: from 1 in the text, from 0 in the remedy. Column 8
// reads "(column 9)" while the remedy holds 8.
Finding ActivityCopy(const std::string& name, int64_t column) {
  return {"descriptor \"" + name + "\" (column " + std::to_string(column + 1) +
              ") equals the activity in every compound: the activity is among the descriptors",
          {Remedy{.setting = Setting::kExclude, .column = column, .columnName = name, .effect = "leaves it out"}}};
}

// The match is stricter than ==: -0 does not match 0, though the two compare equal, and NaN does
// not match NaN. One differing compound, first or last, is enough to rule a descriptor out. The
// file column is independent of the descriptor's index: the copy at index 1 in the first row comes
// from column 8.
const ActivityAmongDescriptorsCase kActivityAmongDescriptorsCases[] = {
    {"a copy of the activity", {{5.5f, 6.25f, 7}, {{1, 5.5f}, {2, 6.25f}, {3, 7}}}, {"D1", "pIC50"}, {2, 8},
     {ActivityCopy("pIC50", 8)}},
    {"two copies, in the descriptors' order", {{5.5f, 6.25f}, {{5.5f, 0, 5.5f}, {6.25f, 1, 6.25f}}},
     {"a", "b", "c"}, {3, 4, 6}, {ActivityCopy("a", 3), ActivityCopy("c", 6)}},
    {"different in the last compound only", {{5.5f, 6.25f, 7}, {{5.5f}, {6.25f}, {7.5f}}}, {"D1"}, {2}, {}},
    {"different in the first compound only", {{5.5f, 6.25f, 7}, {{5}, {6.25f}, {7}}}, {"D1"}, {2}, {}},
    {"NaN is never the activity", {{kNaN, kNaN}, {{kNaN}, {kNaN}}}, {"D1"}, {2}, {}},
    {"-0 is not the text 0", {{0, 1}, {{-0.0f}, {1}}}, {"D1"}, {2}, {}},
    {"a single compound may match by chance", {{5.5f}, {{5.5f}}}, {"D1"}, {2}, {}},
    {"no descriptors", {{5.5f, 6}, {{}, {}}}, {}, {}, {}},
    {"no compounds", {{}, {}}, {}, {}, {}},
};

TEST(ActivityAmongDescriptorsFindingsTest, Cases) {
  for (const ActivityAmongDescriptorsCase& c : kActivityAmongDescriptorsCases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> flat = c.compounds.Flat();
    const std::vector<Finding> findings =
        ActivityAmongDescriptorsFindings(ViewOf(c.compounds, flat), c.names, c.columns);
    // Must be fatal, as the loop below indexes both lists by the same i.
    ASSERT_EQ(findings.size(), c.findings.size());
    for (size_t i = 0; i < findings.size(); ++i) {
      EXPECT_EQ(findings[i].text, c.findings[i].text);
      EXPECT_EQ(findings[i].remedies, c.findings[i].remedies);
    }
  }
}

// With two descriptors, a single name or a single column leaves one descriptor undescribed, and
// each call gets just one list too short. ConstantDescriptorFindings takes no columns, so only its
// names are tried.
TEST(ActivityAmongDescriptorsFindingsTest, RefusesNamesOrColumnsOfAnotherCount) {
  const SmallCompounds compounds{{5.5f, 6}, {{5.5f, 1}, {6, 2}}};
  const std::vector<float> flat = compounds.Flat();
  const std::vector<std::string> twoNames = {"a", "b"};
  const std::vector<int64_t> twoColumns = {2, 3};
  EXPECT_THROW(ActivityAmongDescriptorsFindings(ViewOf(compounds, flat), std::vector<std::string>{"a"}, twoColumns),
               std::invalid_argument);
  EXPECT_THROW(ActivityAmongDescriptorsFindings(ViewOf(compounds, flat), twoNames, std::vector<int64_t>{2}),
               std::invalid_argument);
  EXPECT_THROW(ConstantDescriptorFindings(ViewOf(compounds, flat), std::vector<std::string>{"a"}),
               std::invalid_argument);
}

struct ConstantDescriptorCase {
  const char* name;
  SmallCompounds compounds;
  std::vector<std::string> names;
  std::vector<std::string> findings;
};

// Here -0 and 0 count as the same value, unlike in the search for the activity, and NaN is not
// even equal to itself. In the row of eight, "c" goes from 1 to 2 and is passed over, leaving 7
// constant ones: five named and 2 more. With a single compound every descriptor would be trivially
// constant, so nothing is reported.
const ConstantDescriptorCase kConstantDescriptorCases[] = {
    {"every descriptor varies", {{5, 6, 7}, {{1, 0}, {2, 0}, {3, 1}}}, {"D1", "D2"}, {}},
    {"one constant", {{5, 6, 7}, {{1, 0}, {2, 0}, {3, 0}}}, {"D1", "fr_azide"},
     {"1 descriptor is the same for every compound and so doesn't move any compound on the axis: \"fr_azide\""}},
    {"different in the last compound only", {{5, 6, 7}, {{4}, {4}, {4.5f}}}, {"D1"}, {}},
    {"-0 and 0 are one value", {{5, 6}, {{0}, {-0.0f}}}, {"D1"},
     {"1 descriptor is the same for every compound and so doesn't move any compound on the axis: \"D1\""}},
    {"NaN is not a value shared", {{5, 6}, {{kNaN}, {kNaN}}}, {"D1"}, {}},
    {"the first five, then how many more", {{5, 6}, {{1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 1}}},
     {"a", "b", "c", "d", "e", "f", "g", "h"},
     {"7 descriptors are the same for every compound and so don't move any compound on the axis: \"a\", \"b\", "
      "\"d\", \"e\", \"f\", and 2 more"}},
    {"a single compound says nothing", {{5}, {{1, 2}}}, {"D1", "D2"}, {}},
    {"no compounds", {{}, {}}, {}, {}},
};

TEST(ConstantDescriptorFindingsTest, Cases) {
  for (const ConstantDescriptorCase& c : kConstantDescriptorCases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> flat = c.compounds.Flat();
    EXPECT_EQ(TextsOf(ConstantDescriptorFindings(ViewOf(c.compounds, flat), c.names)), c.findings);
  }
}

struct TiedMeanDistanceCase {
  const char* name;
  SmallCompounds compounds;
  bool tied;
};

// Each corner of the square has two others at one side's length and one across the diagonal, so
// the means agree. On the line the ends are 1 and 2 away from the others but the middle is 1 and
// 1, so they don't. With all descriptors constant every distance is 0, which is a tie as well.
const TiedMeanDistanceCase kTiedMeanDistanceCases[] = {
    {"two compounds are always at one mean distance", {{5, 7}, {{1}, {4}}}, true},
    {"the corners of a square", {{5, 6, 7, 8}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, true},
    {"every descriptor constant", {{5, 6, 7}, {{2, 3}, {2, 3}, {2, 3}}}, true},
    {"points on a line", {{5, 6, 7}, {{0}, {1}, {2}}}, false},
    {"a single compound", {{5}, {{1}}}, false},
    {"no descriptors: the reading says so already", {{5, 6, 7}, {{}, {}, {}}}, false},
};

TEST(TiedMeanDistanceFindingsTest, Cases) {
  // One text serves every tied row because it names no compound and no number.
  const std::vector<std::string> tie = {
      "every compound lies at the same mean distance: the pairing rests on ties, and the index says little"};
  for (const TiedMeanDistanceCase& c : kTiedMeanDistanceCases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> flat = c.compounds.Flat();
    const CompoundsView view = ViewOf(c.compounds, flat);
    const DistanceProfile profile = ComputeMeanDistances(view, 1);
    // The descriptor count is passed beside the profile because without descriptors nothing sets
    // the compounds apart, and that case must stay silent rather than be reported as a tie.
    EXPECT_EQ(TextsOf(TiedMeanDistanceFindings(profile, view.descriptorCount)),
              c.tied ? tie : std::vector<std::string>{});
  }
}

// NaN is neither smaller nor larger than NaN, so a check that only looks for a smaller or larger
// mean would take these three for a tie. The count of 2 descriptors makes sure the silence is not
// owed to having none.
TEST(TiedMeanDistanceFindingsTest, NotANumberIsNoTie) {
  DistanceProfile profile;
  profile.meanDistance = {kNaN, kNaN, kNaN};
  EXPECT_EQ(TiedMeanDistanceFindings(profile, 2).size(), 0u);
}

}  // namespace
}  // namespace zeli
