#include "zeli/dataset/compound_table.h"

namespace zeli {

CompoundTable::CompoundTable(int32_t compoundCount, int32_t descriptorCount, float fill)
    : compoundCount_(compoundCount),
      descriptorCount_(descriptorCount),
      compoundNumbers_(static_cast<size_t>(compoundCount), fill),
      activities_(static_cast<size_t>(compoundCount), fill),
      descriptors_(static_cast<size_t>(int64_t{compoundCount} * descriptorCount), fill) {}

uint64_t CompoundTable::BytesFor(int64_t compoundCount, int64_t descriptorCount) {
  const uint64_t n = static_cast<uint64_t>(compoundCount);
  const uint64_t d = static_cast<uint64_t>(descriptorCount);
  return n * (d + 2) * sizeof(float);
}

}  // namespace zeli
