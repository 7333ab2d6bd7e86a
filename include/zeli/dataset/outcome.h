// What an operation that can fail gives back: its value, or a FileError that says what went wrong
// with the facts for a front to show its own way. DataSetError is the reader's richer kind of
// failure; this one serves the operations on whole files.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace zeli {

enum class FileErrorKind {
  kOpenDataSet,  // a data set file that can't be opened for reading
  kSaveFile,     // a file that can't be written, created or put in the place of the earlier one
  kSaveOverDataSet,  // a report whose name names, when it is put in place, a data set that was read
};

struct FileError {
  FileErrorKind kind = FileErrorKind::kOpenDataSet;
  std::string subject;  // the file concerned, as the caller named it
  std::string action;   // what could not be done to it: "open", "write", "create", "replace"
  std::string reason;   // why, without the file's name: the system's reason or the rule broken

  // The message for a person, worded here alone. The rule for every message zeli words: it
  // begins with "zeli: ", which the facts above never carry.
  std::string Message() const;
};

// Nothing to give but success.
struct Done {};

// The value, or the FileError. [[nodiscard]]: a result left unread is a compiler warning (an error
// in zeli's own build).
template <typename T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}  // NOLINT: a value is an outcome
  Outcome(FileError failure) : state_(std::move(failure)) {}  // NOLINT: so is a failure

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  // Only when Ok().
  T& Value() { return std::get<0>(state_); }
  const T& Value() const { return std::get<0>(state_); }
  // Only when not Ok().
  const FileError& Error() const { return std::get<1>(state_); }

 private:
  std::variant<T, FileError> state_;
};

using Status = Outcome<Done>;

}  // namespace zeli
