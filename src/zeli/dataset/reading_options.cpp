/*
 * Turns the text of reading settings into values and back, and derives changed options from a
 * remedy or a refusal. ParseColumnChoice and ColumnChoiceText mirror each other, so a change to
 * the rules of one needs the matching change in the other. WithoutRefusedChoice finds the refused
 * choice by that same text. Options are taken by value and returned, so the caller's own stay as
 * they were.
 */
#include "zeli/dataset/reading_options.h"

namespace zeli {

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<ColumnChoice> ParseColumnChoice(std::string_view text) {
  // Tested before any trimming: what follows the prefix is a name as it stands, even when it is
  // all digits or blank.
  if (text.substr(0, kNamePrefix.size()) == kNamePrefix) {
    return ColumnChoice::Named(std::string(text.substr(kNamePrefix.size())));
  }
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty()) return std::nullopt;
  // 18 digits stay within 64 bits; a longer number is beyond any header and is refused there.
  if (AllDigits(trimmed)) {
    int64_t position = 0;
    for (const char c : trimmed.substr(0, 18)) position = position * 10 + (c - '0');
    if (trimmed.size() > 18) position = INT64_MAX;
    return ColumnChoice::At(position);
  }
  // The name keeps its outer blanks; trimming only served to tell a position from a name.
  return ColumnChoice::Named(std::string(text));
}

std::string ColumnChoiceText(const ColumnChoice& choice) {
  if (!choice.ByName()) return std::to_string(choice.position);
  const std::string_view name = choice.name;
  // Trimmed as ParseColumnChoice trims: a column named " 12 " would otherwise be read back as
  // position 12, so it is written with the prefix.
  const bool readAsPosition = AllDigits(TrimBlanks(name));
  const bool readAsPrefixed = name.substr(0, kNamePrefix.size()) == kNamePrefix;
  if (readAsPosition || readAsPrefixed || TrimBlanks(name).empty()) return std::string(kNamePrefix) + choice.name;
  return choice.name;
}

std::optional<MissingValues> ParseMissingValues(std::string_view text) {
  if (text == "error") return MissingValues::Error;
  if (text == "drop-columns") return MissingValues::DropColumns;
  if (text == "drop-rows") return MissingValues::DropRows;
  return std::nullopt;
}

const char* MissingValuesName(MissingValues missing) {
  switch (missing) {
    case MissingValues::DropColumns: return "drop-columns";
    case MissingValues::DropRows: return "drop-rows";
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case MissingValues::Error: break;
  }
  return "error";
}

std::optional<char> ParseDelimiter(std::string_view text) {
  if (text == "tab" || text == "\\t" || text == "\t") return '\t';
  // A quote or a line end already has a meaning in delimited text, so neither can part fields.
  if (text.size() == 1 && text[0] != '"' && text[0] != '\n' && text[0] != '\r') return text[0];
  return std::nullopt;
}

std::string DelimiterName(char delimiter) { return delimiter == '\t' ? "tab" : std::string(1, delimiter); }

DelimitedOptions WithRemedy(DelimitedOptions options, const Remedy& remedy) {
  // The remedy counts columns from 0 and a position from 1: column 0 becomes position 1. Only the
  // four column settings use it.
  const ColumnChoice column = ColumnChoice::At(remedy.column + 1);
  switch (remedy.setting) {
    case Setting::kId: options.id = column; break;
    case Setting::kActivity: options.activity = column; break;
    case Setting::kExclude: options.excluded.push_back(column); break;
    case Setting::kDescriptor: options.descriptors.push_back(column); break;
    case Setting::kDelimiter: options.delimiter = remedy.delimiter; break;
    case Setting::kDecimalComma: options.decimalComma = remedy.decimalComma; break;
    case Setting::kMissing: options.missing = remedy.missing; break;
    case Setting::kNoHeader: options.header = false; break;
    case Setting::kUnitsRow: options.unitsRow = true; break;
    case Setting::kMissingMark:
      options.missingMarks.push_back(remedy.mark);
      // Error here means the remedy asks for no other handling, so the present choice stays.
      if (remedy.missing != MissingValues::Error) options.missing = remedy.missing;
      break;
    case Setting::kScale: break;  // a setting of the run, not of the reading
  }
  return options;
}

DelimitedOptions WithoutRefusedChoice(DelimitedOptions options, const SettingError& refusal) {
  const auto drop = [&](std::vector<ColumnChoice>& choices) {
    // Matching by text removes every duplicate of the refused choice, not just the first.
    std::erase_if(choices, [&](const ColumnChoice& choice) { return ColumnChoiceText(choice) == refusal.given; });
  };
  if (refusal.given.empty()) return options;
  if (refusal.setting == Setting::kExclude) drop(options.excluded);
  if (refusal.setting == Setting::kDescriptor) drop(options.descriptors);
  return options;
}

bool SameRefusal(const SettingError& a, const SettingError& b) {
  return a.setting == b.setting && a.given == b.given && a.problem == b.problem;
}

}  // namespace zeli
