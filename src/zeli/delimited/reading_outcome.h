// The outcome of reading a delimited file, put together once the reading has ended: the errors
// and their summary, or the data set with its layout, after what the descriptors' values say
// over every record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zeli/base/text_list.h"
#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/reading_options.h"
#include "zeli/delimited/delimited_columns.h"
#include "zeli/delimited/delimited_reader.h"
#include "zeli/delimited/error_list.h"
#include "zeli/delimited/record_reader.h"

namespace zeli::delimited {

// How the reading ended, for the error that says why a reading without errors gave nothing.
struct ReadingEnd {
  bool readFailed = false;
  int64_t line = 0;  // where the field reader stands
  bool namesEmpty = false;
  int64_t records = 0;
  int64_t compounds = 0;
};

// The error that ends the reading once the file is read: a failed read (whatever came after it
// comes from the missing bytes), else, where no error was found, a file of nothing, no record or
// no compound left.
std::optional<DataSetError> ClosingError(const std::string& fileName, const ReadingEnd& end, bool noErrors);

// Refused by a setting error; the file was read no further than its start.
DelimitedReadOutcome RefusedOutcome(SettingError refusal, std::vector<std::string> warnings);

// The errors found, with their summary by column over `records` records.
DelimitedReadOutcome ErrorsOutcome(ErrorList& errors, const TextList& names, int64_t records,
                                   std::vector<std::string> warnings);

// What the data set's layout says of the file besides what the records gave.
struct FileFacts {
  const std::string& fileName;
  const DelimitedOptions& options;
  const TextList& names;
  const Columns& columns;
  char delimiter;
  bool decimalComma;  // the numbers' decimal mark is ','
};

// The data set the records gave, without the descriptor columns its values leave out; a refusal
// where the values leave the columns' roles in doubt, an error where no descriptor is left.
DelimitedReadOutcome DataSetOutcome(const FileFacts& file, RecordsRead read, std::vector<std::string> warnings);

}  // namespace zeli::delimited
