// A run at one threshold, as zeli.compute gives it to the package's Result.
#pragma once

#include <vector>

#include "zeli/zeli.h"

namespace zeli::python {

// One run at one threshold, with what a report needs besides: the activities it was given.
struct NativeResult {
  Result result;
  std::vector<float> activities;
  std::vector<Finding> findings;
  Scaling scaling = Scaling::kNone;  // how the descriptors were scaled before the placement
};

}  // namespace zeli::python
