// The reader with its block size exposed, so that tests can push every number across a block edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace zeli {

// Bytes requested from the stream per read by ReadCompoundTable.
inline constexpr size_t kReadBlockBytes = size_t{1} << 20;

// ReadCompoundTable with the stream read `blockBytes` (at least 1) at a time.
std::string ReadCompoundTableInBlocks(std::istream& input, const std::string& fileName,
                                      int32_t compoundCount, int32_t descriptorCount, float* table,
                                      size_t blockBytes);

}  // namespace zeli
