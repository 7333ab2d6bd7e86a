// JSON text written in order, the one writer of the command line's output and the page's
// answers: keys stand as the caller writes them, and numbers keep the shortest text of their
// single-precision value (NaN and infinities as null; a JSON library would widen them to double
// first). How strings are escaped is the caller's choice; by default their bytes pass through,
// with quotes, backslashes and control bytes escaped (the page decodes the whole text as UTF-8).
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "zeli/base/number_text.h"

namespace zeli {

class JsonWriter {
 public:
  // Appends `value` to `out` as a JSON string, quotes included.
  using StringWriter = void (*)(std::string& out, std::string_view value);

  JsonWriter() = default;
  explicit JsonWriter(StringWriter writeString) : writeString_(writeString) {}

  const std::string& Text() const { return text_; }

  JsonWriter& Key(std::string_view key) {
    Separate();
    writeString_(text_, key);
    text_ += ':';
    afterKey_ = true;
    return *this;
  }
  JsonWriter& String(std::string_view value) {
    Separate();
    writeString_(text_, value);
    return *this;
  }
  JsonWriter& Number(float value) {
    Separate();
    text_ += std::isfinite(value) ? ShortestText(value) : "null";
    return *this;
  }
  // A double's shortest text (a chance level, a p-value), null for NaN and infinities.
  JsonWriter& Double(double value) {
    Separate();
    text_ += std::isfinite(value) ? ShortestDoubleText(value) : "null";
    return *this;
  }
  JsonWriter& Unsigned(uint64_t value) {
    Separate();
    text_ += std::to_string(value);
    return *this;
  }
  JsonWriter& Whole(int64_t value) {
    Separate();
    text_ += std::to_string(value);
    return *this;
  }
  JsonWriter& Null() {
    Separate();
    text_ += "null";
    return *this;
  }
  JsonWriter& Bool(bool value) {
    Separate();
    text_ += value ? "true" : "false";
    return *this;
  }
  JsonWriter& Open(char bracket) {
    Separate();
    text_ += bracket;
    first_ = true;
    return *this;
  }
  JsonWriter& Close(char bracket) {
    text_ += bracket;
    first_ = false;
    return *this;
  }
  // Any list of texts: strings, a compact TextList of a million names, or a braced list.
  template <typename TextRange = std::initializer_list<std::string_view>>
  JsonWriter& Strings(std::string_view key, const TextRange& values) {
    Key(key).Open('[');
    for (const std::string_view value : values) String(value);
    return Close(']');
  }

 private:
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
    } else if (!first_) {
      text_ += ',';
    }
    first_ = false;
  }
  static void AppendBytes(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (byte < 0x20 || byte == 0x7F) {
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
      } else {
        out += c;
      }
    }
    out += '"';
  }

  StringWriter writeString_ = AppendBytes;
  std::string text_;
  bool first_ = true;
  bool afterKey_ = false;
};

}  // namespace zeli
