// The report "Output_ZELI.csv": one row per compound, the agreement counts, class sizes and index.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zeli/base/number_text.h"
#include "zeli/dataset/compound_table.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/sweep.h"
#include "zeli/report/save_file.h"

namespace zeli {

inline constexpr const char* kReportFileName = "Output_ZELI.csv";

// One value of a compound's report row: a number, its class's letter, or a compound (the compound
// itself or its neighbour), which each report writes as its own kind of id.
struct ReportCell {
  enum class Kind { kNumber, kLetter, kCompound };
  Kind kind = Kind::kNumber;
  float number = 0.0f;
  char letter = 0;
  int64_t compound = 0;  // a row of the table
  bool empty = false;    // no value: an empty field in the report, null in JSON
};

// Where a compound's report row takes its values from.
struct ReportRow {
  const Result& result;
  std::span<const float> activities;
  int64_t compound;
};

// One column of the per-compound report: its header in Output_ZELI.csv, its key in the command
// line's JSON rows and the Python package's data frame (the spelling stored files use), the kind
// of its values (known without a compound, for a table of none), and its value. The report's
// header, its rows, the JSON rows and the Python frame are all made from ReportColumns(), in its
// order.
struct ReportColumn {
  std::string_view header;
  std::string_view key;
  ReportCell::Kind kind;
  ReportCell (*value)(const ReportRow& row);
};
std::span<const ReportColumn> ReportColumns();

// The whole report text, byte for byte: a row per compound of `table` (its compound number,
// activity, class, distances and its neighbour's compound number) and the counts and index of
// `result`, which was computed from that table.
std::string FormatReport(const CompoundTable& table, const Result& result);

// How a report writes an id's text. A spreadsheet runs a cell that starts with '=', '+', '-' or
// '@' (and, after a tab or a carriage return, some do too) as a formula: an id such as
// "=HYPERLINK(...)" or "+cmd|' /C calc'!A0" would run when the report is opened. kSpreadsheetSafe
// writes such an id, unless it reads as a number, with a leading "'", which spreadsheets show as
// text; kAsWritten writes every id's bytes as they are.
enum class IdText : uint8_t { kSpreadsheetSafe, kAsWritten };

// `id` as a report cell that a spreadsheet shows as text: "'" + id where the id starts with '=',
// '+', '-', '@', a tab or a carriage return and does not read as a number ("-1", "+2.5", "-1e5",
// "-nan" and "-inf" do, and stay as they are); otherwise the id itself.
std::string SpreadsheetSafeId(std::string_view id);

// The same report with the ids' text in the id columns ("CompNo", "First_Nearest_Neighbour" and
// "Nearest_In_Descriptor_Space"), written as `idText` says and quoted as RFC 4180 asks where an id
// holds a comma, a quote or a line break, and each compound's distance to its nearest compound in
// descriptor space after them (both empty for a compound without one): the command line's report,
// where ids are kept as the file writes them. Throws std::invalid_argument when the ids, the
// activities and the result (its profile's nearest compounds too) differ in count.
std::string FormatReportWithIds(std::span<const std::string> ids, std::span<const float> activities,
                                const Result& result, IdText idText = IdText::kSpreadsheetSafe);

// A threshold's permutation tests, of the index and of the space index (none for an undefined one).
struct ThresholdTests {
  std::optional<PermutationTest> index;
  std::optional<PermutationTest> space;
};

// The command line's summary: "Threshold,Actives,LessActives,TruePositives,TrueNegatives,ZELI,
// SpaceAgreement,Chance,ChanceSD,SpaceChance,SpaceChanceSD" and a row per threshold: the
// threshold as ShortestText, the counts as whole numbers, the indices and the chance levels with
// four decimals ("nan" for NaN, whatever its sign). With `tests` (one per row, when permutations
// were asked for) also "P,NullLow,NullHigh,SpaceP,SpaceNullLow,SpaceNullHigh", the same way.
// Throws std::invalid_argument when `tests` is neither empty nor one per row.
std::string FormatSweepTable(std::span<const SweepRow> rows, std::span<const ThresholdTests> tests = {});

// How many compounds have a report id (four decimals of their single-precision compound number)
// that another compound also has: ids beyond what single precision tells apart.
int64_t CountSharedReportIds(std::span<const float> compoundNumbers);

// Bytes of the report text for this many compounds, and more.
uint64_t ReportBytes(int64_t compoundCount);

// The line end of text files on this system: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kSystemLineEnd = "\r\n";
#else
inline constexpr std::string_view kSystemLineEnd = "\n";
#endif

// `text` with every line feed written as `lineEnd`: a report text as a text file of this system.
std::string WithLineEnds(std::string text, std::string_view lineEnd = kSystemLineEnd);

// FormatReport with this system's line ends, then SaveFileReplacing to "Output_ZELI.csv" in the
// working directory.
Status WriteReport(const CompoundTable& table, const Result& result);

// What the two indices of `result` mean, in the words every front uses: "ZELI 0.4511 (chance
// 0.497 ± 0.034; p = 0.91, 999 permutations); SpaceAgreement 0.6123 (chance 0.498 ± 0.041; p =
// 0.003)", p only where the permutation test ran. The indices as the report writes them, the
// chance level to three decimals, p to two significant digits; an empty class leaves both undefined.
std::string ResultInWords(const Result& result);

}  // namespace zeli
