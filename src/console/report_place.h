// Where a report went, for the person at the console.
#pragma once

#include <string>

namespace zeli {

// "zeli: the report is <full path>" on standard error, after whatever standard output holds:
// a run started by double-click or from another folder shows the file to open.
void WriteReportPlace(const std::string& reportPath);

}  // namespace zeli
