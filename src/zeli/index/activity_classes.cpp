/*
 * Labels each compound H or L by an activity threshold and counts both classes.
 */
#include "zeli/index/activity_classes.h"

namespace zeli {

ActivityClasses ClassifyCompounds(std::span<const float> activities, float activityThreshold) {
  ActivityClasses classes;
  classes.labels.resize(activities.size());
  for (size_t i = 0; i < activities.size(); ++i) {
    // An activity equal to the threshold gives H; NaN compares false and gives L.
    if (activities[i] >= activityThreshold) {
      classes.labels[i] = 'H';
      classes.activeCount += 1.0f;
    } else {
      classes.labels[i] = 'L';
      classes.lessActiveCount += 1.0f;
    }
  }
  return classes;
}

}  // namespace zeli
