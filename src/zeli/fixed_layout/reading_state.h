// What the reader and its messages share while a data set file is read: the byte classes, the
// file read one block at a time, and where the reading stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "zeli/base/number_syntax.h"
#include "zeli/dataset/data_set_error.h"

namespace zeli::reading {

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

inline constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

inline uint8_t ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

// Which separators a line uses: both ',' and ';' on one line point at decimal commas.
inline constexpr unsigned kComma = 1, kSemicolon = 2;

inline unsigned KindOf(char c) { return c == ',' ? kComma : c == ';' ? kSemicolon : 0u; }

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
void ReadBlock(BlockInput& in);
// Makes at least one byte available before `safeEnd`. False at the end of the file.
bool FillSafe(BlockInput& in);
// Makes at least `bytes` bytes available from `next` on, or all that remain. For messages only.
void LookAhead(BlockInput& in, size_t bytes);

// The fields that were not numbers, in one column.
struct ColumnErrors {
  int64_t empty = 0;
  int64_t other = 0;
};

// The errors of fields that were not numbers: the reading goes on after them.
struct FieldErrors {
  std::vector<DataSetError> listed;     // the first kMostListedErrors
  std::map<int64_t, ColumnErrors> byField;  // 1-based field
  int64_t count = 0;
  int64_t lastRecord = 0;  // the record (1-based) of the latest one
};

struct Reading {
  BlockInput in;
  const std::string& fileName;
  int64_t compoundCount;
  int64_t descriptorCount;
  int64_t columns;
  bool countsFromFile = false;   // the counts were taken from the file, not typed
  int64_t firstRecordLine = 0;   // ... and the first record, whose width every record has, is here
  std::string header;            // the start of line 1, without its line feed
  bool headerCut = false;        // ... and line 1 goes on after it
  int64_t headerSeparators = 0;  // column separators in `header`
  bool headerHasCarriageReturn = false;
  int64_t line = 1;              // line of `in.next`, counting the header as line 1
  int64_t recordStartLine = 0;   // line of the first number of the record being read
  unsigned separatorKinds = 0;   // separators seen in the record being read
  int64_t recordsStarted = 0;
  FieldErrors fieldErrors = {};
};

}  // namespace zeli::reading
