#include "dataset/number_syntax.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zeli {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars refuses both overflow and underflow with the same error; the C library
// tells them apart and rounds tiny values to the nearest subnormal or zero.
float ConvertOutOfRange(const char* begin, const char* end) {
  std::string text(begin, end);
  return std::strtof(text.c_str(), nullptr);
}

}  // namespace

NumberScan ScanNumber(const char* begin, const char* end, float& value, const char*& stop) {
  const char* p = begin;
  const char* digitsStart = begin;
  if (p != end && (*p == '+' || *p == '-')) {
    ++p;
    // from_chars takes a '-' but not a '+'.
    if (*begin == '+') digitsStart = p;
  }
  int digits = 0;
  while (p != end && IsDigit(*p)) ++p, ++digits;
  if (p != end && *p == '.') {
    ++p;
    while (p != end && IsDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) {
    stop = begin;
    return NumberScan::NotANumber;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !IsDigit(*p)) {
      stop = p;
      return NumberScan::MissingExponentDigits;
    }
    while (p != end && IsDigit(*p)) ++p;
  }
  stop = p;
  float parsed = 0.0f;
  auto [last, error] = std::from_chars(digitsStart, p, parsed, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    parsed = ConvertOutOfRange(digitsStart, p);
  } else if (error != std::errc() || last != p) {
    return NumberScan::NotANumber;
  }
  if (std::isinf(parsed)) return NumberScan::TooLarge;
  value = parsed;
  return NumberScan::Ok;
}

}  // namespace zeli
