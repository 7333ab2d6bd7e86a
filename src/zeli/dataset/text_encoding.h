// Data set files as their writers save them: UTF-8 with or without a byte-order mark, and UTF-16
// with one (Excel's "Unicode Text", PowerShell 5.1's redirection). The readers take UTF-8 alone;
// this turns the file into UTF-8 as it is read, and refuses, with the way out, the files whose
// text can't be told (UTF-16 without a byte-order mark, UTF-32, a Windows code page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/data_set_layout.h"
#include "zeli/dataset/non_text_file.h"

namespace zeli {

// Raw bytes requested from the file per read.
inline constexpr size_t kDecodedBlockBytes = size_t{1} << 20;
// How much of line 1 is looked at before the reading starts: more than any header's names need
// to show their encoding, little enough to hold whatever the file is.
inline constexpr size_t kLineOneLookBytes = size_t{1} << 20;

// Whether the reader takes line 1's names. A line 1 in a Windows code page only spoils names, so
// it is refused only where names are read; the dialogue's reader discards line 1.
enum class HeaderUse : uint8_t { kNamesRead, kDiscarded };

class DecodingBuffer;


// The file's text as UTF-8, without a byte-order mark. The first bytes are looked at on
// construction; the rest is decoded as the reader asks for it, one block at a time.
class DecodedInput {
 public:
  // `raw` is the file opened in binary mode, read from where it stands; `fileName` is used only
  // in messages. `blockBytes` (at least 1) is how much is read from `raw` at a time.
  DecodedInput(std::istream& raw, const std::string& fileName, HeaderUse headerUse = HeaderUse::kNamesRead,
               size_t blockBytes = kDecodedBlockBytes);
  ~DecodedInput();
  DecodedInput(const DecodedInput&) = delete;
  DecodedInput& operator=(const DecodedInput&) = delete;

  // How the file is written; kUtf8 when it can't be read.
  TextEncoding Encoding() const;
  // Why the file's text can't be read, with how to save it as UTF-8; the reading ends there.
  const std::optional<DataSetError>& Error() const { return error_; }
  // UTF-8 text. A read error of `raw` sets badbit. When `raw` can tell its position, the stream
  // can seek back to a position it told (tellg and seekg), as the reader that reads twice does.
  std::istream& Stream() { return stream_; }

 private:
  std::unique_ptr<DecodingBuffer> buffer_;
  std::istream stream_;
  std::optional<DataSetError> error_;
};

}  // namespace zeli
