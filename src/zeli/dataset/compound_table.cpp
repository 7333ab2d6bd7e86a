/*
 * Holds a data set as three separate arrays: compound numbers, activities, and one flat block with
 * a value for each compound and descriptor. One constructor makes filled arrays of the right size,
 * the other takes over arrays the caller has already built and checks their lengths against the
 * counts.
 */
#include "zeli/dataset/compound_table.h"

#include <stdexcept>

namespace zeli {

CompoundTable::CompoundTable(int32_t compoundCount, int32_t descriptorCount, float fill)
    : compoundCount_(compoundCount),
      descriptorCount_(descriptorCount),
      compoundNumbers_(static_cast<size_t>(compoundCount), fill),
      activities_(static_cast<size_t>(compoundCount), fill),
      descriptors_(static_cast<size_t>(int64_t{compoundCount} * descriptorCount), fill) {}

CompoundTable::CompoundTable(int32_t compoundCount, int32_t descriptorCount, FloatStorage compoundNumbers,
                             FloatStorage activities, FloatStorage descriptors)
    : compoundCount_(compoundCount),
      descriptorCount_(descriptorCount),
      compoundNumbers_(std::move(compoundNumbers)),
      activities_(std::move(activities)),
      descriptors_(std::move(descriptors)) {
  // A negative count turns into a huge size here, which is harmless because the sign tests come
  // first in the condition below.
  const size_t n = static_cast<size_t>(compoundCount);
  if (compoundCount < 0 || descriptorCount < 0 || compoundNumbers_.size() != n || activities_.size() != n ||
      descriptors_.size() != n * static_cast<size_t>(descriptorCount)) {
    throw std::invalid_argument("CompoundTable: the columns' lengths don't match the counts");
  }
}

uint64_t CompoundTable::BytesFor(int64_t compoundCount, int64_t descriptorCount) {
  const uint64_t n = static_cast<uint64_t>(compoundCount);
  const uint64_t d = static_cast<uint64_t>(descriptorCount);
  // The 2 stands for the compound number and the activity: 3 compounds with 4 descriptors take 3 *
  // 6 * 4 = 72 bytes.
  return n * (d + 2) * sizeof(float);
}

}  // namespace zeli
