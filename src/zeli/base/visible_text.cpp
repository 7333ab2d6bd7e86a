#include "zeli/base/visible_text.h"

#include <algorithm>

namespace zeli {

namespace {

// The marks, embeddings, overrides and isolates that reorder the text shown after them: a name
// holding U+202E could show a message's own words backwards. U+061C; U+200E, U+200F; U+202A-U+202E;
// U+2066-U+2069.
bool IsBidiControl(const unsigned char* p, int length) {
  if (length == 2) return p[0] == 0xD8 && p[1] == 0x9C;
  if (length != 3 || p[0] != 0xE2) return false;
  if (p[1] == 0x80) return p[2] == 0x8E || p[2] == 0x8F || (p[2] >= 0xAA && p[2] <= 0xAE);
  return p[1] == 0x81 && p[2] >= 0xA6 && p[2] <= 0xA9;
}

// Length of the valid UTF-8 sequence at p that shows as a visible character, else 0.
int VisibleUtf8Length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  int length = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (end - p < length) return 0;
  for (int k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
  }
  if (c == 0xE0 && p[1] < 0xA0) return 0;                   // overlong
  if (c == 0xED && p[1] >= 0xA0) return 0;                  // surrogate halves
  if (c == 0xF0 && p[1] < 0x90) return 0;                   // overlong
  if (c == 0xF4 && p[1] >= 0x90) return 0;                  // beyond U+10FFFF
  if (c == 0xC2 && p[1] < 0xA0) return 0;                   // C1 control characters
  if (c == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return 0;  // byte-order mark: invisible
  if (IsBidiControl(p, length)) return 0;
  return length;
}

// What is escaped besides controls: quotes and backslashes in a quoted value, quotes alone in a
// quoted path, neither in a message of our own.
enum class Quoting { kValue, kPath, kMessage };

void AppendEscaped(std::string& out, const char* p, const char* end, size_t maxBytes, Quoting quoting) {
  const char* const stop = p + std::min(maxBytes, static_cast<size_t>(end - p));
  while (p < stop) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const int length = c >= 0x80 ? VisibleUtf8Length(reinterpret_cast<const unsigned char*>(p),
                                                      reinterpret_cast<const unsigned char*>(stop))
                                  : 0;
    if (length > 0) {
      out.append(p, static_cast<size_t>(length));
      p += length;
      continue;
    }
    if ((quoting == Quoting::kMessage && (c == '"' || c == '\\')) || (quoting == Quoting::kPath && c == '\\')) {
      out += static_cast<char>(c);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    ++p;
  }
  if (p < end) out += "...";
}

}  // namespace

void AppendVisible(std::string& out, const char* p, const char* end, size_t maxBytes) {
  AppendEscaped(out, p, end, maxBytes, Quoting::kValue);
}

std::string VisibleMessage(std::string_view message) {
  std::string out;
  AppendEscaped(out, message.data(), message.data() + message.size(), message.size(), Quoting::kMessage);
  return out;
}

std::string QuoteVisible(std::string_view text, size_t maxBytes) {
  std::string out = "\"";
  AppendVisible(out, text.data(), text.data() + text.size(), maxBytes);
  return out + "\"";
}

std::string QuotePath(std::string_view path, size_t maxBytes) {
  std::string out = "\"";
  AppendEscaped(out, path.data(), path.data() + path.size(), maxBytes, Quoting::kPath);
  return out + "\"";
}

}  // namespace zeli
