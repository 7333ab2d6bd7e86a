// The records of a delimited file, once its start is settled: each record's fields to the row of
// a compound (its id, activity and descriptors) or to errors, and the missing values dropped as
// the settings ask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/reading_options.h"
#include "zeli/dataset/table_builder.h"
#include "zeli/delimited/cell_reader.h"
#include "zeli/delimited/delimited_fields.h"
#include "zeli/delimited/delimited_messages.h"
#include "zeli/delimited/delimited_reader.h"
#include "zeli/delimited/file_reading.h"
#include "zeli/delimited/file_start.h"

namespace zeli::delimited {

// What the records give while no error is found.
struct RecordsRead {
  std::unique_ptr<TableBuilder> store;
  std::vector<std::string> ids;
  std::vector<bool> hasMissing;  // per descriptor slot, for dropping the columns with missing values
  std::vector<DroppedRow> droppedRows;
  int64_t compounds = 0;
};

class RecordReader {
 public:
  // The records of the file whose start `start` settled. `mostRows` bounds the rows the table is
  // asked for, where the file could be measured. `file` and `start` outlive the reader.
  RecordReader(const FileReading& file, const FileStart& start, int64_t mostCompounds,
               std::optional<size_t> mostRows);

  // The records read ahead, then the rest of the file.
  void ReadAll(std::vector<ReadAhead> readAhead);

  // An error that ends the reading.
  void AddFinal(DataSetError error);

  int64_t Records() const { return records_; }
  int64_t Compounds() const { return read_.compounds; }
  // What the records gave, handed over once they are read without an error.
  RecordsRead TakeRead() { return std::move(read_); }

 private:
  template <typename NextField>
  bool ReadRecord(int64_t line, NextField next);
  void BeginRecord(int64_t line);
  void ReadField(int64_t column, const Field& field, std::string_view text);
  void ReadId(int64_t column, const Field& field, std::string_view text);
  void EndRecord(int64_t fields, bool lastFieldEmpty);
  void AddSummaryRow();
  void AddPending(int64_t column, FieldProblem problem, int64_t line, std::string_view text);
  void CommitPending();
  void AddRecordError(RecordProblem problem, DataSetError error);
  void StopStoring();

  const FileReading file_;
  const TextList& names_;
  const Columns& columns_;
  const char delimiter_;
  const int64_t firstLine_;
  const int64_t mostCompounds_;
  char decidedMark_ = 0;  // for the messages: see MessageContext
  MessageContext context_;

  // What the file gives while no error is found.
  bool storing_ = true;
  RecordsRead read_;
  int64_t records_ = 0;
  bool stopped_ = false;

  // The record being read.
  int64_t recordLine_ = 0;
  bool allEmpty_ = true;
  bool rowMissing_ = false;
  float* row_ = nullptr;
  int32_t nextSlot_ = 0;  // the next descriptor's place in the row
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
};

}  // namespace zeli::delimited
