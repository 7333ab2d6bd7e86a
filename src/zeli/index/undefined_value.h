// The value of a quantity that is not defined: the index with an empty class, the mean distance
// of a lone compound, the place on an axis of no length. All come from 0/0 (or ∞/∞), and the
// report writes them "-nan".
#pragma once

#include <cmath>
#include <limits>

namespace zeli {

// A NaN's sign is the processor's choice: x86 sets it on 0/0, ARM (and WebAssembly engines running
// there) leave it clear, which the report would write "nan". The core sets it itself, the same as
// x86 does, so that every platform and front writes the same report.
inline float UndefinedValue() { return std::copysign(std::numeric_limits<float>::quiet_NaN(), -1.0f); }

inline float DefinedOrUndefined(float value) { return std::isnan(value) ? UndefinedValue() : value; }

}  // namespace zeli
