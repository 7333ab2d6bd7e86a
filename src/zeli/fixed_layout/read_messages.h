// The reader's errors: what stands in the file where, what should stand there, and a hint at
// the likely cause. Each one may read on in the file to tell more (how long a line really is).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zeli/base/number_syntax.h"
#include "zeli/dataset/data_set_error.h"
#include "zeli/fixed_layout/reading_state.h"

namespace zeli::reading {

// Before reading: counts that can't size a table, a stream that can't go back for its second
// reading, a file of more compounds than a table takes.
DataSetError CountsCanNotSizeATable(const std::string& fileName, int64_t compoundCount, int64_t descriptorCount);
DataSetError CanNotReadTwice(const std::string& fileName);
DataSetError TooManyRecordsForATable(Reading& r, int64_t records);

// Line 1 is the whole file.
DataSetError NoLineBreakAfterHeader(Reading& r, bool fileEmpty);
// The end of the file where record `record` (0-based) should begin.
DataSetError TooFewRecords(Reading& r, int64_t record);
// A separator is due before field `field` (0-based) but the record ends.
DataSetError MissingSeparator(Reading& r, int64_t field, int64_t lastNumberLine, bool whiteSpaceSkipped);
// The end of the file right after a separator, where field `field` (0-based) should begin.
DataSetError EndAfterSeparator(Reading& r, int64_t field);
// Field `field` (0-based) at `next` is not a number.
DataSetError BadNumber(Reading& r, int64_t field, NumberScan scan);
// After the last number of a record stands `next`, which is not white space.
DataSetError RecordGoesOn(Reading& r);
// Something other than white space follows the last record.
DataSetError TextAfterLastRecord(Reading& r);

// The summary by column of the fields that were not numbers ("column Ipc: empty in all 1017
// records"), when there was more than one error.
std::vector<std::string> FieldErrorSummary(const Reading& r, int64_t totalErrors);

// A warning when every field of line 1 is a number: the file may have no header line.
std::vector<std::string> HeaderWarnings(const Reading& r);

// With the counts taken from the file, every record is one line as wide as the first record.
// The first record has fewer than two fields:
DataSetError RecordTooNarrow(Reading& r, int64_t fields);
// A line ends after the separator before field `field` (0-based), on line `line`:
DataSetError LineEndsAfterSeparator(Reading& r, int64_t field, int64_t line);
// More numbers follow a complete record, after white space, on the same line:
DataSetError LineGoesOn(Reading& r);
// A record's separators are both ',' and ';':
DataSetError MixedSeparators(Reading& r);

}  // namespace zeli::reading
