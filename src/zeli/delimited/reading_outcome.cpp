/*
 * Turns a finished reading into its outcome: a setting error, a list of errors with a summary, or
 * a data set. For a data set the descriptors are narrowed twice, first by missing values while the
 * table is built, then by what the remaining values say, and the result is handed over only if a
 * descriptor is left. A descriptor is known by its column in the file, by its slot among the
 * file's descriptor columns, or by its position among those still kept, and the steps translate
 * between the three. Warnings gathered on the way stay with the outcome even when it is a refusal
 * or an error.
 */
#include "zeli/delimited/reading_outcome.h"

#include <algorithm>
#include <span>
#include <utility>

#include "zeli/dataset/message_parts.h"
#include "zeli/delimited/column_evidence.h"
#include "zeli/delimited/delimited_messages.h"

namespace zeli::delimited {

namespace {

// The table without the descriptors marked in `leaves`, in the same order otherwise.
CompoundTable WithoutDescriptors(const CompoundTable& table, const std::vector<bool>& leaves) {
  const int64_t n = table.CompoundCount();
  const int64_t d = table.DescriptorCount();
  // The new width comes from `leaves`, so it needs one entry per descriptor: {false, true, false}
  // keeps 2.
  const int64_t kept = static_cast<int64_t>(std::count(leaves.begin(), leaves.end(), false));
  FloatStorage numbers(table.CompoundNumbers().begin(), table.CompoundNumbers().end());
  FloatStorage activities(table.Activities().begin(), table.Activities().end());
  FloatStorage descriptors;
  descriptors.reserve(static_cast<size_t>(n * kept));
  const std::span<const float> all = table.Descriptors();
  for (int64_t row = 0; row < n; ++row) {
    for (int64_t column = 0; column < d; ++column) {
      // The values lie row by row: with 3 descriptors, row 1 and column 2 is element 1 * 3 + 2 =
      // 5.
      if (!leaves[static_cast<size_t>(column)]) descriptors.push_back(all[static_cast<size_t>(row * d + column)]);
    }
  }
  return CompoundTable(static_cast<int32_t>(n), static_cast<int32_t>(kept), std::move(numbers), std::move(activities),
                       std::move(descriptors));
}

DataSetLayout Layout(const FileFacts& file, int64_t compounds, int64_t descriptors) {
  const TextList& names = file.names;
  const Columns& columns = file.columns;
  DataSetLayout layout;
  layout.file = file.fileName;
  layout.header = file.options.header;
  layout.delimiter = file.delimiter;
  layout.delimiterDetected = !file.options.delimiter.has_value();
  layout.decimalComma = file.decimalComma;
  // Unlike the delimiter, a decimal point is not reported as detected: only a comma found with the
  // option unset is.
  layout.decimalCommaDetected = !file.options.decimalComma.has_value() && layout.decimalComma;
  layout.columnCount = static_cast<int64_t>(names.size());
  if (file.options.header) layout.columnNames = names;
  const auto use = [&](size_t column) {
    return ColumnUse{static_cast<int64_t>(column), std::string(names[column]), columns.reasons[column]};
  };
  // Column -1 with an empty name says that the ids are the compounds' numbers in file order.
  if (columns.id < 0) layout.id = {-1, {}, ColumnReason::kNumbered};
  for (size_t column = 0; column < names.size(); ++column) {
    // Being confirmed is a reason, not a role, so a column listed here can also be the id, the
    // activity or one left out.
    if (columns.reasons[column] == ColumnReason::kConfirmed) layout.confirmed.push_back(use(column));
    switch (columns.roles[column]) {
      case Role::kId: layout.id = use(column); break;
      case Role::kActivity: layout.activity = use(column); break;
      case Role::kExcluded:
      case Role::kRowIndex:
      case Role::kText: layout.leftOut.push_back(use(column)); break;
      case Role::kDescriptor: break;
    }
  }
  layout.compoundCount = compounds;
  layout.descriptorCount = descriptors;
  return layout;
}

// The data set of the records, without the descriptor columns dropped for missing values.
DelimitedDataSet DataSet(const FileFacts& file, RecordsRead read, std::vector<std::string>& warnings) {
  DelimitedDataSet data;
  std::vector<int32_t> kept;
  // Slots count the descriptor columns alone, as RecordReader does when it fills a row. With the
  // roles id, descriptor, text, descriptor, slots 0 and 1 are the file's columns 1 and 3.
  int32_t slot = -1;
  for (size_t column = 0; column < file.names.size(); ++column) {
    if (file.columns.roles[column] != Role::kDescriptor) continue;
    ++slot;
    // RecordReader marks a slot only for a record it stored, and only when missing values are set
    // to drop columns; with the other settings no column goes here.
    if (read.hasMissing[static_cast<size_t>(slot)]) {
      data.dropped.columns.push_back(file.names[column]);
    } else {
      kept.push_back(slot);
      data.descriptorNames.push_back(file.names[column]);
      data.descriptorColumns.push_back(static_cast<int64_t>(column));
    }
  }
  // A file that had no descriptor column to begin with gets no warning, as nothing was dropped
  // from it.
  if (!data.dropped.columns.empty() && kept.empty()) {
    warnings.push_back("every descriptor column holds a missing value, so dropping those columns left the "
                       "compounds with no descriptors");
  }
  // `kept` ascends, in step with descriptorNames and descriptorColumns, so position k means the
  // same descriptor in all three.
  data.table = read.store->Finish(kept);
  data.ids = std::move(read.ids);
  data.dropped.rows = std::move(read.droppedRows);
  data.layout = Layout(file, read.compounds, static_cast<int64_t>(kept.size()));
  return data;
}

// What the descriptors' values say over every record: columns that follow the activity leave
// (the layout says so), and values that only suggest another role refuse the reading.
std::optional<SettingError> LeaveOutByValues(const FileFacts& file, DelimitedDataSet& data) {
  // A reference, not a copy: once data.table is assigned below, `table` names the narrowed table.
  const CompoundTable& table = data.table;
  const std::vector<ValueEvidence> evidence =
      ExamineValues(table.Activities(), table.Descriptors(), table.DescriptorCount());
  ValueVerdict verdict = JudgeValues(file.names, data.descriptorColumns, evidence,
                                     ConfirmedDescriptors(file.columns, data.descriptorColumns),
                                     MayOfferId(file.columns));
  if (verdict.refusal) return std::move(verdict.refusal);
  if (verdict.leaving.empty()) return std::nullopt;
  // `leaving` holds positions among the kept descriptors, not file columns. With descriptorColumns
  // {1, 3, 4} and leaving {1}, file column 3 goes and {1, 4} stay.
  std::vector<bool> leaves(data.descriptorColumns.size(), false);
  for (const size_t k : verdict.leaving) leaves[k] = true;
  data.table = WithoutDescriptors(table, leaves);
  // Must run before descriptorColumns is replaced below, because the positions in `leaving` index
  // the old list.
  RecordLeaving(data.layout, data.descriptorColumns, verdict.leaving);
  TextList names;
  std::vector<int64_t> columns;
  for (size_t k = 0; k < leaves.size(); ++k) {
    if (leaves[k]) continue;
    names.push_back(data.descriptorNames[k]);
    columns.push_back(data.descriptorColumns[k]);
  }
  data.descriptorNames = std::move(names);
  data.descriptorColumns = std::move(columns);
  return std::nullopt;
}

}  // namespace

std::optional<DataSetError> ClosingError(const std::string& fileName, const ReadingEnd& end, bool noErrors) {
  // Comes before the check for other errors, so a failed read is reported even when the records
  // gave errors of their own.
  if (end.readFailed) return ReadFailedError(fileName, end.line);
  if (!noErrors) return std::nullopt;
  // Without a header, a file of blank lines has neither names nor a record to tell columns by.
  if (end.namesEmpty) return EmptyFileError(fileName);
  // No records also means no compounds, so this test goes first to give the more exact reason.
  if (end.records == 0) return NoRecordsError(fileName, end.line);
  // Records were read but none was stored, as when each of 12 rows lacks a value and such rows are
  // dropped.
  if (end.compounds == 0) return NoCompoundLeftError(fileName, end.records);
  return std::nullopt;
}

DelimitedReadOutcome RefusedOutcome(SettingError refusal, std::vector<std::string> warnings) {
  DelimitedReadOutcome outcome;
  outcome.settingError = std::move(refusal);
  outcome.warnings = std::move(warnings);
  return outcome;
}

DelimitedReadOutcome ErrorsOutcome(ErrorList& errors, const TextList& names, int64_t records,
                                   std::vector<std::string> warnings) {
  DelimitedReadOutcome outcome;
  outcome.warnings = std::move(warnings);
  outcome.errorSummary = errors.Summary(names, records);
  outcome.errors = errors.Take();
  return outcome;
}

DelimitedReadOutcome DataSetOutcome(const FileFacts& file, RecordsRead read, std::vector<std::string> warnings) {
  DelimitedReadOutcome outcome;
  outcome.warnings = std::move(warnings);
  // DataSet adds its warning to the outcome's own list, so it is kept on both early returns below.
  DelimitedDataSet data = DataSet(file, std::move(read), outcome.warnings);
  if (std::optional<SettingError> refusal = LeaveOutByValues(file, data)) {
    outcome.settingError = std::move(refusal);
    return outcome;
  }
  // Reached with zero whether the columns were dropped for missing values, left out by their
  // values or never there; the dropped count is passed on for the message.
  if (data.layout.descriptorCount == 0) {
    outcome.errors.push_back(NoDescriptorsError(file.fileName, data.layout, data.dropped.columns.size()));
    return outcome;
  }
  outcome.dataSet = std::move(data);
  return outcome;
}

}  // namespace zeli::delimited
