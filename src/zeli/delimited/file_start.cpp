#include "zeli/delimited/file_start.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "zeli/base/visible_text.h"
#include "zeli/dataset/data_set_limits.h"
#include "zeli/delimited/delimited_messages.h"

namespace zeli::delimited {

namespace {

// Bytes of line 1 looked at to tell its delimiter.
constexpr size_t kDelimiterSniffBytes = size_t{1} << 20;

// Line 1 of a file without a header is often a pandas frame's column labels: 0, 1, 2, ... in
// order. Those are names; any other line of numbers alone is a record.
bool CountsColumns(const TextList& names) {
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] != std::to_string(k) && names[k] != std::to_string(k + 1)) return false;
    if (k > 0 && (names[k] == std::to_string(k)) != (names[0] == "0")) return false;
  }
  return true;
}

}  // namespace

Outcome<AfterStart, SettingError> FileStart::Settle() {
  if (std::optional<SettingError> refusal = CheckDelimiterSettings(file_.options)) return std::move(*refusal);
  if (file_.options.unitsRow && !file_.options.header) {
    return SettingError{.setting = Setting::kUnitsRow,
                        .given = {},
                        .problem = "is given without a header line; the header's second row stands under a header",
                        .remedies = {}};
  }
  file_.in.SkipByteOrderMark();
  SkipComments();
  if (file_.in.AtFileEnd()) {
    if (!file_.in.ReadFailed()) file_.errors.AddFinal(EmptyFileError(file_.fileName));
    return AfterStart::kStop;
  }
  ChooseDelimiter();
  if (std::optional<SettingError> refusal = CheckDelimiterTie()) return std::move(*refusal);
  if (file_.options.header) {
    if (!ReadHeader() || !CheckCommentIsNoHeader() || !CheckHeaderIsNames()) return AfterStart::kStop;
  }
  if (!KeepFirstRecord()) return AfterStart::kStop;
  if (file_.options.unitsRow) {
    if (std::optional<SettingError> refusal = UnitsRowRefusal()) return std::move(*refusal);
    warnings_.push_back("line " + std::to_string(firstLine_) + ", under the header, was skipped as the "
                        "header's second row (units or descriptions)");
    kept_ = KeptRecord();
    if (!KeepFirstRecord()) return AfterStart::kStop;
  } else if (!CheckUnitsRow()) {
    return AfterStart::kStop;
  }
  TakeRowNames();
  if (!file_.options.header) {
    for (size_t k = 0; k < kept_.size(); ++k) names_.push_back({});
  }
  Chosen chosen;
  std::optional<SettingError> refusal = CheckDetectedDelimiter();
  if (!refusal) refusal = CheckNoHeader();
  if (!refusal) refusal = ResolveChoices(names_, file_.options, chosen);
  if (!refusal) refusal = CheckColumnCount(names_, delimiter_, file_.options.delimiter.has_value());
  if (!refusal) refusal = AssignRoles(names_, chosen, FirstRecordKinds(), file_.options.header, columns_);
  if (refusal) return std::move(*refusal);
  return AfterStart::kReadRecords;
}

std::vector<std::string> FileStart::HeaderNames() {
  if (CheckDelimiterSettings(file_.options)) return {};
  file_.in.SkipByteOrderMark();
  SkipComments();
  if (file_.in.AtFileEnd()) return {};
  ChooseDelimiter();
  // Without a header line 1 is a record, and a line of numbers alone is one too: no names.
  if (!file_.options.header) return {};
  if (!ReadHeader() || !CheckCommentIsNoHeader() || !CheckHeaderIsNames() || CheckDetectedDelimiter()) return {};
  // The column of row names comes first, as the records hold it.
  if (KeepFirstRecord()) TakeRowNames();
  return names_.Strings();
}

std::vector<ReadAhead> FileStart::TakeReadAhead() {
  std::vector<ReadAhead> records;
  records.push_back({std::move(kept_), firstLine_, 0});
  if (hasSecond_) records.push_back({std::move(second_), secondLine_, secondBlankLine_});
  return records;
}

// Lines that start with '#' above the header (or the first record) are skipped, and said so;
// every line keeps its number in the file.
void FileStart::SkipComments() {
  const int64_t comments = file_.in.SkipCommentLines(lastComment_, lastCommentLine_);
  headerLine_ = file_.in.Line();
  if (comments == 0) return;
  commentLines_ = comments;
  const std::string lines = lastCommentLine_ == 1 ? "line 1" : "lines 1-" + std::to_string(lastCommentLine_);
  warnings_.push_back("skipped " + std::to_string(comments) + (comments == 1 ? " comment line" : " comment lines") +
                      (file_.options.header ? " above the header (" : " above the first record (") + lines + ")");
}

// The last comment above a header that holds a number among its names may be the header itself
// (numpy.savetxt writes it behind "# "): the line read as the header would then be a compound,
// lost. Refused when the comment has as many fields as that line.
bool FileStart::CheckCommentIsNoHeader() {
  if (commentLines_ == 0 || names_.size() < 2) return true;
  bool numberName = false;
  for (const std::string_view name : names_) {
    float value = 0.0f;
    numberName = numberName || file_.cells.Kind(name, value) == CellKind::kNumber;
  }
  if (!numberName) return true;
  const int64_t fields = 1 + std::count(lastComment_.begin(), lastComment_.end(), delimiter_);
  if (fields != static_cast<int64_t>(names_.size())) return true;
  file_.errors.AddFinal(CommentedHeaderError(file_.fileName, lastCommentLine_, lastComment_, headerLine_, fields));
  return false;
}

// The delimiter given, else the one line 1 holds most of (never ',' when ',' is the decimal
// mark and line 1 holds ';' or a tab); then the decimal mark: ',' only where it can't be the
// delimiter, and in ';' and tab files whichever the numbers use.
void FileStart::ChooseDelimiter() {
  if (file_.options.delimiter) {
    delimiter_ = *file_.options.delimiter;
  } else {
    const FieldReader::DelimiterGuess guess = file_.in.DetectDelimiter(kDelimiterSniffBytes, file_.options.decimalComma != true);
    delimiter_ = guess.delimiter;
    tiedDelimiters_ = guess.tied;
    tiedCount_ = guess.tiedCount;
  }
  file_.in.SetDelimiter(delimiter_);
  if (file_.options.decimalComma) {
    file_.cells.SetMark(*file_.options.decimalComma ? CellReader::Mark::kComma : CellReader::Mark::kPoint);
  } else if (delimiter_ == ';' || delimiter_ == '\t') {
    file_.cells.SetMark(CellReader::Mark::kEither);
  }
}

// Line 1 holds as many ',' as ';' (or tabs) and the record under it does not tell which splits
// the fields: either reading could be meant, so neither is guessed.
std::optional<SettingError> FileStart::CheckDelimiterTie() const {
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
std::optional<SettingError> FileStart::CheckDetectedDelimiter() const {
  if (file_.options.delimiter || names_.size() < 2 || file_.options.decimalComma != true || delimiter_ != ',') {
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
bool FileStart::ReadHeader() {
  Field field;
  do {
    file_.in.Next(field);
    const int64_t column = static_cast<int64_t>(names_.size());
    if (file_.in.ReadFailed()) return false;  // told by the outcome
    if (field.unclosed) {
      file_.errors.AddFinal(UnclosedQuoteError(file_.fileName, names_, headerLine_, column));
      return false;
    }
    if (!field.afterQuote.empty()) {
      file_.errors.AddFinal(HeaderFieldError(file_.fileName, headerLine_, column, delimiter_, field.afterQuote));
      return false;
    }
    const std::string_view name = Trim(field.text);
    if (!field.quoted && name.find('\r') != std::string_view::npos) {
      // Lines that end in a carriage return alone make the whole file line 1: stop before
      // keeping all of it as names.
      file_.errors.AddFinal(CarriageReturnLineEndsError(file_.fileName, headerLine_));
      return false;
    }
    names_.push_back(name);
  } while (field.end == FieldEnd::kDelimiter);
  if (names_.size() == 1 && names_[0].empty()) {
    file_.errors.AddFinal(EmptyHeaderError(file_.fileName, headerLine_));
    return false;
  }
  if (static_cast<int64_t>(names_.size()) > kMaxDescriptorCount + 2) {
    file_.errors.AddFinal(TooManyColumnsError(file_.fileName, static_cast<int64_t>(names_.size())));
    return false;
  }
  return true;
}

// A line 1 of numbers alone is a record of a file without a header, unless the numbers count
// the columns; reading it as names would lose a compound and shift nothing visibly.
bool FileStart::CheckHeaderIsNames() {
  if (names_.size() < 2) return true;
  for (const std::string_view name : names_) {
    float value = 0.0f;
    if (file_.cells.Kind(name, value) != CellKind::kNumber) return true;
  }
  if (CountsColumns(names_)) return true;
  file_.errors.AddFinal(NumbersForHeaderError(file_.fileName, headerLine_));
  return false;
}

// Without a header line 1 is a record. One that holds no number at all, or that counts the
// columns as a data frame's labels do, is a header after all: read as a compound it would add
// one that is not in the data set, and shift no column visibly.
std::optional<SettingError> FileStart::CheckNoHeader() {
  if (file_.options.header || kept_.size() < 2) return std::nullopt;
  TextList fields;
  bool anyNumber = false;
  for (size_t k = 0; k < kept_.size(); ++k) {
    fields.push_back(Trim(kept_.Text(k)));
    float value = 0.0f;
    anyNumber = anyNumber || (kept_.AfterQuote(k).empty() && file_.cells.Kind(Trim(kept_.Text(k)), value) == CellKind::kNumber);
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
bool FileStart::KeepFirstRecord() {
  if (!file_.in.SkipBlankLines()) return false;
  firstLine_ = file_.in.Line();
  if (!KeepRecord(kept_)) return false;
  if (!file_.options.header && static_cast<int64_t>(kept_.size()) > kMaxDescriptorCount + 2) {
    file_.errors.AddFinal(TooManyColumnsError(file_.fileName, static_cast<int64_t>(kept_.size())));
    return false;
  }
  return true;
}

// Reads the fields of the record that begins here into `into`. False when the reading ends.
bool FileStart::KeepRecord(KeptRecord& into) {
  Field field;
  do {
    file_.in.Next(field);
    if (file_.in.ReadFailed()) return false;
    if (field.unclosed) {
      ++recordsRead_;
      file_.errors.AddFinal(UnclosedQuoteError(file_.fileName, names_, field.line, static_cast<int64_t>(into.size())));
      return false;
    }
    into.Add(field);
  } while (field.end == FieldEnd::kDelimiter);
  return true;
}

CellKind FileStart::KindOf(const KeptRecord& record, size_t k) {
  if (!record.AfterQuote(k).empty()) return CellKind::kText;
  float value = 0.0f;
  return file_.cells.Kind(Trim(record.Text(k)), value);
}

// With the header's second row asked for, the line under the header is skipped: unless it holds
// a number, as a record does, and then it is refused rather than a compound lost.
std::optional<SettingError> FileStart::UnitsRowRefusal() {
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
bool FileStart::CheckUnitsRow() {
  if (!file_.options.header || kept_.EndsFile()) return true;
  size_t texts = 0;
  for (size_t k = 0; k < kept_.size(); ++k) {
    const CellKind kind = KindOf(kept_, k);
    if (kind == CellKind::kNumber) return true;
    texts += kind == CellKind::kText;
  }
  if (texts < 2) return true;
  const int64_t before = file_.in.Line();
  if (!file_.in.SkipBlankLines()) return true;
  if (file_.in.Line() > before) secondBlankLine_ = before;
  secondLine_ = file_.in.Line();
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
  file_.errors.AddFinal(UnitsRowError(file_.fileName, firstLine_, secondLine_, examples));
  return false;
}

// R's write.table(sep = "\t") writes row names without a name in the header, which is then one
// field shorter than the records (pandas reads the first field as the index). The first field
// of each record is then a column of its own, unnamed, as R's write.csv names it "". Only in tab
// files: in a ',' or ';' file one field more is far likelier a delimiter inside an unquoted
// field (R's write.csv and write.csv2 name the column ""). A record one field longer that ends
// in an empty field is a trailing delimiter instead, left to be refused.
void FileStart::TakeRowNames() {
  if (!file_.options.header || delimiter_ != '\t' || names_.empty() || names_[0].empty() ||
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

FirstRecord FileStart::FirstRecordKinds() {
  FirstRecord first;
  const size_t fields = std::min(names_.size(), kept_.size());
  first.kinds.assign(fields, CellKind::kMissing);
  first.values.assign(fields, 0.0f);
  for (size_t k = 0; k < fields; ++k) {
    if (!kept_.AfterQuote(k).empty()) continue;
    first.kinds[k] = file_.cells.Kind(Trim(kept_.Text(k)), first.values[k]);
  }
  return first;
}

}  // namespace zeli::delimited
