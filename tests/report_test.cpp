/*
 * Checks the text of the reports and the way they are saved. The formatting tests build tables and
 * results by hand, so the expected text follows from numbers visible in the test; they compare
 * whole texts or telling rows, and number texts also against printf on seeded random floats. The
 * saving tests work in a scratch folder named after the process, which the fixture clears before
 * and removes after each test, and they count its entries to see that no temporary file stays.
 * Those on long names, links to data sets and signals run only outside Windows.
 */
#include "zeli/report/report.h"

#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zeli/report/save_file.h"

namespace {

// The number is appended to whatever the string holds, so a fresh string gives its text alone.
std::string ReportNumberText(double value) {
  std::string out;
  zeli::AppendReportNumber(out, value);
  return out;
}

// "%.4f" as glibc's printf writes it. Not every C library shows the sign of a NaN (MinGW's
// doesn't), so NaNs are spelled here and the report reads the same everywhere.
std::string Printf4(double value) {
  // A NaN compares false with everything, zero included, so its sign can only be read from the
  // sign bit.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  // The longest double takes a sign, 309 digits, a point and four decimals, 315 characters, so no
  // value is cut short.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  return buffer;
}

TEST(ReportNumberText, MatchesPrintfOnTiesSpecialsAndRandomFloats) {
  const double inf = std::numeric_limits<double>::infinity();
  // 0.03125 is 1/32, held exactly and halfway between 0.0312 and 0.0313; printf rounds such a tie
  // to the even digit, 0.0312. The float 16777217 is already 16777216 when it gets here, and
  // 1e-45f is the smallest subnormal.
  const std::vector<double> chosen = {0.03125, -0.03125, 0.00005, 0.00015, 2.5, 12.0, 7.2f, 0.00004,
                                      5.0f / 12.0f, 1e-45f, -0.0, 3.4e38f, -3.4e38f, 16777217.0f,
                                      std::nan(""), -std::nan(""), inf, -inf};
  for (const double value : chosen) EXPECT_EQ(ReportNumberText(value), Printf4(value)) << value;

  // A fixed seed makes a failure come back with the same draws on the next run.
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    // Any 32 bits are some float, so the even draws also bring subnormals, infinities and NaNs of
    // both signs.
    const uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // Half of the draws are short binary fractions, where exact decimal ties are common.
    if (i % 2) value = static_cast<float>(random() % 2000000) / static_cast<float>(1u << (random() % 24));
    // An assertion, not an expectation: the first mismatch ends the test instead of printing up to
    // 200000 of them.
    ASSERT_EQ(ReportNumberText(value), Printf4(value)) << value;
  }
}

// Binary mode keeps the line ends as they are stored. A file that can't be opened gives an empty
// string, so the comparison with the report fails and shows it.
std::string GoldenFile(const char* name) {
  std::ifstream in(std::string(ZELI_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A table of compounds with no descriptors: all the report reads of the table.
zeli::CompoundTable TableOf(const std::vector<float>& numbers, const std::vector<float>& activities) {
  // The table is sized by the numbers alone and the copies below check no bounds, so both vectors
  // must have the same length.
  zeli::CompoundTable table(static_cast<int32_t>(numbers.size()), 0);
  std::copy(numbers.begin(), numbers.end(), table.CompoundNumbers().begin());
  std::copy(activities.begin(), activities.end(), table.Activities().begin());
  return table;
}

// A placement made by hand, shared as a run shares it.
std::shared_ptr<const zeli::Placement> PlacementOf(zeli::DistanceProfile profile, std::vector<int32_t> neighbours) {
  // The shared placement is const once made. A test that needs another one copies the profile,
  // changes the copy and calls this again, as the test of mismatched counts does.
  zeli::Placement placement;
  placement.profile = std::move(profile);
  placement.pairing.neighbour = std::move(neighbours);
  return std::make_shared<const zeli::Placement>(std::move(placement));
}

// The result of the worked example: five compounds at threshold 6.
zeli::Result FiveCompoundResult() {
  zeli::Result result;
  // Compounds 0 to 2 are H and 3 and 4 are L; the two counts after the letters must agree with
  // them.
  result.classes = {{'H', 'H', 'H', 'L', 'L'}, 3, 2};
  // Descriptors 0, 7, 5, 1, 3: 103 is as near to 102 as to 105, 105 as near to 103 as to 104,
  // and the earlier is kept, as the run keeps it.
  result.placement = PlacementOf({.distanceSum = {16, 19, 13, 13, 11},
                                  .meanDistance = {4, 4.75f, 3.25f, 3.25f, 2.75f},
                                  .normMeanDistance = {0.625f, 1, 0.25f, 0.25f, 0},
                                  .nearestCompound = {3, 2, 1, 0, 2},
                                  .nearestDistance = {1, 2, 2, 1, 2}},
                                 {1, 0, 4, 4, 2});
  // Following the pairing 1, 0, 4, 4, 2: H compounds 0 and 1 have an H neighbour and compound 2
  // has not, which is 2 of 3. L compound 3 has an L neighbour and 4 has not, 1 of 2. The index is
  // the mean of the two shares, 0.5833.
  result.agreement = {2, 1, static_cast<float>((2.0 / 3.0 + 1.0 / 2.0) / 2.0)};
  return result;
}

// The golden report with the two columns of the command line's report after its own: each row's
// nearest compound in descriptor space and the distance to it.
std::string WithSpaceColumns(const std::string& report, const std::vector<std::string>& extra) {
  std::string out;
  size_t line = 0, begin = 0;
  // Each pass handles one line without its newline, then looks for the next newline from just
  // behind it.
  for (size_t end = report.find('\n'); end != std::string::npos; begin = end + 1, end = report.find('\n', begin)) {
    out += report.substr(begin, end - begin);
    // The golden header already ends in a comma, so the new names follow without one and end in a
    // comma themselves. The rows end without a comma and need one first.
    if (line == 0) out += "Nearest_In_Descriptor_Space,Descriptor_Space_Distance,";
    if (line >= 1 && line <= extra.size()) out += "," + extra[line - 1];
    out += '\n';
    ++line;
  }
  // Whatever follows the last newline is kept too, so a text without a final newline does not lose
  // its end.
  return out + report.substr(begin);
}

// The five compounds 101 … 105 with descriptors 0, 7, 5, 1, 3, activities 7.2 … 4.9, threshold 6.
TEST(FormatReport, WorkedExampleByteForByte) {
  // The rows of the table must stand in the order of the hand-made result, which refers to
  // compounds by index.
  const zeli::CompoundTable table = TableOf({101, 102, 103, 104, 105}, {7.2f, 6.8f, 6.1f, 5.4f, 4.9f});
  EXPECT_EQ(zeli::FormatReport(table, FiveCompoundResult()), GoldenFile("five_report.csv"));
}

// A column's kind says, without a compound, what its values are (the Python frame's column
// types come from it); a value of another kind would be written as one thing and typed as another.
TEST(ReportColumns, EveryValueIsOfItsColumnsKind) {
  const zeli::Result result = FiveCompoundResult();
  const std::vector<float> activities = {7.2f, 6.8f, 6.1f, 5.4f, 4.9f};
  for (const zeli::ReportColumn& column : zeli::ReportColumns()) {
    for (int64_t compound = 0; compound < 5; ++compound) {
      // A column's value function is given the result, the activities and the compound's index, so
      // each column can be asked for one cell without writing a report.
      EXPECT_EQ(column.value(zeli::ReportRow{result, activities, compound}).kind, column.kind) << column.header;
    }
  }
}

TEST(FormatReport, SingleCompoundShowsNaNAndItselfAsNeighbour) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  zeli::Result result;
  result.classes = {{'H'}, 1, 0};
  // The two lists of nearest compounds are left empty: this report has no columns for them and
  // must not need them. The neighbour is index 0, the compound itself.
  result.placement = PlacementOf({{0}, {nan}, {nan}, nan, nan, {}, {}}, {0});
  result.agreement = {1, 0, nan};
  const std::string report = zeli::FormatReport(TableOf({2.5f}, {6}), result);
  // The id 2.5 stands at both ends of the row, in the report's four-decimal form, since the
  // compound is its own neighbour.
  EXPECT_NE(report.find("\n2.5000,0.0000,nan,nan,6.0000,H,2.5000\n"), std::string::npos) << report;
  EXPECT_NE(report.find("ZELventicity Index (ZELI): nan\n"), std::string::npos) << report;
}

TEST(FormatReport, WithoutRowsCountsStayInGeneralNotation) {
  zeli::Result result;
  // No placement is set: a table without compounds must be reported without one.
  result.agreement.index = std::numeric_limits<float>::quiet_NaN();
  // The counts read 0 here, while a report with rows writes them with four decimals, as 1.0000.
  // The header stays, with its trailing comma.
  EXPECT_EQ(zeli::FormatReport(zeli::CompoundTable(0, 3), result),
            "CompNo,Euclidean_Distance,Mean_Distance,Norm_MeanDistance,Activity,Class,First_Nearest_Neighbour,\n"
            "\n\nTruePositives: 0        TrueNegatives: 0\n\n"
            "Total Actives/Toxic (H): 0      Total Less_Actives/LessToxic (L): 0\n\n"
            "ZELventicity Index (ZELI): nan\n(Threshold value ZELI: 0.65)\n");
}


TEST(FormatReportWithIds, IdsInTheReportsOwnFormGiveTheSameBytes) {
  // These are the compound numbers as the plain report writes them, so the only difference left is
  // the two added columns.
  const std::vector<std::string> ids = {"101.0000", "102.0000", "103.0000", "104.0000", "105.0000"};
  const std::vector<float> activities = {7.2f, 6.8f, 6.1f, 5.4f, 4.9f};
  EXPECT_EQ(zeli::FormatReportWithIds(ids, activities, FiveCompoundResult()),
            WithSpaceColumns(GoldenFile("five_report.csv"),
                             {"104.0000,1.0000", "103.0000,2.0000", "102.0000,2.0000", "101.0000,1.0000",
                              "103.0000,2.0000"}));
}

// A lone compound has no nearest compound: both fields empty, and null in the JSON rows.
TEST(FormatReportWithIds, ACompoundWithoutANearestOneLeavesItsFieldsEmpty) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  zeli::Result result;
  result.classes = {{'H'}, 1, 0};
  // An index of -1 with an infinite distance stands for no nearest compound, and neither may reach
  // the text as a number.
  result.placement = PlacementOf({{0}, {nan}, {nan}, nan, nan, {-1}, {std::numeric_limits<float>::infinity()}}, {0});
  result.agreement = {1, 0, nan};
  const std::vector<std::string> ids = {"a"};
  const std::vector<float> activities = {6};
  const std::string report = zeli::FormatReportWithIds(ids, activities, result);
  EXPECT_NE(report.find("\na,0.0000,nan,nan,6.0000,H,a,,\n"), std::string::npos) << report;
  // The first seven columns are those of the plain report; the ones after them describe descriptor
  // space.
  for (const zeli::ReportColumn& column : zeli::ReportColumns().subspan(7)) {
    EXPECT_TRUE(column.value(zeli::ReportRow{result, activities, 0}).empty) << column.header;
  }
}

// Two compounds paired with each other, on the axis and in descriptor space: the first id appears
// at the start of row 1 and twice in row 2, written each time as the field it becomes.
zeli::Result TwoPairedCompounds() {
  zeli::Result result;
  result.classes = {{'H', 'L'}, 1, 1};
  // The distance 0.5 differs from the sums and means of 1, so a column filled from the wrong list
  // would show.
  result.placement = PlacementOf({.distanceSum = {1, 1},
                                  .meanDistance = {1, 1},
                                  .normMeanDistance = {0, 1},
                                  .nearestCompound = {1, 0},
                                  .nearestDistance = {0.5f, 0.5f}},
                                 {1, 0});
  // Each compound's neighbour is of the other class, so no pair agrees and the index is 0.
  result.agreement = {0, 0, 0};
  return result;
}

// The field must come already quoted and marked, since it is pasted in as it is. The other values
// are those of TwoPairedCompounds with activities 7 and 5.
std::string TwoCompoundReport(const std::string& field) {
  return "CompNo,Euclidean_Distance,Mean_Distance,Norm_MeanDistance,Activity,Class,First_Nearest_Neighbour,"
         "Nearest_In_Descriptor_Space,Descriptor_Space_Distance,\n" +
         field + ",1.0000,1.0000,0.0000,7.0000,H,other,other,0.5000\n" + "other,1.0000,1.0000,1.0000,5.0000,L," + field +
         "," + field + ",0.5000\n" +
         "\n\nTruePositives: 0.0000        TrueNegatives: 0.0000\n\n"
         "Total Actives/Toxic (H): 1.0000      Total Less_Actives/LessToxic (L): 1.0000\n\n"
         "ZELventicity Index (ZELI): 0.0000\n(Threshold value ZELI: 0.65)\n";
}

TEST(FormatReportWithIds, IdsAreQuotedOnlyWhenTheyMustBe) {
  // Only a comma, a quote, a line feed or a carriage return brings quotes, and each quote inside
  // is doubled: the id of a single quote becomes four. Spaces are kept and a semicolon is plain
  // text.
  const struct {
    const char* id;
    const char* field;
  } cases[] = {
      {"CHEMBL25", "CHEMBL25"},
      {"", ""},
      {" spaced ", " spaced "},
      {"semi;colon", "semi;colon"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {"all, \"of\"\r\nit", "\"all, \"\"of\"\"\r\nit\""},
  };
  const std::vector<float> activities = {7, 5};
  for (const auto& c : cases) {
    // Names the id in a failure message, as the loop runs all cases through one expectation.
    SCOPED_TRACE(c.id);
    const std::vector<std::string> ids = {c.id, "other"};
    EXPECT_EQ(zeli::FormatReportWithIds(ids, activities, TwoPairedCompounds()), TwoCompoundReport(c.field));
  }
}

// A cell that starts as a formula runs when a spreadsheet opens the report: such an id is marked
// as text with a leading "'", unless it is a number; asked for as written, every id stays.
TEST(FormatReportWithIds, IdsASpreadsheetWouldRunAreMarkedAsText) {
  // The mark goes on first and the quoting follows, so the apostrophe stands inside the quotes. An
  // id counts as a number only if all of it reads as one: -1e lacks its exponent and -nanny merely
  // begins like a NaN, so both are marked. -1E+400 is left alone although no double can hold it.
  const struct {
    const char* id;
    const char* safe;
    const char* raw;
  } cases[] = {
      // Formulas, and what a spreadsheet takes for one.
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"",
       "\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0", "+cmd|' /C calc'!A0"},
      {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0", "-2+3+cmd|' /C calc'!A0"},
      {"@SUM(1)", "'@SUM(1)", "@SUM(1)"},
      {"=1+1", "'=1+1", "=1+1"},
      {"\t=1", "'\t=1", "\t=1"},
      {"\r=1", "\"'\r=1\"", "\"\r=1\""},
      {"-", "'-", "-"},
      {"+", "'+", "+"},
      {"-1-1", "'-1-1", "-1-1"},
      {"-1e", "'-1e", "-1e"},
      {"-nanny", "'-nanny", "-nanny"},
      {"=", "'=", "="},
      // Numbers, and ids that start otherwise: as they are.
      {"-1", "-1", "-1"},
      {"+2.5", "+2.5", "+2.5"},
      {"-.5", "-.5", "-.5"},
      {"-1e5", "-1e5", "-1e5"},
      {"-1E+400", "-1E+400", "-1E+400"},
      {"1e5", "1e5", "1e5"},
      {"-nan", "-nan", "-nan"},
      {"-NaN", "-NaN", "-NaN"},
      {"+inf", "+inf", "+inf"},
      {"-Infinity", "-Infinity", "-Infinity"},
      {"CHEMBL25", "CHEMBL25", "CHEMBL25"},
      {" =1+1", " =1+1", " =1+1"},
      {"a=b", "a=b", "a=b"},
      {"'=1", "'=1", "'=1"},
  };
  const std::vector<float> activities = {7, 5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::vector<std::string> ids = {c.id, "other"};
    EXPECT_EQ(zeli::FormatReportWithIds(ids, activities, TwoPairedCompounds()), TwoCompoundReport(c.safe));
    // Asking for ids as written drops the mark but not the quoting, without which a comma in an id
    // would split the field.
    EXPECT_EQ(zeli::FormatReportWithIds(ids, activities, TwoPairedCompounds(), zeli::IdText::kAsWritten),
              TwoCompoundReport(c.raw));
  }
}

TEST(FormatReportWithIds, CountsThatDoNotMatchAreRefused) {
  const std::vector<float> activities = {7.2f, 6.8f, 6.1f, 5.4f, 4.9f};
  const std::vector<std::string> fourIds = {"a", "b", "c", "d"};
  // Each case spoils one thing and leaves the rest valid: the ids, the activities, the list of
  // nearest compounds, then the placement as a whole.
  EXPECT_THROW(zeli::FormatReportWithIds(fourIds, activities, FiveCompoundResult()), std::invalid_argument);
  const std::vector<std::string> fiveIds = {"a", "b", "c", "d", "e"};
  EXPECT_THROW(zeli::FormatReportWithIds(fiveIds, std::span(activities).first(4), FiveCompoundResult()),
               std::invalid_argument);
  zeli::Result fourNearest = FiveCompoundResult();
  // The placement is shared and const, so the profile is copied, shortened by one entry and put
  // into a new placement.
  zeli::DistanceProfile shortened = fourNearest.Profile();
  shortened.nearestCompound.pop_back();
  fourNearest.placement = PlacementOf(std::move(shortened), fourNearest.Pairing().neighbour);
  EXPECT_THROW(zeli::FormatReportWithIds(fiveIds, activities, fourNearest), std::invalid_argument);
  zeli::Result unplaced = FiveCompoundResult();
  unplaced.placement = nullptr;
  EXPECT_THROW(zeli::FormatReportWithIds(fiveIds, activities, unplaced), std::invalid_argument);
}

// five.csv's row at 6, and a row whose H class is empty.
const zeli::SweepRow kFiveAtSix = {6.5f, 3, 2, 2, 1, static_cast<float>(7.0 / 12.0), 1, 1, 1.0f / 3.0f,
                                   0.375, 0.31899, 0.375, 0.31899};
// One class has 5 compounds and the other none, so the index, the space agreement and the four
// chance figures are undefined.
const zeli::SweepRow kNoActives = {0.1f, 5, 0, 5, 0, std::numeric_limits<float>::quiet_NaN(), 5, 0,
                                   std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::quiet_NaN()};

TEST(FormatSweepTable, ExactText) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double nanChance = std::numeric_limits<double>::quiet_NaN();
  // The threshold is written in its shortest form, 1e+30 or -0, the counts as whole numbers and
  // the rest with four decimals. A negative NaN loses its sign here, unlike in the report. 0.00001
  // falls to 0.0000 while 0.00005, stored slightly above the halfway point, rises to 0.0001.
  const std::vector<zeli::SweepRow> rows = {
      kFiveAtSix,
      kNoActives,
      {1e30f, 0, 5, 0, 5, -nan, 0, 5, -nan, -nanChance, nanChance, nanChance, nanChance},
      {7, 16777216, 1, 16777215, 0, 0.5f, 16777215, 0, 0.5f, 0.49999, 0.00001, 0.5, 0.00005},
      {-0.0f, 2, 2, 2, 2, 1, 2, 2, 1, 0.5, 0.25, 0.5, 0.25},
      kFiveAtSix,  // a repeated threshold keeps its row
  };
  const std::string header = "Threshold,Actives,LessActives,TruePositives,TrueNegatives,ZELI,SpaceAgreement,Chance,"
                             "ChanceSD,SpaceChance,SpaceChanceSD";
  EXPECT_EQ(zeli::FormatSweepTable(rows),
            header + "\n"
            "6.5,3,2,2,1,0.5833,0.3333,0.3750,0.3190,0.3750,0.3190\n"
            "0.1,5,0,5,0,nan,nan,nan,nan,nan,nan\n"
            "1e+30,0,5,0,5,nan,nan,nan,nan,nan,nan\n"
            "7,16777216,1,16777215,0,0.5000,0.5000,0.5000,0.0000,0.5000,0.0001\n"
            "-0,2,2,2,2,1.0000,1.0000,0.5000,0.2500,0.5000,0.2500\n"
            "6.5,3,2,2,1,0.5833,0.3333,0.3750,0.3190,0.3750,0.3190\n");
  // Without rows the header still comes out, with its newline.
  EXPECT_EQ(zeli::FormatSweepTable({}), header + "\n");
}

// With permutations each row gains its tests; an undefined index has none, and its figures are nan.
TEST(FormatSweepTable, PermutationColumnsOnlyWhenTested) {
  const std::vector<zeli::SweepRow> rows = {kFiveAtSix, kNoActives};
  // The p-value fits the counts: (9 + 1) / (999 + 1) = 0.01. The permutations, the seed and the
  // count itself get no column; only the p-value and the two points do.
  const zeli::PermutationTest index{.permutations = 999, .seed = 5, .atLeastObserved = 9, .pValue = 0.01,
                                    .lowerPoint = 0.25f, .upperPoint = 0.91666f};
  const zeli::PermutationTest space{.permutations = 999, .seed = 5, .atLeastObserved = 999, .pValue = 1,
                                    .lowerPoint = 0, .upperPoint = 1};
  // The second row's tests are left at their defaults, which must print as nan in all six columns.
  const std::vector<zeli::ThresholdTests> tests = {{index, space}, {}};
  EXPECT_EQ(zeli::FormatSweepTable(rows, tests),
            "Threshold,Actives,LessActives,TruePositives,TrueNegatives,ZELI,SpaceAgreement,Chance,ChanceSD,"
            "SpaceChance,SpaceChanceSD,P,NullLow,NullHigh,SpaceP,SpaceNullLow,SpaceNullHigh\n"
            "6.5,3,2,2,1,0.5833,0.3333,0.3750,0.3190,0.3750,0.3190,0.0100,0.2500,0.9167,1.0000,0.0000,1.0000\n"
            "0.1,5,0,5,0,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan,nan\n");
  // Two rows need two sets of tests; one set must not be matched to the first row in silence.
  EXPECT_THROW(zeli::FormatSweepTable(rows, std::span(tests).first(1)), std::invalid_argument);
}

TEST(ShortestText, ChosenValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Near 135 million neighbouring floats are 16 apart, so 135398600 is stored as 135398592, and
  // the text gives the stored value in full.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {6.5f, "6.5"}, {7, "7"},          {0.1f, "0.1"},      {1e30f, "1e+30"},          {-0.0f, "-0"},
      {nan, "nan"},  {-nan, "nan"},     {inf, "inf"},       {-inf, "-inf"},            {16777216, "16777216"},
      {1e-45f, "1e-45"}, {3.4028235e38f, "3.4028235e+38"}, {6.1f, "6.1"}, {135398600.0f, "135398592"},
  };
  for (const auto& c : cases) EXPECT_EQ(zeli::ShortestText(c.value), c.text) << c.text;
}

TEST(ShortestText, ReadsBackToTheSameBits) {
  std::mt19937 random(11);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // Half of the draws are short decimals, the values data set files hold.
    if (i % 2) value = static_cast<float>(random() % 2000000) / std::pow(10.0f, static_cast<float>(random() % 8));
    // The text nan holds neither the sign nor the other bits of a NaN, so these can't come back
    // the same.
    if (std::isnan(value)) continue;
    const std::string text = zeli::ShortestText(value);
    const float back = std::strtof(text.c_str(), nullptr);
    // The bits are compared because 0 and -0 are equal as floats, and a lost minus sign would go
    // unnoticed.
    uint32_t backBits;
    std::memcpy(&backBits, &back, sizeof backBits);
    uint32_t valueBits;
    std::memcpy(&valueBits, &value, sizeof valueBits);
    ASSERT_EQ(backBits, valueBits) << text;
  }
}

TEST(CountSharedReportIds, Cases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Two ids are shared when their report texts are equal, and every member of such a group counts:
  // 5, 5, 5, 6, 6, 7 gives 3 + 2 = 5. As floats, 135398590 and 135398600 both become 135398592,
  // while 135398601 becomes 135398608.
  const struct {
    const char* name;
    std::vector<float> numbers;
    int64_t shared;
  } cases[] = {
      {"none", {}, 0},
      {"all apart", {1, 2, 3}, 0},
      {"ids that single precision cannot tell apart", {135398590.0f, 135398600.0f, 135398601.0f}, 2},
      {"below four decimals", {0.00001f, 0.00002f, 1}, 2},
      {"zero and minus zero read differently", {0.0f, -0.0f}, 0},
      {"tiny negatives read as minus zero", {-0.00001f, -0.0f}, 2},
      {"two groups", {5, 5, 5, 6, 6, 7}, 5},
      {"NaN texts are compared as texts", {nan, nan, -nan}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(zeli::CountSharedReportIds(c.numbers), c.shared) << c.name;
}

// Gives each test an empty folder, so that a count of its entries shows exactly what saving left
// there.
class SaveFileReplacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. An id can be used
    // again, so a folder left by an earlier process is removed first.
    folder_ = std::filesystem::temp_directory_path() / ("zeli_report_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts files, links and folders directly inside the folder; the empty braces are the end
  // iterator.
  size_t EntriesInFolder() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }

  std::filesystem::path folder_;
};

TEST_F(SaveFileReplacingTest, ReplacesAnEarlierFileCompletely) {
  const auto path = (folder_ / "Output_ZELI.csv").string();
  // The earlier text is the longer one, so writing over it in place without cutting it would leave
  // its tail behind.
  ASSERT_TRUE(zeli::SaveFileReplacing(path, "a much longer earlier report\n").Ok());
  ASSERT_TRUE(zeli::SaveFileReplacing(path, "new\n").Ok());
  EXPECT_EQ(Contents(path), "new\n");
  EXPECT_EQ(EntriesInFolder(), 1u);  // no temporary file left behind
}

TEST_F(SaveFileReplacingTest, NameTakenByAFolderIsReportedAndNothingIsLeftBehind) {
  const auto path = folder_ / "Output_ZELI.csv";
  std::filesystem::create_directory(path);
  const zeli::Status saved = zeli::SaveFileReplacing(path.string(), "report\n");
  ASSERT_FALSE(saved.Ok());
  EXPECT_EQ(saved.Error().kind, zeli::FileErrorKind::kSaveFile);
  EXPECT_EQ(saved.Error().subject, path.string());
  const std::string message = saved.Error().Message();
  // Finding the prefix at position 0 means that the message starts with it.
  EXPECT_EQ(message.rfind("zeli: can't ", 0), 0u) << message;
  EXPECT_NE(message.find("Output_ZELI.csv"), std::string::npos) << message;
  EXPECT_NE(message.find("directory"), std::string::npos) << message;
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // The one entry is the folder that holds the name.
  EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(SaveFileReplacingTest, MissingFolderIsReported) {
  const auto path = (folder_ / "no such folder" / "Output_ZELI.csv").string();
  const zeli::Status saved = zeli::SaveFileReplacing(path, "report\n");
  ASSERT_FALSE(saved.Ok());
  // Only the start is compared, which is the system's own text for a missing path; more may follow
  // it.
  EXPECT_EQ(saved.Error().reason.rfind("No such file or directory", 0), 0u) << saved.Error().reason;
}

TEST_F(SaveFileReplacingTest, NamesNoReportCanHaveAreRefusedAsSuch) {
  const struct {
    const char* name;
    std::string path;
    const char* reason;
  } cases[] = {
      {"empty", "", "the name is empty"},
      {"cut short by a NUL", (folder_ / "report").string() + std::string(1, '\0') + ".csv", "NUL"},
  };
  for (const auto& c : cases) {
    const zeli::Status saved = zeli::SaveFileReplacing(c.path, "report\n");
    ASSERT_FALSE(saved.Ok()) << c.name;
    EXPECT_NE(saved.Error().reason.find(c.reason), std::string::npos) << c.name << ": " << saved.Error().Message();
  }
  EXPECT_EQ(EntriesInFolder(), 0u);
}

#ifndef _WIN32
// The temporary stands beside the report: its name must fit where the report's does.
TEST_F(SaveFileReplacingTest, ReportsWithTheLongestNamesAreReplaced) {
  // 255 bytes is the usual limit for one name, so at that length a temporary named after the
  // report with anything added could not be created.
  for (const size_t length : {248u, 249u, 252u, 255u}) {
    const std::string path = (folder_ / std::string(length, 'r')).string();
    ASSERT_TRUE(zeli::SaveFileReplacing(path, "earlier\n").Ok()) << length;
    const zeli::Status replaced = zeli::SaveFileReplacing(path, "new\n");
    // The message is built only when the assertion fails, so the error isn't asked for after a
    // success.
    ASSERT_TRUE(replaced.Ok()) << length << ": " << replaced.Error().Message();
    EXPECT_EQ(Contents(path), "new\n") << length;
    std::filesystem::remove(path);
    EXPECT_EQ(EntriesInFolder(), 0u) << length;  // no temporary left
  }
}

// Whatever the report's name has come to name by the time it is put in place, a data set read is
// kept: the name itself, a link to it, a hard link.
TEST_F(SaveFileReplacingTest, DataSetsReadAreNeverReplaced) {
  const std::filesystem::path dataSet = folder_ / "data.csv";
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before its identity is taken.
  std::ofstream(dataSet) << "CompNo,pIC50,D1\n";
  const std::optional<zeli::FileIdentity> identity = zeli::IdentityOf(dataSet.string());
  ASSERT_TRUE(identity.has_value());
  const zeli::FileIdentity filesRead[] = {*identity};
  // The link's target is relative and is resolved from the folder the link stands in. The hard
  // link is a second name of the same file, which comparing paths would not reveal.
  std::filesystem::create_symlink("data.csv", folder_ / "link.csv");
  std::filesystem::create_hard_link(dataSet, folder_ / "hard.csv");
  for (const char* name : {"data.csv", "link.csv", "hard.csv"}) {
    const zeli::Status saved = zeli::SaveFileReplacing((folder_ / name).string(), "report\n", filesRead);
    ASSERT_FALSE(saved.Ok()) << name;
    EXPECT_EQ(saved.Error().kind, zeli::FileErrorKind::kSaveOverDataSet) << name;
    EXPECT_EQ(Contents(dataSet), "CompNo,pIC50,D1\n") << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.csv"));
  // The data set and its two links, and no temporary.
  EXPECT_EQ(EntriesInFolder(), 3u);
  // A list of files read must not stop a report whose name is none of them.
  EXPECT_TRUE(zeli::SaveFileReplacing((folder_ / "report.csv").string(), "report\n", filesRead).Ok());
}

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Counts by position in kCleanedSignals. They are global because a signal handler is given no
// other way to reach them, and atomic because any thread may run it.
std::atomic<int> gSignalsSeen[3];

void CountSignal(int signal) {
  for (int k = 0; k < 3; ++k) {
    if (kCleanedSignals[k] == signal) gSignalsSeen[k].fetch_add(1);
  }
}

// Reports written from several threads while SIGINT, SIGTERM and SIGHUP keep arriving: each
// signal reaches the handler the process had (once, not in a loop), no temporary is left, and
// that handler is in place again when the writes are over.
TEST_F(SaveFileReplacingTest, ReportsFromSeveralThreadsWhileSignalsArrive) {
  // No flags are set, so a system call that a signal interrupts may return early, and the writes
  // must cope with that too.
  struct sigaction counting {};
  counting.sa_handler = CountSignal;
  sigemptyset(&counting.sa_mask);
  struct sigaction before[3];
  // The counts are cleared before the handler is installed, so that a repeated run starts from
  // zero.
  for (int k = 0; k < 3; ++k) {
    gSignalsSeen[k] = 0;
    ::sigaction(kCleanedSignals[k], &counting, &before[k]);
  }
  std::atomic<bool> writing{true};
  std::atomic<int> sent[3] = {0, 0, 0};
  std::thread sender([&] {
    for (int n = 0; writing.load(); ++n) {
      ::kill(::getpid(), kCleanedSignals[n % 3]);
      // Counted after sending, so the handler may briefly be ahead; the two are compared only when
      // this thread has ended.
      sent[n % 3].fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    // Each thread replaces its own file, so the threads share the folder and the signal handling
    // but not a report.
    writers.emplace_back([this, w] {
      const std::string path = (folder_ / ("report" + std::to_string(w) + ".csv")).string();
      for (int k = 0; k < 300; ++k) {
        // A write whose temporary a signal removed fails; the next one tries again.
        [[maybe_unused]] const zeli::Status saved = zeli::SaveFileReplacing(path, "report " + std::to_string(k) + "\n");
      }
    });
  }
  // The writers are joined before the flag is cleared, so signals keep coming until the last write
  // is over. Joining the sender then makes the sent counts final.
  for (std::thread& writer : writers) writer.join();
  writing = false;
  sender.join();
  for (int k = 0; k < 3; ++k) {
    EXPECT_GT(gSignalsSeen[k].load(), 0) << kCleanedSignals[k];
    // Signals of one kind that are still pending merge into one, so fewer may be seen than were
    // sent. More would mean that one was raised again.
    EXPECT_LE(gSignalsSeen[k].load(), sent[k].load()) << kCleanedSignals[k];
    // One call puts back the handler from before the test and hands over the one it replaces,
    // which must still be CountSignal.
    struct sigaction now {};
    ::sigaction(kCleanedSignals[k], &before[k], &now);
    EXPECT_EQ(now.sa_handler, &CountSignal) << kCleanedSignals[k];
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    // The reports are report0.csv to report3.csv, 6 + 1 + 4 = 11 characters; a temporary's name
    // would break this form.
    EXPECT_TRUE(name.size() == 11 && name.starts_with("report") && name.ends_with(".csv")) << name;
  }
}
#endif

}  // namespace
