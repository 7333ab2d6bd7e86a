// Which column of a delimited file is the id, the activity, a descriptor or left out, from the
// options' names and numbers; and the usage errors when the options name no column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zeli/dataset/delimited_reader.h"

namespace zeli::delimited {

enum class Role : uint8_t { kDescriptor, kId, kActivity, kExcluded };

struct Columns {
  std::vector<Role> roles;     // one per header column
  std::vector<int32_t> slots;  // each descriptor column's place in a row of descriptors, else -1
  int64_t id = 0;              // 0-based
  int64_t activity = 0;
  int64_t descriptorCount = 0;
};

// Options that can't work whatever the file holds; "" when none.
std::string CheckDelimiterOptions(const DelimitedOptions& options);

// Fills `columns` from the header's names (unquoted and trimmed). Returns the usage error, one
// line without the "zeli: " prefix, or "" when every option names a column.
std::string ChooseColumns(const std::vector<std::string>& names, const DelimitedOptions& options, Columns& columns);

// The delimiter as messages show it: ',' or '\t'.
std::string ShownDelimiter(char delimiter);

// A header name as messages show it: printable, at most a few dozen bytes.
std::string ShownName(std::string_view name);

}  // namespace zeli::delimited
