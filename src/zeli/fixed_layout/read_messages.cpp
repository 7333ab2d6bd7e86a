/*
 * Turns the reader's state at the point where it stopped into the error, summary or warning that
 * the user sees. An entry function takes `Reading` with `next` on the offending byte and the
 * counts in force, quotes what stands there, and passes line, field, found text, expectation and
 * hint to `Message`, which adds the column's name from the kept header. Hints are put together
 * from shared sentence builders. `RecordGoesOn` and `TextAfterLastRecord` also read on in the file
 * to measure the excess, so the reader can't resume after them; `BadNumber` leaves `next` on the
 * field, so reading can go on.
 */
#include "zeli/fixed_layout/read_messages.h"

#include <algorithm>

#include "zeli/base/visible_text.h"
#include "zeli/dataset/data_set_limits.h"
#include "zeli/dataset/message_parts.h"

namespace zeli::reading {

namespace {

// Bytes of the file quoted in a message, and of a column name.
constexpr size_t kExcerptBytes = 24;
constexpr size_t kNameBytes = 40;

// The text found at `next`: up to the next white space or the next ',' or ';' (the first byte
// is always shown), with a few bytes more to tell a long word from a short one.
std::string FoundAtNext(Reading& r) {
  // Looking ahead can read a block, which moves the kept bytes to the front of the buffer and may
  // resize it, so pointers into the buffer are taken only after this call. The one byte beyond the
  // excerpt lets `QuoteVisible` see that a word is longer than what is shown.
  LookAhead(r.in, kExcerptBytes + 1);
  const char* p = r.in.next;
  const char* limit = p + std::min(static_cast<size_t>(r.in.end - p), kExcerptBytes + 1);
  const char* stop = p;
  if (stop == r.in.end) return "the end of the file";
  // The first byte is passed before any test, so at ",5,6" the text found is ",5" and not an empty
  // string.
  do {
    ++stop;
  } while (stop < limit && ClassOf(*stop) != kWhite && *stop != ',' && *stop != ';');
  return QuoteVisible({p, static_cast<size_t>(stop - p)}, kExcerptBytes);
}

// Whole means that the number takes up the entire text, not that it is an integer: "6.5" passes,
// while in "6.5x" the scan stops short of the end.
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
  // `k` is the 1-based number of the piece that starts at `begin`. Two separators in a row make an
  // empty piece that still counts, so names stay in step with the fields.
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
      // `base()` of the reverse search points just past the last byte that is not white. A name of
      // white space alone is already empty here, and nothing more is erased.
      name.erase(std::find_if(name.rbegin(), name.rend(), notWhite).base(), name.end());
      // The size test keeps a lone quote character from counting as both ends of a pair. One pair
      // is removed, and blanks inside it stay.
      if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
        name = name.substr(1, name.size() - 2);
      }
      // Tested after the quotes are gone, so a quoted number isn't shown as a name either.
      if (name.empty() || IsWholeNumber(name)) return {};
      std::string visible;
      AppendVisible(visible, name.data(), name.data() + name.size(), kNameBytes);
      return visible;
    }
    if (last) return {};
    begin = end + 1;
  }
}

// Field 0 leaves the field out.
DataSetError Message(const Reading& r, int64_t line, int64_t field, const std::string& found,
                     const std::string& expected, const std::string& hint) {
  // `field` is 1-based here, while most of the reader's positions are 0-based; callers pass `field
  // + 1` for those. `statement` stays empty, since this form of error is told by its found and
  // expected parts.
  return {.file = r.fileName,
          .line = line,
          .field = field,
          .column = field > 0 ? ColumnName(r, field) : std::string(),
          .found = found,
          .expected = expected,
          .hint = hint,
          .statement = {},
          .remedies = {}};
}

// "a record holds 169: the compound number, the activity and 167 descriptors"
std::string RecordShape(const Reading& r) {
  // `r.columns` is the descriptor count plus 2, so the total and the parts named after it agree.
  std::string text = "a record holds " + std::to_string(r.columns) + ": the compound number";
  if (r.descriptorCount == 0) return text + " and the activity";
  return text + ", the activity and " + Plural(r.descriptorCount, "descriptor", "descriptors");
}

// What to check when a record's width is not the one expected: the typed count, or the first
// record, whose width the file itself gave.
std::string WidthAdvice(const Reading& r) {
  if (!r.countsFromFile) return "check the no. of descriptors you typed.";
  return "every record must hold as many numbers as the first one, on line " + std::to_string(r.firstRecordLine) +
         ".";
}

// Said when a record holds fewer numbers than the counts ask for: `numbers` were read and the
// last of them stands on line `line`.
std::string ShortRecordHint(const Reading& r, int64_t numbers, int64_t line) {
  const std::string where = r.recordStartLine == line
                                ? "Line " + std::to_string(line)
                                : "The record on lines " + std::to_string(r.recordStartLine) + " to " +
                                      std::to_string(line);
  return where + " holds " + Plural(numbers, "number", "numbers") + "; " + RecordShape(r) + "; " + WidthAdvice(r);
}

// Said when a character that can be part of a number stands where a separator belongs.
std::string NumberCharacterHint(char c) {
  // `c` is the byte at which the scan of a number stopped although it belongs to the number
  // characters, as the second point in "1.2.3". A byte without a likely cause gives an empty hint.
  if (c == '.') return "A number holds at most one decimal point.";
  if (c == '+' || c == '-') {
    return std::string("'") + c + "' can't separate two numbers, since it could begin one; use a comma.";
  }
  if (c == 'e' || c == 'E') return "An exponent ends with its digits; 'e' and 'E' can't separate two numbers.";
  return {};
}

// `looksLikeRecords` decides whether the typed count is blamed or the text itself. With 100
// records typed and 3 more lines, the first form tells of 103 records in all, taking each further
// line as one record.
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

std::string DecimalCommaHint(int64_t line) {
  return "Line " + std::to_string(line) + " holds both ',' and ';': use '.' as the decimal mark (6.5, not 6,5).";
}

// Skips white space up to the end of the line. False at the line feed or the end of the file.
bool SkipBlanks(Reading& r) {
  // Stops on the line feed without passing it and leaves `r.line` alone, unlike the reader's own
  // skipping. The search ends at `safeEnd`, so a number that begins at `next` afterwards lies
  // whole in the buffer and can be scanned.
  for (;;) {
    while (r.in.next != r.in.safeEnd && ClassOf(*r.in.next) == kWhite && *r.in.next != '\n') ++r.in.next;
    if (r.in.next != r.in.safeEnd) return *r.in.next != '\n';
    if (!FillSafe(r.in)) return false;
  }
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
  // Numbers and separators must take turns, and this tells which is due. After the record "1,2,3",
  // the rest ",4,5" gives a count of 2 and leaves `numbers` true.
  bool numberDue = true;
  while (SkipBlanks(r)) {
    rest.blank = false;
    if (numberDue) {
      float value = 0.0f;
      const char* stop = nullptr;
      // The scan gives up at the first thing that isn't a number, so `count` covers the whole line
      // only while `numbers` is true.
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
  // A rest such as ",4," ends with a number still due and isn't a plain run of numbers. A lone
  // separator is left to `blank`, which the caller tests first.
  if (numberDue && !rest.blank) rest.numbers = false;  // the line ends with a separator
  return rest;
}

// Counts the lines from `next` to the end of the file that hold more than white space.
int64_t CountNonBlankLines(Reading& r) {
  // Searches up to `end` rather than `safeEnd`, because a number cut by the block's edge doesn't
  // matter here. `lineHasText` lives outside the loop so that a line spread over two blocks counts
  // once. The line `next` stands in is counted from there on.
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
    // With every byte used up, the next block has nothing to keep and the buffer needn't grow,
    // however long the file goes on.
    r.in.next = r.in.end;
    if (r.in.streamEnded) break;
    ReadBlock(r.in);
  }
  // The last line may end without a line feed, and is added here if it held text.
  return count + lineHasText;
}

DataSetError Statement(const std::string& fileName, int64_t line, const std::string& statement) {
  return {.file = fileName, .line = line, .field = 0, .column = {}, .found = {}, .expected = {}, .hint = {},
          .statement = statement,
          .remedies = {}};
}

}  // namespace

// This error and the next arise before a `Reading` is built, so they take the file name directly.
DataSetError CountsCanNotSizeATable(const std::string& fileName, int64_t compoundCount, int64_t descriptorCount) {
  return Statement(fileName, 0,
                   "can't be read for " + std::to_string(compoundCount) + " compounds and " +
                       std::to_string(descriptorCount) +
                       " descriptors; at least 1 compound and 0 descriptors are needed.");
}

DataSetError CanNotReadTwice(const std::string& fileName) {
  return Statement(fileName, 0,
                   "can't be read twice (once to count its records, once to read them): give a file, not a pipe.");
}

// The caller checks this before it narrows the counts to 32 bits and makes the table. The line is
// 0 when the counts were typed, as the file wasn't measured then.
DataSetError TooManyRecordsForATable(Reading& r, int64_t records) {
  return Message(r, r.firstRecordLine, 0, Plural(records, "record", "records"),
                 "at most " + std::to_string(kMaxCompoundCount) + " records",
                 "zeli takes at most " + std::to_string(kMaxCompoundCount) +
                     " compounds, so that the class counts stay exact.");
}

DataSetError NoLineBreakAfterHeader(Reading& r, bool fileEmpty) {
  const std::string records = r.countsFromFile ? "the records" : Plural(r.compoundCount, "record", "records");
  const std::string expected = "a line break after the header line and then " + records;
  if (fileEmpty) {
    return Message(r, 1, 0, "the end of the file", "a header line and then " + records, "The file is empty.");
  }
  if (r.headerHasCarriageReturn) {
    return Message(r, 1, 0, "the end of the file", expected,
                   "The file's lines end in a carriage return alone (old Mac line ends), so the whole file "
                   "reads as its header line; save it with Windows (CR LF) or Unix (LF) line ends.");
  }
  return Message(r, 1, 0, "the end of the file", expected,
                 "The file holds one line only, and line 1 is always skipped as the header.");
}

// `record` is also the number of records already read. At 3 of 10 typed, the message expects
// "record 4 of 10" and says that the file ends after 3 records.
DataSetError TooFewRecords(Reading& r, int64_t record) {
  if (r.countsFromFile) {
    return Message(r, r.line, 0, "the end of the file", "a record after the header",
                   "The file holds no records after the header.");
  }
  const std::string typed = std::to_string(r.compoundCount) + " were typed";
  const std::string hint =
      record == 0 ? "The file holds no records after the header; " + typed + "."
                  : "The file ends after " + Plural(record, "record", "records") + "; " + typed +
                        ": check the no. of compounds you typed.";
  return Message(r, r.line, 0, "the end of the file",
                 "record " + std::to_string(record + 1) + " of " + std::to_string(r.compoundCount), hint);
}

// `field` numbers have been read, so the missing one is `field + 1` counting from 1. The reader
// has already skipped white space and may stand on a later line, which is why the last number's
// line is passed in. The end of the file is tested first, since `next` can't be read there.
DataSetError MissingSeparator(Reading& r, int64_t field, int64_t lastNumberLine, bool whiteSpaceSkipped) {
  const std::string expected = "a separator (such as \",\") and then field " + std::to_string(field + 1);
  if (r.in.next == r.in.end) {
    return Message(r, lastNumberLine, field + 1, "the end of the file", expected,
                   ShortRecordHint(r, field, lastNumberLine));
  }
  if (r.line != lastNumberLine) {
    return Message(r, lastNumberLine, field + 1, "the end of the line", expected,
                   ShortRecordHint(r, field, lastNumberLine));
  }
  // Copied before `FoundAtNext`, which may move the buffer.
  const char c = *r.in.next;
  const std::string found = FoundAtNext(r);
  if (whiteSpaceSkipped) {
    return Message(r, r.line, field + 1, found + " after white space", "a separator (such as \",\") before it",
                   "The numbers are separated by blanks or tabs only; a comma or a semicolon is needed "
                   "between every two numbers of a record.");
  }
  // Without white space between, the byte touches the number before it and is a number character,
  // so `NumberCharacterHint` can name the cause.
  return Message(r, r.line, field + 1, found + " right after field " + std::to_string(field),
                 "a separator (such as \",\")", NumberCharacterHint(c));
}

DataSetError EndAfterSeparator(Reading& r, int64_t field) {
  return Message(r, r.line, field + 1, "the end of the file", "a number",
                 "The file ends after a separator in its last record, which holds " +
                     Plural(field, "number", "numbers") + "; " + RecordShape(r) + ".");
}

// Must not move `next` past the field: the reader afterwards looks at the same byte to tell an
// empty field from a wrong one, and skips the field from there.
DataSetError BadNumber(Reading& r, int64_t field, NumberScan scan) {
  const char c = *r.in.next;
  // An empty field shows as the separator that ends it.
  const std::string found = c == ',' || c == ';' ? QuoteVisible({r.in.next, 1}, kExcerptBytes) : FoundAtNext(r);
  std::string expected = "a number";
  std::string hint;
  // The scan's verdict comes before the first byte, which would tell nothing here: "1e99" and "2e"
  // both begin with a digit. The remaining cases go by that byte, and a lone sign or point keeps
  // an empty hint.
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

DataSetError RecordGoesOn(Reading& r) {
  const int64_t lastField = r.columns;
  const char c = *r.in.next;
  // Taken before the rest of the line is read, which moves `next` away from the excess.
  const std::string found = FoundAtNext(r);
  const std::string expected = "the end of the record (a line break) after its " + std::to_string(lastField) +
                               " numbers";
  if (ClassOf(c) == kNumber) {
    return Message(r, r.line, lastField, found + " right after field " + std::to_string(lastField), expected,
                   NumberCharacterHint(c));
  }
  const int64_t line = r.line;
  // Uses up input to the end of the line or the first thing out of place, so the error returned
  // must end the reading.
  const LineRest rest = ReadRestOfLine(r);
  if (rest.blank) {
    return Message(r, line, lastField, found + " after the record's last number", expected,
                   "A separator follows the last number of the record (a trailing separator); remove it.");
  }
  const unsigned kinds = r.separatorKinds | rest.kinds;
  std::string hint;
  // When the record began on an earlier line, this line's numbers are only part of it, and a count
  // for the line would mislead. Otherwise, 5 columns and 2 further numbers are told as a line of
  // 7.
  if (r.recordStartLine != line) {
    hint = "The record that begins on line " + std::to_string(r.recordStartLine) + " goes on after its " +
           std::to_string(lastField) + " numbers; " + WidthAdvice(r);
  } else if (rest.numbers) {
    hint = "Line " + std::to_string(line) + " holds " + std::to_string(lastField + rest.count) + " numbers; " +
           RecordShape(r) + "; " + WidthAdvice(r);
  } else {
    hint = "Line " + std::to_string(line) + " goes on after the record's " + std::to_string(lastField) +
           " numbers; " + RecordShape(r) + ".";
  }
  // Both parts of the line are joined first, since ',' may occur only before the excess and ';'
  // only in it. Decimal commas split numbers in two: "6,5;7,1" reads as four fields, not two.
  if (kinds == (kComma | kSemicolon)) hint = DecimalCommaHint(line) + " " + hint;
  // The field is the first one too many. The reader keeps the header up to the separator that ends
  // this extra column's name, so the name can still be shown.
  return Message(r, line, lastField + 1, found + " after the record's last number", expected, hint);
}

DataSetError TextAfterLastRecord(Reading& r) {
  float value = 0.0f;
  const char* stop = nullptr;
  // Only the first text after the last record is scanned. This comes before the counting, which
  // runs `next` to the end of the file.
  const bool looksLikeRecords = ScanNumber(r.in.next, r.in.safeEnd, value, stop) == NumberScan::Ok;
  const int64_t line = r.line;
  const std::string found = FoundAtNext(r);
  const int64_t moreLines = CountNonBlankLines(r);
  return Message(r, line, 0, found,
                 "the end of the file after record " + std::to_string(r.compoundCount) + " (the last typed)",
                 TooManyRecordsHint(r, moreLines, looksLikeRecords));
}

std::vector<std::string> FieldErrorSummary(const Reading& r, int64_t totalErrors) {
  constexpr size_t kMostColumns = 20;
  std::vector<std::string> summary;
  // `totalErrors` also counts an error that ended the reading, so it can exceed the sum over the
  // columns. A single error is clear without a summary.
  if (totalErrors < 2) return summary;
  const std::string records = r.recordsStarted == r.compoundCount
                                  ? std::to_string(r.compoundCount) + " records"
                                  : "the " + Plural(r.recordsStarted, "record", "records") + " read";
  // "All" is said only when every expected record was begun: "all 1017 records" then, but "12 of
  // the 12 records read" when the reading broke off early.
  const bool allRead = r.recordsStarted == r.compoundCount;
  const auto share = [&](int64_t count) {
    return count == r.recordsStarted && allRead ? "all " + records : std::to_string(count) + " of " + records;
  };
  for (const auto& [field, errors] : r.fieldErrors.byField) {
    // With 23 columns in error, 20 get a line and one more line stands for the other 3. The
    // heading is inserted after the loop, so that the size counts columns alone here.
    if (summary.size() == kMostColumns) {
      summary.push_back(MoreColumns(static_cast<int64_t>(r.fieldErrors.byField.size() - kMostColumns)));
      break;
    }
    const std::string name = ColumnName(r, field);
    std::string line = (name.empty() ? "field " + std::to_string(field) : "column " + name) + ": ";
    if (errors.empty > 0) line += "empty in " + share(errors.empty);
    if (errors.empty > 0 && errors.other > 0) line += ", ";
    if (errors.other > 0) line += "not a number in " + share(errors.other);
    summary.push_back(line);
  }
  summary.insert(summary.begin(), ByColumnHeading(totalErrors, static_cast<int64_t>(kMostListedErrors)));
  return summary;
}

std::vector<std::string> HeaderWarnings(const Reading& r) {
  // A cut header has fields that can't be judged, so it gives no warning. A header with many more
  // names than the records have columns is cut too.
  if (r.headerCut || r.header.empty()) return {};
  size_t begin = 0;
  for (;;) {
    size_t end = r.header.find_first_of(",;\t", begin);
    std::string name = r.header.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (begin == 0 && name.compare(0, 3, "\xEF\xBB\xBF") == 0) name.erase(0, 3);
    const auto notWhite = [](char c) { return !IsWhiteSpace(c); };
    name.erase(name.begin(), std::find_if(name.begin(), name.end(), notWhite));
    name.erase(std::find_if(name.rbegin(), name.rend(), notWhite).base(), name.end());
    // One field that isn't a number settles the matter: "1;6.5;x" gives no warning, "1;6.5;0.2"
    // does. Quotes aren't removed here, so they are part of the text tested.
    if (!IsWholeNumber(name)) return {};
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return {"line 1 of " + QuotePath(r.fileName, 256) +
          " holds only numbers: the file may have no header line, and line 1 is read as the header, "
          "not as a compound"};
}

// `RecordShape` isn't used, because the descriptor count is `fields` less 2 and so negative here.
// Typed counts give at least 2 columns and don't lead here.
DataSetError RecordTooNarrow(Reading& r, int64_t fields) {
  return Message(r, r.firstRecordLine, 0, Plural(fields, "field", "fields"),
                 "at least 2 fields: the compound number and the activity, then the descriptors",
                 "Line " + std::to_string(r.firstRecordLine) +
                     " holds no ',' or ';' between its numbers; the fields of a record are separated by commas "
                     "or semicolons.");
}

// `line` is the separator's line; `r.line` has already moved on with the skipped white space. For
// "1,2," the field reported is 3, after 2 numbers.
DataSetError LineEndsAfterSeparator(Reading& r, int64_t field, int64_t line) {
  return Message(r, line, field + 1, "the end of the line", "a number",
                 "Line " + std::to_string(line) + " ends with a separator after " +
                     Plural(field, "number", "numbers") + "; " + RecordShape(r) + "; " + WidthAdvice(r));
}

// Applies only to counts taken from the file, where each line was counted as one record. With
// typed counts, white space is enough to part two records on a line.
DataSetError LineGoesOn(Reading& r) {
  const int64_t line = r.line;
  const std::string found = FoundAtNext(r);
  return Message(r, line, r.columns + 1, found + " after white space",
                 "the end of the line after the record's " + std::to_string(r.columns) + " numbers",
                 "Every record stands on a line of its own; " + RecordShape(r) + "; " + WidthAdvice(r));
}

// The width check can't catch decimal commas that every record has: "1;6,5;0,2" makes 5 fields in
// the first record and sets that width for the rest. The reader therefore tests each complete
// record's separators when the counts come from the file.
DataSetError MixedSeparators(Reading& r) {
  return Message(r, r.recordStartLine, 0, "both ',' and ';' between the numbers of a record",
                 "one kind of separator", DecimalCommaHint(r.recordStartLine));
}

}  // namespace zeli::reading
