// What a column's header name and values say it may be other than a descriptor. The column
// rules leave a column out, or refuse to guess, on this evidence alone: a column becomes a
// descriptor without a word only when nothing here speaks against it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zeli::delimited {

// What a header name says of its column.
enum class NameSays : uint8_t {
  kNothing,
  kId,           // CompNo, Compound ID, molregno, cid, Name, Row ID, index, Unnamed: 0, ...
  kActivity,     // pIC50, pKi, pchembl_value, Activity, log(1/C), -logIC50, pIC50_mean, pIC50.x, ...
  kMeasurement,  // IC50, Ki, Standard Value, nM, ligand efficiencies (LE, LLE, BEI, SEI)
  kClassLabel,   // class, active, set, split, fold
  kDescriptor,   // a name descriptor programs give (MolLogP, TPSA, fr_..., Chi...): never the activity by position
};

NameSays WhatNameSays(std::string_view name);

// What a column's values say over all records.
enum class ValuesSay : uint8_t {
  kNothing,
  kFollowActivity,  // rise (or fall) with the activity in every record: a copy or a transform of it
  kTrackActivity,   // correlate with the activity (|r| of at least kTracksActivity), short of following it
  kCountRecords,    // whole numbers that rise from record to record: compound numbers or a record count
};

// The correlation from which a column is taken to track the activity. Descriptors of real
// series stay far below it (at most 0.5 over the shipped benzodiazepine set).
inline constexpr double kTracksActivity = 0.9;
// Fewer records than this tell too little: a descriptor may follow 5 activities by chance.
inline constexpr int64_t kFewestRecordsForValues = 8;

struct ValueEvidence {
  ValuesSay says = ValuesSay::kNothing;
  double correlation = 0.0;  // with the activity, for kTrackActivity
};

// The evidence of each of `d` columns of `descriptors` (n × d, row-major, in file order) against
// `activities` (n). Nothing for fewer than kFewestRecordsForValues records.
std::vector<ValueEvidence> ExamineValues(std::span<const float> activities, std::span<const float> descriptors,
                                         int64_t d);

}  // namespace zeli::delimited
