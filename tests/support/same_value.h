// Comparing what the stages store: bit for bit, except that any NaN matches any NaN (the sign
// of a NaN is not defined).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zeli/index/pipeline.h"

namespace zeli::testing {

bool SameValue(float a, float b);
bool SameValue(double a, double b);

// "" when every stored value of the two results is the same value, else the first difference,
// named as the report names it.
std::string ResultDifference(const Result& expected, const Result& found);

// A value with its bits, for messages: "0.625 (0x1.4p-1)".
std::string Shown(double value);

// The bits of each value, so that tables compare bit for bit (NaNs and signed zeros included).
std::vector<uint32_t> Bits(std::span<const float> values);

// The numbers of a text of words as strtof converts them: what a reader must give, bit for bit.
std::vector<float> FloatsOfWords(const std::string& words);

}  // namespace zeli::testing
