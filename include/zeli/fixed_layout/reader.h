// Reading a data set file: a header line, then one record per compound of comma- or
// semicolon-separated numbers: the compound number, the activity and the descriptors.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "zeli/dataset/compound_table.h"
#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/data_set_limits.h"

namespace zeli {

struct DataSetCounts {
  int32_t compoundCount = 0;
  int32_t descriptorCount = 0;
};

// The table, or why the file could not give one (then the table is empty). A field that is not
// a number does not end the reading: the errors of every such field are counted, the first
// kMostListedErrors listed; any other error ends it, and is listed last.
struct [[nodiscard]] ReadOutcome {
  CompoundTable table;
  std::vector<DataSetError> errors;
  std::vector<std::string> errorSummary;  // by column, when there is more than one error
  std::vector<std::string> warnings;      // what may mislead though the file reads

  bool Failed() const { return !errors.empty(); }
  // Every error for a console: the first with its hint, the others a line each, the summary.
  std::string ErrorMessage() const { return FormatDataSetErrors(errors, errorSummary); }
};

// Reads a data set whose counts are known, as the dialogue asks for them: line 1 (the header) is
// discarded, then exactly `counts.compoundCount` records of `counts.descriptorCount` + 2 numbers
// each fill the table. A record may run over several lines, and one line may hold several
// records. `fileName` is used only in messages.
ReadOutcome ReadCompoundTable(std::istream& input, const std::string& fileName, DataSetCounts counts);

// Reads a data set taking the counts from the file itself: the records are the non-blank lines
// after the header, each on a line of its own, and the descriptors are the fields of the first
// record less two; every record must hold as many fields. `input` is read twice, so it must be
// able to seek back to where it stands (a file or a string, not a pipe).
ReadOutcome ReadCompoundTable(std::istream& input, const std::string& fileName);

}  // namespace zeli
