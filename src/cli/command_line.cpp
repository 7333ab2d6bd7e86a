/*
 * Takes one command line from its arguments to an exit status, with results on standard output and
 * notes and failures on standard error. ParseArguments settles what the arguments alone can settle
 * and throws UsageError otherwise. Run then loads the data set, checks the counts, places the
 * compounds once, refuses overflowed distances, and only then asks for findings, rows and results,
 * since those need the placement. Remedies arrive from the core as data; RemedyArguments turns
 * them into options for both the sentences and the JSON, so the two agree.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/json_output.h"
#include "console/overflow_words.h"
#include "console/progress.h"
#include "console/report_place.h"
#include "console/warnings.h"
#include "zeli/base/file_path.h"
#include "zeli/base/visible_text.h"
#include "zeli/version.h"
#include "zeli/zeli.h"

namespace zeli {

namespace {

constexpr const char* kUsage = "usage: zeli FILE -t T [-t T ...] | --sweep [options]   (zeli --help for all options)";
constexpr size_t kShownBytes = 256;  // of a name or value, in a message

// What the arguments ask for, before the file is looked at.
struct Request {
  std::string file;
  // Empty exactly when `sweep` is set: ParseArguments refuses a command line with both or with
  // neither.
  std::vector<float> thresholds;  // ascending, each once
  bool sweep = false;
  DelimitedOptions reading;
  // Expected counts, compared with the file only once it is read; without a value nothing is
  // compared.
  std::optional<int64_t> compounds;
  std::optional<int64_t> descriptors;
  bool json = false;
  // "-" stands for standard output. A value is let through only with one distinct threshold and no
  // sweep, and Run relies on that when it takes the single result for the report.
  std::optional<std::string> output;
  IdText idText = IdText::kSpreadsheetSafe;
  int threads = 0;
  // Silences the notes, the warnings and the progress bar; failures are still written.
  bool quiet = false;
  Scaling scaling = Scaling::kNone;
  Significance significance;
};

// A usage error: what was wrong, and where to look.
struct UsageError {
  // Without the leading "zeli: ", which ReportUsageError adds. The messages made here for
  // WriteFailure carry that prefix themselves.
  std::string message;
};

// Status 2 covers both arguments that can't be parsed and a setting that the reading refused,
// because in both cases the remedy is another command line.
int ReportUsageError(const std::string& message) {
  std::cerr << "zeli: " << message << "\n" << kUsage << std::endl;
  return 2;
}

// One word for a POSIX shell: as it is when it needs no quotes, else in single quotes.
std::string ShellWord(const std::string& word) {
  // A list of what may stand bare, so a character not thought of gets quotes rather than reaching
  // the shell with a meaning of its own. The empty word needs them too: unquoted, it would vanish
  // from the command.
  const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789-_.,/:+=@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
  // escaped quote and opens them again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// These spellings have to match the options that ParseArguments registers, since a user or a
// script types them back. A Setting without a case gives an empty string.
const char* OptionOf(Setting setting) {
  switch (setting) {
    case Setting::kId: return "--id";
    case Setting::kActivity: return "--activity";
    case Setting::kExclude: return "--exclude";
    case Setting::kDelimiter: return "--delimiter";
    case Setting::kDecimalComma: return "--decimal-comma";
    case Setting::kMissing: return "--missing";
    case Setting::kNoHeader: return "--no-header";
    case Setting::kDescriptor: return "--descriptor";
    case Setting::kUnitsRow: return "--units-row";
    case Setting::kMissingMark: return "--na";
    case Setting::kScale: return "--scale";
  }
  return "";
}

// The column as this command line names it: its header name where that is plain to type and can't
// be read as a position, else its position.
std::string ColumnArgument(const Remedy& remedy) {
  // A negative column means the remedy names no particular one, so the user gets a placeholder to
  // fill in.
  if (remedy.column < 0) return "COLUMN";
  const std::string& name = remedy.columnName;
  // Blanks and other punctuation make a name untypable, as do more than 40 bytes. A column "log P"
  // at 0-based place 3 is therefore offered as 4, its 1-based position.
  const bool typable = !name.empty() && name.size() <= 40 &&
                       name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") ==
                           std::string::npos;
  if (!typable) return std::to_string(remedy.column + 1);
  // Digits count as typable, so a header named 7 also gets here. It can't be returned bare, as 7
  // alone would be read as the seventh column.
  return ColumnChoiceText(ColumnChoice::Named(name));
}

// A remedy as the arguments that apply it: {"--exclude", "smiles"}, {"--missing", "drop-rows"}.
std::vector<std::string> RemedyArguments(const Remedy& remedy) {
  // The arguments are kept apart and unquoted, so that a script can pass them to a process without
  // a shell; OptionWords does the quoting for people.
  const std::string option = OptionOf(remedy.setting);
  switch (remedy.setting) {
    case Setting::kId:
    case Setting::kActivity:
    case Setting::kExclude:
    case Setting::kDescriptor: return {option, ColumnArgument(remedy)};
    case Setting::kDelimiter: return {option, DelimiterName(remedy.delimiter)};
    // The option is a flag with no form that turns it off, so a remedy without decimal commas has
    // no arguments at all.
    case Setting::kDecimalComma: return remedy.decimalComma ? std::vector<std::string>{option} : std::vector<std::string>{};
    case Setting::kMissing: return {option, MissingValuesName(remedy.missing)};
    case Setting::kNoHeader: return {option};
    case Setting::kUnitsRow: return {option};
    case Setting::kScale: return {option, "standard"};
    // A mark of -9, for instance, becomes the one argument --na=-9, since a separate -9 could be
    // taken for an option.
    case Setting::kMissingMark: {
      // The mark as one argument; a mark that looks like an option is given after '='.
      std::vector<std::string> arguments = remedy.mark.starts_with("-") ? std::vector<std::string>{option + "=" + remedy.mark}
                                                                       : std::vector<std::string>{option, remedy.mark};
      // Naming the mark only makes its fields count as missing, and the default policy still
      // refuses missing values. A remedy that also drops them needs both options, as in {"--na",
      // "Error", "--missing", "drop-rows"}.
      if (remedy.missing != MissingValues::Error) {
        arguments.push_back(OptionOf(Setting::kMissing));
        arguments.push_back(MissingValuesName(remedy.missing));
      }
      return arguments;
    }
  }
  return {option};
}

// The same as a shell takes it: "--exclude smiles", "--delimiter ';'".
std::string OptionWords(const Remedy& remedy) {
  std::string words;
  for (const std::string& argument : RemedyArguments(remedy)) {
    words += (words.empty() ? "" : " ") + (argument.rfind("--", 0) == 0 ? argument : ShellWord(argument));
  }
  return words;
}

// Builds one sentence from the option, the text given, the problem and the remedies. The given
// text and the remedies are left out, with their separators, when they are empty.
std::string SettingErrorMessage(const SettingError& error) {
  std::string text = OptionOf(error.setting);
  if (!error.given.empty()) text += " " + QuoteVisible(error.given, kShownBytes);
  text += " " + error.problem;
  if (const std::string ways = RemediesSentence(error.remedies, OptionWords); !ways.empty()) text += ": " + ways;
  return text;
}

// A threshold as a script writes it: the whole text a number (blanks around it aside, as the
// dialogue takes them), '.' as the decimal mark.
float ParseThreshold(const std::string& given) {
  // A view to trim, while `given` stays whole so that the message quotes what was typed, blanks
  // included.
  std::string_view text = given;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The end also loses line ends, which a script's value may still carry from a text file: "6.5\r"
  // is read as 6.5.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  const ThresholdReading reading = ReadThreshold(text);
  if (reading) return reading.Value();
  throw UsageError{"the threshold " + QuoteVisible(given, kShownBytes) + " " + ThresholdProblemText(reading.Error())};
}

// Judges the text alone. Whether the file has such a column can't be known yet, as nothing has
// been read.
ColumnChoice ParseColumn(const char* option, const std::string& text) {
  if (std::optional<ColumnChoice> choice = ParseColumnChoice(text)) return *choice;
  throw UsageError{std::string(option) + " is empty; give a column's 1-based position or its header name"};
}

// A whole number in decimal digits alone, the whole text of it; nullopt for anything else (a sign,
// a fraction, a number beyond T).
template <typename Whole>
std::optional<Whole> ParseWhole(const std::string& text) {
  Whole value{};
  const char* end = text.data() + text.size();
  // from_chars would accept a minus sign for a signed type, so the first character has to be a
  // digit. The test for empty text comes first because front() needs a character.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const std::from_chars_result read = std::from_chars(text.data(), end, value);
  // The error code catches a number too large for the type; the end pointer catches text left
  // over, as in "1e3", where reading stops after the 1.
  if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
  return value;
}

Significance ParseSignificance(const std::optional<std::string>& permutations, const std::optional<std::string>& seed,
                               bool sweep) {
  Significance significance;
  if (permutations) {
    const std::optional<int64_t> count = ParseWhole<int64_t>(*permutations);
    // Only the upper bound is compared, since ParseWhole has already refused any sign.
    if (!count || *count > kMostPermutations) {
      throw UsageError{"--permutations takes a whole number from 0 (none) to " + std::to_string(kMostPermutations) +
                       ", not " + QuoteVisible(*permutations, kShownBytes)};
    }
    significance.permutations = *count;
  }
  if (seed) {
    // Every 64-bit value is a valid seed, so the type's own range is the only limit:
    // 18446744073709551616, one past the largest, comes back as nullopt.
    const std::optional<uint64_t> value = ParseWhole<uint64_t>(*seed);
    if (!value) {
      throw UsageError{"--seed takes a whole number from 0 to 18446744073709551615, not " +
                       QuoteVisible(*seed, kShownBytes)};
    }
    significance.seed = *value;
  }
  // The count decides, not the presence of the option: --permutations 0 goes with a sweep, and so
  // does a seed, as neither asks for a test.
  if (sweep && significance.permutations > 0) {
    throw UsageError{"--permutations is for thresholds chosen with -t T: a sweep gives each threshold's exact chance "
                     "level (Chance, ChanceSD) without them"};
  }
  return significance;
}

// The arguments as a Request. Throws UsageError, or CLI11's own errors for unknown options,
// missing values, --help and --version.
Request ParseArguments(CLI::App& app, int argc, char** argv) {
  // Options that need checking are first taken as text into these locals and turned into Request
  // fields after the parse, so that a message can quote what was given. `app` holds references to
  // them, so it must not parse again once this call has returned.
  Request request;
  std::vector<std::string> thresholdTexts;
  std::optional<std::string> id;
  std::optional<std::string> activity;
  std::vector<std::string> excluded;
  std::vector<std::string> confirmed;
  std::optional<std::string> delimiter;
  bool decimalComma = false;
  bool noHeader = false;
  bool unitsRow = false;
  std::vector<std::string> missingMarks;
  // The defaults are written as a user would type them: the help shows them, and they go through
  // the same parsing below as a given value.
  std::string missing = "error";
  std::string format = "csv";
  std::string scale = "none";
  std::optional<std::string> permutations;
  std::optional<std::string> seed;
  app.set_version_flag("--version", "zeli " + std::string(kVersion));
  app.add_option("FILE", request.file, "The data set: a header line, then a record per compound")->required();
  // An option bound to a vector would otherwise take every value that follows. With expected(1),
  // "-t 6.5 data.csv" leaves data.csv as FILE, and take_all gathers the values of a repeated
  // option instead of refusing it.
  app.add_option("-t,--threshold", thresholdTexts,
                 "An activity threshold (class H: activity >= T); repeat for several")
      ->expected(1)
      ->take_all();
  app.add_flag("--sweep", request.sweep, "Every distinct activity of the file as a threshold");
  app.add_option("--id", id,
                 "The id column: a 1-based position, or a header name (name:N for a name that is a number); "
                 "default: the column named as an id (CompNo, ID, Name, ...), else the first column of text, "
                 "else the first column when the activity follows it; otherwise compounds are numbered");
  app.add_option("--activity", activity,
                 "The activity column, as --id; default: the column named as an activity (pIC50, pKi, ...), "
                 "else the one right after an id in the first column");
  app.add_option("--exclude", excluded, "A column that is not a descriptor, as --id; repeatable")
      ->expected(1)
      ->take_all();
  app.add_option("--descriptor", confirmed,
                 "A column to keep as a descriptor whatever its name or values suggest, as --id; repeatable")
      ->expected(1)
      ->take_all();
  app.add_flag("--no-header", noHeader, "Line 1 is a record, not a header: columns are chosen by position");
  app.add_option("--compounds", request.compounds, "Check that the file holds this many compounds");
  app.add_option("--descriptors", request.descriptors, "Check that the file holds this many descriptors");
  app.add_option("--delimiter", delimiter,
                 "The field delimiter: ',', ';', tab or another character (default: what line 1 holds)");
  app.add_flag("--decimal-comma", decimalComma,
               "Numbers in the file are written 6,5 (default: recognised in ';' and tab files)");
  app.add_flag("--units-row", unitsRow,
               "The line under the header is its second row (units, descriptions): skipped");
  app.add_option("--missing", missing,
                 "Missing values (empty, NA, N/A, nan, inf, Infinity, null, None, ?, #N/A, #DIV/0!, #VALUE!, "
                 "#NUM!): error, drop-columns or drop-rows (which also drops compounds without an activity)")
      ->capture_default_str();
  app.add_option("--na", missingMarks, "One more text that marks a missing value, such as Error; repeatable")
      ->expected(1)
      ->take_all();
  app.add_option("--format", format, "Standard output as csv or json")->capture_default_str();
  app.add_option("-o,--output", request.output,
                 "Write the per-compound report for a single threshold to PATH ('-': standard output)");
  bool rawIds = false;
  app.add_flag("--raw-ids", rawIds,
               "Write ids into the -o report exactly as the file holds them (default: an id a spreadsheet would "
               "run as a formula, such as =1+1, gets a leading ')");
  app.add_option("--scale", scale,
                 "Put the descriptors on a common scale first: none, standard (each to mean 0 and standard "
                 "deviation 1) or range (each to 0 ... 1); constant descriptors are then left out")
      ->type_name("none|standard|range")
      ->capture_default_str();
  app.add_option("--permutations", permutations,
                 "Test each threshold's index against this many random relabellings (0: none, the default; "
                 "at most 1000000); not with --sweep")
      ->type_name("N");
  app.add_option("--seed", seed,
                 "The permutations' seed, a whole number (default: " + std::to_string(kDefaultPermutationSeed) +
                     "): the same seed gives the same p-value everywhere")
      ->type_name("S");
  app.add_option("--threads", request.threads, "Threads for the distances and permutations (default: every processor)");
  app.add_flag("-q,--quiet", request.quiet, "No progress bar, no note of the columns read and no warnings");
  // Fills everything bound above. It also throws for --help and --version, so the checks below are
  // reached only by a command line that asks for a run.
  app.parse(argc, argv);

  if (request.sweep && !thresholdTexts.empty()) {
    throw UsageError{"give thresholds (-t T) or --sweep, not both: a sweep takes every activity as a threshold"};
  }
  if (!request.sweep && thresholdTexts.empty()) throw UsageError{"give one or more thresholds (-t T) or --sweep"};
  for (const std::string& text : thresholdTexts) request.thresholds.push_back(ParseThreshold(text));
  std::sort(request.thresholds.begin(), request.thresholds.end());
  // Only equal neighbours are dropped, hence the sort before it. Values are compared as floats: -t
  // 7 -t 6.5 -t 7.0 leaves 6.5 and 7.
  request.thresholds.erase(std::unique(request.thresholds.begin(), request.thresholds.end()),
                           request.thresholds.end());
  // Counted after the duplicates are gone, so -t 6.5 -t 6.50 still makes a single threshold and
  // may have a report.
  if (request.output && (request.sweep || request.thresholds.size() != 1)) {
    throw UsageError{"-o writes the report of a single threshold"};
  }
  // Refused rather than ignored: the summary holds no ids, so the flag would change nothing
  // without -o.
  if (rawIds && !request.output) throw UsageError{"--raw-ids is for the report of -o; give -o PATH too"};
  if (rawIds) request.idText = IdText::kAsWritten;
  DelimitedOptions& reading = request.reading;
  // A choice that isn't given stays unset, which leaves the column for the reading to find.
  if (id) reading.id = ParseColumn("--id", *id);
  if (activity) reading.activity = ParseColumn("--activity", *activity);
  for (const std::string& text : excluded) reading.excluded.push_back(ParseColumn("--exclude", text));
  for (const std::string& text : confirmed) reading.descriptors.push_back(ParseColumn("--descriptor", text));
  reading.header = !noHeader;
  reading.unitsRow = unitsRow;
  for (std::string& mark : missingMarks) {
    // Fields are matched with the blanks around them trimmed: a mark with such blanks would match none.
    const size_t begin = mark.find_first_not_of(" \t");
    // Has to come before the next test, which uses `begin` as a position; a mark of blanks alone
    // has none.
    if (begin == std::string::npos) throw UsageError{"--na is empty; give the text that marks a missing value"};
    // For "Error " the last letter is at 4, and 4 + 1 differs from the size 6, so the blank at the
    // end is found.
    if (begin != 0 || mark.find_last_not_of(" \t") + 1 != mark.size()) {
      throw UsageError{"--na " + QuoteVisible(mark, kShownBytes) +
                       " has blanks around it, which fields are read without; give it without them"};
    }
    reading.missingMarks.push_back(std::move(mark));
  }
  if (delimiter) {
    reading.delimiter = ParseDelimiter(*delimiter);
    if (!reading.delimiter) {
      throw UsageError{"--delimiter takes ',', ';', 'tab' or another single character, not " +
                       QuoteVisible(*delimiter, kShownBytes)};
    }
  }
  // The delimiter is left to the file: ';' or tab, whichever line 1 holds, never ',' then.
  if (decimalComma) reading.decimalComma = true;
  const std::optional<MissingValues> policy = ParseMissingValues(missing);
  if (!policy) throw UsageError{"--missing takes error, drop-columns or drop-rows, not " + QuoteVisible(missing, kShownBytes)};
  reading.missing = *policy;
  if (format != "csv" && format != "json") throw UsageError{"--format takes csv or json, not " + QuoteVisible(format, kShownBytes)};
  request.json = format == "json";
  const std::optional<Scaling> scaling = ScalingNamed(scale);
  if (!scaling) throw UsageError{"--scale takes none, standard or range, not " + QuoteVisible(scale, kShownBytes)};
  request.scaling = *scaling;
  request.significance = ParseSignificance(permutations, seed, request.sweep);
  // The permutation tests get the same thread count as the distances. The range checks on it
  // follow below, before anything can use the value.
  request.significance.threads = request.threads;
  // CLI11 takes a number beyond int64 as the largest one: a range makes it a usage error.
  if (request.compounds && (*request.compounds < 1 || *request.compounds > kMaxCompoundCount)) {
    throw UsageError{"--compounds takes a count from 1 to " + std::to_string(kMaxCompoundCount)};
  }
  // Unlike the compounds, the descriptors may be 0.
  if (request.descriptors && (*request.descriptors < 0 || *request.descriptors > kMaxDescriptorCount)) {
    throw UsageError{"--descriptors takes a count from 0 to " + std::to_string(kMaxDescriptorCount)};
  }
  if (request.threads < 0) throw UsageError{"--threads takes a number of threads, 1 or more"};
  // Tens of thousands of threads exhaust the OpenMP runtime; beyond a few per processor they
  // only cost memory and start-up time.
  if (request.threads > MostThreads()) {
    throw UsageError{"--threads " + std::to_string(request.threads) + " is more than this machine can use: at most " +
                     std::to_string(MostThreads()) + " (4 per processor, at most 1024)"};
  }
  if (request.output && request.output->empty()) {
    throw UsageError{"-o is empty; give the report's file name, or - for standard output"};
  }
  // Refused before anything is read or computed, so that the data set is never touched.
  if (request.output && *request.output != "-" && IsSameFile(*request.output, request.file)) {
    throw UsageError{"-o " + QuotePath(*request.output, kShownBytes) + " names the data set itself; the report "
                     "would replace it. Give the report another name"};
  }
  return request;
}

// Counts given on the command line must be the file's.
std::optional<std::string> CountMismatch(const Request& request, const CompoundsView& compounds) {
  // Gives a whole message, prefix included, such as "... holds 120 compounds, not the 100 that
  // --compounds gives".
  const auto mismatch = [&](const char* option, int64_t given, int64_t found, const char* what) {
    return "zeli: " + QuotePath(request.file, kShownBytes) + " holds " + std::to_string(found) + " " + what +
           ", not the " + std::to_string(given) + " that " + option + " gives";
  };
  // The compounds are compared first, and only the first mismatch is told.
  if (request.compounds && *request.compounds != compounds.compoundCount) {
    return mismatch("--compounds", *request.compounds, compounds.compoundCount, "compounds");
  }
  if (request.descriptors && *request.descriptors != compounds.descriptorCount) {
    return mismatch("--descriptors", *request.descriptors, compounds.descriptorCount, "descriptors");
  }
  return std::nullopt;
}

// Each phrase is made to stand in brackets after ColumnWords in the layout notes, as in: column 3
// "pIC50" (by its name).
std::string ReasonWords(ColumnReason reason) {
  switch (reason) {
    case ColumnReason::kGiven: return "as given";
    case ColumnReason::kPosition: return "by position";
    case ColumnReason::kActivityName: return "by its name";
    case ColumnReason::kFirstTextColumn: return "the first column of text";
    case ColumnReason::kTextColumn: return "text";
    case ColumnReason::kRowIndex: return "a row index";
    case ColumnReason::kIdName: return "named as an id";
    case ColumnReason::kOtherActivity: return "another activity";
    case ColumnReason::kMeasurement: return "a measurement, not a descriptor";
    case ColumnReason::kClassLabel: return "a class label";
    case ColumnReason::kFollowsActivity: return "its values follow the activity";
    case ColumnReason::kTrueFalse: return "true/false values";
    case ColumnReason::kNumbered: return "none: compounds numbered 1 to n in file order";
    case ColumnReason::kConfirmed: return "confirmed as a descriptor";
  }
  return "";
}

std::string ColumnWords(const ColumnUse& use) {
  // A role may have no column of its own. For numbered compounds the note then reads "id: no
  // column (none: compounds numbered 1 to n in file order)".
  if (use.column < 0) return "no column";
  std::string text = "column " + std::to_string(use.column + 1);
  if (!use.name.empty()) text += " " + QuoteVisible(use.name, 40);
  return text;
}

// What the run read, in two lines: which columns, and how the file was written.
std::vector<std::string> LayoutNotes(const DataSetLayout& layout) {
  const auto count = [](int64_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); };
  std::string columns = "read " + count(layout.compoundCount, " compound", " compounds") + " with " +
                        count(layout.descriptorCount, " descriptor", " descriptors") + "; id: " + ColumnWords(layout.id) +
                        " (" + ReasonWords(layout.id.reason) + "), activity: " + ColumnWords(layout.activity) + " (" +
                        ReasonWords(layout.activity.reason) + ")";
  std::string file;
  if (!layout.leftOut.empty()) {
    file = "left out: ";
    // At most 20 columns are named, so that a wide file can't flood the terminal: with 25 left
    // out, 20 are listed and ", and 5 more" follows.
    for (size_t k = 0; k < layout.leftOut.size() && k < 20; ++k) {
      if (k > 0) file += ", ";
      file += ColumnWords(layout.leftOut[k]) + " (" + ReasonWords(layout.leftOut[k].reason) + ")";
    }
    if (layout.leftOut.size() > 20) file += ", and " + std::to_string(layout.leftOut.size() - 20) + " more";
    // The delimiter is always told next, so the separator is needed whenever there is a list of
    // left-out columns.
    file += "; ";
  }
  // A tab is named in words because it would not show between quotes.
  file += "delimiter " + (layout.delimiter == '\t' ? std::string("tab") : QuoteVisible(std::string(1, layout.delimiter), 4));
  if (layout.delimiterDetected) file += " (found in line 1)";
  if (layout.decimalComma) file += layout.decimalCommaDetected ? ", decimal commas (found)" : ", decimal commas";
  if (!layout.header) file += ", no header line";
  // Told only when it is something other than UTF-8, so the usual case adds nothing to the line.
  if (layout.encoding != TextEncoding::kUtf8) file += ", " + std::string(TextEncodingName(layout.encoding));
  return {columns, file};
}

// What scaling does to the descriptors, in a line of its own.
std::string ScalingNote(Scaling scaling) {
  // Everything other than kStandard is worded as the range scaling, so this must not be called for
  // kNone; Run checks that first.
  const std::string how = scaling == Scaling::kStandard
                              ? "each minus its mean, divided by its standard deviation"
                              : "each minus its smallest value, divided by its range";
  return "descriptors scaled (" + std::string(ScalingName(scaling)) + "): " + how +
         ", before the distances; the report's distances are in these units";
}

std::string FindingWords(const Finding& finding) {
  std::string text = finding.text;
  if (const std::string ways = RemediesSentence(finding.remedies, OptionWords); !ways.empty()) text += " (" + ways + ")";
  return text;
}

// Writes `text` to standard output. False when it could not be written.
bool WriteOut(const std::string& text) {
  // The flush comes before the stream is tested: a full disk or a closed pipe may show only when
  // the buffered bytes are really written.
  std::cout << text << std::flush;
  return static_cast<bool>(std::cout);
}

// Adds a key to an object that the caller has already opened and will close. Without remedies the
// array is empty but present, so a script can read the key without testing for it.
void WriteRemediesJson(JsonWriter& json, const std::vector<Remedy>& remedies) {
  json.Key("remedies").Open('[');
  for (const Remedy& remedy : remedies) {
    json.Open('{');
    json.Strings("arguments", RemedyArguments(remedy));
    json.Key("effect").String(remedy.effect);
    json.Close('}');
  }
  json.Close(']');
}

// A reading that was refused, for a script that reads --format json: the message and each remedy
// as the arguments that apply it, on standard output beside the message on standard error.
void WriteRefusalJson(const SettingError& refusal) {
  JsonWriter json(AppendJsonString);
  json.Open('{');
  json.Key("refusal").Open('{');
  // The setting is given as its option, the same spelling that the remedies' arguments use.
  json.Key("setting").String(OptionOf(refusal.setting));
  json.Key("message").String(SettingErrorMessage(refusal));
  WriteRemediesJson(json, refusal.remedies);
  json.Close('}');
  json.Close('}');
  WriteOut(json.Text() + "\n");
}

void WriteErrorsJson(const std::vector<DataSetError>& errors) {
  JsonWriter json(AppendJsonString);
  json.Open('{');
  json.Key("errors").Open('[');
  for (const DataSetError& error : errors) {
    json.Open('{');
    json.Key("line").Whole(error.line);
    json.Key("field").Whole(error.field);
    json.Key("message").String(error.Message());
    // Remedies belong to each error, not to the list, as different fields may call for different
    // ones.
    WriteRemediesJson(json, error.remedies);
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
  WriteOut(json.Text() + "\n");
}

int ReportLoadFailure(const Request& request, const LoadFailure& failure) {
  // Findings made before the reading failed may explain the failure, so they are shown ahead of
  // its message; --quiet drops them but not the message.
  const auto notes = [&](const std::vector<Finding>& findings) {
    if (request.quiet) return;
    std::vector<std::string> lines;
    for (const Finding& finding : findings) lines.push_back(FindingWords(finding));
    WriteWarnings(lines);
  };
  // Each handler returns the exit status: 2 for a refused setting, as for any usage error, and
  // what WriteFailure returns for the others. An alternative of LoadFailure without a handler
  // would not compile.
  return std::visit(Overloaded{
                        [](const OpenFailure& open) {
                          std::string message = open.error.Message();
                          if (open.likelyName) message += "; did you mean " + QuotePath(*open.likelyName, kShownBytes) + "?";
                          return WriteFailure(message);
                        },
                        [&](const Refusal& refusal) {
                          notes(refusal.findings);
                          if (request.json) WriteRefusalJson(refusal.error);
                          return ReportUsageError(SettingErrorMessage(refusal.error));
                        },
                        [&](const DataSetErrors& errors) {
                          notes(errors.findings);
                          // A failure may carry only a summary and no single errors; it is then
                          // told on standard error alone.
                          if (request.json && !errors.errors.empty()) WriteErrorsJson(errors.errors);
                          return WriteFailure(FormatDataSetErrors(errors.errors, errors.summary, OptionWords));
                        },
                    },
                    failure);
}

// The name given to -o came to name the data set while the run went on (a link aimed at it).
std::string SaveFailureMessage(const Request& request, const FileError& error) {
  // Only this kind is worded anew, because the request holds both names that the user needs to
  // see. ParseArguments compared them before the run, but what a name points to can change before
  // the save.
  if (error.kind != FileErrorKind::kSaveOverDataSet) return error.Message();
  return "zeli: -o " + QuotePath(*request.output, kShownBytes) + " now names the data set " +
         QuotePath(request.file, kShownBytes) + " itself; the data set is kept and no report was written. Give the "
         "report another name";
}

int Run(const Request& request) {
  Outcome<Analysis, LoadFailure> loaded = Analysis::ReadFile(request.file, request.reading);
  if (!loaded) return ReportLoadFailure(request, loaded.Error());
  Analysis& analysis = loaded.Value();
  // Checked before the placement, so that a wrong file is told before the time for its distances
  // is spent.
  if (const std::optional<std::string> mismatch = CountMismatch(request, analysis.Compounds())) {
    return WriteFailure(*mismatch);
  }
  RunOptions options{.threads = request.threads, .scaling = request.scaling};
  if (!request.quiet) {
    // These lines go out before the progress bar is set up, so the two don't mix on the terminal.
    for (const std::string& line : LayoutNotes(analysis.Data().layout)) std::cerr << "zeli: " << line << "\n";
    if (request.scaling != Scaling::kNone) std::cerr << "zeli: " << ScalingNote(request.scaling) << "\n";
    std::cerr << std::flush;
    options.progress = TerminalProgressBar();
  }
  analysis.Place(options);
  // Known only after the placement. Stopping here keeps any index from being shown, as overflowed
  // distances leave the pairing without meaning.
  if (const std::optional<DistanceOverflow> overflow = analysis.Overflow()) {
    return WriteFailure("zeli: " + QuotePath(request.file, kShownBytes) + ": " + OverflowWords(*overflow));
  }
  if (!request.quiet) {
    // A sweep's lowest threshold always puts every compound in H: a sweep is not warned about its
    // own ends, only the thresholds given are.
    std::vector<std::string> notes;
    for (const Finding& finding : analysis.FindingsAt(request.sweep ? std::span<const float>() : request.thresholds)) {
      notes.push_back(FindingWords(finding));
    }
    WriteWarnings(notes);
  }
  const std::vector<float> thresholds = request.sweep ? analysis.EveryActivity() : request.thresholds;
  // One row per threshold in the order given. `results` and `tests`, where filled, follow the same
  // order, so index k means the same threshold in all of them.
  const std::vector<SweepRow> rows = analysis.Sweep(thresholds);

  // The whole result where it is shown: a single threshold's (its report, its compounds in JSON,
  // its words), and each threshold's when permutations test them.
  const bool tested = request.significance.permutations > 0;
  std::vector<Result> results;
  // Several thresholds without permutations need no whole results, as the rows already hold all
  // that the summary shows. A sweep never has tests, since ParseSignificance refuses the two
  // together.
  if (!request.sweep && (thresholds.size() == 1 || tested)) {
    for (const float threshold : thresholds) results.push_back(analysis.At(threshold, request.significance));
  }
  // Stays empty without permutations, which leaves the p-value columns out of the table. Otherwise
  // it has one entry per row, as FormatSweepTable demands.
  std::vector<ThresholdTests> tests;
  if (tested) {
    for (const Result& result : results) tests.push_back({result.permutation, result.spacePermutation});
  }
  if (!request.quiet) {
    for (size_t k = 0; k < results.size(); ++k) {
      std::cerr << "zeli: threshold " << ShortestText(thresholds[k]) << ": " << ResultInWords(results[k]) << "\n";
    }
    std::cerr << std::flush;
  }
  std::optional<Result> single;
  // The condition implies that `results` was filled with exactly one entry. It is moved out only
  // after the tests were copied and the words written, so `results` must not be read below this
  // line.
  if (thresholds.size() == 1 && !request.sweep) single = std::move(results.front());
  if (request.output) {
    // `single` always holds a value here, because ParseArguments lets -o through only with one
    // threshold and no sweep.
    std::string report = analysis.Report(*single, request.idText);
    // Returns without the summary, so that standard output holds the report alone. With a path the
    // run goes on, and the summary still goes to standard output.
    if (*request.output == "-") {
      return WriteOut(report) ? 0 : WriteFailure("zeli: can't write the report to standard output");
    }
    // A text file of this system, as the dialogue's report; standard output converts by itself.
    const Status saved = SaveFileReplacing(*request.output, WithLineEnds(std::move(report)), analysis.FilesRead());
    // A failed save ends the run before the summary, so a script doesn't get results on standard
    // output from a run that lost its report.
    if (!saved) return WriteFailure(SaveFailureMessage(request, saved.Error()));
    if (!request.quiet) WriteReportPlace(*request.output);
  }
  const std::string summary =
      request.json ? FormatJson(request.file, analysis, {rows, tests, request.scaling, request.significance}, single)
                   : FormatSweepTable(rows, tests);
  if (!WriteOut(summary)) return WriteFailure("zeli: can't write to standard output");
  return 0;
}

}  // namespace

// The way in for callers outside this source file, as RemedyArguments sits in the unnamed
// namespace.
std::vector<std::string> RemedyCommandArguments(const Remedy& remedy) { return RemedyArguments(remedy); }

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"zeli: the ZELventicity Index (ZELI) of a QSAR data set, for scripts and pipelines.\n"
               "Without arguments zeli asks for its answers at the console instead.\n"
               "Columns: a number is a 1-based position, any other text a header name; name:1 is the column named "
               "\"1\".",
               "zeli"};
  // Declared outside the try block because the run uses it after the parse; errors in the
  // arguments and failures of the run are thus caught apart.
  Request request;
  try {
    request = ParseArguments(app, argc, argv);
  } catch (const CLI::Success& done) {
    // In CLI11, Success is itself a ParseError, so its handler has to stand first. Placed after
    // the other, it would never be reached, and --help would end as a usage error with status 2.
    return app.exit(done);  // --help or --version, on standard output
  } catch (const CLI::ParseError& error) {
    // CLI11 words its messages around the values given: escaped like every text from outside.
    return ReportUsageError(VisibleMessage(error.what()));
  } catch (const UsageError& error) {
    // Not escaped again: the texts given by the user were quoted when the message was put
    // together.
    return ReportUsageError(error.message);
  }
  try {
    // Only a lack of memory is turned into a message here; any other exception passes on to the
    // caller.
    return Run(request);
  } catch (const std::bad_alloc&) {
    return WriteFailure("zeli: not enough memory for this data set; nothing was written.");
  }
}

}  // namespace zeli
