// JSON text for the page, written in order. Numbers keep the shortest text of their
// single-precision value (NaN and infinities as null); strings pass their bytes through, with
// quotes, backslashes and control bytes escaped (the page decodes the whole text as UTF-8).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zeli/dataset/number_text.h"

namespace zeli::web {

class JsonWriter {
 public:
  const std::string& Text() const { return text_; }

  JsonWriter& Key(std::string_view key) {
    Separate();
    AppendString(key);
    text_ += ':';
    afterKey_ = true;
    return *this;
  }
  JsonWriter& String(std::string_view value) {
    Separate();
    AppendString(value);
    return *this;
  }
  JsonWriter& Number(float value) {
    Separate();
    text_ += std::isfinite(value) ? ShortestText(value) : "null";
    return *this;
  }
  JsonWriter& Whole(int64_t value) {
    Separate();
    text_ += std::to_string(value);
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
  JsonWriter& Strings(std::string_view key, const std::vector<std::string>& values) {
    Key(key).Open('[');
    for (const std::string& value : values) String(value);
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
  void AppendString(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    text_ += '"';
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        text_ += '\\';
        text_ += c;
      } else if (byte < 0x20 || byte == 0x7F) {
        text_ += "\\u00";
        text_ += kHex[byte >> 4];
        text_ += kHex[byte & 0xF];
      } else {
        text_ += c;
      }
    }
    text_ += '"';
  }

  std::string text_;
  bool first_ = true;
  bool afterKey_ = false;
};

}  // namespace zeli::web
