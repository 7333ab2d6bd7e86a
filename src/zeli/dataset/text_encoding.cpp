#include "zeli/dataset/text_encoding.h"

#include <algorithm>
#include <array>
#include <ios>
#include <streambuf>
#include <string_view>

#include "zeli/base/utf8.h"
#include "zeli/base/visible_text.h"

namespace zeli {

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

namespace {

// Of a word in line 1, in a message.
constexpr size_t kShownWordBytes = 40;
constexpr char32_t kReplacement = 0xFFFD;

inline unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

inline bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Appends the UTF-8 of the UTF-16 units in `bytes`; returns how many bytes were used. A unit or
// pair cut by the end of `bytes` is left for the next block unless `atEnd`: then it, like an
// unpaired surrogate, becomes U+FFFD, so that the text stays UTF-8 whatever the file holds.
size_t DecodeUtf16(std::string_view bytes, bool bigEndian, bool atEnd, std::string& out) {
  const auto unitAt = [&](size_t at) -> char32_t {
    const char32_t first = Byte(bytes[at]), second = Byte(bytes[at + 1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  };
  size_t at = 0;
  while (at + 2 <= bytes.size()) {
    const char32_t unit = unitAt(at);
    if (IsHighSurrogate(unit)) {
      if (at + 4 > bytes.size() && !atEnd) return at;
      if (at + 4 <= bytes.size() && IsLowSurrogate(unitAt(at + 2))) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00));
        at += 4;
        continue;
      }
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, IsLowSurrogate(unit) ? kReplacement : unit);
    }
    at += 2;
  }
  if (at < bytes.size() && atEnd) {
    AppendUtf8(out, kReplacement);  // an odd final byte
    at = bytes.size();
  }
  return at;
}

// Offset of the first byte of `text` that is no part of valid UTF-8 (overlong forms, surrogates
// and code points past U+10FFFF included); npos when there is none. A sequence cut by the end
// of `text` counts only when the text ends there.
size_t FirstInvalidUtf8(std::string_view text, bool textGoesOn) {
  size_t at = 0;
  while (at < text.size()) {
    const unsigned char lead = Byte(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return at;
    }
    for (size_t k = 1; k < length; ++k) {
      if (at + k == text.size()) return textGoesOn ? std::string_view::npos : at;
      const unsigned char next = Byte(text[at + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return at;
    }
    at += length;
  }
  return std::string_view::npos;
}

// Windows-1252's characters for 0x80 to 0x9F (0 where it has none); from 0xA0 on it is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string FromWindows1252(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const unsigned char byte = Byte(c);
    if (byte >= 0x80 && byte < 0xA0) {
      const char16_t code = kWindows1252High[byte - 0x80];
      AppendUtf8(text, code == 0 ? kReplacement : code);
    } else {
      AppendUtf8(text, byte);
    }
  }
  return text;
}

// The name in line 1 around offset `at`: up to the delimiters, quotes and line ends either side.
std::string_view WordAround(std::string_view line, size_t at) {
  const auto parts = [](char c) { return c == ',' || c == ';' || c == '\t' || c == '|' || c == '"' || c == '\r'; };
  size_t begin = at, end = at;
  while (begin > 0 && at - begin < kShownWordBytes && !parts(line[begin - 1])) --begin;
  while (end < line.size() && end - at < kShownWordBytes && !parts(line[end])) ++end;
  return line.substr(begin, end - begin);
}

// Text saved as UTF-16 or UTF-32 without a byte-order mark, as far as line 1 tells: ASCII
// names then hold NUL bytes at one place of every pair or four bytes, and no text does otherwise.
enum class NulPattern : uint8_t { kNone, kUtf16, kUtf32 };

NulPattern NulPatternOf(std::string_view line) {
  std::array<size_t, 4> nuls{};
  const size_t groups = line.size() / 4;
  for (size_t k = 0; k < line.size(); ++k) nuls[k % 4] += line[k] == '\0' && k < 4 * groups;
  if (groups > 0 && ((nuls[2] == groups && nuls[3] == groups && nuls[0] == 0) ||
                     (nuls[0] == groups && nuls[1] == groups && nuls[3] == 0))) {
    return NulPattern::kUtf32;
  }
  size_t even = 0, odd = 0;
  for (size_t k = 0; k < line.size(); ++k) (k % 2 == 0 ? even : odd) += line[k] == '\0';
  const size_t pairs = line.size() / 2;
  // Most names are ASCII, whose every other byte is NUL; the rest leave a few pairs without one.
  if ((even == 0 && odd > 0 && 2 * odd >= pairs) || (odd == 0 && even > 0 && 2 * even >= pairs)) {
    return NulPattern::kUtf16;
  }
  return NulPattern::kNone;
}

constexpr const char* kSaveAsUtf8 =
    "Save the file as UTF-8: in Excel as \"CSV UTF-8 (Comma delimited)\", in Notepad with Save As and Encoding "
    "UTF-8, in PowerShell with Out-File -Encoding utf8 or Export-Csv -Encoding UTF8.";

DataSetError LineOneError(const std::string& fileName, std::string statement) {
  return {.file = fileName,
          .line = 1,
          .field = 0,
          .column = {},
          .found = {},
          .expected = {},
          .hint = kSaveAsUtf8,
          .statement = std::move(statement),
          .remedies = {}};
}

DataSetError Utf32Error(const std::string& fileName, bool marked) {
  return LineOneError(fileName, marked ? "the file is UTF-32 text, which zeli does not read."
                                       : "the file looks like UTF-32 text (three NUL bytes to every letter of line "
                                         "1), which zeli does not read.");
}

DataSetError Utf16WithoutMarkError(const std::string& fileName) {
  return LineOneError(fileName,
                      "the file looks like UTF-16 text without a byte-order mark (a NUL byte in every other byte of "
                      "line 1); zeli reads UTF-16 only with the mark, as Excel and Notepad save it.");
}

DataSetError Windows1252Error(const std::string& fileName, std::string_view word) {
  return LineOneError(fileName, "the file is not UTF-8 text: line 1 holds " + QuoteVisible(word, kShownWordBytes) +
                                    ", which reads as " + QuoteVisible(FromWindows1252(word), 2 * kShownWordBytes) +
                                    " in Windows-1252, as Excel's \"CSV (comma delimited)\" saves it.");
}

DataSetError NonTextError(const std::string& fileName, const NonTextFile& what) {
  return {.file = fileName,
          .line = 0,
          .field = 0,
          .column = {},
          .found = {},
          .expected = {},
          .hint = what.way,
          .statement = "the file is " + what.kind + ", not a table of text.",
          .remedies = {}};
}

constexpr const char* kSaveAsCsv =
    "Save the table as CSV: in Excel or LibreOffice with Save As and \"CSV UTF-8 (Comma delimited)\", then read "
    "that file.";
constexpr const char* kUnpack = "Unpack it first (gunzip, unzip or 7-Zip), then read the file inside.";
constexpr const char* kChooseTable = "Read the data set's table of text (a CSV file) instead.";

// A zip archive as what it holds: Office and OpenDocument files name their parts near the start.
NonTextFile ZipKind(std::string_view start) {
  if (start.find("xl/") != std::string_view::npos) return {"an Excel workbook (xlsx)", kSaveAsCsv};
  if (start.find("opendocument.spreadsheet") != std::string_view::npos) {
    return {"an OpenDocument spreadsheet (ods)", kSaveAsCsv};
  }
  if (start.find("word/") != std::string_view::npos) return {"a Word document (docx)", kChooseTable};
  return {"a zip archive (an Excel workbook is one too)",
          "Unpack it first and read the CSV file inside; if it is a workbook, save it as CSV from Excel or "
          "LibreOffice."};
}

}  // namespace

std::optional<NonTextFile> RecognizeNonText(std::string_view start, std::string_view text) {
  struct Signature {
    std::string_view start;
    const char* kind;
    const char* way;
  };
  static constexpr Signature kSignatures[] = {
      {"\x89PNG", "a PNG image", kChooseTable},
      {"\xFF\xD8\xFF", "a JPEG image", kChooseTable},
      {"GIF8", "a GIF image", kChooseTable},
      {"%PDF", "a PDF document", kChooseTable},
      {"\xD0\xCF\x11\xE0", "an Excel .xls workbook or another Office file", kSaveAsCsv},
      {"\x1F\x8B", "a gzip-compressed file", kUnpack},
      {"BZh", "a bzip2-compressed file", kUnpack},
      {std::string_view("\xFD" "7zXZ\0", 6), "an xz-compressed file", kUnpack},
      {"7z\xBC\xAF\x27\x1C", "a 7-Zip archive", kUnpack},
      {"\x28\xB5\x2F\xFD", "a zstd-compressed file", kUnpack},
      {"SQLite format 3", "an SQLite database", "Export the table as CSV (sqlite3 with .mode csv), then read that file."},
      {"PAR1", "a Parquet file", "Write the table as CSV (pandas: read_parquet, then to_csv), then read that file."},
      {"\x89HDF", "an HDF5 file", "Write the table as CSV, then read that file."},
      {"\x93NUMPY", "a NumPy array file (npy)",
       "Write the array as CSV with a header line (numpy.savetxt with header= and comments=''), then read that file."},
  };
  if (start.starts_with("PK\x03\x04")) return ZipKind(start);
  for (const Signature& signature : kSignatures) {
    if (start.starts_with(signature.start)) return NonTextFile{signature.kind, signature.way};
  }
  // UTF-16 and UTF-32 hold any byte, NUL included: the reading tells those apart itself.
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF") || start.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const bool control = std::any_of(text.begin(), text.end(), [](char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f';
  });
  if (!control) return std::nullopt;
  return NonTextFile{"not text (it holds control bytes that no table of text holds)", kChooseTable};
}

// Serves the file's text as UTF-8: a UTF-8 file's bytes as they are after the byte-order mark,
// a UTF-16 file's decoded a block at a time.
class DecodingBuffer final : public std::streambuf {
 public:
  DecodingBuffer(std::istream& raw, size_t blockBytes)
      : raw_(raw), blockBytes_(std::max<size_t>(blockBytes, 1)), rawStart_(raw.tellg()) {}

  // Takes the byte-order mark off the start of the file. True for a UTF-32 mark.
  bool ReadByteOrderMark() {
    while (pending_.size() < 4 && ReadRaw(pending_, 4 - pending_.size()) > 0) {
    }
    const std::string_view start = pending_;
    if (start.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || start.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
      return true;
    }
    if (start.starts_with("\xEF\xBB\xBF")) {
      encoding_ = TextEncoding::kUtf8WithBom;
      markBytes_ = 3;
    } else if (start.starts_with("\xFF\xFE")) {
      encoding_ = TextEncoding::kUtf16LittleEndian;
      markBytes_ = 2;
    } else if (start.starts_with("\xFE\xFF")) {
      encoding_ = TextEncoding::kUtf16BigEndian;
      markBytes_ = 2;
    }
    pending_.erase(0, markBytes_);
    return false;
  }

  // Line 1 of a UTF-8 file, or its first kLineOneLookBytes, whatever the block size, so that
  // the verdict never depends on it; `goesOn` when the line is cut there.
  std::string_view LookAtLineOne(bool& goesOn) {
    size_t searched = 0;
    for (;;) {
      const std::string_view look = std::string_view(pending_).substr(0, kLineOneLookBytes);
      const size_t lineFeed = look.find('\n', searched);
      if (lineFeed != std::string_view::npos) {
        goesOn = false;
        return look.substr(0, lineFeed);
      }
      if (look.size() == kLineOneLookBytes) {
        goesOn = true;
        return look;
      }
      searched = look.size();
      if (ReadRaw(pending_, blockBytes_) == 0) {
        goesOn = false;
        return pending_;
      }
    }
  }

  // The file's first `bytes` bytes, or all of them in a shorter file, before anything is served.
  std::string_view Start(size_t bytes) {
    while (pending_.size() < bytes && ReadRaw(pending_, std::min(blockBytes_, bytes - pending_.size())) > 0) {
    }
    return std::string_view(pending_).substr(0, bytes);
  }

  TextEncoding Encoding() const { return encoding_; }
  bool ReadFailed() const { return rawFailed_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    before_ += egptr() - eback();
    const bool more = IsUtf16() ? DecodeNextBlock() : PassNextBlock();
    setg(out_.data(), out_.data(), out_.data() + (more ? out_.size() : 0));
    if (!more) {
      // The istream that reads turns this into badbit, as it does for a file's own read error.
      if (rawFailed_) throw std::ios_base::failure("a read error in the data set file");
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override {
    if (direction == std::ios_base::cur) return seekpos(pos_type(Position() + offset), which);
    if (direction == std::ios_base::beg) return seekpos(pos_type(offset), which);
    return Refused();
  }

  // UTF-8 text seeks in the file itself; UTF-16 text is decoded again from the start up to the
  // position, as the reader that reads twice seeks only back to the start.
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
    const off_type target = position;
    if (!(which & std::ios_base::in) || rawStart_ == pos_type(off_type(-1)) || target < 0) return Refused();
    if (target >= before_ && target <= before_ + (egptr() - eback())) {
      setg(eback(), eback() + (target - before_), egptr());
      return position;
    }
    const off_type skipped = IsUtf16() ? 0 : target;
    raw_.clear();
    if (!raw_.seekg(rawStart_ + off_type(markBytes_) + skipped)) return Refused();
    pending_.clear();
    out_.clear();
    setg(out_.data(), out_.data(), out_.data());
    before_ = skipped;
    rawEnded_ = false;
    rawFailed_ = false;
    while (Position() < target) {
      if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) return Refused();
      setg(eback(), gptr() + std::min<off_type>(egptr() - gptr(), target - Position()), egptr());
    }
    return position;
  }

 private:
  bool IsUtf16() const {
    return encoding_ == TextEncoding::kUtf16LittleEndian || encoding_ == TextEncoding::kUtf16BigEndian;
  }

  static pos_type Refused() { return pos_type(off_type(-1)); }

  off_type Position() const { return before_ + (gptr() - eback()); }

  // Appends up to `bytes` bytes of the file to `into`; how many came.
  size_t ReadRaw(std::string& into, size_t bytes) {
    if (rawEnded_) return 0;
    const size_t had = into.size();
    into.resize(had + bytes);
    raw_.read(into.data() + had, static_cast<std::streamsize>(bytes));
    const size_t got = static_cast<size_t>(raw_.gcount());
    into.resize(had + got);
    if (raw_.bad()) {
      rawFailed_ = true;
      rawEnded_ = true;
    } else if (got < bytes) {
      rawEnded_ = true;
    }
    return got;
  }

  // The bytes looked at first, then the file's as they come.
  bool PassNextBlock() {
    out_.clear();
    if (!pending_.empty()) {
      out_.swap(pending_);
      return true;
    }
    return ReadRaw(out_, blockBytes_) > 0;
  }

  bool DecodeNextBlock() {
    out_.clear();
    while (out_.empty()) {
      ReadRaw(pending_, blockBytes_);
      const size_t used = DecodeUtf16(pending_, encoding_ == TextEncoding::kUtf16BigEndian, rawEnded_, out_);
      pending_.erase(0, used);  // at most a cut pair is left
      if (rawEnded_) break;
    }
    return !out_.empty();
  }

  std::istream& raw_;
  const size_t blockBytes_;
  const pos_type rawStart_;  // -1 when the file can't tell where it stands: no seeking then
  TextEncoding encoding_ = TextEncoding::kUtf8;
  size_t markBytes_ = 0;
  std::string pending_;  // bytes of the file read but not yet served or decoded
  std::string out_;      // the text being served
  off_type before_ = 0;  // bytes of text served before `out_`
  bool rawEnded_ = false;
  bool rawFailed_ = false;
};

DecodedInput::DecodedInput(std::istream& raw, const std::string& fileName, HeaderUse headerUse, size_t blockBytes)
    : buffer_(std::make_unique<DecodingBuffer>(raw, blockBytes)), stream_(buffer_.get()) {
  // A compressed file, a workbook or an image would read as text in a Windows code page; named as
  // what it is, with the way to a table of text. The dialogue's reading is left as it was.
  if (headerUse == HeaderUse::kNamesRead) {
    const std::string_view start = buffer_->Start(kNonTextLookBytes);
    if (buffer_->ReadFailed()) return;
    const std::string_view lineOne = start.substr(0, start.find('\n'));
    if (const std::optional<NonTextFile> what = RecognizeNonText(start, lineOne)) {
      error_ = NonTextError(fileName, *what);
      return;
    }
  }
  const bool utf32 = buffer_->ReadByteOrderMark();
  // Bytes cut short by a read error tell nothing of the encoding: the reader reports the error.
  if (buffer_->ReadFailed()) return;
  if (utf32) {
    error_ = Utf32Error(fileName, true);
    return;
  }
  if (Encoding() == TextEncoding::kUtf16LittleEndian || Encoding() == TextEncoding::kUtf16BigEndian) return;
  bool goesOn = false;
  const std::string_view line = buffer_->LookAtLineOne(goesOn);
  if (buffer_->ReadFailed()) return;
  switch (NulPatternOf(line)) {
    case NulPattern::kUtf32: error_ = Utf32Error(fileName, false); return;
    case NulPattern::kUtf16: error_ = Utf16WithoutMarkError(fileName); return;
    case NulPattern::kNone: break;
  }
  if (headerUse == HeaderUse::kNamesRead) {
    if (const size_t at = FirstInvalidUtf8(line, goesOn); at != std::string_view::npos) {
      error_ = Windows1252Error(fileName, WordAround(line, at));
    }
  }
}

DecodedInput::~DecodedInput() = default;

TextEncoding DecodedInput::Encoding() const { return error_ ? TextEncoding::kUtf8 : buffer_->Encoding(); }

}  // namespace zeli
