// The checks compare a file with copies that have CR LF line ends or a final line break, added
// byte by byte. Those bytes are the same characters only in text read as UTF-8.
#pragma once

#include <sstream>
#include <string>

#include "zeli/dataset/text_encoding.h"

namespace zeli::fuzz {

// False for UTF-16 text, whose characters a lone byte shifts, and for a line 1 with NUL bytes,
// which the reading may take for UTF-16 or UTF-32 without a byte-order mark.
inline bool ByteVariantsKeepTheText(const std::string& text) {
  std::istringstream raw(text);
  const DecodedInput decoded(raw, "");
  if (decoded.Encoding() == TextEncoding::kUtf16LittleEndian || decoded.Encoding() == TextEncoding::kUtf16BigEndian) {
    return false;
  }
  return text.substr(0, text.find('\n')).find('\0') == std::string::npos;
}

}  // namespace zeli::fuzz
