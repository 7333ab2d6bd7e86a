// Files that are no text at all (compressed files, workbooks, images, documents), told from their
// first bytes, so that every front names them as what they are, with the way to a table of text,
// rather than as text in a Windows code page that saving as UTF-8 would not mend.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zeli {

// A file that is no text at all, told from its first bytes: what it is ("a gzip-compressed
// file", "an Excel workbook (xlsx)") and how to make a table of text of it, a sentence.
struct NonTextFile {
  std::string kind;
  std::string way;
};

// Bytes looked at to tell what a file that is no text is: a workbook's parts are named in its
// first kilobytes.
inline constexpr size_t kNonTextLookBytes = size_t{1} << 16;

// `start` is the file's first bytes (up to kNonTextLookBytes), `text` the part of them that would
// be text in a data set (line 1, or the page's first kilobytes): control bytes there, other than
// blanks and line ends, make the file no text. Nothing for a file that may be text, UTF-16 and
// UTF-32 included.
std::optional<NonTextFile> RecognizeNonText(std::string_view start, std::string_view text);

}  // namespace zeli
