// The start of a delimited file, settled before any record is read as one: the comment lines
// above it, the delimiter and the decimal mark, the header, the first record (and the one under
// it where the first may be the header's second row), and each column's role.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zeli/base/outcome.h"
#include "zeli/base/text_list.h"
#include "zeli/dataset/reading_options.h"
#include "zeli/delimited/cell_reader.h"
#include "zeli/delimited/delimited_columns.h"
#include "zeli/delimited/delimited_fields.h"
#include "zeli/delimited/file_reading.h"
#include "zeli/delimited/kept_record.h"

namespace zeli::delimited {

// A record read while the start was settled: it is read again as every other record is.
struct ReadAhead {
  KeptRecord fields;
  int64_t line = 0;
  int64_t blankLine = 0;  // a blank line between it and the line above, else 0
};

// Once the start is settled: the records follow, or the reading stops with the errors found (a
// file that ends before its first record has none yet).
enum class AfterStart : uint8_t { kReadRecords, kStop };

class FileStart {
 public:
  // Sets the decimal mark of the file's cell reader, and lists the errors that end the reading.
  explicit FileStart(const FileReading& file) : file_(file) {}

  // Reads up to the records. A setting error when the settings or the columns can't be settled;
  // the file is read no further then.
  Outcome<AfterStart, SettingError> Settle();
  // Line 1's names alone; none when line 1 is no header that Settle would take.
  std::vector<std::string> HeaderNames();

  // What Settle settled, for reading the records.
  char Delimiter() const { return delimiter_; }
  const TextList& Names() const { return names_; }
  const Columns& ColumnRoles() const { return columns_; }
  int64_t FirstLine() const { return firstLine_; }
  // The records it read (one cut short by an unclosed quote); those it kept are not counted.
  int64_t RecordsRead() const { return recordsRead_; }
  // The records kept, in file order, handed over to be read again.
  std::vector<ReadAhead> TakeReadAhead();
  std::vector<std::string> TakeWarnings() { return std::move(warnings_); }

 private:
  void SkipComments();
  bool CheckCommentIsNoHeader();
  void ChooseDelimiter();
  std::optional<SettingError> CheckDelimiterTie() const;
  std::optional<SettingError> CheckDetectedDelimiter() const;
  bool ReadHeader();
  bool CheckHeaderIsNames();
  std::optional<SettingError> CheckNoHeader();
  bool KeepFirstRecord();
  bool KeepRecord(KeptRecord& into);
  CellKind KindOf(const KeptRecord& record, size_t k);
  std::optional<SettingError> UnitsRowRefusal();
  bool CheckUnitsRow();
  void TakeRowNames();
  FirstRecord FirstRecordKinds();

  const FileReading file_;
  char delimiter_ = ',';
  std::string tiedDelimiters_;  // line 1 holds as many of each, and nothing settles which
  size_t tiedCount_ = 0;
  TextList names_;  // compact: a line of delimiters is a header of as many empty names
  Columns columns_;
  KeptRecord kept_;  // the first record, until the columns are told apart
  int64_t firstLine_ = 0;
  int64_t headerLine_ = 1;  // the header's line, or the first record's without one
  int64_t commentLines_ = 0;  // skipped above the header
  std::string lastComment_;
  int64_t lastCommentLine_ = 0;
  // The record under the first, read ahead where the first may be the header's second row.
  KeptRecord second_;
  bool hasSecond_ = false;
  int64_t secondLine_ = 0;
  int64_t secondBlankLine_ = 0;  // a blank line between the two, else 0
  int64_t recordsRead_ = 0;
  std::vector<std::string> warnings_;
};

}  // namespace zeli::delimited
