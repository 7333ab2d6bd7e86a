/*
 * Pins down how typed answers become values: counts and a threshold from single words, a memory
 * check on the table size, bytes decoded to UTF-8, and file names read from a stream. The parsers
 * return a message that is empty on success and write their result through a reference. The file
 * name tests run in steps: one call reads a word or quoted path, a second may widen it to the
 * whole line, and a third turns the answer into a data set name. What is left in the stream is
 * compared too, because the next prompt reads from there.
 */
#include "dialogue/answers.h"
#include "console/answer_encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace {

struct CountCase {
  const char* word;
  int32_t expected;       // meaningful when accepted
  const char* refusal;    // empty when accepted, else a fragment of the message
};

// Both ends of the range are inclusive, so 16777216 passes and 16777217 does not. The sign is
// judged before the value: "-0" is refused as negative, not as zero, while "+-0" is no number
// because only one sign may lead.
TEST(ParseCompoundCount, AcceptsWholeNumbersInRangeOnly) {
  const CountCase cases[] = {
      {"163", 163, ""},
      {"+5", 5, ""},
      {"0001", 1, ""},
      {"16777216", 16777216, ""},
      {"16777217", 0, "out of range"},
      {"0", 0, "out of range"},
      {"-3", 0, "negative"},
      {"-0", 0, "negative"},
      {"+-0", 0, "not a whole number"},
      {"99999999999999999999", 0, "out of range"},
      {"12.5", 0, "not a whole number"},
      {"1e3", 0, "not a whole number"},
      {"12abc", 0, "not a whole number"},
      {"abc", 0, "not a whole number"},
      {"", 0, "not a whole number"},
  };
  for (const CountCase& c : cases) {
    // Minus one lies outside the accepted range, so a parser that writes before it refuses is
    // caught below.
    int32_t value = -1;
    const std::string refusal = zeli::ParseCompoundCount(c.word, value);
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, "") << c.word;
      EXPECT_EQ(value, c.expected) << c.word;
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.word << ": " << refusal;
      // Whatever the reason for refusing, the message must also tell the user the permitted range.
      EXPECT_NE(refusal.find("1 to 16777216"), std::string::npos) << refusal;
      EXPECT_EQ(value, -1) << c.word;
    }
  }
}

TEST(ParseDescriptorCount, ZeroIsAcceptedNegativeIsNot) {
  int32_t value = -1;
  EXPECT_EQ(zeli::ParseDescriptorCount("0", value), "");
  EXPECT_EQ(value, 0);
  EXPECT_NE(zeli::ParseDescriptorCount("-1", value).find("negative"), std::string::npos);
  // This is the largest int32_t, so the word fits the type and is still refused: the limit on
  // descriptors lies below the type's own.
  EXPECT_NE(zeli::ParseDescriptorCount("2147483647", value).find("out of range"), std::string::npos);
}

// The edges are those of float: 1e-50 is accepted although it underflows to zero, while 1e39
// exceeds the largest float, about 3.4e38. The words "nan", "inf" and "0x10" are refused here
// although strtof would take them.
TEST(ParseActivityThreshold, UsesTheDataFileNumberSyntaxForTheWholeWord) {
  struct Case {
    const char* word;
    const char* refusal;
  } const cases[] = {
      {"6.5", ""}, {"+7", ""}, {".5", ""}, {"5.", ""}, {"7e-1", ""}, {"-2", ""}, {"0", ""}, {"1e-50", ""},
      {"6,5", "decimal mark"}, {"6.5x", "not a number"}, {"1e", "not a number"}, {"nan", "not a number"},
      {"inf", "not a number"}, {"0x10", "not a number"}, {"1e39", "too large"}, {"-", "not a number"},
  };
  for (const Case& c : cases) {
    float value = -123.0f;
    const std::string refusal = zeli::ParseActivityThreshold(c.word, value);
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, "") << c.word;
      // Exact equality is intended: the parser must round to the very float that strtof gives.
      EXPECT_EQ(value, std::strtof(c.word, nullptr)) << c.word;
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.word << ": " << refusal;
      EXPECT_EQ(value, -123.0f) << c.word;
    }
  }
}

TEST(ParseActivityThreshold, ControlBytesInTheWordAreNotEchoedRaw) {
  float value = 0;
  // The length of 7 takes in the literal's closing NUL, so the word carries three control bytes:
  // 0x01, escape and NUL.
  const std::string refusal = zeli::ParseActivityThreshold(std::string("6\x01\x1b[2J", 7), value);
  EXPECT_EQ(refusal.find('\x1b'), std::string::npos) << refusal;
}

TEST(CheckTablesFit, RefusesCountsBeyondMemoryAndNamesTheSizes) {
  // Eight million cells, at the roughly 8 bytes a cell implied by the 2^58 figure below, come to
  // about 64 MB, well under 1 GiB.
  EXPECT_EQ(zeli::CheckTablesFit(4000, 2000, uint64_t{1} << 30), "");
  const std::string refusal = zeli::CheckTablesFit(16777216, 100000, uint64_t{24} << 30);
  EXPECT_NE(refusal.find("16777216 compounds with 100000 descriptors need"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("24.0 GiB"), std::string::npos) << refusal;
  // The largest counts need about 2^58 bytes: the size arithmetic must not wrap into something small.
  EXPECT_NE(zeli::CheckTablesFit(16777216, 2147483645, uint64_t{1} << 57), "");
}

}  // namespace

namespace {

// The answers as std::cin gets them from a file that a Windows tool saved.
std::string ThroughEncodingFilter(const std::string& bytes) {
  std::istringstream file(bytes);
  // The filter reads through the buffer of the stream above, which therefore has to outlive it.
  zeli::AnswerEncodingFilter filter(file.rdbuf());
  std::istream in(&filter);
  // Stream buffer iterators skip no whitespace, so line ends are compared as well.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AnswerEncodingFilter, HandsOnUtf8WhateverTheToolSavedItAs) {
  const struct {
    const char* what;
    // UTF-16 text holds zero bytes, so those cases give an explicit length; a bare literal would
    // stop at the first zero. In the surrogate case, D83D DE00 combines to U+1F600, which is F0 9F
    // 98 80 in UTF-8.
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"plain UTF-8", "five\n5\n", "five\n5\n"},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" "five\n", "five\n"},
      {"a first character that only begins like the mark", "\xEF\xBC\xA1\n", "\xEF\xBC\xA1\n"},
      {"UTF-16, little end first", std::string("\xFF\xFE" "d\0\xE9\0\n\0", 8), "d\xC3\xA9\n"},
      {"UTF-16, big end first", std::string("\xFE\xFF\0d\0\xE9\0\n", 8), "d\xC3\xA9\n"},
      {"UTF-16 beyond the first 65536 characters", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"one byte", "x", "x"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ThroughEncodingFilter(c.bytes), c.expected) << c.what;
}

// An unquoted word always gains ".csv", even "five.csv", whereas a quoted name that already ends
// so, in either case of letters, is kept. Reading stops right after the word or closing quote;
// without a closing quote the name runs to the line's end, and that line end is consumed.
TEST(ReadFileNameAnswer, TakesAWordOrAQuotedPath) {
  const struct {
    const char* input;
    const char* name;
    bool quoted;
    const char* dataSetName;
    const char* rest;  // what the next prompt reads
  } cases[] = {
      {"five 5 1 6\n", "five", false, "five.csv", " 5 1 6\n"},
      {"five.csv\n", "five.csv", false, "five.csv.csv", "\n"},
      {"my data\n", "my", false, "my.csv", " data\n"},
      {"\n\n \"my data\" 5\n", "my data", true, "my data.csv", " 5\n"},
      {"\"C:\\Users\\me\\My data\\five.CSV\"\r\n5\n", "C:\\Users\\me\\My data\\five.CSV", true,
       "C:\\Users\\me\\My data\\five.CSV", "\r\n5\n"},
      {"\"no closing quote\r\n5\n", "no closing quote", true, "no closing quote.csv", "5\n"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    const std::optional<zeli::FileNameAnswer> answer = zeli::ReadFileNameAnswer(in);
    // Stops the test here, since the lines below dereference the answer.
    ASSERT_TRUE(answer.has_value()) << c.input;
    EXPECT_EQ(answer->name, c.name) << c.input;
    EXPECT_EQ(answer->quoted, c.quoted) << c.input;
    EXPECT_EQ(zeli::DataSetFileName(*answer), c.dataSetName) << c.input;
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.rest) << c.input;
  }
  // Input of nothing but blanks and line ends gives no answer at all, not an empty name.
  std::istringstream empty(" \n\n");
  EXPECT_FALSE(zeli::ReadFileNameAnswer(empty).has_value());
}


// Typed answers against files in a folder of their own.
class FileNameLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The object's address keeps fixtures alive at the same time in one process in separate
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("zeli-answers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(folder_);
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the test looks for them.
    for (const char* name : {"my data.csv", "five.csv"}) std::ofstream(folder_ / name) << "x\n";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string In(const std::string& name) const {
    // Joining with an empty name adds the trailing separator. The UTF-8 text is copied over
    // because u8string holds char8_t, not char.
    const std::u8string text = (folder_ / "").u8string();
    return std::string(text.begin(), text.end()) + name;
  }
  std::filesystem::path folder_;
};

// In the first case the word ends at "my"; no my.csv exists but "my data.csv" does, so the whole
// line is taken. In the last, the word stands, yet the rest of its line is still consumed and the
// next prompt reads 5.
TEST_F(FileNameLine, TakesTheWholeLineOnlyWhenTheWordNamesNoFileAndTheLineDoes) {
  const struct {
    std::string input;
    std::string dataSetName;
    std::string rest;  // what the next prompt reads
  } cases[] = {
      {In("my data") + "\r\n5\n", In("my data.csv"), "5\n"},
      {In("my data.csv") + "  \n5\n", In("my data.csv"), "5\n"},
      {In("five") + " 5 1 6\n", In("five.csv"), " 5 1 6\n"},  // answers on one line, as ever
      {In("my other data") + "\n5\n", In("my.csv"), "5\n"},    // no file either way: the word, as ever
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    // The word is read before the outer call begins, so that call finds the stream just past the
    // word.
    const zeli::FileNameAnswer answer = zeli::WholeLineIfItNamesTheFile(in, *zeli::ReadFileNameAnswer(in));
    EXPECT_EQ(zeli::DataSetFileName(answer), c.dataSetName) << c.input;
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.rest) << c.input;
  }
}

// Device names match in any case of letters, on the last part of the path, with the extension and
// a space before it ignored: "Lpt1 .csv" counts as LPT1. "console.csv" merely begins like CON and
// gets the ordinary advice. Elsewhere than Windows, just the first case is built.
TEST(UnopenedNameAdvice, NamesTheFolderSearchedOrWhyWindowsRefusesTheName) {
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"absent.csv", "looked for it in "},
#ifdef _WIN32
      {"CON.csv", "\"CON.csv\" is a name Windows keeps for a device (CON)"},
      {"sub\\aux.csv", "\"aux.csv\" is a name Windows keeps for a device (AUX)"},
      {"Lpt1 .csv", "for a device (LPT1)"},
      {"what?.csv", "holds '?', which Windows allows in no file name"},
      {"C:a|b.csv", "holds '|'"},
      {"console.csv", "looked for it in "},
#endif
  };
  for (const auto& c : cases) EXPECT_NE(zeli::UnopenedNameAdvice(c.name).find(c.says), std::string::npos) << c.name;
}

}  // namespace
