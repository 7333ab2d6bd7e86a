// What every message zeli prints must be, whatever bytes the input held: the one check that
// each fuzz check applies to the messages it meets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zeli::fuzz {

// A message is read by a person on a console: a few lines, never a dump of the file.
inline constexpr size_t kLongestMessage = 2000;
inline constexpr int kMostMessageLines = 4;

// Bytes for a description of a broken invariant: printable ASCII, the rest escaped.
inline std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, 120)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    }
  }
  if (text.size() > 120) shown += "...";
  return "\"" + shown + "\"";
}

inline bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2, code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3, code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4, code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

// What a message on standard error must be: "zeli: ...", short, one to a few lines, and safe to
// print whatever bytes the input held. "" when it is all that.
inline std::string MessageProblem(const std::string& message, std::string_view mustName,
                                  int mostLines = kMostMessageLines) {
  if (message.rfind("zeli: ", 0) != 0) return "the message does not start with \"zeli: \"";
  if (!mustName.empty() && message.find(mustName) == std::string::npos) {
    return "the message does not name " + std::string(mustName);
  }
  if (message.size() > kLongestMessage) return "the message is " + std::to_string(message.size()) + " bytes long";
  int lines = 1;
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      ++lines;
    } else if (byte < 0x20 || byte == 0x7f) {
      return "the message holds the control byte " + Shown(std::string(1, c));
    }
  }
  if (lines > mostLines) return "the message has " + std::to_string(lines) + " lines";
  if (!IsValidUtf8(message)) return "the message is not valid UTF-8";
  return {};
}

}  // namespace zeli::fuzz
