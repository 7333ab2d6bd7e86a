// The one number syntax shared by data set fields and typed answers:
// optional sign, digits with at most one '.', optional exponent (e/E, sign, digits).
#pragma once

#include <cstddef>
#include <string>

namespace zeli {

enum class NumberScan {
  Ok,                   // a number, converted to the nearest single-precision value
  NotANumber,           // no digit where the mantissa should be
  MissingExponentDigits,  // "1e", "2.5E+" and the like
  TooLarge,             // beyond the finite single-precision range
};

// Scans one number starting exactly at `begin` (no white space is skipped).
// On return `stop` points at the first character that can't continue the number.
// Values too small for single precision round to the nearest value, zero included.
NumberScan ScanNumber(const char* begin, const char* end, float& value, const char*& stop);

// True for the characters that may begin or continue a number, which therefore
// can't serve as the separator between two numbers.
constexpr bool IsNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Blank, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace zeli
