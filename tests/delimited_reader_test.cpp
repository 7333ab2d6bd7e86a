/*
 * Checks the delimited-text reader from end to end: a text held in memory goes through the reader,
 * and the outcome is compared with a data set, a list of data errors or a setting error. Most
 * tests are tables of cases walked by one loop, with the case's name streamed into each assertion.
 * Read wraps a string as a stream under the fixed file name that the expected messages contain,
 * and Words turns remedies into text that can be searched. ExpectSameInSmallBlocks reads a case
 * again in tiny blocks and demands an identical description, so the tables of accepted and refused
 * forms also test block boundaries. Numbers are compared by their bits, not by float equality.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/delimited_outcome.h"
#include "support/failing_buffer.h"
#include "support/random_number.h"
#include "support/same_value.h"
#include "zeli/delimited/delimited_columns.h"
#include "zeli/delimited/delimited_internal.h"
#include "zeli/delimited/delimited_reader.h"
#include "zeli/fixed_layout/reader.h"

namespace {

using namespace std::string_literals;
using zeli::ColumnChoice;
using zeli::DelimitedOptions;
using zeli::DelimitedReadOutcome;
using zeli::MissingValues;
using zeli::Remedy;
using zeli::Setting;
using zeli::testing::Bits;
using zeli::testing::Describe;
using zeli::testing::FloatsOfWords;
using zeli::testing::RandomNumber;

// Sizes shorter than a typical record, so that the joints between blocks fall inside fields,
// quotes and line ends. Size 1 parts each CR from its LF and each doubled quote from its twin, and
// sizes 1 and 2 cut the three-byte byte-order mark.
constexpr size_t kSmallBlocks[] = {1, 2, 3, 7};

// Positions count from 1, so At(1) is the first column. At(0) can be built, and the reader refuses
// it as beyond the header. Remedy::column counts from 0 instead, so the two must not be mixed
// without adding or taking 1.
ColumnChoice At(int64_t position) { return ColumnChoice::At(position); }
ColumnChoice Named(const std::string& name) { return ColumnChoice::Named(name); }

// A remedy in a front's neutral words, so that a test can tell which setting and value it offers:
// "[exclude 3]", "[delimiter ';']", "[missing drop-rows]", "[no-header]".
std::string Words(const Remedy& remedy) {
  // A remedy's column counts from 0 and is negative when the remedy names no column. It is shown
  // from 1 with a blank in front: column 2 gives " 3", so kExclude becomes "[exclude 3]", while -1
  // gives nothing and kActivity becomes "[activity]".
  const auto column = [&] { return remedy.column < 0 ? std::string() : " " + std::to_string(remedy.column + 1); };
  switch (remedy.setting) {
    case Setting::kId: return "[id" + column() + "]";
    case Setting::kActivity: return "[activity" + column() + "]";
    case Setting::kExclude: return "[exclude" + column() + "]";
    case Setting::kDelimiter: return "[delimiter " + zeli::delimited::ShownDelimiter(remedy.delimiter) + "]";
    case Setting::kDecimalComma: return remedy.decimalComma ? "[decimal-comma]" : "[no decimal-comma]";
    case Setting::kMissing: return std::string("[missing ") + zeli::MissingValuesName(remedy.missing) + "]";
    case Setting::kNoHeader: return "[no-header]";
    case Setting::kDescriptor: return "[descriptor " + std::to_string(remedy.column + 1) + "]";
    case Setting::kUnitsRow: return "[units-row]";
    case Setting::kScale: return "[scale]";
    // The policy is added only when the remedy changes it from Error. Mark "abc" with DropColumns
    // gives "[na abc missing drop-columns]", and with Error it gives "[na abc]". Expected texts in
    // the tables rely on this exact spelling.
    case Setting::kMissingMark:
      return "[na " + remedy.mark +
             (remedy.missing == MissingValues::Error ? "" : std::string(" missing ") + zeli::MissingValuesName(remedy.missing)) +
             "]";
  }
  // The switch has no default case, so a compiler that checks enum switches can point out a new
  // Setting that has no words yet. Until it gets some, its remedy shows as "[?]" and the expected
  // texts don't match.
  return "[?]";
}

// Both defaults matter: without options the reader has to find the delimiter and decimal mark
// itself and take column 1 as the id and column 2 as the activity. The name "test.csv" is part of
// the expected error messages, so changing it here breaks those.
DelimitedReadOutcome Read(const std::string& text, const DelimitedOptions& options = {},
                          size_t blockBytes = zeli::kDelimitedBlockBytes) {
  std::istringstream input(text);
  return zeli::ReadDelimitedInBlocks(input, "test.csv", options, blockBytes);
}



// Every block size gives what one big block gives.
void ExpectSameInSmallBlocks(const std::string& text, const DelimitedOptions& options, const std::string& context) {
  // The reference is the read with the default block size. Comparing descriptions rather than
  // single fields covers whatever Describe writes, errors and warnings of a refused file as well
  // as data, so the same helper serves accepted and refused texts.
  const std::string whole = Describe(Read(text, options));
  for (const size_t block : kSmallBlocks) {
    // EXPECT rather than ASSERT lets the remaining sizes run after a mismatch, which shows whether
    // a fault belongs to one block size or to several.
    EXPECT_EQ(Describe(Read(text, options, block)), whole) << context << ", blocks of " << block;
  }
}

// ---------------------------------------------------------------------------------------------

struct AcceptedCase {
  const char* name;
  std::string text;
  DelimitedOptions options;
  // One id per record in file order, after trimming or unquoting. Its size doubles as the expected
  // compound count, so it must be complete.
  std::vector<std::string> ids;
  // Number words parted by blanks, one per record, which FloatsOfWords turns into floats. They are
  // written with decimal points even where the file uses decimal commas.
  const char* activities;
  const char* descriptors;  // row by row
  // In column order, without the id, the activity and the columns left out. Its size is also the
  // expected descriptor count, so the descriptors string needs ids times names words: two ids and
  // two names take four.
  std::vector<std::string> descriptorNames;
};

TEST(ReadDelimited, AcceptedForms) {
  // With decimal commas "-3,5e-1" reads as -0.35 and ",5" as 0.5. In the index-column cases column
  // 1 has an empty header name. With the id at 2 and the activity at 3 it stays out of the
  // descriptors even when it is not excluded, so D1 is the one left. Among the tiny and huge
  // values, 1e-50 is too small for a float and becomes 0, while -3.4028235e38 is the lowest finite
  // float and must still be taken.
  const AcceptedCase cases[] = {
      {"plain", "CompNo,pIC50,MolWt,LogP\n1,6.5,351.841,0.25\n2,7,308.772,-3\n", {}, {"1", "2"}, "6.5 7",
       "351.841 0.25 308.772 -3", {"MolWt", "LogP"}},
      {"byte-order mark and CR LF", "\xEF\xBB\xBFid,act,D1\r\n1,6.5,0.25\r\n2,7,-3\r\n", {}, {"1", "2"}, "6.5 7",
       "0.25 -3", {"D1"}},
      {"text ids", "Molecule ChEMBL ID,pIC50,D1\nCHEMBL25,5.1,1\nCHEMBL1201,4,2\n", {}, {"CHEMBL25", "CHEMBL1201"},
       "5.1 4", "1 2", {"D1"}},
      {"quoted fields, delimiters and doubled quotes in them",
       "\"id\",\"p IC50\",\"D,1\"\n\"a,b\",\"6.5\",\" 0.25 \"\n\"say \"\"hi\"\"\",7,\"-3\"\n", {},
       {"a,b", "say \"hi\""}, "6.5 7", "0.25 -3", {"D,1"}},
      {"a line break in a quoted id", "id,act,D1\n\"two\nlines\",1,2\n3,4,5\n", {}, {"two\nlines", "3"}, "1 4", "2 5",
       {"D1"}},
      {"blanks around quoted fields", "id,act,D1\n \"a\" ,\t\"1\"\t, 2\n", {}, {"a"}, "1", "2", {"D1"}},
      // The quotes hold an id exactly; an unquoted one is trimmed; numbers read either way.
      {"blanks inside quoted ids", "id,act,D1\n\" =1+1\",1,\" 2 \"\n=1+1,3,4\n \"b \" ,5,6\n c ,7,8\n", {},
       {" =1+1", "=1+1", "b ", "c"}, "1 3 5 7", "2 4 6 8", {"D1"}},
      {"empty quoted header name", "\"\",act,D1\n1,2,3\n", {.id = At(1)}, {"1"}, "2", "3", {"D1"}},
      {"tabs", "id\tact\tD1\n1\t6.5\t0.25\n", {.delimiter = '\t'}, {"1"}, "6.5", "0.25", {"D1"}},
      {"semicolons and decimal commas", "id;act;D1;D2\n1;6,5;0,25;3\n2;7;-3,5e-1;,5\n",
       {.delimiter = ';', .decimalComma = true}, {"1", "2"}, "6.5 7", "0.25 3 -0.35 0.5", {"D1", "D2"}},
      {"a decimal comma in quotes", "id|act|D1\n\"1\"|\"6,5\"|\"0,5\"\n", {.delimiter = '|', .decimalComma = true}, {"1"},
       "6.5", "0.5", {"D1"}},
      {"bars", "id|act|D1\n1|2|3\n", {.delimiter = '|'}, {"1"}, "2", "3", {"D1"}},
      {"columns by name, one excluded", "Smiles,Name,MW,pIC50\nCCO,ethanol,46.07,3.2\nC,methane,16.04,1\n",
       {.id = Named("Name"), .activity = Named("pIC50"), .excluded = {Named("Smiles")}}, {"ethanol", "methane"},
       "3.2 1", "46.07 16.04", {"MW"}},
      {"an index column in front, by number", ",id,act,D1\n0,A1,6,0.5\n1,A2,7,1.5\n",
       {.id = At(2), .activity = At(3), .excluded = {At(1)}}, {"A1", "A2"}, "6 7", "0.5 1.5", {"D1"}},
      {"the index column left out with the id and activity given", ",id,act,D1\n0,A1,6,1\n1,A2,7,2\n",
       {.id = At(2), .activity = At(3)}, {"A1", "A2"}, "6 7", "1 2", {"D1"}},
      {"activity in the last column, by name", "id,D1,D2,pIC50\n1,0.5,1.5,6\n", {.activity = Named("pIC50")}, {"1"}, "6",
       "0.5 1.5", {"D1", "D2"}},
      {"activity in the last column, by number", "id,D1,D2,pIC50\n1,0.5,1.5,6\n", {.activity = At(4)}, {"1"}, "6",
       "0.5 1.5", {"D1", "D2"}},
      {"a column named \"2\" chosen by its name", "2,id,act,D1\n9,x,1,3\n",
       {.id = Named("id"), .activity = Named("act"), .excluded = {Named("2")}}, {"x"}, "1", "3", {"D1"}},
      {"options and names trimmed", " id , act ,\tD1\n1,2,3\n", {.id = Named("id"), .activity = Named("act")}, {"1"},
       "2", "3", {"D1"}},
      {"several excluded", "id,act,A,B,C\n1,2,x,4,y\n", {.excluded = {Named("A"), At(5)}}, {"1"}, "2", "4", {"B"}},
      {"blank lines, blanks around fields, no final line break", "id,act,D1\n\n  \t\n1 , 6.5 ,\t0.25\n\r\n2,7,-3", {},
       {"1", "2"}, "6.5 7", "0.25 -3", {"D1"}},
      {"a line of tabs is blank with tab delimiters", "id\tact\tD1\n1\t2\t5\n\t\t\n3\t4\t6\n", {.delimiter = '\t'},
       {"1", "3"}, "2 4", "5 6", {"D1"}},
      {"number forms", "id,a,b,c,d,e,f,g,h,i\n+5,.5,5.,1e5,1E-5,-0,+.5,-.5e+1,007,0.1000000000000000055511151231257827\n",
       {}, {"+5"}, "0.5", "5 1e5 1e-5 -0 0.5 -5 7 0.1000000000000000055511151231257827",
       {"b", "c", "d", "e", "f", "g", "h", "i"}},
      {"tiny and huge values", "id,act,a,b,c\n1,16777217,1e-50,1.4e-45,-3.4028235e38\n", {}, {"1"}, "16777217",
       "0 1.4e-45 -3.4028235e38", {"a", "b", "c"}},
  };
  for (const AcceptedCase& c : cases) {
    const DelimitedReadOutcome outcome = Read(c.text, c.options);
    // ASSERT is needed because the next line dereferences the data set. A refused case therefore
    // ends the whole test, and the cases after it don't run until it is mended.
    ASSERT_TRUE(outcome.dataSet) << c.name << ":\n" << Describe(outcome);
    const zeli::DelimitedDataSet& data = *outcome.dataSet;
    // Having a data set is not enough: an accepted file must carry no error, no summary and no
    // setting error beside it. Warnings are not checked in this table.
    EXPECT_TRUE(outcome.errors.empty() && outcome.errorSummary.empty() && !outcome.settingError) << c.name;
    EXPECT_EQ(data.ids, c.ids) << c.name;
    // Float equality would take -0 for 0 and hide a lost sign; the bits tell them apart. The
    // "number forms" case holds "-0" among its descriptors for this reason.
    EXPECT_EQ(Bits(data.table.Activities()), Bits(FloatsOfWords(c.activities))) << c.name;
    // The table stores descriptors record by record. In the "plain" case 351.841 and 0.25 belong
    // to compound 1, and 308.772 and -3 to compound 2, so swapped rows and columns would show
    // here.
    EXPECT_EQ(Bits(data.table.Descriptors()), Bits(FloatsOfWords(c.descriptors))) << c.name;
    EXPECT_EQ(data.descriptorNames, c.descriptorNames) << c.name;
    EXPECT_EQ(data.table.CompoundCount(), static_cast<int32_t>(c.ids.size())) << c.name;
    EXPECT_EQ(data.table.DescriptorCount(), static_cast<int32_t>(c.descriptorNames.size())) << c.name;
    EXPECT_TRUE(data.dropped.columns.empty() && data.dropped.rows.empty()) << c.name;
    ExpectSameInSmallBlocks(c.text, c.options, c.name);
  }
}

TEST(ReadDelimited, NamesTheChosenColumns) {
  // The three ways of naming a column are mixed on purpose: the id and the excluded column by
  // name, the activity by position. The quoted "M,W" is one field, so pIC50 is column 5 and not 6.
  const DelimitedReadOutcome outcome =
      Read("\"Smiles\",Name,\"M,W\",LogP,pIC50\nCCO,ethanol,46.07,-0.3,3.2\n",
           {.id = Named("Name"), .activity = At(5), .excluded = {Named("Smiles")}});
  ASSERT_TRUE(outcome.dataSet) << Describe(outcome);
  EXPECT_EQ(outcome.dataSet->layout.id.name, "Name");
  // The activity was chosen as column 5, and the layout must still give its header name. A layout
  // that only repeated the caller's choice would fail here.
  EXPECT_EQ(outcome.dataSet->layout.activity.name, "pIC50");
  // What is left after taking out the id, the activity and Smiles, still in file order. The name
  // "M,W" arrives without its quotes.
  EXPECT_EQ(outcome.dataSet->descriptorNames, (std::vector<std::string>{"M,W", "LogP"}));
}

// The header alone, as the column options match it, whatever the records hold; nothing when line
// 1 is no header.
TEST(ReadDelimitedHeader, NamesAsTheColumnOptionsMatchThem) {
  const struct {
    const char* name;
    std::string text;
    DelimitedOptions options;
    std::vector<std::string> names;
  } cases[] = {
      {"quoted, blank-padded, a byte-order mark, records that would be refused",
       "\xEF\xBB\xBF\"Smiles\", Name ,\"M,W\",pIC50\r\nCCO,ethanol,abc\n", {}, {"Smiles", "Name", "M,W", "pIC50"}},
      {"semicolons with decimal commas", "id;pAct;D 1\n1;6,5;2\n", {.delimiter = ';', .decimalComma = true},
       {"id", "pAct", "D 1"}},
      {"header alone without a line break", "a\tb", {.delimiter = '\t'}, {"a", "b"}},
      {"column labels 0, 1, ...", "0,1\n3,4\n", {}, {"0", "1"}},
      {"a file of numbers: line 1 is a record", "7,2\n3,4\n", {}, {}},
      {"no header: line 1 is a record", "id,pIC50\n3,4\n", {.header = false}, {}},
      {"decimal commas with ',' found in line 1", "id,pIC50\n3,4\n", {.decimalComma = true}, {}},
      {"empty file", "", {}, {}},
      {"empty header", "\n1,2\n", {}, {}},
      {"unclosed quote", "\"id,pAct\n1,2\n", {}, {}},
      {"carriage returns alone", "id,pAct\r1,2\r", {}, {}},
      {"a delimiter that can't be one", "id,pAct\n", {.delimiter = '"'}, {}},
  };
  for (const auto& c : cases) {
    std::istringstream input(c.text);
    // In the first case the record under the header holds "abc" where a number belongs, and the
    // names must come back all the same: the records' values don't matter here.
    EXPECT_EQ(zeli::ReadDelimitedHeader(input, c.options), c.names) << c.name;
  }
}

// An id that is one number is also the compound's number; any other id gives NaN.
TEST(ReadDelimited, CompoundNumbersFromTheIds) {
  // Stands in the table for "no number". NaN is unequal to itself, so the loop below has to test
  // these cases with isnan and can't compare them.
  const float nan = std::nanf("");
  const struct {
    const char* id;
    float number;
  } cases[] = {{"25", 25.0f},           {"135398600", 135398600.0f}, {"1e3", 1000.0f}, {"+7", 7.0f},
               {"007", 7.0f},           {"-2.5", -2.5f},             {"CHEMBL25", nan}, {"0x1A", nan},
               {"\"1,5\"", nan},        {"3.5e38", nan},             {"1 2", nan},      {"12a", nan},
               {"\" 25 \"", 25.0f}};
  // The id is placed in a record whose other fields are fine, so the file reads whatever the id
  // is. "1,5" is quoted because its comma would otherwise split it, and it is no number with
  // decimal points. "3.5e38" has the form of a number but exceeds the largest float, about
  // 3.4028e38, so it gives NaN rather than infinity.
  for (const auto& c : cases) {
    const DelimitedReadOutcome outcome = Read("id,act,D1\n"s + c.id + ",6,1\n");
    ASSERT_TRUE(outcome.dataSet) << c.id << ":\n" << Describe(outcome);
    const float number = outcome.dataSet->table.CompoundNumber(0);
    // The expected value decides the branch, so a NaN where a number is due falls into the bit
    // comparison and fails there.
    if (std::isnan(c.number)) {
      EXPECT_TRUE(std::isnan(number)) << c.id << " gives " << number;
    } else {
      // Large ids are rounded, and both sides must round alike. 135398600 lies above 2^27, where
      // floats are 16 apart, so the literal and the parsed id both become 135398592.
      EXPECT_EQ(std::bit_cast<uint32_t>(number), std::bit_cast<uint32_t>(c.number)) << c.id;
    }
  }
}

// The strict reader and this one read the same numbers into the same bits.
TEST(ReadDelimited, GivesTheStrictReadersBits) {
  // Binary mode hands both readers the file's own bytes; text mode would turn CR LF into LF on
  // Windows. ZELI_EXAMPLES_DIR has to be defined by the build.
  std::ifstream bzrFile(std::string(ZELI_EXAMPLES_DIR) + "/bzr.csv", std::ios::binary);
  // The braces make this an object definition. With parentheses around these two iterators it
  // could be parsed as a function declaration.
  const std::string bzr{std::istreambuf_iterator<char>(bzrFile), std::istreambuf_iterator<char>()};
  // The stream is not checked after opening, so a missing file shows up as an empty string.
  // Without this line the failure would look like one of the readers'.
  ASSERT_FALSE(bzr.empty());
  // These texts must suit both readers, which is why the first column holds numbers as ids, the
  // second is the activity and nothing is quoted.
  const struct {
    const char* name;
    std::string text;
    char delimiter;
  } files[] = {
      {"bzr.csv", bzr, ','},
      {"typical", "CompNo,pAct,a,b\n1,6.87,0.483091,-2.15246\n2,7.1,351.841,0\n3,5,1e-3,12\n", ','},
      {"number forms", "h,a,b,c,d,e,f,g,h,i\n+5,.5,5.,1e5,1E-5,-0,+.5,-.5e+1,007,3.4028235e38\n", ','},
      {"tiny values and many digits", "h,a,b,c\n1e-50,1.4e-45,0.1000000000000000055511151231257827,16777217\n", ','},
      {"blanks, CR LF and blank lines", "a,b,c\r\n 1 ,\t2, 3\r\n\r\n4,5,6e-7\r\n", ','},
      {"semicolons", "a;b;c\n1;2;3\n4;5.5;6\n", ';'},
  };
  for (const auto& file : files) {
    // Each reader gets its own input: the strict one consumes this stream, and Read builds a new
    // one from the same text.
    std::istringstream strictInput(file.text);
    const zeli::ReadOutcome strict = zeli::ReadCompoundTable(strictInput, "test.csv");
    ASSERT_FALSE(strict.Failed()) << file.name << ": " << strict.ErrorMessage();
    // The delimiter is given but the decimal mark is left to be found, so this also shows that
    // finding it leaves files with decimal points unharmed.
    const DelimitedReadOutcome outcome = Read(file.text, {.delimiter = file.delimiter});
    ASSERT_TRUE(outcome.dataSet) << file.name << ":\n" << Describe(outcome);
    const zeli::CompoundTable& table = outcome.dataSet->table;
    EXPECT_EQ(table.CompoundCount(), strict.table.CompoundCount()) << file.name;
    EXPECT_EQ(table.DescriptorCount(), strict.table.DescriptorCount()) << file.name;
    // Compound numbers are compared as well because this reader gets them from id text, a
    // different path from the one that activities and descriptors take.
    EXPECT_EQ(Bits(table.CompoundNumbers()), Bits(strict.table.CompoundNumbers())) << file.name;
    EXPECT_EQ(Bits(table.Activities()), Bits(strict.table.Activities())) << file.name;
    EXPECT_EQ(Bits(table.Descriptors()), Bits(strict.table.Descriptors())) << file.name;
  }
}

// ---------------------------------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  std::string text;
  DelimitedOptions options;
  // The line counts from 1 and includes comment lines, blank lines and line breaks inside quotes.
  // The field counts from 1 too, and 0 means that the error concerns a whole line or the file and
  // not one field.
  int64_t line, field;
  // The column is the header's name for the field. It is empty when the error concerns a whole
  // line, when it lies in the header itself, or when the column has no name. The found text is as
  // the message shows it, with its quotes, escapes and cuts.
  std::string column, found, expected;
  // An empty advice matches any message, because find("") succeeds at position 0. Cases use it
  // when only the place and the fields of the error matter.
  std::string advice;  // must stand in the hint and its remedies, as Words spells them
};

// Each case refused with its first error where the case says, and read the same in small blocks.
template <size_t N>
void ExpectRefused(const RefusedCase (&cases)[N]) {
  // N comes from the array passed in, so the number of cases is nowhere written down and adding
  // one needs no other change.
  for (const RefusedCase& c : cases) {
    const DelimitedReadOutcome outcome = Read(c.text, c.options);
    // Must stop the test on failure, since errors[0] is read below.
    ASSERT_FALSE(outcome.errors.empty()) << c.name << ":\n" << Describe(outcome);
    EXPECT_FALSE(outcome.dataSet) << c.name;
    // A wrong record and a wrong setting are separate kinds of refusal, and a file refused for its
    // data must not report the second.
    EXPECT_FALSE(outcome.settingError) << c.name;
    // Only the first error is compared. A case may cause more of them further on, and the table
    // does not say so.
    const zeli::DataSetError& error = outcome.errors[0];
    EXPECT_EQ(error.file, "test.csv") << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_EQ(error.field, c.field) << c.name;
    EXPECT_EQ(error.column, c.column) << c.name;
    EXPECT_EQ(error.found, c.found) << c.name;
    EXPECT_EQ(error.expected, c.expected) << c.name;
    // Message(Words) joins the hint and the remedies in the spelling of Words, so one search
    // covers both. That is why an advice can run from a sentence of the hint into "[exclude 3]
    // leaves this column out".
    const std::string advice = error.Message(Words);
    EXPECT_NE(advice.find(c.advice), std::string::npos) << c.name << ": no \"" << c.advice << "\" in\n" << advice;
    // The hint has to stay on one line.
    EXPECT_EQ(std::count(error.hint.begin(), error.hint.end(), '\n'), 0) << c.name;
    ExpectSameInSmallBlocks(c.text, c.options, c.name);
  }
}

// A field that is wrong in the first record would make its column one of text, left out; the
// faults of a column of numbers stand on a later line.
TEST(ReadDelimited, RefusedFormsAreNamed) {
  // MolWt is column 3, the first descriptor column under the default choice of id and activity.
  const std::string header = "id,act,MolWt\n";
  const std::string good = header + "1,6.5,0.1\n";
  // Leaves the decimal mark unset, so the reader works it out from the records. The next two
  // options set it to points and to commas, which gives all three states of the setting.
  const DelimitedOptions semicolons{.delimiter = ';'};
  const DelimitedOptions pointsOnly{.delimiter = ';', .decimalComma = false};
  const DelimitedOptions decimalCommas{.delimiter = ';', .decimalComma = true};
  const RefusedCase cases[] = {
      // Fields that are not what their column needs.
      {"a word as a descriptor", good + "2,7,abc\n", {}, 3, 3, "MolWt", "\"abc\"", "a number",
       "A descriptor column holds numbers only: [exclude 3] leaves this column out; [na abc missing drop-columns] "
       "reads it as a missing value, and leaves out each descriptor column with one."},
      {"a word as the activity", good + "2,high,2\n", {}, 3, 2, "act", "\"high\"", "a number",
       "[activity] chooses another column"},
      {"an empty activity", header + "1,,2\n", {}, 2, 2, "act", "an empty field", "a number", "needs its activity"},
      {"NA as the activity, with descriptor columns dropped", header + "1,NA,2\n",
       {.missing = MissingValues::DropColumns}, 2, 2, "act", "\"NA\"", "a number",
       "[missing drop-rows] leaves out each compound with a missing value instead of the descriptor columns"},
      {"an empty id", header + " ,6,2\n", {}, 2, 1, "id", "an empty field", "a compound id",
       "needs an id: [id] chooses another column"},
      {"NA as the id", header + "n/a,6,2\n", {.missing = MissingValues::DropColumns}, 2, 1, "id", "\"n/a\"",
       "a compound id", "needs an id"},
      {"an empty descriptor", header + "1,6,\n", {}, 2, 3, "MolWt", "an empty field", "a number",
       "[missing drop-columns] leaves out each descriptor column with one; [missing drop-rows] leaves out each "
       "compound with one"},
      {"nan as a descriptor", header + "1,6,-NaN\n", {}, 2, 3, "MolWt", "\"-NaN\"", "a number", "[missing drop-rows]"},
      {"an unnamed empty last column", "id,act,\n1,6,\n", {}, 2, 3, "", "an empty field", "a number",
       "a delimiter at the end of each line makes it: [exclude 3] leaves it out"},
      {"too large", header + "1,6,3.5e38\n", {}, 2, 3, "MolWt", "\"3.5e38\"",
       "a number within the single-precision range", "3.4e38"},
      {"too large activity", header + "1,-1e39,2\n", {}, 2, 2, "act", "\"-1e39\"",
       "a number within the single-precision range", "3.4e38"},
      {"exponent without digits", good + "2,6,1e+\n", {}, 3, 3, "MolWt", "\"1e+\"", "a number", "at least one digit"},
      {"a number and more", good + "2,6,5 mg\n", {}, 3, 3, "MolWt", "\"5 mg\"", "a number",
       "one number and nothing else"},
      {"long text is cut", good + "2,6,abcdefghijklmnopqrstuvwxyz\n", {}, 3, 3, "MolWt",
       "\"abcdefghijklmnopqrstuvwx...\"", "a number", "[exclude 3]"},
      {"control bytes and invalid UTF-8 shown escaped", good + "2,6,\x01\xff\"\n", {}, 3, 3, "MolWt",
       "\"\\x01\\xFF\\\"\"", "a number", ""},
      // Decimal marks.
      {"a decimal comma where points were asked for", "id;act;D\n1;6;1\n2;6,5;1\n", pointsOnly, 3, 2, "act",
       "\"6,5\"", "a number", "',' stands for the decimal point here: [decimal-comma] reads ',' as the decimal mark"},
      {"a quoted decimal comma, ',' delimiter", good + "2,\"6,5\",1\n", {}, 3, 2, "act", "\"6,5\"", "a number",
       "',' also splits the fields; save the file with ';' as its delimiter"},
      {"a point after decimal commas were found", "id;act;D\n1;6,5;1\n2;6;1.5\n", semicolons, 3, 3, "D", "\"1.5\"",
       "a number", "use ',' as the decimal mark"},
      {"a point with decimal commas asked for", "id;act;D\n1;6,5;1\n2;6;1.5\n", decimalCommas, 3, 3, "D", "\"1.5\"",
       "a number", "thousands separator"},
      {"two commas with decimal commas", "id;act;D\n1;1;1\n2;1,234,5;1\n", decimalCommas, 3, 2, "act",
       "\"1,234,5\"", "a number", "one number and nothing else"},
      // Records of the wrong shape.
      {"a field short", header + "1,6\n", {}, 2, 0, "", "2 fields", "3 as in the header", "empty ones included"},
      {"a field more", header + "1,6,2,3\n", {}, 2, 0, "", "4 fields", "3 as in the header",
       "must stand in double quotes; numbers with a decimal comma need another delimiter, such as ';'"},
      {"a trailing delimiter", header + "1,6,2,\n", {}, 2, 0, "", "4 fields", "3 as in the header",
       "trailing delimiter"},
      {"a record without the delimiter", "id;act;D\n1,2,3\n", semicolons, 2, 0, "", "1 field", "3 as in the header",
       "holds no ';' at all"},
      {"a line of delimiters", header + ",,\n", {}, 2, 0, "", "only empty fields", "a compound's id and activity",
       "empty row"},
      {"a line of quoted empty fields", header + "\"\",\"\" , \"\"\n", {}, 2, 0, "", "only empty fields",
       "a compound's id and activity", "empty row"},
      // Quotes.
      {"text after a closing quote", header + "1,\"6\"x,2\n", {}, 2, 2, "act", "\"x\" after the closing quote",
       "',' or the end of the line", "written twice"},
      {"a quote never closed", header + "1,6,2\n3,\"7,4\n5,6,7\n", {}, 3, 2, "act", "the end of the file",
       "a closing double quote", "never closed"},
      {"a quote never closed in the header", "id,\"act,x\n1,2\n", {}, 1, 2, "", "the end of the file",
       "a closing double quote", "never closed"},
      {"text after a closing quote in the header", "id,\"act\"x,D\n1,2,3\n", {.delimiter = ','}, 1, 2, "",
       "\"x\" after the closing quote", "',' or the end of the line", "written twice"},
      {"lines counted across a quoted line break", header + "\"a\nb\",1,2\n3,4,x\n", {}, 4, 3, "MolWt", "\"x\"",
       "a number", ""},
      {"lines counted across CR LF", "id,act,MolWt\r\n1,2,3\r\n\r\n3,4,x\r\n", {}, 4, 3, "MolWt", "\"x\"", "a number",
       ""},
      // Files without records.
      {"an empty file", "", {}, 1, 0, "", "the end of the file", "a header line and then the records",
       "The file is empty."},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {}, 1, 0, "", "the end of the file",
       "a header line and then the records", "The file is empty."},
      {"the header alone", "id,act\n", {}, 2, 0, "", "the end of the file", "a record after the header",
       "no records after the header"},
      {"the header and blank lines", "id,act\n\n  \n", {}, 4, 0, "", "the end of the file",
       "a record after the header", "no records after the header"},
      {"a blank first line", "\nid,act\n1,2\n", {}, 1, 0, "", "an empty line", "the header, the names of the columns",
       "Line 1 is always the header"},
      {"old Mac line ends", "id,act\r1,2\r3,4\r", {}, 1, 0, "", "a carriage return alone",
       "a line feed (LF or CR LF) to end the header line", "old Mac line ends"},
      {"old Mac line ends, one column", "id\r1\r", {}, 1, 0, "", "a carriage return alone",
       "a line feed (LF or CR LF) to end the header line", "old Mac line ends"},
  };
  ExpectRefused(cases);
}

// The core names no front's options: its hints hold none, and the ways out are remedies.
TEST(ReadDelimited, TheMessageIsMadeOfTheErrorsParts) {
  const DelimitedReadOutcome outcome = Read("id,act,MolWt\n1,6.5,0.1\n2,7,abc\n");
  // Exactly one error, as the checks below compare its complete text.
  ASSERT_EQ(outcome.errors.size(), 1u);
  // The first line of the message, shared by the next two checks: the place, the found text and
  // the expectation. What follows it depends on whether a front's words are passed in.
  const std::string place =
      "zeli: error in data set file \"test.csv\", line 3, field 3 (MolWt): found \"abc\", expected a number.\n";
  // Without a function for the words the remedies are left out and the hint ends with a full stop.
  // With one, the full stop turns into a colon and the remedies follow, parted by semicolons.
  EXPECT_EQ(outcome.errors[0].Message(), place + "A descriptor column holds numbers only.");
  EXPECT_EQ(outcome.errors[0].Message(Words),
            place + "A descriptor column holds numbers only: [exclude 3] leaves this column out; [na abc missing "
                    "drop-columns] reads it as a missing value, and leaves out each descriptor column with one.");
  // MissingMark takes the mark and its effect but no policy, so the policy is set on the next
  // line. With the policy at Error, naming "abc" as a mark would only turn the field into a
  // missing value that is refused too.
  Remedy mark = Remedy::MissingMark("abc", "reads it as a missing value, and leaves out each descriptor column with one");
  mark.missing = MissingValues::DropColumns;
  // The 2 is the column counted from 0, the same one that the message calls field 3 and Words
  // shows as "[exclude 3]".
  EXPECT_EQ(outcome.errors[0].remedies,
            (std::vector<Remedy>{Remedy::Column(Setting::kExclude, 2, "MolWt", "leaves this column out"), mark}));
  // An error without remedies, whose hint stands alone and keeps its full stop.
  EXPECT_EQ(Read("id,act\n1,2,3\n").errors.at(0).Message(),
            "zeli: error in data set file \"test.csv\", line 2: found 3 fields, expected 2 as in the header.\n"
            "A field that holds ',' must stand in double quotes; numbers with a decimal comma need another "
            "delimiter, such as ';'.");
}

// ---------------------------------------------------------------------------------------------
// Settings that name no column, or contradict each other: the setting, as given, and the rest of
// the sentence, and no data error, since the file was not read against the wrong columns.

TEST(ReadDelimited, SettingErrors) {
  // The last record is a field short and holds a word, so reading it would cause a data error.
  // That errors stays empty in the loop below therefore shows that a setting error suppresses the
  // data errors.
  const std::string file = "id,pIC50,MolWt\n1,2,3\n4,x\n";
  // The closing words shared by the cases that choose a column this header lacks. It lists each
  // name because there are three; the 12-column case shows the first four names, dots and the
  // last.
  const std::string names = "give a header name (\"id\", \"pIC50\", \"MolWt\") or a column number from 1 to 3";
  const struct {
    const char* name;
    std::string text;
    DelimitedOptions options;
    Setting setting;
    std::string given, problem;
    std::string remedies;  // as Words spells them, with their effects
  } cases[] = {
      {"an unknown name", file, {.activity = Named("pKi")}, Setting::kActivity, "pKi",
       "names no column of the header; " + names, ""},
      {"a name in another case", file, {.activity = Named("pic50")}, Setting::kActivity, "pic50",
       "names no column of the header, whose names are case-sensitive (\"pIC50\" is one); " + names, ""},
      {"one column left out twice, by name and by position", file, {.excluded = {Named("MolWt"), At(3)}},
       Setting::kExclude, "3", "names column 3 (\"MolWt\"), which another choice to leave out names too; name each "
       "column once", ""},
      {"a number beyond the header", file, {.id = At(4)}, Setting::kId, "4",
       "is beyond the header, which has 3 columns; " + names, ""},
      {"column 0", file, {.id = At(0)}, Setting::kId, "0", "is beyond the header, which has 3 columns; " + names, ""},
      {"column 0 with an unnamed column: no name matched", ",id,pIC50\n0,a,1\n", {.id = At(0)}, Setting::kId, "0",
       "is beyond the header, which has 3 columns; give a header name (\"\", \"id\", \"pIC50\") or a column number "
       "from 1 to 3",
       ""},
      {"a long header: its first and last names", "a,b,c,d,e,f,g,h,i,j,k,l\n1,2,3,4,5,6,7,8,9,10,11,12\n",
       {.excluded = {Named("m")}}, Setting::kExclude, "m",
       "names no column of the header; give a header name (12 in all: \"a\", \"b\", \"c\", \"d\", ..., \"l\") or a "
       "column number from 1 to 12",
       ""},
      {"another delimiter in a one-column header", "id;act;D\n1;2;3\n", {.activity = At(2), .delimiter = ','},
       Setting::kActivity, "2",
       "is beyond the header, which has 1 column; give a header name (\"id;act;D\") or a column number from 1 to 1",
       "[delimiter ';'] splits line 1, which is one column at ',', at ';'"},
      {"tabs in a one-column header", "id\tact\n1\t2\n", {.activity = At(2), .delimiter = ','}, Setting::kActivity,
       "2",
       "is beyond the header, which has 1 column; give a header name (\"id\\tact\") or a column number from 1 to 1",
       "[delimiter '\\t'] splits line 1, which is one column at ',', at '\\t'"},
      {"id and activity the same column", file, {.id = At(1), .activity = Named("id")}, Setting::kActivity, "id",
       "names the id's column, column 1 (\"id\"), too; the id and the activity are two different columns", ""},
      {"the id excluded", file, {.id = Named("id"), .excluded = {Named("MolWt"), Named("id")}}, Setting::kExclude,
       "id", "names the id column, column 1 (\"id\"); only descriptor columns can be left out", ""},
      {"the activity excluded by number", file, {.activity = Named("pIC50"), .excluded = {At(2)}}, Setting::kExclude,
       "2", "names the activity column, column 2 (\"pIC50\"); only descriptor columns can be left out", ""},
      {"a name that two columns hold", "id,act,X,X\n1,2,3,4\n", {.excluded = {Named("X")}}, Setting::kExclude, "X",
       "names 2 columns of the header (3 and 4); choose one by its position",
       "[exclude 3] chooses column 3; [exclude 4] chooses column 4"},
      {"a name that reads as a number", "id,1,pIC50\na,5,6\n", {.excluded = {Named("2")}}, Setting::kExclude,
       "name:2", "names no column of the header; give a header name (\"id\", \"1\", \"pIC50\") or a column number "
                 "from 1 to 3",
       ""},
      {"control bytes in a value", file, {.id = Named("a\nb")}, Setting::kId, "a\nb",
       "names no column of the header; " + names, ""},
      {"a name without a header", "a,5,1\nb,6,2\n", {.id = Named("id"), .header = false}, Setting::kId, "id",
       "names a column, but the file has no header line; give a column number from 1 to 3", ""},
      {"decimal commas with ','", file, {.delimiter = ',', .decimalComma = true}, Setting::kDecimalComma, "",
       "needs another delimiter than ','", "[delimiter ';'] splits the fields at ';'"},
      // Line 1 holds no ';' or tab, so no delimiter the setting could name would split it.
      {"decimal commas with ',' found in line 1", file, {.decimalComma = true}, Setting::kDecimalComma, "",
       "is given, but line 1 is split by ',' and holds no ';' or tab, and ',' can't both split the fields and "
       "mark decimals; save the file with ';' or tab as its delimiter",
       ""},
      {"a quote as the delimiter", file, {.delimiter = '"'}, Setting::kDelimiter, "",
       "can't be '\"', which encloses fields in quotes; choose another", ""},
      {"a line break as the delimiter", file, {.delimiter = '\n'}, Setting::kDelimiter, "",
       "can't be a line break, which ends records; choose another", ""},
      // As many of two delimiters in line 1, and the record under it holds as many of both (or
      // is missing): either could split the fields.
      {"a ',' and ';' tie", "id,a;b,c;d\n1,7;3,4;5\n", {}, Setting::kDelimiter, "",
       "is not given, and line 1 holds as many ',' as ';' (2 of each), and the line under it does not tell which "
       "splits the fields",
       "[delimiter ','] splits the fields at ','; [delimiter ';'] splits the fields at ';'"},
      {"a tie of all three", "a,b;c\td\n1,2;3\t4\n", {}, Setting::kDelimiter, "",
       "is not given, and line 1 holds as many ',', ';' as '\\t' (1 of each), and the line under it does not "
       "tell which splits the fields",
       "[delimiter ','] splits the fields at ','; [delimiter ';'] splits the fields at ';'; [delimiter '\\t'] "
       "splits the fields at '\\t'"},
      {"a tie under comment lines, with a header alone", "# notes\nid;act,D1;D2,x\n", {}, Setting::kDelimiter, "",
       "is not given, and line 2 holds as many ',' as ';' (2 of each), and the line under it does not tell which "
       "splits the fields",
       "[delimiter ','] splits the fields at ','; [delimiter ';'] splits the fields at ';'"},
  };
  for (const auto& c : cases) {
    const DelimitedReadOutcome outcome = Read(c.text, c.options);
    // Has to be an ASSERT, because the next four checks read through settingError.
    ASSERT_TRUE(outcome.settingError) << c.name << ":\n" << Describe(outcome);
    EXPECT_EQ(outcome.settingError->setting, c.setting) << c.name;
    EXPECT_EQ(outcome.settingError->given, c.given) << c.name;
    EXPECT_EQ(outcome.settingError->problem, c.problem) << c.name;
    // Compares the whole sentence, so an extra remedy fails as surely as a missing one. An empty
    // string means that no remedy is offered.
    EXPECT_EQ(zeli::RemediesSentence(outcome.settingError->remedies, Words), c.remedies) << c.name;
    EXPECT_TRUE(outcome.errors.empty()) << c.name;
    EXPECT_FALSE(outcome.dataSet) << c.name;
  }
}

// A tie in line 1 that the record under it settles, or that decimal commas leave no room for, is
// read without a word; a delimiter given is never second-guessed.
TEST(ReadDelimited, ADelimiterTieSettledByTheRecords) {
  const struct {
    const char* name;
    std::string text;
    DelimitedOptions options;
    std::vector<std::string> ids;
    std::vector<std::string> descriptorNames;
  } cases[] = {
      {"';' splits the record as it splits line 1", "id;pIC50;D1,x,y\n1;7;2\n2;6;4\n", {}, {"1", "2"}, {"D1,x,y"}},
      {"',' splits the record as it splits line 1", "id,pIC50,D1;x;y\n1,7,2\n2,6,4\n", {}, {"1", "2"}, {"D1;x;y"}},
      {"a quoted ';' is no delimiter", "id,pIC50,\"a;b\",D1\n1,7,2,3\n", {}, {"1"}, {"a;b", "D1"}},
      {"given", "id,a;b,c;d\n1,7;3,4;5\n", {.id = At(1), .activity = At(2), .delimiter = ';'}, {"1,7"}, {"d"}},
  };
  for (const auto& c : cases) {
    const DelimitedReadOutcome outcome = Read(c.text, c.options);
    ASSERT_TRUE(outcome.dataSet) << c.name << ":\n" << Describe(outcome);
    // The ids alone can't prove the delimiter: "1" comes first in the record under either reading
    // of some headers. The descriptor names checked next hold the losing delimiter and settle it.
    EXPECT_EQ(outcome.dataSet->ids, c.ids) << c.name;
    EXPECT_EQ(outcome.dataSet->descriptorNames, c.descriptorNames) << c.name;
    ExpectSameInSmallBlocks(c.text, c.options, c.name);
  }
}

// As a person types a column: digits a position, "name:" a name whatever follows, and back.
TEST(ColumnChoice, ParsedAndWrittenBack) {
  // A typed text of digits becomes a position, blanks around it dropped and leading zeros lost, so
  // "007" is column 7. Text that isn't digits alone is kept exactly, blanks included, as " id"
  // shows. One "name:" is taken off the front: "name:name:x" is the column named "name:x".
  const struct {
    const char* typed;
    // Empty when the typed text is blank, which chooses no column. That differs from "name:",
    // which chooses the column whose name is empty.
    std::optional<ColumnChoice> choice;
    const char* written;  // ColumnChoiceText of the choice
  } cases[] = {
      {"3", At(3), "3"},
      {" 12 ", At(12), "12"},
      {"0", At(0), "0"},
      {"007", At(7), "7"},
      {"pIC50", Named("pIC50"), "pIC50"},
      {" id", Named(" id"), " id"},
      {"name:1", Named("1"), "name:1"},
      {"name:", Named(""), "name:"},
      {"name:name:x", Named("name:x"), "name:name:x"},
      {"1a", Named("1a"), "1a"},
      {"", std::nullopt, ""},
      {"  ", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const std::optional<ColumnChoice> choice = zeli::ParseColumnChoice(c.typed);
    EXPECT_EQ(choice, c.choice) << "\"" << c.typed << "\"";
    // A blank text has no choice to write back, and the checks below would dereference an empty
    // optional.
    if (!choice) continue;
    EXPECT_EQ(zeli::ColumnChoiceText(*choice), c.written) << "\"" << c.typed << "\"";
    // Writing and parsing must undo each other. Named("1") has to keep its prefix, because "1"
    // would come back as position 1; pIC50 can do without one.
    EXPECT_EQ(zeli::ParseColumnChoice(zeli::ColumnChoiceText(*choice)), choice) << "\"" << c.typed << "\"";
  }
  // Position 0 is a position: it never stands for the name of an unnamed column.
  EXPECT_FALSE(At(0).ByName());
  EXPECT_NE(At(0), Named(""));
}

// ---------------------------------------------------------------------------------------------
// Missing descriptor values under each policy.

const std::string kMissingFile =
    "id,act,A,B,C,D\n"
    "m1,5,1,NA,3,4\n"
    "m2,6,,2,3,4\n"
    "m3,7,1,2,3,4\n"
    "m4,8,1,2,3,-INF\n"
    "m5,9,1,2,3,4\n";

TEST(ReadDelimited, MissingValuesAreErrorsByDefault) {
  const DelimitedReadOutcome outcome = Read(kMissingFile);
  ASSERT_FALSE(outcome.dataSet);
  std::vector<std::string> places;
  for (const zeli::DataSetError& error : outcome.errors) {
    // The line, the column and the found text of each error, joined so that a single comparison
    // covers both the content and the order.
    places.push_back(std::to_string(error.line) + " " + error.column + " " + error.found);
  }
  EXPECT_EQ(places, (std::vector<std::string>{"2 B \"NA\"", "3 A an empty field", "5 D \"-INF\""}));
  // The errors above go by line, but the summary goes by column, so A comes before B although B's
  // gap stands on an earlier line. An empty field and a written mark such as "-INF" are counted in
  // different words. With no error left unlisted, the heading is just "by column:".
  EXPECT_EQ(outcome.errorSummary, (std::vector<std::string>{"by column:", "column A: empty in 1 of 5 records (line 3)",
                                                            "column B: marked missing in 1 of 5 records (line 2)",
                                                            "column D: marked missing in 1 of 5 records (line 5)"}));
}

TEST(ReadDelimited, DropColumnsLeavesOutEveryColumnWithAMissingValue) {
  const DelimitedReadOutcome outcome = Read(kMissingFile, {.missing = MissingValues::DropColumns});
  ASSERT_TRUE(outcome.dataSet) << Describe(outcome);
  const zeli::DelimitedDataSet& data = *outcome.dataSet;
  // C is the one column with a value in all five records.
  EXPECT_EQ(data.descriptorNames, std::vector<std::string>{"C"});
  EXPECT_EQ(data.dropped.columns, (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_TRUE(data.dropped.rows.empty());
  EXPECT_EQ(data.ids, (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5"}));
  // The activities of m1, m2 and m4 must survive: under this policy their gaps cost columns and no
  // compound.
  EXPECT_EQ(Bits(data.table.Activities()), Bits(FloatsOfWords("5 6 7 8 9")));
  EXPECT_EQ(Bits(data.table.Descriptors()), Bits(FloatsOfWords("3 3 3 3 3")));
  // What was dropped is told in data.dropped, so it must not appear as a warning too.
  EXPECT_TRUE(outcome.warnings.empty());
  ExpectSameInSmallBlocks(kMissingFile, {.missing = MissingValues::DropColumns}, "drop-columns");
}

TEST(ReadDelimited, DropRowsLeavesOutEveryCompoundWithAMissingValue) {
  const DelimitedReadOutcome outcome = Read(kMissingFile, {.missing = MissingValues::DropRows});
  ASSERT_TRUE(outcome.dataSet) << Describe(outcome);
  const zeli::DelimitedDataSet& data = *outcome.dataSet;
  // No column goes under this policy, not even A, B and D, whose gaps go away with their records.
  EXPECT_EQ(data.descriptorNames, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_TRUE(data.dropped.columns.empty());
  std::vector<std::string> rows;
  for (const zeli::DroppedRow& row : data.dropped.rows) rows.push_back(std::to_string(row.line) + " " + row.id);
  // A dropped row keeps its line and its id, which is how a user finds it in the file. The kept
  // ids can't show it any more.
  EXPECT_EQ(rows, (std::vector<std::string>{"2 m1", "3 m2", "5 m4"}));
  EXPECT_EQ(data.ids, (std::vector<std::string>{"m3", "m5"}));
  EXPECT_EQ(Bits(data.table.Activities()), Bits(FloatsOfWords("7 9")));
  // Two compounds of four descriptors each, m3 and then m5. The values of the dropped records,
  // such as m1's 1 and m2's 2, must leave no trace between them.
  EXPECT_EQ(Bits(data.table.Descriptors()), Bits(FloatsOfWords("1 2 3 4 1 2 3 4")));
  ExpectSameInSmallBlocks(kMissingFile, {.missing = MissingValues::DropRows}, "drop-rows");
}

TEST(ReadDelimited, WhatNoPolicyLetsThrough) {
  for (const MissingValues policy : {MissingValues::Error, MissingValues::DropColumns, MissingValues::DropRows}) {
    // The policy's number is enough to tell the three rounds apart in a failure.
    const std::string name = "policy " + std::to_string(static_cast<int>(policy));
    // Text is never a missing value, and a compound's activity goes only with its compound.
    const DelimitedReadOutcome text = Read("id,act,A,B\n1,2,NA,1\n3,,1,abc\n", {.missing = policy});
    ASSERT_FALSE(text.dataSet) << name;
    std::vector<std::string> found;
    for (const zeli::DataSetError& error : text.errors) found.push_back(error.column + " " + error.found);
    if (policy == MissingValues::Error) {
      EXPECT_EQ(found, (std::vector<std::string>{"A \"NA\"", "act an empty field", "B \"abc\""})) << name;
    } else if (policy == MissingValues::DropRows) {
      // The empty activity would take its record out, so it is no error. "abc" is reported all the
      // same, although its record is one that would go: a dropped record does not hide text.
      EXPECT_EQ(found, (std::vector<std::string>{"B \"abc\""})) << name;
    } else {
      // Dropping A excuses its "NA", but dropping descriptor columns can't supply an activity, so
      // that error stays beside the text in B.
      EXPECT_EQ(found, (std::vector<std::string>{"act an empty field", "B \"abc\""})) << name;
    }
  }
  // Every record dropped leaves nothing to read.
  const DelimitedReadOutcome none = Read("id,act,A\n1,2,NA\n3,4,\n", {.missing = MissingValues::DropRows});
  // One error about the file as a whole, with no line in its message, in place of an empty data
  // set.
  ASSERT_EQ(none.errors.size(), 1u) << Describe(none);
  EXPECT_EQ(none.errors[0].Message(Words),
            "zeli: error in data set file \"test.csv\": every one of its 2 records has a missing value, so "
            "dropping those records leaves no compound.\n[missing drop-columns] drops the columns with missing "
            "values instead.");
  // Every column dropped leaves compounds without descriptors: an error, not an index of nothing.
  const DelimitedReadOutcome bare = Read("id,act,A\n1,2,NA\n3,4,5\n", {.missing = MissingValues::DropColumns});
  // Dropping A, the single descriptor column, would leave the two compounds with nothing to
  // compare, even though the second record has a value there.
  ASSERT_FALSE(bare.dataSet) << Describe(bare);
  ASSERT_EQ(bare.errors.size(), 1u) << Describe(bare);
  EXPECT_EQ(bare.errors[0].Message(Words),
            "zeli: error in data set file \"test.csv\": no column is left as a descriptor: 1 dropped for missing "
            "values. The index needs at least one descriptor.");
  // The warning comes along with the error and explains how the columns were lost.
  EXPECT_EQ(bare.warnings, std::vector<std::string>{"every descriptor column holds a missing value, so dropping "
                                                    "those columns left the compounds with no descriptors"});
}

// ---------------------------------------------------------------------------------------------
// Many errors: the first ones listed in file order, all of them counted by column.

TEST(ReadDelimited, ListsTheFirstErrorsAndCountsThemAll) {
  // The counts expected below come from this loop: an empty Ipc in each of 30 records, an "x" in
  // MolWt for i = 1, 4, ... 28, which makes 10, and two short records. That is 42 errors in 32
  // records.
  std::string text = "id,act,MolWt,Ipc\n";
  for (int i = 0; i < 30; ++i) {
    // Not in the first record, which would make MolWt a column of text.
    text += std::to_string(i) + ",6," + (i % 3 == 1 ? "x" : "1.5") + ",\n";
    if (i == 10 || i == 20) text += "1,2\n";
  }
  const DelimitedReadOutcome outcome = Read(text);
  ASSERT_FALSE(outcome.dataSet);
  ASSERT_EQ(outcome.errors.size(), zeli::kMostListedErrors);
  // File order means by line, and by field within a line. The comparison is strict, so the same
  // place listed twice fails as well.
  for (size_t k = 1; k < outcome.errors.size(); ++k) {
    const zeli::DataSetError& before = outcome.errors[k - 1];
    const zeli::DataSetError& after = outcome.errors[k];
    EXPECT_TRUE(before.line < after.line || (before.line == after.line && before.field < after.field))
        << "error " << k << " is out of order";
  }
  EXPECT_EQ(outcome.errors[0].column, "Ipc");
  EXPECT_EQ(outcome.errors[1].column, "MolWt");
  // Columns come in header order, and errors about whole records, which belong to no column, come
  // last. The counts cover all 42 errors although 20 are listed.
  EXPECT_EQ(outcome.errorSummary,
            (std::vector<std::string>{"42 errors in all, the first 20 listed; by column:",
                                      "column MolWt: not a number in 10 of 32 records (first on line 3)",
                                      "column Ipc: empty in 30 of 32 records (first on line 2)",
                                      "whole records: a wrong number of fields in 2 of 32 records (first on line 13)"}));
  // As a console shows them: the heading on a line of its own, the counts indented under it.
  EXPECT_NE(zeli::FormatDataSetErrors(outcome.errors, outcome.errorSummary)
                .find("\nzeli: 42 errors in all, the first 20 listed; by column:\n  column MolWt: "),
            std::string::npos);
}

TEST(ReadDelimited, TheSummaryNamesAtMostTwentyColumns) {
  // The header and the record grow together, so the record has 25 empty descriptors after its id
  // and activity. Two such records make 50 errors, two per column.
  std::string header = "id,act", record = "1,2";
  for (int k = 1; k <= 25; ++k) {
    header += ",D" + std::to_string(k);
    record += ",";
  }
  const DelimitedReadOutcome outcome = Read(header + "\n" + record + "\n" + record + "\n");
  EXPECT_EQ(outcome.errors.size(), zeli::kMostListedErrors);
  // The two extra lines are the heading at the front and the count of unnamed columns at the end.
  // The 20 between them name one column each, which leaves 5 of the 25.
  ASSERT_EQ(outcome.errorSummary.size(), zeli::kMostListedErrors + 2);
  EXPECT_EQ(outcome.errorSummary[0], "50 errors in all, the first 20 listed; by column:");
  // When each record is affected the summary says "in all 2 records", with no first line.
  EXPECT_EQ(outcome.errorSummary[1], "column D1: empty in all 2 records");
  EXPECT_EQ(outcome.errorSummary.back(), "and 5 more columns");
}

TEST(ReadDelimited, AnErrorThatEndsTheReadingIsListedEvenWhenTheListIsFull) {
  std::string text = "id,act\n0,1\n";
  for (int i = 1; i <= 25; ++i) text += std::to_string(i) + ",x\n";
  text += "\"open,1\n";
  const DelimitedReadOutcome outcome = Read(text);
  ASSERT_EQ(outcome.errors.size(), zeli::kMostListedErrors);
  // The last place in the full list goes to the error that ended the reading. Without that, a user
  // would see 20 bad numbers and no sign that the file was not read to its end as records.
  EXPECT_EQ(outcome.errors.back().expected, "a closing double quote");
  EXPECT_EQ(outcome.errors.back().line, 28);
  // The total of 26 counts the open quote, and so do the 27 records: one good, 25 bad and the
  // unfinished one. The quote gets no line of its own in the summary.
  EXPECT_EQ(outcome.errorSummary, (std::vector<std::string>{"26 errors in all, the first 20 listed; by column:",
                                                            "column act: not a number in 25 of 27 records (first on line 3)"}));
}

TEST(ReadDelimited, OneErrorHasNoSummary) {
  const DelimitedReadOutcome outcome = Read("id,act\n1,2\n2,x\n");
  // With a single error the list already says it all, so a summary by column would only repeat it.
  EXPECT_EQ(outcome.errors.size(), 1u);
  EXPECT_TRUE(outcome.errorSummary.empty());
}

// ---------------------------------------------------------------------------------------------

// A line 1 of numbers alone is a record of a file written without a header: reading it as names
// would lose that compound, so it is refused with the way to read it as a record.
TEST(ReadDelimited, RefusesAHeaderOfNumbers) {
  const struct {
    std::string text;
    DelimitedOptions options;
    bool refused;
  } cases[] = {
      {"7,2,3\n4,5,6\n", {}, true},
      {"\"1\", 2.5 ,-3e2\n4,5,6\n", {}, true},
      {"1;2,5\n4;5\n", {.delimiter = ';', .decimalComma = true}, true},
      {"1,2,x\n4,5,6\n", {}, false},
      {"1,2,,\n4,5,6,7\n", {.excluded = {At(3)}}, false},
  };
  for (const auto& c : cases) {
    const DelimitedReadOutcome outcome = Read(c.text, c.options);
    EXPECT_TRUE(outcome.warnings.empty()) << c.text;
    if (!c.refused) {
      EXPECT_TRUE(outcome.dataSet) << c.text << Describe(outcome);
      continue;
    }
    // The refusal stands alone. No further errors may come from reading the records under a header
    // that isn't one.
    ASSERT_EQ(outcome.errors.size(), 1u) << c.text << Describe(outcome);
    EXPECT_EQ(outcome.errors[0].line, 1) << c.text;
    EXPECT_EQ(outcome.errors[0].found, "numbers only") << c.text;
    // One remedy only, so that the message gives a single clear way out.
    EXPECT_EQ(outcome.errors[0].remedies.size(), 1u) << c.text;
    EXPECT_NE(outcome.errors[0].Message(Words).find("[no-header] reads line 1 as a record"), std::string::npos)
        << c.text;
  }
}

// ---------------------------------------------------------------------------------------------
// Sizes that a line-by-line or quadratic reader would get wrong.

TEST(ReadDelimited, WideAndLongFiles) {
  // kColumns includes the id and the activity, so there are 14998 descriptors. Their names start
  // at D3, which makes the number in a name equal to the column's position.
  constexpr int kColumns = 15000, kRows = 40;
  std::string text = "id,act";
  for (int k = 3; k <= kColumns; ++k) text += ",D" + std::to_string(k);
  text += "\n";
  for (int i = 0; i < kRows; ++i) {
    text += 'c';
    text += std::to_string(i) + "," + std::to_string(i % 9);
    // The last column differs from the rest, so values shifted by a column or lost at the end of a
    // row can be seen.
    for (int k = 3; k <= kColumns; ++k) text += k == kColumns ? ",0.5" : ",1";
    text += "\n";
  }
  const DelimitedReadOutcome wide = Read(text);
  // The description is cut because it could run to the size of the data, far too long for a
  // failure message.
  ASSERT_TRUE(wide.dataSet) << Describe(wide).substr(0, 2000);
  EXPECT_EQ(wide.dataSet->table.CompoundCount(), kRows);
  EXPECT_EQ(wide.dataSet->table.DescriptorCount(), kColumns - 2);
  EXPECT_EQ(wide.dataSet->table.Descriptors().back(), 0.5f);
  EXPECT_EQ(wide.dataSet->descriptorNames[wide.dataSet->descriptorNames.size() - 1], "D15000");
  // Blocks smaller than a record.
  const DelimitedReadOutcome small = Read(text, {}, 4096);
  ASSERT_TRUE(small.dataSet);
  // A record takes about 30,000 bytes, two for most fields, so blocks of 4096 force each one to be
  // put together from several blocks.
  EXPECT_EQ(Bits(small.dataSet->table.Descriptors()), Bits(wide.dataSet->table.Descriptors()));

  // Cuts the last record's final field off together with its comma, leaving 14999 fields. Cutting
  // only the value would leave an empty field and a different error.
  const size_t lastComma = text.rfind(',');
  const DelimitedReadOutcome cut = Read(text.substr(0, lastComma) + "\n");
  ASSERT_EQ(cut.errors.size(), 1u);
  EXPECT_EQ(cut.errors[0].Place(), "zeli: error in data set file \"test.csv\", line " + std::to_string(kRows + 1) +
                                       ": found 14999 fields, expected 15000 as in the header.");
}

TEST(ReadDelimited, FieldsLongerThanManyBlocks) {
  // One field far longer than the smaller blocks below, with a quote and a line break deep inside
  // it. Both characters then have to be recognized long after the field's opening quote has left
  // the block.
  std::string id(100000, 'a');
  id[5000] = '"';
  id[70000] = '\n';
  std::string quoted = id;
  // Doubles each quote as the format requires. The step of 2 passes over the quote just found and
  // the one inserted before it; a step of 1 would find the same quote again and never end.
  for (size_t at = 0; (at = quoted.find('"', at)) != std::string::npos; at += 2) quoted.insert(at, 1, '"');
  std::string number = "0.";
  // Makes 1e-300001, with its first digit other than 0 some 300,000 places after the point.
  number.append(300000, '0');
  number += "1";  // underflows to zero
  // The descriptor is a 1 with 100,000 zeros and the exponent -100000, which is exactly 1.
  // Converting the digits before applying the exponent would overflow, and dropping digits without
  // counting them would give 0.
  const std::string text = "id,act,D\n\"" + quoted + "\"," + number + ",1" + std::string(100000, '0') + "e-100000\n";
  for (const size_t block : {size_t{7}, size_t{4096}, zeli::kDelimitedBlockBytes}) {
    const DelimitedReadOutcome outcome = Read(text, {}, block);
    ASSERT_TRUE(outcome.dataSet) << block << Describe(outcome).substr(0, 500);
    EXPECT_EQ(outcome.dataSet->ids, std::vector<std::string>{id}) << block;
    // The value underflows to plus zero and is accepted; it is neither an error nor a missing
    // value.
    EXPECT_EQ(Bits(outcome.dataSet->table.Activities()), Bits(std::vector<float>{0.0f})) << block;
    EXPECT_EQ(Bits(outcome.dataSet->table.Descriptors()), Bits(std::vector<float>{1.0f})) << block;
  }
}

TEST(ReadDelimited, RefusesMoreCompoundsThanATableTakes) {
  std::istringstream input("id,act\n1,2\n3,4\n\n5,6\n7,8\n");
  const DelimitedReadOutcome outcome =
      zeli::ReadDelimitedInBlocks(input, "test.csv", {}, zeli::kDelimitedBlockBytes, 2);
  // The limit of 2 is passed as the last argument above, which spares the test a file as large as
  // the real limit. Reading stops at the first record beyond it, so there is a single error.
  ASSERT_EQ(outcome.errors.size(), 1u) << Describe(outcome);
  EXPECT_EQ(outcome.errors[0].line, 5);
  EXPECT_EQ(outcome.errors[0].found, "more than 2 compounds");
  EXPECT_EQ(outcome.errors[0].expected, "at most 2");
}

// A stream that fails must not pass for the end of the file.

TEST(ReadDelimited, AReadErrorIsReportedAsSuch) {
  const std::string text = "id,act,D1\n1,2,5\n3,4,6\n";
  // The failures fall before the first byte, inside the name "act", just before the header's line
  // break, and after the last byte. The last is the hardest case: each record is complete, and
  // only the stream's state tells a failure from an ordinary end.
  for (const size_t failAt : {size_t{0}, size_t{5}, size_t{9}, text.size()}) {
    // Blocks of 1 and 4 let some data through before the failure, while the default size meets it
    // within the first block.
    for (const size_t block : {size_t{1}, size_t{4}, zeli::kDelimitedBlockBytes}) {
      zeli::testing::FailingBuffer buffer(text, failAt);
      std::istream input(&buffer);
      const DelimitedReadOutcome outcome = zeli::ReadDelimitedInBlocks(input, "test.csv", {}, block);
      ASSERT_FALSE(outcome.errors.empty()) << failAt << ", " << block;
      EXPECT_FALSE(outcome.dataSet);
      // The last error is examined because a text cut short may cause others before it. The read
      // error has to be there whatever came first.
      EXPECT_NE(outcome.errors.back().Message().find("read error"), std::string::npos)
          << failAt << ", " << block << ": " << outcome.errors.back().Message();
    }
  }
  zeli::testing::FailingBuffer buffer(text, SIZE_MAX);
  std::istream input(&buffer);
  // The counterpart to the loop: with the failure placed beyond the text the same buffer reads
  // well, so the refusals above come from the failure and not from the buffer.
  EXPECT_TRUE(zeli::ReadDelimitedInBlocks(input, "test.csv", {}, 4).dataSet);
}

// ---------------------------------------------------------------------------------------------
// Random files written as spreadsheets and data-frame libraries write them: every layout gives
// the numbers and ids written, in every block size.

TEST(ReadDelimited, RandomLayoutsReadAsWritten) {
  // A fixed seed repeats the same files from run to run. The generator's numbers are set by the
  // standard, but those of the distributions and of shuffle are not, so another standard library
  // may produce other files.
  std::mt19937_64 random(23);
  // Both ends are included: pick(0, 1) is a coin toss, and pick(0, 3) == 0 happens one time in
  // four.
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char delimiters[] = {',', ';', '\t', '|'};
  for (int trial = 0; trial < 150; ++trial) {
    DelimitedOptions options;
    const char delimiter = delimiters[pick(0, 3)];
    // A comma can't both split the fields and mark decimals, so with ',' the numbers keep their
    // points.
    const bool decimalComma = delimiter != ',' && pick(0, 1);
    // The delimiter and the decimal mark found, where they can be, or given.
    const bool findable = delimiter != '|';
    if (!findable || pick(0, 1)) options.delimiter = delimiter;
    if (!findable || pick(0, 1)) options.decimalComma = decimalComma;
    const char* const lineEnd = pick(0, 1) ? "\n" : "\r\n";
    // At least one record and one descriptor, since a file without either is refused.
    const int n = pick(1, 5), d = pick(1, 4);
    // Columns: id, activity, descriptors, in a shuffled order.
    std::vector<int> order(static_cast<size_t>(d + 2));
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::shuffle(order.begin(), order.end(), random);
    // Turns a value into the text of one field. It takes a copy, so the decimal comma reaches the
    // file and the expected numbers keep their points.
    const auto field = [&](std::string value) {
      if (decimalComma) std::replace(value.begin(), value.end(), '.', ',');
      // Some fields are quoted at random, and those that hold a quote, a line break or the
      // delimiter must be. With ';' and decimal commas "6,5" needs no quotes, as ',' doesn't split
      // there.
      const bool quoted = pick(0, 3) == 0 || value.find_first_of(std::string("\"\n") + delimiter) != std::string::npos;
      // Puts a blank in front of some unquoted fields, which the reader has to trim. Inside quotes
      // a blank would belong to the value, so the quoted form gets none.
      if (!quoted) return (pick(0, 4) == 0 ? " " : "") + value;
      std::string text = "\"";
      for (const char c : value) text += c == '"' ? "\"\"" : std::string(1, c);
      return text + "\"";
    };
    std::string text = pick(0, 1) ? "\xEF\xBB\xBF" : "";
    std::vector<std::string> names(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      names[k] = order[k] == 0 ? "id" : order[k] == 1 ? "activity" : "D" + std::to_string(order[k] - 1);
      text += (k > 0 ? std::string(1, delimiter) : "") + field(names[k]);
    }
    // The id is chosen by name or by its place after the shuffle. find gives an offset from 0 and
    // a position counts from 1, hence the + 1.
    options.id = pick(0, 1) ? Named("id") : At(std::find(order.begin(), order.end(), 0) - order.begin() + 1);
    // After the shuffle the activity may be in any column, so the default of column 2 would not
    // do.
    options.activity = Named("activity");
    text += lineEnd;
    std::vector<std::string> ids;
    std::string activities, descriptors;
    for (int i = 0; i < n; ++i) {
      std::vector<std::string> values(order.size());
      const char* const idForms[] = {"CHEMBL", "a \"quoted\" name", "two\nlines", "x"};
      // The record's number at the end keeps the ids distinct, and the forms before it bring in
      // quotes and line breaks that the field function has to escape.
      ids.push_back(std::string(idForms[pick(0, 3)]) + std::to_string(i));
      for (size_t k = 0; k < order.size(); ++k) values[k] = order[k] == 0 ? ids.back() : RandomNumber(random);
      for (size_t k = 0; k < order.size(); ++k) {
        if (order[k] == 1) activities += values[k] + " ";
      }
      // Collects the descriptors by name, D1 first, wherever the shuffle put them. They are sorted
      // back into file order before the comparison.
      for (int j = 2; j < d + 2; ++j) {
        descriptors += values[static_cast<size_t>(std::find(order.begin(), order.end(), j) - order.begin())] + " ";
      }
      for (size_t k = 0; k < order.size(); ++k) text += (k > 0 ? std::string(1, delimiter) : "") + field(values[k]);
      // When this line runs, its line break ends the record, and the one added below makes the
      // blank line. After the last record, if the toss below adds none, it is simply the file's
      // final line break.
      if (pick(0, 4) == 0) text += lineEnd;  // a blank line
      // Records need a line break between them, but the last may end with the file, so both
      // endings are tried.
      if (i + 1 < n || pick(0, 1)) text += lineEnd;
    }
    const DelimitedReadOutcome outcome = Read(text, options);
    ASSERT_TRUE(outcome.dataSet) << text << "\n" << Describe(outcome);
    EXPECT_EQ(outcome.dataSet->ids, ids) << text;
    EXPECT_EQ(Bits(outcome.dataSet->table.Activities()), Bits(FloatsOfWords(activities))) << text;
    // Descriptors stand in file order, not in the order of their names.
    std::vector<float> expected;
    const std::vector<float> byName = FloatsOfWords(descriptors);
    for (int i = 0; i < n; ++i) {
      for (size_t k = 0; k < order.size(); ++k) {
        // Takes a descriptor from the list by name and puts it in column order. With d = 3, D2 of
        // record 1 has order 3, so its index is 1 * 3 + 3 - 2 = 4, the second value of that
        // record.
        if (order[k] >= 2) expected.push_back(byName[static_cast<size_t>(i * d + order[k] - 2)]);
      }
    }
    EXPECT_EQ(Bits(outcome.dataSet->table.Descriptors()), Bits(expected)) << text;
    ExpectSameInSmallBlocks(text, options, text);
  }
}

// ---------------------------------------------------------------------------------------------
// What stands around the records: comments above the header, a second header row, a summary
// under a blank line, R's row names. Each refusal names its line as the file numbers it, and
// each way out it offers reads the file when taken.

TEST(ReadDelimited, RefusedLinesAroundTheRecords) {
  const RefusedCase cases[] = {
      {"a summary under a blank line", "id,act,D\n1,5,1\n2,6,2\n\nMean,5.5,1.5\nSD,0.7,0.7\n", {}, 5, 1, "id",
       "records after the blank line at line 4 that look like a summary (\"Mean\", \"SD\")", "compounds",
       "delete lines 5-6"},
      {"a summary of text ids, written in other cases", "id,act,D\nc1,5,1\nc2,6,2\n \nstd. dev.:,1,1\n", {}, 5, 1,
       "id", "a record after the blank line at line 4 that look like a summary (\"std. dev.:\")", "compounds",
       "delete line 5"},
      {"a summary word after a blank line in the middle", "id,act,D\nc1,5,1\n\nTotal,11,3\nc2,6,2\n", {}, 4, 1, "id",
       "a record after the blank line at line 3 that look like a summary (\"Total\")", "compounds", "delete line 4"},
      {"a text id under a blank line among number ids", "id,act,D\n1,5,1\n2,6,2\n\nAverage value,5.5,1.5\n", {}, 5,
       1, "id", "\"Average value\" after the blank line at line 4", "a number, as every id above the blank line",
       "or the blank line if they are"},
      {"a comment that may be the header", "# id,act,D\nc1,5,1\nc2,6,2\n", {}, 1, 0, "",
       "the comment \"# id,act,D\" of 3 fields", "a comment that is not the header", "Delete the '#'"},
      {"numbers under comment lines", "# written by a script\n5,2\n3,4\n", {}, 2, 0, "", "numbers only",
       "the header, the names of the columns", "[no-header] reads line 2 as a record"},
      {"a line under the header with units", "id,pIC50,MW,logP\n,log units,g/mol,\nc1,5,300,1\nc2,6,200,2\n", {}, 2,
       0, "", "text in every field (\"log units\", \"g/mol\"), and numbers in those columns on line 3",
       "a record: a compound's id, activity and descriptors", "[units-row] skips it as the header's second row"},
      {"an error after comments keeps the file's line", "#a\n#b\nid,act,D\n1,5,1\n2,6,x\n", {}, 5, 3, "D", "\"x\"",
       "a number", ""},
      {"a header field after comments keeps its line", "#a\nid,\"act\"x,D\n1,2,3\n", {}, 2, 2, "",
       "\"x\" after the closing quote", "',' or the end of the line", ""},
      // Thousands separators: no setting reads them, so the hint says how to save the column.
      {"a thousands separator in quotes, ',' file", "id,act,MolWt\n1,5,1\n2,6,\"1,234.5\"\n", {}, 3, 3, "MolWt",
       "\"1,234.5\"", "a number", "thousands separator, which zeli does not read; save column MolWt without"},
      {"a thousands separator, ';' file", "id;act;MolWt\n1;5;1,5\n2;6;1.234,5\n", {}, 3, 3, "MolWt", "\"1.234,5\"",
       "a number", "'.' as a thousands separator"},
      {"groups of thousands with decimal commas", "id;act;MolWt\n1;5;1\n2;6;1,234,567\n", {.decimalComma = true}, 3, 3,
       "MolWt", "\"1,234,567\"", "a number", "',' as a thousands separator"},
      {"one group: a decimal comma or thousands", "id\tact\tD\n1\t5\t1\n2\t6\t1,234\n", {.decimalComma = false}, 3, 3,
       "D", "\"1,234\"", "a number", "unless it separates thousands"},
      {"a decimal comma after decimal points", "id\tact\tD\n1\t5.5\t1\n2\t6\t1,5\n", {}, 3, 3, "D", "\"1,5\"",
       "a number", "the numbers before this one use '.'"},
  };
  ExpectRefused(cases);
}

// A stray blank line, a summary word without one, a text id in a file of text ids: read as always.
TEST(ReadDelimited, BlankLinesAmongOrdinaryRecordsAreHarmless) {
  // These come close to the refusals of the test before. "Mean" is an ordinary id when no blank
  // line stands above it, "Meanwhile" only begins like a summary word, and a '#' after the header
  // belongs to the data.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> ids;
  } cases[] = {
      {"number ids around a blank line", "id,act,D\n1,5,1\n\n2,6,2\n", {"1", "2"}},
      {"text ids around a blank line", "id,act,D\nc1,5,1\n\n\nc2,6,2\n", {"c1", "c2"}},
      {"a summary word with no blank line above it is an id", "id,act,D\nc1,5,1\nMean,6,2\n", {"c1", "Mean"}},
      {"a word that only begins like one", "id,act,D\nc1,5,1\n\nMeanwhile,6,2\n", {"c1", "Meanwhile"}},
      {"comment lines above the header", "# from ChEMBL, 2024\n#\nid,act,D\nc1,5,1\n", {"c1"}},
      {"blank lines among and after the comments", "# a\n\n# b\n \nid,act,D\nc1,5,1\n", {"c1"}},
      {"a comment of as many fields over a header of names", "# a,b,c\nid,act,D\nc1,5,1\n", {"c1"}},
      {"a '#' inside the records is data", "id,act,D\n#1,5,1\n", {"#1"}},
  };
  for (const auto& c : cases) {
    const DelimitedReadOutcome outcome = Read(c.text);
    ASSERT_TRUE(outcome.dataSet) << c.name << ":\n" << Describe(outcome);
    EXPECT_EQ(outcome.dataSet->ids, c.ids) << c.name;
    ExpectSameInSmallBlocks(c.text, {}, c.name);
  }
}

TEST(ReadDelimited, CommentLinesAreSkippedAndSaid) {
  const DelimitedReadOutcome two = Read("# a\n# b\nid,act,D\n1,5,1\n");
  ASSERT_TRUE(two.dataSet) << Describe(two);
  // Skipping is never silent: the count and the lines are told, in the plural here and in the
  // singular below.
  EXPECT_EQ(two.warnings, std::vector<std::string>{"skipped 2 comment lines above the header (lines 1-2)"});
  const DelimitedReadOutcome one = Read("#x\n1,5,1\n2,6,2\n", {.header = false});
  ASSERT_TRUE(one.dataSet) << Describe(one);
  EXPECT_EQ(one.warnings, std::vector<std::string>{"skipped 1 comment line above the first record (line 1)"});
  EXPECT_EQ(one.dataSet->ids, (std::vector<std::string>{"1", "2"}));
  // Taken, the way out of numbers under comments reads both records.
  const DelimitedReadOutcome numbers = Read("# written by a script\n5,2,1\n3,4,2\n", {.header = false});
  ASSERT_TRUE(numbers.dataSet) << Describe(numbers);
  EXPECT_EQ(numbers.dataSet->ids, (std::vector<std::string>{"5", "3"}));
  std::istringstream header("# a\nid,act,D\n1,2,3\n");
  // The function that reads the header alone has to skip the same comments. Otherwise names
  // offered to a user would not be those that the full read matches.
  EXPECT_EQ(zeli::ReadDelimitedHeader(header, {}), (std::vector<std::string>{"id", "act", "D"}));
}

TEST(ReadDelimited, TheHeadersSecondRow) {
  const std::string units = "id,pIC50,MW,logP\n,log units,g/mol,\nc1,5,300,1\nc2,6,200,2\n";
  const DelimitedReadOutcome skipped = Read(units, {.unitsRow = true});
  ASSERT_TRUE(skipped.dataSet) << Describe(skipped);
  // Neither an empty id nor an extra compound may come from the skipped line.
  EXPECT_EQ(skipped.dataSet->ids, (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(Bits(skipped.dataSet->table.Descriptors()), Bits(FloatsOfWords("300 1 200 2")));
  EXPECT_EQ(skipped.warnings, std::vector<std::string>{"line 2, under the header, was skipped as the header's "
                                                       "second row (units or descriptions)"});
  ExpectSameInSmallBlocks(units, {.unitsRow = true}, "units row skipped");
  // Asked for over a record, it is refused rather than a compound lost.
  const DelimitedReadOutcome record = Read("id,pIC50,MW\nc1,5,300\nc2,6,200\n", {.unitsRow = true});
  ASSERT_TRUE(record.settingError) << Describe(record);
  EXPECT_EQ(record.settingError->setting, Setting::kUnitsRow);
  EXPECT_EQ(record.settingError->problem, "is given, but line 2, under the header, holds a number (\"5\" in field 2), "
                                          "as a record does; a second header row of units or descriptions holds none");
  const DelimitedReadOutcome noHeader = Read("1,5,300\n", {.header = false, .unitsRow = true});
  ASSERT_TRUE(noHeader.settingError) << Describe(noHeader);
  // Without a header there is no second header row, so the two settings contradict each other and
  // the units row is the one blamed.
  EXPECT_EQ(noHeader.settingError->setting, Setting::kUnitsRow);
  // A first record of text over one of text is no units row: the columns' own errors are told.
  const DelimitedReadOutcome text = Read("id,act,A,B\nc1,x,y,z\nc2,u,v,w\n");
  ASSERT_FALSE(text.dataSet) << Describe(text);
  EXPECT_EQ(Describe(text).find("units-row"), std::string::npos) << Describe(text);
  // A compound whose values are missing but its id is no units row either.
  const DelimitedReadOutcome missing = Read("id,act,A,B\nc1,5,NA,NA\nc2,6,1,2\n", {.missing = MissingValues::DropRows});
  ASSERT_TRUE(missing.dataSet) << Describe(missing);
  EXPECT_EQ(missing.dataSet->ids, std::vector<std::string>{"c2"});
}

// R's write.table(sep = "\t") leaves the row names' column unnamed in the header.
TEST(ReadDelimited, RowNamesUnderAShorterHeader) {
  // The header has three names and the records four fields. The extra field at the front holds R's
  // row names, "1" and "2", which must not be taken for ids.
  const std::string text = "id\tpIC50\tD1\n\"1\"\t\"c1\"\t5\t0.5\n\"2\"\t\"c2\"\t6\t1.5\n";
  const DelimitedReadOutcome outcome = Read(text);
  ASSERT_TRUE(outcome.dataSet) << Describe(outcome);
  EXPECT_EQ(outcome.dataSet->ids, (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(outcome.dataSet->descriptorNames, std::vector<std::string>{"D1"});
  // The layout gains an empty name in front, so its names match the records' four fields. The
  // default id moves along with it to the column named id, which is now the second.
  EXPECT_EQ(outcome.dataSet->layout.columnNames, (std::vector<std::string>{"", "id", "pIC50", "D1"}));
  ASSERT_FALSE(outcome.warnings.empty());
  EXPECT_EQ(outcome.warnings[0], "the header (line 1) is one field shorter than the records: the first field of each "
                                 "record is taken as row names, as R writes them, in a column without a name");
  ExpectSameInSmallBlocks(text, {}, "row names");
  std::istringstream header(text);
  EXPECT_EQ(zeli::ReadDelimitedHeader(header, {}), (std::vector<std::string>{"", "id", "pIC50", "D1"}));
  // A trailing tab is no row name, and a later record of the header's width is refused.
  EXPECT_FALSE(Read("id\tact\n1\t2\t\n").dataSet);
  const DelimitedReadOutcome shorter = Read("id\tact\tD\nr1\tc1\t5\t1\nc2\t6\t2\n");
  ASSERT_FALSE(shorter.errors.empty()) << Describe(shorter);
  EXPECT_EQ(shorter.errors[0].line, 3);
}

// Spreadsheet errors, infinities, several spellings of no value, and the empty field as "". The
// reader recognizes these without being told of them as marks.
const char* const kMarks[] = {"NA",      "n/a",  "nan",    "-inf",   "Infinity", "-Infinity", "+Infinity",
                              "#DIV/0!", "#N/A", "#VALUE!", "#NUM!", "?",        "null",      "NULL",
                              "None",    "",     "INF"};

TEST(ReadDelimited, MissingValueMarks) {
  for (const char* mark : kMarks) {
    // The s suffix makes the literal a std::string, because a literal can't be added to a char
    // pointer. The mark stands in the second record, after a number that makes A a numeric column.
    const std::string text = "id,act,A,B\nc1,5,1,2\nc2,6,"s + mark + ",3\n";
    const DelimitedReadOutcome refused = Read(text);
    ASSERT_FALSE(refused.errors.empty()) << mark;
    // The empty mark has no text to show in quotes, so the message describes it in words.
    EXPECT_EQ(refused.errors[0].found, *mark == '\0' ? "an empty field" : "\""s + mark + "\"") << mark;
    EXPECT_NE(refused.errors[0].Message(Words).find("[missing drop-columns]"), std::string::npos) << mark;
    const DelimitedReadOutcome dropped = Read(text, {.missing = MissingValues::DropColumns});
    ASSERT_TRUE(dropped.dataSet) << mark << ":\n" << Describe(dropped);
    // A goes and B stays, which shows that the mark was taken as missing and the fields beside it
    // read as usual.
    EXPECT_EQ(dropped.dataSet->descriptorNames, std::vector<std::string>{"B"}) << mark;
  }
  // Marks given: matched exactly, numbers included, and first.
  const DelimitedReadOutcome given =
      Read("id,act,A,B\nc1,5,1,2\nc2,6,Error,3\nc3,7,-999,4\n",
           {.missing = MissingValues::DropRows, .missingMarks = {"Error", "-999"}});
  ASSERT_TRUE(given.dataSet) << Describe(given);
  // "-999" would read well as a number, so c3 goes only because marks given by the caller are
  // tested before the number is parsed. "Error" takes c2 out, and c1 remains.
  EXPECT_EQ(given.dataSet->ids, std::vector<std::string>{"c1"});
  // Marks given by the caller are case-sensitive: "error" does not match "Error", so it stays text
  // and the file is refused.
  EXPECT_FALSE(Read("id,act,A\nc1,5,1\nc2,6,error\n", {.missing = MissingValues::DropRows, .missingMarks = {"Error"}})
                   .dataSet);
}

// drop-rows takes out a compound without an activity as one without a descriptor, and says so.
TEST(ReadDelimited, DropRowsDropsCompoundsWithoutAnActivity) {
  // Three of the five records go: c1 with an empty activity, c2 with "NA" there, and c4 with a
  // missing descriptor. The note below lists them together by line and id, whichever field was
  // missing.
  const DelimitedReadOutcome outcome =
      Read("id,act,A\nc1,,1\nc2,NA,2\nc3,5,3\nc4,6,#N/A\nc5,7,5\n", {.missing = MissingValues::DropRows});
  ASSERT_TRUE(outcome.dataSet) << Describe(outcome);
  EXPECT_EQ(outcome.dataSet->ids, (std::vector<std::string>{"c3", "c5"}));
  EXPECT_EQ(zeli::DroppedDataNotes(outcome.dataSet->dropped),
            std::vector<std::string>{"3 records with missing values dropped: line 2 (\"c1\"), line 3 (\"c2\"), line 5 "
                                     "(\"c4\")"});
  // Refused without it, with the way out that takes it.
  const DelimitedReadOutcome refused = Read("id,act,A\nc1,,1\nc3,5,3\n");
  ASSERT_FALSE(refused.errors.empty());
  // With the default policy the empty activity is an error, and its message has to offer the
  // policy that the first half of the test uses.
  EXPECT_NE(refused.errors[0].Message(Words).find("[missing drop-rows]"), std::string::npos);
}

// Every remedy of these refusals, taken, reads the file; a text that is no mark is offered as one
// only where naming it clears the field.
TEST(ReadDelimited, TheOfferedWaysOutRead) {
  // Each text is refused under the case's own options. Its remedies are then applied one at a time
  // and the text is read again, so an offer that doesn't help fails the test.
  const struct {
    const char* name;
    std::string text;
    DelimitedOptions options;
    Setting offered;  // must be among the remedies
  } cases[] = {
      {"a program's error text, default policy", "id,act,A,B\nc1,5,1,2\nc2,6,Error,3\n", {}, Setting::kMissingMark},
      {"an error text with drop-rows", "id,act,A,B\nc1,5,1,2\nc2,6,Err:502,3\nc3,7,1,1\n",
       {.missing = MissingValues::DropRows}, Setting::kMissingMark},
      {"an error text as the activity with drop-rows", "id,act,A\nc1,5,1\nc2,n.d.,2\nc3,7,1\n",
       {.missing = MissingValues::DropRows}, Setting::kMissingMark},
      {"a missing activity", "id,act,A\nc1,5,1\nc2,,2\nc3,7,1\n", {}, Setting::kMissing},
      {"a units row", "id,pIC50,MW,logP\n,log units,g/mol,\nc1,5,300,1\nc2,6,200,2\n", {}, Setting::kUnitsRow},
      {"numbers for a header under comments", "#c\n5,2,1\n3,4,2\n", {}, Setting::kNoHeader},
      {"a decimal comma where points were asked for", "id;act;D\n1;6;1\n2;6,5;1\n", {.decimalComma = false},
       Setting::kDecimalComma},
  };
  for (const auto& c : cases) {
    const DelimitedReadOutcome outcome = Read(c.text, c.options);
    ASSERT_FALSE(outcome.errors.empty()) << c.name << ":\n" << Describe(outcome);
    const std::vector<Remedy>& remedies = outcome.errors[0].remedies;
    // Without this check a refusal that offers nothing would pass, since the loop over the
    // remedies below would have no turns.
    EXPECT_TRUE(std::any_of(remedies.begin(), remedies.end(), [&](const Remedy& r) { return r.setting == c.offered; }))
        << c.name << ":\n" << outcome.errors[0].Message(Words);
    for (const Remedy& remedy : remedies) {
      // A negative column means "choose another column": the remedy alone is not a complete
      // setting, so there is nothing to apply.
      if (remedy.setting == Setting::kActivity && remedy.column < 0) continue;  // the caller chooses the column
      // The remedy is applied on top of the case's own options, so a drop-rows policy already set
      // stays in force when a mark is added. Taking "Err:502" as a mark then drops c2 and leaves
      // the other two compounds.
      const DelimitedReadOutcome taken = Read(c.text, zeli::WithRemedy(c.options, remedy));
      EXPECT_TRUE(taken.dataSet) << c.name << ", taking " << Words(remedy) << ":\n" << Describe(taken);
    }
  }
  // A word in the activity, with compounds with missing values kept, is no mark to offer.
  const DelimitedReadOutcome word = Read("id,act,A\nc1,5,1\nc2,high,2\n");
  ASSERT_FALSE(word.errors.empty());
  // Making "high" a mark would only turn it into a missing activity, which is refused just the
  // same, so the offer would lead nowhere.
  for (const Remedy& remedy : word.errors[0].remedies) EXPECT_NE(remedy.setting, Setting::kMissingMark);
}

// Decimal commas, given or told from the file, with the delimiter given or found in line 1.
TEST(ReadDelimited, DecimalCommasWithEveryDelimiter) {
  const struct {
    const char* name;
    std::string text;
    DelimitedOptions options;
    bool reads;
    char delimiter;
  } cases[] = {
      {"';' given, commas given", "id;act;D\n1;6,5;1\n", {.delimiter = ';', .decimalComma = true}, true, ';'},
      {"tab given, commas given", "id\tact\tD\n1\t6,5\t1\n", {.delimiter = '\t', .decimalComma = true}, true, '\t'},
      {"';' found, commas given", "id;act;D\n1;6,5;1\n", {.decimalComma = true}, true, ';'},
      {"tab found, commas given", "id\tact\tD\n1\t6,5\t1\n", {.decimalComma = true}, true, '\t'},
      {"tab found over a ',' in a name, commas given", "id\tact, pIC50\tD,1\n1\t6,5\t1\n", {.decimalComma = true},
       true, '\t'},
      {"';' given, commas found", "id;act;D\n1;6,5;1\n", {.delimiter = ';'}, true, ';'},
      {"tab given, commas found", "id\tact\tD\n1\t6,5\t1\n", {.delimiter = '\t'}, true, '\t'},
      {"';' found, commas found", "id;act;D\n1;6,5;1\n", {}, true, ';'},
      {"tab found, commas found", "id\tact\tD\n1\t6,5\t1\n", {}, true, '\t'},
      {"',' given, commas given", "id,act\n1,\"6,5\"\n", {.delimiter = ',', .decimalComma = true}, false, ','},
      {"',' found, commas given", "id,act\n1,\"6,5\"\n", {.decimalComma = true}, false, ','},
      {"',' found, commas not told", "id,act\n1,\"6,5\"\n", {}, false, ','},
  };
  for (const auto& c : cases) {
    const DelimitedReadOutcome outcome = Read(c.text, c.options);
    if (!c.reads) {
      EXPECT_FALSE(outcome.dataSet) << c.name;
      const std::string said = Describe(outcome);
      EXPECT_EQ(said.find("[delimiter"), std::string::npos) << c.name << ": a delimiter that can't read it\n" << said;
      continue;
    }
    ASSERT_TRUE(outcome.dataSet) << c.name << ":\n" << Describe(outcome);
    // The layout must report the delimiter in use even when the options left it unset. In the tie
    // between tab and ',' this is what shows which of them won.
    EXPECT_EQ(outcome.dataSet->layout.delimiter, c.delimiter) << c.name;
    // The decimal mark is reported in the same way, whether it was given or told from the "6,5" in
    // the record.
    EXPECT_TRUE(outcome.dataSet->layout.decimalComma) << c.name;
    EXPECT_EQ(Bits(outcome.dataSet->table.Activities()), Bits(FloatsOfWords("6.5"))) << c.name;
  }
}

}  // namespace
