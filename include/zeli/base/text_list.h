// Many short texts in little memory: a header of a million names, a record's fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zeli {

// A list of texts stored back to back, each after its length (one byte below 128), with the place
// of every 16th kept for lookups: an empty text takes one byte, not a std::string's 32, so that a
// line of a million delimiters takes a megabyte or so rather than tens of them. Texts come out as
// views, valid until the list changes.
class TextList {
 public:
  TextList() = default;
  TextList(std::initializer_list<std::string_view> texts);
  TextList(const std::vector<std::string>& texts);  // NOLINT: a list of strings is a list of texts

  void push_back(std::string_view text);
  void clear();
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // O(16): from the nearest kept place, past the texts before it.
  std::string_view operator[](size_t index) const;
  // Copies as strings, for callers that keep them (a Python list, a front's own names).
  std::vector<std::string> Strings() const;
  operator std::vector<std::string>() const { return Strings(); }

  bool operator==(const TextList& other) const = default;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return offset_ == other.offset_; }

   private:
    friend class TextList;
    const_iterator(const std::string* bytes, size_t offset) : bytes_(bytes), offset_(offset) {}
    const std::string* bytes_ = nullptr;
    size_t offset_ = 0;
  };
  const_iterator begin() const { return {&bytes_, 0}; }
  const_iterator end() const { return {&bytes_, bytes_.size()}; }

 private:
  static constexpr size_t kPlaceEvery = 16;

  std::string bytes_;
  std::vector<uint64_t> places_;  // offset of texts 0, 16, 32, ...
  size_t count_ = 0;
};

}  // namespace zeli
