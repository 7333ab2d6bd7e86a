// Warnings for a person at a console: on standard error, never on standard output, so that they
// change neither what a script reads nor the report.
#pragma once

#include <string>
#include <vector>

namespace zeli {

// Each as "zeli: warning: <text>" on a line of its own, after whatever standard output holds.
void WriteWarnings(const std::vector<std::string>& warnings);

// A run that failed: `message` (it begins "zeli: ") on standard error after whatever standard
// output holds. Returns 1, the exit status of a failed run.
int WriteFailure(const std::string& message);

}  // namespace zeli
