#include "dataset/compound_table.h"

namespace zeli {

std::string ReadCompoundTable(std::istream&, const std::string& fileName, int32_t, int32_t, float*) {
  return "zeli: reading \"" + fileName + "\" is not written yet";
}

void CopyDescriptors(const float* table, int32_t compoundCount, int32_t descriptorCount, float* descriptors) {
  const int64_t columns = CompoundTableColumns(descriptorCount);
  for (int64_t i = 0; i < compoundCount; ++i) {
    for (int64_t k = 0; k < descriptorCount; ++k) {
      descriptors[i * descriptorCount + k] = table[i * columns + k + 2];
    }
  }
}

}  // namespace zeli
