#include "dataset/compound_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "dataset/compound_table_internal.h"
#include "dataset/number_syntax.h"
#include "dataset/visible_text.h"

namespace zeli {

namespace {

// What a byte can be in a data set file: white space, part of a number, or anything else
// (which serves as a separator between two numbers of a record).
enum ByteClass : uint8_t { kOther = 0, kWhite = 1, kNumber = 2 };

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (IsWhiteSpace(static_cast<char>(c))) {
      classes[c] = kWhite;
    } else if (IsNumberCharacter(static_cast<char>(c))) {
      classes[c] = kNumber;
    }
  }
  return classes;
}

constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

inline uint8_t ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

// Which separators a line uses: both ',' and ';' on one line point at decimal commas.
constexpr unsigned kComma = 1, kSemicolon = 2;

inline unsigned KindOf(char c) { return c == ',' ? kComma : c == ';' ? kSemicolon : 0u; }

// Line 1 is only kept for the column names in messages: up to the name after the last column,
// and within a length that grows with the columns, so that a whole file that reads as one line
// isn't kept.
constexpr size_t kHeaderKeptBytes = size_t{4} << 20;
constexpr size_t kHeaderKeptBytesPerColumn = 64;
// Bytes of the file quoted in a message, and of a column name.
constexpr size_t kExcerptBytes = 24;
constexpr size_t kNameBytes = 40;
constexpr size_t kFileNameBytes = 256;

// The data set file, read one block at a time. Bytes before `next` are consumed; the bytes from
// `next` to `end` are kept across reads, so a number that straddles two blocks is whole again.
struct BlockInput {
  std::istream& stream;
  size_t blockBytes;
  std::vector<char> buffer;
  const char* next = nullptr;     // first byte not yet consumed
  const char* safeEnd = nullptr;  // a number that begins before here also ends before here
  const char* end = nullptr;      // end of the bytes read so far
  bool streamEnded = false;       // no more bytes will come
  bool readFailed = false;        // ... because the stream reported an error, not the end of the file
};

// Moves the unconsumed bytes to the front of the buffer and appends the next block.
void ReadBlock(BlockInput& in) {
  if (in.streamEnded) return;
  const size_t kept = static_cast<size_t>(in.end - in.next);
  const size_t keptOffset = kept == 0 ? 0 : static_cast<size_t>(in.next - in.buffer.data());
  // Kept bytes before the old `safeEnd` stay safe; those after it are number characters only.
  const size_t keptSafe = kept == 0 || in.safeEnd < in.next ? 0 : static_cast<size_t>(in.safeEnd - in.next);
  if (in.buffer.size() < kept + in.blockBytes) {
    // Grows only for a run of number characters longer than a block.
    in.buffer.resize(std::max(kept + in.blockBytes, 2 * in.buffer.size()));
  }
  char* data = in.buffer.data();
  if (keptOffset > 0) std::memmove(data, data + keptOffset, kept);
  in.stream.read(data + kept, static_cast<std::streamsize>(in.blockBytes));
  const size_t got = static_cast<size_t>(in.stream.gcount());
  if (in.stream.bad()) {
    in.readFailed = true;
    in.streamEnded = true;
  } else if (got < in.blockBytes) {
    in.streamEnded = true;
  }
  in.next = data;
  in.end = data + kept + got;
  if (in.streamEnded) {
    in.safeEnd = in.end;
    return;
  }
  // A number can't run past a byte that is not a number character, so every number that
  // begins before the last such byte ends within the bytes read. Only the new bytes are
  // searched, so that a number longer than many blocks is still read in linear time.
  const char* p = in.end;
  while (p != data + kept && ClassOf(p[-1]) == kNumber) --p;
  in.safeEnd = p != data + kept ? p : data + keptSafe;
}

// Makes at least one byte available before `safeEnd`. False at the end of the file.
bool FillSafe(BlockInput& in) {
  while (in.next == in.safeEnd) {
    if (in.streamEnded) return false;
    ReadBlock(in);
  }
  return true;
}

// Makes at least `bytes` bytes available from `next` on, or all that remain. For messages only.
void LookAhead(BlockInput& in, size_t bytes) {
  while (static_cast<size_t>(in.end - in.next) < bytes && !in.streamEnded) ReadBlock(in);
}

struct Reading {
  BlockInput in;
  const std::string& fileName;
  int64_t compoundCount;
  int64_t descriptorCount;
  int64_t columns;
  std::string header;            // the start of line 1, without its line feed
  bool headerCut = false;        // ... and line 1 goes on after it
  int64_t headerSeparators = 0;  // column separators in `header`
  bool headerHasCarriageReturn = false;
  int64_t line = 1;              // line of `in.next`, counting the header as line 1
  int64_t recordStartLine = 0;   // line of the first number of the record being read
  unsigned separatorKinds = 0;   // separators seen in the record being read
};

// ---------------------------------------------------------------------------------------------
// Messages

// The text found at `next`: up to the next white space or the next ',' or ';' (the first byte
// is always shown), with a few bytes more to tell a long word from a short one.
std::string FoundAtNext(Reading& r) {
  LookAhead(r.in, kExcerptBytes + 1);
  const char* p = r.in.next;
  const char* limit = p + std::min(static_cast<size_t>(r.in.end - p), kExcerptBytes + 1);
  const char* stop = p;
  if (stop == r.in.end) return "the end of the file";
  do {
    ++stop;
  } while (stop < limit && ClassOf(*stop) != kWhite && *stop != ',' && *stop != ';');
  return QuoteVisible({p, static_cast<size_t>(stop - p)}, kExcerptBytes);
}

bool IsWholeNumber(const std::string& text) {
  float value = 0.0f;
  const char* stop = nullptr;
  return ScanNumber(text.data(), text.data() + text.size(), value, stop) == NumberScan::Ok &&
         stop == text.data() + text.size();
}

// The header's name of column `field` (1-based): line 1 split at ',', ';' and tabs, trimmed of
// white space, a byte-order mark and surrounding quotes. Empty when there is none, and when
// line 1 holds a number there rather than a name.
std::string ColumnName(const Reading& r, int64_t field) {
  const std::string& header = r.header;
  size_t begin = 0;
  for (int64_t k = 1;; ++k) {
    size_t end = header.find_first_of(",;\t", begin);
    const bool last = end == std::string::npos;
    if (last) end = header.size();
    if (k == field) {
      if (last && r.headerCut) return {};  // the name may go on past the cut
      std::string name = header.substr(begin, end - begin);
      if (begin == 0 && name.compare(0, 3, "\xEF\xBB\xBF") == 0) name.erase(0, 3);
      const auto notWhite = [](char c) { return !IsWhiteSpace(c); };
      name.erase(name.begin(), std::find_if(name.begin(), name.end(), notWhite));
      name.erase(std::find_if(name.rbegin(), name.rend(), notWhite).base(), name.end());
      if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
        name = name.substr(1, name.size() - 2);
      }
      if (name.empty() || IsWholeNumber(name)) return {};
      std::string visible;
      AppendVisible(visible, name.data(), name.data() + name.size(), kNameBytes);
      return visible;
    }
    if (last) return {};
    begin = end + 1;
  }
}

// "zeli: error in data set file "f.csv"": the name as typed, but safe to print.
std::string MessageStart(const std::string& fileName) {
  return "zeli: error in data set file " + QuoteVisible(fileName, kFileNameBytes);
}

// "zeli: error in data set file "f.csv", line 7, field 3 (MaxEStateIndex): found X, expected Y."
// followed by the hint on a line of its own. Field 0 leaves the field out.
std::string Message(const Reading& r, int64_t line, int64_t field, const std::string& found,
                    const std::string& expected, const std::string& hint) {
  std::string text = MessageStart(r.fileName) + ", line " + std::to_string(line);
  if (field > 0) {
    text += ", field " + std::to_string(field);
    const std::string name = ColumnName(r, field);
    if (!name.empty()) text += " (" + name + ")";
  }
  text += ": found " + found + ", expected " + expected + ".";
  if (!hint.empty()) text += "\n" + hint;
  return text;
}

std::string Plural(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "a record holds 169: the compound number, the activity and 167 descriptors"
std::string RecordShape(const Reading& r) {
  std::string text = "a record holds " + std::to_string(r.columns) + ": the compound number";
  if (r.descriptorCount == 0) return text + " and the activity";
  return text + ", the activity and " + Plural(r.descriptorCount, "descriptor", "descriptors");
}

// Said when a record holds fewer numbers than the counts ask for: `numbers` were read and the
// last of them stands on line `line`.
std::string ShortRecordHint(const Reading& r, int64_t numbers, int64_t line) {
  const std::string where = r.recordStartLine == line
                                ? "Line " + std::to_string(line)
                                : "The record on lines " + std::to_string(r.recordStartLine) + " to " +
                                      std::to_string(line);
  return where + " holds " + Plural(numbers, "number", "numbers") + "; " + RecordShape(r) +
         "; check the no. of descriptors you typed.";
}

// Said when a character that can be part of a number stands where a separator belongs.
std::string NumberCharacterHint(char c) {
  if (c == '.') return "A number holds at most one decimal point.";
  if (c == '+' || c == '-') {
    return std::string("'") + c + "' can't separate two numbers, since it could begin one; use a comma.";
  }
  if (c == 'e' || c == 'E') return "An exponent ends with its digits; 'e' and 'E' can't separate two numbers.";
  return {};
}

std::string TooManyRecordsHint(const Reading& r, int64_t moreLines, bool looksLikeRecords) {
  const std::string last = "record " + std::to_string(r.compoundCount);
  if (looksLikeRecords) {
    return "The file holds more records than the " + std::to_string(r.compoundCount) + " typed: " +
           Plural(moreLines, "more non-blank line follows", "more non-blank lines follow") + " " + last +
           ", " + std::to_string(r.compoundCount + moreLines) +
           " records in all; check the no. of compounds you typed.";
  }
  return "Only white space may follow the last record; the file goes on with " +
         Plural(moreLines, "non-blank line", "non-blank lines") + " after " + last + ".";
}

// ---------------------------------------------------------------------------------------------
// Reading

// Skips white space, counting line feeds. False at the end of the file.
inline bool SkipWhiteSpace(Reading& r) {
  for (;;) {
    const char* p = r.in.next;
    const char* const stop = r.in.safeEnd;
    int64_t lineFeeds = 0;
    while (p != stop && ClassOf(*p) == kWhite) {
      lineFeeds += *p == '\n';
      ++p;
    }
    r.in.next = p;
    r.line += lineFeeds;
    if (p != stop) return true;
    if (!FillSafe(r.in)) return false;
  }
}

// Skips white space up to the end of the line. False at the line feed or the end of the file.
bool SkipBlanks(Reading& r) {
  for (;;) {
    while (r.in.next != r.in.safeEnd && ClassOf(*r.in.next) == kWhite && *r.in.next != '\n') ++r.in.next;
    if (r.in.next != r.in.safeEnd) return *r.in.next != '\n';
    if (!FillSafe(r.in)) return false;
  }
}

// Discards line 1, keeping its start for the column names.
void ReadHeader(Reading& r, bool& foundLineFeed, bool& fileEmpty) {
  foundLineFeed = false;
  fileEmpty = true;
  for (;;) {
    if (r.in.next == r.in.end) {
      if (r.in.streamEnded) return;
      ReadBlock(r.in);
      continue;
    }
    fileEmpty = false;
    const size_t available = static_cast<size_t>(r.in.end - r.in.next);
    const char* lineFeed = static_cast<const char*>(std::memchr(r.in.next, '\n', available));
    const char* stop = lineFeed != nullptr ? lineFeed : r.in.end;
    const size_t length = static_cast<size_t>(stop - r.in.next);
    if (std::memchr(r.in.next, '\r', length) != nullptr) r.headerHasCarriageReturn = true;
    if (!r.headerCut) {
      const size_t limit = kHeaderKeptBytes + kHeaderKeptBytesPerColumn * static_cast<size_t>(r.columns + 1);
      const char* keepEnd = r.in.next;
      const char* const keepLimit = r.in.next + std::min(length, limit - r.header.size());
      while (keepEnd != keepLimit && r.headerSeparators <= r.columns) {
        const char c = *keepEnd++;
        r.headerSeparators += c == ',' || c == ';' || c == '\t';
      }
      r.header.append(r.in.next, keepEnd);
      r.headerCut = keepEnd != stop;
    }
    if (lineFeed != nullptr) {
      r.in.next = lineFeed + 1;
      r.line = 2;
      foundLineFeed = true;
      return;
    }
    r.in.next = r.in.end;
  }
}

std::string NoLineBreakAfterHeader(Reading& r, bool fileEmpty) {
  const std::string expected = "a line break after the header line and then " +
                               Plural(r.compoundCount, "record", "records");
  if (fileEmpty) return Message(r, 1, 0, "the end of the file", "a header line and then " +
                                Plural(r.compoundCount, "record", "records"), "The file is empty.");
  if (r.headerHasCarriageReturn) {
    return Message(r, 1, 0, "the end of the file", expected,
                   "The file's lines end in a carriage return alone (old Mac line ends), so the whole file "
                   "reads as its header line; save it with Windows (CR LF) or Unix (LF) line ends.");
  }
  return Message(r, 1, 0, "the end of the file", expected,
                 "The file holds one line only, and line 1 is always skipped as the header.");
}

// The end of the file where record `record` (0-based) should begin.
std::string TooFewRecords(Reading& r, int64_t record) {
  const std::string typed = std::to_string(r.compoundCount) + " were typed";
  const std::string hint =
      record == 0 ? "The file holds no records after the header; " + typed + "."
                  : "The file ends after " + Plural(record, "record", "records") + "; " + typed +
                        ": check the no. of compounds you typed.";
  return Message(r, r.line, 0, "the end of the file",
                 "record " + std::to_string(record + 1) + " of " + std::to_string(r.compoundCount), hint);
}

// A separator is due before field `field` (0-based) but the record ends: at the end of the file,
// at the end of its line, or where white space alone stands between two numbers.
std::string MissingSeparator(Reading& r, int64_t field, int64_t lastNumberLine, bool whiteSpaceSkipped) {
  const std::string expected = "a separator (such as \",\") and then field " + std::to_string(field + 1);
  if (r.in.next == r.in.end) {
    return Message(r, lastNumberLine, field + 1, "the end of the file", expected,
                   ShortRecordHint(r, field, lastNumberLine));
  }
  if (r.line != lastNumberLine) {
    return Message(r, lastNumberLine, field + 1, "the end of the line", expected,
                   ShortRecordHint(r, field, lastNumberLine));
  }
  const char c = *r.in.next;
  const std::string found = FoundAtNext(r);
  if (whiteSpaceSkipped) {
    return Message(r, r.line, field + 1, found + " after white space", "a separator (such as \",\") before it",
                   "The numbers are separated by blanks or tabs only; a comma or a semicolon is needed "
                   "between every two numbers of a record.");
  }
  return Message(r, r.line, field + 1, found + " right after field " + std::to_string(field),
                 "a separator (such as \",\")", NumberCharacterHint(c));
}

// The end of the file right after a separator, where field `field` (0-based) should begin.
std::string EndAfterSeparator(Reading& r, int64_t field) {
  return Message(r, r.line, field + 1, "the end of the file", "a number",
                 "The file ends after a separator in its last record, which holds " +
                     Plural(field, "number", "numbers") + "; " + RecordShape(r) + ".");
}

// Field `field` (0-based) at `next` is not a number.
std::string BadNumber(Reading& r, int64_t field, NumberScan scan) {
  const char c = *r.in.next;
  // An empty field shows as the separator that ends it.
  const std::string found = c == ',' || c == ';' ? QuoteVisible({r.in.next, 1}, kExcerptBytes) : FoundAtNext(r);
  std::string expected = "a number";
  std::string hint;
  if (scan == NumberScan::TooLarge) {
    expected = "a number within the single-precision range";
    hint = "Numbers may not exceed about 3.4e38 in magnitude (the single-precision limit).";
  } else if (scan == NumberScan::MissingExponentDigits) {
    hint = "An exponent needs at least one digit after 'e' or 'E' and its sign, as in 1e-5.";
  } else if (c == '"' || c == '\'') {
    hint = "Numbers must not stand in quotes.";
  } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    hint = "Every field must hold a number written with digits; words such as NA, nan or inf are not numbers.";
  } else if (c == ',' || c == ';' || c == '|' || c == ':') {
    hint = field == 0 ? "The record begins with a separator: its compound number is missing."
                      : "Field " + std::to_string(field + 1) + " is empty: every field must hold a number.";
  } else if (ClassOf(c) == kOther) {
    hint = "Every field must hold a number written with digits.";
  }
  return Message(r, r.line, field + 1, found, expected, hint);
}

// What a line holds after a record's last number and the separator that follows it.
struct LineRest {
  bool blank = true;      // nothing but white space up to the end of the line: a trailing separator
  bool numbers = true;    // only separators and numbers, as in a record
  int64_t count = 0;      // numbers counted
  unsigned kinds = 0;     // separators met
};

// Reads on from the separator at `next` to the end of its line.
LineRest ReadRestOfLine(Reading& r) {
  LineRest rest;
  rest.kinds |= KindOf(*r.in.next);
  ++r.in.next;
  bool numberDue = true;
  while (SkipBlanks(r)) {
    rest.blank = false;
    if (numberDue) {
      float value = 0.0f;
      const char* stop = nullptr;
      if (ScanNumber(r.in.next, r.in.safeEnd, value, stop) != NumberScan::Ok) {
        rest.numbers = false;
        return rest;
      }
      r.in.next = stop;
      ++rest.count;
    } else {
      if (ClassOf(*r.in.next) != kOther) {
        rest.numbers = false;
        return rest;
      }
      rest.kinds |= KindOf(*r.in.next);
      ++r.in.next;
    }
    numberDue = !numberDue;
  }
  if (numberDue && !rest.blank) rest.numbers = false;  // the line ends with a separator
  return rest;
}

// After the last number of record `record` stands `next`, which is not white space.
std::string RecordGoesOn(Reading& r) {
  const int64_t lastField = r.columns;
  const char c = *r.in.next;
  const std::string found = FoundAtNext(r);
  const std::string expected = "the end of the record (a line break) after its " + std::to_string(lastField) +
                               " numbers";
  if (ClassOf(c) == kNumber) {
    return Message(r, r.line, lastField, found + " right after field " + std::to_string(lastField), expected,
                   NumberCharacterHint(c));
  }
  const int64_t line = r.line;
  const LineRest rest = ReadRestOfLine(r);
  if (rest.blank) {
    return Message(r, line, lastField, found + " after the record's last number", expected,
                   "A separator follows the last number of the record (a trailing separator); remove it.");
  }
  const unsigned kinds = r.separatorKinds | rest.kinds;
  std::string hint;
  if (r.recordStartLine != line) {
    hint = "The record that begins on line " + std::to_string(r.recordStartLine) + " goes on after its " +
           std::to_string(lastField) + " numbers; check the no. of descriptors you typed.";
  } else if (rest.numbers) {
    hint = "Line " + std::to_string(line) + " holds " + std::to_string(lastField + rest.count) + " numbers; " +
           RecordShape(r) + "; check the no. of descriptors you typed.";
  } else {
    hint = "Line " + std::to_string(line) + " goes on after the record's " + std::to_string(lastField) +
           " numbers; " + RecordShape(r) + ".";
  }
  if (kinds == (kComma | kSemicolon)) {
    hint = "Line " + std::to_string(line) +
           " holds both ',' and ';': use '.' as the decimal mark (6.5, not 6,5). " + hint;
  }
  return Message(r, line, lastField + 1, found + " after the record's last number", expected, hint);
}

// Counts the lines from `next` to the end of the file that hold more than white space.
int64_t CountNonBlankLines(Reading& r) {
  int64_t count = 0;
  bool lineHasText = false;
  for (;;) {
    for (const char* p = r.in.next; p != r.in.end; ++p) {
      if (*p == '\n') {
        count += lineHasText;
        lineHasText = false;
      } else if (ClassOf(*p) != kWhite) {
        lineHasText = true;
      }
    }
    r.in.next = r.in.end;
    if (r.in.streamEnded) break;
    ReadBlock(r.in);
  }
  return count + lineHasText;
}

// Something other than white space follows the last record.
std::string TextAfterLastRecord(Reading& r) {
  float value = 0.0f;
  const char* stop = nullptr;
  const bool looksLikeRecords = ScanNumber(r.in.next, r.in.safeEnd, value, stop) == NumberScan::Ok;
  const int64_t line = r.line;
  const std::string found = FoundAtNext(r);
  const int64_t moreLines = CountNonBlankLines(r);
  return Message(r, line, 0, found,
                 "the end of the file after record " + std::to_string(r.compoundCount) + " (the last typed)",
                 TooManyRecordsHint(r, moreLines, looksLikeRecords));
}

std::string ReadRecords(Reading& r, float* table) {
  bool foundLineFeed = false, fileEmpty = false;
  ReadHeader(r, foundLineFeed, fileEmpty);
  if (!foundLineFeed) return NoLineBreakAfterHeader(r, fileEmpty);
  r.in.safeEnd = std::max(r.in.safeEnd, r.in.next);
  float* cell = table;
  for (int64_t record = 0; record < r.compoundCount; ++record) {
    // The white space that must part two records was checked after the previous record.
    const int64_t lastNumberLine = r.line;
    if (!SkipWhiteSpace(r)) return TooFewRecords(r, record);
    // "1,2,3 ," is told as a trailing separator, not as a record that begins with one.
    if (record > 0 && r.line == lastNumberLine && ClassOf(*r.in.next) == kOther) return RecordGoesOn(r);
    r.recordStartLine = r.line;
    r.separatorKinds = 0;
    for (int64_t field = 0; field < r.columns; ++field) {
      if (field > 0) {
        // Before the end of the file a number always ends before `safeEnd`, so `next` is readable.
        if (r.in.next == r.in.end || ClassOf(*r.in.next) != kOther) {
          const int64_t lastNumberLine = r.line;
          const bool whiteSpaceFollows = r.in.next != r.in.end && ClassOf(*r.in.next) == kWhite;
          if (!SkipWhiteSpace(r) || ClassOf(*r.in.next) != kOther) {
            return MissingSeparator(r, field, lastNumberLine, whiteSpaceFollows);
          }
        }
        r.separatorKinds |= KindOf(*r.in.next);
        ++r.in.next;
        if (!SkipWhiteSpace(r)) return EndAfterSeparator(r, field);
      }
      // SkipWhiteSpace leaves `next` before `safeEnd`, so the number is whole in the buffer.
      float value = 0.0f;
      const char* stop = nullptr;
      const NumberScan scan = ScanNumber(r.in.next, r.in.safeEnd, value, stop);
      if (scan != NumberScan::Ok) return BadNumber(r, field, scan);
      r.in.next = stop;
      *cell++ = value;
    }
    if (r.in.next != r.in.end && ClassOf(*r.in.next) != kWhite) return RecordGoesOn(r);
  }
  const int64_t lastNumberLine = r.line;
  if (SkipWhiteSpace(r)) {
    if (r.line == lastNumberLine && ClassOf(*r.in.next) == kOther) return RecordGoesOn(r);
    return TextAfterLastRecord(r);
  }
  return {};
}

}  // namespace

std::string ReadCompoundTableInBlocks(std::istream& input, const std::string& fileName,
                                      int32_t compoundCount, int32_t descriptorCount, float* table,
                                      size_t blockBytes) {
  if (compoundCount < 1 || descriptorCount < 0) {
    return MessageStart(fileName) + ": can't be read for " + std::to_string(compoundCount) + " compounds and " +
           std::to_string(descriptorCount) + " descriptors; at least 1 compound and 0 descriptors are needed.";
  }
  Reading r{.in = {.stream = input, .blockBytes = std::max<size_t>(blockBytes, 1), .buffer = {}},
            .fileName = fileName,
            .compoundCount = compoundCount,
            .descriptorCount = descriptorCount,
            .columns = CompoundTableColumns(descriptorCount),
            .header = {}};
  std::string message = ReadRecords(r, table);
  if (r.in.readFailed) {
    // Whatever went wrong after the failed read comes from the missing bytes, not the file.
    return MessageStart(fileName) + ", line " + std::to_string(r.line) +
           ": a read error stopped the reading here (the file or its disk may be damaged, or the file is not a regular file).";
  }
  return message;
}

std::string ReadCompoundTable(std::istream& input, const std::string& fileName, int32_t compoundCount,
                              int32_t descriptorCount, float* table) {
  return ReadCompoundTableInBlocks(input, fileName, compoundCount, descriptorCount, table, kReadBlockBytes);
}

void CopyDescriptors(const float* table, int32_t compoundCount, int32_t descriptorCount, float* descriptors) {
  const int64_t columns = CompoundTableColumns(descriptorCount);
  for (int64_t i = 0; i < compoundCount; ++i) {
    for (int64_t k = 0; k < descriptorCount; ++k) {
      descriptors[i * descriptorCount + k] = table[i * columns + k + 2];
    }
  }
}

}  // namespace zeli
