#include "zeli/dataset/number_syntax.h"

#include <fast_float/fast_float.h>
// {fmt} as headers alone, whatever builds this file: no library to link on any platform.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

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

  // Mantissa: its significant digits as a whole number and the power of ten they stand at.
  // Leading zeros only move the point; digits beyond what 64 bits hold send the text to
  // fast_float's conversion below.
  uint64_t significand = 0;
  int accumulated = 0;
  bool tooManyDigits = false;
  int64_t exponent = 0;
  const char* const integerStart = p;
  while (p != end && *p == '0') ++p;
  while (p != end && IsDigit(*p)) {
    if (accumulated < kMaxAccumulatedDigits) {
      significand = significand * 10 + static_cast<uint64_t>(*p - '0');
      ++accumulated;
    } else {
      tooManyDigits = true;
    }
    ++p;
  }
  int64_t digits = p - integerStart;
  if (p != end && *p == '.') {
    ++p;
    const char* const fractionStart = p;
    if (significand == 0) {
      while (p != end && *p == '0') {
        --exponent;
        ++p;
      }
    }
    while (p != end && IsDigit(*p)) {
      if (accumulated < kMaxAccumulatedDigits) {
        significand = significand * 10 + static_cast<uint64_t>(*p - '0');
        ++accumulated;
        --exponent;
      } else {
        tooManyDigits = true;
      }
      ++p;
    }
    digits += p - fractionStart;
  }
  if (digits == 0) {
    stop = begin;
    return NumberScan::NotANumber;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negativeExponent = false;
    if (p != end && (*p == '+' || *p == '-')) {
      negativeExponent = *p == '-';
      ++p;
    }
    if (p == end || !IsDigit(*p)) {
      stop = p;
      return NumberScan::MissingExponentDigits;
    }
    int64_t written = 0;
    while (p != end && IsDigit(*p)) {
      written = std::min(written * 10 + (*p - '0'), kExponentCap);
      ++p;
    }
    exponent += negativeExponent ? -written : written;
  }
  stop = p;

  // Fast path: a significand and a power of ten that are both exact floats give the nearest
  // float to their product or quotient in one correctly rounded operation.
  if (!tooManyDigits && significand <= kMaxExactMantissa && exponent >= -kMaxExactPower &&
      exponent <= kMaxExactPower) {
    float magnitude = static_cast<float>(significand);
    if (exponent < 0) {
      magnitude /= kExactPowersOfTen[-exponent];
    } else {
      magnitude *= kExactPowersOfTen[exponent];
    }
    value = negative ? -magnitude : magnitude;
    return NumberScan::Ok;
  }
  if (!tooManyDigits && significand == 0) {
    value = negative ? -0.0f : 0.0f;
    return NumberScan::Ok;
  }

  // fast_float rounds to nearest, ties to even, as strtof does: beyond the range to infinity,
  // tiny values to the nearest subnormal or zero. The text was checked above, so it takes all
  // of it (fast_float's "inf" and "nan" can't occur here).
  float parsed = 0.0f;
  const auto [last, error] = fast_float::from_chars(conversionStart, p, parsed, fast_float::chars_format::general);
  if (error != std::errc() || last != p) return NumberScan::NotANumber;
  if (std::isinf(parsed)) return NumberScan::TooLarge;
  value = parsed;
  return NumberScan::Ok;
}

namespace {

// A finite nonzero value's shortest round-trip digits, without leading or trailing zeros, and
// the power of ten of the first one: "65" and 0 for 6.5, "1" and 30 for 1e30.
struct ShortestDigits {
  std::string digits;
  int power = 0;
};

// {fmt} finds the shortest digits that read back to the value and writes them in fixed or
// exponent notation ("6.5", "100000", "1e+30", "1.5e-07"); only the digits and their place are
// taken from its text.
ShortestDigits FindShortestDigits(float value) {
  const std::string text = fmt::format("{}", std::fabs(value));
  std::string mantissa;
  int integerDigits = -1;
  size_t k = 0;
  for (; k < text.size() && text[k] != 'e'; ++k) {
    if (text[k] == '.') {
      integerDigits = static_cast<int>(mantissa.size());
    } else {
      mantissa += text[k];
    }
  }
  if (integerDigits < 0) integerDigits = static_cast<int>(mantissa.size());
  int exponent = 0;
  if (k < text.size()) {
    const bool negativeExponent = text[k + 1] == '-';
    for (k += 2; k < text.size(); ++k) exponent = exponent * 10 + (text[k] - '0');
    if (negativeExponent) exponent = -exponent;
  }
  const size_t first = mantissa.find_first_not_of('0');
  const size_t last = mantissa.find_last_not_of('0');
  return {mantissa.substr(first, last - first + 1), integerDigits + exponent - 1 - static_cast<int>(first)};
}

}  // namespace

// Laid out as C++'s std::to_chars lays out its shortest form: fixed or exponent notation,
// whichever is shorter, fixed on a tie; an exponent of at least two digits; a whole number in
// fixed notation written exactly (135398592, not 135398600).
std::string ShortestText(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0.0f) return std::signbit(value) ? "-0" : "0";
  const ShortestDigits shortest = FindShortestDigits(value);
  const std::string& digits = shortest.digits;
  const int power = shortest.power;
  const size_t integerDigits = static_cast<size_t>(std::max(power + 1, 0));
  const bool negative = value < 0;

  std::string scientific(negative ? "-" : "");
  scientific += digits[0];
  if (digits.size() > 1) scientific.append(".").append(digits, 1);
  fmt::format_to(std::back_inserter(scientific), "e{}{:02}", power < 0 ? '-' : '+', std::abs(power));

  std::string fixed(negative ? "-" : "");
  if (integerDigits >= digits.size()) {
    fixed = fmt::format("{:.0f}", value);
  } else if (integerDigits > 0) {
    fixed.append(digits, 0, integerDigits).append(".").append(digits, integerDigits);
  } else {
    fixed.append("0.").append(static_cast<size_t>(-power - 1), '0').append(digits);
  }
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace zeli
