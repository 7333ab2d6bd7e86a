// The words both readers' messages share, written once so that the strict and the flexible
// reader say the same thing the same way.
#pragma once

#include <cstdint>
#include <string>

#include "zeli/dataset/data_set_error.h"

namespace zeli {

// "1 record", "3 records".
std::string Plural(int64_t count, const char* one, const char* many);

// The heading of the summary of a file's errors by column: "by column:", or, when more errors
// were found than are listed, "57 errors in all, the first 20 listed; by column:".
std::string ByColumnHeading(int64_t allErrors, int64_t listedErrors);

// The summary's last line when it lists only some of the columns: "and 3 more columns".
std::string MoreColumns(int64_t count);

// A read error (the file or its disk) that stopped the reading at `line`.
DataSetError ReadFailedError(const std::string& fileName, int64_t line);

}  // namespace zeli
