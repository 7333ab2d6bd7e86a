// A field of the delimited reader as a value: trimmed, then one number, a missing value or text.
// Every field of the activity and the descriptors goes through here, so the reading is kept
// inline in this header.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "zeli/base/number_syntax.h"
#include "zeli/base/utf8.h"
#include "zeli/delimited/delimited_columns.h"

namespace zeli::delimited {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

inline std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// `text` in lower case (ASCII letters; the rest as it is) in `buffer`, which it fits: for words
// matched in any case without a string for each field.
template <size_t N>
std::string_view LowerInto(std::array<char, N>& buffer, std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) buffer[k] = AsciiLower(text[k]);
  return std::string_view(buffer.data(), text.size());
}

// The marks of a missing value that spreadsheets, data-frame libraries and databases write, in any
// case: NA, N/A, nan, inf and Infinity (the last three with a sign), null, None and ?, and the
// error values a spreadsheet writes where a formula found nothing to compute (#N/A, #DIV/0!,
// #VALUE!, #NUM!). None of them is a number, so none can stand for one.
bool IsMissingMark(std::string_view text);

// An id that is one number is kept as that number too, as the dialogue holds compounds; else NaN.
float IdNumber(std::string_view id);

enum class Cell : uint8_t { kNumber, kEmpty, kMarkedMissing, kNotANumber, kOutOfRange };

// A field (trimmed) of the activity or a descriptor: the whole field one number, read by the
// same ScanNumber as the strict reader, so that both give the same bits. The decimal mark is '.',
// ',' or, in files delimited by ';' or a tab, whichever the first number with a mark uses.
class CellReader {
 public:
  enum class Mark : uint8_t { kPoint, kComma, kEither };

  explicit CellReader(const std::vector<std::string>& givenMarks) : givenMarks_(givenMarks) {}

  void SetMark(Mark mark) { mark_ = mark; }

  // A missing value: one of the usual marks, or a text the settings name as one. A given mark
  // is matched first, so that a number such as -999 can be one.
  bool IsMarked(std::string_view text) const { return IsGivenMark(text) || IsMissingMark(text); }
  Mark DecidedMark() const { return mark_; }

  Cell Read(std::string_view text, float& value) {
    if (IsGivenMark(text)) return Cell::kMarkedMissing;
    if (mark_ == Mark::kEither) {
      const Mark found = MarkOf(text);
      if (found == Mark::kEither) return ReadWith(Mark::kPoint, text, value);
      const Cell cell = ReadWith(found, text, value);
      if (cell == Cell::kNumber) mark_ = found;
      return cell;
    }
    return ReadWith(mark_, text, value);
  }

  // What the field is, without deciding the file's decimal mark.
  CellKind Kind(std::string_view text, float& value) {
    if (IsGivenMark(text)) return CellKind::kMissing;
    const Mark mark = mark_ == Mark::kEither ? MarkOf(text) : mark_;
    const Cell cell = ReadWith(mark == Mark::kEither ? Mark::kPoint : mark, text, value);
    if (cell == Cell::kNumber || cell == Cell::kOutOfRange) return CellKind::kNumber;
    if (cell == Cell::kEmpty || cell == Cell::kMarkedMissing) return CellKind::kMissing;
    return CellKind::kText;
  }

 private:
  bool IsGivenMark(std::string_view text) const {
    if (givenMarks_.empty()) return false;
    return std::find(givenMarks_.begin(), givenMarks_.end(), text) != givenMarks_.end();
  }

  // The mark a number written as `text` would use: ',' alone, '.' alone, or neither.
  static Mark MarkOf(std::string_view text) {
    const bool comma = text.find(',') != std::string_view::npos;
    const bool point = text.find('.') != std::string_view::npos;
    if (comma && !point) return Mark::kComma;
    if (point && !comma) return Mark::kPoint;
    return Mark::kEither;
  }

  Cell ReadWith(Mark mark, std::string_view text, float& value) {
    if (text.empty()) return Cell::kEmpty;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (mark == Mark::kComma) {
      // '.' is refused rather than read: it may be a thousands separator.
      if (std::memchr(begin, '.', text.size()) != nullptr) {
        return IsMissingMark(text) ? Cell::kMarkedMissing : Cell::kNotANumber;
      }
      if (const void* comma = std::memchr(begin, ',', text.size())) {
        pointed_.assign(begin, end);
        pointed_[static_cast<size_t>(static_cast<const char*>(comma) - begin)] = '.';
        begin = pointed_.data();
        end = begin + pointed_.size();
      }
    }
    const char* stop = nullptr;
    const NumberScan scan = ScanNumber(begin, end, value, stop);
    if (stop == end) {
      if (scan == NumberScan::Ok) return Cell::kNumber;
      if (scan == NumberScan::TooLarge) return Cell::kOutOfRange;
    }
    return IsMissingMark(text) ? Cell::kMarkedMissing : Cell::kNotANumber;
  }

  const std::vector<std::string>& givenMarks_;
  Mark mark_ = Mark::kPoint;
  std::string pointed_;
};

}  // namespace zeli::delimited
