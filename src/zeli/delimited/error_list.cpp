/*
 * Keeps a tally of problems beside the list of errors to show, so a record's problem still counts
 * once the list is full. Field errors reach both only when their record is committed, and final
 * errors are counted apart from the tally.
 */
#include "zeli/delimited/error_list.h"

namespace zeli::delimited {

bool ErrorList::CommitPending() {
  for (PendingError& pending : pending_) {
    tally_.Count(pending.column, pending.problem, pending.line);
    if (pending.error) errors_.push_back(std::move(*pending.error));
  }
  const bool any = !pending_.empty();
  pending_.clear();
  return any;
}

void ErrorList::AddRecordError(RecordProblem problem, int64_t line, DataSetError error) {
  tally_.Count(problem, line);
  if (errors_.size() < kMostListedErrors) errors_.push_back(std::move(error));
}

void ErrorList::AddSummaryRow(const MessageContext& context, int64_t blankLine, int64_t line,
                              const std::string& word) {
  tally_.Count(RecordProblem::kSummaryRow, line);
  if (summaryBlankLine_ != blankLine) {
    summaryBlankLine_ = blankLine;
    summaryFirstLine_ = line;
    summaryWords_.clear();
    summaryError_.reset();
    if (errors_.size() < kMostListedErrors) {
      errors_.emplace_back();
      // An index, not a pointer, since the list may move as it grows.
      summaryError_ = errors_.size() - 1;
    }
  }
  if (summaryWords_.size() <= 4) summaryWords_.push_back(word);  // the message shows four
  if (summaryError_) {
    // Rebuilt for each row: rows 41 and 42 leave one error covering 41 to 42.
    errors_[*summaryError_] = SummaryRowsError(context, summaryBlankLine_, summaryFirstLine_, line, summaryWords_);
  }
}

void ErrorList::AddFinal(DataSetError error) {
  ++finalErrors_;
  if (errors_.size() < kMostListedErrors) {
    errors_.push_back(std::move(error));
  } else {
    // Forgets the slot about to be replaced, or a later summary row would overwrite the final
    // error.
    if (summaryError_ == errors_.size() - 1) summaryError_.reset();
    errors_.back() = std::move(error);
  }
}

}  // namespace zeli::delimited
