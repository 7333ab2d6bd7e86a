// The page's calls into the core, made from its Web Worker. A data set's bytes come in through
// the heap, as the file holds them; answers go out through the heap: JSON for the page, or the
// exact bytes of a download. The analysis read and placed last stays loaded, so that a new
// threshold costs only the sweep step, never a new reading or placement.
//
// The core gives facts and remedies as data; this file words them as the page's controls (the
// column selects, Delimiter, Decimal comma, Missing values, More missing-value marks, "Line 1 is a
// header", "Line 2 is a second header row", Scale descriptors), never as the command line's
// options, except in the one line that tells the equivalent command.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <algorithm>
#include <charconv>
#include <exception>
#include <istream>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "zeli/base/number_syntax.h"
#include "zeli/base/visible_text.h"
#include "zeli/zeli.h"

EM_JS(void, ReportProgress, (double fractionDone), {
  if (Module["onProgress"]) Module["onProgress"](fractionDone);
});

namespace zeli::web {

namespace {

constexpr size_t kShownBytes = 256;   // of a name or value, in a message
constexpr size_t kErrorsShown = 3;    // of a file's errors: the summary says the rest
constexpr size_t kLeftOutNamed = 12;  // columns named in the read line; the rest counted

struct Loaded {
  Analysis analysis;
  std::vector<SweepRow> sweep;  // at every distinct activity, ascending
};

std::optional<Loaded> loaded;
std::string answer;  // the last call's answer, until the next call

// The file's bytes where the page put them, read as a stream without a copy.
class HeapBytes : public std::streambuf {
 public:
  HeapBytes(const char* bytes, size_t size) {
    char* begin = const_cast<char*>(bytes);  // only ever read
    setg(begin, begin, begin + size);
  }
};

// ---- The page's words for the core's settings ---------------------------------------------

// The controls' labels as page.html writes them.
constexpr const char* kIdControl = "Id column";
constexpr const char* kActivityControl = "Activity column";
constexpr const char* kLeaveOutControl = "Leave out";
constexpr const char* kKeepControl = "Keep as descriptors";
constexpr const char* kDelimiterControl = "Delimiter";
constexpr const char* kDecimalCommaControl = "Decimal comma";
constexpr const char* kMissingControl = "Missing values";
constexpr const char* kHeaderControl = "Line 1 is a header";
constexpr const char* kUnitsRowControl = "Line 2 is a second header row";
constexpr const char* kMarksControl = "More missing-value marks";
constexpr const char* kScaleControl = "Scale descriptors";
constexpr const char* kPermutationsControl = "Permutations";
constexpr const char* kSeedControl = "Seed";

// A column as the selects list it: "'smiles' (column 3)", or "column 1" when it has no name.
std::string ColumnWords(int64_t column, const std::string& name) {
  const std::string position = "column " + std::to_string(column + 1);
  if (name.empty()) return position;
  return QuoteVisible(name, kShownBytes) + " (" + position + ")";
}

// A delimiter as the Delimiter select names it.
std::string DelimiterWords(char delimiter) {
  switch (delimiter) {
    case ',': return "', comma'";
    case ';': return "'; semicolon'";
    case '\t': return "'tab'";
    case '|': return "'| bar'";
    default: return "'other…' with " + QuoteVisible(std::string_view(&delimiter, 1), kShownBytes);
  }
}

// The options of the Missing values select.
std::string MissingWords(MissingValues missing) {
  switch (missing) {
    case MissingValues::DropColumns: return "'drop their columns'";
    case MissingValues::DropRows: return "'drop their compounds'";
    case MissingValues::Error: return "'are errors'";
  }
  return {};
}

std::string ColumnControl(Setting setting) {
  switch (setting) {
    case Setting::kId: return kIdControl;
    case Setting::kActivity: return kActivityControl;
    case Setting::kDescriptor: return kKeepControl;
    default: return kLeaveOutControl;
  }
}

// A remedy as the control to change: "choose 'smiles' (column 3) in Leave out".
std::string PageWording(const Remedy& remedy) {
  switch (remedy.setting) {
    case Setting::kId:
    case Setting::kActivity:
    case Setting::kExclude:
    case Setting::kDescriptor:
      if (remedy.column < 0) return "choose another column in " + ColumnControl(remedy.setting);
      return "choose " + ColumnWords(remedy.column, remedy.columnName) + " in " + ColumnControl(remedy.setting);
    case Setting::kDelimiter: return "choose " + DelimiterWords(remedy.delimiter) + " in " + kDelimiterControl;
    case Setting::kDecimalComma:
      return std::string("choose '") + (remedy.decimalComma ? "yes (6,5)" : "no (6.5)") + "' in " +
             kDecimalCommaControl;
    case Setting::kMissing: return "choose " + MissingWords(remedy.missing) + " in " + kMissingControl;
    case Setting::kNoHeader: return std::string("untick ") + kHeaderControl;
    case Setting::kUnitsRow: return std::string("tick ") + kUnitsRowControl;
    case Setting::kScale: return std::string("choose 'standard' in ") + kScaleControl;
    case Setting::kMissingMark: {
      // The mark as a line of its own, with the policy that takes what it marks out where the one
      // chosen refuses missing values.
      std::string text = "add " + QuoteVisible(remedy.mark, kShownBytes) + " as a line of " + kMarksControl;
      if (remedy.missing != MissingValues::Error) {
        text += " and choose " + MissingWords(remedy.missing) + " in " + kMissingControl;
      }
      return text;
    }
  }
  return {};
}

// What a setting error is about, as the page's control: "The activity column".
std::string SettingSubject(Setting setting) {
  switch (setting) {
    case Setting::kId: return "The id column";
    case Setting::kActivity: return "The activity column";
    case Setting::kExclude: return std::string(kLeaveOutControl);
    case Setting::kDelimiter: return "The delimiter";
    case Setting::kDecimalComma: return "A decimal comma";
    case Setting::kMissing: return std::string(kMissingControl);
    case Setting::kNoHeader: return std::string("Unticking ") + kHeaderControl;
    case Setting::kDescriptor: return std::string(kKeepControl);
    case Setting::kUnitsRow: return std::string("Ticking ") + kUnitsRowControl;
    case Setting::kMissingMark: return std::string(kMarksControl);
    case Setting::kScale: return std::string(kScaleControl);
  }
  return {};
}

// "the problem: the ways out." with the ways out in the page's words.
std::string WithRemedies(std::string text, const std::vector<Remedy>& remedies) {
  const std::string ways = RemediesSentence(remedies, PageWording);
  if (!ways.empty()) text += ": " + ways;
  return text;
}

// "zeli: The activity column is not given, and 2 columns are named as activities: ...; choose
// one (the others can be left out): choose 'pIC50' (column 8) in Activity column chooses ...."
// The page chooses columns by position only, so a given column reads "column 3".
std::string SettingMessage(const SettingError& error) {
  std::string text = "zeli: " + SettingSubject(error.setting);
  if (!error.given.empty()) text += " (column " + error.given + ")";
  text += " " + error.problem;
  return WithRemedies(std::move(text), error.remedies) + ".";
}

// A file's errors, the summary first (how many and where), then the first few, the first with
// its hint and the controls that would read the file as meant.
std::string ErrorsMessage(const DataSetErrors& outcome) {
  std::string text;
  for (size_t k = 0; k < outcome.summary.size(); ++k) {
    text += (k == 0 ? "zeli: " : "\n  ") + outcome.summary[k];
  }
  const size_t shown = std::min(outcome.errors.size(), kErrorsShown);
  for (size_t k = 0; k < shown; ++k) {
    if (!text.empty()) text += "\n";
    text += k == 0 ? outcome.errors[k].Message(PageWording) : outcome.errors[k].Place();
  }
  if (outcome.errors.size() > shown && outcome.summary.empty()) {
    text += "\nzeli: and " + std::to_string(outcome.errors.size() - shown) + " more";
  }
  return text;
}

// A finding as a warning line: the fact, then the controls that would change it.
std::string FindingWords(const Finding& finding) {
  const std::string ways = RemediesSentence(finding.remedies, PageWording);
  return ways.empty() ? finding.text : finding.text + "; " + ways;
}

// ---- Files that are not text ----------------------------------------------------------------

// What a file that is no text at all is, told by the core from its first bytes ("a PNG image");
// empty for a file that may be text. Read as text, such a file would be refused as a Windows code
// page, and saving it as UTF-8, the way out offered there, can't help. The page looks at its first
// kilobytes for control bytes, as it always has; the reading looks at line 1.
std::string NonTextKind(std::string_view bytes) {
  constexpr size_t kLookedAt = 4096;
  const std::optional<NonTextFile> what = RecognizeNonText(bytes.substr(0, kNonTextLookBytes), bytes.substr(0, kLookedAt));
  return what ? what->kind : std::string();
}

// ---- The layout that was read ---------------------------------------------------------------

std::string ReasonWords(ColumnReason reason) {
  switch (reason) {
    case ColumnReason::kGiven: return "chosen";
    case ColumnReason::kPosition: return "by its place";
    case ColumnReason::kActivityName: return "by its name";
    case ColumnReason::kFirstTextColumn: return "first text column";
    case ColumnReason::kTextColumn: return "text";
    case ColumnReason::kRowIndex: return "row index";
    case ColumnReason::kIdName: return "by its name";
    case ColumnReason::kOtherActivity: return "another activity";
    case ColumnReason::kMeasurement: return "a measurement";
    case ColumnReason::kClassLabel: return "a class label";
    case ColumnReason::kFollowsActivity: return "follows the activity";
    case ColumnReason::kTrueFalse: return "true/false";
    case ColumnReason::kNumbered: return "numbered 1 to n";
    case ColumnReason::kConfirmed: return "kept as a descriptor";
  }
  return {};
}

// "column 2 "name" (first text column)"
std::string ColumnUseWords(const ColumnUse& use) {
  if (use.column < 0) return "none (" + ReasonWords(use.reason) + ")";
  std::string text = "column " + std::to_string(use.column + 1);
  if (!use.name.empty()) text += " " + QuoteVisible(use.name, kShownBytes);
  return text + " (" + ReasonWords(use.reason) + ")";
}

// "';'", or "tab"; a delimiter can't be a quote or a line break, so one in quotes reads plainly.
std::string DelimiterShown(char delimiter) {
  if (delimiter == '\t') return "tab";
  std::string shown = "'";
  AppendVisible(shown, &delimiter, &delimiter + 1, 1);
  return shown + "'";
}

// The encoding as the page's Encoding field names it.
const char* EncodingWords(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8: return "";
    case TextEncoding::kUtf8WithBom: return "";
    case TextEncoding::kUtf16LittleEndian: return "UTF-16 (little-endian)";
    case TextEncoding::kUtf16BigEndian: return "UTF-16 (big-endian)";
  }
  return "";
}

// One line that says which columns were used and how the file was read: "Read: id column 2
// "name" (first text column), activity column 9 "pIC50" (by its name); left out: column 1 (row
// index), column 3 "smiles" (text); delimiter ';' detected".
std::string ReadLine(const DataSetLayout& layout) {
  std::string text = "Read: id " + ColumnUseWords(layout.id) + ", activity " + ColumnUseWords(layout.activity);
  if (!layout.leftOut.empty()) {
    text += "; left out: ";
    const size_t named = std::min(layout.leftOut.size(), kLeftOutNamed);
    for (size_t k = 0; k < named; ++k) text += (k == 0 ? "" : ", ") + ColumnUseWords(layout.leftOut[k]);
    if (layout.leftOut.size() > named) text += " and " + std::to_string(layout.leftOut.size() - named) + " more";
  }
  if (!layout.confirmed.empty()) {
    text += "; kept as descriptors: ";
    const size_t named = std::min(layout.confirmed.size(), kLeftOutNamed);
    for (size_t k = 0; k < named; ++k) {
      const ColumnUse& use = layout.confirmed[k];
      text += (k == 0 ? "column " : ", column ") + std::to_string(use.column + 1);
      if (!use.name.empty()) text += " " + QuoteVisible(use.name, kShownBytes);
    }
    if (layout.confirmed.size() > named) text += " and " + std::to_string(layout.confirmed.size() - named) + " more";
  }
  text += "; delimiter " + DelimiterShown(layout.delimiter) + (layout.delimiterDetected ? " detected" : "");
  if (layout.decimalComma) text += layout.decimalCommaDetected ? "; decimal comma detected" : "; decimal comma";
  if (!layout.header) text += "; no header";
  if (const std::string encoding = EncodingWords(layout.encoding); !encoding.empty()) text += "; " + encoding;
  return text;
}

void WriteLayout(JsonWriter& json, const DataSetLayout& layout) {
  json.Key("layout");
  WriteLayoutJson(json, layout);
}

// ---- The command line of the same reading ----------------------------------------------------

// The command line's arguments, after the file's name, for the reading the layout describes with
// the page's settings that the layout does not hold (the second header row, the marks, missing
// values), every column by its position (a number is always a position there), so that a script
// reads the file as the page did whatever the command line would infer. One word each: the page
// quotes them for the shell it shows.
std::vector<std::string> CommandLineArguments(const DataSetLayout& layout, const DelimitedOptions& options,
                                              Scaling scaling) {
  std::vector<std::string> words;
  // Compounds numbered for want of an id column: the command line numbers them by the same rule.
  if (layout.id.column >= 0) words = {"--id", std::to_string(layout.id.column + 1)};
  words.push_back("--activity");
  words.push_back(std::to_string(layout.activity.column + 1));
  for (const ColumnUse& use : layout.leftOut) {
    words.push_back("--exclude");
    words.push_back(std::to_string(use.column + 1));
  }
  for (const ColumnUse& use : layout.confirmed) {
    words.push_back("--descriptor");
    words.push_back(std::to_string(use.column + 1));
  }
  if (layout.delimiter != ',') {
    words.push_back("--delimiter");
    words.push_back(layout.delimiter == '\t' ? std::string("tab") : std::string(1, layout.delimiter));
  }
  if (layout.decimalComma) words.push_back("--decimal-comma");
  if (!layout.header) words.push_back("--no-header");
  if (options.unitsRow) words.push_back("--units-row");
  for (const std::string& mark : options.missingMarks) {
    // A mark that looks like an option is given after '=', as one word.
    if (mark.starts_with("-")) {
      words.push_back("--na=" + mark);
    } else {
      words.push_back("--na");
      words.push_back(mark);
    }
  }
  if (options.missing != MissingValues::Error) {
    words.push_back("--missing");
    words.push_back(MissingValuesName(options.missing));
  }
  if (scaling != Scaling::kNone) {
    words.push_back("--scale");
    words.push_back(std::string(ScalingName(scaling)));
  }
  return words;
}

// ---- Answers ---------------------------------------------------------------------------------

// A threshold as the command line takes it: the whole text a number, '.' as the decimal mark.
// The refusal otherwise.
std::optional<std::string> ParseThreshold(const std::string& text, float& threshold) {
  const ThresholdReading reading = ReadThreshold(text);
  if (reading) {
    threshold = reading.Value();
    return std::nullopt;
  }
  return "zeli: the threshold " + QuoteVisible(text, kShownBytes) + " " + ThresholdProblemText(reading.Error());
}

// A field's text as a whole number from 0 to `most`, as the command line takes its --permutations
// and --seed: digits only, no sign, no blanks (the page trims those).
template <typename Whole>
std::optional<Whole> WholeNumberText(std::string_view text, Whole most) {
  Whole value = 0;
  const char* end = text.data() + text.size();
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value > most) return std::nullopt;
  return value;
}

// The Permutations and Seed fields as a permutation test: the refusal of a field otherwise, with
// the field's key.
struct FieldRefusal {
  std::string message;
  std::string control;
};
std::optional<FieldRefusal> ParseSignificance(std::string_view permutations, std::string_view seed,
                                              Significance& significance) {
  const std::optional<int64_t> count = WholeNumberText(permutations, kMostPermutations);
  if (!count) {
    return FieldRefusal{std::string("zeli: ") + kPermutationsControl + " " + QuoteVisible(permutations, kShownBytes) +
                            " is not a whole number from 0 (the exact chance level only) to " +
                            std::to_string(kMostPermutations),
                        "permutations"};
  }
  const std::optional<uint64_t> seedValue = WholeNumberText(seed, std::numeric_limits<uint64_t>::max());
  if (!seedValue) {
    return FieldRefusal{std::string("zeli: ") + kSeedControl + " " + QuoteVisible(seed, kShownBytes) +
                            " is not a whole number from 0 to " +
                            std::to_string(std::numeric_limits<uint64_t>::max()),
                        "seed"};
  }
  significance = {.permutations = *count, .seed = *seedValue};
  return std::nullopt;
}

// Status of every call: 0 with its answer, 1 with {"error": "...", ...} as its answer.
constexpr int kAnswered = 0;
constexpr int kRefused = 1;

int Answer(std::string text) {
  answer = std::move(text);
  return kAnswered;
}

// `controls`: the page's controls the error is about, by their keys, for the page to point at.
int AnswerError(const std::string& message, const std::vector<std::string>& controls = {}) {
  JsonWriter json;
  json.Open('{').Key("error").String(message);
  if (!controls.empty()) json.Strings("controls", controls);
  json.Close('}');
  answer = json.Text();
  return kRefused;
}

const char* ControlKey(Setting setting) {
  switch (setting) {
    case Setting::kId: return "id-column";
    case Setting::kActivity: return "activity-column";
    case Setting::kExclude: return "exclude-columns";
    case Setting::kDelimiter: return "delimiter";
    case Setting::kDecimalComma: return "decimal-comma";
    case Setting::kMissing: return "missing";
    case Setting::kNoHeader: return "header";
    case Setting::kDescriptor: return "keep-columns";
    case Setting::kUnitsRow: return "units-row";
    case Setting::kMissingMark: return "missing-marks";
    case Setting::kScale: return "scale";
  }
  return "";
}

// A reading that failed: the message, and the page's controls that its remedies name (so that
// the page can point at them).
int AnswerFailedLoad(const LoadFailure& failure) {
  std::string message;
  std::vector<std::string> controls;
  std::vector<std::string> findings;
  const auto warn = [&](const std::vector<Finding>& found) {
    for (const Finding& finding : found) findings.push_back(FindingWords(finding));
  };
  const auto point = [&](const std::vector<Remedy>& remedies) {
    for (const Remedy& remedy : remedies) {
      controls.push_back(ControlKey(remedy.setting));
      // A mark offered with the policy that drops what it marks names both controls.
      if (remedy.setting == Setting::kMissingMark && remedy.missing != MissingValues::Error) {
        controls.push_back(ControlKey(Setting::kMissing));
      }
    }
  };
  std::visit(Overloaded{
                 // Bytes are never opened: no such failure comes from the page's reading.
                 [&](const OpenFailure& open) { message = open.error.Message(); },
                 [&](const Refusal& refusal) {
                   message = SettingMessage(refusal.error);
                   controls.push_back(ControlKey(refusal.error.setting));
                   point(refusal.error.remedies);
                   warn(refusal.findings);
                 },
                 [&](const DataSetErrors& errors) {
                   message = ErrorsMessage(errors);
                   if (!errors.errors.empty()) point(errors.errors.front().remedies);
                   warn(errors.findings);
                 },
             },
             failure);
  JsonWriter json;
  json.Open('{');
  json.Key("error").String(message);
  json.Strings("controls", controls);
  json.Strings("warnings", findings);
  json.Close('}');
  answer = json.Text();
  return kRefused;
}

// A file that is not text: what it is, and the way out, at the file's control.
int AnswerNotText(const std::string& fileName, const std::string& kind) {
  const std::string what = kind.starts_with("not text") ? kind : kind + ", not a table of text";
  JsonWriter json;
  json.Open('{');
  json.Key("error").String("zeli: " + QuoteVisible(fileName, kShownBytes) + " is " + what +
                           ": choose the data set's CSV file, or save the table as CSV UTF-8 first.");
  json.Strings("controls", {"data-file"});
  json.Close('}');
  answer = json.Text();
  return kRefused;
}

// Distances beyond single precision: no control reads such a file, its values must be rescaled.
int AnswerOverflow(const std::string& fileName, const DistanceOverflow& overflow) {
  std::string message = "zeli: " + QuoteVisible(fileName, kShownBytes) +
                        ": the distances between compounds go beyond single precision (about 3.4e38), so the "
                        "compounds can't be placed on the axis. Rescale the descriptors with the largest values "
                        "(divide them by a power of ten) and choose the file again: ";
  for (size_t k = 0; k < overflow.largest.size(); ++k) {
    const OverflowingDescriptor& descriptor = overflow.largest[k];
    if (k > 0) message += ", ";
    message += ColumnWords(descriptor.column, descriptor.name);
    message += " up to " + ShortestText(descriptor.largest);
  }
  return AnswerError(message + ".");
}

void WriteRow(JsonWriter& json, const SweepRow& row) {
  json.Key("threshold").Number(row.threshold);
  json.Key("threshold_text").String(ShortestText(row.threshold));
  json.Key("actives").Number(row.activeCount);
  json.Key("less_actives").Number(row.lessActiveCount);
  json.Key("true_positives").Number(row.truePositives);
  json.Key("true_negatives").Number(row.trueNegatives);
  json.Key("index").Number(row.index);
  json.Key("index_text").String(ReportNumberText(row.index));  // as the console writes it
  // The two halves of the index: the share of each class paired within it (null for an empty
  // class), so that the page can show what the index is the mean of.
  const double activeRate = static_cast<double>(row.truePositives) / row.activeCount;
  const double lessActiveRate = static_cast<double>(row.trueNegatives) / row.lessActiveCount;
  json.Key("active_rate").Number(static_cast<float>(activeRate));
  json.Key("active_rate_text").String(row.activeCount > 0 ? ReportNumberText(activeRate) : "");
  json.Key("less_active_rate").Number(static_cast<float>(lessActiveRate));
  json.Key("less_active_rate_text").String(row.lessActiveCount > 0 ? ReportNumberText(lessActiveRate) : "");
  // What the index means: the same index with each compound's nearest compound in descriptor
  // space as its pair, and each index's mean and standard deviation under random labels.
  json.Key("space_agreement").Number(row.spaceIndex);
  json.Key("space_agreement_text").String(ReportNumberText(row.spaceIndex));
  json.Key("space_true_positives").Number(row.spaceTruePositives);
  json.Key("space_true_negatives").Number(row.spaceTrueNegatives);
  json.Key("chance_mean").Double(row.chanceMean);
  json.Key("chance_sd").Double(row.chanceStandardDeviation);
  json.Key("space_chance_mean").Double(row.spaceChanceMean);
  json.Key("space_chance_sd").Double(row.spaceChanceStandardDeviation);
}

// The permutation test of one index, under its keys ("p_value", "null_low", "null_high", each
// with `prefix`); nothing where none ran (no permutations asked, or an empty class).
void WritePermutationTest(JsonWriter& json, const std::string& prefix, const std::optional<PermutationTest>& test) {
  if (!test) return;
  json.Key(prefix + "p_value").Double(test->pValue);
  json.Key(prefix + "null_low").Number(test->lowerPoint);
  json.Key(prefix + "null_high").Number(test->upperPoint);
}

// Findings as the page's warning lines.
std::vector<std::string> Warnings(const std::vector<Finding>& findings) {
  std::vector<std::string> warnings;
  for (const Finding& finding : findings) warnings.push_back(FindingWords(finding));
  return warnings;
}

// The warning lines, and for each the controls its remedies name (so that the page can point at
// them, as it points at those of an error).
void WriteWarnings(JsonWriter& json, const std::vector<Finding>& findings) {
  json.Strings("warnings", Warnings(findings));
  json.Key("warning_controls").Open('[');
  for (const Finding& finding : findings) {
    json.Open('[');
    for (const Remedy& remedy : finding.remedies) json.String(ControlKey(remedy.setting));
    json.Close(']');
  }
  json.Close(']');
}

int AnswerLoaded(const Loaded& data, const DelimitedOptions& options) {
  const Analysis& analysis = data.analysis;
  const DataSetLayout& layout = analysis.Data().layout;
  const Placement& placement = analysis.GetPlacement();
  JsonWriter json;
  json.Open('{');
  json.Key("compounds").Whole(analysis.Compounds().compoundCount);
  json.Key("descriptors").Whole(analysis.Compounds().descriptorCount);
  WriteLayout(json, layout);
  json.Key("read_line").String(ReadLine(layout));
  json.Strings("arguments", CommandLineArguments(layout, options, placement.scaling));
  json.Key("scale").String(ScalingName(placement.scaling));
  WriteWarnings(json, analysis.FindingsAt(std::span<const float>()));
  json.Strings("ids", analysis.Data().ids);
  json.Key("activities").Open('[');
  for (const float activity : analysis.Activities()) json.Number(activity);
  json.Close(']');
  json.Key("norm_mean_distances").Open('[');
  for (const float norm : placement.profile.normMeanDistance) json.Number(norm);
  json.Close(']');
  json.Key("neighbours").Open('[');
  for (const int32_t neighbour : placement.pairing.neighbour) json.Whole(neighbour);
  json.Close(']');
  // Each compound's nearest compound in the whole descriptor space (-1 for none), the space
  // index's pair and the report's Nearest_In_Descriptor_Space.
  json.Key("nearest_in_space").Open('[');
  for (const int32_t nearest : placement.profile.nearestCompound) json.Whole(nearest);
  json.Close(']');
  json.Key("sweep").Open('[');
  for (const SweepRow& row : data.sweep) {
    json.Open('{');
    WriteRow(json, row);
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
  return Answer(json.Text());
}

// Runs `call`, turning what it throws into an error answer.
template <typename Call>
int Answering(Call call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return AnswerError("zeli: not enough memory for this data set; nothing was written.");
  } catch (const std::exception& failure) {
    return AnswerError(std::string("zeli: ") + failure.what());
  }
}

// Runs `call` on the loaded data set at the threshold typed as `thresholdText`, refused as the
// command line refuses it.
template <typename Call>
int AnsweringAt(const char* thresholdText, Call call) {
  return Answering([&] {
    if (!loaded) return AnswerError("zeli: no data set is loaded");
    float threshold = 0.0f;
    if (const std::optional<std::string> refusal = ParseThreshold(thresholdText, threshold)) {
      return AnswerError(*refusal);
    }
    return call(threshold);
  });
}

// The marks of missing values as the page sends them: one a line, each as it stands in the file
// (the page has trimmed the blanks around it and left out empty lines).
std::vector<std::string> MarkLines(std::string_view text) {
  std::vector<std::string> marks;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    if (end > 0) marks.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return marks;
}

// The page's choices as the core takes them: positions are 1-based, 0 leaves a column to the
// file; a delimiter of 0 and a decimal comma of -1 are told from the file.
DelimitedOptions PageOptions(int idColumn, int activityColumn, std::span<const int32_t> excluded,
                             std::span<const int32_t> kept, int delimiter, int decimalComma, int missing, int header,
                             int unitsRow, std::string_view marks) {
  DelimitedOptions options;
  if (idColumn > 0) options.id = ColumnChoice::At(idColumn);
  if (activityColumn > 0) options.activity = ColumnChoice::At(activityColumn);
  for (const int32_t column : excluded) options.excluded.push_back(ColumnChoice::At(column));
  for (const int32_t column : kept) options.descriptors.push_back(ColumnChoice::At(column));
  if (delimiter != 0) options.delimiter = static_cast<char>(delimiter);
  if (decimalComma >= 0) options.decimalComma = decimalComma != 0;
  options.missing = static_cast<MissingValues>(missing);
  options.header = header != 0;
  options.unitsRow = unitsRow != 0;
  options.missingMarks = MarkLines(marks);
  return options;
}

}  // namespace

}  // namespace zeli::web

using namespace zeli;
using namespace zeli::web;

extern "C" {

// The last answer: its first byte and its size.
EMSCRIPTEN_KEEPALIVE const char* zeli_answer() { return answer.data(); }
EMSCRIPTEN_KEEPALIVE size_t zeli_answer_size() { return answer.size(); }

// Every call below returns 0 with its answer, or 1 with {"error": "..."} as its answer.

// Line 1's fields for the column selects: {"names": [...]}, empty when line 1 can't be read.
// `delimiter` 0 takes it from line 1, as a reading does.
EMSCRIPTEN_KEEPALIVE int zeli_header(const char* bytes, size_t size, int delimiter) {
  return Answering([&] {
    DelimitedOptions options;
    if (delimiter != 0) options.delimiter = static_cast<char>(delimiter);
    HeapBytes heap(bytes, size);
    std::istream input(&heap);
    const std::vector<std::string> names = ReadDelimitedHeader(input, options);
    JsonWriter json;
    json.Open('{').Strings("names", names).Close('}');
    return Answer(json.Text());
  });
}

// Reads the data set with the page's choices (see PageOptions; `excluded` holds `excludedCount`
// 1-based positions to leave out, `kept` holds `keptCount` to keep as descriptors, `marks` holds
// `marksSize` bytes: the marks of missing values, one a line; `scale` names the scaling of the
// descriptors, "none", "standard" or "range"), places its compounds and sweeps
// every distinct activity, reporting progress to Module.onProgress. Answers the layout that was
// read, the compounds, their places and pairs, and the sweep.
EMSCRIPTEN_KEEPALIVE int zeli_load(const char* bytes, size_t size, const char* fileName, int idColumn,
                                    int activityColumn, const int32_t* excluded, int excludedCount,
                                    const int32_t* kept, int keptCount, int delimiter, int decimalComma, int missing,
                                    int header, int unitsRow, const char* marks, size_t marksSize,
                                    const char* scale) {
  loaded.reset();
  return Answering([&] {
    const std::optional<Scaling> scaling = ScalingNamed(scale);
    if (!scaling) {
      return AnswerError("zeli: " + std::string(kScaleControl) + " " + QuoteVisible(scale, kShownBytes) +
                             " is none of 'none', 'standard' and 'range'",
                         {ControlKey(Setting::kScale)});
    }
    const DelimitedOptions options =
        PageOptions(idColumn, activityColumn, std::span<const int32_t>(excluded, static_cast<size_t>(excludedCount)),
                    std::span<const int32_t>(kept, static_cast<size_t>(keptCount)), delimiter, decimalComma, missing,
                    header, unitsRow, std::string_view(marks, marksSize));
    const std::string_view fileBytes(bytes, size);
    if (const std::string kind = NonTextKind(fileBytes); !kind.empty()) {
      return AnswerNotText(fileName, kind);
    }
    Outcome<Analysis, LoadFailure> read = Analysis::ReadBytes(std::string_view(bytes, size), fileName, options);
    if (!read) return AnswerFailedLoad(read.Error());
    Analysis& analysis = read.Value();
    analysis.Place({.progress = [](double fraction) { ReportProgress(fraction); }, .scaling = *scaling});
    if (const std::optional<DistanceOverflow> overflow = analysis.Overflow()) return AnswerOverflow(fileName, *overflow);
    std::vector<SweepRow> sweep = analysis.Sweep(analysis.EveryActivity());
    loaded.emplace(Loaded{std::move(analysis), std::move(sweep)});
    return AnswerLoaded(*loaded, options);
  });
}

// The loaded data set at a threshold typed as on the command line: the classes' sizes, the
// agreement counts and the index, the space index and both chance levels, what they mean in words,
// each compound's class ("HLLH..."), and the warnings of that threshold. With `permutationsText`
// above 0 (the Permutations field, up to kMostPermutations) both indices are also tested by that
// many permutations drawn from `seedText` (the Seed field), as `--permutations N --seed S` test them.
EMSCRIPTEN_KEEPALIVE int zeli_at(const char* thresholdText, const char* permutationsText, const char* seedText) {
  return AnsweringAt(thresholdText, [&](float threshold) {
    Significance significance;
    if (const std::optional<FieldRefusal> refusal = ParseSignificance(permutationsText, seedText, significance)) {
      return AnswerError(refusal->message, {refusal->control});
    }
    const Analysis& analysis = loaded->analysis;
    const SweepRow row = analysis.Sweep(std::vector<float>{threshold})[0];
    const Result result = analysis.At(threshold, significance);
    const ActivityClasses& classes = result.classes;
    JsonWriter json;
    json.Open('{');
    WriteRow(json, row);
    WritePermutationTest(json, "", result.permutation);
    WritePermutationTest(json, "space_", result.spacePermutation);
    if (significance.permutations > 0) {
      json.Key("permutations").Whole(significance.permutations);
      json.Key("seed").Unsigned(significance.seed);
    }
    json.Key("words").String(ResultInWords(result));
    json.Key("labels").String(std::string_view(classes.labels.data(), classes.labels.size()));
    WriteWarnings(json, analysis.ThresholdFindings(threshold));
    json.Close('}');
    return Answer(json.Text());
  });
}

// The per-compound report at a threshold, byte for byte as `zeli FILE -t T -o report.csv` writes
// it with the same reading.
EMSCRIPTEN_KEEPALIVE int zeli_report(const char* thresholdText) {
  return AnsweringAt(thresholdText, [](float threshold) {
    const Analysis& analysis = loaded->analysis;
    return Answer(WithLineEnds(analysis.Report(analysis.At(threshold))));
  });
}

// The table of every distinct activity as a threshold, as `zeli FILE --sweep` prints it.
EMSCRIPTEN_KEEPALIVE int zeli_sweep_table() {
  return Answering([&] {
    if (!loaded) return AnswerError("zeli: no data set is loaded");
    return Answer(FormatSweepTable(loaded->sweep));
  });
}

}  // extern "C"
