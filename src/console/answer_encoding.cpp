/*
 * Refills one buffer at a time with UTF-8 text from the source. The first underflow has ReadStart
 * settle the encoding, and later refills rely on that choice. Bytes read while looking for a mark
 * stay in the buffer unless they were one, so ordinary text loses nothing. UTF-8 then passes byte
 * by byte, UTF-16 by lines.
 */
#include "console/answer_encoding.h"

#include "zeli/base/utf8.h"

namespace zeli {

namespace {

constexpr int kEnd = std::char_traits<char>::eof();

}  // namespace

void AnswerEncodingFilter::ReadStart() {
  // Set before any read, so even an empty source is examined only once.
  encoding_ = Encoding::kUtf8;
  const int first = source_->sbumpc();
  if (first == kEnd) return;
  buffer_ += static_cast<char>(first);
  if (first == 0xFF || first == 0xFE) {
    const int second = source_->sbumpc();
    if (second == kEnd) return;
    buffer_ += static_cast<char>(second);
    if (first == 0xFF && second == 0xFE) encoding_ = Encoding::kUtf16Little;
    if (first == 0xFE && second == 0xFF) encoding_ = Encoding::kUtf16Big;
    if (encoding_ != Encoding::kUtf8) buffer_.clear();
    return;
  }
  if (first != 0xEF) return;
  // A character of three bytes begins here: reading them all waits for nothing more.
  for (int k = 0; k < 2; ++k) {
    const int next = source_->sbumpc();
    if (next == kEnd) return;
    buffer_ += static_cast<char>(next);
  }
  if (buffer_ == "\xEF\xBB\xBF") buffer_.clear();
}

int AnswerEncodingFilter::ReadUnit() {
  const int a = source_->sbumpc();
  if (a == kEnd) return -1;
  const int b = source_->sbumpc();
  if (b == kEnd) return -1;  // half a unit at the end: nothing to decode
  return encoding_ == Encoding::kUtf16Little ? (b << 8 | a) : (a << 8 | b);
}

void AnswerEncodingFilter::DecodeUtf16() {
  // A line at a time, so that answers given one by one are passed on as they come.
  while (buffer_.size() < 1024) {
    const int unit = ReadUnit();
    if (unit < 0) return;
    char32_t c = static_cast<char32_t>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int low = ReadUnit();
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = low >= 0xDC00 && low <= 0xDFFF ? 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00) : U'\uFFFD';
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      c = U'\uFFFD';
    }
    AppendUtf8(buffer_, c);
    if (c == U'\n') return;
  }
}

AnswerEncodingFilter::int_type AnswerEncodingFilter::underflow() {
  if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
  buffer_.clear();
  if (encoding_ == Encoding::kUnknown) ReadStart();
  // Still empty after ReadStart when a mark was dropped or the source has ended.
  if (buffer_.empty()) {
    if (encoding_ == Encoding::kUtf8) {
      const int next = source_->sbumpc();
      if (next != kEnd) buffer_ += static_cast<char>(next);
    } else {
      DecodeUtf16();
    }
  }
  if (buffer_.empty()) return traits_type::eof();
  // The get area points into buffer_, so buffer_ may change only once all of it is consumed.
  setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace zeli
