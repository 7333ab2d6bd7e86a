/*
 * Gives every column of a delimited file one role, and later takes descriptors away again by what
 * their values show. ResolveChoices turns the settings' names and positions into 0-based columns;
 * AssignRoles starts with all columns as descriptors and lets one rule after another claim some of
 * them. The rules share the Columns record, write to it through Give and pass over what is already
 * claimed, so their order decides which one wins. Once evidence over all records exists,
 * JudgeValues names the descriptors to drop and RecordLeaving takes them out of the layout. An
 * empty optional means success; otherwise the SettingError carries the message and the ways out.
 */
#include "zeli/delimited/delimited_columns.h"

#include <algorithm>
#include <array>
#include <optional>

#include "zeli/base/number_text.h"
#include "zeli/base/utf8.h"
#include "zeli/base/visible_text.h"
#include "zeli/delimited/column_evidence.h"

namespace zeli::delimited {

namespace {

// Bounds a name only where a message shows it. ColumnRemedy passes the whole name on, because
// FindColumn compares whole names.
constexpr size_t kNameBytes = 40;
// A header of up to this many columns is listed whole in a usage error; a longer one by its
// first and last names, so that the message stays one readable line.
constexpr size_t kNamesListedWhole = 8;
constexpr size_t kNamesListedFirst = 4;

// Serves only the wording of a refusal: FindColumn never accepts a name that differs in case.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (AsciiLower(a[k]) != AsciiLower(b[k])) return false;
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
    // Nine names are shown as the first four, "..." and the ninth. The two parts can't overlap,
    // since this branch has more than kNamesListedWhole names.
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
  // The total is given only when NamesList cuts the list short; otherwise the reader can see all
  // the names.
  const std::string inAll = names.size() <= kNamesListedWhole ? "" : count + " in all: ";
  return "give a header name (" + inAll + NamesList(names) + ") or a column number from 1 to " + count;
}

// A header that stays one column when split at the delimiter often uses another one.
std::optional<Remedy> OtherDelimiter(const TextList& names, char delimiter) {
  if (names.size() != 1) return std::nullopt;
  // The first of these found in the name wins, so ';' is proposed before ',' where both occur. The
  // '|' is proposed here although FieldReader::DetectDelimiter doesn't count it.
  for (const char other : {';', '\t', ',', '|'}) {
    if (other != delimiter && names[0].find(other) != std::string::npos) {
      return Remedy::Delimiter(other, "splits line 1, which is one column at " + ShownDelimiter(delimiter) +
                                          ", at " + ShownDelimiter(other));
    }
  }
  return std::nullopt;
}


// The problem is worded to follow the setting's name, as in "is not given, ...". Without a choice
// to quote, `given` stays empty.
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
  // Advice to change the delimiter goes only with the refusals that a wrongly split header can
  // explain: a position outside the columns, and a name that matches nothing even when case is
  // ignored.
  std::vector<Remedy> advice;
  if (std::optional<Remedy> other = OtherDelimiter(names, delimiter)) advice.push_back(*other);
  if (!choice.ByName()) {
    // Positions count from 1 and columns from 0, so position 3 gives column 2. `column` is written
    // only on success.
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
  // All exact matches are collected rather than the first one taken, so that a name the header
  // holds twice is refused and not silently resolved.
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
    // At most two ways out are offered, while the message still counts all matches: a name at
    // columns 2, 5 and 7 reads "names 3 columns of the header (2 and 5 and more)".
    positions.resize(std::min<size_t>(positions.size(), 2));
    return Refusal(setting, choice,
                   "names " + std::to_string(matches.size()) + " columns of the header (" +
                       std::to_string(matches[0] + 1) + " and " + std::to_string(matches[1] + 1) +
                       (matches.size() > 2 ? " and more" : "") + "); choose one by its position",
                   positions);
  }
  // Reached only when no name matches exactly. The first name that differs in case alone is shown
  // as the likely one, but it is not taken.
  for (const std::string_view name : names) {
    if (EqualIgnoringCase(name, choice.name)) {
      return Refusal(setting, choice,
                     "names no column of the header, whose names are case-sensitive (" +
                         QuoteVisible(name, kNameBytes) + " is one); " + Accepted(names, header));
    }
  }
  return Refusal(setting, choice, "names no column of the header; " + Accepted(names, header), advice);
}

// kDescriptor is also the role each column starts with in AssignRoles, so it means that no rule
// has claimed the column so far.
bool Free(const Columns& columns, size_t column) { return columns.roles[column] == Role::kDescriptor; }

// Free, and not confirmed as a descriptor by a setting: the rules may still give it another role.
bool Open(const Columns& columns, size_t column) {
  return Free(columns, column) && columns.reasons[column] != ColumnReason::kConfirmed;
}

// Keeps `id` and `activity` in step with the roles. It doesn't reset them when their column gets
// another role, so a rule must not pass the column that is already the id or the activity.
void Give(Columns& columns, size_t column, Role role, ColumnReason reason) {
  columns.roles[column] = role;
  columns.reasons[column] = reason;
  if (role == Role::kId) columns.id = static_cast<int64_t>(column);
  if (role == Role::kActivity) columns.activity = static_cast<int64_t>(column);
}

// The first column that is neither a row index, R's row names (an unnamed first column of text)
// nor left out by a setting: where the dialogue's layout has its id.
size_t FirstPlace(const TextList& names, const Columns& columns) {
  // Returns the column count when every column is skipped, so callers must check the range before
  // using it as an index. Only exclusions made by a setting are skipped: a column left out for its
  // name or its true and false values still holds its place, and so can keep the layout from
  // matching.
  size_t k = 0;
  const auto before = [&](size_t column) {
    const Role role = columns.roles[column];
    return role == Role::kRowIndex || (role == Role::kExcluded && columns.reasons[column] == ColumnReason::kGiven) ||
           (column == 0 && role == Role::kText && names[0].empty());
  };
  while (k < columns.roles.size() && before(k)) ++k;
  return k;
}

// The activity the settings leave open: the one column named as an activity. Several are refused
// rather than guessed; none is settled with the id, by the dialogue's layout (AssignByPlace).
std::optional<SettingError> AssignNamedActivity(const TextList& names, const std::vector<NameSays>& says,
                                                Columns& columns) {
  std::vector<size_t> named;
  for (size_t k = 0; k < names.size(); ++k) {
    if (says[k] == NameSays::kActivity && (Open(columns, k) || columns.roles[k] == Role::kText)) named.push_back(k);
  }
  if (named.size() == 1) {
    // A single activity name wins wherever it stands: in "CompNo, MolWt, pIC50" the activity is
    // column index 2, and the layout rule isn't needed for it.
    Give(columns, named[0], Role::kActivity, ColumnReason::kActivityName);
    return std::nullopt;
  }
  if (named.empty()) return std::nullopt;
  // Each candidate gets its own way out. Once a setting picks one of them, the others that are
  // still open are excluded by LeaveOutByName as kOtherActivity.
  std::string list;
  std::vector<Remedy> remedies;
  for (size_t k = 0; k < named.size(); ++k) {
    if (k > 0) list += ", ";
    list += ColumnShown(names, static_cast<int64_t>(named[k]));
    remedies.push_back(ColumnRemedy(Setting::kActivity, names, static_cast<int64_t>(named[k]),
                                    "chooses " + ColumnShown(names, static_cast<int64_t>(named[k]))));
  }
  return Refusal(Setting::kActivity, std::nullopt,
                 "is not given, and " + std::to_string(named.size()) + " columns are named as activities: " + list +
                     "; choose one (the others are then left out)",
                 remedies);
}

// Columns whose names say what they are, other than the activity and the id: left out.
void LeaveOutByName(const std::vector<NameSays>& says, Columns& columns) {
  // Must run after AssignNamedActivity, or the activity itself would be left out here. An activity
  // name still open at this point means that a setting chose a different column. Columns confirmed
  // by a setting are not open, so they stay descriptors whatever their names say.
  for (size_t k = 0; k < says.size(); ++k) {
    if (!Open(columns, k)) continue;
    switch (says[k]) {
      case NameSays::kActivity: Give(columns, k, Role::kExcluded, ColumnReason::kOtherActivity); break;
      case NameSays::kMeasurement: Give(columns, k, Role::kExcluded, ColumnReason::kMeasurement); break;
      case NameSays::kClassLabel: Give(columns, k, Role::kExcluded, ColumnReason::kClassLabel); break;
      default: break;
    }
  }
}

// The id the settings leave open: the first column named as an id, else the first column of
// text. Other columns named as ids are left out.
void AssignIdByEvidence(const std::vector<NameSays>& says, bool idOpen, Columns& columns) {
  // The first column named as an id becomes the id only if the settings leave it open. Later ones,
  // or all of them when the id is settled elsewhere, are excluded if they are open; text columns
  // just keep kText, which already keeps them from being descriptors. With "CompNo, cid, pIC50",
  // column 0 is the id and column 1 is left out.
  for (size_t k = 0; k < says.size(); ++k) {
    if (says[k] != NameSays::kId || !(Open(columns, k) || columns.roles[k] == Role::kText)) continue;
    if (idOpen && columns.id < 0) {
      Give(columns, k, Role::kId, ColumnReason::kIdName);
    } else if (Open(columns, k)) {
      Give(columns, k, Role::kExcluded, ColumnReason::kIdName);
    }
  }
  if (!idOpen || columns.id >= 0) return;
  // Runs only after the whole header was searched for an id name, so a named id further right wins
  // over an earlier column of text.
  for (size_t k = 0; k < says.size(); ++k) {
    if (columns.roles[k] == Role::kText) {
      Give(columns, k, Role::kId, ColumnReason::kFirstTextColumn);
      return;
    }
  }
}

// What is still open is settled by the dialogue's layout alone: the id first, the activity right
// after it, then the descriptors, with no name anywhere saying otherwise. A column whose name a
// descriptor program gives is no activity by its place.
std::optional<SettingError> AssignByPlace(const TextList& names, const std::vector<NameSays>& says, bool idOpen,
                                          bool idApart, Columns& columns) {
  const bool activityOpen = columns.activity < 0;
  if (!idOpen && !activityOpen) return std::nullopt;
  const size_t first = FirstPlace(names, columns);
  if (idOpen && columns.id < 0) {
    // The id by its place only where the activity follows it: "CompNo,pIC50,...", or the
    // dialogue's own file. Otherwise no column is the id and the compounds are numbered.
    const bool activityNext = activityOpen ? first + 1 < names.size() && Open(columns, first + 1)
                                           : columns.activity == static_cast<int64_t>(first + 1);
    if (first < names.size() && Open(columns, first) && activityNext && says[first] != NameSays::kDescriptor) {
      Give(columns, first, Role::kId, ColumnReason::kPosition);
    }
  }
  if (!activityOpen) return std::nullopt;
  // Ids that come with the compounds (a data frame's index) stand before the first column.
  const size_t next = idApart ? first : columns.id >= 0 ? static_cast<size_t>(columns.id) + 1 : names.size();
  // An id found by name or as text further right doesn't count as in place, so the column after it
  // isn't taken as the activity by position.
  const bool idInPlace = idApart || (columns.id >= 0 && static_cast<size_t>(columns.id) == first);
  // Only a name that says nothing may become the activity by place. In a file of three number
  // columns without a header, index 0 has just become the id, index 1 becomes the activity here
  // and index 2 stays a descriptor.
  if (idInPlace && next < names.size() && Open(columns, next) && says[next] == NameSays::kNothing) {
    Give(columns, next, Role::kActivity, ColumnReason::kPosition);
    return std::nullopt;
  }
  // The candidates: the column after the id and the last column, where activities mostly stand.
  std::vector<Remedy> remedies;
  // Drops columns that are out of range, already claimed or already offered. The column after the
  // id can also be the last open one, and would otherwise be listed twice.
  const auto offer = [&](size_t k) {
    if (k >= names.size() || !Open(columns, k)) return;
    for (const Remedy& remedy : remedies) {
      if (remedy.column == static_cast<int64_t>(k)) return;
    }
    remedies.push_back(ColumnRemedy(Setting::kActivity, names, static_cast<int64_t>(k),
                                    "chooses " + ColumnShown(names, static_cast<int64_t>(k))));
  };
  offer(idInPlace ? next : first);
  // Counts down to 0 without wrapping the unsigned index, because the test comes before the
  // decrement takes effect in the body. It stops at the last open column, which need not be the
  // last column of the header.
  for (size_t k = names.size(); k-- > 0;) {
    if (Open(columns, k)) {
      offer(k);
      break;
    }
  }
  std::string why;
  if (!idInPlace) {
    why = "the columns are not in the order id, activity, descriptors";
  } else if (next < names.size() && says[next] == NameSays::kDescriptor) {
    why = ColumnShown(names, static_cast<int64_t>(next)) + ", after the id, is named as a descriptor";
  } else {
    why = "the id, " + ColumnShown(names, columns.id) + ", is not followed by a column of numbers";
  }
  return Refusal(Setting::kActivity, std::nullopt,
                 "is not given, no column's name says it holds activities (such as pIC50 or Activity), and " + why +
                     "; choose it",
                 remedies);
}

}  // namespace

// `column` must be a valid index into `names`; it isn't checked. The position always goes along,
// so a remedy works even where the name is left empty. Without a header all names are empty, so
// none is passed on.
Remedy ColumnRemedy(Setting setting, const TextList& names, int64_t column, std::string effect) {
  const std::string_view name = names[static_cast<size_t>(column)];
  // A name the header holds twice names no one column: the front then gives the position.
  const bool unique = std::count(names.begin(), names.end(), name) == 1;
  return Remedy::Column(setting, column, unique ? std::string(name) : std::string(), std::move(effect));
}

// A tab would be invisible or misread as a space in a message, so it is spelled out; other
// delimiters are limited to their one byte.
std::string ShownDelimiter(char delimiter) {
  if (delimiter == '\t') return "'\\t'";
  std::string shown = "'";
  AppendVisible(shown, &delimiter, &delimiter + 1, 1);
  return shown + "'";
}

std::string ShownName(std::string_view name) {
  std::string shown;
  AppendVisible(shown, name.data(), name.data() + name.size(), kNameBytes);
  return shown;
}

// Counts from 1 for the reader: index 2 is shown as column 3. The index must lie within `names`.
std::string ColumnShown(const TextList& names, int64_t column) {
  std::string text = "column " + std::to_string(column + 1);
  if (!names[static_cast<size_t>(column)].empty()) text += " (" + QuoteVisible(names[static_cast<size_t>(column)], kNameBytes) + ")";
  return text;
}

bool NamesAnActivity(std::string_view name) { return WhatNameSays(name) == NameSays::kActivity; }

// An unset delimiter compares unequal to any character, so it passes all of these checks and is
// left to detection.
std::optional<SettingError> CheckDelimiterSettings(const DelimitedOptions& options) {
  if (options.delimiter == '"') {
    return Refusal(Setting::kDelimiter, std::nullopt, "can't be '\"', which encloses fields in quotes; choose another");
  }
  if (options.delimiter == '\n' || options.delimiter == '\r') {
    return Refusal(Setting::kDelimiter, std::nullopt, "can't be a line break, which ends records; choose another");
  }
  // With both in force, "1,5" could be one number or two fields. The check catches only a comma
  // that was set explicitly.
  if (options.decimalComma == true && options.delimiter == ',') {
    return {{.setting = Setting::kDecimalComma,
             .given = {},
             .problem = "needs another delimiter than ','",
             .remedies = {Remedy::Delimiter(';', "splits the fields at ';'")}}};
  }
  return std::nullopt;
}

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

// The id and the activity are resolved first because the later lists are checked against them. The
// first refusal ends the work, and `chosen` may then be partly filled. On success the id, the
// activity and the excluded columns are all different and no confirmed descriptor is among them,
// which AssignRoles relies on.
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
  // The first test is needed: two empty optionals compare equal, so without it a file with neither
  // setting would be refused.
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
    // Catches one column named in two ways, such as once by position and once by header name,
    // since both have been resolved to the same index by now.
    if (std::find(chosen.excluded.begin(), chosen.excluded.end(), column) != chosen.excluded.end()) {
      return Refusal(Setting::kExclude, excluded,
                     "names " + ColumnShown(names, column) + ", which another choice to leave out names too; "
                     "name each column once");
    }
    chosen.excluded.push_back(column);
  }
  for (const ColumnChoice& kept : options.descriptors) {
    if (auto refusal = FindColumn(names, Setting::kDescriptor, kept, options, column)) return refusal;
    const bool left = std::find(chosen.excluded.begin(), chosen.excluded.end(), column) != chosen.excluded.end();
    if (column == chosen.id || column == chosen.activity || left) {
      return Refusal(Setting::kDescriptor, kept,
                     "names " + ColumnShown(names, column) + ", which is chosen as the " +
                         (left ? std::string("column to leave out") : column == chosen.id ? "id" : "activity") +
                         " too; a column plays one part");
    }
    // Repeats are accepted here, unlike for the excluded columns: confirming a column twice only
    // sets the same reason again.
    chosen.descriptors.push_back(column);
  }
  return std::nullopt;
}

std::optional<SettingError> AssignRoles(const TextList& names, const Chosen& chosen,
                                        const FirstRecord& first, bool header, Columns& columns) {
  const size_t count = names.size();
  // A column that no rule claims keeps this role and reason, so a descriptor is what remains and
  // is not something a rule assigns.
  columns.roles.assign(count, Role::kDescriptor);
  columns.reasons.assign(count, ColumnReason::kPosition);
  columns.id = -1;
  columns.activity = -1;
  // The settings come before all rules. None of these calls overwrites another, because
  // ResolveChoices has refused columns chosen for two parts.
  if (chosen.id) Give(columns, static_cast<size_t>(*chosen.id), Role::kId, ColumnReason::kGiven);
  if (chosen.activity) Give(columns, static_cast<size_t>(*chosen.activity), Role::kActivity, ColumnReason::kGiven);
  for (const int64_t excluded : chosen.excluded) Give(columns, static_cast<size_t>(excluded), Role::kExcluded, ColumnReason::kGiven);
  // Only the reason changes. The column keeps the role kDescriptor but is no longer Open, which
  // makes the rules below pass over it.
  for (const int64_t kept : chosen.descriptors) columns.reasons[static_cast<size_t>(kept)] = ColumnReason::kConfirmed;
  // The test for Open lets a setting win: a true/false column chosen as the activity or confirmed
  // as a descriptor stays that.
  for (const int64_t column : chosen.trueFalse) {
    if (Open(columns, static_cast<size_t>(column))) Give(columns, static_cast<size_t>(column), Role::kExcluded, ColumnReason::kTrueFalse);
  }

  // A data frame written with its index: an unnamed first column that counts the records.
  if (header && count > 1 && names[0].empty() && Open(columns, 0) && first.KindAt(0) == CellKind::kNumber) {
    // KindAt has just said kNumber, so the first record has a value here. Only that one value is
    // judged: 0 or 1 makes the column the row index, while a start at 5 is refused with both
    // readings offered. The comparison is exact, as float holds 0 and 1 exactly.
    const float start = first.values[0];
    if (start != 0.0f && start != 1.0f) {
      return Refusal(Setting::kExclude, std::nullopt,
                     "is needed for column 1: it has no name, as a data frame's index has, but it starts at " +
                         ShortestText(start) + ", not at 0 or 1 as a count of the records does, so it may be a "
                         "descriptor or ids as well",
                     {ColumnRemedy(Setting::kExclude, names, 0, "leaves it out"),
                      ColumnRemedy(Setting::kId, names, 0, "takes it as the ids")});
    }
    Give(columns, 0, Role::kRowIndex, ColumnReason::kRowIndex);
    columns.rowIndexBase = start;
  }
  // What each header name says; nothing without a header.
  std::vector<NameSays> says(count, NameSays::kNothing);
  if (header) {
    for (size_t k = 0; k < count; ++k) says[k] = WhatNameSays(names[k]);
  }
  for (size_t k = 0; k < count; ++k) {
    // A column named as the activity stays a candidate for it whatever its first field holds: a
    // field such as "6,5" there is the activity's error, not a sign of a column of text.
    const bool activityCandidate = !chosen.activity && says[k] == NameSays::kActivity;
    // A missing first field is no sign of text, so such a column stays open as a possible
    // descriptor or activity.
    if (Open(columns, k) && first.KindAt(k) == CellKind::kText && !activityCandidate) {
      Give(columns, k, Role::kText, ColumnReason::kTextColumn);
    }
  }
  // The order matters: the activity is found by name before LeaveOutByName excludes the remaining
  // activity names, the id is sought after that, and the layout comes last because it may use only
  // what the names left open.
  if (!chosen.activity) {
    if (auto refusal = AssignNamedActivity(names, says, columns)) return refusal;
  }
  LeaveOutByName(says, columns);
  const bool idOpen = !chosen.id && !chosen.idApart;
  AssignIdByEvidence(says, idOpen, columns);
  if (auto refusal = AssignByPlace(names, says, idOpen, chosen.idApart, columns)) return refusal;
  // Counted last, when no role changes any more. After a refusal the count isn't updated and the
  // roles are only partly assigned.
  columns.descriptorCount = std::count(columns.roles.begin(), columns.roles.end(), Role::kDescriptor);
  return std::nullopt;
}

// `leaving` holds places among the descriptors, not column numbers: with descriptorColumns {2, 3,
// 5}, a leaving index of 1 means column 3. Each call lowers the count by the size of the list, so
// it must be applied once only.
void RecordLeaving(DataSetLayout& layout, std::span<const int64_t> descriptorColumns, const std::vector<size_t>& leaving) {
  for (const size_t k : leaving) {
    const int64_t column = descriptorColumns[k];
    // Without a header the columns have no names.
    const std::string name = layout.columnNames.empty() ? std::string() : std::string(layout.columnNames[static_cast<size_t>(column)]);
    layout.leftOut.push_back({column, name, ColumnReason::kFollowsActivity});
  }
  // The new entries are appended, though their columns may stand before some already listed, so
  // file order has to be restored.
  std::sort(layout.leftOut.begin(), layout.leftOut.end(), [](const ColumnUse& a, const ColumnUse& b) { return a.column < b.column; });
  layout.descriptorCount -= static_cast<int64_t>(leaving.size());
}

// The result runs parallel to `descriptorColumns`, as JudgeValues needs it: it reads entry k for
// descriptor k, not for column k.
std::vector<bool> ConfirmedDescriptors(const Columns& columns, std::span<const int64_t> descriptorColumns) {
  std::vector<bool> confirmed;
  for (const int64_t column : descriptorColumns) {
    confirmed.push_back(columns.reasons[static_cast<size_t>(column)] == ColumnReason::kConfirmed);
  }
  return confirmed;
}

// An id taken by its place alone is weak enough to be questioned. One that a setting, a name or a
// column of text gave is not, so then no other column is offered as the ids.
bool MayOfferId(const Columns& columns) {
  return columns.id < 0 || columns.reasons[static_cast<size_t>(columns.id)] == ColumnReason::kPosition;
}

// `descriptorColumns`, `evidence` and `confirmed` are read with the same index and must be equally
// long. If three descriptors follow the activity, count the records and follow the activity,
// `leaving` becomes {0, 2} and the refusal is about the second.
ValueVerdict JudgeValues(const TextList& names, std::span<const int64_t> descriptorColumns,
                         std::span<const ValueEvidence> evidence, const std::vector<bool>& confirmed, bool offerId) {
  ValueVerdict verdict;
  for (size_t k = 0; k < descriptorColumns.size(); ++k) {
    const int64_t column = descriptorColumns[k];
    // A confirmation by a setting silences both outcomes, which is how the way out "keeps it as a
    // descriptor" takes effect on the next run.
    if (confirmed[k]) continue;
    const ValueEvidence& found = evidence[k];
    if (found.says == ValuesSay::kFollowActivity) {
      verdict.leaving.push_back(k);
      continue;
    }
    // Only the first doubtful column is reported, but the loop goes on so that `leaving` is
    // complete even beside a refusal.
    if (found.says == ValuesSay::kNothing || verdict.refusal) continue;
    const std::string shown = ColumnShown(names, column);
    // Just two findings can get here, record counts and tracking the activity, so the second text
    // needs no test of its own.
    std::string why = found.says == ValuesSay::kCountRecords
                          ? "its values are whole numbers that rise from record to record, as compound numbers do"
                          : "its values go with the activity's (correlation " + ShortestText(static_cast<float>(found.correlation)) +
                                "), as a measure derived from the activity does";
    std::vector<Remedy> remedies = {ColumnRemedy(Setting::kExclude, names, column, "leaves it out"),
                                    ColumnRemedy(Setting::kDescriptor, names, column, "keeps it as a descriptor")};
    if (found.says == ValuesSay::kCountRecords && offerId) {
      remedies.push_back(ColumnRemedy(Setting::kId, names, column, "takes it as the ids"));
    }
    verdict.refusal = Refusal(Setting::kExclude, std::nullopt,
                              "or a confirmation as a descriptor is needed for " + shown + ": " + why, std::move(remedies));
  }
  return verdict;
}

}  // namespace zeli::delimited
