// What the parts of one delimited file's reading share: the caller holds them while the parts
// (the file's start, its records, the outcome) take their turns.
#pragma once

#include <string>

#include "zeli/dataset/reading_options.h"
#include "zeli/delimited/cell_reader.h"
#include "zeli/delimited/delimited_fields.h"
#include "zeli/delimited/error_list.h"

namespace zeli::delimited {

struct FileReading {
  FieldReader& in;
  CellReader& cells;  // its decimal mark is settled at the start and by the numbers read
  ErrorList& errors;
  const std::string& fileName;  // for the messages alone
  const DelimitedOptions& options;
};

}  // namespace zeli::delimited
