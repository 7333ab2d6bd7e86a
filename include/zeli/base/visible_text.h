// Showing bytes from files and answers in messages: one readable line whatever they hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeli {

// Appends at most `maxBytes` bytes of [p, end) so that the message stays one readable line
// whatever the bytes are: control bytes, bidirectional controls, quotes and bytes that are not
// UTF-8 are escaped (\xNN, \t, \", ...). A cut is marked with "...".
void AppendVisible(std::string& out, const char* p, const char* end, size_t maxBytes);

// The same, between double quotes: how messages show what was typed or found.
std::string QuoteVisible(std::string_view text, size_t maxBytes);

// A file's name or path between double quotes, as QuoteVisible shows it but with each backslash
// as it is: Windows separates folders with it, and a doubled one would misspell the path that
// the user typed or must look for. Every message that names a file shows it this way.
std::string QuotePath(std::string_view path, size_t maxBytes);

// A whole message made safe for a terminal by the same rule: C0 controls, DEL, C1 controls
// (U+0080-U+009F), and so every escape sequence, the bidirectional controls that reorder what
// follows them (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C), line breaks (a value could forge a line) and
// bytes that are not UTF-8 are escaped; quotes and backslashes stay, as the message's own. For a
// one-line message that other code words around what it was given (a parser's, say).
std::string VisibleMessage(std::string_view message);

}  // namespace zeli
