// The reader with its block size and its unfilled cells exposed, so that tests can push every
// number across a block edge and see any cell left unwritten.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

#include "zeli/fixed_layout/reader.h"

namespace zeli {

// Bytes requested from the stream per read.
inline constexpr size_t kReadBlockBytes = size_t{1} << 20;

// ReadCompoundTable with the stream read `blockBytes` (at least 1) at a time, and every cell of
// the table set to `unfilled` before reading. Without `counts`, the counts come from the file.
ReadOutcome ReadCompoundTableInBlocks(std::istream& input, const std::string& fileName,
                                      std::optional<DataSetCounts> counts, size_t blockBytes,
                                      float unfilled = 0.0f);

}  // namespace zeli
