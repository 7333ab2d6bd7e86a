#include "delimited_checks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <optional>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "byte_variants.h"
#include "message_checks.h"
#include "support/delimited_outcome.h"
#include "support/reference_stages.h"
#include "support/same_value.h"
#include "support/unseekable_buffer.h"
#include "zeli/analysis/analysis.h"
#include "zeli/delimited/column_evidence.h"
#include "zeli/delimited/delimited_columns.h"
#include "zeli/delimited/delimited_internal.h"
#include "zeli/delimited/delimited_reader.h"
#include "zeli/fixed_layout/reader.h"
#include "zeli/index/pipeline.h"

namespace zeli::fuzz {

namespace {

using testing::Bits;
using testing::Describe;

constexpr const char* kFileName = "fuzz.csv";
constexpr size_t kOptionBytes = 5;
// The plain reference is quadratic in the compounds: larger accepted files skip it.
constexpr double kMostReferenceWork = 2e7;

std::optional<char> DelimiterOf(uint8_t byte) {
  if (byte == ',' || byte == ';' || byte == '\t' || byte == '|') return static_cast<char>(byte);
  if (byte == '?' || byte % 5 == 0) return std::nullopt;
  return ",;\t|"[byte % 4];
}

bool IsLower(uint8_t byte) { return byte >= 'a' && byte <= 'z'; }
bool IsUpper(uint8_t byte) { return byte >= 'A' && byte <= 'Z'; }

// The name of column `column` (1-based) in line 1, split plainly: enough to name a column most of
// the time, and a name that names nothing (a setting error) otherwise.
std::string NaiveName(std::string_view text, char delimiter, int column) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  for (int k = 1; k < column; ++k) {
    const size_t at = line.find(delimiter);
    if (at == std::string_view::npos) return "no such column";
    line.remove_prefix(at + 1);
  }
  std::string_view name = line.substr(0, line.find(delimiter));
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return std::string(name);
}

// A column option from its byte: by position, by its name in line 1, or left to the reader.
std::optional<ColumnChoice> ColumnOf(uint8_t byte, std::string_view text, char delimiter) {
  if (byte == '?' || byte == '-') return std::nullopt;
  if (IsLower(byte) && byte <= 'd') return ColumnChoice::Named(NaiveName(text, delimiter, byte - 'a' + 1));
  return ColumnChoice::At(byte % 4 == 0 ? 4 : byte % 4);
}

DelimitedOptions OptionsOf(const uint8_t* data, std::string_view text) {
  DelimitedOptions options;
  options.delimiter = DelimiterOf(data[0]);
  const uint8_t policy = IsUpper(data[1]) ? static_cast<uint8_t>(data[1] - 'A' + 'a') : data[1];
  options.missing = policy == 'e'   ? MissingValues::Error
                    : policy == 'c' ? MissingValues::DropColumns
                    : policy == 'r' ? MissingValues::DropRows
                                    : static_cast<MissingValues>(policy % 3);
  if (IsUpper(data[1])) {
    options.decimalComma = true;
  } else if (!IsLower(data[1])) {
    options.decimalComma = (data[1] & 0x80) != 0;
  }
  // Names are looked up as split at the delimiter given, else at ',' (which the reader may not find).
  const char splitAt = options.delimiter.value_or(',');
  options.id = ColumnOf(data[2], text, splitAt);
  options.activity = ColumnOf(data[3], text, splitAt);
  options.header = data[4] != 'n';
  if (data[4] != 'n' && data[4] % 4 != 0) {
    if (std::optional<ColumnChoice> excluded = ColumnOf(data[4], text, splitAt)) options.excluded.push_back(*excluded);
  }
  return options;
}

DelimitedReadOutcome Read(std::istream& input, const DelimitedOptions& options, size_t blockBytes) {
  return ReadDelimitedInBlocks(input, kFileName, options, blockBytes);
}

DelimitedReadOutcome ReadText(const std::string& text, const DelimitedOptions& options, size_t blockBytes) {
  std::istringstream input(text);
  return Read(input, options, blockBytes);
}

// "setting", "errors" or "accepted"; anything else is itself a broken invariant.
std::string Verdict(const DelimitedReadOutcome& outcome) {
  const int kinds = outcome.settingError.has_value() + !outcome.errors.empty() + outcome.dataSet.has_value();
  if (kinds != 1) return "an outcome of " + std::to_string(kinds) + " kinds";
  return outcome.settingError ? "setting" : outcome.dataSet ? "accepted" : "errors";
}

std::string OneLineProblem(const std::string& prefix, const std::string& line) {
  if (auto problem = MessageProblem(prefix + line, {}, 1); !problem.empty()) return problem + ": " + Shown(line);
  return {};
}

std::string MessagesProblem(const DelimitedReadOutcome& outcome) {
  if (outcome.settingError) {
    // The setting's value is the caller's own text; the problem and the remedies' effects are the reader's.
    if (auto problem = OneLineProblem("zeli: --id ", outcome.settingError->problem); !problem.empty()) {
      return "setting error: " + problem;
    }
    for (const Remedy& remedy : outcome.settingError->remedies) {
      if (auto problem = OneLineProblem("zeli: ", remedy.effect); !problem.empty()) return "remedy: " + problem;
    }
  }
  if (outcome.errors.size() > kMostListedErrors) return std::to_string(outcome.errors.size()) + " errors are listed";
  const std::string fileNamed = std::string("\"") + kFileName + "\"";
  int64_t lastLine = 0;
  for (const DataSetError& error : outcome.errors) {
    for (const Remedy& remedy : error.remedies) {
      if (auto problem = OneLineProblem("zeli: ", remedy.effect); !problem.empty()) return "remedy: " + problem;
    }
    if (auto problem = MessageProblem(error.Message(), fileNamed); !problem.empty()) {
      return "error: " + problem + ": " + Shown(error.Message());
    }
    if (error.line > 0 && error.line < lastLine) {
      return "the error on line " + std::to_string(error.line) + " is listed after one on line " +
             std::to_string(lastLine);
    }
    lastLine = std::max(lastLine, error.line);
  }
  if (!outcome.errorSummary.empty() && outcome.errors.empty()) return "a summary without errors";
  for (const std::string& line : outcome.errorSummary) {
    if (auto problem = OneLineProblem("zeli: ", line); !problem.empty()) return "summary: " + problem;
  }
  for (const std::string& warning : outcome.warnings) {
    if (auto problem = OneLineProblem("zeli: warning: ", warning); !problem.empty()) return "warning: " + problem;
  }
  return {};
}

std::string DataSetProblem(const DelimitedDataSet& data, const DelimitedOptions& options) {
  const CompoundTable& table = data.table;
  const int64_t n = table.CompoundCount();
  if (n < 1) return "a data set of no compounds";
  if (data.ids.size() != static_cast<size_t>(n)) return std::to_string(data.ids.size()) + " ids for " + std::to_string(n) + " compounds";
  if (data.descriptorNames.size() != static_cast<size_t>(table.DescriptorCount())) return "a name missing for a descriptor";
  for (const std::string& id : data.ids) {
    if (id.empty()) return "an empty id was accepted";
  }
  for (const float value : table.Activities()) {
    if (!std::isfinite(value)) return "an activity that is no number was accepted";
  }
  for (const float value : table.Descriptors()) {
    if (!std::isfinite(value)) return "a descriptor that is no number was accepted";
  }
  for (const float value : table.CompoundNumbers()) {
    if (std::isinf(value)) return "an infinite compound number";
  }
  if (options.missing != MissingValues::DropColumns && !data.dropped.columns.empty()) return "columns dropped";
  if (options.missing != MissingValues::DropRows && !data.dropped.rows.empty()) return "rows dropped";
  return {};
}

// The index of an accepted data set: the fast stages against the plain step-by-step ones.
std::string IndexProblem(const CompoundTable& table) {
  const double n = table.CompoundCount();
  if (n * n * (table.DescriptorCount() + 1) > kMostReferenceWork) return {};
  const float threshold = table.Activity(0);  // so that class H is never empty
  const std::string difference =
      testing::ResultDifference(reference::ComputeIndex(table.View(), threshold), ComputeIndex(table.View(), threshold));
  return difference.empty() ? std::string() : "index: " + difference;
}

std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The same file with other line ends: the same verdict and values; with `sameLines`, errors on
// the same lines and fields too.
std::string VariantProblem(const DelimitedReadOutcome& plain, const DelimitedReadOutcome& other, const char* change,
                           bool sameLines) {
  const std::string where = std::string("with ") + change + ": ";
  if (Verdict(other) != Verdict(plain)) return where + Verdict(other) + " instead of " + Verdict(plain);
  if (sameLines) {
    if (other.errors.size() != plain.errors.size()) return where + "another number of errors";
    for (size_t k = 0; k < plain.errors.size(); ++k) {
      if (other.errors[k].line != plain.errors[k].line || other.errors[k].field != plain.errors[k].field) {
        return where + "error " + std::to_string(k) + " stands elsewhere: " + Shown(other.errors[k].Place());
      }
    }
  }
  if (!plain.dataSet) return {};
  const DelimitedDataSet& a = *plain.dataSet;
  const DelimitedDataSet& b = *other.dataSet;
  if (Bits(a.table.Activities()) != Bits(b.table.Activities()) ||
      Bits(a.table.Descriptors()) != Bits(b.table.Descriptors()) || a.descriptorNames.size() != b.descriptorNames.size()) {
    return where + "other values";
  }
  for (size_t i = 0; i < a.ids.size(); ++i) {
    if (WithoutCarriageReturns(a.ids[i]) != WithoutCarriageReturns(b.ids[i])) return where + "another id " + Shown(b.ids[i]);
    if (!testing::SameValue(a.table.CompoundNumber(i), b.table.CompoundNumber(i))) return where + "another compound number";
  }
  return {};
}

// Where the strict reader reads the file too, both give the same bits.
std::string StrictProblem(const std::string& text, const DelimitedOptions& options, const DelimitedDataSet& data) {
  const bool strictColumns = data.layout.id.column == 0 && data.layout.activity.column == 1 &&
                             data.layout.leftOut.empty() && !data.layout.decimalComma && options.header &&
                             options.missing == MissingValues::Error &&
                             (data.layout.delimiter == ',' || data.layout.delimiter == ';');
  if (!strictColumns) return {};
  std::istringstream input(text);
  const ReadOutcome strict = ReadCompoundTable(input, kFileName);
  if (strict.Failed()) return {};
  const CompoundTable& table = data.table;
  if (strict.table.CompoundCount() != table.CompoundCount() || strict.table.DescriptorCount() != table.DescriptorCount()) {
    return "the strict reader reads other counts";
  }
  if (Bits(strict.table.CompoundNumbers()) != Bits(table.CompoundNumbers())) return "compound numbers differ from the strict reader's";
  if (Bits(strict.table.Activities()) != Bits(table.Activities())) return "activities differ from the strict reader's";
  if (Bits(strict.table.Descriptors()) != Bits(table.Descriptors())) return "descriptors differ from the strict reader's";
  return {};
}

// What the layout tells agrees with the settings and with the data set: every column of the file
// plays one part, and each part's reason is one it can have.
std::string LayoutProblem(const DelimitedDataSet& data, const DelimitedOptions& options) {
  const DataSetLayout& layout = data.layout;
  if (layout.delimiterDetected == options.delimiter.has_value()) return "the delimiter is said to be found when given, or given when found";
  if (options.delimiter && layout.delimiter != *options.delimiter) return "another delimiter than the one given";
  if (options.decimalComma && layout.decimalComma != *options.decimalComma) return "another decimal mark than the one given";
  if (layout.decimalCommaDetected != (!options.decimalComma && layout.decimalComma)) return "decimal commas said to be found wrongly";
  if (layout.decimalComma && layout.delimiter == ',') return "decimal commas in a file delimited by ','";
  if (layout.header != options.header) return "another header setting than the one given";
  if (layout.header != !layout.columnNames.empty()) return "column names without a header, or none with one";
  if (layout.compoundCount != data.table.CompoundCount() || layout.descriptorCount != data.table.DescriptorCount()) {
    return "the layout's counts are not the table's";
  }
  if (data.descriptorColumns.size() != static_cast<size_t>(data.table.DescriptorCount())) return "a descriptor without its column";
  std::vector<int> parts(static_cast<size_t>(layout.columnCount), 0);
  const auto play = [&](int64_t column) {
    if (column < 0 || column >= layout.columnCount) return false;
    return ++parts[static_cast<size_t>(column)] == 1;
  };
  // Compounds numbered for want of an id column have no column, and are numbered 1 … n.
  const bool numbered = layout.id.reason == ColumnReason::kNumbered;
  if (numbered != (layout.id.column < 0)) return "an id without a column that is not numbered, or numbered with one";
  if (numbered) {
    for (size_t k = 0; k < data.ids.size(); ++k) {
      if (data.ids[k] != std::to_string(k + 1)) return "numbered compounds not numbered 1 to n";
    }
  }
  if ((!numbered && !play(layout.id.column)) || !play(layout.activity.column)) {
    return "the id or the activity is no column of its own";
  }
  for (const ColumnUse& use : layout.leftOut) {
    if (!play(use.column)) return "a column left out plays another part too";
  }
  for (size_t k = 0; k < data.descriptorColumns.size(); ++k) {
    const int64_t column = data.descriptorColumns[k];
    if (!play(column)) return "a descriptor's column plays another part too";
    if (layout.header && data.descriptorNames[k] != layout.columnNames[static_cast<size_t>(column)]) {
      return "a descriptor's name is not its column's";
    }
    // A name that says the column is something else (an id, an activity, a measurement, a class
    // label) never makes it a descriptor without a word: only a setting keeps it as one.
    const delimited::NameSays said = delimited::WhatNameSays(data.descriptorNames[k]);
    const bool confirmed = std::any_of(layout.confirmed.begin(), layout.confirmed.end(),
                                       [&](const ColumnUse& use) { return use.column == column; });
    if (layout.header && !confirmed && said != delimited::NameSays::kNothing && said != delimited::NameSays::kDescriptor) {
      return "a column named " + Shown(data.descriptorNames[k]) + " became a descriptor";
    }
  }
  if (static_cast<size_t>(std::count(parts.begin(), parts.end(), 0)) != data.dropped.columns.size()) {
    return "columns that play no part, other than those dropped";
  }
  const ColumnReason idReason = layout.id.reason;
  const auto says = [&](const ColumnUse& use) { return delimited::WhatNameSays(use.name); };
  if ((idReason == ColumnReason::kGiven) != options.id.has_value() ||
      (idReason != ColumnReason::kGiven && idReason != ColumnReason::kPosition && idReason != ColumnReason::kFirstTextColumn &&
       idReason != ColumnReason::kIdName && idReason != ColumnReason::kNumbered) ||
      (idReason == ColumnReason::kIdName && says(layout.id) != delimited::NameSays::kId)) {
    return std::string("the id's reason is ") + ColumnReasonName(idReason);
  }
  const ColumnReason activityReason = layout.activity.reason;
  if ((activityReason == ColumnReason::kGiven) != options.activity.has_value() ||
      (activityReason != ColumnReason::kGiven && activityReason != ColumnReason::kPosition &&
       activityReason != ColumnReason::kActivityName) ||
      (activityReason == ColumnReason::kActivityName && !delimited::NamesAnActivity(layout.activity.name))) {
    return std::string("the activity's reason is ") + ColumnReasonName(activityReason);
  }
  size_t given = 0;
  for (const ColumnUse& use : layout.leftOut) {
    given += use.reason == ColumnReason::kGiven;
    if (use.reason == ColumnReason::kRowIndex && (use.column != 0 || !use.name.empty() || !layout.header)) {
      return "a row index that is not an unnamed first column";
    }
    // A reason from the name is what the name says; from the values, only a copy of the activity.
    const delimited::NameSays said = says(use);
    const bool byName = (use.reason == ColumnReason::kIdName && said == delimited::NameSays::kId) ||
                        (use.reason == ColumnReason::kOtherActivity && said == delimited::NameSays::kActivity) ||
                        (use.reason == ColumnReason::kMeasurement && said == delimited::NameSays::kMeasurement) ||
                        (use.reason == ColumnReason::kClassLabel && said == delimited::NameSays::kClassLabel);
    if (use.reason != ColumnReason::kGiven && use.reason != ColumnReason::kRowIndex &&
        use.reason != ColumnReason::kTextColumn && use.reason != ColumnReason::kFollowsActivity && !byName) {
      return std::string("a column left out for the reason ") + ColumnReasonName(use.reason);
    }
  }
  if (given > options.excluded.size()) return "more columns left out as given than were given";
  return {};
}

// The settings that say outright what a reading found: the same columns, delimiter and mark.
DelimitedOptions OutrightOptions(const DataSetLayout& layout, const DelimitedOptions& options) {
  DelimitedOptions outright;
  if (layout.id.column >= 0) outright.id = ColumnChoice::At(layout.id.column + 1);
  outright.activity = ColumnChoice::At(layout.activity.column + 1);
  for (const ColumnUse& use : layout.leftOut) outright.excluded.push_back(ColumnChoice::At(use.column + 1));
  for (const ColumnUse& use : layout.confirmed) outright.descriptors.push_back(ColumnChoice::At(use.column + 1));
  outright.delimiter = layout.delimiter;
  outright.decimalComma = layout.decimalComma;
  outright.missing = options.missing;
  outright.header = options.header;
  return outright;
}

// The same settings with every choice that can be left to the reader left to it.
DelimitedOptions InferredOptions(const DelimitedOptions& options) {
  return {.missing = options.missing, .header = options.header};
}

bool SameColumns(const DelimitedDataSet& a, const DelimitedDataSet& b) {
  return a.layout.id.column == b.layout.id.column && a.layout.activity.column == b.layout.activity.column &&
         a.descriptorColumns == b.descriptorColumns && a.layout.delimiter == b.layout.delimiter &&
         a.layout.decimalComma == b.layout.decimalComma;
}

// Two readings of the same columns give the same compounds, bit for bit. With `sameDropped`, the
// same columns were dropped for missing values too (not so when one reading left out a column
// that the other dropped).
std::string TableDifference(const DelimitedDataSet& a, const DelimitedDataSet& b, bool sameDropped) {
  if (a.ids != b.ids) return "other ids";
  if (Bits(a.table.CompoundNumbers()) != Bits(b.table.CompoundNumbers())) return "other compound numbers";
  if (Bits(a.table.Activities()) != Bits(b.table.Activities())) return "other activities";
  if (a.table.DescriptorCount() != b.table.DescriptorCount() || Bits(a.table.Descriptors()) != Bits(b.table.Descriptors())) {
    return "other descriptors";
  }
  if (a.descriptorNames != b.descriptorNames) return "other descriptor names";
  if (sameDropped && a.dropped.columns != b.dropped.columns) return "other columns dropped";
  return {};
}

// A reading's layout given outright reads the same table again: what inference found (a row
// index, columns of text, an activity by its name, the delimiter, decimal commas) is only ever a
// choice of columns and marks, never another way of reading the values.
std::string OutrightProblem(const std::string& text, const DelimitedOptions& options, const DelimitedDataSet& data,
                            const char* which) {
  const DelimitedReadOutcome outright = ReadText(text, OutrightOptions(data.layout, options), kDelimitedBlockBytes);
  const std::string where = std::string("the ") + which + " layout given outright: ";
  if (!outright.dataSet) return where + Verdict(outright) + ": " + Shown(Describe(outright));
  if (!SameColumns(data, *outright.dataSet)) return where + "other columns";
  if (auto difference = TableDifference(data, *outright.dataSet, true); !difference.empty()) return where + difference;
  return {};
}

// Hands out the first `readableBytes` bytes, then fails the way a file does on a read error.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string& text, size_t readableBytes) { setg(text.data(), text.data(), text.data() + readableBytes); }

 protected:
  int_type underflow() override { throw std::ios_base::failure("injected read error"); }
};

// A remedy that names no column can't be tried, and is offered as it is.
bool Untried(const Remedy& remedy) {
  const bool namesColumn = remedy.setting == Setting::kId || remedy.setting == Setting::kActivity ||
                           remedy.setting == Setting::kExclude || remedy.setting == Setting::kDescriptor;
  return namesColumn && remedy.column < 0;
}

// Every remedy a refusal offers has been tried: following it, the reading goes past the problem
// it was offered for (never the same refusal, nor an error at the same place) and its own setting
// is not refused.
std::string RemedyProblem(const std::string& text, const DelimitedOptions& options) {
  const auto loaded = Analysis::ReadBytes(text, "test.csv", options);
  using Loaded = Outcome<Analysis, LoadFailure>;
  // The refusal or the errors of a reading that failed so; none otherwise.
  const auto refusalOf = [](const Loaded& read) -> const SettingError* {
    const Refusal* refused = read ? nullptr : std::get_if<Refusal>(&read.Error());
    return refused == nullptr ? nullptr : &refused->error;
  };
  const auto errorsOf = [](const Loaded& read) -> const std::vector<DataSetError>* {
    const DataSetErrors* failed = read ? nullptr : std::get_if<DataSetErrors>(&read.Error());
    return failed == nullptr || failed->errors.empty() ? nullptr : &failed->errors;
  };
  const auto followed = [&](const DelimitedOptions& from, const Remedy& remedy) {
    return Analysis::ReadBytes(text, "test.csv", WithRemedy(from, remedy));
  };
  const auto ownSettingRefused = [&](const Loaded& again, const Remedy& remedy) {
    const SettingError* refusal = refusalOf(again);
    return refusal != nullptr && refusal->setting == remedy.setting && !refusal->given.empty();
  };
  if (const SettingError* refusal = refusalOf(loaded)) {
    const DelimitedOptions from = WithoutRefusedChoice(options, *refusal);
    for (const Remedy& remedy : refusal->remedies) {
      if (Untried(remedy)) continue;
      const Loaded again = followed(from, remedy);
      if (const SettingError* refusedAgain = refusalOf(again); refusedAgain != nullptr && SameRefusal(*refusedAgain, *refusal)) {
        return "a remedy offered for a refusal gives the same refusal: " + Shown(refusal->problem);
      }
      if (ownSettingRefused(again, remedy)) return "a remedy's own setting is refused: " + Shown(refusalOf(again)->problem);
    }
  }
  if (const std::vector<DataSetError>* errors = errorsOf(loaded)) {
    const std::string place = errors->front().Place();
    for (const DataSetError& error : *errors) {
      for (const Remedy& remedy : error.remedies) {
        if (Untried(remedy)) continue;
        const Loaded again = followed(options, remedy);
        if (const std::vector<DataSetError>* errorsAgain = errorsOf(again);
            errorsAgain != nullptr && errorsAgain->front().Place() == place) {
          return "a remedy offered for an error stops at the same place: " + Shown(place);
        }
        if (ownSettingRefused(again, remedy)) return "a remedy's own setting is refused: " + Shown(refusalOf(again)->problem);
      }
    }
  }
  return {};
}

std::string Check(const uint8_t* data, size_t size) {
  if (size < kOptionBytes) return {};
  size_t skip = kOptionBytes;
  if (size > skip && data[skip] == '\n') ++skip;
  const std::string text(reinterpret_cast<const char*>(data) + skip, size - skip);
  const DelimitedOptions options = OptionsOf(data, text);

  const DelimitedReadOutcome plain = ReadText(text, options, kDelimitedBlockBytes);
  const std::string verdict = Verdict(plain);
  if (verdict != "setting" && verdict != "errors" && verdict != "accepted") return verdict;
  if (auto problem = MessagesProblem(plain); !problem.empty()) return problem;
  if (plain.dataSet) {
    if (auto problem = DataSetProblem(*plain.dataSet, options); !problem.empty()) return problem;
    if (auto problem = IndexProblem(plain.dataSet->table); !problem.empty()) return problem;
    if (auto problem = StrictProblem(text, options, *plain.dataSet); !problem.empty()) return problem;
    if (auto problem = LayoutProblem(*plain.dataSet, options); !problem.empty()) return "layout: " + problem;
    if (auto problem = OutrightProblem(text, options, *plain.dataSet, "chosen"); !problem.empty()) return problem;
  }

  // Everything left to the reader: whatever it finds reads as the same columns given outright,
  // and where it finds the columns the settings chose, the very same table.
  const DelimitedOptions inferredOptions = InferredOptions(options);
  const DelimitedReadOutcome inferred = ReadText(text, inferredOptions, kDelimitedBlockBytes);
  if (const std::string kind = Verdict(inferred); kind != "setting" && kind != "errors" && kind != "accepted") {
    return "inferred: " + kind;
  }
  if (auto problem = MessagesProblem(inferred); !problem.empty()) return "inferred: " + problem;
  if (inferred.dataSet) {
    const DelimitedDataSet& data = *inferred.dataSet;
    if (auto problem = DataSetProblem(data, inferredOptions); !problem.empty()) return "inferred: " + problem;
    if (auto problem = LayoutProblem(data, inferredOptions); !problem.empty()) return "inferred layout: " + problem;
    if (auto problem = OutrightProblem(text, options, data, "inferred"); !problem.empty()) return problem;
    if (plain.dataSet && SameColumns(*plain.dataSet, data)) {
      if (auto difference = TableDifference(*plain.dataSet, data, false); !difference.empty()) {
        return "the inferred layout reads the chosen columns into " + difference;
      }
    }
  }

  // Small blocks put fields, quotes and line ends across block edges: nothing may change.
  const size_t blockBytes = 1 + (size_t{data[0]} * 7 + size) % 16;
  const std::string whole = Describe(plain);
  if (const std::string small = Describe(ReadText(text, options, blockBytes)); small != whole) {
    return "in blocks of " + std::to_string(blockBytes) + " bytes: " + Shown(small) + " instead of " + Shown(whole);
  }
  if (const std::string small = Describe(ReadText(text, inferredOptions, blockBytes)), whole = Describe(inferred);
      small != whole) {
    return "inferred, in blocks of " + std::to_string(blockBytes) + " bytes: " + Shown(small) + " instead of " +
           Shown(whole);
  }

  // A stream that can't be measured first gathers its rows in chunks: the same outcome.
  testing::UnseekableBuffer unseekable(text);
  std::istream unseekableInput(&unseekable);
  if (const std::string chunked = Describe(Read(unseekableInput, options, blockBytes)); chunked != whole) {
    return "from a stream that can't seek: " + Shown(chunked) + " instead of " + Shown(whole);
  }

  if (ByteVariantsKeepTheText(text)) {
    std::string crlf;
    for (const char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    if (auto problem = VariantProblem(plain, ReadText(crlf, options, blockBytes), "CR LF line ends", true);
        !problem.empty()) {
      return problem;
    }
    if (auto problem = VariantProblem(plain, ReadText(text + "\n", options, blockBytes), "a final line break", false);
        !problem.empty()) {
      return problem;
    }
  }

  if (auto problem = RemedyProblem(text, inferredOptions); !problem.empty()) return "inferred: " + problem;
  if (auto problem = RemedyProblem(text, options); !problem.empty()) return "chosen: " + problem;

  // A read error before the end of the file never passes for its end.
  if (!text.empty()) {
    std::string copy = text;
    const size_t readableBytes = (size_t{data[2]} * 131 + size) % text.size();
    FailingBuffer buffer(copy, readableBytes);
    std::istream input(&buffer);
    const DelimitedReadOutcome failed = Read(input, options, blockBytes);
    if (failed.dataSet) return "a read error after " + std::to_string(readableBytes) + " bytes was taken for the end of the file";
    if (auto problem = MessagesProblem(failed); !problem.empty()) return "read error: " + problem;
  }
  return {};
}

}  // namespace

std::string CheckDelimited(const uint8_t* data, size_t size) {
  try {
    return Check(data, size);
  } catch (const std::exception& error) {
    return std::string("an exception left the reader: ") + error.what();
  }
}

}  // namespace zeli::fuzz
