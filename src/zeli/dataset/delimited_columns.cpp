#include "zeli/dataset/delimited_columns.h"

#include <algorithm>
#include <array>
#include <optional>

#include "zeli/dataset/number_text.h"
#include "zeli/dataset/visible_text.h"

namespace zeli::delimited {

namespace {

constexpr size_t kNameBytes = 40;
// A header of up to this many columns is listed whole in a usage error; a longer one by its
// first and last names, so that the message stays one readable line.
constexpr size_t kNamesListedWhole = 8;
constexpr size_t kNamesListedFirst = 4;

// Folds ASCII letters only and ignores the locale; bytes of accented letters stay as they are, so
// these still compare by case.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (Lower(a[k]) != Lower(b[k])) return false;
  }
  return true;
}

// "\"CompNo\", \"pIC50\" and \"MolWt\"", or the first few and the last of a long header.
std::string NamesList(const TextList& names) {
  std::string list;
  const auto add = [&](size_t k) {
    if (!list.empty()) list += ", ";
    list += QuoteVisible(names[k], kNameBytes);
  };
  if (names.size() <= kNamesListedWhole) {
    for (size_t k = 0; k < names.size(); ++k) add(k);
  } else {
    // With 12 names this lists names 1 to 4, then "...", then name 12.
    for (size_t k = 0; k < kNamesListedFirst; ++k) add(k);
    list += ", ...";
    add(names.size() - 1);
  }
  return list;
}

// What a choice may name: "give a header name ("id", "pIC50") or a column number from 1 to 2".
std::string Accepted(const TextList& names, bool header) {
  const std::string count = std::to_string(names.size());
  if (!header) return "give a column number from 1 to " + count;
  // The total is stated only when the list is shortened, since a list given whole shows it
  // already.
  const std::string inAll = names.size() <= kNamesListedWhole ? "" : count + " in all: ";
  return "give a header name (" + inAll + NamesList(names) + ") or a column number from 1 to " + count;
}

// A header that stays one column when split at the delimiter often uses another one.
std::optional<Remedy> OtherDelimiter(const TextList& names, char delimiter) {
  if (names.size() != 1) return std::nullopt;
  // The first candidate found in the name wins, in this order: "id;pIC50" read at ',' gives ';',
  // even if a tab or '|' occurs in it too.
  for (const char other : {';', '\t', ',', '|'}) {
    if (other != delimiter && names[0].find(other) != std::string::npos) {
      return Remedy::Delimiter(other, "splits line 1, which is one column at " + ShownDelimiter(delimiter) +
                                          ", at " + ShownDelimiter(other));
    }
  }
  return std::nullopt;
}


// Problem texts in this file start with a verb and have no final full stop, so that they can
// follow the name of the setting. A setting the caller left open has an empty `given`.
SettingError Refusal(Setting setting, const std::optional<ColumnChoice>& given, std::string problem,
                     std::vector<Remedy> remedies = {}) {
  return {.setting = setting,
          .given = given ? ColumnChoiceText(*given) : std::string(),
          .problem = std::move(problem),
          .remedies = std::move(remedies)};
}

// The column `choice` names for `setting`, or the refusal.
std::optional<SettingError> FindColumn(const TextList& names, Setting setting,
                                       const ColumnChoice& choice, const DelimitedOptions& options, int64_t& column) {
  const bool header = options.header;
  const char delimiter = options.delimiter.value_or(',');
  std::vector<Remedy> advice;
  // Wanted for a position out of range or an unknown name, which may both come from a wrong
  // delimiter: position 2 of "id;pIC50" read at ',' is beyond the header, and the remedy proposes
  // ';'.
  if (std::optional<Remedy> other = OtherDelimiter(names, delimiter)) advice.push_back(*other);
  if (!choice.ByName()) {
    // Positions are 1-based for the caller and 0-based from here on: position 3 of 5 columns gives
    // column 2. They work with or without a header.
    if (choice.position >= 1 && choice.position <= static_cast<int64_t>(names.size())) {
      column = choice.position - 1;
      return std::nullopt;
    }
    return Refusal(setting, choice,
                   "is beyond the " + std::string(header ? "header" : "first line") + ", which has " +
                       std::to_string(names.size()) + (names.size() == 1 ? " column; " : " columns; ") +
                       Accepted(names, header),
                   advice);
  }
  if (!header) {
    return Refusal(setting, choice, "names a column, but the file has no header line; " + Accepted(names, header));
  }
  // All matches are collected, not just the first, because a header may repeat a name, and taking
  // either column silently could read the wrong data.
  std::vector<size_t> matches;
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] == choice.name) matches.push_back(k);
  }
  if (matches.size() == 1) {
    column = static_cast<int64_t>(matches[0]);
    return std::nullopt;
  }
  if (matches.size() > 1) {
    std::vector<Remedy> positions;
    for (const size_t match : matches) positions.push_back(ColumnRemedy(setting, names, static_cast<int64_t>(match), "chooses column " + std::to_string(match + 1)));
    // Keeps the remedies in step with the message, which spells out the first two positions and
    // sums up the others as "and more".
    positions.resize(std::min<size_t>(positions.size(), 2));
    return Refusal(setting, choice,
                   "names " + std::to_string(matches.size()) + " columns of the header (" +
                       std::to_string(matches[0] + 1) + " and " + std::to_string(matches[1] + 1) +
                       (matches.size() > 2 ? " and more" : "") + "); choose one by its position",
                   positions);
  }
  // No name matches exactly at this point, so a match that ignores case is only pointed out, never
  // taken.
  for (const std::string_view name : names) {
    if (EqualIgnoringCase(name, choice.name)) {
      return Refusal(setting, choice,
                     "names no column of the header, whose names are case-sensitive (" +
                         QuoteVisible(name, kNameBytes) + " is one); " + Accepted(names, header));
    }
  }
  return Refusal(setting, choice, "names no column of the header; " + Accepted(names, header), advice);
}

// kDescriptor doubles as "not yet assigned": AssignRoles starts every column with it, and whatever
// still has it at the end is a descriptor. Anything that claims a column must therefore change its
// role, or a later step may claim it again.
bool Free(const Columns& columns, size_t column) { return columns.roles[column] == Role::kDescriptor; }

// The id the settings leave open: the first column of text, else the first column that is not a
// row index (the dialogue's layout: id, activity, descriptors). A column of numbers before the
// first column of text may be the ids as well ("CompNo,SMILES,pIC50"): taken for a descriptor, it
// would change the index without a word, so the choice is the caller's.
std::optional<SettingError> AssignId(const TextList& names, Columns& columns) {
  for (size_t k = 0; k < names.size(); ++k) {
    if (columns.roles[k] == Role::kText) {
      // Columns that were chosen, left out or recognised as a row index don't stand in the way;
      // only a free one makes the id doubtful. For "CompNo,SMILES,pIC50" with text in SMILES
      // alone, k is 1 and CompNo is free, so both are offered as the id.
      for (size_t before = 0; before < k; ++before) {
        if (!Free(columns, before)) continue;
        return Refusal(Setting::kId, std::nullopt,
                       "is not given, and " + ColumnShown(names, static_cast<int64_t>(k)) +
                           ", the first column of text, has " + ColumnShown(names, static_cast<int64_t>(before)) +
                           " before it, which may hold the ids as numbers; choose the id",
                       {ColumnRemedy(Setting::kId, names, static_cast<int64_t>(before),
                                     "takes " + ColumnShown(names, static_cast<int64_t>(before))),
                        ColumnRemedy(Setting::kId, names, static_cast<int64_t>(k),
                                     "takes " + ColumnShown(names, static_cast<int64_t>(k)))});
      }
      columns.roles[k] = Role::kId;
      columns.reasons[k] = ColumnReason::kFirstTextColumn;
      columns.id = static_cast<int64_t>(k);
      return std::nullopt;
    }
  }
  // Reached only when no column has the text role; the first free column is then the id.
  for (size_t k = 0; k < names.size(); ++k) {
    if (Free(columns, k)) {
      columns.roles[k] = Role::kId;
      columns.reasons[k] = ColumnReason::kPosition;
      columns.id = static_cast<int64_t>(k);
      return std::nullopt;
    }
  }
  return Refusal(Setting::kId, std::nullopt, "can't be found: every column is chosen or left out");
}

// The activity the settings leave open: the one column named as an activity; else, when the id
// stands first, the column after it. Anything else is refused rather than guessed.
std::optional<SettingError> AssignActivity(const TextList& names, Columns& columns) {
  std::vector<size_t> named;
  for (size_t k = 0; k < names.size(); ++k) {
    // Text columns are not free, but AssignRoles leaves a column with an activity's name free
    // whatever its first field holds, so it is still found here.
    if (Free(columns, k) && NamesAnActivity(names[k])) named.push_back(k);
  }
  const auto choose = [&](size_t column, ColumnReason reason) {
    columns.roles[column] = Role::kActivity;
    columns.reasons[column] = reason;
    columns.activity = static_cast<int64_t>(column);
    return std::nullopt;
  };
  if (named.size() == 1) return choose(named[0], ColumnReason::kActivityName);
  if (named.size() > 1) {
    std::string list;
    std::vector<Remedy> remedies;
    for (size_t k = 0; k < named.size(); ++k) {
      if (k > 0) list += ", ";
      list += ColumnShown(names, static_cast<int64_t>(named[k]));
      // The message lists every candidate, while the remedies stop at three.
      if (k < 3) remedies.push_back(ColumnRemedy(Setting::kActivity, names, static_cast<int64_t>(named[k]), "chooses " + ColumnShown(names, static_cast<int64_t>(named[k]))));
    }
    return Refusal(Setting::kActivity, std::nullopt,
                   "is not given, and " + std::to_string(named.size()) +
                       " columns are named as activities: " + list + "; choose one (the others can be left out)",
                   remedies);
  }
  // Whether only a row index or left-out columns stand before the id. With an id of -1, for ids
  // kept apart from the columns, the loop doesn't run and this stays true.
  bool idFirst = true;
  for (int64_t k = 0; k < columns.id; ++k) {
    const Role role = columns.roles[static_cast<size_t>(k)];
    idFirst = idFirst && (role == Role::kRowIndex || role == Role::kExcluded);
  }
  if (idFirst) {
    // An id of -1 wraps to the largest size_t, and adding 1 gives 0, so the search then starts at
    // the first column.
    for (size_t k = static_cast<size_t>(columns.id) + 1; k < names.size(); ++k) {
      if (Free(columns, k)) return choose(k, ColumnReason::kPosition);
      // Text and left-out columns are stepped over, and any other role ends the search. In
      // "id,SMILES,dose" with a number under dose alone, id is the id, SMILES is skipped and dose
      // becomes the activity by its position.
      if (columns.roles[k] != Role::kText && columns.roles[k] != Role::kExcluded) break;
    }
  }
  std::vector<Remedy> remedies;
  // Offers the first two free columns as examples; there may be none, and the refusal then comes
  // without remedies.
  for (size_t k = 0; k < names.size() && remedies.size() < 2; ++k) {
    if (Free(columns, k)) remedies.push_back(ColumnRemedy(Setting::kActivity, names, static_cast<int64_t>(k), "chooses " + ColumnShown(names, static_cast<int64_t>(k))));
  }
  const std::string idFollowed = columns.id < 0 ? "no column of numbers is left for it"
                                                 : "the id, " + ColumnShown(names, columns.id) +
                                                       ", is not followed by a column of numbers";
  return Refusal(Setting::kActivity, std::nullopt,
                 "is not given, no column's name says it holds activities (such as pIC50 or Activity), and " +
                     idFollowed + "; choose it",
                 remedies);
}

}  // namespace

// `column` is 0-based and must be a valid index into `names`. The remedy gets its own string made
// from the name.
Remedy ColumnRemedy(Setting setting, const TextList& names, int64_t column, std::string effect) {
  return Remedy::Column(setting, column, std::string(names[static_cast<size_t>(column)]), std::move(effect));
}

std::string ShownDelimiter(char delimiter) {
  if (delimiter == '\t') return "'\\t'";
  std::string shown = "'";
  AppendVisible(shown, &delimiter, &delimiter + 1, 1);
  return shown + "'";
}

// Unlike QuoteVisible this adds no quotes, so the caller places the name in its own text.
std::string ShownName(std::string_view name) {
  std::string shown;
  AppendVisible(shown, name.data(), name.data() + name.size(), kNameBytes);
  return shown;
}

// Takes a 0-based column and shows it 1-based: column 2 named MolWt reads 'column 3 ("MolWt")'. An
// unnamed column is shown by its number alone.
std::string ColumnShown(const TextList& names, int64_t column) {
  std::string text = "column " + std::to_string(column + 1);
  if (!names[static_cast<size_t>(column)].empty()) text += " (" + QuoteVisible(names[static_cast<size_t>(column)], kNameBytes) + ")";
  return text;
}

bool NamesAnActivity(std::string_view name) {
  // Letters and digits only, in lower case: "pIC50", "p_IC50", "pchembl_value", "p[Activity]".
  std::string key;
  for (const char c : name) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) key += c;
    if (c >= 'A' && c <= 'Z') key += static_cast<char>(c - 'A' + 'a');
  }
  static constexpr std::array<std::string_view, 14> kActivityNames = {
      "pic50", "pki", "pkd", "pkb", "pec50", "pac50", "pxc50", "ppotency", "pactivity",
      "pchemblvalue", "pchembl", "activity", "bioactivity", "pic50value"};
  // The whole key has to match, not a part of it: "p[Activity]" becomes "pactivity" and is found,
  // while "pIC50 (nM)" becomes "pic50nm" and is not, nor is a plain "IC50".
  return std::find(kActivityNames.begin(), kActivityNames.end(), key) != kActivityNames.end();
}

// A delimiter left unset equals none of the characters tested here, so only an explicit one can be
// refused.
std::optional<SettingError> CheckDelimiterSettings(const DelimitedOptions& options) {
  if (options.delimiter == '"') {
    return Refusal(Setting::kDelimiter, std::nullopt, "can't be '\"', which encloses fields in quotes; choose another");
  }
  if (options.delimiter == '\n' || options.delimiter == '\r') {
    return Refusal(Setting::kDelimiter, std::nullopt, "can't be a line break, which ends records; choose another");
  }
  // With both set to a comma, "6,5" could be one number or two fields.
  if (options.decimalComma == true && options.delimiter == ',') {
    return {{.setting = Setting::kDecimalComma,
             .given = {},
             .problem = "needs another delimiter than ','",
             .remedies = {Remedy::Delimiter(';', "splits the fields at ';'")}}};
  }
  return std::nullopt;
}

// `given` tells whether the caller set the delimiter, and so whether the refusal speaks of that
// choice or of a header that shows no delimiter. Any count other than one passes.
std::optional<SettingError> CheckColumnCount(const TextList& names, char delimiter, bool given) {
  if (names.size() != 1) return std::nullopt;
  std::vector<Remedy> remedies;
  if (std::optional<Remedy> other = OtherDelimiter(names, delimiter)) remedies.push_back(*other);
  if (given) {
    return SettingError{.setting = Setting::kDelimiter,
                        .given = DelimiterName(delimiter),
                        .problem = "leaves line 1 one column, and a data set needs an id and an activity column apart",
                        .remedies = std::move(remedies)};
  }
  return SettingError{.setting = Setting::kDelimiter,
                      .given = {},
                      .problem = "is not given, and line 1 holds no ',', ';' or tab to tell one by, so it is one "
                                 "column; a data set needs an id and an activity column apart",
                      .remedies = std::move(remedies)};
}

// The id and the activity are resolved before the columns to leave out, because each of those is
// checked against both. On a refusal `chosen` keeps what was resolved so far, so it is of use only
// after success.
std::optional<SettingError> ResolveChoices(const TextList& names, const DelimitedOptions& options,
                                           Chosen& chosen) {
  int64_t column = 0;
  if (options.id) {
    if (auto refusal = FindColumn(names, Setting::kId, *options.id, options, column)) return refusal;
    chosen.id = column;
  }
  if (options.activity) {
    if (auto refusal = FindColumn(names, Setting::kActivity, *options.activity, options, column)) return refusal;
    chosen.activity = column;
  }
  // The first test matters: two empty optionals compare equal, so without it settings that choose
  // neither column would be refused.
  if (chosen.id && chosen.id == chosen.activity) {
    return Refusal(Setting::kActivity, options.activity,
                   "names the id's column, " + ColumnShown(names, *chosen.id) +
                       ", too; the id and the activity are two different columns");
  }
  for (const ColumnChoice& excluded : options.excluded) {
    if (auto refusal = FindColumn(names, Setting::kExclude, excluded, options, column)) return refusal;
    if (column == chosen.id || column == chosen.activity) {
      return Refusal(Setting::kExclude, excluded,
                     "names the " + std::string(column == chosen.id ? "id" : "activity") + " column, " +
                         ColumnShown(names, column) + "; only descriptor columns can be left out");
    }
    // Compares resolved columns rather than the caller's texts, so "MolWt" and position 3 count as
    // the same choice when MolWt is the third column.
    if (std::find(chosen.excluded.begin(), chosen.excluded.end(), column) != chosen.excluded.end()) {
      return Refusal(Setting::kExclude, excluded,
                     "names " + ColumnShown(names, column) + ", which another choice to leave out names too; "
                     "name each column once");
    }
    chosen.excluded.push_back(column);
  }
  return std::nullopt;
}

// The steps build on each other: given roles first, so that no guess overrides them, then the row
// index, the text columns, the id, the activity and last the descriptors' slots. `first` must hold
// a kind for each name.
std::optional<SettingError> AssignRoles(const TextList& names, const Chosen& chosen,
                                        const FirstRecord& first, bool header, Columns& columns) {
  const size_t count = names.size();
  columns.roles.assign(count, Role::kDescriptor);
  columns.reasons.assign(count, ColumnReason::kPosition);
  const auto give = [&](int64_t column, Role role) {
    columns.roles[static_cast<size_t>(column)] = role;
    columns.reasons[static_cast<size_t>(column)] = ColumnReason::kGiven;
  };
  if (chosen.id) {
    give(*chosen.id, Role::kId);
    columns.id = *chosen.id;
  }
  if (chosen.activity) {
    give(*chosen.activity, Role::kActivity);
    columns.activity = *chosen.activity;
  }
  for (const int64_t excluded : chosen.excluded) give(excluded, Role::kExcluded);

  // A data frame written with its index: an unnamed first column that counts the records.
  if (header && count > 1 && names[0].empty() && Free(columns, 0) && first.kinds[0] == CellKind::kNumber) {
    const float start = first.values[0];
    // An index that starts at 0 or 1 is recognised without asking. One that starts at 5 might be
    // real data, so the caller has to leave it out or take it as the ids.
    if (start != 0.0f && start != 1.0f) {
      return Refusal(Setting::kExclude, std::nullopt,
                     "is needed for column 1: it has no name, as a data frame's index has, but it starts at " +
                         ShortestText(start) + ", not at 0 or 1 as a count of the records does, so it may be a "
                         "descriptor or ids as well",
                     {ColumnRemedy(Setting::kExclude, names, 0, "leaves it out"),
                      ColumnRemedy(Setting::kId, names, 0, "takes it as the ids")});
    }
    columns.roles[0] = Role::kRowIndex;
    columns.reasons[0] = ColumnReason::kRowIndex;
    // Keeps the start, 0 or 1, with the roles, so that the numbers expected in later records can
    // be worked out from it.
    columns.rowIndexBase = start;
  }
  for (size_t k = 0; k < count; ++k) {
    // A column named as the activity stays a candidate for it whatever its first field holds: a
    // field such as "6,5" there is the activity's error, not a sign of a column of text.
    const bool activityCandidate = !chosen.activity && NamesAnActivity(names[k]);
    // Has to come before AssignId, which looks for the text role to find the ids.
    if (Free(columns, k) && first.kinds[k] == CellKind::kText && !activityCandidate) {
      columns.roles[k] = Role::kText;
      columns.reasons[k] = ColumnReason::kTextColumn;
    }
  }
  if (chosen.idApart) {
    // The ids are not among the columns: no column gets the id role, and AssignActivity reads -1
    // as "no id to start from".
    columns.id = -1;
  } else if (!chosen.id) {
    if (auto refusal = AssignId(names, columns)) return refusal;
  }
  if (!chosen.activity) {
    // Needs the id settled, since the fallback takes the column after it.
    if (auto refusal = AssignActivity(names, columns)) return refusal;
  }
  // Slots number the descriptors without gaps, in file order. For id, pIC50, MolWt, a text column
  // and LogP they are -1, -1, 0, -1, 1, and the descriptor count is 2.
  columns.slots.assign(count, -1);
  columns.descriptorCount = 0;
  for (size_t k = 0; k < count; ++k) {
    if (columns.roles[k] == Role::kDescriptor) columns.slots[k] = static_cast<int32_t>(columns.descriptorCount++);
  }
  return std::nullopt;
}

}  // namespace zeli::delimited
