/*
 * Packs a record's fields into one shared buffer and hands each back as a view on it. Fields must
 * be added in record order, since the lookups search by ascending field index.
 */
#include "zeli/delimited/kept_record.h"

#include <algorithm>
#include <iterator>

namespace zeli::delimited {

void KeptRecord::Add(const Field& field) {
  const size_t index = ends_.size();
  text_.append(field.text);
  ends_.push_back(text_.size());
  quoted_.push_back(field.quoted);
  if (!field.afterQuote.empty()) afterQuotes_.emplace_back(index, std::string(field.afterQuote));
  if (lines_.empty() || lines_.back().second != field.line) lines_.emplace_back(index, field.line);
  lastEnd_ = field.end;
}

std::string_view KeptRecord::AfterQuote(size_t k) const {
  const auto found = std::lower_bound(afterQuotes_.begin(), afterQuotes_.end(), k,
                                      [](const auto& entry, size_t index) { return entry.first < index; });
  return found != afterQuotes_.end() && found->first == k ? std::string_view(found->second) : std::string_view();
}

void KeptRecord::Fill(size_t k, Field& field) const {
  field.text = Text(k);
  field.afterQuote = AfterQuote(k);
  // The line of the last change at or before k: only quoted line breaks move it.
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), k,
                                      [](size_t index, const auto& entry) { return index < entry.first; });
  field.line = std::prev(after)->second;
  // Any field before the last was ended by a delimiter, so one stored end is enough.
  field.end = k + 1 < size() ? FieldEnd::kDelimiter : lastEnd_;
  field.quoted = quoted_[k];
  field.unclosed = false;
}

}  // namespace zeli::delimited
