// The data set file and the two tables read from it.
//
// CompoundTable: n rows × (d + 2) single-precision columns, row-major:
//   column 0 the compound number, column 1 the activity, columns 2 … d + 1 the descriptors.
// DescriptorMatrix: n rows × d columns, row-major, a bit-for-bit copy of columns 2 … d + 1.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace zeli {

// Number of columns of a CompoundTable row.
inline int64_t CompoundTableColumns(int32_t descriptorCount) {
  return int64_t{descriptorCount} + 2;
}

// Reads the data set from `input`, positioned at the start of the file: line 1 (the header)
// is discarded, then exactly `compoundCount` records of `descriptorCount` + 2 numbers each
// fill `table`. `fileName` is used only in messages.
// Returns an empty string on success; otherwise one complete message naming the file, the line,
// the field (and its header name), what was found and what was expected, with a hint. The
// contents of `table` are then unspecified.
std::string ReadCompoundTable(std::istream& input, const std::string& fileName,
                              int32_t compoundCount, int32_t descriptorCount, float* table);

void CopyDescriptors(const float* table, int32_t compoundCount, int32_t descriptorCount,
                     float* descriptors);

}  // namespace zeli
