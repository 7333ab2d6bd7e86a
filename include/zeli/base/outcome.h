// What an operation that can fail gives back: its value, or an error that says what went wrong
// with the facts for a front to show its own way.
#pragma once

#include <string>
#include <type_traits>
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

// The value, or the error: exactly one, as the variant holds it. FileError is the error of the
// operations on whole files; loading a data set fails with its own kind (analysis.h). [[nodiscard]]:
// a result left unread is a compiler warning (an error in zeli's own build).
template <typename T, typename E = FileError>
class [[nodiscard]] Outcome {
  static_assert(!std::is_same_v<T, E>, "a value and an error of one type could not be told apart");

 public:
  Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: a value is an outcome
  Outcome(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT: so is a failure

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  // Only when Ok().
  T& Value() { return std::get<0>(state_); }
  const T& Value() const { return std::get<0>(state_); }
  // Only when not Ok().
  E& Error() { return std::get<1>(state_); }
  const E& Error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

using Status = Outcome<Done>;

// Visits a variant with one lambda per alternative: std::visit(Overloaded{...}, failure).
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelt out: clang 14 deduces no aggregate's arguments by itself.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace zeli
