#include "zeli/index/threshold.h"

#include "zeli/base/number_syntax.h"

namespace zeli {

ThresholdReading ReadThreshold(std::string_view text) {
  float value = 0.0f;
  const char* stop = nullptr;
  const char* const end = text.data() + text.size();
  const NumberScan scan = ScanNumber(text.data(), end, value, stop);
  if (scan == NumberScan::Ok && stop == end) return value;
  if (scan == NumberScan::TooLarge) return std::string("is too large");
  if (scan == NumberScan::Ok && *stop == ',') {
    return std::string("is not a number: thresholds are written with '.' (6.5, not 6,5)");
  }
  return std::string("is not a number");
}

}  // namespace zeli
