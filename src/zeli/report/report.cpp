#include "zeli/report/report.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <vector>
// {fmt} as headers alone, as number_text.cpp takes it.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include "zeli/base/number_syntax.h"
#include "zeli/base/number_text_internal.h"
#include "zeli/base/utf8.h"

namespace zeli {


namespace {

// A report line of a compound is about a hundred bytes.
constexpr uint64_t kReportBytesPerCompound = 128;
constexpr uint64_t kReportFixedBytes = 256;

}  // namespace

uint64_t ReportBytes(int64_t compoundCount) {
  return static_cast<uint64_t>(compoundCount) * kReportBytesPerCompound + kReportFixedBytes;
}

namespace {

ReportCell Number(float value) { return {.kind = ReportCell::Kind::kNumber, .number = value}; }

// A compound's nearest compound in the full descriptor space, or none (a lone compound, or a
// placement made without it).
std::optional<int64_t> NearestInSpace(const ReportRow& row) {
  const std::vector<int32_t>& nearest = row.result.Profile().nearestCompound;
  if (static_cast<size_t>(row.compound) >= nearest.size() || nearest[row.compound] < 0) return std::nullopt;
  return nearest[row.compound];
}

// The report's columns, in their order: adding one here adds it to Output_ZELI.csv, the command
// line's report and its JSON rows, and the Python package's data frame.
constexpr ReportColumn kReportColumns[] = {
    {"CompNo", "id", ReportCell::Kind::kCompound,
     [](const ReportRow& row) { return ReportCell{.kind = ReportCell::Kind::kCompound, .compound = row.compound}; }},
    {"Euclidean_Distance", "distance_sum", ReportCell::Kind::kNumber,
     [](const ReportRow& row) { return Number(row.result.Profile().distanceSum[row.compound]); }},
    {"Mean_Distance", "mean_distance", ReportCell::Kind::kNumber,
     [](const ReportRow& row) { return Number(row.result.Profile().meanDistance[row.compound]); }},
    {"Norm_MeanDistance", "norm_mean_distance", ReportCell::Kind::kNumber,
     [](const ReportRow& row) { return Number(row.result.Profile().normMeanDistance[row.compound]); }},
    {"Activity", "activity", ReportCell::Kind::kNumber,
     [](const ReportRow& row) { return Number(row.activities[static_cast<size_t>(row.compound)]); }},
    {"Class", "class", ReportCell::Kind::kLetter,
     [](const ReportRow& row) {
       return ReportCell{.kind = ReportCell::Kind::kLetter, .letter = row.result.classes.labels[row.compound]};
     }},
    {"First_Nearest_Neighbour", "neighbour", ReportCell::Kind::kCompound,
     [](const ReportRow& row) {
       return ReportCell{.kind = ReportCell::Kind::kCompound, .compound = row.result.Pairing().neighbour[row.compound]};
     }},
    // The dialogue's report ends here (kDialogueColumnCount); the others go on with the pair of
    // the space index.
    {"Nearest_In_Descriptor_Space", "nearest_in_descriptor_space", ReportCell::Kind::kCompound,
     [](const ReportRow& row) {
       const std::optional<int64_t> nearest = NearestInSpace(row);
       return ReportCell{.kind = ReportCell::Kind::kCompound, .compound = nearest.value_or(-1), .empty = !nearest};
     }},
    {"Descriptor_Space_Distance", "descriptor_space_distance", ReportCell::Kind::kNumber,
     [](const ReportRow& row) {
       if (!NearestInSpace(row)) return ReportCell{.kind = ReportCell::Kind::kNumber, .empty = true};
       return Number(row.result.Profile().nearestDistance[row.compound]);
     }},
};
// Output_ZELI.csv, the dialogue's, keeps the columns it has always had.
constexpr size_t kDialogueColumnCount = 7;

// The report's rows and summary for `compoundCount` compounds, each id written by
// `appendId(out, row)`: the one writer behind both reports, so that they differ in the ids alone.
template <typename AppendId>
std::string FormatReportRows(std::span<const ReportColumn> columns, int64_t compoundCount,
                             std::span<const float> activities, const Result& result, uint64_t idBytes,
                             AppendId appendId) {
  std::string out;
  // Room for the ids at once, so that a report of long ids is not copied as it grows.
  out.reserve(ReportBytes(compoundCount) + idBytes);
  for (const ReportColumn& column : columns) {
    out += column.header;
    out += ',';  // the header line ends with a comma, as it always has
  }
  out += '\n';
  for (int64_t i = 0; i < compoundCount; ++i) {
    const ReportRow row{result, activities, i};
    for (const ReportColumn& column : columns) {
      if (&column != &columns.front()) out += ',';
      const ReportCell cell = column.value(row);
      if (cell.empty) continue;
      switch (cell.kind) {
        case ReportCell::Kind::kNumber:
          AppendReportNumber(out, cell.number);
          break;
        case ReportCell::Kind::kLetter:
          out += cell.letter;
          break;
        case ReportCell::Kind::kCompound:
          appendId(out, cell.compound);
          break;
      }
    }
    out += '\n';
  }
  // Fixed notation takes hold with the first data row and stays in force for the counts.
  const auto appendCount = compoundCount > 0 ? AppendReportNumber : AppendEmptyReportCount;
  const Agreement& agreement = result.agreement;
  out += "\n\nTruePositives: ";
  appendCount(out, agreement.truePositives);
  out += "        TrueNegatives: ";
  appendCount(out, agreement.trueNegatives);
  out += "\n\nTotal Actives/Toxic (H): ";
  appendCount(out, result.classes.activeCount);
  out += "      Total Less_Actives/LessToxic (L): ";
  appendCount(out, result.classes.lessActiveCount);
  out += "\n\nZELventicity Index (ZELI): ";
  AppendReportNumber(out, agreement.index);
  out += "\n(Threshold value ZELI: 0.65)\n";
  return out;
}

// One CSV field as RFC 4180 has it: quoted, with its quotes doubled, only when it holds the
// delimiter, a quote or a line break; otherwise as it is, so plain ids read as before.
void AppendCsvField(std::string& out, const std::string& field) {
  if (field.find_first_of(",\"\n\r") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A sign and a spreadsheet's word for a value that is not finite: "-nan", "+inf", "-Infinity".
bool IsSignedNonFinite(std::string_view text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  std::string word;
  for (const char c : text.substr(1)) word += AsciiLower(c);
  return word == "nan" || word == "inf" || word == "infinity";
}

// True when the whole of `text` is one number as data set fields write them, of any size.
bool ReadsAsNumber(std::string_view text) {
  if (IsSignedNonFinite(text)) return true;
  float value = 0.0f;
  const char* stop = nullptr;
  const NumberScan scan = ScanNumber(text.data(), text.data() + text.size(), value, stop);
  return (scan == NumberScan::Ok || scan == NumberScan::TooLarge) && stop == text.data() + text.size();
}

// A cell a spreadsheet would run: it starts as a formula does and is not a number.
bool ReadsAsFormula(std::string_view text) {
  const bool formulaStart = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' ||
                                              text[0] == '@' || text[0] == '\t' || text[0] == '\r');
  return formulaStart && !ReadsAsNumber(text);
}

// "nan" for a NaN of either sign: the sign of a NaN is not defined, and a table should not vary with it.
void AppendNumberOrNan(std::string& out, double value, void (*append)(std::string&, double)) {
  if (std::isnan(value)) {
    out += "nan";
  } else {
    append(out, value);
  }
}

}  // namespace

std::string SpreadsheetSafeId(std::string_view id) {
  return ReadsAsFormula(id) ? "'" + std::string(id) : std::string(id);
}

std::span<const ReportColumn> ReportColumns() { return kReportColumns; }

std::string FormatReport(const CompoundTable& table, const Result& result) {
  return FormatReportRows(std::span(kReportColumns, kDialogueColumnCount), table.CompoundCount(),
                          table.Activities(), result, 0,
                          [&](std::string& out, int64_t row) { AppendReportNumber(out, table.CompoundNumber(row)); });
}

std::string FormatReportWithIds(std::span<const std::string> ids, std::span<const float> activities,
                                const Result& result, IdText idText) {
  const size_t n = ids.size();
  if (!result.placement) throw std::invalid_argument("FormatReportWithIds: the result has no placement");
  const DistanceProfile& profile = result.Profile();
  const NeighbourPairing& pairing = result.Pairing();
  // A profile made without the nearest compounds (by hand) has them empty: its report leaves them out.
  const bool nearestKnown = !profile.nearestCompound.empty();
  if (activities.size() != n || result.classes.labels.size() != n || pairing.neighbour.size() != n ||
      profile.distanceSum.size() != n || profile.meanDistance.size() != n || profile.normMeanDistance.size() != n ||
      (nearestKnown && (profile.nearestCompound.size() != n || profile.nearestDistance.size() != n))) {
    throw std::invalid_argument("FormatReportWithIds: " + std::to_string(n) +
                                " ids do not match the activities and the result");
  }
  // Each row writes its compound's id, its neighbour's and its nearest one's, with room for quotes
  // and a "'", and the distance to the nearest.
  uint64_t idBytes = 0;
  for (size_t row = 0; row < n; ++row) {
    const int32_t nearest = nearestKnown ? profile.nearestCompound[row] : -1;
    idBytes += ids[row].size() + ids[static_cast<size_t>(pairing.neighbour[row])].size() +
               (nearest >= 0 ? ids[static_cast<size_t>(nearest)].size() : 0) + 24;
  }
  return FormatReportRows(kReportColumns, static_cast<int64_t>(n), activities, result, idBytes,
                          [&](std::string& out, int64_t row) {
    const std::string& id = ids[static_cast<size_t>(row)];
    if (idText == IdText::kSpreadsheetSafe && ReadsAsFormula(id)) {
      AppendCsvField(out, "'" + id);
    } else {
      AppendCsvField(out, id);
    }
  });
}

std::string FormatSweepTable(std::span<const SweepRow> rows, std::span<const ThresholdTests> tests) {
  if (!tests.empty() && tests.size() != rows.size()) {
    throw std::invalid_argument("FormatSweepTable: " + std::to_string(tests.size()) + " tests for " +
                                std::to_string(rows.size()) + " thresholds");
  }
  std::string out = "Threshold,Actives,LessActives,TruePositives,TrueNegatives,ZELI,SpaceAgreement,Chance,ChanceSD,"
                    "SpaceChance,SpaceChanceSD";
  if (!tests.empty()) out += ",P,NullLow,NullHigh,SpaceP,SpaceNullLow,SpaceNullHigh";
  out += '\n';
  out.reserve(out.size() + rows.size() * (tests.empty() ? 96 : 144));
  const auto appendFigure = [&out](double value) {
    out += ',';
    AppendNumberOrNan(out, value, AppendReportNumber);
  };
  // An undefined index has no test: its figures are NaN, as the index is.
  const auto appendTest = [&](const std::optional<PermutationTest>& test) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    appendFigure(test ? test->pValue : nan);
    appendFigure(test ? test->lowerPoint : nan);
    appendFigure(test ? test->upperPoint : nan);
  };
  for (size_t k = 0; k < rows.size(); ++k) {
    const SweepRow& row = rows[k];
    out += ShortestText(row.threshold);
    for (const float count : {row.activeCount, row.lessActiveCount, row.truePositives, row.trueNegatives}) {
      out += ',';
      AppendNumberOrNan(out, count, AppendSweepCount);  // whole floats, exact: no digits lost
    }
    for (const double figure : {double{row.index}, double{row.spaceIndex}, row.chanceMean, row.chanceStandardDeviation,
                                row.spaceChanceMean, row.spaceChanceStandardDeviation}) {
      appendFigure(figure);
    }
    if (!tests.empty()) {
      appendTest(tests[k].index);
      appendTest(tests[k].space);
    }
    out += '\n';
  }
  return out;
}

// Texts are compared as written: "nan" and "-nan" differ, two "nan" are the same id, and so are
// "-0.0000" with "-0.0000" but not with "0.0000". What the report shows is what can be confused.
int64_t CountSharedReportIds(std::span<const float> compoundNumbers) {
  std::vector<std::string> texts;
  texts.reserve(compoundNumbers.size());
  for (const float number : compoundNumbers) texts.push_back(ReportNumberText(number));
  std::sort(texts.begin(), texts.end());
  int64_t shared = 0;
  for (size_t first = 0; first < texts.size();) {
    size_t last = first + 1;
    while (last < texts.size() && texts[last] == texts[first]) ++last;
    if (last - first > 1) shared += static_cast<int64_t>(last - first);
    first = last;
  }
  return shared;
}

std::string WithLineEnds(std::string text, std::string_view lineEnd) {
  if (lineEnd == "\n") return text;
  std::string out;
  out.reserve(text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) * lineEnd.size());
  for (const char c : text) {
    if (c == '\n') {
      out += lineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

Status WriteReport(const CompoundTable& table, const Result& result) {
  return SaveFileReplacing(kReportFileName, WithLineEnds(FormatReport(table, result)));
}

namespace {

// "ZELI 0.4511 (chance 0.497 ± 0.034; p = 0.91, 999 permutations)"
std::string IndexInWords(std::string_view name, float index, const ChanceLevel& chance,
                         const std::optional<PermutationTest>& test, bool sayPermutations) {
  std::string text = fmt::format("{} {} (chance {:.3f} ± {:.3f}", name, ReportNumberText(index), chance.mean,
                                 chance.standardDeviation);
  if (test) {
    fmt::format_to(std::back_inserter(text), "; p = {:.2g}", test->pValue);
    if (sayPermutations) fmt::format_to(std::back_inserter(text), ", {} permutations", test->permutations);
  }
  return text + ")";
}

}  // namespace

std::string ResultInWords(const Result& result) {
  if (std::isnan(result.agreement.index)) return "ZELI undefined: a class is empty";
  return IndexInWords("ZELI", result.agreement.index, result.chance, result.permutation, true) + "; " +
         IndexInWords("SpaceAgreement", result.spaceAgreement.index, result.spaceChance, result.spacePermutation, false);
}

}  // namespace zeli
