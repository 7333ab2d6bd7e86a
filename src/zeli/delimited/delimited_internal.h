// The delimited reader with its block size and its compound limit exposed, so that tests can
// put every field, quote and line end across a block edge, and reach the limit with a small file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "zeli/dataset/data_set_limits.h"
#include "zeli/delimited/delimited_reader.h"

namespace zeli {

// Bytes requested from the stream per read.
inline constexpr size_t kDelimitedBlockBytes = size_t{1} << 20;

// ReadDelimited with the stream read `blockBytes` (at least 1) at a time, and at most
// `mostCompounds` compounds taken.
DelimitedReadOutcome ReadDelimitedInBlocks(std::istream& input, const std::string& fileName,
                                           const DelimitedOptions& options, size_t blockBytes,
                                           int64_t mostCompounds = kMaxCompoundCount);

}  // namespace zeli
