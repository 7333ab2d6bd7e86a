// Random number texts of every form the readers accept, for the tests that write random files.
#pragma once

#include <random>
#include <string>

namespace zeli::testing {

// An optional sign, up to 4 integer digits, an optional point with up to 8 digits (at least one
// digit in all), and sometimes an exponent: up to e30, so that every value stays finite, or down
// to E-45, where small values underflow.
inline std::string RandomNumber(std::mt19937_64& random) {
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::string text;
  if (pick(0, 3) == 0) text += pick(0, 1) ? '-' : '+';
  const int integerDigits = pick(0, 4);
  for (int k = 0; k < integerDigits; ++k) text += static_cast<char>('0' + pick(0, 9));
  if (integerDigits == 0 || pick(0, 1)) {
    text += '.';
    const int fractionDigits = pick(integerDigits == 0 ? 1 : 0, 8);
    for (int k = 0; k < fractionDigits; ++k) text += static_cast<char>('0' + pick(0, 9));
  }
  if (pick(0, 5) == 0) {
    const bool negative = pick(0, 1);
    text += negative ? "E-" : "e";
    text += std::to_string(negative ? pick(0, 45) : pick(0, 30));
  }
  return text;
}

}  // namespace zeli::testing
