#include "dialogue/shared_steps.h"

namespace zeli {

std::vector<std::string> RunWarnings(const Analysis& analysis, float activityThreshold) {
  std::vector<std::string> warnings;
  for (const Finding& finding : analysis.FindingsAt(activityThreshold)) warnings.push_back(finding.text);
  return warnings;
}

}  // namespace zeli
