// Writing text as UTF-8, zeli's one encoding inside: for whatever turns another encoding into it.
#pragma once

#include <string>

namespace zeli {

// Appends `code` (a Unicode scalar value) to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace zeli
