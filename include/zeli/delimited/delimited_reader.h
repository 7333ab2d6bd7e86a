// Reading a data set the way spreadsheets and data-frame libraries write one: columns chosen by
// name or number, text ids, any delimiter, decimal commas, fields in double quotes (RFC 4180),
// and missing values that are refused or dropped. The fronts other than the dialogue read with it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zeli/base/text_list.h"
#include "zeli/dataset/compound_table.h"
#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/data_set_layout.h"
#include "zeli/dataset/data_set_limits.h"
#include "zeli/dataset/reading_options.h"

namespace zeli {

struct DroppedRow {
  int64_t line = 0;
  std::string id;
};

// "Mean", "SD", "Median", "Total", ... in any case, with a trailing ':' or '.': the first field of
// a row that sums up the columns above it rather than naming a compound.
bool IsSummaryWord(std::string_view text);

// What dropping columns or rows with missing values took out, for the front to report.
struct DroppedData {
  TextList columns;  // header names of the dropped descriptor columns
  std::vector<DroppedRow> rows;
};

struct DelimitedDataSet {
  // Compound numbers: each id read as a number where it is one (as the dialogue holds them),
  // else NaN; activities and descriptors as always.
  CompoundTable table;
  // Each compound's id as the file writes it, without its quotes and surrounding blanks; the
  // names likewise. Both are raw text: a front escapes them where it shows them.
  std::vector<std::string> ids;
  // Compact: a file may have millions of columns, and a name is often a few bytes.
  TextList descriptorNames;
  std::vector<int64_t> descriptorColumns;  // each descriptor's column of the file, 0-based
  DroppedData dropped;
  DataSetLayout layout;  // which columns were used and why, and how the file was written
};

// Exactly one of a setting error, errors or a data set. Messages name no front's options: the
// ways out are remedies, which each front words.
struct [[nodiscard]] DelimitedReadOutcome {
  std::optional<DelimitedDataSet> dataSet;  // empty when there is an error
  // A setting that names no column of the file, settings that contradict each other, or columns
  // that can't be told apart without a setting: the caller's to settle. The file is read no
  // further than its first record then.
  std::optional<SettingError> settingError;
  // A field that is not what its column needs does not end the reading: every such error is
  // counted, and the reading ends only at the file's end or at an error that leaves nothing to
  // read on (an unclosed quote, a read error).
  std::vector<DataSetError> errors;          // the first kMostListedErrors, in file order
  // When there is more than one error: a heading ("by column:"), then "column Ipc: empty in all
  // 1017 records", ..., then the records of a wrong shape. FormatDataSetErrors shows it.
  std::vector<std::string> errorSummary;
  std::vector<std::string> warnings;         // what may mislead though the file reads; no "zeli: "
};

// Reads the whole data set. Line 1 is the header (unless `options.header` is false); every
// non-blank line after it is a record of as many fields as the header. The columns the options
// leave open are told from the header and the first record: an unnamed first column counting the
// records is a row index, columns of text are left out and the first is the id, a column named
// as an activity (pIC50, pKi, ...) is the activity. `fileName` is used only in messages.
DelimitedReadOutcome ReadDelimited(std::istream& input, const std::string& fileName,
                                   const DelimitedOptions& options);

// Line 1's names, unquoted and trimmed as the column options match them, for a front that offers
// the columns before the records are read (only the delimiter matters of `options`). Empty when
// line 1 is no header that ReadDelimited would take; ReadDelimited then says why.
std::vector<std::string> ReadDelimitedHeader(std::istream& input, const DelimitedOptions& options);

// What dropping columns or rows with missing values took out, a sentence each for a person, the first 20
// named: "2 descriptor columns with missing values dropped: "Ipc", "BCUT2D_MWHI"" and
// "1 record with missing values dropped: line 7 ("CHEMBL25")".
std::vector<std::string> DroppedDataNotes(const DroppedData& dropped);

}  // namespace zeli
