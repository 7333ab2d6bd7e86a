// What a reading found: which column became the id, the activity and the descriptors, which were
// left out and why, and how the file was written (encoding, delimiter, decimal mark). Every front
// says it in its own words, so that no run leaves the columns it used unsaid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zeli/dataset/text_list.h"

namespace zeli {

// Why a column plays its part.
enum class ColumnReason : uint8_t {
  kGiven,            // a setting chose it
  kPosition,         // the default position: the id first, the activity second
  kActivityName,     // its header names an activity (pIC50, pKi, Activity, ...)
  kFirstTextColumn,  // the first column that holds text in every record: the id
  kTextColumn,       // text in every record, so no descriptor: left out
  kRowIndex,         // an unnamed first column counting the records (0 … n−1 or 1 … n): left out
};

// "given", "position", "activity name", "first text column", "text", "row index": the one
// spelling of a reason in every front's data (JSON, Python), which each words for people.
inline const char* ColumnReasonName(ColumnReason reason) {
  switch (reason) {
    case ColumnReason::kGiven: return "given";
    case ColumnReason::kPosition: return "position";
    case ColumnReason::kActivityName: return "activity name";
    case ColumnReason::kFirstTextColumn: return "first text column";
    case ColumnReason::kTextColumn: return "text";
    case ColumnReason::kRowIndex: return "row index";
  }
  return "given";
}

struct ColumnUse {
  int64_t column = 0;  // 0-based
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
  std::vector<ColumnUse> leftOut;  // given, text and row-index columns, in file order
  int64_t compoundCount = 0;
  int64_t descriptorCount = 0;  // after columns with missing values were dropped, if asked
};

}  // namespace zeli
