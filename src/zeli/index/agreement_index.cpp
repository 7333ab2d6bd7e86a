/*
 * Counts the H and the L compounds whose paired neighbour has the same label, then averages the
 * two agreeing fractions, so each class weighs the same whatever its size.
 */
#include "zeli/index/agreement_index.h"

#include "zeli/index/undefined_value.h"

namespace zeli {

Agreement ComputeAgreementIndex(const ActivityClasses& classes, const NeighbourPairing& pairing) {
  Agreement agreement;
  const std::vector<char>& labels = classes.labels;
  for (size_t i = 0; i < labels.size(); ++i) {
    const char own = labels[i];
    // The pairing needs an entry for every label, each from 0 to labels.size() - 1.
    const char neighbour = labels[static_cast<size_t>(pairing.neighbour[i])];
    if (own == neighbour && own == 'H') agreement.truePositives += 1.0f;
    if (own == neighbour && own == 'L') agreement.trueNegatives += 1.0f;
  }
  agreement.index = IndexFromCounts(agreement.truePositives, classes.activeCount, agreement.trueNegatives,
                                    classes.lessActiveCount);
  return agreement;
}

float IndexFromCounts(float truePositives, float activeCount, float trueNegatives, float lessActiveCount) {
  // An empty class gives 0/0: the index is then not defined, and that is what gets reported.
  const double sum = double{truePositives} / double{activeCount} + double{trueNegatives} / double{lessActiveCount};
  // With 3 of 4 H and 1 of 2 L agreeing: (0.75 + 0.5) / 2 = 0.625.
  return DefinedOrUndefined(static_cast<float>(sum / 2.0));
}

}  // namespace zeli
