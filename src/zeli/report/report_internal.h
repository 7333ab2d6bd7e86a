// The report's other number writers, apart so that the tests can compare them with the C++
// library's conversions (AppendFixed4 is in report.h).
#pragma once

#include <string>

namespace zeli {

// Appends `value` in general notation with six significant digits ("%g"): before the first data
// row the report's numbers are written that way, so a report without rows shows its counts so.
void AppendGeneral6(std::string& out, double value);

// Appends `value` in fixed notation without decimals ("%.0f"): the summary table's counts.
void AppendWhole(std::string& out, double value);

}  // namespace zeli
