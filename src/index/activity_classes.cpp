/*
 * Splits the compounds of a row-major table into two classes by their activity, counting each
 * class in the same pass.
 */
#include "index/activity_classes.h"

#include "dataset/compound_table.h"

namespace zeli {

void ClassifyCompounds(const float* compoundTable, int32_t compoundCount, int32_t descriptorCount,
                       float activityThreshold, char* classLabels, float& activeCount,
                       float& lessActiveCount) {
  const int64_t columns = CompoundTableColumns(descriptorCount);
  activeCount = 0.0f;
  lessActiveCount = 0.0f;
  for (int64_t i = 0; i < compoundCount; ++i) {
    const float activity = compoundTable[i * columns + 1];
    // An activity equal to the threshold is 'H'; a NaN fails the comparison and becomes 'L'.
    if (activity >= activityThreshold) {
      classLabels[i] = 'H';
      activeCount += 1.0f;
    } else {
      classLabels[i] = 'L';
      lessActiveCount += 1.0f;
    }
  }
}

}  // namespace zeli
