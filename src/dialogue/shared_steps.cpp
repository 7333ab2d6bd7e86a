#include "dialogue/shared_steps.h"

#include "console/overflow_words.h"

namespace zeli {

std::vector<std::string> RunWarnings(const Analysis& analysis, float activityThreshold) {
  std::vector<std::string> warnings;
  for (const Finding& finding : analysis.FindingsAt(activityThreshold, ScalingOffered::kNo)) warnings.push_back(finding.text);
  // The dialogue's output is fixed, NaN places and all: the overflow is a warning here.
  if (const std::optional<DistanceOverflow> overflow = analysis.Overflow()) warnings.push_back(OverflowWords(*overflow));
  return warnings;
}

}  // namespace zeli
