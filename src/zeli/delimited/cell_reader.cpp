/*
 * Answers two questions about a whole field, with no state kept: whether it is a mark of a missing
 * value, and whether an id is also one number.
 */
#include "zeli/delimited/cell_reader.h"

#include <limits>

namespace zeli::delimited {

bool IsMissingMark(std::string_view text) {
  constexpr size_t kLongestMark = 9;  // "-infinity"
  if (text.empty() || text.size() > kLongestMark) return false;
  std::array<char, kLongestMark> lower;
  std::string_view word = LowerInto(lower, text);
  for (const std::string_view mark : {"na", "n/a", "null", "none", "?", "#n/a", "#div/0!", "#value!", "#num!"}) {
    if (word == mark) return true;
  }
  // The sign comes off only after the list is tried, so "-inf" is missing but "-na" is not.
  if (word.front() == '+' || word.front() == '-') word.remove_prefix(1);
  return word == "nan" || word == "inf" || word == "infinity";
}

float IdNumber(std::string_view id) {
  float value = 0.0f;
  const char* stop = nullptr;
  const char* const end = id.data() + id.size();
  if (ScanNumber(id.data(), end, value, stop) == NumberScan::Ok && stop == end) return value;
  return std::numeric_limits<float>::quiet_NaN();
}

}  // namespace zeli::delimited
