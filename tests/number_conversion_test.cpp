// The core's number conversions (fast_float for reading, {fmt} for writing) against the C++
// library's std::from_chars and std::to_chars, which they replaced: the same value or the same
// text, bit for bit and byte for byte, over single-precision bit patterns spread over the whole
// range, the boundaries between ranges and texts right at and beside the rounding ties.
//
// ZELI_FLOAT_STRIDE=1 walks every one of the 2^32 bit patterns (about an hour on one core).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zeli/base/number_syntax.h"
#include "zeli/base/number_text_internal.h"
#include "zeli/report/report.h"

namespace {

using zeli::NumberScan;

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// Calls `check` with every stride-th bit pattern, then with the patterns where the conversions
// change behaviour: both zeros, the subnormals' ends, the normals' ends, the largest finite
// values, infinities and NaNs, and the floats around every power of ten.
template <typename Check>
void ForEachSpreadValue(Check check) {
  uint64_t stride = 16381;  // a prime, so that the low bits take every value over the walk
  if (const char* chosen = std::getenv("ZELI_FLOAT_STRIDE")) {
    stride = std::max<uint64_t>(1, std::strtoull(chosen, nullptr, 10));
  }
  for (uint64_t bits = 0; bits <= UINT32_MAX; bits += stride) check(FromBits(static_cast<uint32_t>(bits)));
  for (const uint32_t magnitude : {0x00000000u, 0x00000001u, 0x00000002u, 0x000FFFFFu, 0x007FFFFEu, 0x007FFFFFu,
                                   0x00800000u, 0x00800001u, 0x3F800000u, 0x4B800000u, 0x4B800001u, 0x7F7FFFFEu,
                                   0x7F7FFFFFu, 0x7F800000u, 0x7FC00000u, 0x7F800001u}) {
    check(FromBits(magnitude));
    check(FromBits(magnitude | 0x80000000u));
  }
  for (int power = -45; power <= 38; ++power) {
    const float near = std::strtof(("1e" + std::to_string(power)).c_str(), nullptr);
    for (const float value : {std::nextafter(near, 0.0f), near, std::nextafter(near, INFINITY)}) {
      check(value);
      check(-value);
    }
  }
}

// The text std::to_chars writes for `value` in the given form.
std::string ToChars(float value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
std::string ToChars(double value, std::chars_format format, int precision) {
  char buffer[512];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, format, precision).ptr);
}

template <typename Append>
std::string Written(Append append, double value) {
  std::string out;
  append(out, value);
  return out;
}

TEST(NumberConversions, ShortestTextIsStdToChars) {
  ForEachSpreadValue([](float value) {
    if (std::isnan(value)) {
      ASSERT_EQ(zeli::ShortestText(value), "nan");  // either sign: the table's spelling
    } else {
      ASSERT_EQ(zeli::ShortestText(value), ToChars(value)) << "bits " << std::hex << Bits(value);
    }
  });
}

// The report's writers on every value a float can hand them, and on doubles that are not floats
// (the mean distances are divided in double), NaNs with either sign included.
void ExpectWrittenAsTheLibrary(double value) {
  ASSERT_EQ(Written(zeli::AppendReportNumber, value), ToChars(value, std::chars_format::fixed, 4)) << value;
  ASSERT_EQ(Written(zeli::AppendEmptyReportCount, value), ToChars(value, std::chars_format::general, 6)) << value;
  ASSERT_EQ(Written(zeli::AppendSweepCount, value), ToChars(value, std::chars_format::fixed, 0)) << value;
}

TEST(NumberConversions, ReportWritersAreStdToChars) {
  ForEachSpreadValue([](float value) { ExpectWrittenAsTheLibrary(value); });
  for (const double value : {0.5, 1.5, 2.5, 0.00005, 0.00015, 0.000049999999999999996, 1e300, 1e-300, 5e-324,
                             7.0 / 12.0, 1.0 / 3.0, 123456.5, 9999.99995, 0.99995, 0.99994999999999994, 1e21, 1e22}) {
    ExpectWrittenAsTheLibrary(value);
    ExpectWrittenAsTheLibrary(-value);
  }
}

// What the reader did before: std::from_chars, and strtof where from_chars reports a value out of
// range (it reports overflow and underflow alike; strtof rounds tiny values to a subnormal or 0).
float LibraryValue(const std::string& text) {
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  float value = 0.0f;
  const auto [last, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return std::strtof(text.c_str(), nullptr);
  EXPECT_EQ(error, std::errc()) << text;
  EXPECT_EQ(last, text.data() + text.size()) << text;
  return value;
}

// Also strtof, the C library's own conversion, apart from C++'s: glibc's, that is. MinGW's
// misrounds long texts of subnormals (the exact halfway texts below), which the old reader took to
// strtof only when they underflowed to zero.
void ExpectScannedAsTheLibrary(const std::string& text) {
  float value = 0.0f;
  const char* stop = nullptr;
  const NumberScan status = zeli::ScanNumber(text.data(), text.data() + text.size(), value, stop);
  const float expected = LibraryValue(text);
#ifndef _WIN32
  ASSERT_EQ(Bits(expected), Bits(std::strtof(text.c_str(), nullptr))) << text;
#endif
  ASSERT_EQ(stop, text.data() + text.size()) << text;
  if (std::isinf(expected)) {
    ASSERT_EQ(status, NumberScan::TooLarge) << text;
  } else {
    ASSERT_EQ(status, NumberScan::Ok) << text;
    ASSERT_EQ(Bits(value), Bits(expected)) << text;
  }
}

// `exact` (digits of a decimal, in exponent notation, with trailing zeros) with its last nonzero
// digit moved by one unit of the next decimal place down or up: a hair below and above.
std::string Nudged(std::string exact, int direction) {
  const size_t e = exact.find('e');
  std::string mantissa = exact.substr(0, e) + "0";
  const std::string exponent = exact.substr(e);
  if (direction > 0) return mantissa + "1" + exponent;
  // Below: subtract one unit in the last place of the lengthened mantissa.
  size_t k = mantissa.size();
  while (k-- > 0) {
    if (mantissa[k] == '.') continue;
    if (mantissa[k] != '0') {
      --mantissa[k];
      break;
    }
    mantissa[k] = '9';
  }
  return mantissa + "9" + exponent;
}

// Each value's shortest text, its 9-digit text, and the exact halfway point to the next float up
// with texts a hair below and above it: round to nearest and ties to even, at every scale, into
// the subnormals, to zero and past the largest float.
TEST(NumberConversions, ScanNumberIsStdFromChars) {
  ForEachSpreadValue([](float value) {
    if (!std::isfinite(value)) return;
    ExpectScannedAsTheLibrary(ToChars(value));
    ExpectScannedAsTheLibrary(ToChars(static_cast<double>(value), std::chars_format::scientific, 8));
    if (!std::signbit(value)) ExpectScannedAsTheLibrary(std::string("+").append(ToChars(value)));
    if (value == 0.0f) return;
    // Exactly halfway to the next float away from zero (2^128 past the largest), in full: a
    // double holds it exactly, and 120 digits write every such double exactly.
    const double away = std::nextafter(value, std::copysign(INFINITY, value));
    const double next = std::isinf(away) ? std::copysign(std::ldexp(1.0, 128), value) : away;
    const std::string exact = ToChars((static_cast<double>(value) + next) / 2, std::chars_format::scientific, 120);
    ExpectScannedAsTheLibrary(exact);
    ExpectScannedAsTheLibrary(Nudged(exact, -1));
    ExpectScannedAsTheLibrary(Nudged(exact, +1));
  });
  // Far past either end of the range, and exponents written at length.
  for (const char* text : {"1e39", "-1e39", "1e-46", "-1e-46", "3.40282356779733661637539395458142568448e38",
                           "3.40282356779733661637539395458142568449e38", "7.00649232162408535461864791644958065640e-46",
                           "7.00649232162408535461864791644958065641e-46", "0.0000000000000000000000000000000000000000000007006492321624085354618647916449580656401",
                           "1e-4000", "1e4000", "123456789012345678901234567890e-20", "000000000000000000000000001.5"}) {
    ExpectScannedAsTheLibrary(text);
  }
}

}  // namespace
