// The report's other number formats, apart so that the tests can compare them with the C++
// library's conversions (the public ones are in number_text.h).
#pragma once

#include <string>

namespace zeli {

// The counts of a report without rows: general notation with six significant digits ("%g"), as
// the report's numbers were written before its first data row.
void AppendEmptyReportCount(std::string& out, double value);

// The sweep table's counts: fixed notation without decimals ("%.0f").
void AppendSweepCount(std::string& out, double value);

}  // namespace zeli
