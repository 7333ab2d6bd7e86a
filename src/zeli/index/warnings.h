// What a result may hide though it was computed exactly: each warning is one sentence for
// standard error, without the "zeli: warning: " that the fronts put before it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "zeli/index/activity_classes.h"

namespace zeli {

// An empty class (the index is NaN: says why, with the range of the activities), and a class of
// a single compound.
std::vector<std::string> ClassWarnings(std::span<const float> activities, const ActivityClasses& classes,
                                       float activityThreshold);

// Activities that look like ids rather than a p-scale: whole numbers, all distinct, and some
// beyond any pIC50 or pKi (above 20). Empty when they look like activities.
std::vector<std::string> ActivityWarnings(std::span<const float> activities);

}  // namespace zeli
