// The sizes every reader keeps to, apart from the readers themselves, so that what words their
// messages needs only these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeli {

// The most compounds a table may hold: the class counts stay exact in single precision up to 2^24.
inline constexpr int64_t kMaxCompoundCount = 16777216;
// The most descriptors: d + 2 columns must still be counted in 32 bits.
inline constexpr int64_t kMaxDescriptorCount = INT32_MAX - 2;

// At most this many errors are listed; the summary by column counts them all.
inline constexpr size_t kMostListedErrors = 20;

}  // namespace zeli
