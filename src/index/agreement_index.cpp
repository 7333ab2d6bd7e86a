#include "index/agreement_index.h"

namespace zeli {

void ComputeAgreementIndex(int32_t compoundCount, const char* classLabels, const int32_t* neighbourList,
                           float activeCount, float lessActiveCount, float& truePositives,
                           float& trueNegatives, float& indexValue) {
  truePositives = 0.0f;
  trueNegatives = 0.0f;
  for (int64_t i = 0; i < compoundCount; ++i) {
    const char own = classLabels[i];
    const char neighbour = classLabels[neighbourList[i]];
    if (own == neighbour && own == 'H') truePositives += 1.0f;
    if (own == neighbour && own == 'L') trueNegatives += 1.0f;
  }
  // An empty class gives 0/0: the index is then NaN, and that is what gets reported.
  const double sum = double{truePositives} / double{activeCount} +
                     double{trueNegatives} / double{lessActiveCount};
  indexValue = static_cast<float>(sum / 2.0);
}

}  // namespace zeli
