// Writing text as UTF-8, zeli's one encoding inside: for whatever turns another encoding into it.
#pragma once

#include <string>

namespace zeli {

// Appends `code` (a Unicode scalar value) to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// `c` in lower case when it is an ASCII letter; any other byte, a byte of a multi-byte character
// included, as it is. For words matched in any case whatever the locale.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace zeli
