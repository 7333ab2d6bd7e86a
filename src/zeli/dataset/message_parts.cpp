/*
 * Builds message phrases and one ready-made error from counts and a file position, keeping no
 * state between calls.
 */
#include "zeli/dataset/message_parts.h"

namespace zeli {

// Only a count of exactly 1 takes `one`; 0 takes `many`, as in "0 records".
std::string Plural(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ByColumnHeading(int64_t allErrors, int64_t listedErrors) {
  // With 20 found and 20 listed nothing is left out, so the totals are dropped.
  if (allErrors <= listedErrors) return "by column:";
  return std::to_string(allErrors) + " errors in all, the first " + std::to_string(listedErrors) + " listed; by column:";
}

std::string MoreColumns(int64_t count) { return "and " + Plural(count, "more column", "more columns"); }

DataSetError ReadFailedError(const std::string& fileName, int64_t line) {
  return {.file = fileName, .line = line, .field = 0, .column = {}, .found = {}, .expected = {}, .hint = {},
          .statement = "a read error stopped the reading here (the file or its disk may be damaged, or the file is not "
                       "a regular file).",
          .remedies = {}};
}

}  // namespace zeli
