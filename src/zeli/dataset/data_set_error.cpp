#include "zeli/dataset/data_set_error.h"

#include "zeli/dataset/visible_text.h"

namespace zeli {

namespace {
constexpr size_t kFileNameBytes = 256;  // of the file's name, in a message
}  // namespace

std::string DataSetError::Message() const {
  std::string text = Place();
  if (!hint.empty()) text += "\n" + hint;
  return text;
}

std::string DataSetError::Place() const {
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
  return text;
}

std::string FormatDataSetErrors(const std::vector<DataSetError>& errors, const std::vector<std::string>& summary) {
  std::string text;
  for (size_t k = 0; k < errors.size(); ++k) {
    if (k > 0) text += "\n";
    text += k == 0 ? errors[k].Message() : errors[k].Place();
  }
  // The summary's first line is its heading, the others its items.
  for (size_t k = 0; k < summary.size(); ++k) text += (k == 0 ? "\nzeli: " : "\n  ") + summary[k];
  return text;
}

}  // namespace zeli
