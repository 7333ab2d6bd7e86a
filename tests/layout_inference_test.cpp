// The columns, delimiter and decimal mark the reader tells from the file when no setting chooses
// them, and what it says of each: a row index, columns of text, the activity by its name, a line 1
// of numbers. Each case is a few lines of a file and the whole outcome in one line, so that a
// wrong reason or a wrong "found" flag shows as plainly as a wrong column.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/delimited_outcome.h"
#include "zeli/delimited/column_evidence.h"
#include "zeli/delimited/delimited_columns.h"
#include "zeli/delimited/delimited_internal.h"
#include "zeli/delimited/delimited_reader.h"

namespace {

using zeli::ColumnChoice;
using zeli::ColumnUse;
using zeli::DelimitedOptions;
using zeli::DelimitedReadOutcome;
using zeli::Remedy;
using zeli::Setting;

// Feeds short delimited texts to the reader and checks each outcome as one line of text. Read
// wraps a string in a stream, Outcome turns the result into a line, and ExpectOutcomes compares
// that line with the expected one, then reads the same text again in blocks of 1, 3 and 7 bytes.
// Most tests are tables passed to ExpectOutcomes; those on header names call the naming functions
// directly, and one of them also reads the header of bzr.csv. Columns are numbered from 1 in the
// printed lines.
constexpr size_t kSmallBlocks[] = {1, 3, 7};

ColumnChoice At(int64_t position) { return ColumnChoice::At(position); }
ColumnChoice Named(const std::string& name) { return ColumnChoice::Named(name); }

// The text comes from memory, so "test.csv" is only a label, but some expected messages quote it
// and would no longer match under another name.
DelimitedReadOutcome Read(const std::string& text, const DelimitedOptions& options, size_t blockBytes) {
  std::istringstream input(text);
  return zeli::ReadDelimitedInBlocks(input, "test.csv", options, blockBytes);
}

const char* SettingName(Setting setting) {
  switch (setting) {
    case Setting::kId: return "id";
    case Setting::kActivity: return "activity";
    case Setting::kExclude: return "exclude";
    case Setting::kDelimiter: return "delimiter";
    case Setting::kDecimalComma: return "decimal-comma";
    case Setting::kMissing: return "missing";
    case Setting::kNoHeader: return "no-header";
    case Setting::kDescriptor: return "descriptor";
    case Setting::kUnitsRow: return "units-row";
    case Setting::kMissingMark: return "na";
    case Setting::kScale: return "scale";
  }
  return "?";
}

// "[exclude 1]", "[activity 3]", "[no-header]": which setting a remedy changes, and to what.
std::string Words(const Remedy& remedy) {
  // Columns are held from 0, and a negative one means that the remedy names none: column 0 gives
  // "[exclude 1]", while the remedy for a text value in the activity column is just "[activity]".
  std::string text = std::string("[") + SettingName(remedy.setting);
  if (remedy.column >= 0) text += " " + std::to_string(remedy.column + 1);
  if (remedy.setting == Setting::kDelimiter) text += " " + zeli::delimited::ShownDelimiter(remedy.delimiter);
  return text + "]";
}

// Adding 1 also explains "id 0 (numbered)": when the compounds are numbered, the id's column is
// -1.
std::string Use(const ColumnUse& use) {
  return std::to_string(use.column + 1) + " (" + zeli::ColumnReasonName(use.reason) + ")";
}

template <typename T>
std::string Joined(const std::vector<T>& values) {
  // A default stream prints six significant digits, so the float nearest 5.1 comes out as "5.1"
  // and 5 as "5". An empty list gives an empty string.
  std::ostringstream text;
  for (size_t k = 0; k < values.size(); ++k) text << (k > 0 ? " " : "") << values[k];
  return text.str();
}

// The whole outcome in one line:
//   "id 2 (first text column); activity 4 (activity name); out 1 (row index); descriptors 3;
//    ',' found; point; ids a b; activities 5 6"
//   "setting activity: <problem> | <remedies>"
//   "error line 4 field 1: found "5" | <hint and remedies>"
std::string Outcome(const DelimitedReadOutcome& outcome) {
  // Both kinds of error are tried first because the data set is dereferenced below without a
  // check: with neither error present, the reader must have filled it.
  if (outcome.settingError) {
    const zeli::SettingError& error = *outcome.settingError;
    return std::string("setting ") + SettingName(error.setting) + ": " + error.problem + " | " +
           zeli::RemediesSentence(error.remedies, Words);
  }
  if (!outcome.errors.empty()) {
    const zeli::DataSetError& error = outcome.errors[0];
    const std::string message = error.Message(Words);
    // Drops the message's first line, since the place and the value are already printed here. A
    // message of one line has no line break: find gives npos, npos + 1 wraps to 0, and the whole
    // message stays, as in the case with only an id and an activity.
    return "error line " + std::to_string(error.line) + " field " + std::to_string(error.field) + ": found " +
           error.found + " | " + message.substr(message.find('\n') + 1);
  }
  const zeli::DelimitedDataSet& data = *outcome.dataSet;
  const zeli::DataSetLayout& layout = data.layout;
  std::string text = "id " + Use(layout.id) + "; activity " + Use(layout.activity) + ";";
  // With nothing left out this part is absent, so an expected line without "out" asserts that too.
  // A column dropped for missing values is not listed here: the NA case prints descriptors 4 and
  // no "out".
  if (!layout.leftOut.empty()) {
    text += " out";
    for (const ColumnUse& use : layout.leftOut) text += " " + Use(use);
    text += ";";
  }
  std::vector<int64_t> descriptors;
  for (const int64_t column : data.descriptorColumns) descriptors.push_back(column + 1);
  text += " descriptors " + Joined(descriptors) + "; " + zeli::delimited::ShownDelimiter(layout.delimiter) +
          (layout.delimiterDetected ? " found" : " given") + "; ";
  text += layout.decimalComma ? (layout.decimalCommaDetected ? "comma found" : "comma given") : "point";
  if (!layout.header) text += "; no header";
  text += "; ids " + Joined(data.ids);
  std::vector<float> activities(data.table.Activities().begin(), data.table.Activities().end());
  return text + "; activities " + Joined(activities);
}

struct LayoutCase {
  const char* name;
  std::string text;
  // Designated initialisers set just the options a case is about and leave the others at their
  // defaults; C++20 wants them in the order in which the struct declares them.
  DelimitedOptions options;
  std::string outcome;  // the whole line; for a refusal, its start is enough
};

// A data set must match the expected line in full. A refusal is compared only over the length of
// the expected text, so a case can stop before wording it does not pin down. When the shown line
// is the shorter one, substr returns all of it and the comparison fails.
void ExpectOutcomes(const std::vector<LayoutCase>& cases) {
  for (const LayoutCase& c : cases) {
    const DelimitedReadOutcome outcome = Read(c.text, c.options, zeli::kDelimitedBlockBytes);
    const std::string shown = Outcome(outcome);
    if (outcome.dataSet) {
      EXPECT_EQ(shown, c.outcome) << c.name;
    } else {
      EXPECT_EQ(shown.substr(0, c.outcome.size()), c.outcome) << c.name << "\n  whole: " << shown;
    }
    // What is told from line 1 and the first record does not hang on where blocks end.
    const std::string whole = zeli::testing::Describe(outcome);
    // Blocks of one byte put a boundary between any two characters, also inside quotes and
    // numbers. The results are compared with the read in blocks of kDelimitedBlockBytes, errors
    // included.
    for (const size_t block : kSmallBlocks) {
      EXPECT_EQ(zeli::testing::Describe(Read(c.text, c.options, block)), whole) << c.name << ", blocks of " << block;
    }
  }
}

// An unnamed first column counting the records from 0 or 1 is a data frame's index: left out, and
// it must go on counting, or it may have been a descriptor or the ids after all.
TEST(LayoutInference, RowIndex) {
  ExpectOutcomes({
      {"counting from 0, text ids", ",id,pIC50,D1\n0,a,5,1\n1,b,6,2\n", {},
       "id 2 (id name); activity 3 (activity name); out 1 (row index); descriptors 4; ',' found; point; "
       "ids a b; activities 5 6"},
      {"counting from 1, numeric ids", ",CompNo,pAct,D1\n1,10,5,1\n2,11,6,2\n", {},
       "id 2 (id name); activity 3 (activity name); out 1 (row index); descriptors 4; ',' found; point; ids 10 11; "
       "activities 5 6"},
      {"a quoted empty name is no name too", "\"\",id,pIC50,D1\n0,a,5,1\n1,b,6,2\n", {},
       "id 2 (id name); activity 3 (activity name); out 1 (row index); descriptors 4; ',' found; point; "
       "ids a b; activities 5 6"},
      {"stops counting", ",id,pIC50\n0,a,5\n1,b,6\n5,c,7\n", {},
       "error line 4 field 1: found \"5\" | Column 1 has no name and counts the records from line 2, as a data "
       "frame's index does, so it was taken as a row index; one that stops counting may be a descriptor or ids "
       "instead: [exclude 1] leaves it out; [id 1] takes it as the ids."},
      {"counts across blank lines", ",id,pIC50,D1\n0,a,5,1\n\n1,b,6,2\n", {},
       "id 2 (id name); activity 3 (activity name); out 1 (row index); descriptors 4; ',' found; point; "
       "ids a b; activities 5 6"},
      {"starts elsewhere", ",id,pIC50\n3,a,5\n4,b,6\n", {},
       "setting exclude: is needed for column 1: it has no name, as a data frame's index has, but it starts at 3, "
       "not at 0 or 1 as a count of the records does, so it may be a descriptor or ids as well | [exclude 1] leaves "
       "it out; [id 1] takes it as the ids"},
      {"starts elsewhere, left out as given", ",id,pIC50,D1\n3,a,5,1\n9,b,6,2\n", {.excluded = {At(1)}},
       "id 2 (id name); activity 3 (activity name); out 1 (given); descriptors 4; ',' found; point; "
       "ids a b; activities 5 6"},
      {"chosen as the ids", ",pIC50,D1\n3,5,1\n4,6,2\n", {.id = At(1)},
       "id 1 (given); activity 2 (activity name); descriptors 3; ',' found; point; ids 3 4; activities 5 6"},
      {"a named first column is no row index; the column named as the id is the id", "n,id,pIC50\n0,a,5\n1,b,6\n", {},
       "id 2 (id name); activity 3 (activity name); descriptors 1; ',' found; point; ids a b; activities 5 6"},
      {"a named first column is no row index", "n,id,pIC50\n0,a,5\n1,b,6\n", {.id = Named("id")},
       "id 2 (given); activity 3 (activity name); descriptors 1; ',' found; point; ids a b; activities 5 6"},
      {"chosen by position, an unnamed first column is still a row index", ",id,pIC50,D1\n0,a,5,1\n1,b,6,2\n",
       {.id = At(2), .activity = At(3)},
       "id 2 (given); activity 3 (given); out 1 (row index); descriptors 4; ',' found; point; ids a b; activities "
       "5 6"},
  });
}

// A column of text in the first record is no descriptor: the first is the id, the others are left
// out, and a number in one later on is an error rather than a silent descriptor value.
TEST(LayoutInference, TextColumns) {
  ExpectOutcomes({
      {"text ids, SMILES left out, pIC50 last", "Name,SMILES,D1,D2,pIC50\nethanol,CCO,1,2,5\nmethane,C,3,4,6\n", {},
       "id 1 (id name); activity 5 (activity name); out 2 (text); descriptors 3 4; ',' found; point; "
       "ids ethanol methane; activities 5 6"},
      {"a number among text", "Name,SMILES,pIC50\nethanol,CCO,5\nmethane,12,6\n", {},
       "error line 3 field 2: found \"12\" | The column holds text on line 2, the first record, so it was taken as "
       "no descriptor; if it is one, that field is the error: [exclude 2] leaves it out whatever it holds."},
      {"a number among text, the column left out as given", "Name,SMILES,pIC50,D1\nethanol,CCO,5,1\nmethane,12,6,2\n",
       {.excluded = {Named("SMILES")}},
       "id 1 (id name); activity 3 (activity name); out 2 (given); descriptors 4; ',' found; point; "
       "ids ethanol methane; activities 5 6"},
      {"an id of numbers, given, with a column of text after it", "CompNo,pIC50,SMILES,D1\n1,5,CCO,1\n2,6,C,2\n",
       {.id = Named("CompNo")},
       "id 1 (given); activity 2 (activity name); out 3 (text); descriptors 4; ',' found; point; ids 1 2; "
       "activities 5 6"},
      {"numeric ids before SMILES: the column named as the id", "CompNo,SMILES,pIC50,D1\n1,CCO,5,1\n2,C,6,2\n", {},
       "id 1 (id name); activity 3 (activity name); out 2 (text); descriptors 4; ',' found; point; ids 1 2; "
       "activities 5 6"},
      {"numeric ids after SMILES: the column named as the id", "SMILES,Compound ID,pIC50,D1\nCCO,1,5,1\nC,2,6,2\n", {},
       "id 2 (id name); activity 3 (activity name); out 1 (text); descriptors 4; ',' found; point; ids 1 2; "
       "activities 5 6"},
      {"numeric ids before SMILES, the id given", "CompNo,SMILES,pIC50,D1\n1,CCO,5,1\n2,C,6,2\n", {.id = At(1)},
       "id 1 (given); activity 3 (activity name); out 2 (text); descriptors 4; ',' found; point; ids 1 2; "
       "activities 5 6"},
      {"missing values are no text", "id,pIC50,D1,D2\n1,5,NA,1\n2,6,3,2\n", {.missing = zeli::MissingValues::DropColumns},
       "id 1 (id name); activity 2 (activity name); descriptors 4; ',' found; point; ids 1 2; activities 5 6"},
  });
}

// The activity is the one column named as one, else the column after an id that stands first;
// anything else is a question for the caller, not a guess.
TEST(LayoutInference, ActivityByName) {
  // A column's place decides only when no name does, and then the id must stand first, apart from
  // a row index, and be followed by a column of numbers without a descriptor's name. So "act"
  // after "id" is taken, while SMILES or MolLogP there leads to a refusal that lists the columns
  // to choose from. Once one activity is given, pKi is left out as another activity. LE is left
  // out by its name unless it is confirmed as a descriptor.
  ExpectOutcomes({
      {"one activity name, last", "id,D1,D2,pKi\na,1,2,5\nb,3,4,6\n", {},
       "id 1 (id name); activity 4 (activity name); descriptors 2 3; ',' found; point; ids a b; "
       "activities 5 6"},
      {"several activity names", "id,pIC50,pKi,D1\na,5,6,1\n", {},
       "setting activity: is not given, and 2 columns are named as activities: column 2 (\"pIC50\"), column 3 "
       "(\"pKi\"); choose one (the others are then left out) | [activity 2] chooses column 2 (\"pIC50\"); [activity "
       "3] chooses column 3 (\"pKi\")"},
      {"several activity names, one given", "id,pIC50,pKi,D1\na,5,6,1\nb,6,7,2\n",
       {.activity = Named("pKi"), .excluded = {Named("pIC50")}},
       "id 1 (id name); activity 3 (given); out 2 (given); descriptors 4; ',' found; point; ids a b; "
       "activities 6 7"},
      {"no activity name: the column after the id", "id,act,D1\na,5,1\nb,6,2\n", {},
       "id 1 (id name); activity 2 (position); descriptors 3; ',' found; point; ids a b; activities 5 6"},
      {"no activity name, the id after a row index", ",id,act,D1\n0,a,5,1\n1,b,6,2\n", {},
       "id 2 (id name); activity 3 (position); out 1 (row index); descriptors 4; ',' found; point; ids a "
       "b; activities 5 6"},
      {"no activity name, the id not first", "D0,id,act\n1,a,5\n", {.id = Named("id")},
       "setting activity: is not given, no column's name says it holds activities (such as pIC50 or Activity), and "
       "the columns are not in the order id, activity, descriptors; choose it | [activity 1] chooses column 1 "
       "(\"D0\"); [activity 3] chooses column 3 (\"act\")"},
      {"no activity name, text after the id: no column by its place", "id,SMILES,D1\na,CCO,1\n", {},
       "setting activity: is not given, no column's name says it holds activities (such as pIC50 or Activity), and "
       "the id, column 1 (\"id\"), is not followed by a column of numbers; choose it | [activity 3] chooses column 3 "
       "(\"D1\")"},
      {"no activity name, a descriptor's name after the id", "id,MolLogP,D1\na,1.5,1\n", {},
       "setting activity: is not given, no column's name says it holds activities (such as pIC50 or Activity), and "
       "column 2 (\"MolLogP\"), after the id, is named as a descriptor; choose it | [activity 2] chooses column 2 "
       "(\"MolLogP\"); [activity 3] chooses column 3 (\"D1\")"},
      {"no id column: the compounds are numbered", "pIC50,D1,D2\n5,1,2\n6,3,4\n", {},
       "id 0 (numbered); activity 1 (activity name); descriptors 2 3; ',' found; point; ids 1 2; activities 5 6"},
      {"no id column, the activity not after the first column: numbered", "D0,D1,pIC50\n1,2,5\n3,4,6\n", {},
       "id 0 (numbered); activity 3 (activity name); descriptors 1 2; ',' found; point; ids 1 2; activities 5 6"},
      {"measurements, labels and another activity are left out", "id,pIC50,pKi,IC50 (nM),Standard Value,LE,class,D1\na,5,6,1e4,1e4,0.3,1,1\nb,6,7,1e3,1e3,0.4,0,2\n",
       {.activity = Named("pIC50")},
       "id 1 (id name); activity 2 (given); out 3 (another activity) 4 (measurement) 5 (measurement) 6 (measurement) "
       "7 (class label); descriptors 8; ',' found; point; ids a b; activities 5 6"},
      {"a second id name, of text, is left out", "Compound ID,Name,pIC50,D1\n1,a,5,1\n2,b,6,2\n", {},
       "id 1 (id name); activity 3 (activity name); out 2 (text); descriptors 4; ',' found; point; ids 1 2; "
       "activities 5 6"},
      {"a confirmed descriptor keeps its place whatever its name", "id,pIC50,LE\na,5,1\nb,6,2\n",
       {.descriptors = {Named("LE")}},
       "id 1 (id name); activity 2 (activity name); descriptors 3; ',' found; point; ids a b; activities 5 6"},
  });
}

TEST(LayoutInference, NamesAnActivity) {
  // Case, spaces, underscores and brackets make no difference, and an added "value", "mean", ".x"
  // or unit is accepted.
  for (const char* name : {"pIC50", "p_IC50", "PIC50", "pKi", "pKd", "pEC50", "pXC50", "pchembl_value",
                           "pChEMBL Value", "Activity", "activity", "pActivity", "p[Activity]", "pIC50 value",
                           "log(1/C)", "-logIC50", "-log(Ki)", "pIC50_mean", "pIC50.x", "pKi (nM)"}) {
    EXPECT_TRUE(zeli::delimited::NamesAnActivity(name)) << name;
  }
  // Near misses: IC50 and logIC50 lack the p or the minus sign of pIC50 and -logIC50, "std" and
  // "type" after an activity's name spoil it, and pIC5 shows that part of a known name is not
  // enough.
  for (const char* name : {"", "act", "IC50", "Ki", "pIC50_std", "activity_type", "MolWt", "p", "pIC5", "logIC50",
                           "activity class"}) {
    EXPECT_FALSE(zeli::delimited::NamesAnActivity(name)) << name;
  }
}

// The delimiter is the one of ',', ';' and tab that line 1 holds most of outside quotes.
TEST(LayoutInference, Delimiter) {
  ExpectOutcomes({
      {"semicolons", "id;pIC50;D1\na;5;1\n", {},
       "id 1 (id name); activity 2 (activity name); descriptors 3; ';' found; point; ids a; activities 5"},
      {"tabs", "id\tpIC50\tD1\na\t5\t1\n", {},
       "id 1 (id name); activity 2 (activity name); descriptors 3; '\\t' found; point; ids a; "
       "activities 5"},
      {"commas, with semicolons in quoted names", "\"a;b;c;d\",pIC50,D1\nx,5,1\n", {},
       "id 1 (first text column); activity 2 (activity name); descriptors 3; ',' found; point; ids x; activities 5"},
      {"semicolons, with commas in quoted names", "\"a,b\";\"c,d,e\";pIC50\nx;1;5\n", {},
       "id 1 (first text column); activity 3 (activity name); descriptors 2; ';' found; point; ids x; activities 5"},
      {"a quoted line break in line 1", "\"i\nd\";pIC50;D1,x\na;5;1\n", {},
       "id 1 (id name); activity 2 (activity name); descriptors 3; ';' found; point; ids a; activities 5"},
      {"given", "id;pIC50;D1\na;5;1\n", {.delimiter = ';'},
       "id 1 (id name); activity 2 (activity name); descriptors 3; ';' given; point; ids a; activities 5"},
      {"given against line 1", "id;pIC50\na;5\n", {.activity = At(2), .delimiter = ','},
       "setting activity: is beyond the header, which has 1 column;"},
      {"given, splitting line 1 into one column", "id;pIC50\na;5\n", {.delimiter = ','},
       "setting delimiter: leaves line 1 one column, and a data set needs an id and an activity column apart | "
       "[delimiter ';'] splits line 1, which is one column at ',', at ';'"},
      {"none to be found", "id|pIC50\na|5\n", {},
       "setting delimiter: is not given, and line 1 holds no ',', ';' or tab to tell one by, so it is one column; a "
       "data set needs an id and an activity column apart | [delimiter '|'] splits line 1, which is one column at "
       "',', at '|'"},
  });
}

// In ';' and tab files the first number with a decimal mark decides it for the whole file.
TEST(LayoutInference, DecimalCommas) {
  ExpectOutcomes({
      {"found in a ';' file", "id;pIC50;D1\na;6,5;0,25\nb;7;1\n", {},
       "id 1 (id name); activity 2 (activity name); descriptors 3; ';' found; comma found; ids a b; "
       "activities 6.5 7"},
      {"found in a tab file, after numbers without a mark", "id\tpIC50\tD1\na\t6\t1\nb\t7,5\t2\n", {},
       "id 1 (id name); activity 2 (activity name); descriptors 3; '\\t' found; comma found; ids a b; "
       "activities 6 7.5"},
      {"given", "id;pIC50;D1\na;6,5;1\n", {.decimalComma = true},
       "id 1 (id name); activity 2 (activity name); descriptors 3; ';' found; comma given; ids a; "
       "activities 6.5"},
      {"points in a ';' file", "id;pIC50;D1\na;6.5;1\n", {},
       "id 1 (id name); activity 2 (activity name); descriptors 3; ';' found; point; ids a; activities "
       "6.5"},
      {"a point after commas", "id;pIC50;D1\na;6,5;1\nb;7.5;1\n", {},
       "error line 3 field 2: found \"7.5\" | The numbers before this one use ',' as the decimal mark"},
      {"a comma after points", "id;pIC50;D1\na;6.5;1\nb;7,5;1\n", {}, "error line 3 field 2: found \"7,5\""},
      {"not in a ',' file", "id,pIC50\na,\"6,5\"\nb,7\n", {},
       "error line 2 field 2: found \"6,5\" | ',' stands for the decimal point here, but ',' also splits the "
       "fields; save the file with ';' as its delimiter"},
      {"text in the first record of the activity named so", "id,pIC50,D1\na,high,1\nb,7,2\n", {},
       "error line 2 field 2: found \"high\" | The activity column holds a number for every compound: [activity] "
       "chooses another column."},
      {"asked for in a ',' file", "id,pIC50\na,\"6,5\"\n", {.decimalComma = true},
       "setting decimal-comma: is given, but line 1 is split by ',' and holds no ';' or tab"},
  });
}

// A line 1 of numbers alone is a record unless it counts the columns, as a data frame's labels do.
TEST(LayoutInference, HeaderOfNumbers) {
  ExpectOutcomes({
      {"refused", "5,6,7\n1,2,3\n", {},
       "error line 1 field 0: found numbers only | Line 1 looks like a record of a file written without a header "
       "line (as numpy.savetxt writes one); reading it as names would lose that compound: [no-header] reads line 1 "
       "as a record, and columns are then chosen by position."},
      {"refused with decimal commas", "5;6,5;7\n1;2;3\n", {}, "error line 1 field 0: found numbers only"},
      {"data frame labels 0, 1, 2", "0,1,2\n1,5,7\n2,6,8\n", {},
       "id 1 (position); activity 2 (position); descriptors 3; ',' found; point; ids 1 2; activities 5 6"},
      {"data frame labels with text ids", "0,1,2\na,5,7\nb,6,8\n", {},
       "id 1 (first text column); activity 2 (position); descriptors 3; ',' found; point; ids a b; activities 5 6"},
      {"labels out of order are a record", "0,2,1\n1,5,7\n", {}, "error line 1 field 0: found numbers only"},
      {"no header: line 1 is a record", "5,6,7\n1,2,3\n", {.header = false},
       "id 1 (position); activity 2 (position); descriptors 3; ',' found; point; no header; ids 5 1; activities 6 2"},
      {"no header, blank lines alone", "\n  \n\n", {.header = false},
       "error line 1 field 0: found the end of the file | The file is empty."},
      {"no header, text ids", "a,5,7\nb,6,8\n", {.header = false},
       "id 1 (first text column); activity 2 (position); descriptors 3; ',' found; point; no header; ids a b; "
       "activities 5 6"},
      {"no header, but line 1 holds no number", "id,pIC50,D1\na,5,1\n", {.header = false},
       "setting no-header: is given, but line 1 holds no number, as a header line does; read the file with line 1 "
       "as its header | "},
      {"no header, but line 1 counts the columns", "0,1,2\n1,5,7\n2,6,8\n", {.header = false},
       "setting no-header: is given, but line 1 counts the columns (0, 1, 2, ...), as a data frame's column labels "
       "do; read the file with line 1 as its header | "},
      {"no header, two columns counting are a compound, which leaves no descriptor", "0,1\n1,5\n", {.header = false},
       "error line 0 field 0: found  | zeli: error in data set file \"test.csv\": no column is left as a descriptor."},
      {"no header, a first column counting from 0 is the ids", "0,5,7\n1,6,8\n", {.header = false},
       "id 1 (position); activity 2 (position); descriptors 3; ',' found; point; no header; ids 0 1; activities 5 "
       "6"},
  });
}

// A column is a position when typed as digits and a name when written "name:..": a header named
// "1" is chosen by name only so.
TEST(LayoutInference, PositionOrName) {
  // The third column is named "1" and holds 5 and 6, while position 1 is the id column, so
  // confusing the two readings picks a different column.
  const std::string file = "id,x,1\na,9,5\nb,8,6\n";
  ExpectOutcomes({
      {"name:1", file, {.activity = Named("1")},
       "id 1 (id name); activity 3 (given); descriptors 2; ',' found; point; ids a b; activities 5 6"},
      {"position 1", file, {.activity = At(1)}, "error line 2 field 1: found \"a\""},
      {"position 3", file, {.activity = At(3)},
       "id 1 (id name); activity 3 (given); descriptors 2; ',' found; point; ids a b; activities 5 6"},
      {"name:2 names no column", file, {.activity = Named("2")}, "setting activity: names no column of the header"},
      {"a position without a header", "a,9,5\nb,8,6\n", {.activity = At(3), .header = false},
       "id 1 (first text column); activity 3 (given); descriptors 2; ',' found; point; no header; ids a b; "
       "activities 5 6"},
  });
}

// What a header name says, over the names real files carry: descriptor programs', databases', R's
// and pandas'. A descriptor's name must say nothing but "descriptor", or it would be left out.
TEST(LayoutInference, WhatNamesSay) {
  using zeli::delimited::NameSays;
  // Each row lists names under the one answer they must get. Close spellings part ways: pIC50 is
  // an activity, IC50 and logIC50 are measurements, and pIC50_std says nothing. pandas writes
  // "Unnamed: 0" for a column with an empty header, which is why it stands with the ids.
  const struct {
    NameSays says;
    std::vector<const char*> names;
  } cases[] = {
      {NameSays::kId, {"id", "ID", "CompNo", "Compound No", "Compound ID", "compound_id", "cid", "molregno",
                       "Molecule ChEMBL ID", "chembl_id", "Name", "Molecule Name", "Row ID", "index", "Unnamed: 0",
                       "Unnamed: 12", "No.", "Cpd"}},
      {NameSays::kActivity, {"pIC50", "pKi", "pChEMBL Value", "pActivity", "Activity", "log(1/C)", "-logIC50",
                             "pIC50_mean", "pIC50.x", "pKi (nM)"}},
      {NameSays::kMeasurement, {"IC50", "Ki", "IC50 (nM)", "Standard Value", "Standard Units", "Ligand Efficiency LE",
                                "Ligand Efficiency BEI", "LE", "LLE", "SEI", "Kd_nM", "logIC50"}},
      {NameSays::kClassLabel, {"class", "Class", "active", "set", "split", "fold"}},
      {NameSays::kDescriptor, {"MolLogP", "MolWt", "TPSA", "fr_benzene", "Chi0v", "PEOE_VSA1", "SlogP_VSA1", "BCUT2D_MWHI"}},
      {NameSays::kNothing, {"", "D1", "x", "y", "0", "1", "act", "nHeavyAtom", "qed_like", "value",
                            "idcode", "SMILES", "Smiles", "pIC50_std"}},
  };
  for (const auto& c : cases) {
    for (const char* name : c.names) EXPECT_EQ(zeli::delimited::WhatNameSays(name), c.says) << name;
  }
  // Not one of the shipped data set's descriptors is told anything but a descriptor.
  std::ifstream bzr(std::string(ZELI_EXAMPLES_DIR) + "/bzr.csv");
  std::string header;
  std::getline(bzr, header);
  // Skips the first two columns: the inner find gives the first comma and the outer one the
  // second. For "id,pIC50,D1" these are at 2 and 8, so the names are read from 9 on.
  std::istringstream names(header.substr(header.find(',', header.find(',') + 1) + 1));
  for (std::string name; std::getline(names, name, ',');) {
    const NameSays says = zeli::delimited::WhatNameSays(name);
    EXPECT_TRUE(says == NameSays::kNothing || says == NameSays::kDescriptor) << name;
  }
}

// Over every record, a descriptor's values may say it is no descriptor: one that follows the
// activity leaves, whole numbers rising record by record or values tracking the activity are
// refused with the settings that decide, and a confirmed descriptor stays whatever its values.
TEST(LayoutInference, ValuesOverEveryRecord) {
  // Ten compounds: D1 an ordinary descriptor, then the column under test.
  const auto file = [](const std::string& name, const std::vector<std::string>& values) {
    // Activities, D1 and the column under test are joined by position, so values must hold at
    // least ten entries. With the copied column the first record reads "c0,5.1,3,5.1".
    const char* activities[] = {"5.1", "6.3", "4.2", "7.7", "5.5", "6.1", "4.9", "8.2", "7.1", "5.9"};
    const char* d1[] = {"3", "1", "4", "1", "5", "9", "2", "6", "5", "3"};
    std::string text = "id,pIC50,D1," + name + "\n";
    for (size_t k = 0; k < 10; ++k) {
      text += "c" + std::to_string(k) + "," + activities[k] + "," + d1[k] + "," + values[k] + "\n";
    }
    return text;
  };
  const std::vector<std::string> copy = {"5.1", "6.3", "4.2", "7.7", "5.5", "6.1", "4.9", "8.2", "7.1", "5.9"};
  // These are 10^(9 - activity), rounded: 5.1 gives 10^3.9 = 7943 and 8.2 gives 10^0.8 = 6.3. They
  // are not on a straight line with the activity, so comparing the values for equality would miss
  // them.
  const std::vector<std::string> nanomolar = {"7943", "501", "63096", "20", "3162", "794", "12589", "6.3", "79", "1259"};
  // Rises by 1 from record to record but starts at 101 and has a name, so it is no row index.
  const std::vector<std::string> counting = {"101", "102", "103", "104", "105", "106", "107", "108", "109", "110"};
  // Each value lies within 0.3 of its activity, a correlation of about 0.985: close enough to ask
  // about, but not a copy.
  const std::vector<std::string> tracking = {"5.3", "6.5", "4", "7.5", "5.2", "6.4", "5", "8", "6.9", "6"};
  // Whole numbers too, but they go up and down, and their correlation with the activity, about
  // 0.67, leads to no refusal.
  const std::vector<std::string> ordinary = {"2", "7", "1", "8", "2", "8", "1", "8", "2", "8"};
  // The copy and the concentrations leave without a question, with the reason kept in the layout.
  // Rising numbers and tracking values might be real descriptors, so they are refused until the
  // caller excludes the column or, as shown for the rising numbers, confirms it. The expected text
  // for the tracking column stops at "(correlation", which keeps the printed figure out of the
  // test.
  ExpectOutcomes({
      {"a copy of the activity leaves", file("Y", copy), {},
       "id 1 (id name); activity 2 (activity name); out 4 (follows the activity); descriptors 3; ',' found; point; "
       "ids c0 c1 c2 c3 c4 c5 c6 c7 c8 c9; activities 5.1 6.3 4.2 7.7 5.5 6.1 4.9 8.2 7.1 5.9"},
      {"a concentration falling as the activity rises leaves", file("Y", nanomolar), {},
       "id 1 (id name); activity 2 (activity name); out 4 (follows the activity); descriptors 3; ',' found; point; "
       "ids c0 c1 c2 c3 c4 c5 c6 c7 c8 c9; activities 5.1 6.3 4.2 7.7 5.5 6.1 4.9 8.2 7.1 5.9"},
      {"compound numbers are refused", file("Y", counting), {},
       "setting exclude: or a confirmation as a descriptor is needed for column 4 (\"Y\"): its values are whole "
       "numbers that rise from record to record, as compound numbers do | [exclude 4] leaves it out; [descriptor 4] "
       "keeps it as a descriptor"},
      {"compound numbers confirmed as a descriptor", file("Y", counting), {.descriptors = {Named("Y")}},
       "id 1 (id name); activity 2 (activity name); descriptors 3 4; ',' found; point; "
       "ids c0 c1 c2 c3 c4 c5 c6 c7 c8 c9; activities 5.1 6.3 4.2 7.7 5.5 6.1 4.9 8.2 7.1 5.9"},
      {"values tracking the activity are refused", file("Y", tracking), {},
       "setting exclude: or a confirmation as a descriptor is needed for column 4 (\"Y\"): its values go with the "
       "activity's (correlation"},
      {"values tracking the activity, left out as given", file("Y", tracking), {.excluded = {Named("Y")}},
       "id 1 (id name); activity 2 (activity name); out 4 (given); descriptors 3; ',' found; point; "
       "ids c0 c1 c2 c3 c4 c5 c6 c7 c8 c9; activities 5.1 6.3 4.2 7.7 5.5 6.1 4.9 8.2 7.1 5.9"},
      {"an ordinary descriptor stays", file("Y", ordinary), {},
       "id 1 (id name); activity 2 (activity name); descriptors 3 4; ',' found; point; "
       "ids c0 c1 c2 c3 c4 c5 c6 c7 c8 c9; activities 5.1 6.3 4.2 7.7 5.5 6.1 4.9 8.2 7.1 5.9"},
  });
  // Without an id column, compound numbers may be the ids: that is offered too.
  std::istringstream lines(file("Y", counting));
  std::string numbered;
  // Cuts the first field off every line, header included: "id,pIC50,D1,Y" becomes "pIC50,D1,Y",
  // and Y moves from column 4 to column 3. getline removes the line break, so it is put back.
  for (std::string line; std::getline(lines, line);) numbered += line.substr(line.find(',') + 1) + "\n";
  // The rising column now gets a third remedy, [id 3], which it did not get while c0 to c9 were
  // the ids.
  ExpectOutcomes({{"compound numbers with no id column", numbered, {},
                   "setting exclude: or a confirmation as a descriptor is needed for column 3 (\"Y\"): its values are "
                   "whole numbers that rise from record to record, as compound numbers do | [exclude 3] leaves it out; "
                   "[descriptor 3] keeps it as a descriptor; [id 3] takes it as the ids"}});
}

// No descriptor left is an error that says why each column was left out.
TEST(LayoutInference, NoDescriptorLeft) {
  std::istringstream measured("id,pIC50,IC50,LE\na,5,1,2\nb,6,3,4\n");
  const DelimitedReadOutcome outcome = zeli::ReadDelimited(measured, "test.csv", {});
  // Stops the test when the number of errors is wrong, because the next check reads errors[0].
  ASSERT_EQ(outcome.errors.size(), 1u);
  // Message is called without Words here and gives the reasons but no remedies. The table below
  // reads the same text and shows the remedies instead, because Outcome passes Words and drops the
  // first line.
  EXPECT_EQ(outcome.errors[0].Message(),
            "zeli: error in data set file \"test.csv\": no column is left as a descriptor: left out column 3 "
            "(\"IC50\"): measurement, column 4 (\"LE\"): measurement. The index needs at least one descriptor.");
  ExpectOutcomes({
      {"only an id and an activity", "id,pIC50\na,5\nb,6\n", {},
       "error line 0 field 0: found  | zeli: error in data set file \"test.csv\": no column is left as a descriptor. "
       "The index needs at least one descriptor."},
      {"the rest named as measurements", "id,pIC50,IC50,LE\na,5,1,2\nb,6,3,4\n", {},
       "error line 0 field 0: found  | [descriptor 3] keeps it as a descriptor; [descriptor 4] keeps it as a "
       "descriptor."},
  });
}

}  // namespace
