#include "zeli/base/number_syntax.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

using zeli::NumberScan;

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// The C library's conversion of the same text: the reference for every value.
float Strtof(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

struct WordCase {
  const char* word;
  NumberScan status;
  int stop;               // characters consumed (where `stop` points)
  const char* valueText;  // for Ok: the text whose strtof value must come out, bit for bit
};

TEST(ScanNumber, WordsAndWhereTheyStop) {
  const WordCase cases[] = {
      {"0", NumberScan::Ok, 1, "0"},
      {"-0", NumberScan::Ok, 2, "-0"},
      {"+5", NumberScan::Ok, 2, "5"},
      {".5", NumberScan::Ok, 2, "0.5"},
      {"+.5", NumberScan::Ok, 3, "0.5"},
      {"-.5", NumberScan::Ok, 3, "-0.5"},
      {"5.", NumberScan::Ok, 2, "5"},
      {"6.5", NumberScan::Ok, 3, "6.5"},
      {"007.50", NumberScan::Ok, 6, "7.5"},
      {"1e5", NumberScan::Ok, 3, "1e5"},
      {"1E-5", NumberScan::Ok, 4, "1e-5"},
      {"2.5e+3", NumberScan::Ok, 6, "2500"},
      {".5e1", NumberScan::Ok, 4, "5"},
      {"5.e1", NumberScan::Ok, 4, "50"},
      {"0.1", NumberScan::Ok, 3, "0.1"},
      {"1.2.3", NumberScan::Ok, 3, "1.2"},       // stops at the second point
      {"1e5e3", NumberScan::Ok, 3, "1e5"},       // stops at the second exponent letter
      {"3-4", NumberScan::Ok, 1, "3"},
      {"6,5", NumberScan::Ok, 1, "6"},           // a decimal comma ends the number
      {"0x1A", NumberScan::Ok, 1, "0"},          // hexadecimal: the number is the "0" alone
      {"12abc", NumberScan::Ok, 2, "12"},
      {"16777216", NumberScan::Ok, 8, "16777216"},
      {"16777217", NumberScan::Ok, 8, "16777217"},  // halfway between two floats: to even
      {"16777219", NumberScan::Ok, 8, "16777219"},
      {"1e10", NumberScan::Ok, 4, "1e10"},
      {"1e11", NumberScan::Ok, 4, "1e11"},
      {"1e-10", NumberScan::Ok, 5, "1e-10"},
      {"1e-11", NumberScan::Ok, 5, "1e-11"},
      {"123456789012345678901234567890", NumberScan::Ok, 30, "123456789012345678901234567890"},
      {"0.000000000000000000000000000000000001", NumberScan::Ok, 38, "1e-36"},
      {"3.4028235e38", NumberScan::Ok, 12, "3.4028235e38"},       // the largest float
      {"3.4028235677e38", NumberScan::Ok, 15, "3.4028235677e38"}, // just below halfway to 2^128
      {"-3.4028235e38", NumberScan::Ok, 13, "-3.4028235e38"},
      {"1e-40", NumberScan::Ok, 5, "1e-40"},                      // subnormal
      {"1.4e-45", NumberScan::Ok, 7, "1.4e-45"},                  // the smallest subnormal
      {"7.1e-46", NumberScan::Ok, 7, "7.1e-46"},                  // rounds up to the smallest subnormal
      {"7e-46", NumberScan::Ok, 5, "0"},                          // rounds down to zero
      {"1e-50", NumberScan::Ok, 5, "0"},
      {"-1e-50", NumberScan::Ok, 6, "-0"},
      {"1e-99999999999999999999", NumberScan::Ok, 23, "0"},
      {"0e99999999999", NumberScan::Ok, 13, "0"},
      {"3.5e38", NumberScan::TooLarge, 6, nullptr},
      {"-3.5e38", NumberScan::TooLarge, 7, nullptr},
      {"3.40282357e38", NumberScan::TooLarge, 13, nullptr},      // beyond halfway to 2^128
      {"1e39", NumberScan::TooLarge, 4, nullptr},
      {"1e99999999999999999999", NumberScan::TooLarge, 22, nullptr},
      {"1e", NumberScan::MissingExponentDigits, 2, nullptr},
      {"1e+", NumberScan::MissingExponentDigits, 3, nullptr},
      {"2.5E-,", NumberScan::MissingExponentDigits, 5, nullptr},
      {"1ex", NumberScan::MissingExponentDigits, 2, nullptr},
      {"", NumberScan::NotANumber, 0, nullptr},
      {".", NumberScan::NotANumber, 0, nullptr},
      {"-", NumberScan::NotANumber, 0, nullptr},
      {"+", NumberScan::NotANumber, 0, nullptr},
      {"+-5", NumberScan::NotANumber, 0, nullptr},
      {"-.e5", NumberScan::NotANumber, 0, nullptr},
      {"e5", NumberScan::NotANumber, 0, nullptr},
      {"inf", NumberScan::NotANumber, 0, nullptr},
      {"-inf", NumberScan::NotANumber, 0, nullptr},
      {"nan", NumberScan::NotANumber, 0, nullptr},
      {"\"1.5\"", NumberScan::NotANumber, 0, nullptr},
      {" 1", NumberScan::NotANumber, 0, nullptr},  // white space is the caller's to skip
  };
  for (const WordCase& c : cases) {
    const char* const begin = c.word;
    const char* const end = begin + std::strlen(begin);
    float value = 1234.0f;
    const char* stop = nullptr;
    const NumberScan status = zeli::ScanNumber(begin, end, value, stop);
    EXPECT_EQ(status, c.status) << c.word;
    EXPECT_EQ(stop - begin, c.stop) << c.word;
    if (c.valueText != nullptr) {
      EXPECT_EQ(Bits(value), Bits(Strtof(c.valueText))) << c.word << " gave " << value;
    } else {
      EXPECT_EQ(value, 1234.0f) << c.word << ": a refused word must leave the value alone";
    }
  }
}

TEST(ScanNumber, NeverReadsPastTheEndGiven) {
  // "1.25e+7" cut after each character: the scan ends at the cut, whatever follows in memory.
  const char text[] = "1.25e+7";
  const struct {
    int length;
    NumberScan status;
    const char* valueText;
  } cuts[] = {{1, NumberScan::Ok, "1"},   {2, NumberScan::Ok, "1"},     {3, NumberScan::Ok, "1.2"},
              {4, NumberScan::Ok, "1.25"}, {5, NumberScan::MissingExponentDigits, nullptr},
              {6, NumberScan::MissingExponentDigits, nullptr}, {7, NumberScan::Ok, "1.25e7"}};
  for (const auto& cut : cuts) {
    float value = 0.0f;
    const char* stop = nullptr;
    EXPECT_EQ(zeli::ScanNumber(text, text + cut.length, value, stop), cut.status) << cut.length;
    EXPECT_EQ(stop, text + cut.length) << cut.length;
    if (cut.valueText != nullptr) {
      EXPECT_EQ(Bits(value), Bits(Strtof(cut.valueText))) << cut.length;
    }
  }
}

// Random texts in every form the syntax allows, compared with strtof bit for bit: the fast path
// for short significands and the library path for the rest must both give the nearest float.
TEST(ScanNumber, AgreesWithStrtofOnRandomNumbers) {
  std::mt19937_64 random(7);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int trial = 0; trial < 200000; ++trial) {
    std::string text;
    const int sign = uniform(0, 2);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    // Mostly a few significant digits, as data sets hold; sometimes many, or leading zeros.
    const int shape = uniform(0, 9);
    const int integerDigits = shape < 6 ? uniform(0, 4) : uniform(0, 25);
    const int fractionDigits = shape < 6 ? uniform(0, 7) : uniform(0, 45);
    const bool point = fractionDigits > 0 || uniform(0, 3) == 0;
    if (integerDigits == 0 && fractionDigits == 0) {
      text += std::to_string(uniform(0, 9));
    } else {
      for (int k = 0; k < integerDigits; ++k) text += static_cast<char>('0' + uniform(0, 9));
      if (point) text += '.';
      for (int k = 0; k < fractionDigits; ++k) text += static_cast<char>('0' + (uniform(0, 4) == 0 ? 0 : uniform(0, 9)));
    }
    if (uniform(0, 2) == 0) {
      text += uniform(0, 1) ? 'e' : 'E';
      const int exponentSign = uniform(0, 2);
      if (exponentSign == 1) text += '-';
      if (exponentSign == 2) text += '+';
      text += std::to_string(uniform(0, 3) == 0 ? uniform(0, 60) : uniform(0, 12));
    }
    float value = 0.0f;
    const char* stop = nullptr;
    const NumberScan status = zeli::ScanNumber(text.data(), text.data() + text.size(), value, stop);
    const float expected = Strtof(text);
    ASSERT_EQ(stop, text.data() + text.size()) << text;
    if (std::abs(expected) > FLT_MAX) {
      ASSERT_EQ(status, NumberScan::TooLarge) << text;
    } else {
      ASSERT_EQ(status, NumberScan::Ok) << text;
      ASSERT_EQ(Bits(value), Bits(expected)) << text << " gave " << value << ", strtof " << expected;
    }
  }
}

}  // namespace
