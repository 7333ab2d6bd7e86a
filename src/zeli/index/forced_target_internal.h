// For tests: the distance stage on one Highway target instead of the best one the processor
// offers, so that every target's results can be compared with the plain stages' on one machine.
#pragma once

#include <hwy/targets.h>

#include <cstdint>

namespace zeli {

// Forces every run in the process onto `target` (one Highway target bit, such as HWY_AVX2) while
// it lives; 0 forces nothing. Highway's choice is process-wide, so no two may live at once.
class ForcedSimdTarget {
 public:
  explicit ForcedSimdTarget(int64_t target) : forced_(target != 0) {
    if (forced_) hwy::SetSupportedTargetsForTest(target);
  }
  ~ForcedSimdTarget() {
    if (forced_) hwy::SetSupportedTargetsForTest(0);
  }
  ForcedSimdTarget(const ForcedSimdTarget&) = delete;
  ForcedSimdTarget& operator=(const ForcedSimdTarget&) = delete;

 private:
  bool forced_;
};

}  // namespace zeli
