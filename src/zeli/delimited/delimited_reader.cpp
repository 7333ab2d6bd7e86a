/*
 * Turns a delimited stream into a data set or into errors. The stream is decoded and, where it can
 * be read twice, measured; then the file's start settles delimiter, header and column roles, and
 * only after that are the records read. Start and records share one field reader, cell reader and
 * error list, so each goes on where the last stopped and their order is fixed. A shorter route
 * gives the header's names alone, and two helpers recognise summary words and phrase the notes on
 * dropped data.
 */
#include "zeli/delimited/delimited_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "zeli/base/outcome.h"
#include "zeli/base/visible_text.h"
#include "zeli/dataset/table_builder.h"
#include "zeli/dataset/text_encoding.h"
#include "zeli/delimited/cell_reader.h"
#include "zeli/delimited/delimited_fields.h"
#include "zeli/delimited/delimited_internal.h"
#include "zeli/delimited/error_list.h"
#include "zeli/delimited/file_start.h"
#include "zeli/delimited/reading_outcome.h"
#include "zeli/delimited/record_reader.h"

namespace zeli {

namespace {

using namespace delimited;

// A bound on the rows the table is asked for, when the file could be measured: every record
// while none is refused, up to one past the most compounds.
std::optional<size_t> MostRows(const std::optional<StreamRest>& rest, const TextList& names, int64_t mostCompounds) {
  if (!rest) return std::nullopt;
  // The smaller bound wins: with 1000 compounds allowed and bytes left for 5000 records it is
  // 1001, with bytes for 40 records it is 40.
  return std::min(MostRecordsIn(*rest, names.size()), static_cast<size_t>(mostCompounds) + 1);
}

// The file's start settled, its records read, and the outcome put together from what they gave.
DelimitedReadOutcome ReadFile(std::istream& input, const std::string& fileName, const DelimitedOptions& options,
                              size_t blockBytes, int64_t mostCompounds, const std::optional<StreamRest>& rest) {
  // The ',' only stands in until Settle() has chosen the delimiter and set it on this reader.
  FieldReader in(input, blockBytes, options.delimiter.value_or(','));
  CellReader cells(options.missingMarks);
  ErrorList errors;
  const FileReading file{in, cells, errors, fileName, options};
  FileStart start(file);
  Outcome<AfterStart, SettingError> settled = start.Settle();
  // A refused setting is an outcome apart from the error list; the warnings gathered so far still
  // go with it.
  if (!settled) return RefusedOutcome(std::move(settled.Error()), start.TakeWarnings());
  if (settled.Value() == AfterStart::kStop) {
    // Settle() can stop without listing an error, as when the stream fails or nothing follows the
    // header, so ClosingError is asked here too. Compounds are 0 because no record has reached the
    // record reader.
    const ReadingEnd end{in.ReadFailed(), in.Line(), start.Names().empty(), start.RecordsRead(), 0};
    if (std::optional<DataSetError> closing = ClosingError(fileName, end, errors.Empty())) {
      errors.AddFinal(std::move(*closing));
    }
    return ErrorsOutcome(errors, start.Names(), start.RecordsRead(), start.TakeWarnings());
  }
  RecordReader records(file, start, mostCompounds, MostRows(rest, start.Names(), mostCompounds));
  // The start has already taken the first record from the stream, and at times the second, to look
  // for a units row. They must be handed over here, or they would be missing from the data.
  records.ReadAll(start.TakeReadAhead());
  const ReadingEnd end{in.ReadFailed(), in.Line(), start.Names().empty(), records.Records(), records.Compounds()};
  if (std::optional<DataSetError> closing = ClosingError(fileName, end, errors.Empty())) {
    records.AddFinal(std::move(*closing));
  }
  if (!errors.Empty()) return ErrorsOutcome(errors, start.Names(), records.Records(), start.TakeWarnings());
  // The decimal mark is asked for only now: in ';' and tab files without a setting the numbers
  // themselves decide it.
  const FileFacts facts{fileName,          options,           start.Names(),
                        start.ColumnRoles(), start.Delimiter(), cells.DecidedMark() == CellReader::Mark::kComma};
  return DataSetOutcome(facts, records.TakeRead(), start.TakeWarnings());
}

}  // namespace

DelimitedReadOutcome ReadDelimitedInBlocks(std::istream& input, const std::string& fileName,
                                           const DelimitedOptions& options, size_t blockBytes,
                                           int64_t mostCompounds) {
  DecodedInput decoded(input, fileName, HeaderUse::kNamesRead, blockBytes);
  if (decoded.Error()) {
    DelimitedReadOutcome outcome;
    outcome.errors.push_back(*decoded.Error());
    return outcome;
  }
  // A stream that can be read twice is measured first, so that rows go straight into the table.
  const std::optional<StreamRest> rest = MeasureRest(decoded.Stream());
  // A block need not be larger than what is left to read: each read zero-fills its block, and a
  // 1 MB block for a file of a few lines is a thousand times the work (remedies are proven by
  // reading a file again, once per remedy).
  if (rest) blockBytes = std::min(blockBytes, rest->bytes + 1);
  // With 300 bytes left, a 1 MB block has become 301 bytes; the added one keeps the size above
  // zero when nothing is left.
  DelimitedReadOutcome outcome = ReadFile(decoded.Stream(), fileName, options, blockBytes, mostCompounds, rest);
  // ReadFile sees decoded text only, so the encoding is filled in here, once there is a data set
  // to hold it.
  if (outcome.dataSet) outcome.dataSet->layout.encoding = decoded.Encoding();
  return outcome;
}

DelimitedReadOutcome ReadDelimited(std::istream& input, const std::string& fileName, const DelimitedOptions& options) {
  return ReadDelimitedInBlocks(input, fileName, options, kDelimitedBlockBytes);
}

// Any failure gives an empty list, and the errors collected on the way are dropped. The stream is
// read past the header, since the first record shows whether a column of row names comes first.
std::vector<std::string> ReadDelimitedHeader(std::istream& input, const DelimitedOptions& options) {
  // A named string, because FileReading keeps a reference to it.
  const std::string noName;
  DecodedInput decoded(input, noName);
  if (decoded.Error()) return {};
  FieldReader in(decoded.Stream(), kDelimitedBlockBytes, options.delimiter.value_or(','));
  CellReader cells(options.missingMarks);
  ErrorList errors;
  return FileStart(FileReading{in, cells, errors, noName, options}).HeaderNames();
}

// Trailing colons and points are ignored, so "mean:" matches, but the whole text must be the word:
// "mean value" does not.
bool IsSummaryWord(std::string_view text) {
  while (!text.empty() && (text.back() == ':' || text.back() == '.')) text.remove_suffix(1);
  constexpr size_t kLongest = 18;  // "standard deviation"
  // The buffer holds kLongest characters, so longer text has to be turned away before LowerInto. A
  // longer word in the list needs a larger kLongest.
  if (text.empty() || text.size() > kLongest) return false;
  std::array<char, kLongest> lower;
  const std::string_view word = LowerInto(lower, text);
  for (const std::string_view summary :
       {"mean", "average", "avg", "sd", "std", "stdev", "std dev", "std. dev", "stddev", "standard deviation",
        "median", "min", "minimum", "max", "maximum", "total", "sum", "count", "variance", "sem"}) {
    if (word == summary) return true;
  }
  return false;
}

// Gives at most two notes, columns before records, and none when nothing was dropped.
std::vector<std::string> DroppedDataNotes(const DroppedData& dropped) {
  constexpr size_t kMostNamed = 20;
  constexpr size_t kShownBytes = 256;
  std::vector<std::string> notes;
  if (!dropped.columns.empty()) {
    std::string note = std::to_string(dropped.columns.size()) + " descriptor column" +
                       (dropped.columns.size() == 1 ? "" : "s") + " with missing values dropped:";
    for (size_t k = 0; k < dropped.columns.size() && k < kMostNamed; ++k) {
      note += (k == 0 ? " " : ", ") + QuoteVisible(dropped.columns[k], kShownBytes);
    }
    // For 25 columns the note counts 25, names 20 and ends in ", ..."; exactly 20 are all named.
    if (dropped.columns.size() > kMostNamed) note += ", ...";
    notes.push_back(note);
  }
  if (!dropped.rows.empty()) {
    std::string note = std::to_string(dropped.rows.size()) + " record" + (dropped.rows.size() == 1 ? "" : "s") +
                       " with missing values dropped:";
    for (size_t k = 0; k < dropped.rows.size() && k < kMostNamed; ++k) {
      note += (k == 0 ? " line " : ", line ") + std::to_string(dropped.rows[k].line) + " (" +
              QuoteVisible(dropped.rows[k].id, kShownBytes) + ")";
    }
    if (dropped.rows.size() > kMostNamed) note += ", ...";
    notes.push_back(note);
  }
  return notes;
}

}  // namespace zeli
