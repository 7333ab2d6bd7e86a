// The delimited reader's errors: what stands in which field of which line, what should stand
// there and a hint at the way out; and the summary that counts them by column.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zeli/base/text_list.h"
#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/data_set_limits.h"
#include "zeli/dataset/reading_options.h"
#include "zeli/delimited/delimited_columns.h"

namespace zeli::delimited {

// What is wrong with one field; the summary counts each kind per column.
enum class FieldProblem : uint8_t {
  kEmpty,           // an empty field where a value is needed
  kMarkedMissing,   // NA, N/A, nan or inf where a value is needed
  kNotANumber,
  kOutOfRange,      // beyond the single-precision range
  kTextAfterQuote,  // a quoted field that goes on after its closing quote
  kNotCounting,     // a row index that stops counting the records
  kNumberAmongText, // a number in a column that the first record shows to hold text
};
inline constexpr size_t kFieldProblems = 7;

// What is wrong with a whole record.
enum class RecordProblem : uint8_t {
  kFieldCount,
  kOnlyEmptyFields,
  kSummaryRow,        // after a blank line, its first field a summary's word ("Mean", "SD")
  kTextIdAfterBlank,  // after a blank line, a text id where every id above it is a number
};
inline constexpr size_t kRecordProblems = 4;

// What the messages of one file need to know.
struct MessageContext {
  const std::string& fileName;
  const TextList& names;  // the header's, unquoted and trimmed
  const Columns& columns;
  const DelimitedOptions& options;
  const char& delimiter;        // given or detected
  const int64_t& firstLine;     // of the first record
  // The decimal mark the numbers read so far have settled on where the file was left to tell it:
  // '.' or ','; 0 while undecided or where a setting or the delimiter fixes it.
  const char& decidedMark;
};

// Field `column` (0-based) of the record on `line`; `text` is the field, trimmed, or for
// kTextAfterQuote what follows the closing quote.
DataSetError FieldError(const MessageContext& context, int64_t line, int64_t column, FieldProblem problem,
                        std::string_view text);
// A field in the header, on `line`, that can't give a column's name.
DataSetError HeaderFieldError(const std::string& fileName, int64_t line, int64_t column, char delimiter,
                              std::string_view after);
// The record on `line` holds `fields` fields.
DataSetError FieldCountError(const MessageContext& context, int64_t line, int64_t fields, bool lastFieldEmpty);
DataSetError OnlyEmptyFieldsError(const MessageContext& context, int64_t line);
// A quoted field that opens on `line` and runs to the end of the file.
DataSetError UnclosedQuoteError(const std::string& fileName, const TextList& names, int64_t line,
                                int64_t column);
DataSetError EmptyFileError(const std::string& fileName);
// The header's place, `line` (1 unless comment lines stand above it), is blank.
DataSetError EmptyHeaderError(const std::string& fileName, int64_t line);
// The header's line holds numbers alone: a record, so the file may have no header line.
DataSetError NumbersForHeaderError(const std::string& fileName, int64_t line);
DataSetError NoRecordsError(const std::string& fileName, int64_t line);
// The header's line holds a carriage return that no line feed follows.
DataSetError CarriageReturnLineEndsError(const std::string& fileName, int64_t line);
// The comment line `commentLine` above the header holds as many fields as the header on
// `headerLine`, which holds a number among its names: the comment may be the header itself.
DataSetError CommentedHeaderError(const std::string& fileName, int64_t commentLine, std::string_view comment,
                                  int64_t headerLine, int64_t fields);
// The record on `line`, right under the header, holds no number, and the one on `nextLine`
// holds numbers where it holds text (`examples`, a few of its fields): a second header row.
DataSetError UnitsRowError(const std::string& fileName, int64_t line, int64_t nextLine,
                           const std::vector<std::string>& examples);
// Records under the blank line `blankLine` that sum up the table, from `firstLine` to `lastLine`,
// with the first fields `words` ("Mean", "SD", ...).
DataSetError SummaryRowsError(const MessageContext& context, int64_t blankLine, int64_t firstLine, int64_t lastLine,
                              const std::vector<std::string>& words);
// A text id on `line`, under the blank line `blankLine`, where every id above it is a number.
DataSetError TextIdAfterBlankLineError(const MessageContext& context, int64_t line, int64_t blankLine,
                                       std::string_view id);

DataSetError TooManyCompoundsError(const std::string& fileName, int64_t line, int64_t mostCompounds);
DataSetError TooManyColumnsError(const std::string& fileName, int64_t columns);
DataSetError NoCompoundLeftError(const std::string& fileName, int64_t records);
// No column is left as a descriptor: why each was left out, so that the index is never computed
// on nothing.
DataSetError NoDescriptorsError(const std::string& fileName, const DataSetLayout& layout, size_t droppedColumns);

// Every error counted, for the summary lines.
class ErrorTally {
 public:
  void Count(int64_t column, FieldProblem problem, int64_t line);
  void Count(RecordProblem problem, int64_t line);
  int64_t Total() const { return total_; }
  // When `allErrors` (these and the errors that ended the reading) are more than one: a heading,
  // then "column Ipc: empty in all 1017 records", one line per column with errors (at most
  // kMostListedErrors of them), then the problems of whole records.
  std::vector<std::string> Summary(const TextList& names, int64_t records, int64_t allErrors) const;

 private:
  struct Counts {
    int64_t count = 0;
    int64_t firstLine = 0;
  };
  std::vector<std::array<Counts, kFieldProblems>> columns_;  // sized on the first field error
  std::array<Counts, kRecordProblems> records_{};
  int64_t total_ = 0;
};

}  // namespace zeli::delimited
