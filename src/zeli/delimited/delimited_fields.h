// A delimited file split into fields, one block of the stream at a time: fields may stand in
// double quotes (RFC 4180: the delimiter, line breaks and "" for a quote inside them), and a
// field is always whole in memory when it is handed out, however many blocks it spans.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace zeli::delimited {

enum class FieldEnd : uint8_t { kDelimiter, kLine, kFile };

struct Field {
  std::string_view text;        // without its quotes, "" read as "; not trimmed
  std::string_view afterQuote;  // what follows the closing quote before the field's end, if anything
  int64_t line = 0;             // where the field begins
  FieldEnd end = FieldEnd::kFile;
  bool quoted = false;
  bool unclosed = false;        // its opening quote is never closed: it runs to the end of the file
};

class FieldReader {
 public:
  FieldReader(std::istream& stream, size_t blockBytes, char delimiter);

  // The delimiter of the fields from here on.
  void SetDelimiter(char delimiter);
  // The delimiter that line 1 (from here, at most `mostBytes` of it) holds most of outside quotes:
  // ',', ';' or a tab; ',' when it holds none of them. Without `commaAllowed` (',' is the decimal
  // mark) ';' or a tab, and ',' only when line 1 holds neither. Where line 1 holds as many of two
  // of them, the next line settles it when it holds as many of exactly one of those as line 1
  // does; else `tied` holds them (the delimiter is then the first, in the order above) and
  // `tiedCount` how many of each line 1 holds. Reads ahead without consuming.
  struct DelimiterGuess {
    char delimiter = ',';
    std::string tied;
    size_t tiedCount = 0;
  };
  DelimiterGuess DetectDelimiter(size_t mostBytes, bool commaAllowed = true);

  // Drops a UTF-8 byte-order mark at the start of the file.
  void SkipByteOrderMark();
  // True when no byte is left.
  bool AtFileEnd();
  // Skips the lines ahead that hold only white space. False at the end of the file.
  bool SkipBlankLines();
  // Skips the lines ahead that start with '#', and the blank lines among and after them once one
  // was seen. Returns the comment lines skipped (0 when the next line is no comment); the last
  // one's text, without its line feed, is kept in `lastComment` and its line in `lastLine`.
  int64_t SkipCommentLines(std::string& lastComment, int64_t& lastLine);
  // Reads the field that begins here. Its views stay valid until the next call.
  void Next(Field& field);
  // Frees the room a long field took once it is no longer handed out (the views of the last
  // field become invalid).
  void GiveBackRoom();

  int64_t Line() const { return line_; }
  bool ReadFailed() const { return readFailed_; }

 private:
  // Moves the bytes from `pos_` on to the front of the buffer and appends the next block, so
  // that offsets from `pos_` stay valid. False when no byte was added.
  bool Refill();
  static char Likeliest(const std::array<size_t, 3>& counts, const std::array<char, 3>& candidates);
  void ReadQuoted(Field& field, size_t contentStart);
  // Adds the ',', ';' and tabs outside quotes of the line from `offset` (from `pos_`), up to the
  // offset `limit`, to `counts`; returns the offset where it stopped (its line feed, if any).
  size_t CountDelimiters(size_t offset, size_t limit, std::array<size_t, 3>& counts);
  // Offset from `pos_` of the first byte at or after `offset` that ends an unquoted field.
  size_t FindStop(size_t offset);
  // Offset from `pos_` of the first byte at or after `offset` that is not blank.
  size_t SkipBlanks(size_t offset);
  // The field's stop byte is at offset `stop` from `pos_` (or the end of the file there).
  void Finish(Field& field, size_t stop);

  std::istream& stream_;
  size_t blockBytes_;
  char delimiter_;
  std::array<bool, 256> stops_{};      // the delimiter and the line feed
  std::array<bool, 256> blanks_{};     // white space before and after a field's text, but not the delimiter
  std::array<bool, 256> lineBlanks_{};  // what a blank line may hold
  std::vector<char> buffer_;
  size_t pos_ = 0;  // first byte not yet handed out
  size_t end_ = 0;  // end of the bytes read
  bool streamEnded_ = false;
  bool readFailed_ = false;
  int64_t line_ = 1;
  std::string unescaped_;  // a quoted field that holds "" as its text
};

}  // namespace zeli::delimited
