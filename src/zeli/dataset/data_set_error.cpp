#include "zeli/dataset/data_set_error.h"

#include "zeli/dataset/visible_text.h"

namespace zeli {

namespace {
constexpr size_t kFileNameBytes = 256;  // of the file's name, in a message
}  // namespace

std::string DataSetError::Message() const {
  std::string text = "zeli: error in data set file " + QuoteVisible(file, kFileNameBytes);
  if (line > 0) text += ", line " + std::to_string(line);
  if (field > 0) {
    text += ", field " + std::to_string(field);
    if (!column.empty()) text += " (" + column + ")";
  }
  if (found.empty()) {
    text += ": " + statement;
  } else {
    text += ": found " + found + ", expected " + expected + ".";
  }
  if (!hint.empty()) text += "\n" + hint;
  return text;
}

}  // namespace zeli
