/*
 * Turns problems met in a delimited file into DataSetErrors: where the problem stands, what was
 * found, what was expected, a hint and, where a setting could help, remedies. Errors tied to a
 * line are built by Error, those about the file as a whole by Statement, and the callers append
 * remedies afterwards. For a single field, FieldError picks the wording by problem and role, and
 * asks MissingHint about missing values and NotANumberHint about text that is no number.
 * ErrorTally works beside them: its Count calls gather numbers per column and per kind of record
 * problem, and Summary, called after them, puts the totals into words.
 */
#include "zeli/delimited/delimited_messages.h"

#include <algorithm>
#include <optional>

#include "zeli/base/number_syntax.h"
#include "zeli/base/visible_text.h"
#include "zeli/dataset/data_set_limits.h"
#include "zeli/dataset/message_parts.h"

namespace zeli::delimited {

namespace {

// Bytes of a field quoted in a message.
constexpr size_t kExcerptBytes = 24;

const char* const kMissingHint = "Missing values are refused unless told otherwise.";
const char* const kActivityNeededHint = "Every compound needs its activity: give it, or delete the record.";

// Both policies are offered only where either one clears the error, which is so for a descriptor.
// A missing activity gets DropRows alone, from MissingHint.
std::vector<Remedy> MissingRemedies() {
  return {Remedy::Missing(MissingValues::DropColumns, "leaves out each descriptor column with one"),
          Remedy::Missing(MissingValues::DropRows, "leaves out each compound with one")};
}

// How the hint and its remedies for one field come back.
struct Advice {
  std::string hint;
  // Empty by default, so that a hint alone makes a whole Advice, as `advice = {kQuoteHint}` does.
  std::vector<Remedy> remedies = {};
};
const char* const kQuoteHint =
    "A field in double quotes ends at its closing quote; a quote inside it is written twice (\"\").";

// True only when the scan is Ok and stops exactly at the end of `text`, so a number with anything
// behind it is refused although its scan may be Ok. `scanOut` receives the status in either case,
// which lets a caller tell why the text failed. The value itself is thrown away.
bool WholeNumber(std::string_view text, NumberScan* scanOut = nullptr) {
  float value = 0.0f;
  const char* stop = nullptr;
  const NumberScan scan = ScanNumber(text.data(), text.data() + text.size(), value, stop);
  if (scanOut != nullptr) *scanOut = scan;
  return scan == NumberScan::Ok && stop == text.data() + text.size();
}

// The thousands separator of a number written with one, such as 1,234.5 or 1.234,5 or 1,234,567:
// groups of three digits behind one separator, then perhaps the other mark and decimals. Nothing
// when the text could as well be one decimal number (1,234 or 1.234).
std::optional<char> ThousandsSeparator(std::string_view text) {
  // A sign would count as a non-digit and leave no leading group. The view is a copy, so the
  // caller's text keeps its sign.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  // Length of the run of digits that starts at `from`; 0 when `from` is the end of the text, so
  // asking just behind a trailing separator is within bounds.
  const auto digits = [&](size_t from) {
    size_t to = from;
    while (to < text.size() && text[to] >= '0' && text[to] <= '9') ++to;
    return to - from;
  };
  const size_t lead = digits(0);
  // The first group has one to three digits: 1234,567 has a lead of 4 and is not grouped. The test
  // against the size must come before `text[lead]` is read, as plain digits leave no byte there.
  if (lead == 0 || lead > 3 || lead == text.size()) return std::nullopt;
  const char separator = text[lead];
  if (separator != ',' && separator != '.') return std::nullopt;
  size_t at = lead;
  int groups = 0;
  // `at` stands on a separator at the start of each pass, and a pass steps over it and its three
  // digits. In 1,234,567 it goes from 1 to 5 to 9, the end, with two groups. In 1,2345 the run is
  // four digits long, so no group is counted.
  while (at < text.size() && text[at] == separator && digits(at + 1) == 3) {
    at += 4;
    ++groups;
  }
  if (groups == 0) return std::nullopt;
  bool decimals = false;
  const char mark = separator == ',' ? '.' : ',';
  // The other mark may follow once, with its digits. In 1,234.5 the groups end at 5, where '.'
  // stands, and 1 + 1 moves `at` to 7, the end of the text.
  if (at < text.size() && text[at] == mark) {
    at += 1 + digits(at + 1);
    decimals = true;
  }
  // Anything left over means the text is not a grouped number. One group without decimals is
  // ambiguous, so 1,234 gives nothing here and NotANumberHint goes on to treat its ',' as a
  // possible decimal mark; two groups, or one with decimals, can't be a single decimal number.
  if (at != text.size() || (groups == 1 && !decimals)) return std::nullopt;
  return separator;
}

// Why `text` is no number, for a field of the activity or a descriptor.
Advice NotANumberHint(const MessageContext& context, int64_t column, std::string_view text) {
  // An unset option counts as no decimal comma here, so this is true only where the option was set
  // to true.
  const bool commaMark = context.options.decimalComma.value_or(false);
  // Grouped numbers must be caught before the ',' is tried as a decimal mark: 1,234.5 would become
  // 1.234.5 there, which is no number, and the reader would get a less fitting hint.
  if (const std::optional<char> separator = ThousandsSeparator(text)) {
    // No setting reads thousands separators: a '.' between groups would be a decimal point to any
    // reader that did not know, and the file's other numbers may not hold one to tell by.
    return {"The number is written with '" + std::string(1, *separator) +
            "' as a thousands separator, which zeli does not read; save column " +
            (context.names[column].empty() ? std::to_string(column + 1) : ShownName(context.names[column])) +
            " without thousands separators (in a spreadsheet: format the cells as numbers without a 1000 "
            "separator) and read the file again."};
  }
  // The next checks ask whether the text would be a number if its ',' were a '.'. With exactly one
  // ',', 1,5 becomes 1.5 and passes, while a word with a comma in it does not.
  const size_t commas = static_cast<size_t>(std::count(text.begin(), text.end(), ','));
  std::string pointed(text);
  std::replace(pointed.begin(), pointed.end(), ',', '.');
  if (!commaMark && commas == 1 && WholeNumber(pointed)) {
    // Three digits behind the ',' leave the meaning open: for 1,234 this is 5 - 1 - 1 = 3, and the
    // hint mentions thousands too. For 1,25 it is 2, and only the decimal reading is named.
    const size_t after = text.size() - text.find(',') - 1;
    const std::string orThousands =
        after == 3 && text.find('.') == std::string_view::npos
            ? " (unless it separates thousands: then save the column without thousands separators)"
            : "";
    // No remedy is given here: with decimal commas switched on, the earlier numbers written with
    // '.' would be refused in turn, as a '.' can't stand in a number then.
    if (context.decidedMark == '.') {
      return {"',' stands for the decimal point here, but the numbers before this one use '.', and one file "
              "uses one mark; write every number with the same mark and read the file again."};
    }
    if (context.delimiter == ',') {
      // The same ',' can't both split fields and mark decimals, so no setting reads this file.
      return {"',' stands for the decimal point here" + orThousands +
              ", but ',' also splits the fields; save the file with ';' as its delimiter, as spreadsheets do "
              "where ',' is the decimal mark, and read it again."};
    }
    // The one case where the setting alone can help: no '.' was decided on by earlier numbers, and
    // ',' does not split the fields.
    return {"',' stands for the decimal point here" + orThousands,
            {Remedy::DecimalComma(true, "reads ',' as the decimal mark")}};
  }
  if (text.find('.') != std::string_view::npos && text.find(',') == std::string_view::npos &&
      context.delimiter != ',' && !context.options.decimalComma.has_value()) {
    return {"The numbers before this one use ',' as the decimal mark, and one file uses one mark (a '.' may be a "
            "thousands separator there)."};
  }
  // This has to come before the text is scanned with its commas replaced. In `pointed` an original
  // '.' looks the same as a replaced ',', so 1.5 would scan as a whole number and the real reason
  // would be lost.
  if (commaMark && text.find('.') != std::string_view::npos) {
    return {"With decimal commas the decimal mark is ',', and a '.' can't stand in a number (as a thousands "
            "separator it would be misread)."};
  }
  // Scans the text as the options have it read: with decimal commas the replaced copy, otherwise
  // the text itself. `pointed` must outlive this view, which it does as a local of the whole
  // function.
  const std::string_view read = commaMark ? std::string_view(pointed) : text;
  NumberScan scan = NumberScan::Ok;
  // WholeNumber stands first in the condition because it fills `scan`, which the check for
  // NotANumber below relies on as well.
  if (!WholeNumber(read, &scan) && scan == NumberScan::MissingExponentDigits) {
    return {"An exponent needs at least one digit after 'e' or 'E' and its sign, as in 1e-5."};
  }
  if (scan == NumberScan::NotANumber) {
    // The role decides what is offered: a compound can't do without its activity, so the way out
    // is another activity column, while a descriptor column can simply be left out.
    const bool activity = context.columns.roles[column] == Role::kActivity;
    Advice advice = activity ? Advice{"The activity column holds a number for every compound.",
                                      {Remedy::Plain(Setting::kActivity, "chooses another column")}}
                             : Advice{"A descriptor column holds numbers only.",
                                      {ColumnRemedy(Setting::kExclude, context.names, column, "leaves this column out")}};
    // Text that a program writes where it computed nothing ("Error", "#REF!", "n.d.") reads as a
    // missing value once it is named as one, and then goes as the policy says: the remedy names
    // the policy too where the one given refuses missing values, so that taking it clears the field.
    // For the activity only where compounds with missing values are dropped already: else a word
    // in the activity column ("high") is far likelier a wrong column than a mark.
    constexpr size_t kLongestMark = 64;
    const bool markable = !activity || context.options.missing == MissingValues::DropRows;
    // Only a short text on one line is offered as a mark for missing values. A field in quotes may
    // span lines, and one that runs on to the end of the file can be very long.
    if (markable && text.size() <= kLongestMark && text.find('\n') == std::string_view::npos) {
      Remedy mark = Remedy::MissingMark(std::string(text), "");
      // Error stands here for no change of policy, and is replaced below where the options given
      // would still refuse the value once it is marked.
      mark.missing = MissingValues::Error;
      if (activity) {
        if (context.options.missing != MissingValues::DropRows) mark.missing = MissingValues::DropRows;
        mark.effect = "reads it as a missing activity, and leaves out each compound without one";
      } else {
        // For a descriptor under the Error policy the remedy also switches to DropColumns, and the
        // effect speaks of columns. Under DropColumns the policy stays as it is and the effect is
        // the same; under DropRows it stays too, and the effect speaks of compounds.
        if (context.options.missing == MissingValues::Error) mark.missing = MissingValues::DropColumns;
        mark.effect = mark.missing == MissingValues::DropColumns || context.options.missing == MissingValues::DropColumns
                          ? "reads it as a missing value, and leaves out each descriptor column with one"
                          : "reads it as a missing value, and leaves out each compound with one";
      }
      advice.remedies.push_back(std::move(mark));
    }
    return advice;
  }
  // What is left is text whose scan gave neither of the two statuses above, such as a number that
  // ends before the field does.
  return {"A field holds one number and nothing else, blanks around it aside."};
}

// Said of a missing value where a number is needed.
Advice MissingHint(const MessageContext& context, int64_t column, FieldProblem problem) {
  // Asked first, so that an activity never gets the advice for descriptors: leaving out its
  // column, or dropping columns with missing values, would not supply the activity.
  if (context.columns.roles[column] == Role::kActivity) {
    // Dropping rows is the one policy that takes a compound without its activity out.
    return {kActivityNeededHint,
            {Remedy::Missing(MissingValues::DropRows, context.options.missing == MissingValues::DropColumns
                                                          ? "leaves out each compound with a missing value instead "
                                                            "of the descriptor columns"
                                                          : "leaves out each compound with a missing value")}};
  }
  // Recognizes a header such as id;act;x; whose last ';' opens a fourth, unnamed column. `column`
  // counts from 0, so here it is 3 and 3 + 1 equals the 4 names.
  const bool lastUnnamed = context.names[column].empty() && column + 1 == static_cast<int64_t>(context.names.size());
  // A field that holds a mark for a missing value was written on purpose, so only a truly empty
  // one counts as the result of a trailing delimiter. Without a header the names say nothing about
  // it either.
  if (problem == FieldProblem::kEmpty && lastUnnamed && context.options.header) {
    return {"The last column has no name in the header and is empty here, as a delimiter at the end of each "
            "line makes it.",
            {ColumnRemedy(Setting::kExclude, context.names, column, "leaves it out")}};
  }
  return {kMissingHint, MissingRemedies()};
}

// Builds an error that points into the file. `line` and `field` count from 1, and callers pass 0
// as the field when the whole line is meant. Remedies start out empty; a caller that has some adds
// them to the result.
DataSetError Error(const std::string& fileName, int64_t line, int64_t field, std::string column, std::string found,
                   std::string expected, std::string hint) {
  return {.file = fileName,
          .line = line,
          .field = field,
          .column = std::move(column),
          .found = std::move(found),
          .expected = std::move(expected),
          .hint = std::move(hint),
          .statement = {},
          .remedies = {}};
}

// Builds an error about the file as a whole: one sentence in `statement`, with line and field 0
// and the found, expected and hint parts empty.
DataSetError Statement(const std::string& fileName, std::string statement) {
  return {.file = fileName, .line = 0, .field = 0, .column = {}, .found = {}, .expected = {}, .hint = {},
          .statement = std::move(statement), .remedies = {}};
}

}  // namespace

// `column` counts from 0 and must be a valid index into both the roles and the names of `context`;
// the error shows it plus 1. `text` is the field's content, except for kTextAfterQuote, where it
// is what follows the closing quote. The wording starts from defaults for the role, and each case
// replaces only what differs.
DataSetError FieldError(const MessageContext& context, int64_t line, int64_t column, FieldProblem problem,
                        std::string_view text) {
  const Role role = context.columns.roles[column];
  std::string found = QuoteVisible(text, kExcerptBytes);
  std::string expected = role == Role::kId ? "a compound id" : "a number";
  Advice advice;
  switch (problem) {
    case FieldProblem::kEmpty:
      found = "an empty field";
      // An empty field has nothing to quote, so only its `found` differs; the advice is the same
      // path as for a marked value. MissingHint still receives `problem` and tells the two apart.
      [[fallthrough]];
    case FieldProblem::kMarkedMissing:
      advice = role == Role::kId ? Advice{"Every compound needs an id.",
                                          {Remedy::Plain(Setting::kId, "chooses another column")}}
                                 : MissingHint(context, column, problem);
      break;
    case FieldProblem::kNotANumber:
      advice = NotANumberHint(context, column, text);
      break;
    case FieldProblem::kOutOfRange:
      expected = "a number within the single-precision range";
      advice = {"Numbers may not exceed about 3.4e38 in magnitude (the single-precision limit)."};
      break;
    case FieldProblem::kTextAfterQuote:
      found += " after the closing quote";
      expected = ShownDelimiter(context.delimiter) + " or the end of the line";
      advice = {kQuoteHint};
      break;
    case FieldProblem::kNotCounting:
      // The expected value is the base plus the number of earlier records: with a base of 0, the
      // third record should hold 0 + 2 = 2.
      expected = std::to_string(static_cast<int64_t>(context.columns.rowIndexBase)) +
                 " plus the records before this one, as a row index counts";
      advice = {"Column 1 has no name and counts the records from line " + std::to_string(context.firstLine) +
                    ", as a data frame's index does, so it was taken as a row index; one that stops counting may "
                    "be a descriptor or ids instead.",
                {ColumnRemedy(Setting::kExclude, context.names, column, "leaves it out"),
                 ColumnRemedy(Setting::kId, context.names, column, "takes it as the ids")}};
      break;
    // The first record made this a text column, so the number here is only the symptom. The
    // message names both lines, since the wrong field may be the one in the first record.
    case FieldProblem::kNumberAmongText:
      expected = "text, as on line " + std::to_string(context.firstLine);
      advice = {"The column holds text on line " + std::to_string(context.firstLine) +
                    ", the first record, so it was taken as no descriptor; if it is one, that field is the error.",
                {ColumnRemedy(Setting::kExclude, context.names, column, "leaves it out whatever it holds")}};
      break;
  }
  DataSetError error = Error(context.fileName, line, column + 1, ShownName(context.names[column]), std::move(found),
                             std::move(expected), std::move(advice.hint));
  error.remedies = std::move(advice.remedies);
  return error;
}

// The counterpart of FieldError for text behind a closing quote in the header itself. It needs no
// MessageContext, and leaves the column's name empty.
DataSetError HeaderFieldError(const std::string& fileName, int64_t line, int64_t column, char delimiter,
                              std::string_view after) {
  return Error(fileName, line, column + 1, {}, QuoteVisible(after, kExcerptBytes) + " after the closing quote",
               ShownDelimiter(delimiter) + " or the end of the line", kQuoteHint);
}

// A line with the wrong number of fields, so the error points at no single field. The hint is
// chosen from the count: with 4 columns, 5 fields of which the last is empty mean a trailing
// delimiter, 5 filled ones a delimiter inside an unquoted field, 1 a wrong delimiter, and 3 a
// field left out.
DataSetError FieldCountError(const MessageContext& context, int64_t line, int64_t fields, bool lastFieldEmpty) {
  const int64_t columns = static_cast<int64_t>(context.names.size());
  const std::string delimiter = ShownDelimiter(context.delimiter);
  std::string hint;
  // Must be tested before the general case of too many fields, which is true of columns + 1 as
  // well and would blame a field without quotes.
  if (fields == columns + 1 && lastFieldEmpty) {
    hint = "The record ends with a delimiter after its last field (a trailing delimiter); remove it, or name "
           "the extra column in the header.";
  } else if (fields > columns) {
    hint = "A field that holds " + delimiter + " must stand in double quotes" +
           (context.delimiter == ',' ? "; numbers with a decimal comma need another delimiter, such as ';'." : ".");
  } else if (fields == 1) {
    hint = "The record holds no " + delimiter + " at all: check the delimiter.";
  } else {
    hint = "Every record holds a field for each of the header's " + std::to_string(columns) +
           " columns, empty ones included.";
  }
  return Error(context.fileName, line, 0, {}, Plural(fields, "field", "fields"),
               std::to_string(columns) + " as in the header", std::move(hint));
}

// Given for a line such as ;;; where no field holds text. The field is 0, as the line as a whole
// is at fault.
DataSetError OnlyEmptyFieldsError(const MessageContext& context, int64_t line) {
  return Error(context.fileName, line, 0, {}, "only empty fields", "a compound's id and activity",
               "A line of delimiters alone is how spreadsheets write an empty row; delete it.");
}

DataSetError UnclosedQuoteError(const std::string& fileName, const TextList& names, int64_t line,
                                int64_t column) {
  // The names may not reach this column, for example when the quote opens in a field beyond the
  // last name; the error then goes without a name and shows only the column's number.
  const std::string name = column < static_cast<int64_t>(names.size()) ? ShownName(names[column]) : std::string();
  return Error(fileName, line, column + 1, name, "the end of the file", "a closing double quote",
               "The double quote that opens this field is never closed, so the rest of the file reads as part "
               "of it; a quote inside a quoted field is written twice (\"\").");
}

DataSetError EmptyFileError(const std::string& fileName) {
  return Error(fileName, 1, 0, {}, "the end of the file", "a header line and then the records", "The file is empty.");
}

DataSetError EmptyHeaderError(const std::string& fileName, int64_t line) {
  return Error(fileName, line, 0, {}, "an empty line", "the header, the names of the columns",
               line == 1 ? "Line 1 is always the header; delete the blank lines before it."
                         : "The header follows the comment lines at once; delete the blank lines before it.");
}

// A first line of numbers is reported rather than taken as names, and the remedy lets the user say
// that it is a record.
DataSetError NumbersForHeaderError(const std::string& fileName, int64_t line) {
  const std::string which = "line " + std::to_string(line);
  DataSetError error =
      Error(fileName, line, 0, {}, "numbers only", "the header, the names of the columns",
            "L" + which.substr(1) + " looks like a record of a file written without a header line (as numpy.savetxt "
            "writes one); reading it as names would lose that compound.");
  error.remedies.push_back(
      Remedy::Plain(Setting::kNoHeader, "reads " + which + " as a record, and columns are then chosen by position"));
  return error;
}

DataSetError NoRecordsError(const std::string& fileName, int64_t line) {
  return Error(fileName, line, 0, {}, "the end of the file", "a record after the header",
               "The file holds no records after the header.");
}

// Without a line feed the header never ends, so this problem shows as a header line that swallows
// the whole file.
DataSetError CarriageReturnLineEndsError(const std::string& fileName, int64_t line) {
  return Error(fileName, line, 0, {}, "a carriage return alone", "a line feed (LF or CR LF) to end the header line",
               "The file's lines end in a carriage return alone (old Mac line ends), so the whole file reads as "
               "its header line; save it with Windows (CR LF) or Unix (LF) line ends.");
}

// The limit is a parameter, not the constant, so that the message names the one in force when a
// caller of ReadDelimitedInBlocks sets a lower one.
DataSetError TooManyCompoundsError(const std::string& fileName, int64_t line, int64_t mostCompounds) {
  const std::string most = std::to_string(mostCompounds);
  return Error(fileName, line, 0, {}, "more than " + most + " compounds", "at most " + most,
               "zeli takes at most " + most + " compounds, so that the class counts stay exact.");
}

// The limit shown is two above that for descriptors, which leaves room for a compound's id and
// activity beside them.
DataSetError TooManyColumnsError(const std::string& fileName, int64_t columns) {
  return Statement(fileName, "its header holds " + std::to_string(columns) + " columns; at most " +
                                 std::to_string(kMaxDescriptorCount + 2) + " can be read.");
}

// Offers DropColumns because dropping rows is what emptied the data set: when every record misses
// some value, only leaving out columns can keep compounds.
DataSetError NoCompoundLeftError(const std::string& fileName, int64_t records) {
  const std::string which = records == 1 ? "its one record has" : "every one of its " + std::to_string(records) +
                                                                       " records has";
  DataSetError error = Statement(fileName, which + " a missing value, so dropping those records leaves no "
                                                    "compound.");
  error.remedies.push_back(Remedy::Missing(MissingValues::DropColumns, "drops the columns with missing values instead"));
  return error;
}

// Explains why no descriptor is left, from two sources: the columns dropped for missing values and
// those in `layout.leftOut`. With 2 dropped and one left out, the statement reads "...: 2 dropped
// for missing values; left out column 1 ...". Without dropped columns the list follows the colon
// directly.
DataSetError NoDescriptorsError(const std::string& fileName, const DataSetLayout& layout, size_t droppedColumns) {
  constexpr size_t kMostNamed = 8;
  std::string why;
  // Names at most the first 8 columns; with 11 left out, ", and 3 more" follows. This keeps the
  // message short for a wide file.
  for (size_t k = 0; k < layout.leftOut.size() && k < kMostNamed; ++k) {
    const ColumnUse& use = layout.leftOut[k];
    why += (k == 0 ? "" : ", ") + std::string("column ") + std::to_string(use.column + 1) +
           (use.name.empty() ? "" : " (" + QuoteVisible(use.name, 40) + ")") + ": " + ColumnReasonName(use.reason);
  }
  if (layout.leftOut.size() > kMostNamed) why += ", and " + std::to_string(layout.leftOut.size() - kMostNamed) + " more";
  std::string statement = "no column is left as a descriptor";
  if (droppedColumns > 0) statement += ": " + std::to_string(droppedColumns) + " dropped for missing values";
  if (!why.empty()) statement += (droppedColumns > 0 ? "; left out " : ": left out ") + why;
  DataSetError error = Statement(fileName, statement + ". The index needs at least one descriptor.");
  // Goes through all columns left out, not just those named above, and stops at three remedies.
  // Columns left out by the user's choice, for holding text or as a row index are passed over, as
  // keeping them as descriptors is no sensible offer.
  for (const ColumnUse& use : layout.leftOut) {
    if (error.remedies.size() == 3) break;
    if (use.reason != ColumnReason::kGiven && use.reason != ColumnReason::kTextColumn && use.reason != ColumnReason::kRowIndex) {
      error.remedies.push_back(Remedy::Column(Setting::kDescriptor, use.column, use.name, "keeps it as a descriptor"));
    }
  }
  return error;
}

// Points at the comment's line, not at the header's, since the comment is what has to be changed.
// `fields` is the count the comment shares with line `headerLine`, and the excerpt is twice as
// long as usual, 48 bytes, to show several names.
DataSetError CommentedHeaderError(const std::string& fileName, int64_t commentLine, std::string_view comment,
                                  int64_t headerLine, int64_t fields) {
  return Error(fileName, commentLine, 0, {},
               "the comment " + QuoteVisible(comment, 2 * kExcerptBytes) + " of " + Plural(fields, "field", "fields"),
               "a comment that is not the header",
               "Lines that start with '#' above the header are skipped as comments, but this one holds as many "
               "fields as line " + std::to_string(headerLine) + ", which holds numbers as a record does: it may be "
               "the header written behind '#' (as numpy.savetxt writes one). Delete the '#' if it is the header, "
               "or the line if it is not.");
}

// `line` is the suspected second header row and `nextLine` the one whose numbers give it away.
// `examples` are quoted from the row so that a user can judge whether it is units or a real
// compound before taking the remedy.
DataSetError UnitsRowError(const std::string& fileName, int64_t line, int64_t nextLine,
                           const std::vector<std::string>& examples) {
  std::string shown;
  for (const std::string& example : examples) shown += (shown.empty() ? "" : ", ") + QuoteVisible(example, kExcerptBytes);
  DataSetError error =
      Error(fileName, line, 0, {}, "text in every field (" + shown + "), and numbers in those columns on line " +
                                       std::to_string(nextLine),
            "a record: a compound's id, activity and descriptors",
            "The line under the header reads as a second header row, of units or descriptions, not as a compound.");
  error.remedies.push_back(Remedy::Plain(Setting::kUnitsRow, "skips it as the header's second row"));
  return error;
}

namespace {
constexpr size_t kSummaryWordsShown = 4;
}  // namespace

DataSetError SummaryRowsError(const MessageContext& context, int64_t blankLine, int64_t firstLine, int64_t lastLine,
                              const std::vector<std::string>& words) {
  std::string shown;
  for (size_t k = 0; k < words.size() && k < kSummaryWordsShown; ++k) {
    shown += (k == 0 ? "" : ", ") + QuoteVisible(words[k], kExcerptBytes);
  }
  if (words.size() > kSummaryWordsShown) shown += ", ...";
  const std::string lines = firstLine == lastLine ? "line " + std::to_string(firstLine)
                                                  : "lines " + std::to_string(firstLine) + "-" + std::to_string(lastLine);
  return Error(context.fileName, firstLine, 1, ShownName(context.names[0]),
               std::string(words.size() == 1 ? "a record" : "records") + " after the blank line at line " +
                   std::to_string(blankLine) + " that look like a summary (" + shown + ")",
               "compounds",
               "Rows that sum up the columns (mean, standard deviation, ...) under a blank line are not compounds; "
               "delete " + lines + " and read the file again.");
}

// Needs an id column: `columns.id` is used as an index into the names without a check. The hint
// leaves both readings open, a summary row or a compound with a text id, and gives the step for
// each.
DataSetError TextIdAfterBlankLineError(const MessageContext& context, int64_t line, int64_t blankLine,
                                       std::string_view id) {
  const int64_t column = context.columns.id;
  return Error(context.fileName, line, column + 1, ShownName(context.names[column]),
               QuoteVisible(id, kExcerptBytes) + " after the blank line at line " + std::to_string(blankLine),
               "a number, as every id above the blank line",
               "Text under a blank line in a column of number ids often sums up the table rather than naming a "
               "compound; delete the records under line " + std::to_string(blankLine) +
                   " if they are no compounds, or the blank line if they are.");
}


// Counts one problem in a column, making room for columns not seen before. `firstLine` is the line
// of the first call for that pair, so it is the topmost line only if problems are counted in file
// order.
void ErrorTally::Count(int64_t column, FieldProblem problem, int64_t line) {
  if (static_cast<size_t>(column) >= columns_.size()) columns_.resize(static_cast<size_t>(column) + 1);
  // Taken after the resize, which may move the elements and would leave an earlier reference
  // dangling.
  Counts& counts = columns_[column][static_cast<size_t>(problem)];
  // The old count is compared, so the line is stored only when it was 0, and later calls leave it
  // alone.
  if (counts.count++ == 0) counts.firstLine = line;
  ++total_;
}

// The same for problems of a whole record, which belong to no column; both overloads add to the
// same total.
void ErrorTally::Count(RecordProblem problem, int64_t line) {
  Counts& counts = records_[static_cast<size_t>(problem)];
  if (counts.count++ == 0) counts.firstLine = line;
  ++total_;
}

namespace {

// "not a number in 3 of 1017 records (first on line 7)", "empty in all 1017 records"
std::string CountShown(const char* what, int64_t count, int64_t firstLine, int64_t records) {
  if (count == records) return std::string(what) + " in all " + Plural(records, "record", "records");
  std::string text = std::string(what) + " in " + std::to_string(count) + " of " + Plural(records, "record", "records");
  return text + (count == 1 ? " (line " : " (first on line ") + std::to_string(firstLine) + ")";
}

// Indexed by the numeric value of FieldProblem, so the words must stand in the order of its
// enumerators. A new problem needs its word here too: a missing entry would be a null pointer,
// from which CountShown can't make a string.
constexpr const char* kFieldProblemWords[kFieldProblems] = {
    "empty", "marked missing", "not a number", "beyond the single-precision range", "text after a closing quote",
    "not counting the records", "a number among text"};
// Indexed by the value of RecordProblem, under the same rule of order and completeness.
constexpr const char* kRecordProblemWords[kRecordProblems] = {"a wrong number of fields", "only empty fields",
                                                               "a summary's row after a blank line",
                                                               "a text id after a blank line"};

}  // namespace

// Words the tally as a heading, one line for each column with problems up to kMostListedErrors, a
// line for the columns beyond that, and then the problems of whole records. Fewer than two errors
// give no lines, as a lone error needs no summary. `records` is the total that the counts are set
// against.
std::vector<std::string> ErrorTally::Summary(const TextList& names, int64_t records,
                                             int64_t allErrors) const {
  std::vector<std::string> lines;
  if (allErrors < 2) return lines;
  // The heading, as the strict reader words it: FormatDataSetErrors shows it as a line of its own.
  lines.push_back(ByColumnHeading(allErrors, static_cast<int64_t>(kMostListedErrors)));
  size_t columnsWithErrors = 0;
  for (size_t column = 0; column < columns_.size(); ++column) {
    std::string parts;
    for (size_t problem = 0; problem < kFieldProblems; ++problem) {
      const Counts& counts = columns_[column][problem];
      if (counts.count == 0) continue;
      if (!parts.empty()) parts += ", ";
      parts += CountShown(kFieldProblemWords[problem], counts.count, counts.firstLine, records);
    }
    if (parts.empty()) continue;
    // Goes on instead of stopping, so that the columns past the limit are still counted for the
    // closing line.
    if (++columnsWithErrors > kMostListedErrors) continue;
    // The tally grows to whatever column was counted, which may lie beyond the names, so the index
    // is checked first. A column without a name is shown by its number, counted from 1.
    const std::string label = column < names.size() && !names[column].empty() ? ShownName(names[column])
                                                                               : std::to_string(column + 1);
    lines.push_back("column " + label + ": " + parts);
  }
  if (columnsWithErrors > kMostListedErrors) {
    lines.push_back(MoreColumns(static_cast<int64_t>(columnsWithErrors - kMostListedErrors)));
  }
  // These lines come after the limit on columns and are not cut by it, as there are at most
  // kRecordProblems of them.
  for (size_t problem = 0; problem < kRecordProblems; ++problem) {
    const Counts& counts = records_[problem];
    if (counts.count > 0) {
      lines.push_back("whole records: " +
                      CountShown(kRecordProblemWords[problem], counts.count, counts.firstLine, records));
    }
  }
  return lines;
}

}  // namespace zeli::delimited
