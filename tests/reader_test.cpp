/*
 * Each test feeds the reader a small text, reads it whole and again in blocks of a few bytes, and
 * expects the same table or the same message each time. The Read helpers flatten an outcome into a
 * ReadResult, whose message is empty unless the reading failed. Counts are either typed by the
 * test or, when absent, taken from the records, which needs a stream that can go back. Accepted
 * layouts, refusals, very long input, failing streams and random files follow in turn; the random
 * ones use the single-block reading as the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/failing_buffer.h"
#include "support/random_number.h"
#include "support/same_value.h"
#include "zeli/fixed_layout/reader.h"
#include "zeli/fixed_layout/reader_internal.h"

namespace {

using namespace std::string_literals;

// Blocks this small split nearly everything: with 1 byte, a number such as 6.5, a CR LF pair and
// the three bytes of a byte-order mark all straddle block borders. A reader that loses state
// between blocks fails here while it passes with the default size.
constexpr size_t kSmallBlocks[] = {1, 2, 3, 7};

using zeli::DataSetCounts;
using zeli::testing::Bits;
using zeli::testing::FloatsOfWords;
using zeli::testing::RandomNumber;

// A flat copy of what a reading gave, so that a test can compare whole tables as one vector. With
// n compounds and d descriptors the vector holds n * (d + 2) numbers, and record i starts at i *
// (d + 2).
struct ReadResult {
  std::string message;
  std::vector<float> table;  // row by row: compound number, activity, descriptors
  // Holds the first error alone; the message is where the later errors of the same reading can be
  // found.
  std::optional<zeli::DataSetError> error;
  int32_t n = 0, d = 0;      // the counts of the table read
};

// Reads with the counts given, or without them from the file itself.
ReadResult Read(std::istream& input, std::optional<DataSetCounts> counts, size_t blockBytes = zeli::kReadBlockBytes) {
  // A value the file never holds, so that cells left unwritten show.
  zeli::ReadOutcome outcome = zeli::ReadCompoundTableInBlocks(input, "test.csv", counts, blockBytes, -12345.0f);
  ReadResult result;
  if (!outcome.errors.empty()) result.error = outcome.errors.front();
  // The message is filled for a failed reading and stays empty otherwise, so comparing it with ""
  // is how the tests ask for success.
  if (outcome.Failed()) result.message = outcome.ErrorMessage();
  const zeli::CompoundTable& table = outcome.table;
  result.n = table.CompoundCount();
  result.d = table.DescriptorCount();
  // The loop runs over the table's own count, not the count typed, so a refused file, whose table
  // has no compounds, leaves the vector empty.
  for (int64_t i = 0; i < table.CompoundCount(); ++i) {
    result.table.push_back(table.CompoundNumber(i));
    result.table.push_back(table.Activity(i));
    for (const float descriptor : table.DescriptorRow(i)) result.table.push_back(descriptor);
  }
  return result;
}

ReadResult Read(const std::string& text, std::optional<DataSetCounts> counts,
                size_t blockBytes = zeli::kReadBlockBytes) {
  // The text comes as a std::string with its length, so NUL bytes inside it reach the reader
  // instead of ending the input.
  std::istringstream input(text);
  return Read(input, counts, blockBytes);
}

ReadResult Read(const std::string& text, int32_t n, int32_t d, size_t blockBytes = zeli::kReadBlockBytes) {
  return Read(text, DataSetCounts{n, d}, blockBytes);
}


// ---------------------------------------------------------------------------------------------

struct AcceptedCase {
  const char* name;
  // A std::string, not a char pointer: cases with a NUL byte use the s suffix, which keeps the
  // bytes after it. A plain literal converted to a string would stop at the NUL.
  std::string text;
  int32_t n, d;
  const char* table;  // the numbers the table must hold, row by row
};

// All these cases are read with typed counts, which permits layouts that counting by lines can't
// take: a record may go on after a separator on the next line, and two records may share a line,
// since the reader knows that a record ends after d + 2 numbers.
TEST(ReadCompoundTable, AcceptedForms) {
  const AcceptedCase cases[] = {
      {"plain", "CompNo,pAct,D1\n1,6.5,0.25\n2,7,-3\n", 2, 1, "1 6.5 0.25 2 7 -3"},
      {"CR LF line ends", "CompNo,pAct,D1\r\n1,6.5,0.25\r\n2,7,-3\r\n", 2, 1, "1 6.5 0.25 2 7 -3"},
      {"byte-order mark in the header", "\xEF\xBB\xBF" "CompNo,pAct\n1,2\n", 1, 0, "1 2"},
      {"header that holds a record is skipped", "9,9,9\n1,2,3\n", 1, 1, "1 2 3"},
      {"empty header", "\n1,2\n", 1, 0, "1 2"},
      {"header of any bytes", "\x00\xff\"\r,;\n1,2\n"s, 1, 0, "1 2"},
      {"semicolons", "h\n1;6.5;0.25\n2;7;-3\n", 2, 1, "1 6.5 0.25 2 7 -3"},
      {"mixed and unusual separators", "h\n1;2,3|4x5\n", 1, 3, "1 2 3 4 5"},
      {"a NUL byte serves as a separator", "h\n1\0" "2\n"s, 1, 0, "1 2"},
      {"blanks and tabs around separators", "h\n1 ,\t2\t, 3  ;  4\n", 1, 2, "1 2 3 4"},
      {"blank lines between and after records", "h\n\n\n1,2\n\n \t\n3,4\n\n\n", 2, 0, "1 2 3 4"},
      {"no line break at the end", "h\n1,2\n3,4", 2, 0, "1 2 3 4"},
      {"white space of every kind after the end", "h\n1,2\r\n\v\f \t", 1, 0, "1 2"},
      {"a record goes on after a separator on the next line", "h\n1,\n2,\r\n  3\n4\n,5,6\n", 2, 1,
       "1 2 3 4 5 6"},
      {"two records on one line, parted by a blank", "h\n1,2 3,4\n", 2, 0, "1 2 3 4"},
      {"lines that end in a carriage return after the header", "h\n1,2\r3,4\r", 2, 0, "1 2 3 4"},
      {"number forms", "h\n+5,.5,5.,1e5,1E-5,-0,+.5,-.5e+1,007\n", 1, 7, "5 0.5 5 1e5 1e-5 -0 0.5 -5 7"},
      {"tiny and huge values", "h\n1e-50,-1e-50,1e-40,1.4e-45,3.4028235e38,-3.4028235e38\n", 1, 4,
       "0 -0 1e-40 1.4e-45 3.4028235e38 -3.4028235e38"},
      {"many digits", "h\n0.1000000000000000055511151231257827,16777217\n", 1, 0,
       "0.1000000000000000055511151231257827 16777217"},
      {"compound numbers as read", "h\n1.5,1\n-2,1\n1.5,1\n", 3, 0, "1.5 1 -2 1 1.5 1"},
      {"no descriptors", "CompNo,pAct\n1,6\n2,7\n3,8\n", 3, 0, "1 6 2 7 3 8"},
  };
  for (const AcceptedCase& c : cases) {
    // The default block size is tried first and holds these short texts in one piece; the loop
    // below repeats the same expectations with the pieces cut up. A failure in the loop alone
    // points at the handling of block borders.
    const ReadResult result = Read(c.text, c.n, c.d);
    EXPECT_EQ(result.message, "") << c.name;
    EXPECT_EQ(Bits(result.table), Bits(FloatsOfWords(c.table))) << c.name;
    for (const size_t block : kSmallBlocks) {
      const ReadResult small = Read(c.text, c.n, c.d, block);
      EXPECT_EQ(small.message, "") << c.name << ", blocks of " << block;
      EXPECT_EQ(Bits(small.table), Bits(FloatsOfWords(c.table))) << c.name << ", blocks of " << block;
    }
  }
}

// The same records give the same table whatever the line ends, separators and trailing space.
TEST(ReadCompoundTable, LayoutDoesNotChangeTheTable) {
  const std::string plain = "CompNo,pAct,a,b\n1,6.87,0.483091,-2.15246\n2,7.1,351.841,0\n3,5,1e-3,12\n";
  // The reference must itself be accepted, hence the assertion: if it were refused, its empty
  // table would match the empty table of any refused variant.
  const ReadResult reference = Read(plain, 3, 2);
  ASSERT_EQ(reference.message, "");
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text. Without that step, replacing "\n" by "\n\n"
    // would find its own output and never end: a break at position 3 becomes two at 3 and 4, and
    // the next search starts at 5. The text searched for must not be empty, as an empty one
    // matches at every position.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  // Doubling the line breaks also doubles the one after the header, so that variant has a blank
  // line before the first record as well as between records and at the end. The substr variant
  // drops just the final break.
  const std::string variants[] = {
      replaced(plain, "\n", "\r\n"),
      replaced(plain, ",", ";"),
      replaced(plain, ",", " , "),
      replaced(plain, "\n", "\n\n"),
      plain.substr(0, plain.size() - 1),
      plain + "\n\n\n",
      "\xEF\xBB\xBF" + plain,
  };
  for (const std::string& text : variants) {
    const ReadResult result = Read(text, 3, 2);
    EXPECT_EQ(result.message, "") << text;
    EXPECT_EQ(Bits(result.table), Bits(reference.table)) << text;
  }
}

// ---------------------------------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  std::string text;
  // Used where the counts are typed. The cases that take their counts from the file leave both at
  // 0 and don't pass them on.
  int32_t n, d;
  int64_t line;
  int64_t field;               // 0: the message names no field
  std::vector<std::string> fragments;  // each must stand in the message
};

// Checks where the message points and that the needed fragments stand in it, without fixing its
// whole wording. The assertions leave this function alone, not the calling test, so the caller
// goes on to its other block sizes and cases. It suits messages with one error; a list of several
// would exceed the line limit at the end.
void ExpectRefusal(const RefusedCase& c, const std::string& message, const std::string& context) {
  std::string place = "zeli: error in data set file \"test.csv\", line " + std::to_string(c.line);
  if (c.field > 0) place += ", field " + std::to_string(c.field);
  ASSERT_EQ(message.compare(0, place.size(), place), 0) << context << ":\n" << message;
  ASSERT_GT(message.size(), place.size()) << context;
  const char after = message[place.size()];
  EXPECT_TRUE(after == ':' || (c.field > 0 && after == ' ')) << context << ":\n" << message;
  for (const std::string& fragment : c.fragments) {
    EXPECT_NE(message.find(fragment), std::string::npos) << context << ": no \"" << fragment << "\" in\n"
                                                         << message;
  }
  // One line of place, found and expected, at most one line of hint.
  EXPECT_LE(std::count(message.begin(), message.end(), '\n'), 1) << context << ":\n" << message;
}

TEST(ReadCompoundTable, RefusedFormsAreNamed) {
  const std::string header = "CompNo,pAct,MaxEStateIndex\n";
  // The field given is the one where reading stops, counted along the record. With "1;6,5;3" and
  // one descriptor, 1, 6 and 5 already fill the three fields, so the 3 is reported as field 4. A
  // missing number is reported under the field it should have filled, while a trailing separator
  // is reported under the last field before it.
  const RefusedCase cases[] = {
      // Fields that are not numbers.
      {"a word", header + "1,6.5,0.1\n2,7,abc\n", 2, 1, 3, 3, {"(MaxEStateIndex)", "found \"abc\"", "expected a number"}},
      {"nan", header + "1,nan,0.1\n", 1, 1, 2, 2, {"(pAct)", "\"nan\"", "not numbers"}},
      {"inf", header + "1,2,-inf\n", 1, 1, 2, 3, {"\"-inf\""}},
      {"empty field", header + "1,,0.1\n", 1, 1, 2, 2, {"found \",\"", "Field 2 is empty"}},
      {"record begins with a separator", header + ",1,2\n", 1, 1, 2, 1, {"(CompNo)", "compound number is missing"}},
      {"quoted value", header + "1,\"6.5\",0.1\n", 1, 1, 2, 2, {"\\\"6.5\\\"", "quotes"}},
      {"exponent without digits", header + "1,2,1e\n", 1, 1, 2, 3, {"\"1e\"", "at least one digit"}},
      {"exponent sign without digits", header + "1,2,1e+,3\n", 1, 1, 2, 3, {"\"1e+\"", "at least one digit"}},
      {"too large", header + "1,2,3.5e38\n", 1, 1, 2, 3, {"\"3.5e38\"", "single-precision range", "3.4e38"}},
      {"too large negative", header + "1,-1e39,3\n", 1, 1, 2, 2, {"\"-1e39\"", "3.4e38"}},
      {"second decimal point", header + "1,1.2.3,4\n", 1, 1, 2, 3, {"\".3\"", "right after field 2", "one decimal point"}},
      {"minus as separator", header + "1,3-4\n", 1, 1, 2, 3, {"\"-4\"", "can't separate"}},
      {"hexadecimal", "h\n1,0x1A\n", 1, 0, 2, 3, {"\"x1A\"", "goes on after"}},
      // Separators.
      {"blanks only", header + "1 2 3\n", 1, 1, 2, 2, {"\"2\" after white space", "blanks or tabs only", "comma or a semicolon"}},
      {"tabs only", header + "1\t2\t3\n", 1, 1, 2, 2, {"blanks or tabs only"}},
      {"decimal commas", "a;b;c\n1;6,5;3\n", 1, 1, 2, 4, {"use '.' as the decimal mark"}},
      {"decimal comma in the last field", "a;b\n1;6,5\n", 1, 0, 2, 3, {"\",5\"", "use '.' as the decimal mark"}},
      {"trailing separator", header + "1,2,3,\n4,5,6\n", 2, 1, 2, 3, {"(MaxEStateIndex)", "found \",\"", "trailing separator"}},
      {"trailing separator with blanks", header + "1,2,3 ; \r\n", 1, 1, 2, 3, {"trailing separator"}},
      // Counts that disagree with the file.
      {"one number more than typed", header + "1,2,3,4\n", 1, 1, 2, 4,
       {"\",4\"", "Line 2 holds 4 numbers; a record holds 3: the compound number, the activity and 1 descriptor;",
        "check the no. of descriptors you typed"}},
      {"record ends early", header + "1,2\n3,4\n", 2, 1, 2, 3,
       {"(MaxEStateIndex)", "found the end of the line", "Line 2 holds 2 numbers; a record holds 3",
        "no. of descriptors"}},
      {"record that spans lines goes on", "h\n1,\n2,3\n", 1, 0, 3, 3, {"begins on line 2"}},
      {"record ends early at the end of the file", "h\n1,2\n3", 2, 0, 3, 2, {"found the end of the file", "Line 3 holds 1 number; a record holds 2"}},
      {"file ends after a separator", "h\n1,2\n3,", 2, 0, 3, 2, {"ends after a separator", "holds 1 number"}},
      {"fewer records than typed", header + "1,2,3\n4,5,6\n", 3, 1, 4, 0,
       {"found the end of the file", "record 3 of 3", "The file ends after 2 records; 3 were typed",
        "no. of compounds"}},
      {"more records than typed", header + "1,2,3\n4,5,6\n\n7,8,9\n", 1, 1, 3, 0,
       {"found \"4\"", "more records than the 1 typed", "2 more non-blank lines follow record 1, 3 records in all",
        "no. of compounds"}},
      {"text after the last record", "h\n1,2\nEND\n", 1, 0, 3, 0, {"\"END\"", "Only white space may follow"}},
      {"no white space between records", "h\n1,2;3,4\n", 2, 0, 2, 3, {"Line 2 holds 4 numbers; a record holds 2"}},
      // Files that hold no records.
      {"empty file", "", 1, 0, 1, 0, {"found the end of the file", "The file is empty."}},
      {"header alone without a line feed", "CompNo,pAct", 1, 0, 1, 0, {"one line only"}},
      {"header alone", "CompNo,pAct\n", 2, 0, 2, 0, {"no records after the header; 2 were typed"}},
      {"old Mac line ends", "CompNo,pAct\r1,2\r3,4\r", 2, 0, 1, 0, {"carriage return alone", "header line"}},
      // What the message quotes.
      {"control bytes", "h\n\x01\x7f" "a\n", 1, 0, 2, 1, {"found \"\\x01\\x7Fa\""}},
      {"NUL byte", "h\n1,2\0\n"s, 1, 0, 2, 2, {"\"\\x00\""}},
      {"invalid UTF-8", "h\n\xff\xfe\xc3\n", 1, 0, 2, 1, {"found \"\\xFF\\xFE\\xC3\""}},
      {"valid UTF-8 shows as itself", "h\n1,\xc3\xa9t\xc3\xa9\n", 1, 0, 2, 2, {"found \"\xc3\xa9t\xc3\xa9\""}},
      {"long text is cut", "h\n1,abcdefghijklmnopqrstuvwxyzabcdefghij\n", 1, 0, 2, 2, {"\"abcdefghijklmnopqrstuvwx...\""}},
      // Column names from the header.
      {"quoted names and a byte-order mark", "\xEF\xBB\xBF\"CompNo\"; 'pAct' ;\"X\"\n1;2;\"3\"\n", 1, 1, 2, 3, {"field 3 (X)"}},
      {"name of the first column after a byte-order mark", "\xEF\xBB\xBF" "CompNo\tpAct\n,1\n", 1, 0, 2, 1, {"field 1 (CompNo)"}},
      {"a header of numbers names no column", "1,2,3\n4,5,x\n", 1, 1, 2, 3, {"field 3: found"}},
      {"a field beyond the header's names", "a,b\n1,2,x\n", 1, 1, 2, 3, {"field 3: found"}},
  };
  for (const RefusedCase& c : cases) {
    const ReadResult result = Read(c.text, c.n, c.d);
    ExpectRefusal(c, result.message, c.name);
    for (const size_t block : kSmallBlocks) {
      // The small-block message is compared with the first one in full, so its quoted text, counts
      // and hint must not depend on where blocks end, even where the quote or the count of further
      // lines runs on past the current block.
      EXPECT_EQ(Read(c.text, c.n, c.d, block).message, result.message) << c.name << ", blocks of " << block;
    }
  }
}

TEST(ReadCompoundTable, TheFileNameIsShownSafely) {
  std::istringstream input("h\nx\n");
  // Calls the reader directly because the Read helpers fix the name at test.csv. A control byte in
  // the name must come out as the four visible characters \x01, the form also used for bytes
  // quoted from the file.
  const zeli::ReadOutcome outcome = zeli::ReadCompoundTable(input, "my\x01set.csv", DataSetCounts{1, 0});
  ASSERT_TRUE(outcome.Failed());
  const std::string message = outcome.ErrorMessage();
  // rfind from position 0 can match at the very start or not at all, so this tests how the message
  // begins.
  EXPECT_EQ(message.rfind("zeli: error in data set file \"my\\x01set.csv\", line 2, field 1", 0), 0u) << message;
}

TEST(ReadCompoundTable, CountsThatCanNotSizeATableAreRefused) {
  // One pair has too few compounds, the other a negative number of descriptors. The text itself is
  // well formed, and the message names no line, because the fault lies in the counts and not in
  // the file.
  for (const DataSetCounts counts : {DataSetCounts{0, 0}, DataSetCounts{1, -1}}) {
    const ReadResult result = Read("h\n1,2\n", counts);
    EXPECT_EQ(result.message, "zeli: error in data set file \"test.csv\": can't be read for " +
                                  std::to_string(counts.compoundCount) + " compounds and " +
                                  std::to_string(counts.descriptorCount) +
                                  " descriptors; at least 1 compound and 0 descriptors are needed.");
    EXPECT_EQ(result.n, 0);
  }
}

// Other fronts show the error's fields their own way; the console's message is made of them.
TEST(ReadCompoundTable, TheErrorCarriesEachPartOfTheMessage) {
  const ReadResult result = Read("CompNo,pAct,MaxEStateIndex\n1,6.5,0.1\n2,7,abc\n", 2, 1);
  ASSERT_TRUE(result.error);
  const zeli::DataSetError& error = *result.error;
  EXPECT_EQ(error.file, "test.csv");
  EXPECT_EQ(error.line, 3);
  EXPECT_EQ(error.field, 3);
  EXPECT_EQ(error.column, "MaxEStateIndex");
  EXPECT_EQ(error.found, "\"abc\"");
  // The parts come without their surroundings: the message adds the words "found" and "expected",
  // the closing full stop, and the line break before the hint. The quotation marks around the
  // found text, however, belong to the part itself.
  EXPECT_EQ(error.expected, "a number");
  EXPECT_EQ(error.hint, "Every field must hold a number written with digits; words such as NA, nan or inf are not numbers.");
  EXPECT_EQ(result.message,
            "zeli: error in data set file \"test.csv\", line 3, field 3 (MaxEStateIndex): found \"abc\", expected a "
            "number.\nEvery field must hold a number written with digits; words such as NA, nan or inf are not numbers.");
  EXPECT_EQ(result.n, 0) << "a refused file gives no table";
}

// A field that is not a number does not end the reading: a file's every such field is found in
// one run, the first 20 listed, all counted by column; any other error ends the list.
TEST(ReadCompoundTable, ListsEveryFieldThatIsNotANumber) {
  // Field 3 is NA in the first record and empty in the other two, which makes 2 empty and 1 not a
  // number out of 3; field 4 fails once, with x. The hint stands after the first error and is not
  // repeated for the later ones.
  const ReadResult some = Read("CompNo,pAct,Ipc,MolWt\n1,2,NA,5\n2,3,,x\n3,4,,6\n", 3, 2);
  ASSERT_TRUE(some.error);
  EXPECT_EQ(some.message,
            "zeli: error in data set file \"test.csv\", line 2, field 3 (Ipc): found \"NA\", expected a number.\n"
            "Every field must hold a number written with digits; words such as NA, nan or inf are not numbers.\n"
            "zeli: error in data set file \"test.csv\", line 3, field 3 (Ipc): found \",\", expected a number.\n"
            "zeli: error in data set file \"test.csv\", line 3, field 4 (MolWt): found \"x\", expected a number.\n"
            "zeli: error in data set file \"test.csv\", line 4, field 3 (Ipc): found \",\", expected a number.\n"
            "zeli: by column:\n"
            "  column Ipc: empty in 2 of 3 records, not a number in 1 of 3 records\n"
            "  column MolWt: not a number in 1 of 3 records");

  std::string text = "CompNo,pAct,Ipc,D2\n";
  for (int i = 1; i <= 30; ++i) text += std::to_string(i) + ",5,,1\n";
  const ReadResult many = Read(text, 30, 2);
  // The message has 20 listed errors, 1 hint, 1 summary heading and 1 line for the column, 23
  // lines in all. The last has no line break after it, which leaves 22.
  EXPECT_EQ(std::count(many.message.begin(), many.message.end(), '\n'), 22) << many.message;  // hint, summary
  EXPECT_NE(many.message.find("zeli: 30 errors in all, the first 20 listed; by column:\n"
                              "  column Ipc: empty in all 30 records"),
            std::string::npos)
      << many.message;
  for (const size_t block : kSmallBlocks) EXPECT_EQ(Read(text, 30, 2, block).message, many.message) << block;

  // An error of another kind ends the reading, listed after the fields before it.
  const ReadResult ended = Read("h\n1,x\n2\n", 2, 0);
  EXPECT_NE(ended.message.find("line 2, field 2: found \"x\""), std::string::npos) << ended.message;
  EXPECT_NE(ended.message.find("\nzeli: error in data set file \"test.csv\", line 3, field 2: found the end of the "
                               "file"),
            std::string::npos)
      << ended.message;
  EXPECT_NE(ended.message.find("not a number in 1 of 2 records"), std::string::npos) << ended.message;
}

// A first line made of numbers alone is probably a record that will be lost as the header. That
// earns a warning and not a refusal, and one name among the numbers, such as D1, is enough to
// avoid it. The outcome is used directly because ReadResult carries no warnings.
TEST(ReadCompoundTable, WarnsOfAHeaderLineOfNumbers) {
  const struct {
    const char* text;
    bool warned;
  } cases[] = {
      {"1,7.2,0\n2,6.8,7\n", true},
      {"\xEF\xBB\xBF 1 ; 7.2 ;0\r\n2,6.8,7\n", true},
      {"CompNo,pIC50,D1\n2,6.8,7\n", false},
      {"1,7.2,D1\n2,6.8,7\n", false},
  };
  for (const auto& c : cases) {
    std::istringstream input(c.text);
    const zeli::ReadOutcome outcome = zeli::ReadCompoundTable(input, "test.csv");
    ASSERT_FALSE(outcome.Failed()) << c.text << outcome.ErrorMessage();
    EXPECT_EQ(outcome.warnings.size(), c.warned ? 1u : 0u) << c.text;
  }
}

// ---------------------------------------------------------------------------------------------
// Counts taken from the file: a record per non-blank line, as wide as the first record.

struct ShapeCase {
  const char* name;
  std::string text;
  // The counts that the reader must find: d is the width of the first record less 2, whatever the
  // header holds. The record 1,2,3,4,5 under a header of one name gives d = 3.
  int32_t n, d;
};

TEST(ReadCompoundTableFromFile, TakesTheCountsFromTheRecords) {
  const ShapeCase cases[] = {
      {"plain", "CompNo,pAct,D1\n1,6.5,0.25\n2,7,-3\n", 2, 1},
      {"CR LF line ends and no final line break", "CompNo,pAct,D1\r\n1,6.5,0.25\r\n2,7,-3", 2, 1},
      {"blank lines between and after records", "h\n\n1,2,3\n \t\n4,5,6\n\n\r\n", 2, 1},
      {"no descriptors", "CompNo,pAct\n1,6\n2,7\n3,8\n", 3, 0},
      {"semicolons and blanks around them", "a;b;c;d\n1 ; 2;3 ;4\n5;6;7;8\n", 2, 2},
      {"a header of any width", "only one name\n1,2,3,4,5\n", 1, 3},
      {"a record of one compound", "h\n1,2\n", 1, 0},
  };
  for (const ShapeCase& c : cases) {
    const ReadResult fromFile = Read(c.text, std::nullopt);
    ASSERT_EQ(fromFile.message, "") << c.name;
    EXPECT_EQ(fromFile.n, c.n) << c.name;
    EXPECT_EQ(fromFile.d, c.d) << c.name;
    // Reading the same text with the counts typed gives the table to expect, so these cases need
    // no list of numbers of their own.
    const ReadResult typed = Read(c.text, c.n, c.d);
    EXPECT_EQ(Bits(fromFile.table), Bits(typed.table)) << c.name;
    for (const size_t block : kSmallBlocks) {
      const ReadResult small = Read(c.text, std::nullopt, block);
      EXPECT_EQ(small.message, "") << c.name << ", blocks of " << block;
      EXPECT_EQ(Bits(small.table), Bits(typed.table)) << c.name << ", blocks of " << block;
    }
  }
}

TEST(ReadCompoundTableFromFile, TheExampleDataSet) {
  // Binary mode keeps the line ends as they stand in the file on platforms that would translate
  // them. The build must define ZELI_EXAMPLES_DIR as the folder that holds the example.
  std::ifstream input(std::string(ZELI_EXAMPLES_DIR) + "/bzr.csv", std::ios::binary);
  const ReadResult result = Read(input, std::nullopt);
  ASSERT_EQ(result.message, "");
  EXPECT_EQ(result.n, 163);
  EXPECT_EQ(result.d, 167);
}

TEST(ReadCompoundTableFromFile, RefusedFormsAreNamed) {
  const RefusedCase cases[] = {
      {"a record a field short", "h\n1,2,3\n4,5\n6,7,8\n", 0, 0, 3, 3,
       {"found the end of the line", "Line 3 holds 2 numbers; a record holds 3",
        "as many numbers as the first one, on line 2"}},
      {"a record a field longer", "h\n1,2,3\n4,5,6,7\n", 0, 0, 3, 4,
       {"Line 3 holds 4 numbers; a record holds 3", "as many numbers as the first one, on line 2"}},
      {"a line that ends with a separator", "h\n1,2,3\n4,5,\n6\n", 0, 0, 3, 3,
       {"found the end of the line, expected a number", "Line 3 ends with a separator after 2 numbers"}},
      {"a trailing separator on the first record", "h\n1,2,3,\n4,5,6,\n", 0, 0, 2, 3, {"trailing separator"}},
      {"two records on one line", "h\n1,2\n3,4 5,6\n7,8\n", 0, 0, 3, 3,
       {"found \"5\" after white space", "Every record stands on a line of its own"}},
      {"two records on the last line", "h\n1,2\n3,4 5,6\n", 0, 0, 3, 3, {"Every record stands on a line of its own"}},
      {"decimal commas", "a;b;c\n1;6,5;3\n", 0, 0, 2, 0,
       {"found both ',' and ';'", "expected one kind of separator", "use '.' as the decimal mark"}},
      {"tabs only", "a\tb\tc\n1\t2\t3\n", 0, 0, 2, 0, {"found 1 field", "no ',' or ';'"}},
      {"a word in the last field", "CompNo,pAct,MaxEStateIndex\n1,2,NA\n", 0, 0, 2, 3,
       {"(MaxEStateIndex)", "found \"NA\"", "not numbers"}},
      {"header alone", "CompNo,pAct\n\n \n", 0, 0, 2, 0,
       {"found the end of the file, expected a record after the header", "no records after the header."}},
      {"empty file", "", 0, 0, 1, 0, {"a header line and then the records", "The file is empty."}},
      {"header alone without a line feed", "CompNo,pAct", 0, 0, 1, 0, {"one line only"}},
  };
  for (const RefusedCase& c : cases) {
    const ReadResult result = Read(c.text, std::nullopt);
    ExpectRefusal(c, result.message, c.name);
    // Advice to check the counts typed would mislead here, since they came from the file.
    EXPECT_EQ(result.message.find("you typed"), std::string::npos) << c.name << ": nothing was typed\n"
                                                                   << result.message;
    for (const size_t block : kSmallBlocks) {
      EXPECT_EQ(Read(c.text, std::nullopt, block).message, result.message) << c.name << ", blocks of " << block;
    }
  }
}

// A stream that can't seek back (a pipe) can't be read twice.
class ForwardOnlyBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;

 protected:
  // Both functions are needed: tellg and a seek by offset go through seekoff, a seek to a position
  // through seekpos. The value -1 is how a stream buffer reports that a seek failed; reading
  // forward still works as in the base class.
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
};

TEST(ReadCompoundTableFromFile, AStreamThatCanNotGoBackIsRefused) {
  // The stream keeps a pointer to the buffer and does not own it, so the buffer is declared first
  // and outlives it.
  ForwardOnlyBuffer buffer("h\n1,2\n");
  std::istream input(&buffer);
  const ReadResult result = Read(input, std::nullopt);
  EXPECT_NE(result.message.find("can't be read twice"), std::string::npos) << result.message;
}

// ---------------------------------------------------------------------------------------------
// Sizes that a line-by-line reader or a fixed buffer would get wrong.

TEST(ReadCompoundTable, AMillionFieldsOnOneLine) {
  // Names of about 8 MB: the header is kept as far as the columns reach, even past a few MB.
  std::string header = "CompNo,pAct";
  // The compound number and the activity take fields 1 and 2, so Descriptor999998 names field
  // 1000000. The last check below relies on this to show that a name so far along the header can
  // still be found.
  for (int k = 1; k <= 999998; ++k) header += ",Descriptor" + std::to_string(k);
  std::string record = "1,2";
  for (int k = 0; k < 999998; ++k) record += ",3";
  const std::string text = header + "\n" + record + "\n";

  const ReadResult wide = Read(text, 1, 999998);
  ASSERT_EQ(wide.message, "");
  EXPECT_EQ(wide.table[0], 1.0f);
  EXPECT_EQ(wide.table[1], 2.0f);
  EXPECT_EQ(wide.table.back(), 3.0f);

  // The same line with no descriptors typed fails at its third number, yet the message must give
  // the full count of 1000000, so the rest of the line has to be counted before the error is made.
  const ReadResult narrow = Read(text, 1, 0);
  EXPECT_NE(narrow.message.find("Line 2 holds 1000000 numbers; a record holds 2"), std::string::npos)
      << narrow.message;

  // Cuts the last 3 and puts an x in its place, which spoils the final field and leaves the
  // 999,999 before it good.
  const ReadResult bad = Read(header + "\n" + record.substr(0, record.size() - 1) + "x\n", 1, 999998);
  EXPECT_EQ(bad.message.rfind("zeli: error in data set file \"test.csv\", line 2, field 1000000 (Descriptor999998): "
                              "found \"x\"", 0), 0u)
      << bad.message;
}

TEST(ReadCompoundTable, NumbersLongerThanABlock) {
  // 300,000 digits: across many blocks of every size, and beyond the significand that
  // 64 bits hold. The values are the C library's.
  std::string text = "h\n0.";
  text.append(300000, '0');
  text += "1,1";  // 0.000…0001 underflows to zero
  text.append(100000, '0');
  text += "e-100000\n";  // 1000…000e-100000 is exactly 1
  // At 7 bytes a block, the first number alone spans more than 40,000 blocks. The second has
  // 100,001 digits before its exponent, so neither its size nor the exponent may be judged alone:
  // only together do they give 1.
  for (const size_t block : {size_t{7}, size_t{4096}, zeli::kReadBlockBytes}) {
    const ReadResult result = Read(text, 1, 0, block);
    ASSERT_EQ(result.message, "") << block;
    EXPECT_EQ(Bits(result.table), Bits(std::vector<float>{0.0f, 1.0f})) << block;
  }
  // The second number is a 1 with 300,000 zeros and no exponent, far beyond a float. The message
  // must quote its beginning and cut the rest, although the digits were spread over many blocks.
  std::string tooLargeText = "h\n1,1";
  tooLargeText.append(300000, '0');
  const ReadResult tooLarge = Read(tooLargeText + "\n", 1, 0, 4096);
  EXPECT_NE(tooLarge.message.find("3.4e38"), std::string::npos) << tooLarge.message;
  EXPECT_NE(tooLarge.message.find("\"100000000000000000000000...\""), std::string::npos) << tooLarge.message;
}

// ---------------------------------------------------------------------------------------------
// A stream that fails must not pass for the end of the file.


TEST(ReadCompoundTable, AReadErrorIsReportedAsSuch) {
  const std::string text = "CompNo,pAct\n1,2\n3,4\n";
  // Both ways of reading are tried, because without counts the stream is gone through once to
  // count and again to fill the table, and a failure must be noticed in the counting too.
  for (const std::optional<DataSetCounts> counts : {std::optional<DataSetCounts>({2, 0}), std::optional<DataSetCounts>()}) {
    const char* const how = counts ? "counts given" : "counts from the file";
    // The header takes 12 bytes, so the positions lie at the start, inside the header, between
    // "1," and its 2, and after the last byte. The last is the hardest: both records are complete
    // by then, and the failure must still be reported instead of being taken for a normal end.
    for (const size_t failAt : {size_t{0}, size_t{5}, size_t{14}, text.size()}) {
      for (const size_t block : {size_t{1}, size_t{4}, zeli::kReadBlockBytes}) {
        zeli::testing::FailingBuffer buffer(text, failAt);
        std::istream input(&buffer);
        const std::string message = Read(input, counts, block).message;
        EXPECT_NE(message.find("read error"), std::string::npos)
            << how << ", " << failAt << ", " << block << ": " << message;
      }
    }
    // The same stream without the failure reads.
    zeli::testing::FailingBuffer buffer(text, SIZE_MAX);
    std::istream input(&buffer);
    // Shows that the errors above come from the failure and not from the buffer itself. Without
    // counts it also needs the buffer to go back to the start.
    EXPECT_EQ(Read(input, counts, 4).message, "") << how;
  }
}

// ---------------------------------------------------------------------------------------------
// Differential: every block size gives what one big block gives, on random files.

// A well-formed data set of n records of d + 2 numbers in a random layout; `words` gets the
// numbers in order.
std::string RandomDataSet(std::mt19937_64& random, int n, int d, std::vector<std::string>& words) {
  // Both bounds are included, so they can be used directly as the first and last index of the
  // arrays below.
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char* const lineEnds[] = {"\n", "\r\n", "\n\n", " \n"};
  // The separator that ends in a line break is valid only with typed counts, as the record then
  // goes on over the next line. These files must therefore be read with counts.
  const char* const separators[] = {",", ";", " , ", "\t;", ",\n", "|"};
  const char* const lineEnd = lineEnds[pick(0, 3)];
  std::string text = pick(0, 1) ? "\xEF\xBB\xBF" "CompNo,pAct" : "a;b;c";
  text += lineEnd;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < d + 2; ++j) {
      // Seven draws in ten take the plain comma, and the rest choose evenly among all six, comma
      // included. That makes 0.7 + 0.3 / 6, or about 75 %, commas, with the rarer separators still
      // met often.
      if (j > 0) text += separators[pick(0, 9) < 7 ? 0 : pick(0, 5)];
      words.push_back(RandomNumber(random));
      text += words.back();
    }
    // The last record goes without a line end in about half of the files, so that a number closed
    // by the end of the file is met too.
    if (i + 1 < n || pick(0, 1)) text += lineEnd;
  }
  return text;
}

// Damages a file the ways files go wrong: a byte changed, dropped or doubled.
void Damage(std::mt19937_64& random, std::string& text) {
  // The NUL written at the end is meant to be drawn, the one the compiler adds is not. There are
  // 24 characters and the terminator, so sizeof is 25, and the draw from 0 to sizeof - 2 covers
  // indices 0 to 23.
  const char alphabet[] = "0123456789,;. \t\r\n-+eEx\"\0";
  const auto pick = [&](size_t high) { return std::uniform_int_distribution<size_t>(0, high)(random); };
  const int damages = static_cast<int>(pick(2)) + 1;
  // Dropping bytes can empty a short text. The loop must stop then, since size() - 1 would wrap
  // round to the largest size_t and give a position outside the text.
  for (int k = 0; k < damages && !text.empty(); ++k) {
    const size_t at = pick(text.size() - 1);
    switch (pick(2)) {
      // The byte drawn may equal the one it replaces, or turn one digit into another, so a damaged
      // file is not always one that must be refused.
      case 0: text[at] = alphabet[pick(sizeof alphabet - 2)]; break;
      case 1: text.erase(at, 1); break;
      default: text.insert(at, 1, text[at]); break;
    }
  }
}

TEST(ReadCompoundTable, SmallBlocksReadLikeOneBlock) {
  // A fixed seed gives the same files on every run with the same standard library, so a failing
  // trial can be repeated.
  std::mt19937_64 random(11);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  int refused = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int n = pick(1, 6);
    const int d = pick(0, 5);
    std::vector<std::string> words;
    std::string text = RandomDataSet(random, n, d, words);
    // Odd trials are damaged, 200 of the 400. The typed counts are varied separately, in every
    // fifth and every seventh trial, so both faults can meet in one file; the shift may also be 0,
    // which leaves the counts right.
    const bool damaged = trial % 2 == 1;
    if (damaged) Damage(random, text);
    // Sometimes counts that disagree with the file.
    const int typedN = trial % 5 == 0 ? std::max(1, n + pick(-1, 1)) : n;
    const int typedD = trial % 7 == 0 ? std::max(0, d + pick(-1, 1)) : d;
    const ReadResult reference = Read(text, typedN, typedD);
    // Only an undamaged file with matching counts has a known answer, the words it was built from.
    // For the others the single-block reading sets the standard, whether it accepts or refuses.
    if (!damaged && typedN == n && typedD == d) {
      ASSERT_EQ(reference.message, "") << text;
      std::string joined;
      for (const std::string& word : words) joined += word + " ";
      ASSERT_EQ(Bits(reference.table), Bits(FloatsOfWords(joined))) << text;
    }
    refused += !reference.message.empty();
    for (const size_t block : kSmallBlocks) {
      const ReadResult small = Read(text, typedN, typedD, block);
      ASSERT_EQ(small.message, reference.message) << "blocks of " << block << "\n" << text;
      if (reference.message.empty()) {
        ASSERT_EQ(Bits(small.table), Bits(reference.table)) << "blocks of " << block << "\n" << text;
      }
    }
  }
  // Both kinds of file were met.
  EXPECT_GT(refused, 100);
  EXPECT_LT(refused, 380);
}

}  // namespace
