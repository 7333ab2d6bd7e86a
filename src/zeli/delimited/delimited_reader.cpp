#include "zeli/delimited/delimited_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

#include "zeli/base/number_syntax.h"
#include "zeli/base/visible_text.h"
#include "zeli/dataset/message_parts.h"
#include "zeli/dataset/table_builder.h"
#include "zeli/dataset/text_encoding.h"
#include "zeli/delimited/delimited_columns.h"
#include "zeli/delimited/delimited_fields.h"
#include "zeli/delimited/delimited_internal.h"
#include "zeli/delimited/delimited_messages.h"

namespace zeli {

namespace {

using namespace delimited;

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// `text` in lower case (ASCII letters; the rest as it is) in `buffer`, which it fits: for words
// matched in any case without a string for each field.
template <size_t N>
std::string_view LowerInto(std::array<char, N>& buffer, std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    buffer[k] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return std::string_view(buffer.data(), text.size());
}

// The marks of a missing value that spreadsheets, data-frame libraries and databases write, in any
// case: NA, N/A, nan, inf and Infinity (the last three with a sign), null, None and ?, and the
// error values a spreadsheet writes where a formula found nothing to compute (#N/A, #DIV/0!,
// #VALUE!, #NUM!). None of them is a number, so none can stand for one.
bool IsMissingMark(std::string_view text) {
  constexpr size_t kLongestMark = 9;  // "-infinity"
  if (text.empty() || text.size() > kLongestMark) return false;
  std::array<char, kLongestMark> lower;
  std::string_view word = LowerInto(lower, text);
  for (const std::string_view mark : {"na", "n/a", "null", "none", "?", "#n/a", "#div/0!", "#value!", "#num!"}) {
    if (word == mark) return true;
  }
  if (word.front() == '+' || word.front() == '-') word.remove_prefix(1);
  return word == "nan" || word == "inf" || word == "infinity";
}

enum class Cell : uint8_t { kNumber, kEmpty, kMarkedMissing, kNotANumber, kOutOfRange };

FieldProblem ProblemOf(Cell cell) {
  switch (cell) {
    case Cell::kEmpty: return FieldProblem::kEmpty;
    case Cell::kMarkedMissing: return FieldProblem::kMarkedMissing;
    case Cell::kOutOfRange: return FieldProblem::kOutOfRange;
    default: return FieldProblem::kNotANumber;
  }
}

// A field (trimmed) of the activity or a descriptor: the whole field one number, read by the
// same ScanNumber as the strict reader, so that both give the same bits. The decimal mark is '.',
// ',' or, in files delimited by ';' or a tab, whichever the first number with a mark uses.
class CellReader {
 public:
  enum class Mark : uint8_t { kPoint, kComma, kEither };

  explicit CellReader(const std::vector<std::string>& givenMarks) : givenMarks_(givenMarks) {}

  void SetMark(Mark mark) { mark_ = mark; }

  // A missing value: one of the usual marks, or a text the settings name as one. A given mark
  // is matched first, so that a number such as -999 can be one.
  bool IsMarked(std::string_view text) const { return IsGivenMark(text) || IsMissingMark(text); }
  Mark DecidedMark() const { return mark_; }

  Cell Read(std::string_view text, float& value) {
    if (IsGivenMark(text)) return Cell::kMarkedMissing;
    if (mark_ == Mark::kEither) {
      const Mark found = MarkOf(text);
      if (found == Mark::kEither) return ReadWith(Mark::kPoint, text, value);
      const Cell cell = ReadWith(found, text, value);
      if (cell == Cell::kNumber) mark_ = found;
      return cell;
    }
    return ReadWith(mark_, text, value);
  }

  // What the field is, without deciding the file's decimal mark.
  CellKind Kind(std::string_view text, float& value) {
    if (IsGivenMark(text)) return CellKind::kMissing;
    const Mark mark = mark_ == Mark::kEither ? MarkOf(text) : mark_;
    const Cell cell = ReadWith(mark == Mark::kEither ? Mark::kPoint : mark, text, value);
    if (cell == Cell::kNumber || cell == Cell::kOutOfRange) return CellKind::kNumber;
    if (cell == Cell::kEmpty || cell == Cell::kMarkedMissing) return CellKind::kMissing;
    return CellKind::kText;
  }

 private:
  bool IsGivenMark(std::string_view text) const {
    if (givenMarks_.empty()) return false;
    return std::find(givenMarks_.begin(), givenMarks_.end(), text) != givenMarks_.end();
  }

  // The mark a number written as `text` would use: ',' alone, '.' alone, or neither.
  static Mark MarkOf(std::string_view text) {
    const bool comma = text.find(',') != std::string_view::npos;
    const bool point = text.find('.') != std::string_view::npos;
    if (comma && !point) return Mark::kComma;
    if (point && !comma) return Mark::kPoint;
    return Mark::kEither;
  }

  Cell ReadWith(Mark mark, std::string_view text, float& value) {
    if (text.empty()) return Cell::kEmpty;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (mark == Mark::kComma) {
      // '.' is refused rather than read: it may be a thousands separator.
      if (std::memchr(begin, '.', text.size()) != nullptr) {
        return IsMissingMark(text) ? Cell::kMarkedMissing : Cell::kNotANumber;
      }
      if (const void* comma = std::memchr(begin, ',', text.size())) {
        pointed_.assign(begin, end);
        pointed_[static_cast<size_t>(static_cast<const char*>(comma) - begin)] = '.';
        begin = pointed_.data();
        end = begin + pointed_.size();
      }
    }
    const char* stop = nullptr;
    const NumberScan scan = ScanNumber(begin, end, value, stop);
    if (stop == end) {
      if (scan == NumberScan::Ok) return Cell::kNumber;
      if (scan == NumberScan::TooLarge) return Cell::kOutOfRange;
    }
    return IsMissingMark(text) ? Cell::kMarkedMissing : Cell::kNotANumber;
  }

  const std::vector<std::string>& givenMarks_;
  Mark mark_ = Mark::kPoint;
  std::string pointed_;
};

// An id that is one number is kept as that number too, as the dialogue holds compounds.
float IdNumber(std::string_view id) {
  float value = 0.0f;
  const char* stop = nullptr;
  const char* const end = id.data() + id.size();
  if (ScanNumber(id.data(), end, value, stop) == NumberScan::Ok && stop == end) return value;
  return std::numeric_limits<float>::quiet_NaN();
}

// The first record's fields, kept while the columns are told apart from them: the texts in one
// buffer, the rest only where it is out of the ordinary, so that a record of a million fields
// takes little more than its own bytes (two strings a field would take some 80 bytes each).
class KeptRecord {
 public:
  void Add(const Field& field) {
    const size_t index = ends_.size();
    text_.append(field.text);
    ends_.push_back(text_.size());
    quoted_.push_back(field.quoted);
    if (!field.afterQuote.empty()) afterQuotes_.emplace_back(index, std::string(field.afterQuote));
    if (lines_.empty() || lines_.back().second != field.line) lines_.emplace_back(index, field.line);
    lastEnd_ = field.end;
  }

  size_t size() const { return ends_.size(); }
  bool EndsFile() const { return lastEnd_ == FieldEnd::kFile; }

  std::string_view Text(size_t k) const {
    const size_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(text_).substr(begin, ends_[k] - begin);
  }

  std::string_view AfterQuote(size_t k) const {
    const auto found = std::lower_bound(afterQuotes_.begin(), afterQuotes_.end(), k,
                                        [](const auto& entry, size_t index) { return entry.first < index; });
    return found != afterQuotes_.end() && found->first == k ? std::string_view(found->second) : std::string_view();
  }

  // Field `k` as the field reader would have handed it out; its views last as long as the record.
  void Fill(size_t k, Field& field) const {
    field.text = Text(k);
    field.afterQuote = AfterQuote(k);
    // The line of the last change at or before k: only quoted line breaks move it.
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), k,
                                        [](size_t index, const auto& entry) { return index < entry.first; });
    field.line = std::prev(after)->second;
    field.end = k + 1 < size() ? FieldEnd::kDelimiter : lastEnd_;
    field.quoted = quoted_[k];
    field.unclosed = false;
  }

 private:
  std::string text_;
  std::vector<size_t> ends_;
  std::vector<bool> quoted_;
  std::vector<std::pair<size_t, std::string>> afterQuotes_;  // by field, ascending
  std::vector<std::pair<size_t, int64_t>> lines_;            // (first field, its line), ascending
  FieldEnd lastEnd_ = FieldEnd::kFile;
};

// Line 1 of a file without a header is often a pandas frame's column labels: 0, 1, 2, ... in
// order. Those are names; any other line of numbers alone is a record.
bool CountsColumns(const TextList& names) {
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] != std::to_string(k) && names[k] != std::to_string(k + 1)) return false;
    if (k > 0 && (names[k] == std::to_string(k)) != (names[0] == "0")) return false;
  }
  return true;
}

// The table without the descriptors marked in `leaves`, in the same order otherwise.
CompoundTable WithoutDescriptors(const CompoundTable& table, const std::vector<bool>& leaves) {
  const int64_t n = table.CompoundCount();
  const int64_t d = table.DescriptorCount();
  const int64_t kept = static_cast<int64_t>(std::count(leaves.begin(), leaves.end(), false));
  FloatStorage numbers(table.CompoundNumbers().begin(), table.CompoundNumbers().end());
  FloatStorage activities(table.Activities().begin(), table.Activities().end());
  FloatStorage descriptors;
  descriptors.reserve(static_cast<size_t>(n * kept));
  const std::span<const float> all = table.Descriptors();
  for (int64_t row = 0; row < n; ++row) {
    for (int64_t column = 0; column < d; ++column) {
      if (!leaves[static_cast<size_t>(column)]) descriptors.push_back(all[static_cast<size_t>(row * d + column)]);
    }
  }
  return CompoundTable(static_cast<int32_t>(n), static_cast<int32_t>(kept), std::move(numbers), std::move(activities),
                       std::move(descriptors));
}

// Bytes of line 1 looked at to tell its delimiter.
constexpr size_t kDelimiterSniffBytes = size_t{1} << 20;

// A file's errors as the reading finds them: the first kMostListedErrors listed in file order,
// every one counted by column and kind for the summary. A record's field errors wait until the
// record is known to be of the right width (a record of the wrong width is one error of its own).
class ErrorList {
 public:
  bool Empty() const { return errors_.empty(); }
  // Room for one more field error of the record being read, counting those still waiting.
  bool RoomForPending() const { return errors_.size() + pendingListed_ < kMostListedErrors; }

  // A field error of the record being read; `error` is made only while the list has room.
  void AddPending(int64_t column, FieldProblem problem, int64_t line, std::optional<DataSetError> error) {
    if (error) ++pendingListed_;
    pending_.push_back({column, problem, line, std::move(error)});
  }
  void DropPending() {
    pending_.clear();
    pendingListed_ = 0;
  }
  bool HasPending() const { return !pending_.empty(); }
  // The record is of the right width: its field errors count. True when it had any.
  bool CommitPending() {
    for (PendingError& pending : pending_) {
      tally_.Count(pending.column, pending.problem, pending.line);
      if (pending.error) errors_.push_back(std::move(*pending.error));
    }
    const bool any = !pending_.empty();
    pending_.clear();
    return any;
  }

  // The record at `line` as a whole is wrong.
  void AddRecordError(RecordProblem problem, int64_t line, DataSetError error) {
    tally_.Count(problem, line);
    if (errors_.size() < kMostListedErrors) errors_.push_back(std::move(error));
  }

  // The rows of one summary under a blank line are one error, which names their words.
  void AddSummaryRow(const MessageContext& context, int64_t blankLine, int64_t line, const std::string& word) {
    tally_.Count(RecordProblem::kSummaryRow, line);
    if (summaryBlankLine_ != blankLine) {
      summaryBlankLine_ = blankLine;
      summaryFirstLine_ = line;
      summaryWords_.clear();
      summaryError_.reset();
      if (errors_.size() < kMostListedErrors) {
        errors_.emplace_back();
        summaryError_ = errors_.size() - 1;
      }
    }
    if (summaryWords_.size() <= 4) summaryWords_.push_back(word);  // the message shows four
    if (summaryError_) {
      errors_[*summaryError_] = SummaryRowsError(context, summaryBlankLine_, summaryFirstLine_, line, summaryWords_);
    }
  }

  // An error that ends the reading, listed even when the list is full, in place of its last.
  void AddFinal(DataSetError error) {
    ++finalErrors_;
    if (errors_.size() < kMostListedErrors) {
      errors_.push_back(std::move(error));
    } else {
      if (summaryError_ == errors_.size() - 1) summaryError_.reset();
      errors_.back() = std::move(error);
    }
  }

  // The summary by column of `records` records; then the listed errors, handed over.
  std::vector<std::string> Summary(const TextList& names, int64_t records) const {
    return tally_.Summary(names, records, tally_.Total() + finalErrors_);
  }
  std::vector<DataSetError> Take() { return std::move(errors_); }

 private:
  struct PendingError {
    int64_t column;
    FieldProblem problem;
    int64_t line;
    std::optional<DataSetError> error;  // made only while the list has room
  };

  std::vector<DataSetError> errors_;
  ErrorTally tally_;
  int64_t finalErrors_ = 0;
  std::vector<PendingError> pending_;
  size_t pendingListed_ = 0;
  // The summary under the latest blank line that has one: its first record, its words, its error.
  int64_t summaryBlankLine_ = 0;
  int64_t summaryFirstLine_ = 0;
  std::vector<std::string> summaryWords_;
  std::optional<size_t> summaryError_;
};

class Reader {
 public:
  Reader(std::istream& input, const std::string& fileName, const DelimitedOptions& options, size_t blockBytes,
         int64_t mostCompounds, std::optional<StreamRest> rest = std::nullopt)
      : fileName_(fileName),
        options_(options),
        mostCompounds_(mostCompounds),
        rest_(rest),
        in_(input, blockBytes, options.delimiter.value_or(',')),
        cells_(options.missingMarks),
        context_{fileName_, names_, columns_, options_, delimiter_, firstLine_, decidedMark_} {}

  // Line 1's names alone; none when line 1 is no header that Read would take.
  std::vector<std::string> HeaderNames() {
    if (CheckDelimiterSettings(options_)) return {};
    in_.SkipByteOrderMark();
    SkipComments();
    if (in_.AtFileEnd()) return {};
    ChooseDelimiter();
    // Without a header line 1 is a record, and a line of numbers alone is one too: no names.
    if (!options_.header) return {};
    if (!ReadHeader() || !CheckCommentIsNoHeader() || !CheckHeaderIsNames() || CheckDetectedDelimiter()) return {};
    // The column of row names comes first, as the records hold it.
    if (KeepFirstRecord()) TakeRowNames();
    return names_.Strings();
  }

  DelimitedReadOutcome Read() {
    DelimitedReadOutcome outcome;
    if (std::optional<SettingError> refusal = CheckDelimiterSettings(options_)) {
      outcome.settingError = std::move(refusal);
      return outcome;
    }
    if (options_.unitsRow && !options_.header) {
      outcome.settingError = SettingError{.setting = Setting::kUnitsRow,
                                          .given = {},
                                          .problem = "is given without a header line; the header's second row "
                                                     "stands under a header",
                                          .remedies = {}};
      return outcome;
    }
    in_.SkipByteOrderMark();
    SkipComments();
    if (in_.AtFileEnd()) {
      if (!in_.ReadFailed()) AddFinal(EmptyFileError(fileName_));
      return Outcome();
    }
    ChooseDelimiter();
    if (std::optional<SettingError> refusal = CheckDelimiterTie()) {
      outcome.settingError = std::move(refusal);
      outcome.warnings = std::move(warnings_);
      return outcome;
    }
    if (options_.header) {
      if (!ReadHeader() || !CheckCommentIsNoHeader() || !CheckHeaderIsNames()) return Outcome();
    }
    if (!KeepFirstRecord()) return Outcome();
    if (options_.unitsRow) {
      if (std::optional<SettingError> refusal = UnitsRowRefusal()) {
        outcome.settingError = std::move(refusal);
        outcome.warnings = std::move(warnings_);
        return outcome;
      }
      warnings_.push_back("line " + std::to_string(firstLine_) + ", under the header, was skipped as the "
                          "header's second row (units or descriptions)");
      kept_ = KeptRecord();
      if (!KeepFirstRecord()) return Outcome();
    } else if (!CheckUnitsRow()) {
      return Outcome();
    }
    TakeRowNames();
    if (!options_.header) {
      for (size_t k = 0; k < kept_.size(); ++k) names_.push_back({});
    }
    Chosen chosen;
    std::optional<SettingError> refusal = CheckDetectedDelimiter();
    if (!refusal) refusal = CheckNoHeader();
    if (!refusal) refusal = ResolveChoices(names_, options_, chosen);
    if (!refusal) refusal = CheckColumnCount(names_, delimiter_, options_.delimiter.has_value());
    if (!refusal) refusal = AssignRoles(names_, chosen, FirstRecordKinds(), options_.header, columns_);
    if (refusal) {
      outcome.settingError = std::move(refusal);
      outcome.warnings = std::move(warnings_);
      return outcome;
    }
    store_ = std::make_unique<TableBuilder>(static_cast<size_t>(columns_.descriptorCount), MostRows());
    hasMissing_.assign(static_cast<size_t>(columns_.descriptorCount), false);
    if (ReplayFirstRecord()) ReadRecords();
    return Outcome();
  }

 private:
  // A bound on the rows the store is asked for, when the file could be measured: every record
  // while none is refused, up to one past the most compounds.
  std::optional<size_t> MostRows() const {
    if (!rest_) return std::nullopt;
    return std::min(MostRecordsIn(*rest_, names_.size()), static_cast<size_t>(mostCompounds_) + 1);
  }

  // Lines that start with '#' above the header (or the first record) are skipped, and said so;
  // every line keeps its number in the file.
  void SkipComments() {
    const int64_t comments = in_.SkipCommentLines(lastComment_, lastCommentLine_);
    headerLine_ = in_.Line();
    if (comments == 0) return;
    commentLines_ = comments;
    const std::string lines = lastCommentLine_ == 1 ? "line 1" : "lines 1-" + std::to_string(lastCommentLine_);
    warnings_.push_back("skipped " + std::to_string(comments) + (comments == 1 ? " comment line" : " comment lines") +
                        (options_.header ? " above the header (" : " above the first record (") + lines + ")");
  }

  // The last comment above a header that holds a number among its names may be the header itself
  // (numpy.savetxt writes it behind "# "): the line read as the header would then be a compound,
  // lost. Refused when the comment has as many fields as that line.
  bool CheckCommentIsNoHeader() {
    if (commentLines_ == 0 || names_.size() < 2) return true;
    bool numberName = false;
    for (const std::string_view name : names_) {
      float value = 0.0f;
      numberName = numberName || cells_.Kind(name, value) == CellKind::kNumber;
    }
    if (!numberName) return true;
    const int64_t fields = 1 + std::count(lastComment_.begin(), lastComment_.end(), delimiter_);
    if (fields != static_cast<int64_t>(names_.size())) return true;
    AddFinal(CommentedHeaderError(fileName_, lastCommentLine_, lastComment_, headerLine_, fields));
    return false;
  }

  // The delimiter given, else the one line 1 holds most of (never ',' when ',' is the decimal
  // mark and line 1 holds ';' or a tab); then the decimal mark: ',' only where it can't be the
  // delimiter, and in ';' and tab files whichever the numbers use.
  void ChooseDelimiter() {
    if (options_.delimiter) {
      delimiter_ = *options_.delimiter;
    } else {
      const FieldReader::DelimiterGuess guess = in_.DetectDelimiter(kDelimiterSniffBytes, options_.decimalComma != true);
      delimiter_ = guess.delimiter;
      tiedDelimiters_ = guess.tied;
      tiedCount_ = guess.tiedCount;
    }
    in_.SetDelimiter(delimiter_);
    if (options_.decimalComma) {
      cells_.SetMark(*options_.decimalComma ? CellReader::Mark::kComma : CellReader::Mark::kPoint);
    } else if (delimiter_ == ';' || delimiter_ == '\t') {
      cells_.SetMark(CellReader::Mark::kEither);
    }
  }

  // Line 1 holds as many ',' as ';' (or tabs) and the record under it does not tell which splits
  // the fields: either reading could be meant, so neither is guessed.
  std::optional<SettingError> CheckDelimiterTie() const {
    if (tiedDelimiters_.empty()) return std::nullopt;
    std::string shown;
    std::vector<Remedy> remedies;
    for (const char tied : tiedDelimiters_) {
      shown += (shown.empty() ? "" : tied == tiedDelimiters_.back() ? " as " : ", ") + ShownDelimiter(tied);
      remedies.push_back(Remedy::Delimiter(tied, "splits the fields at " + ShownDelimiter(tied)));
    }
    return SettingError{.setting = Setting::kDelimiter,
                        .given = {},
                        .problem = "is not given, and line " + std::to_string(headerLine_) + " holds as many " + shown +
                                   " (" + std::to_string(tiedCount_) + " of each), and the line under it does not "
                                   "tell which splits the fields",
                        .remedies = std::move(remedies)};
  }

  // Decimal commas need a delimiter other than ',' whether it is given or found in line 1: the
  // same file read with the same settings must not be refused or read by how the delimiter came.
  // A line 1 of one column holds no delimiter to go by, and is refused for that alone.
  // Decimal commas given without a delimiter leave ',' only to a line 1 that holds no ';' or tab:
  // no setting reads such a file, since one ',' can't both split fields and mark decimals.
  std::optional<SettingError> CheckDetectedDelimiter() const {
    if (options_.delimiter || names_.size() < 2 || options_.decimalComma != true || delimiter_ != ',') {
      return std::nullopt;
    }
    return SettingError{.setting = Setting::kDecimalComma,
                        .given = {},
                        .problem = "is given, but line " + std::to_string(headerLine_) +
                                   " is split by ',' and holds no ';' or tab, and ',' can't both split the fields "
                                   "and mark decimals; save the file with ';' or tab as its delimiter",
                        .remedies = {}};
  }

  // Line 1: the names. False when the reading can't go on.
  bool ReadHeader() {
    Field field;
    do {
      in_.Next(field);
      const int64_t column = static_cast<int64_t>(names_.size());
      if (in_.ReadFailed()) return false;  // told by Outcome
      if (field.unclosed) {
        AddFinal(UnclosedQuoteError(fileName_, names_, headerLine_, column));
        return false;
      }
      if (!field.afterQuote.empty()) {
        AddFinal(HeaderFieldError(fileName_, headerLine_, column, delimiter_, field.afterQuote));
        return false;
      }
      const std::string_view name = Trim(field.text);
      if (!field.quoted && name.find('\r') != std::string_view::npos) {
        // Lines that end in a carriage return alone make the whole file line 1: stop before
        // keeping all of it as names.
        AddFinal(CarriageReturnLineEndsError(fileName_, headerLine_));
        return false;
      }
      names_.push_back(name);
    } while (field.end == FieldEnd::kDelimiter);
    if (names_.size() == 1 && names_[0].empty()) {
      AddFinal(EmptyHeaderError(fileName_, headerLine_));
      return false;
    }
    if (static_cast<int64_t>(names_.size()) > kMaxDescriptorCount + 2) {
      AddFinal(TooManyColumnsError(fileName_, static_cast<int64_t>(names_.size())));
      return false;
    }
    return true;
  }

  // A line 1 of numbers alone is a record of a file without a header, unless the numbers count
  // the columns; reading it as names would lose a compound and shift nothing visibly.
  bool CheckHeaderIsNames() {
    if (names_.size() < 2) return true;
    for (const std::string_view name : names_) {
      float value = 0.0f;
      if (cells_.Kind(name, value) != CellKind::kNumber) return true;
    }
    if (CountsColumns(names_)) return true;
    AddFinal(NumbersForHeaderError(fileName_, headerLine_));
    return false;
  }

  // Without a header line 1 is a record. One that holds no number at all, or that counts the
  // columns as a data frame's labels do, is a header after all: read as a compound it would add
  // one that is not in the data set, and shift no column visibly.
  std::optional<SettingError> CheckNoHeader() {
    if (options_.header || kept_.size() < 2) return std::nullopt;
    TextList fields;
    bool anyNumber = false;
    for (size_t k = 0; k < kept_.size(); ++k) {
      fields.push_back(Trim(kept_.Text(k)));
      float value = 0.0f;
      anyNumber = anyNumber || (kept_.AfterQuote(k).empty() && cells_.Kind(Trim(kept_.Text(k)), value) == CellKind::kNumber);
    }
    std::string problem;
    if (!anyNumber) {
      problem = "is given, but line 1 holds no number, as a header line does; read the file with line 1 as its header";
    } else if (kept_.size() >= 3 && CountsColumns(fields)) {
      problem = "is given, but line 1 counts the columns (" + std::string(fields[0]) + ", " + std::string(fields[1]) + ", " + std::string(fields[2]) +
                ", ...), as a data frame's column labels do; read the file with line 1 as its header";
    } else {
      return std::nullopt;
    }
    return SettingError{.setting = Setting::kNoHeader, .given = {}, .problem = std::move(problem), .remedies = {}};
  }

  // Reads the first record's fields and keeps them. False when there is none.
  bool KeepFirstRecord() {
    if (!in_.SkipBlankLines()) return false;
    firstLine_ = in_.Line();
    if (!KeepRecord(kept_)) return false;
    if (!options_.header && static_cast<int64_t>(kept_.size()) > kMaxDescriptorCount + 2) {
      AddFinal(TooManyColumnsError(fileName_, static_cast<int64_t>(kept_.size())));
      return false;
    }
    return true;
  }

  // Reads the fields of the record that begins here into `into`. False when the reading ends.
  bool KeepRecord(KeptRecord& into) {
    Field field;
    do {
      in_.Next(field);
      if (in_.ReadFailed()) return false;
      if (field.unclosed) {
        ++records_;
        AddFinal(UnclosedQuoteError(fileName_, names_, field.line, static_cast<int64_t>(into.size())));
        return false;
      }
      into.Add(field);
    } while (field.end == FieldEnd::kDelimiter);
    return true;
  }

  CellKind KindOf(const KeptRecord& record, size_t k) {
    if (!record.AfterQuote(k).empty()) return CellKind::kText;
    float value = 0.0f;
    return cells_.Kind(Trim(record.Text(k)), value);
  }

  // With the header's second row asked for, the line under the header is skipped: unless it holds
  // a number, as a record does, and then it is refused rather than a compound lost.
  std::optional<SettingError> UnitsRowRefusal() {
    for (size_t k = 0; k < kept_.size(); ++k) {
      if (KindOf(kept_, k) != CellKind::kNumber) continue;
      return SettingError{.setting = Setting::kUnitsRow,
                          .given = {},
                          .problem = "is given, but line " + std::to_string(firstLine_) +
                                     ", under the header, holds a number (" +
                                     QuoteVisible(Trim(kept_.Text(k)), 24) + " in field " + std::to_string(k + 1) +
                                     "), as a record does; a second header row of units or descriptions holds none",
                          .remedies = {}};
    }
    return std::nullopt;
  }

  // A line under the header that holds no number but text in several fields, over a record that
  // holds numbers in those columns, is a second header row (units, descriptions): read as a
  // compound it would make the columns of numbers text. Refused, with the setting that skips it.
  // The record under it is kept too, and read after the first.
  bool CheckUnitsRow() {
    if (!options_.header || kept_.EndsFile()) return true;
    size_t texts = 0;
    for (size_t k = 0; k < kept_.size(); ++k) {
      const CellKind kind = KindOf(kept_, k);
      if (kind == CellKind::kNumber) return true;
      texts += kind == CellKind::kText;
    }
    if (texts < 2) return true;
    const int64_t before = in_.Line();
    if (!in_.SkipBlankLines()) return true;
    if (in_.Line() > before) secondBlankLine_ = before;
    secondLine_ = in_.Line();
    if (!KeepRecord(second_)) return false;
    hasSecond_ = true;
    std::vector<std::string> examples;
    size_t becomeNumbers = 0;
    for (size_t k = 0; k < kept_.size() && k < second_.size(); ++k) {
      if (KindOf(kept_, k) != CellKind::kText || KindOf(second_, k) != CellKind::kNumber) continue;
      ++becomeNumbers;
      if (examples.size() < 3) examples.emplace_back(Trim(kept_.Text(k)));
    }
    if (becomeNumbers < 2) return true;
    AddFinal(UnitsRowError(fileName_, firstLine_, secondLine_, examples));
    return false;
  }

  // R's write.table(sep = "\t") writes row names without a name in the header, which is then one
  // field shorter than the records (pandas reads the first field as the index). The first field
  // of each record is then a column of its own, unnamed, as R's write.csv names it "". Only in tab
  // files: in a ',' or ';' file one field more is far likelier a delimiter inside an unquoted
  // field (R's write.csv and write.csv2 name the column ""). A record one field longer that ends
  // in an empty field is a trailing delimiter instead, left to be refused.
  void TakeRowNames() {
    if (!options_.header || delimiter_ != '\t' || names_.empty() || names_[0].empty() ||
        kept_.size() != names_.size() + 1) {
      return;
    }
    const size_t last = kept_.size() - 1;
    if (Trim(kept_.Text(last)).empty() && kept_.AfterQuote(last).empty()) return;
    TextList withRowNames;
    withRowNames.push_back({});
    for (const std::string_view name : names_) withRowNames.push_back(name);
    names_ = std::move(withRowNames);
    warnings_.push_back("the header (line " + std::to_string(headerLine_) +
                        ") is one field shorter than the records: the first field of each record is taken as row "
                        "names, as R writes them, in a column without a name");
  }

  FirstRecord FirstRecordKinds() {
    FirstRecord first;
    const size_t fields = std::min(names_.size(), kept_.size());
    first.kinds.assign(fields, CellKind::kMissing);
    first.values.assign(fields, 0.0f);
    for (size_t k = 0; k < fields; ++k) {
      if (!kept_.AfterQuote(k).empty()) continue;
      first.kinds[k] = cells_.Kind(Trim(kept_.Text(k)), first.values[k]);
    }
    return first;
  }

  // The kept first record (and the second, where it was looked at), read as every other record is.
  bool ReplayFirstRecord() {
    in_.GiveBackRoom();  // the record is kept; the reader's copy of a long field is not needed
    size_t next = 0;
    const KeptRecord kept = std::move(kept_);
    if (!ReadRecord(firstLine_, [&](Field& field) { kept.Fill(next++, field); })) return false;
    if (!hasSecond_) return true;
    blankLine_ = secondBlankLine_;
    next = 0;
    const KeptRecord second = std::move(second_);
    return ReadRecord(secondLine_, [&](Field& field) { second.Fill(next++, field); });
  }

  void ReadRecords() {
    while (!stopped_) {
      const int64_t before = in_.Line();
      if (!in_.SkipBlankLines()) return;
      if (in_.Line() > before) blankLine_ = before;
      if (!ReadRecord(in_.Line(), [&](Field& field) { in_.Next(field); })) return;
    }
  }

  // One record, its fields from `next`. False when the reading ends with it.
  template <typename NextField>
  bool ReadRecord(int64_t line, NextField next) {
    const int64_t columns = static_cast<int64_t>(names_.size());
    BeginRecord(line);
    Field field;
    int64_t fields = 0;
    bool lastFieldEmpty = false;
    do {
      next(field);
      if (field.unclosed) {
        if (in_.ReadFailed()) return false;
        ++records_;
        CommitPending();
        AddFinal(UnclosedQuoteError(fileName_, names_, field.line, fields));
        return false;
      }
      const std::string_view text = Trim(field.text);
      lastFieldEmpty = text.empty() && field.afterQuote.empty();
      // A row under a blank line that starts with a summary's word is no compound: its fields are
      // not looked at one by one.
      if (fields == 0 && blankLine_ > 0 && field.afterQuote.empty() && IsSummaryWord(text)) {
        summaryRow_ = true;
        summaryWord_.assign(text);
      }
      if (summaryRow_) {
        allEmpty_ = false;
      } else if (fields < columns) {
        ReadField(fields, field, text);
      } else {
        allEmpty_ = allEmpty_ && lastFieldEmpty;
      }
      ++fields;
    } while (field.end == FieldEnd::kDelimiter);
    // A record cut short by a read error tells nothing about the file.
    if (in_.ReadFailed()) return false;
    EndRecord(fields, lastFieldEmpty);
    return field.end != FieldEnd::kFile;
  }

  void BeginRecord(int64_t line) {
    recordLine_ = line;
    allEmpty_ = true;
    rowMissing_ = false;
    summaryRow_ = false;
    textIdAfterBlank_ = false;
    errors_.DropPending();
    missingSlots_.clear();
    activity_ = 0.0f;
    nextSlot_ = 0;
    row_ = storing_ ? store_->RowSlot() : nullptr;
  }

  // Called for each column in order, from the first: the descriptors take their places in the row
  // in that order.
  void ReadField(int64_t column, const Field& field, std::string_view text) {
    const int32_t slot = columns_.roles[column] == Role::kDescriptor ? nextSlot_++ : -1;
    if (!field.afterQuote.empty()) {
      allEmpty_ = false;
      AddPending(column, FieldProblem::kTextAfterQuote, field.line, field.afterQuote);
      return;
    }
    allEmpty_ = allEmpty_ && text.empty();
    float value = 0.0f;
    switch (columns_.roles[column]) {
      case Role::kDescriptor: {
        const Cell cell = cells_.Read(text, value);
        if (cell == Cell::kNumber) {
          if (row_ != nullptr) row_[slot] = value;
          return;
        }
        if ((cell == Cell::kEmpty || cell == Cell::kMarkedMissing) && options_.missing != MissingValues::Error) {
          if (options_.missing == MissingValues::DropColumns) {
            missingSlots_.push_back(slot);
            if (row_ != nullptr) row_[slot] = std::numeric_limits<float>::quiet_NaN();
          } else {
            rowMissing_ = true;
          }
          return;
        }
        AddPending(column, ProblemOf(cell), field.line, text);
        return;
      }
      case Role::kActivity: {
        const Cell cell = cells_.Read(text, value);
        if (cell == Cell::kNumber) {
          activity_ = value;
        } else if ((cell == Cell::kEmpty || cell == Cell::kMarkedMissing) &&
                   options_.missing == MissingValues::DropRows) {
          rowMissing_ = true;
        } else {
          AddPending(column, ProblemOf(cell), field.line, text);
        }
        return;
      }
      case Role::kId:
        if (text.empty() || cells_.IsMarked(text)) {
          AddPending(column, text.empty() ? FieldProblem::kEmpty : FieldProblem::kMarkedMissing, field.line, text);
          return;
        }
        // Ids that are all numbers above a blank line and text under it: the text may sum up the
        // table rather than name a compound.
        if (blankLine_ == 0) {
          idsAboveBlank_ += 1;
          idsAllNumbers_ = idsAllNumbers_ && !std::isnan(IdNumber(text));
        } else if (idsAllNumbers_ && idsAboveBlank_ > 0 && std::isnan(IdNumber(text))) {
          textIdAfterBlank_ = true;
          textId_.assign(text);
        }
        // A quoted id is kept as the quotes hold it, blanks and all: " =1+1" and "=1+1" are two ids.
        if (storing_) id_.assign(field.quoted ? field.text : text);
        return;
      case Role::kRowIndex:
        // It must go on counting, else it may be a descriptor after all.
        if (cells_.Kind(text, value) != CellKind::kNumber ||
            value != columns_.rowIndexBase + static_cast<float>(records_)) {
          AddPending(column, FieldProblem::kNotCounting, field.line, text);
        }
        return;
      case Role::kText:
        if (cells_.Kind(text, value) == CellKind::kNumber) {
          AddPending(column, FieldProblem::kNumberAmongText, field.line, text);
        }
        return;
      case Role::kExcluded:
        return;
    }
  }
  void EndRecord(int64_t fields, bool lastFieldEmpty) {
    ++records_;
    if (summaryRow_) {
      AddSummaryRow();
      return;
    }
    // A record of the wrong width, or of nothing, is one error: its fields stand in the wrong
    // columns, and each one's error would only repeat it.
    if (allEmpty_) {
      AddRecordError(RecordProblem::kOnlyEmptyFields, OnlyEmptyFieldsError(context_, recordLine_));
      return;
    }
    if (fields != static_cast<int64_t>(names_.size())) {
      AddRecordError(RecordProblem::kFieldCount, FieldCountError(context_, recordLine_, fields, lastFieldEmpty));
      return;
    }
    if (textIdAfterBlank_) {
      AddRecordError(RecordProblem::kTextIdAfterBlank,
                     TextIdAfterBlankLineError(context_, recordLine_, blankLine_, textId_));
      return;
    }
    if (errors_.HasPending()) {
      CommitPending();
      return;
    }
    if (!storing_) return;
    if (rowMissing_) {
      dropped_.rows.push_back({recordLine_, id_});
      return;
    }
    if (compounds_ == mostCompounds_) {
      AddFinal(TooManyCompoundsError(fileName_, recordLine_, mostCompounds_));
      stopped_ = true;
      return;
    }
    // Without an id column the compounds are numbered in file order, as the dialogue's are.
    if (columns_.id < 0) id_ = std::to_string(compounds_ + 1);
    store_->CommitRow(IdNumber(Trim(id_)), activity_);
    ids_.push_back(std::move(id_));  // moved: an id may be as long as the file
    for (const int32_t slot : missingSlots_) hasMissing_[static_cast<size_t>(slot)] = true;
    ++compounds_;
  }

  // Each error stops the storing: a refused file's values are of no use.
  void AddSummaryRow() {
    errors_.AddSummaryRow(context_, blankLine_, recordLine_, summaryWord_);
    StopStoring();
  }

  void AddPending(int64_t column, FieldProblem problem, int64_t line, std::string_view text) {
    std::optional<DataSetError> error;
    if (errors_.RoomForPending()) {
      const CellReader::Mark mark = cells_.DecidedMark();
      const bool toldByFile = !options_.decimalComma && (delimiter_ == ';' || delimiter_ == '\t');
      decidedMark_ = !toldByFile ? 0 : mark == CellReader::Mark::kComma ? ',' : mark == CellReader::Mark::kPoint ? '.' : 0;
      error = FieldError(context_, line, column, problem, text);
    }
    errors_.AddPending(column, problem, line, std::move(error));
  }

  void CommitPending() {
    if (errors_.CommitPending()) StopStoring();
  }

  void AddRecordError(RecordProblem problem, DataSetError error) {
    errors_.AddRecordError(problem, recordLine_, std::move(error));
    StopStoring();
  }

  void AddFinal(DataSetError error) {
    errors_.AddFinal(std::move(error));
    StopStoring();
  }

  // Once the file is refused its values are of no use: only its errors are read on.
  void StopStoring() {
    if (!storing_) return;
    storing_ = false;
    row_ = nullptr;
    if (store_) store_->Clear();
    std::vector<std::string>().swap(ids_);
  }

  DelimitedReadOutcome Outcome() {
    DelimitedReadOutcome outcome;
    if (in_.ReadFailed()) {
      // Whatever went wrong after the failed read comes from the missing bytes, not the file.
      AddFinal(ReadFailedError(fileName_, in_.Line()));
    } else if (errors_.Empty() && names_.empty()) {
      // Without a header, a file of blank lines has neither names nor a record to tell columns by.
      AddFinal(EmptyFileError(fileName_));
    } else if (errors_.Empty() && records_ == 0 && !names_.empty()) {
      AddFinal(NoRecordsError(fileName_, in_.Line()));
    } else if (errors_.Empty() && compounds_ == 0 && !names_.empty()) {
      AddFinal(NoCompoundLeftError(fileName_, records_));
    }
    outcome.warnings = std::move(warnings_);
    if (!errors_.Empty()) {
      outcome.errorSummary = errors_.Summary(names_, records_);
      outcome.errors = errors_.Take();
      return outcome;
    }
    DelimitedDataSet data = DataSet(outcome.warnings);
    if (std::optional<SettingError> refusal = LeaveOutByValues(data)) {
      outcome.settingError = std::move(refusal);
      return outcome;
    }
    if (data.layout.descriptorCount == 0) {
      outcome.errors.push_back(NoDescriptorsError(fileName_, data.layout, data.dropped.columns.size()));
      return outcome;
    }
    outcome.dataSet = std::move(data);
    return outcome;
  }

  // What the descriptors' values say over every record: columns that follow the activity leave
  // (the layout says so), and values that only suggest another role refuse the reading.
  std::optional<SettingError> LeaveOutByValues(DelimitedDataSet& data) const {
    const CompoundTable& table = data.table;
    const std::vector<ValueEvidence> evidence =
        ExamineValues(table.Activities(), table.Descriptors(), table.DescriptorCount());
    ValueVerdict verdict = JudgeValues(names_, data.descriptorColumns, evidence,
                                       ConfirmedDescriptors(columns_, data.descriptorColumns), MayOfferId(columns_));
    if (verdict.refusal) return std::move(verdict.refusal);
    if (verdict.leaving.empty()) return std::nullopt;
    std::vector<bool> leaves(data.descriptorColumns.size(), false);
    for (const size_t k : verdict.leaving) leaves[k] = true;
    data.table = WithoutDescriptors(table, leaves);
    RecordLeaving(data.layout, data.descriptorColumns, verdict.leaving);
    TextList names;
    std::vector<int64_t> columns;
    for (size_t k = 0; k < leaves.size(); ++k) {
      if (leaves[k]) continue;
      names.push_back(data.descriptorNames[k]);
      columns.push_back(data.descriptorColumns[k]);
    }
    data.descriptorNames = std::move(names);
    data.descriptorColumns = std::move(columns);
    return std::nullopt;
  }

  DelimitedDataSet DataSet(std::vector<std::string>& warnings) {
    DelimitedDataSet data;
    std::vector<int32_t> kept;
    int32_t slot = -1;
    for (size_t column = 0; column < names_.size(); ++column) {
      if (columns_.roles[column] != Role::kDescriptor) continue;
      ++slot;
      if (hasMissing_[static_cast<size_t>(slot)]) {
        data.dropped.columns.push_back(names_[column]);
      } else {
        kept.push_back(slot);
        data.descriptorNames.push_back(names_[column]);
        data.descriptorColumns.push_back(static_cast<int64_t>(column));
      }
    }
    if (!data.dropped.columns.empty() && kept.empty()) {
      warnings.push_back("every descriptor column holds a missing value, so dropping those columns left the "
                         "compounds with no descriptors");
    }
    data.table = store_->Finish(kept);
    data.ids = std::move(ids_);
    data.dropped.rows = std::move(dropped_.rows);
    data.layout = Layout(static_cast<int64_t>(kept.size()));
    return data;
  }

  DataSetLayout Layout(int64_t descriptors) const {
    DataSetLayout layout;
    layout.file = fileName_;
    layout.header = options_.header;
    layout.delimiter = delimiter_;
    layout.delimiterDetected = !options_.delimiter.has_value();
    layout.decimalComma = cells_.DecidedMark() == CellReader::Mark::kComma;
    layout.decimalCommaDetected = !options_.decimalComma.has_value() && layout.decimalComma;
    layout.columnCount = static_cast<int64_t>(names_.size());
    if (options_.header) layout.columnNames = names_;
    const auto use = [&](size_t column) {
      return ColumnUse{static_cast<int64_t>(column), std::string(names_[column]), columns_.reasons[column]};
    };
    if (columns_.id < 0) layout.id = {-1, {}, ColumnReason::kNumbered};
    for (size_t column = 0; column < names_.size(); ++column) {
      if (columns_.reasons[column] == ColumnReason::kConfirmed) layout.confirmed.push_back(use(column));
      switch (columns_.roles[column]) {
        case Role::kId: layout.id = use(column); break;
        case Role::kActivity: layout.activity = use(column); break;
        case Role::kExcluded:
        case Role::kRowIndex:
        case Role::kText: layout.leftOut.push_back(use(column)); break;
        case Role::kDescriptor: break;
      }
    }
    layout.compoundCount = compounds_;
    layout.descriptorCount = descriptors;
    return layout;
  }

  const std::string& fileName_;
  const DelimitedOptions& options_;
  const int64_t mostCompounds_;
  const std::optional<StreamRest> rest_;  // what was left of a stream that could be measured
  FieldReader in_;
  CellReader cells_;
  char delimiter_ = ',';
  int32_t nextSlot_ = 0;  // the next descriptor's place in the row being read
  std::string tiedDelimiters_;  // line 1 holds as many of each, and nothing settles which
  size_t tiedCount_ = 0;
  TextList names_;  // compact: a line of delimiters is a header of as many empty names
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
  char decidedMark_ = 0;  // for the messages: see MessageContext
  Columns columns_;
  MessageContext context_;
  std::vector<std::string> warnings_;

  // What the file gives while no error is found.
  bool storing_ = true;
  std::unique_ptr<TableBuilder> store_;
  std::vector<std::string> ids_;
  std::vector<float> activities_;
  std::vector<bool> hasMissing_;  // per descriptor slot, for dropping the columns with missing values
  DroppedData dropped_;
  int64_t compounds_ = 0;
  int64_t records_ = 0;
  bool stopped_ = false;

  // The record being read.
  int64_t recordLine_ = 0;
  bool allEmpty_ = true;
  bool rowMissing_ = false;
  float* row_ = nullptr;
  float activity_ = 0.0f;
  std::string id_;
  std::vector<int32_t> missingSlots_;
  bool summaryRow_ = false;
  std::string summaryWord_;
  bool textIdAfterBlank_ = false;
  std::string textId_;

  // Blank lines among the records: the latest one's line, and what the ids above the first were.
  int64_t blankLine_ = 0;
  int64_t idsAboveBlank_ = 0;
  bool idsAllNumbers_ = true;

  ErrorList errors_;
};

}  // namespace

DelimitedReadOutcome ReadDelimitedInBlocks(std::istream& input, const std::string& fileName,
                                           const DelimitedOptions& options, size_t blockBytes,
                                           int64_t mostCompounds) {
  DecodedInput decoded(input, fileName, HeaderUse::kNamesRead, blockBytes);
  if (decoded.Error()) {
    DelimitedReadOutcome outcome;
    outcome.errors.push_back(*decoded.Error());
    return outcome;
  }
  // A stream that can be read twice is measured first, so that rows go straight into the table.
  const std::optional<StreamRest> rest = MeasureRest(decoded.Stream());
  // A block need not be larger than what is left to read: each read zero-fills its block, and a
  // 1 MB block for a file of a few lines is a thousand times the work (remedies are proven by
  // reading a file again, once per remedy).
  if (rest) blockBytes = std::min(blockBytes, rest->bytes + 1);
  Reader reader(decoded.Stream(), fileName, options, blockBytes, mostCompounds, rest);
  DelimitedReadOutcome outcome = reader.Read();
  if (outcome.dataSet) outcome.dataSet->layout.encoding = decoded.Encoding();
  return outcome;
}

DelimitedReadOutcome ReadDelimited(std::istream& input, const std::string& fileName, const DelimitedOptions& options) {
  return ReadDelimitedInBlocks(input, fileName, options, kDelimitedBlockBytes);
}

std::vector<std::string> ReadDelimitedHeader(std::istream& input, const DelimitedOptions& options) {
  const std::string noName;
  DecodedInput decoded(input, noName);
  if (decoded.Error()) return {};
  Reader reader(decoded.Stream(), noName, options, kDelimitedBlockBytes, kMaxCompoundCount);
  return reader.HeaderNames();
}

bool IsSummaryWord(std::string_view text) {
  while (!text.empty() && (text.back() == ':' || text.back() == '.')) text.remove_suffix(1);
  constexpr size_t kLongest = 18;  // "standard deviation"
  if (text.empty() || text.size() > kLongest) return false;
  std::array<char, kLongest> lower;
  const std::string_view word = LowerInto(lower, text);
  for (const std::string_view summary :
       {"mean", "average", "avg", "sd", "std", "stdev", "std dev", "std. dev", "stddev", "standard deviation",
        "median", "min", "minimum", "max", "maximum", "total", "sum", "count", "variance", "sem"}) {
    if (word == summary) return true;
  }
  return false;
}

std::vector<std::string> DroppedDataNotes(const DroppedData& dropped) {
  constexpr size_t kMostNamed = 20;
  constexpr size_t kShownBytes = 256;
  std::vector<std::string> notes;
  if (!dropped.columns.empty()) {
    std::string note = std::to_string(dropped.columns.size()) + " descriptor column" +
                       (dropped.columns.size() == 1 ? "" : "s") + " with missing values dropped:";
    for (size_t k = 0; k < dropped.columns.size() && k < kMostNamed; ++k) {
      note += (k == 0 ? " " : ", ") + QuoteVisible(dropped.columns[k], kShownBytes);
    }
    if (dropped.columns.size() > kMostNamed) note += ", ...";
    notes.push_back(note);
  }
  if (!dropped.rows.empty()) {
    std::string note = std::to_string(dropped.rows.size()) + " record" + (dropped.rows.size() == 1 ? "" : "s") +
                       " with missing values dropped:";
    for (size_t k = 0; k < dropped.rows.size() && k < kMostNamed; ++k) {
      note += (k == 0 ? " line " : ", line ") + std::to_string(dropped.rows[k].line) + " (" +
              QuoteVisible(dropped.rows[k].id, kShownBytes) + ")";
    }
    if (dropped.rows.size() > kMostNamed) note += ", ...";
    notes.push_back(note);
  }
  return notes;
}

}  // namespace zeli
