/*
 * Turns a threshold's text into a float or a reason for refusing it, and words that reason as a
 * predicate for the caller's sentence.
 */
#include "zeli/index/threshold.h"

#include "zeli/base/number_syntax.h"

namespace zeli {

ThresholdReading ReadThreshold(std::string_view text) {
  float value = 0.0f;
  const char* stop = nullptr;
  const char* const end = text.data() + text.size();
  const NumberScan scan = ScanNumber(text.data(), end, value, stop);
  if (scan == NumberScan::Ok && stop == end) return value;
  if (scan == NumberScan::TooLarge) return ThresholdProblem::kTooLarge;
  // An Ok scan that gets here stopped short of `end`, so `*stop` is still inside the text.
  if (scan == NumberScan::Ok && *stop == ',') {
    return ThresholdProblem::kDecimalComma;
  }
  return ThresholdProblem::kNotANumber;
}

std::string ThresholdProblemText(ThresholdProblem problem) {
  switch (problem) {
    case ThresholdProblem::kTooLarge: return "is too large";
    case ThresholdProblem::kDecimalComma: return "is not a number: thresholds are written with '.' (6.5, not 6,5)";
    case ThresholdProblem::kNotANumber: break;
  }
  // Also reached by a value that matches no enumerator.
  return "is not a number";
}

}  // namespace zeli
