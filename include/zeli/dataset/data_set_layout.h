// What a reading found: which column became the id, the activity and the descriptors, which were
// left out and why, and how the file was written (encoding, delimiter, decimal mark). Every front
// says it in its own words, so that no run leaves the columns it used unsaid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zeli/base/text_list.h"

namespace zeli {

// Why a column plays its part.
enum class ColumnReason : uint8_t {
  kGiven,            // a setting chose it
  kPosition,         // the default position: the id first, the activity second
  kActivityName,     // its header names an activity (pIC50, pKi, Activity, ...)
  kFirstTextColumn,  // the first column that holds text in every record: the id
  kTextColumn,       // text in every record, so no descriptor: left out
  kRowIndex,         // an unnamed first column counting the records (0 … n−1 or 1 … n): left out
  kIdName,           // its header names an id (CompNo, Compound ID, molregno, Name, Unnamed: 0, ...)
  kOtherActivity,    // its header names an activity, and another column is the activity: left out
  kMeasurement,      // its header names a measurement, not a descriptor (IC50, Ki, nM, ligand efficiency): left out
  kClassLabel,       // its header names a class or a split (class, active, set, split): left out
  kFollowsActivity,  // its values rise or fall with the activity in every record (a copy, IC50 in nM): left out
  kTrueFalse,        // true and false values (a data frame's bool column): left out
  kNumbered,         // no column can be the id: the compounds are numbered 1 … n in file order
  kConfirmed,        // a setting confirmed it as a descriptor
};

// "given", "position", "activity name", "first text column", "text", "row index", ...: the one
// spelling of a reason in every front's data (JSON, Python), which each words for people.
inline const char* ColumnReasonName(ColumnReason reason) {
  switch (reason) {
    case ColumnReason::kGiven: return "given";
    case ColumnReason::kPosition: return "position";
    case ColumnReason::kActivityName: return "activity name";
    case ColumnReason::kFirstTextColumn: return "first text column";
    case ColumnReason::kTextColumn: return "text";
    case ColumnReason::kRowIndex: return "row index";
    case ColumnReason::kIdName: return "id name";
    case ColumnReason::kOtherActivity: return "another activity";
    case ColumnReason::kMeasurement: return "measurement";
    case ColumnReason::kClassLabel: return "class label";
    case ColumnReason::kFollowsActivity: return "follows the activity";
    case ColumnReason::kTrueFalse: return "true/false";
    case ColumnReason::kNumbered: return "numbered";
    case ColumnReason::kConfirmed: return "confirmed";
  }
  return "given";
}

struct ColumnUse {
  int64_t column = 0;  // 0-based; -1 for an id that no column gives (kNumbered, or a frame's index)
  std::string name;    // the header's name, as read; empty without a header
  ColumnReason reason = ColumnReason::kGiven;
};

enum class TextEncoding : uint8_t { kUtf8, kUtf8WithBom, kUtf16LittleEndian, kUtf16BigEndian };

inline const char* TextEncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8: return "UTF-8";
    case TextEncoding::kUtf8WithBom: return "UTF-8 with BOM";
    case TextEncoding::kUtf16LittleEndian: return "UTF-16 LE";
    case TextEncoding::kUtf16BigEndian: return "UTF-16 BE";
  }
  return "UTF-8";
}

struct DataSetLayout {
  std::string file;  // as the front named it
  TextEncoding encoding = TextEncoding::kUtf8;
  bool header = true;
  char delimiter = ',';
  bool delimiterDetected = false;  // not given: taken from line 1
  bool decimalComma = false;
  bool decimalCommaDetected = false;
  int64_t columnCount = 0;  // of the header (or of the first record without one)
  TextList columnNames;  // the header's, unquoted and trimmed; empty without one
  ColumnUse id;
  ColumnUse activity;
  std::vector<ColumnUse> leftOut;  // every column that is neither the id, the activity nor a descriptor, in file order
  std::vector<ColumnUse> confirmed;  // descriptors kept by a setting whatever their name or values suggest
  int64_t compoundCount = 0;
  int64_t descriptorCount = 0;  // after columns with missing values were dropped, if asked
};

}  // namespace zeli
