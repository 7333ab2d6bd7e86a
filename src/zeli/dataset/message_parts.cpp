#include "zeli/dataset/message_parts.h"

namespace zeli {

std::string Plural(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ByColumnHeading(int64_t allErrors, int64_t listedErrors) {
  if (allErrors <= listedErrors) return "by column:";
  return std::to_string(allErrors) + " errors in all, the first " + std::to_string(listedErrors) + " listed; by column:";
}

std::string MoreColumns(int64_t count) { return "and " + Plural(count, "more column", "more columns"); }

}  // namespace zeli
