#include "dialogue/shared_steps.h"

namespace zeli {

std::vector<std::string> RunWarnings(const Analysis& analysis, float activityThreshold) {
  std::vector<std::string> warnings;
  for (const std::vector<Finding>& findings :
       {analysis.Findings(), analysis.PlacementFindings(), analysis.ThresholdFindings(activityThreshold)}) {
    for (const Finding& finding : findings) warnings.push_back(finding.text);
  }
  return warnings;
}

}  // namespace zeli
