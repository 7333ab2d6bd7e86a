// A delimited file's errors as the reading finds them: the first kMostListedErrors listed in file
// order, every one counted by column and kind for the summary. A record's field errors wait until
// the record is known to be of the right width (a record of the wrong width is one error of its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zeli/base/text_list.h"
#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/data_set_limits.h"
#include "zeli/delimited/delimited_messages.h"

namespace zeli::delimited {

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
  bool CommitPending();

  // The record at `line` as a whole is wrong.
  void AddRecordError(RecordProblem problem, int64_t line, DataSetError error);

  // The rows of one summary under a blank line are one error, which names their words.
  void AddSummaryRow(const MessageContext& context, int64_t blankLine, int64_t line, const std::string& word);

  // An error that ends the reading, listed even when the list is full, in place of its last.
  void AddFinal(DataSetError error);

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

}  // namespace zeli::delimited
