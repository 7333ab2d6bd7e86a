#include "index/neighbour_pairing.h"

#include <vector>

#include "index/distance_profile.h"

namespace zeli {

namespace {

float Separation(float a, float b) {
  const double difference = double{a} - double{b};
  return static_cast<float>(difference * difference);
}

}  // namespace

// One column of separations at a time: the same comparisons as a full n × n table, in O(n) memory.
void PairNearestNeighbours(const float* distanceProfile, int32_t compoundCount, int32_t* neighbourList) {
  const int64_t n = compoundCount;
  std::vector<float> column(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const float own = distanceProfile[i * kProfileColumns + kNormMeanDistance];
    for (int64_t j = 0; j < n; ++j) {
      column[j] = Separation(own, distanceProfile[j * kProfileColumns + kNormMeanDistance]);
    }
    float largest = column[0];
    for (int64_t j = 0; j < n; ++j) {
      if (column[j] > largest) largest = column[j];
    }
    float best = largest;
    int32_t index = 0;
    for (int64_t j = 0; j < n; ++j) {
      if (column[j] < best && column[j] > 0.0f) {
        best = column[j];
        index = static_cast<int32_t>(j);
      }
    }
    neighbourList[i] = index;
  }
}

}  // namespace zeli
