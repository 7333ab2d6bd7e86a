// Numbers written as zeli shows them: {fmt} rounds the exact binary value correctly, as printf
// does ("nan", "-nan", "inf" included), and the same on every platform.
#include "zeli/base/number_text.h"

// {fmt} as headers alone, whatever builds this file: no library to link on any platform.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "zeli/base/number_text_internal.h"

namespace zeli {

void AppendReportNumber(std::string& out, double value) { fmt::format_to(std::back_inserter(out), "{:.4f}", value); }

void AppendEmptyReportCount(std::string& out, double value) {
  fmt::format_to(std::back_inserter(out), "{:.6g}", value);
}

void AppendSweepCount(std::string& out, double value) { fmt::format_to(std::back_inserter(out), "{:.0f}", value); }

std::string ReportNumberText(double value) {
  std::string text;
  AppendReportNumber(text, value);
  return text;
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

std::string ShortestDoubleText(double value) {
  if (std::isnan(value)) return "nan";
  return fmt::format("{}", value);
}

}  // namespace zeli
