/*
 * Flushes standard output before writing to standard error, since the two are buffered apart and
 * could otherwise show out of order.
 */
#include "console/warnings.h"

#include <iostream>

namespace zeli {

void WriteWarnings(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return;
  std::cout << std::flush;
  for (const std::string& warning : warnings) std::cerr << "zeli: warning: " << warning << "\n";
  std::cerr << std::flush;
}

int WriteFailure(const std::string& message) {
  std::cout << std::flush;
  std::cerr << message << std::endl;
  return 1;
}

}  // namespace zeli
