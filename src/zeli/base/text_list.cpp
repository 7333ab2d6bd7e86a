/*
 * Keeps a list of strings in one byte buffer, each text behind its own length, and notes in
 * places_ where every kPlaceEvery-th entry starts. Indexing jumps to the nearest noted place and
 * steps over the entries between, while the iterator walks from one length to the next. The views
 * handed out point into the buffer, so push_back and clear can invalidate them.
 */
#include "zeli/base/text_list.h"

namespace zeli {

namespace {

// A length as 7 bits a byte, low bits first, the top bit set on all bytes but the last.
void AppendLength(std::string& out, size_t length) {
  while (length >= 0x80) {
    // 300 is stored as the two bytes AC 02.
    out += static_cast<char>((length & 0x7F) | 0x80);
    length >>= 7;
  }
  out += static_cast<char>(length);
}

// The length stored at `offset`; moves `offset` past it.
size_t ReadLength(const std::string& bytes, size_t& offset) {
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(bytes[offset++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return length;
  }
}

}  // namespace

TextList::TextList(std::initializer_list<std::string_view> texts) {
  for (const std::string_view text : texts) push_back(text);
}

TextList::TextList(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) push_back(text);
}

void TextList::push_back(std::string_view text) {
  // Noted before the length is appended, so that the place points at the entry's length.
  if (count_ % kPlaceEvery == 0) places_.push_back(bytes_.size());
  AppendLength(bytes_, text.size());
  bytes_.append(text);
  ++count_;
}

void TextList::clear() {
  bytes_.clear();
  places_.clear();
  count_ = 0;
}

std::string_view TextList::operator[](size_t index) const {
  size_t offset = static_cast<size_t>(places_[index / kPlaceEvery]);
  // The right side runs first: ReadLength moves the offset past the length, then the text's size
  // is added.
  for (size_t skipped = index % kPlaceEvery; skipped > 0; --skipped) offset += ReadLength(bytes_, offset);
  const size_t length = ReadLength(bytes_, offset);
  return std::string_view(bytes_).substr(offset, length);
}

std::vector<std::string> TextList::Strings() const {
  std::vector<std::string> strings;
  strings.reserve(count_);
  for (const std::string_view text : *this) strings.emplace_back(text);
  return strings;
}

std::string_view TextList::const_iterator::operator*() const {
  size_t offset = offset_;
  const size_t length = ReadLength(*bytes_, offset);
  return std::string_view(*bytes_).substr(offset, length);
}

TextList::const_iterator& TextList::const_iterator::operator++() {
  offset_ += ReadLength(*bytes_, offset_);
  return *this;
}

}  // namespace zeli
