// The threshold that parts the classes, as a front takes it from a person or a script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zeli/base/outcome.h"

namespace zeli {

// What is wrong with a threshold's text, for each front to word its own way.
enum class ThresholdProblem : uint8_t {
  kNotANumber,
  kTooLarge,      // beyond single precision
  kDecimalComma,  // a number up to a ',': "6,5"
};

// The rest of the sentence after the text, as the command line and the page word it: "is too large".
std::string ThresholdProblemText(ThresholdProblem problem);

// A threshold as a front takes it: the whole text one number, '.' as the decimal mark. Either
// the value, or what is wrong.
using ThresholdReading = Outcome<float, ThresholdProblem>;
ThresholdReading ReadThreshold(std::string_view text);

}  // namespace zeli
