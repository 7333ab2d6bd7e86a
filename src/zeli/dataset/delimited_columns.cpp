#include "zeli/dataset/delimited_columns.h"

#include <algorithm>
#include <optional>

#include "zeli/dataset/visible_text.h"

namespace zeli::delimited {

namespace {

constexpr size_t kNameBytes = 40;
// A header of up to this many columns is listed whole in a usage error; a longer one by its
// first and last names, so that the message stays one readable line.
constexpr size_t kNamesListedWhole = 8;
constexpr size_t kNamesListedFirst = 4;

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (Lower(a[k]) != Lower(b[k])) return false;
  }
  return true;
}

// "\"CompNo\", \"pIC50\" and \"MolWt\"", or the first few and the last of a long header.
std::string NamesList(const std::vector<std::string>& names) {
  std::string list;
  const auto add = [&](size_t k) {
    if (!list.empty()) list += ", ";
    list += QuoteVisible(names[k], kNameBytes);
  };
  if (names.size() <= kNamesListedWhole) {
    for (size_t k = 0; k < names.size(); ++k) add(k);
  } else {
    for (size_t k = 0; k < kNamesListedFirst; ++k) add(k);
    list += ", ...";
    add(names.size() - 1);
  }
  return list;
}

// What an option may name: "give a header name ("id", "pIC50") or a column number from 1 to 2".
std::string Accepted(const std::vector<std::string>& names) {
  const std::string count = std::to_string(names.size());
  const std::string inAll = names.size() <= kNamesListedWhole ? "" : count + " in all: ";
  return "give a header name (" + inAll + NamesList(names) + ") or a column number from 1 to " + count;
}

// A header that stays one column when split at the delimiter often uses another one.
std::string OtherDelimiterAdvice(const std::vector<std::string>& names, char delimiter) {
  if (names.size() != 1) return {};
  for (const char other : {';', '\t', ',', '|'}) {
    if (other != delimiter && names[0].find(other) != std::string::npos) {
      return "; line 1 is one column when split at " + ShownDelimiter(delimiter) + " but holds " +
             ShownDelimiter(other) + ": try --delimiter " + ShownDelimiter(other);
    }
  }
  return {};
}

// The 1-based number written in `text` (digits only), or nothing.
std::optional<uint64_t> ColumnNumber(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<uint64_t>(c - '0');
  }
  return number;
}

// The column `value` names for option `option`: a header name first, else a column number.
// Returns the usage error, or "" with `column` set.
std::string FindColumn(const std::vector<std::string>& names, const std::string& option, const std::string& given,
                       char delimiter, int64_t& column) {
  const std::string value = Trimmed(given);
  const std::string shown = option + " " + QuoteVisible(given, kNameBytes);
  if (value.empty()) return option + " is empty; " + Accepted(names);
  std::vector<size_t> matches;
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] == value) matches.push_back(k);
  }
  if (matches.size() == 1) {
    column = static_cast<int64_t>(matches[0]);
    return {};
  }
  if (matches.size() > 1) {
    return shown + " names " + std::to_string(matches.size()) + " columns of the header (" +
           std::to_string(matches[0] + 1) + " and " + std::to_string(matches[1] + 1) +
           (matches.size() > 2 ? " and more" : "") + "); give the column's number instead";
  }
  const std::string advice = OtherDelimiterAdvice(names, delimiter);
  if (const std::optional<uint64_t> number = ColumnNumber(value)) {
    if (*number >= 1 && *number <= names.size()) {
      column = static_cast<int64_t>(*number - 1);
      return {};
    }
    return shown + " is beyond the header, which has " + std::to_string(names.size()) +
           (names.size() == 1 ? " column; " : " columns; ") + Accepted(names) + advice;
  }
  for (const std::string& name : names) {
    if (EqualIgnoringCase(name, value)) {
      return shown + " names no column of the header, whose names are case-sensitive (" +
             QuoteVisible(name, kNameBytes) + " is one); " + Accepted(names);
    }
  }
  return shown + " names no column of the header; " + Accepted(names) + advice;
}

std::string ColumnShown(const std::vector<std::string>& names, int64_t column) {
  std::string text = "column " + std::to_string(column + 1);
  if (!names[column].empty()) text += " (" + QuoteVisible(names[column], kNameBytes) + ")";
  return text;
}

}  // namespace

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

std::string CheckDelimiterOptions(const DelimitedOptions& options) {
  if (options.delimiter == '"') {
    return "--delimiter can't be '\"', which encloses fields in quotes; choose another delimiter";
  }
  if (options.delimiter == '\n' || options.delimiter == '\r') {
    return "--delimiter can't be a line break, which ends records; choose another delimiter";
  }
  if (options.decimalComma && options.delimiter == ',') {
    return "--decimal-comma needs another delimiter than ',', such as --delimiter ';'";
  }
  return {};
}

std::string ChooseColumns(const std::vector<std::string>& names, const DelimitedOptions& options, Columns& columns) {
  const char delimiter = options.delimiter;
  if (std::string error = FindColumn(names, "--id", options.idColumn, delimiter, columns.id); !error.empty()) {
    return error;
  }
  if (std::string error = FindColumn(names, "--activity", options.activityColumn, delimiter, columns.activity);
      !error.empty()) {
    return error;
  }
  if (columns.id == columns.activity) {
    return "--id " + QuoteVisible(options.idColumn, kNameBytes) + " and --activity " +
           QuoteVisible(options.activityColumn, kNameBytes) + " both name " + ColumnShown(names, columns.id) +
           "; the id and the activity are two different columns";
  }
  columns.roles.assign(names.size(), Role::kDescriptor);
  columns.roles[columns.id] = Role::kId;
  columns.roles[columns.activity] = Role::kActivity;
  for (const std::string& excluded : options.excludedColumns) {
    int64_t column = 0;
    if (std::string error = FindColumn(names, "--exclude", excluded, delimiter, column); !error.empty()) return error;
    if (column == columns.id || column == columns.activity) {
      return "--exclude " + QuoteVisible(excluded, kNameBytes) + " names the " +
             (column == columns.id ? "id" : "activity") + " column, " + ColumnShown(names, column) +
             "; only descriptor columns can be left out";
    }
    columns.roles[column] = Role::kExcluded;
  }
  columns.slots.assign(names.size(), -1);
  columns.descriptorCount = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    if (columns.roles[k] == Role::kDescriptor) columns.slots[k] = static_cast<int32_t>(columns.descriptorCount++);
  }
  return {};
}

}  // namespace zeli::delimited
