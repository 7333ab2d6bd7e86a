// Reading a data set the way spreadsheets and data-frame libraries write one: columns chosen by
// name or number, text ids, any delimiter, decimal commas, fields in double quotes (RFC 4180),
// and missing values that are refused or dropped. The fronts other than the dialogue read with it.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "zeli/dataset/compound_table.h"
#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/data_set_layout.h"
#include "zeli/dataset/reader.h"

namespace zeli {

// What to do with a missing descriptor value (an empty cell, NA, N/A, nan or inf, in any case).
enum class MissingValues { Error, DropColumns, DropRows };

struct DelimitedOptions {
  // A column: a header field equal to this text, else a whole number is its 1-based position.
  std::string idColumn = "1";
  std::string activityColumn = "2";
  std::vector<std::string> excludedColumns = {};  // the descriptors are every other column
  char delimiter = ',';
  bool decimalComma = false;  // "6,5" in the file reads as 6.5 (then ',' can't be the delimiter)
  MissingValues missing = MissingValues::Error;
};

struct DroppedRow {
  int64_t line = 0;
  std::string id;
};

// What --missing drop-columns or drop-rows took out, for the front to report.
struct DroppedData {
  std::vector<std::string> columns;  // header names of the dropped descriptor columns
  std::vector<DroppedRow> rows;
};

struct DelimitedDataSet {
  // Compound numbers: each id read as a number where it is one (as the dialogue holds them),
  // else NaN; activities and descriptors as always.
  CompoundTable table;
  // Each compound's id as the file writes it, without its quotes and surrounding blanks; the
  // names likewise. Both are raw text: a front escapes them where it shows them.
  std::vector<std::string> ids;
  std::string idColumnName;
  std::string activityColumnName;
  std::vector<std::string> descriptorNames;
  DroppedData dropped;
  TextEncoding encoding = TextEncoding::kUtf8;  // how the file was saved; the text is read as UTF-8
};

// Exactly one of a usage error, errors or a data set. Messages name the command line's options
// (--id, --exclude, --missing drop-rows, ...) as the ways out.
struct DelimitedReadOutcome {
  std::optional<DelimitedDataSet> dataSet;  // empty when there is an error
  // A column option that names no column of the file (or options that contradict each other):
  // the caller's mistake rather than the file's, reported as a usage error. One line, without
  // the "zeli: " a front puts before it. The file is read no further than its header then.
  std::optional<std::string> usageError;
  // A field that is not what its column needs does not end the reading: every such error is
  // counted, and the reading ends only at the file's end or at an error that leaves nothing to
  // read on (an unclosed quote, a read error).
  std::vector<DataSetError> errors;          // the first kMostListedErrors, in file order
  // When there is more than one error: a heading ("by column:"), then "column Ipc: empty in all
  // 1017 records", ..., then the records of a wrong shape. FormatDataSetErrors shows it.
  std::vector<std::string> errorSummary;
  std::vector<std::string> warnings;         // what may mislead though the file reads; no "zeli: "
};

// Reads the whole data set. Line 1 is the header; every non-blank line after it is a record of
// as many fields as the header. `fileName` is used only in messages.
DelimitedReadOutcome ReadDelimited(std::istream& input, const std::string& fileName,
                                   const DelimitedOptions& options);

// Line 1's names, unquoted and trimmed as the column options match them, for a front that offers
// the columns before the records are read (only the delimiter matters of `options`). Empty when
// line 1 is no header that ReadDelimited would take; ReadDelimited then says why.
std::vector<std::string> ReadDelimitedHeader(std::istream& input, const DelimitedOptions& options);

// What --missing drop-columns or drop-rows took out, a sentence each for a person, the first 20
// named: "2 descriptor columns with missing values dropped: "Ipc", "BCUT2D_MWHI"" and
// "1 record with missing values dropped: line 7 ("CHEMBL25")".
std::vector<std::string> DroppedDataNotes(const DroppedData& dropped);

}  // namespace zeli
