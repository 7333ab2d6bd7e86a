#include "zeli/index/warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "zeli/dataset/number_syntax.h"

namespace zeli {

namespace {

struct ActivityRange {
  float lowest = 0.0f;
  float highest = 0.0f;
  int64_t numbers = 0;     // activities that are not NaN
  int64_t notNumbers = 0;  // NaN activities
};

ActivityRange RangeOf(std::span<const float> activities) {
  ActivityRange range;
  for (const float a : activities) {
    if (std::isnan(a)) {
      ++range.notNumbers;
      continue;
    }
    if (range.numbers == 0 || a < range.lowest) range.lowest = a;
    if (range.numbers == 0 || a > range.highest) range.highest = a;
    ++range.numbers;
  }
  return range;
}

// "(4.2 to 8.9)", or "(6.5)" when they are all one value.
std::string RangeText(const ActivityRange& range) {
  std::string text = "(";
  text += ShortestText(range.lowest);
  if (range.lowest != range.highest) text += " to " + ShortestText(range.highest);
  return text + ")";
}

constexpr const char* kNotANumber = ", so the index is not a number";

std::string EmptyHigh(const ActivityRange& range, float threshold) {
  std::string text = "class H is empty at threshold " + ShortestText(threshold) + ": ";
  if (std::isnan(threshold)) {
    text += "no activity is at or above a threshold that is not a number";
  } else if (range.numbers == 0) {
    text += "no activity is a number";
  } else {
    text += "every activity " + RangeText(range) + " is below it";
    if (range.notNumbers > 0) {
      text += ", and " + std::to_string(range.notNumbers) + (range.notNumbers == 1 ? " is" : " are") +
              " not a number";
    }
  }
  return text + kNotANumber;
}

std::string SingleCompound(char label, float threshold) {
  return std::string("class ") + label + " holds a single compound at threshold " + ShortestText(threshold) +
         ": its half of the index rests on that one compound's pairing";
}

}  // namespace

std::vector<std::string> ClassWarnings(std::span<const float> activities, const ActivityClasses& classes,
                                       float activityThreshold) {
  std::vector<std::string> warnings;
  if (activities.empty()) {
    warnings.push_back(std::string("there are no compounds: both classes are empty") + kNotANumber);
    return warnings;
  }
  const ActivityRange range = RangeOf(activities);
  if (classes.activeCount == 0.0f) warnings.push_back(EmptyHigh(range, activityThreshold));
  if (classes.lessActiveCount == 0.0f) {
    // Only numbers reach H, so every activity is one here.
    warnings.push_back("class L is empty at threshold " + ShortestText(activityThreshold) + ": every activity " +
                       RangeText(range) + " is at or above it" + kNotANumber);
  }
  if (classes.activeCount == 1.0f) warnings.push_back(SingleCompound('H', activityThreshold));
  if (classes.lessActiveCount == 1.0f) warnings.push_back(SingleCompound('L', activityThreshold));
  return warnings;
}

// Ids are whole numbers, all different, and soon beyond 20, the top of any p-scale (pIC50 and
// pKi stay well below 15). Whole p-values such as 5, 6, 7, 8 stay below it, and measured ones
// repeat or have decimals.
std::vector<std::string> ActivityWarnings(std::span<const float> activities) {
  constexpr size_t kFewestToJudge = 3;
  constexpr float kAboveAnyPScale = 20.0f;
  if (activities.size() < kFewestToJudge) return {};
  for (const float a : activities) {
    if (!std::isfinite(a) || std::trunc(a) != a) return {};
  }
  std::vector<float> sorted(activities.begin(), activities.end());
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return {};
  const float largest = sorted.back();
  if (!(largest > kAboveAnyPScale)) return {};
  return {"the activities look like ids: whole numbers, all distinct, up to " + ShortestText(largest) +
          "; is the activity column the right one?"};
}

}  // namespace zeli
