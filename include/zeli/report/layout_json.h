// The layout of a reading as JSON, in the one spelling every front writes and reads: which
// column is the id, the activity and the descriptors, which were left out, and why.
#pragma once

#include "zeli/dataset/data_set_layout.h"
#include "zeli/report/json_writer.h"

namespace zeli {

// The value of a "layout" key: {"id": {...}, "activity": {...}, "left_out": [...],
// "confirmed": [...], "descriptors": d, "header": ..., "delimiter": ..., ...}. Each column is
// {"position": 1-based or null, "name": ..., "role": ..., "reason": ColumnReasonName}.
void WriteLayoutJson(JsonWriter& json, const DataSetLayout& layout);

}  // namespace zeli
