// A stream buffer that fails the way a file does on a read error: it hands out its text a few
// bytes at a time up to `failAt`, then throws from underflow, which the stream turns into badbit.
// Seekable like a file, so that a reader that reads twice meets the failure both times.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ios>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>

namespace zeli::testing {

class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string text, size_t failAt) : text_(std::move(text)), failAt_(failAt) {}

 protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
    if (offset != 0 || direction != std::ios_base::cur) return pos_type(-1);
    return pos_type(static_cast<off_type>(given_ - static_cast<size_t>(egptr() - gptr())));
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode) override {
    given_ = static_cast<size_t>(position);
    setg(nullptr, nullptr, nullptr);
    return position;
  }

  int_type underflow() override {
    if (given_ >= failAt_) throw std::runtime_error("the disk is gone");
    if (given_ >= text_.size()) return traits_type::eof();
    // Three bytes at a time, so that the failure falls after some of the data was read.
    const size_t count = std::min({size_t{3}, text_.size() - given_, failAt_ - given_});
    char* start = text_.data() + given_;
    setg(start, start, start + count);
    given_ += count;
    return traits_type::to_int_type(*start);
  }

 private:
  std::string text_;
  size_t failAt_;
  size_t given_ = 0;
};

}  // namespace zeli::testing
