#include "zeli/delimited/record_reader.h"

#include <cmath>
#include <limits>
#include <utility>

namespace zeli::delimited {

namespace {

FieldProblem ProblemOf(Cell cell) {
  switch (cell) {
    case Cell::kEmpty: return FieldProblem::kEmpty;
    case Cell::kMarkedMissing: return FieldProblem::kMarkedMissing;
    case Cell::kOutOfRange: return FieldProblem::kOutOfRange;
    default: return FieldProblem::kNotANumber;
  }
}

}  // namespace

RecordReader::RecordReader(const FileReading& file, const FileStart& start, int64_t mostCompounds,
                           std::optional<size_t> mostRows)
    : file_(file),
      names_(start.Names()),
      columns_(start.ColumnRoles()),
      delimiter_(start.Delimiter()),
      firstLine_(start.FirstLine()),
      mostCompounds_(mostCompounds),
      context_{file_.fileName, names_, columns_, file_.options, delimiter_, firstLine_, decidedMark_} {
  read_.store = std::make_unique<TableBuilder>(static_cast<size_t>(columns_.descriptorCount), mostRows);
  read_.hasMissing.assign(static_cast<size_t>(columns_.descriptorCount), false);
}

void RecordReader::ReadAll(std::vector<ReadAhead> readAhead) {
  file_.in.GiveBackRoom();  // the records are kept; the reader's copy of a long field is not needed
  for (const ReadAhead& ahead : readAhead) {
    blankLine_ = ahead.blankLine;
    size_t next = 0;
    if (!ReadRecord(ahead.line, [&](Field& field) { ahead.fields.Fill(next++, field); })) return;
  }
  readAhead = {};  // the kept records take no room while the rest is read
  while (!stopped_) {
    const int64_t before = file_.in.Line();
    if (!file_.in.SkipBlankLines()) return;
    if (file_.in.Line() > before) blankLine_ = before;
    if (!ReadRecord(file_.in.Line(), [&](Field& field) { file_.in.Next(field); })) return;
  }
}

// One record, its fields from `next`. False when the reading ends with it.
template <typename NextField>
bool RecordReader::ReadRecord(int64_t line, NextField next) {
  const int64_t columns = static_cast<int64_t>(names_.size());
  BeginRecord(line);
  Field field;
  int64_t fields = 0;
  bool lastFieldEmpty = false;
  do {
    next(field);
    if (field.unclosed) {
      if (file_.in.ReadFailed()) return false;
      ++records_;
      CommitPending();
      AddFinal(UnclosedQuoteError(file_.fileName, names_, field.line, fields));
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
  if (file_.in.ReadFailed()) return false;
  EndRecord(fields, lastFieldEmpty);
  return field.end != FieldEnd::kFile;
}

void RecordReader::BeginRecord(int64_t line) {
  recordLine_ = line;
  allEmpty_ = true;
  rowMissing_ = false;
  summaryRow_ = false;
  textIdAfterBlank_ = false;
  file_.errors.DropPending();
  missingSlots_.clear();
  activity_ = 0.0f;
  nextSlot_ = 0;
  row_ = storing_ ? read_.store->RowSlot() : nullptr;
}

// Called for each column in order, from the first: the descriptors take their places in the row
// in that order.
void RecordReader::ReadField(int64_t column, const Field& field, std::string_view text) {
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
      const Cell cell = file_.cells.Read(text, value);
      if (cell == Cell::kNumber) {
        if (row_ != nullptr) row_[slot] = value;
        return;
      }
      if ((cell == Cell::kEmpty || cell == Cell::kMarkedMissing) && file_.options.missing != MissingValues::Error) {
        if (file_.options.missing == MissingValues::DropColumns) {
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
      const Cell cell = file_.cells.Read(text, value);
      if (cell == Cell::kNumber) {
        activity_ = value;
      } else if ((cell == Cell::kEmpty || cell == Cell::kMarkedMissing) &&
                 file_.options.missing == MissingValues::DropRows) {
        rowMissing_ = true;
      } else {
        AddPending(column, ProblemOf(cell), field.line, text);
      }
      return;
    }
    case Role::kId:
      ReadId(column, field, text);
      return;
    case Role::kRowIndex:
      // It must go on counting, else it may be a descriptor after all.
      if (file_.cells.Kind(text, value) != CellKind::kNumber ||
          value != columns_.rowIndexBase + static_cast<float>(records_)) {
        AddPending(column, FieldProblem::kNotCounting, field.line, text);
      }
      return;
    case Role::kText:
      if (file_.cells.Kind(text, value) == CellKind::kNumber) {
        AddPending(column, FieldProblem::kNumberAmongText, field.line, text);
      }
      return;
    case Role::kExcluded:
      return;
  }
}

void RecordReader::ReadId(int64_t column, const Field& field, std::string_view text) {
  if (text.empty() || file_.cells.IsMarked(text)) {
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
}

void RecordReader::EndRecord(int64_t fields, bool lastFieldEmpty) {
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
  if (file_.errors.HasPending()) {
    CommitPending();
    return;
  }
  if (!storing_) return;
  if (rowMissing_) {
    read_.droppedRows.push_back({recordLine_, id_});
    return;
  }
  if (read_.compounds == mostCompounds_) {
    AddFinal(TooManyCompoundsError(file_.fileName, recordLine_, mostCompounds_));
    stopped_ = true;
    return;
  }
  // Without an id column the compounds are numbered in file order, as the dialogue's are.
  if (columns_.id < 0) id_ = std::to_string(read_.compounds + 1);
  read_.store->CommitRow(IdNumber(Trim(id_)), activity_);
  read_.ids.push_back(std::move(id_));  // moved: an id may be as long as the file
  for (const int32_t slot : missingSlots_) read_.hasMissing[static_cast<size_t>(slot)] = true;
  ++read_.compounds;
}

// Each error stops the storing: a refused file's values are of no use.
void RecordReader::AddSummaryRow() {
  file_.errors.AddSummaryRow(context_, blankLine_, recordLine_, summaryWord_);
  StopStoring();
}

void RecordReader::AddPending(int64_t column, FieldProblem problem, int64_t line, std::string_view text) {
  std::optional<DataSetError> error;
  if (file_.errors.RoomForPending()) {
    const CellReader::Mark mark = file_.cells.DecidedMark();
    const bool toldByFile = !file_.options.decimalComma && (delimiter_ == ';' || delimiter_ == '\t');
    decidedMark_ = !toldByFile ? 0 : mark == CellReader::Mark::kComma ? ',' : mark == CellReader::Mark::kPoint ? '.' : 0;
    error = FieldError(context_, line, column, problem, text);
  }
  file_.errors.AddPending(column, problem, line, std::move(error));
}

void RecordReader::CommitPending() {
  if (file_.errors.CommitPending()) StopStoring();
}

void RecordReader::AddRecordError(RecordProblem problem, DataSetError error) {
  file_.errors.AddRecordError(problem, recordLine_, std::move(error));
  StopStoring();
}

void RecordReader::AddFinal(DataSetError error) {
  file_.errors.AddFinal(std::move(error));
  StopStoring();
}

// Once the file is refused its values are of no use: only its errors are read on.
void RecordReader::StopStoring() {
  if (!storing_) return;
  storing_ = false;
  row_ = nullptr;
  read_.store->Clear();
  std::vector<std::string>().swap(read_.ids);
}

}  // namespace zeli::delimited
