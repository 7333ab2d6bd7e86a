#include "zeli/base/outcome.h"

#include "zeli/base/visible_text.h"

namespace zeli {

namespace {

// Names come from people and scripts and may hold any byte: shown escaped and cut, so that a name
// can't drive the terminal or forge a line of its own.
constexpr size_t kShownNameBytes = 256;

}  // namespace

std::string FileError::Message() const {
  const std::string what = kind == FileErrorKind::kOpenDataSet ? " " : " the report ";
  return "zeli: can't " + action + what + QuotePath(subject, kShownNameBytes) + ": " + reason;
}

}  // namespace zeli
