#include "zeli/base/number_syntax.h"

#include <fast_float/fast_float.h>
// {fmt} as headers alone, whatever builds this file: no library to link on any platform.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

namespace zeli {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that single precision holds exactly: 10^10 = 5^10 · 2^10 and 5^10 < 2^24.
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int kMaxExactPower = 10;
constexpr uint64_t kMaxExactMantissa = uint64_t{1} << 24;  // every whole number up to here is a float
// More significant digits than fit in 64 bits take fast_float's conversion.
constexpr int kMaxAccumulatedDigits = 19;
// An exponent this large already overflows or underflows whatever the mantissa holds;
// saturating it keeps the arithmetic in range.
constexpr int64_t kExponentCap = 1000000;

// A mantissa's significant digits as a whole number and the power of ten they stand at.
struct Mantissa {
  uint64_t significand = 0;
  int accumulated = 0;         // digits in the significand
  bool tooManyDigits = false;  // more than 64 bits hold: fast_float's conversion takes the text
  int64_t exponent = 0;
  int64_t digits = 0;  // digits written, leading zeros included
};

// Adds the digits from `p` on to the significand; in the fraction each one taken lowers the
// exponent too.
void AccumulateDigits(const char*& p, const char* end, bool fraction, Mantissa& mantissa) {
  while (p != end && IsDigit(*p)) {
    if (mantissa.accumulated < kMaxAccumulatedDigits) {
      mantissa.significand = mantissa.significand * 10 + static_cast<uint64_t>(*p - '0');
      ++mantissa.accumulated;
      if (fraction) --mantissa.exponent;
    } else {
      mantissa.tooManyDigits = true;
    }
    ++p;
  }
}

// The digits before and after a '.', from `p` on. Leading zeros only move the point.
Mantissa ScanMantissa(const char*& p, const char* end) {
  Mantissa mantissa;
  const char* const integerStart = p;
  while (p != end && *p == '0') ++p;
  AccumulateDigits(p, end, false, mantissa);
  mantissa.digits = p - integerStart;
  if (p != end && *p == '.') {
    ++p;
    const char* const fractionStart = p;
    if (mantissa.significand == 0) {
      while (p != end && *p == '0') {
        --mantissa.exponent;
        ++p;
      }
    }
    AccumulateDigits(p, end, true, mantissa);
    mantissa.digits += p - fractionStart;
  }
  return mantissa;
}

// The exponent after the 'e' or 'E': its sign and digits, saturated at kExponentCap. False, with
// `p` where a digit should be, when no digit follows.
bool ScanExponent(const char*& p, const char* end, int64_t& exponent) {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p == end || !IsDigit(*p)) return false;
  int64_t written = 0;
  while (p != end && IsDigit(*p)) {
    written = std::min(written * 10 + (*p - '0'), kExponentCap);
    ++p;
  }
  exponent = negative ? -written : written;
  return true;
}

// The value of a scanned number, whose text is [conversionStart, stop).
NumberScan Convert(const Mantissa& mantissa, bool negative, const char* conversionStart, const char* stop,
                   float& value) {
  // Fast path: a significand and a power of ten that are both exact floats give the nearest
  // float to their product or quotient in one correctly rounded operation.
  const int64_t exponent = mantissa.exponent;
  if (!mantissa.tooManyDigits && mantissa.significand <= kMaxExactMantissa && exponent >= -kMaxExactPower &&
      exponent <= kMaxExactPower) {
    float magnitude = static_cast<float>(mantissa.significand);
    if (exponent < 0) {
      magnitude /= kExactPowersOfTen[-exponent];
    } else {
      magnitude *= kExactPowersOfTen[exponent];
    }
    value = negative ? -magnitude : magnitude;
    return NumberScan::Ok;
  }
  if (!mantissa.tooManyDigits && mantissa.significand == 0) {
    value = negative ? -0.0f : 0.0f;
    return NumberScan::Ok;
  }

  // fast_float rounds to nearest, ties to even, as strtof does: beyond the range to infinity,
  // tiny values to the nearest subnormal or zero. The text was checked, so it takes all of it
  // (fast_float's "inf" and "nan" can't occur here).
  float parsed = 0.0f;
  const auto [last, error] = fast_float::from_chars(conversionStart, stop, parsed, fast_float::chars_format::general);
  if (error != std::errc() || last != stop) return NumberScan::NotANumber;
  if (std::isinf(parsed)) return NumberScan::TooLarge;
  value = parsed;
  return NumberScan::Ok;
}

}  // namespace

NumberScan ScanNumber(const char* begin, const char* end, float& value, const char*& stop) {
  const char* p = begin;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // fast_float takes a '-' but not a '+'.
  const char* const conversionStart = negative ? begin : p;

  Mantissa mantissa = ScanMantissa(p, end);
  if (mantissa.digits == 0) {
    stop = begin;
    return NumberScan::NotANumber;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    int64_t written = 0;
    if (!ScanExponent(p, end, written)) {
      stop = p;
      return NumberScan::MissingExponentDigits;
    }
    mantissa.exponent += written;
  }
  stop = p;
  return Convert(mantissa, negative, conversionStart, p, value);
}

}  // namespace zeli
