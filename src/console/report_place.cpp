/*
 * Makes the path full and quotes it, flushing standard output first so the two streams keep their
 * order.
 */
#include "console/report_place.h"

#include <iostream>

#include "zeli/base/file_path.h"
#include "zeli/base/visible_text.h"

namespace zeli {

void WriteReportPlace(const std::string& reportPath) {
  std::cout << std::flush;
  std::cerr << "zeli: the report is " << QuotePath(FullPathText(reportPath), 1024) << std::endl;
}

}  // namespace zeli
