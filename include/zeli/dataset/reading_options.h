// How a front asks for a data set file to be read, as typed values: which column is the id, the
// activity and left out (by position or by name, never guessed between), the delimiter, decimal
// commas, missing values and whether line 1 is a header. Unset choices are inferred from the file.
// The option texts of every front (a command line's "--id 3", Python's id="name:1", the page's
// selects) are parsed here once, so that "3" means column 3 wherever it is typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeli {

// A column of the file: a 1-based position, or a header name matched exactly.
struct ColumnChoice {
  // 1-based; -1 when chosen by name. Position 0 stays a position (one that names no column), so
  // that "0" is refused rather than taken for the name "" of an unnamed index column.
  int64_t position = -1;
  std::string name;

  static ColumnChoice At(int64_t position) { return {position, {}}; }
  static ColumnChoice Named(std::string name) { return {-1, std::move(name)}; }
  bool ByName() const { return position < 0; }
  bool operator==(const ColumnChoice&) const = default;
};

// The prefix that makes a text a name even when it is a number: "name:1" is the column named "1".
inline constexpr std::string_view kNamePrefix = "name:";

// A column as a person types it: digits alone are a 1-based position (as cut and spreadsheets
// count), "name:TEXT" is the column named TEXT, any other text is a name. Blanks around a
// position are ignored; a name is taken as typed. Empty text gives nothing.
std::optional<ColumnChoice> ParseColumnChoice(std::string_view text);

// The text that ParseColumnChoice reads back as `choice`: "3", "pIC50" or "name:1".
std::string ColumnChoiceText(const ColumnChoice& choice);

// What to do with a missing value: an empty cell, or one of the marks that spreadsheets, data-frame
// libraries and databases write for one (NA, N/A, nan, inf, Infinity, null, None, ?, #N/A, #DIV/0!,
// #VALUE!, #NUM!, in any case), or a mark the front was given. Descriptors with one are refused,
// or their columns or compounds dropped; a compound without an activity is refused or dropped.
enum class MissingValues { Error, DropColumns, DropRows };

// "error", "drop-columns", "drop-rows": the one spelling of every front.
std::optional<MissingValues> ParseMissingValues(std::string_view text);
const char* MissingValuesName(MissingValues missing);

// ',' ';' "tab" (or "\t") or any other single character except a quote or a line break.
std::optional<char> ParseDelimiter(std::string_view text);
// "tab" for a tab, else the character itself.
std::string DelimiterName(char delimiter);

struct DelimitedOptions {
  std::optional<ColumnChoice> id = {};   // unset: the first column of text, else the first column
  std::optional<ColumnChoice> activity = {};  // unset: the column named as an activity, else the second
  std::vector<ColumnChoice> excluded = {};  // the descriptors are every column not chosen or left out
  // Columns confirmed as descriptors: kept whatever their name or values suggest (a count named
  // "ID_count", whole numbers that happen to rise from record to record).
  std::vector<ColumnChoice> descriptors = {};
  std::optional<char> delimiter = {};    // unset: ',', ';' or tab, whichever line 1 holds most of
  std::optional<bool> decimalComma = {};  // unset: recognised in files delimited by ';' or tab
  MissingValues missing = MissingValues::Error;
  bool header = true;  // false: line 1 is a record too, and columns are chosen by position only
  // The line under the header is its second row (units, descriptions), not a record: skipped.
  bool unitsRow = false;
  // More texts that mark a missing value, matched exactly once blanks around the field are trimmed
  // (a descriptor program's "Error", "-999").
  std::vector<std::string> missingMarks = {};
};

// Which setting a refusal or a remedy is about, for a front to word as its own control.
enum class Setting : uint8_t {
  kId,
  kActivity,
  kExclude,
  kDelimiter,
  kDecimalComma,
  kMissing,
  kNoHeader,
  kDescriptor,   // a column confirmed as a descriptor
  kUnitsRow,     // the line under the header is its second row
  kMissingMark,  // one more text that marks a missing value
  kScale,        // the descriptors put on one scale (standard scaling) before the run: no reading setting
};

// A way out that a front offers in its own terms: the command line as an option, Python as a
// keyword argument, the page as a control. `column` is 0-based, with its header name.
struct Remedy {
  Setting setting = Setting::kExclude;
  int64_t column = -1;      // kId, kActivity, kExclude, kDescriptor
  std::string columnName;   // the header's name of `column`; may be empty
  char delimiter = ',';     // kDelimiter
  bool decimalComma = true;  // kDecimalComma: the value to set
  MissingValues missing = MissingValues::DropColumns;  // kMissing
  std::string mark;         // kMissingMark: the text, exactly as it stands in the field (trimmed)
  std::string effect;       // what it does, a phrase: "leaves it out", "reads line 1 as a record"

  static Remedy Column(Setting setting, int64_t column, std::string columnName, std::string effect) {
    Remedy remedy = Plain(setting, std::move(effect));
    remedy.column = column;
    remedy.columnName = std::move(columnName);
    return remedy;
  }
  static Remedy Delimiter(char delimiter, std::string effect) {
    Remedy remedy = Plain(Setting::kDelimiter, std::move(effect));
    remedy.delimiter = delimiter;
    return remedy;
  }
  static Remedy DecimalComma(bool on, std::string effect) {
    Remedy remedy = Plain(Setting::kDecimalComma, std::move(effect));
    remedy.decimalComma = on;
    return remedy;
  }
  static Remedy Missing(MissingValues missing, std::string effect) {
    Remedy remedy = Plain(Setting::kMissing, std::move(effect));
    remedy.missing = missing;
    return remedy;
  }
  static Remedy MissingMark(std::string mark, std::string effect) {
    Remedy remedy = Plain(Setting::kMissingMark, std::move(effect));
    remedy.mark = std::move(mark);
    return remedy;
  }
  // A setting without a value to name: the id or activity column to choose anew, no header.
  static Remedy Plain(Setting setting, std::string effect) {
    Remedy remedy;
    remedy.setting = setting;
    remedy.effect = std::move(effect);
    return remedy;
  }
  bool operator==(const Remedy&) const = default;
};

// The settings with `remedy` applied, as a front applies it: a column by its position (a front
// may spell it by name, which names the same column whenever the name is the header's only one).
DelimitedOptions WithRemedy(DelimitedOptions options, const Remedy& remedy);

// A setting that names no column, contradicts another or can't work whatever the file holds.
// `given` is the value as the front was given it ("smiles", "3"); `problem` is the rest of the
// sentence, without the setting's name: "names no column of the header; ...".
struct SettingError {
  Setting setting = Setting::kId;
  std::string given;
  std::string problem;
  std::vector<Remedy> remedies;
};

// The settings without the choice a refusal is about: a remedy for a refused column to leave out
// or keep takes the place of that choice, as a person following it would change the command.
DelimitedOptions WithoutRefusedChoice(DelimitedOptions options, const SettingError& refusal);

// The same setting refused for the same reason: a remedy that gives it again has not helped.
bool SameRefusal(const SettingError& a, const SettingError& b);

}  // namespace zeli
