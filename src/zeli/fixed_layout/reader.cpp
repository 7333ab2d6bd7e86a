#include "zeli/fixed_layout/reader.h"

#include <algorithm>
#include <cstring>

#include "zeli/dataset/message_parts.h"
#include "zeli/dataset/text_encoding.h"
#include "zeli/fixed_layout/read_messages.h"
#include "zeli/fixed_layout/reader_internal.h"
#include "zeli/fixed_layout/reading_state.h"

namespace zeli {

namespace reading {

// Line 1 is only kept for the column names in messages: up to the name after the last column,
// and within a length that grows with the columns, so that a whole file that reads as one line
// isn't kept.
constexpr size_t kHeaderKeptBytes = size_t{4} << 20;
constexpr size_t kHeaderKeptBytesPerColumn = 64;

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

bool FillSafe(BlockInput& in) {
  while (in.next == in.safeEnd) {
    if (in.streamEnded) return false;
    ReadBlock(in);
  }
  return true;
}

void LookAhead(BlockInput& in, size_t bytes) {
  while (static_cast<size_t>(in.end - in.next) < bytes && !in.streamEnded) ReadBlock(in);
}

namespace {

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

// Notes a field that is not a number and skips it, up to the next ',' or ';' or white space, so
// that the reading goes on with the next field. False when the file ends within it.
bool NoteBadFieldAndSkip(Reading& r, int64_t field, DataSetError error) {
  FieldErrors& errors = r.fieldErrors;
  const bool empty = r.in.next != r.in.end && (*r.in.next == ',' || *r.in.next == ';');
  ColumnErrors& column = errors.byField[field + 1];
  (empty ? column.empty : column.other) += 1;
  ++errors.count;
  errors.lastRecord = r.recordsStarted;
  if (errors.listed.size() < kMostListedErrors) errors.listed.push_back(std::move(error));
  for (;;) {
    while (r.in.next != r.in.end && *r.in.next != ',' && *r.in.next != ';' && ClassOf(*r.in.next) != kWhite) {
      ++r.in.next;
    }
    if (r.in.next != r.in.end) return true;
    if (r.in.streamEnded) return false;
    ReadBlock(r.in);
  }
}

// Fills `table` with the records after the header. Returns an error, or nothing once every
// record is read and only white space follows.
std::optional<DataSetError> ReadRecords(Reading& r, CompoundTable& table) {
  float* compoundNumber = table.CompoundNumbers().data();
  float* activity = table.Activities().data();
  float* descriptor = table.Descriptors().data();
  for (int64_t record = 0; record < r.compoundCount; ++record) {
    // The white space that must part two records was checked after the previous record.
    const int64_t lastNumberLine = r.line;
    if (!SkipWhiteSpace(r)) return TooFewRecords(r, record);
    if (record > 0 && r.line == lastNumberLine) {
      // "1,2,3 ," is told as a trailing separator, not as a record that begins with one.
      if (ClassOf(*r.in.next) == kOther) return RecordGoesOn(r);
      if (r.countsFromFile) return LineGoesOn(r);
    }
    r.recordStartLine = r.line;
    r.separatorKinds = 0;
    ++r.recordsStarted;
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
        const int64_t separatorLine = r.line;
        if (!SkipWhiteSpace(r)) return EndAfterSeparator(r, field);
        if (r.countsFromFile && r.line != separatorLine) return LineEndsAfterSeparator(r, field, separatorLine);
      }
      // SkipWhiteSpace leaves `next` before `safeEnd`, so the number is whole in the buffer.
      float value = 0.0f;
      const char* stop = nullptr;
      const NumberScan scan = ScanNumber(r.in.next, r.in.safeEnd, value, stop);
      if (scan != NumberScan::Ok) {
        DataSetError error = BadNumber(r, field, scan);
        if (!NoteBadFieldAndSkip(r, field, error)) return error;
      } else {
        r.in.next = stop;
      }
      float*& cell = field == 0 ? compoundNumber : field == 1 ? activity : descriptor;
      *cell++ = value;
    }
    if (r.in.next != r.in.end && ClassOf(*r.in.next) != kWhite) return RecordGoesOn(r);
    if (r.countsFromFile && r.separatorKinds == (kComma | kSemicolon)) return MixedSeparators(r);
  }
  const int64_t lastNumberLine = r.line;
  if (SkipWhiteSpace(r)) {
    if (r.line == lastNumberLine && ClassOf(*r.in.next) == kOther) return RecordGoesOn(r);
    if (r.countsFromFile && r.line == lastNumberLine) return LineGoesOn(r);
    return TextAfterLastRecord(r);
  }
  return std::nullopt;
}

// What a first look at the file tells of its records.
struct FileShape {
  int64_t records = 0;           // non-blank lines after line 1
  int64_t firstRecordLine = 0;
  int64_t firstRecordFields = 0;  // 1 + the separators ',' and ';' of the first record, less trailing ones
  int64_t lastLine = 1;           // where the look ended
  bool readFailed = false;
};

// Counts the non-blank lines after line 1, and the fields of the first of them. Lines after the
// first record are only searched for their first byte that is not white space and their end.
FileShape MeasureFile(std::istream& input, size_t blockBytes) {
  BlockInput in{.stream = input, .blockBytes = blockBytes, .buffer = {}};
  FileShape shape;
  bool inHeader = true;
  bool lineHasText = false;
  int64_t separators = 0, trailingSeparators = 0;
  const auto endLine = [&] {
    if (lineHasText && ++shape.records == 1) shape.firstRecordFields = 1 + separators - trailingSeparators;
    lineHasText = false;
    ++shape.lastLine;
  };
  for (;;) {
    if (in.next == in.end) {
      if (in.streamEnded) break;
      ReadBlock(in);
      continue;
    }
    const char* p = in.next;
    const char* const end = in.end;
    while (p != end) {
      if (inHeader || (lineHasText && shape.records > 0)) {
        // The rest of this line tells nothing more.
        const char* lineFeed = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lineFeed == nullptr) {
          p = end;
          break;
        }
        p = lineFeed + 1;
        if (inHeader) {
          inHeader = false;
          ++shape.lastLine;
        } else {
          endLine();
        }
        continue;
      }
      const char c = *p++;
      if (c == '\n') {
        endLine();
      } else if (ClassOf(c) != kWhite) {
        if (!lineHasText && shape.records == 0) shape.firstRecordLine = shape.lastLine;
        lineHasText = true;
        if (shape.records == 0) {
          const bool separator = c == ',' || c == ';';
          separators += separator;
          trailingSeparators = separator ? trailingSeparators + 1 : 0;
        }
      }
    }
    in.next = p;
  }
  if (!inHeader) endLine();
  shape.readFailed = in.readFailed;
  return shape;
}

}  // namespace

}  // namespace reading

using reading::Reading;

ReadOutcome ReadCompoundTableInBlocks(std::istream& file, const std::string& fileName,
                                      std::optional<DataSetCounts> counts, size_t blockBytes, float unfilled) {
  blockBytes = std::max<size_t>(blockBytes, 1);
  ReadOutcome outcome;
  DecodedInput decoded(file, fileName, HeaderUse::kDiscarded, blockBytes);
  if (decoded.Error()) {
    outcome.errors.push_back(*decoded.Error());
    return outcome;
  }
  std::istream& input = decoded.Stream();
  reading::FileShape shape;
  if (counts) {
    if (counts->compoundCount < 1 || counts->descriptorCount < 0) {
      outcome.errors.push_back(reading::CountsCanNotSizeATable(fileName, counts->compoundCount, counts->descriptorCount));
      return outcome;
    }
  } else {
    const std::istream::pos_type start = input.tellg();
    if (start == std::istream::pos_type(-1)) {
      outcome.errors.push_back(reading::CanNotReadTwice(fileName));
      return outcome;
    }
    shape = reading::MeasureFile(input, blockBytes);
    if (shape.readFailed) {
      outcome.errors.push_back(ReadFailedError(fileName, shape.lastLine));
      return outcome;
    }
    input.clear();
    if (!input.seekg(start)) {
      outcome.errors.push_back(reading::CanNotReadTwice(fileName));
      return outcome;
    }
  }
  Reading r{.in = {.stream = input, .blockBytes = blockBytes, .buffer = {}},
            .fileName = fileName,
            .compoundCount = counts ? counts->compoundCount : shape.records,
            .descriptorCount = counts ? counts->descriptorCount : shape.firstRecordFields - 2,
            .columns = counts ? int64_t{counts->descriptorCount} + 2 : shape.firstRecordFields,
            .countsFromFile = !counts,
            .firstRecordLine = shape.firstRecordLine,
            .header = {}};

  bool foundLineFeed = false, fileEmpty = false;
  reading::ReadHeader(r, foundLineFeed, fileEmpty);
  std::optional<DataSetError> error;
  if (!foundLineFeed) {
    error = reading::NoLineBreakAfterHeader(r, fileEmpty);
  } else if (r.compoundCount == 0) {
    error = reading::TooFewRecords(r, 0);
  } else if (r.columns < 2) {
    error = reading::RecordTooNarrow(r, r.columns);
  } else if (r.compoundCount > kMaxCompoundCount) {
    error = reading::TooManyRecordsForATable(r, r.compoundCount);
  } else {
    r.in.safeEnd = std::max(r.in.safeEnd, r.in.next);
    outcome.table = CompoundTable(static_cast<int32_t>(r.compoundCount), static_cast<int32_t>(r.descriptorCount),
                                  unfilled);
    error = reading::ReadRecords(r, outcome.table);
  }
  reading::FieldErrors& fieldErrors = r.fieldErrors;
  // Past a field that is not a number the record may no longer line up with its columns: what
  // goes wrong later in the same record is likely its echo, not news.
  if (error && fieldErrors.count > 0 && fieldErrors.lastRecord == r.recordsStarted) error.reset();
  if (r.in.readFailed) {
    // Whatever went wrong after the failed read comes from the missing bytes, not the file.
    error = ReadFailedError(fileName, r.line);
  }
  outcome.errors = std::move(fieldErrors.listed);
  if (error) outcome.errors.push_back(std::move(*error));
  if (!outcome.errors.empty()) {
    outcome.table = CompoundTable();
    outcome.errorSummary = reading::FieldErrorSummary(r, fieldErrors.count + (error ? 1 : 0));
  } else {
    outcome.warnings = reading::HeaderWarnings(r);
  }
  return outcome;
}

ReadOutcome ReadCompoundTable(std::istream& input, const std::string& fileName, DataSetCounts counts) {
  return ReadCompoundTableInBlocks(input, fileName, counts, kReadBlockBytes);
}

ReadOutcome ReadCompoundTable(std::istream& input, const std::string& fileName) {
  return ReadCompoundTableInBlocks(input, fileName, std::nullopt, kReadBlockBytes);
}

}  // namespace zeli
