// Checking the answers typed at the prompts. Each answer is one white-space-delimited word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zeli {

// Each returns an empty string when `word` is accepted (and sets the value), else the
// reason it was refused, phrased as what was expected.
std::string ParseCompoundCount(std::string_view word, int32_t& compoundCount);
std::string ParseDescriptorCount(std::string_view word, int32_t& descriptorCount);
std::string ParseActivityThreshold(std::string_view word, float& activityThreshold);

// Refuses counts whose run (the compound table, the computation and the report) can't fit in
// `availableBytes` of memory. Returns an empty string when they fit.
std::string CheckTablesFit(int32_t compoundCount, int32_t descriptorCount, uint64_t availableBytes);

// Bytes a whole run needs for these counts: what each layer states it takes.
uint64_t RunBytes(int32_t compoundCount, int32_t descriptorCount);

// This machine's physical memory, in bytes.
uint64_t PhysicalMemoryBytes();

}  // namespace zeli
