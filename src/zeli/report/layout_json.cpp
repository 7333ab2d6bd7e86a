/*
 * Writes a data set's layout as one JSON object into the caller's writer: the columns by role
 * first, then the counts and the text format. One helper builds each column entry, so single
 * columns and list items share the same four keys.
 */
#include "zeli/report/layout_json.h"

#include <string>

namespace zeli {

namespace {

// Emits a complete object as a value, so the caller must have just written a key or have an array
// open.
void WriteColumn(JsonWriter& json, const char* role, const ColumnUse& use) {
  json.Open('{');
  json.Key("position");
  if (use.column >= 0) {
    // Stored columns count from 0, shown positions from 1: column 0 becomes 1.
    json.Whole(use.column + 1);
  } else {
    json.Null();  // an id that no column gives: the compounds are numbered
  }
  json.Key("name").String(use.name);
  json.Key("role").String(role);
  json.Key("reason").String(ColumnReasonName(use.reason));
  json.Close('}');
}

}  // namespace

void WriteLayoutJson(JsonWriter& json, const DataSetLayout& layout) {
  json.Open('{');
  json.Key("id");
  WriteColumn(json, "id", layout.id);
  json.Key("activity");
  WriteColumn(json, "activity", layout.activity);
  json.Key("left_out").Open('[');
  // With no such columns the loop writes nothing, leaving an empty array under the key.
  for (const ColumnUse& use : layout.leftOut) WriteColumn(json, "left out", use);
  json.Close(']');
  json.Key("confirmed").Open('[');
  for (const ColumnUse& use : layout.confirmed) WriteColumn(json, "descriptor", use);
  json.Close(']');
  json.Key("columns").Whole(layout.columnCount);
  json.Key("descriptors").Whole(layout.descriptorCount);
  json.Key("header").Bool(layout.header);
  json.Key("delimiter").String(std::string(1, layout.delimiter));
  json.Key("delimiter_detected").Bool(layout.delimiterDetected);
  json.Key("decimal_comma").Bool(layout.decimalComma);
  json.Key("decimal_comma_detected").Bool(layout.decimalCommaDetected);
  json.Key("encoding").String(TextEncodingName(layout.encoding));
  json.Close('}');
}

}  // namespace zeli
