// A stream buffer over a text that can't seek, as a pipe or a browser's bytes: a reader that
// would measure the stream first must read it as it comes.
#pragma once

#include <streambuf>
#include <string>
#include <utility>

namespace zeli::testing {

class UnseekableBuffer : public std::streambuf {
 public:
  explicit UnseekableBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }
  // std::streambuf's seekoff and seekpos already fail: nothing to override.

 private:
  std::string text_;
};

}  // namespace zeli::testing
