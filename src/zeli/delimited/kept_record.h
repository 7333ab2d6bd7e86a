// A record's fields kept after the field reader has moved on: the first record, while the columns
// are told apart from it, and then read again as every other record is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zeli/delimited/delimited_fields.h"

namespace zeli::delimited {

// The texts in one buffer, the rest only where it is out of the ordinary, so that a record of a
// million fields takes little more than its own bytes (two strings a field would take some 80
// bytes each).
class KeptRecord {
 public:
  void Add(const Field& field);

  size_t size() const { return ends_.size(); }
  bool EndsFile() const { return lastEnd_ == FieldEnd::kFile; }

  std::string_view Text(size_t k) const {
    const size_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(text_).substr(begin, ends_[k] - begin);
  }

  std::string_view AfterQuote(size_t k) const;

  // Field `k` as the field reader would have handed it out; its views last as long as the record.
  void Fill(size_t k, Field& field) const;

 private:
  std::string text_;
  std::vector<size_t> ends_;
  std::vector<bool> quoted_;
  std::vector<std::pair<size_t, std::string>> afterQuotes_;  // by field, ascending
  std::vector<std::pair<size_t, int64_t>> lines_;            // (first field, its line), ascending
  FieldEnd lastEnd_ = FieldEnd::kFile;
};

}  // namespace zeli::delimited
