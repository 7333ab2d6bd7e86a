// Which column of a delimited file is the id, the activity, a descriptor or left out: first the
// settings' choices (a position or a name, never guessed between), then what the header and the
// first record tell for the columns the settings leave open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <span>

#include "zeli/dataset/data_set_layout.h"
#include "zeli/dataset/reading_options.h"
#include "zeli/delimited/column_evidence.h"

#include "zeli/base/text_list.h"

namespace zeli::delimited {

enum class Role : uint8_t { kDescriptor, kId, kActivity, kExcluded, kRowIndex, kText };

// What a field of the first record is, for telling the columns apart.
enum class CellKind : uint8_t { kNumber, kMissing, kText };

// The first record's fields, as far as it has them: a header of many columns over a short record
// (refused later) takes no memory per column here.
struct FirstRecord {
  std::vector<CellKind> kinds;  // one per field of the record, at most one per column
  std::vector<float> values;    // the number where kinds says kNumber

  // Column k's field; a column beyond the record's fields is missing there.
  CellKind KindAt(size_t k) const { return k < kinds.size() ? kinds[k] : CellKind::kMissing; }
};

struct Columns {
  // One per header column, a byte each: a header of many columns is mostly this. A descriptor's
  // place in a row of descriptors is counted as the columns are gone through, not kept.
  std::vector<Role> roles;            // one per header column
  std::vector<ColumnReason> reasons;  // why each column plays its role
  int64_t id = -1;                    // 0-based; -1 when no column is the id (the compounds are numbered)
  int64_t activity = -1;
  int64_t descriptorCount = 0;
  float rowIndexBase = 0.0f;  // the row index's value in the first record: 0 or 1
};

// The settings' choices resolved against the header, before any record is read.
struct Chosen {
  std::optional<int64_t> id;
  std::optional<int64_t> activity;
  std::vector<int64_t> excluded;
  std::vector<int64_t> descriptors;  // confirmed as descriptors whatever their names or values say
  std::vector<int64_t> trueFalse;    // columns of true and false values (a data frame's bool columns)
  // The ids come with the compounds rather than from a column (a data frame's index): no column
  // is taken as the id, and `Columns::id` stays -1.
  bool idApart = false;
};

// Settings that can't work whatever the file holds.
std::optional<SettingError> CheckDelimiterSettings(const DelimitedOptions& options);

// Resolves the columns the settings name. `names` are the header's (all empty without one).
std::optional<SettingError> ResolveChoices(const TextList& names, const DelimitedOptions& options,
                                           Chosen& chosen);

// Line 1 split into one column: no delimiter given or found holds an id and an activity apart.
std::optional<SettingError> CheckColumnCount(const TextList& names, char delimiter, bool given);

// True when a header name says its column holds activities (pIC50, pKi, pchembl_value, Activity, ...).
bool NamesAnActivity(std::string_view name);

// The roles of every column: the chosen ones as chosen, the others from the header's names and
// the first record. A setting error when the columns can't be told apart (two activity names,
// no column left for the activity).
std::optional<SettingError> AssignRoles(const TextList& names, const Chosen& chosen,
                                        const FirstRecord& first, bool header, Columns& columns);

// What the descriptor columns' values say, once every record is read: which descriptors leave
// (their values follow the activity), or a refusal naming the first column whose values suggest
// another role without making it plain (compound numbers, a measure that tracks the activity).
// `descriptorColumns` are the descriptors' columns (0-based), `evidence` one per descriptor.
struct ValueVerdict {
  std::vector<size_t> leaving;  // indices into descriptorColumns, ascending
  std::optional<SettingError> refusal;
};
// `confirmed[k]` says descriptor k was confirmed by a setting; `offerId` that the id was not
// chosen by a setting nor told by its name, so that a column of compound numbers may be offered.
ValueVerdict JudgeValues(const TextList& names, std::span<const int64_t> descriptorColumns,
                         std::span<const ValueEvidence> evidence, const std::vector<bool>& confirmed, bool offerId);
// The layout with the descriptors at `leaving` (indices into descriptorColumns) left out, in
// file order, for following the activity; its descriptor count lowered to match.
void RecordLeaving(DataSetLayout& layout, std::span<const int64_t> descriptorColumns, const std::vector<size_t>& leaving);

// The same two facts from the roles the columns were given.
std::vector<bool> ConfirmedDescriptors(const Columns& columns, std::span<const int64_t> descriptorColumns);
bool MayOfferId(const Columns& columns);

// The way out that picks `column` (0-based) for `setting`, with its header name.
Remedy ColumnRemedy(Setting setting, const TextList& names, int64_t column, std::string effect);

// The delimiter as messages show it: ',' or '\t'.
std::string ShownDelimiter(char delimiter);

// A header name as messages show it: printable, at most a few dozen bytes.
std::string ShownName(std::string_view name);

// "column 3 ("smiles")", or "column 3" for a column without a name.
std::string ColumnShown(const TextList& names, int64_t column);

}  // namespace zeli::delimited
