#include "index/distance_profile.h"

#include <cmath>
#include <vector>

namespace zeli {

namespace {

// distance(i, j): squares summed in single precision, rounded after every term.
float CompoundDistance(const float* a, const float* b, int32_t descriptorCount) {
  float sumOfSquares = 0.0f;
  for (int32_t k = 0; k < descriptorCount; ++k) {
    const float difference = static_cast<float>(double{a[k]} - double{b[k]});
    const double square = double{difference} * double{difference};
    sumOfSquares = static_cast<float>(double{sumOfSquares} + square);
  }
  return static_cast<float>(std::sqrt(double{sumOfSquares}));
}

}  // namespace

void ComputeMeanDistances(const float* descriptorMatrix, const float* compoundTable,
                          int32_t compoundCount, int32_t descriptorCount, float* distanceProfile,
                          double& minMeanDistance, double& maxMeanDistance,
                          const ProgressCallback& progress) {
  const int64_t n = compoundCount;
  const int64_t d = descriptorCount;
  const int64_t tableColumns = d + 2;
  std::vector<float> distanceRow(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t j = 0; j < n; ++j) {
      distanceRow[j] = CompoundDistance(descriptorMatrix + i * d, descriptorMatrix + j * d, descriptorCount);
    }
    float* row = distanceProfile + i * kProfileColumns;
    row[kCompNo] = compoundTable[i * tableColumns];
    float distanceSum = 0.0f;
    for (int64_t j = 0; j < n; ++j) {
      distanceSum = static_cast<float>(double{distanceSum} + double{distanceRow[j]});
    }
    row[kEuclideanDistance] = distanceSum;
    row[kMeanDistance] = static_cast<float>(double{distanceSum} / static_cast<double>(n - 1));
    if (progress) progress(static_cast<double>(i + 1) / static_cast<double>(n));
  }
  if (n == 0) return;
  maxMeanDistance = distanceProfile[kMeanDistance];
  minMeanDistance = distanceProfile[kMeanDistance];
  for (int64_t i = 0; i < n; ++i) {
    const double mean = distanceProfile[i * kProfileColumns + kMeanDistance];
    if (mean > maxMeanDistance) maxMeanDistance = mean;
  }
  for (int64_t i = 0; i < n; ++i) {
    const double mean = distanceProfile[i * kProfileColumns + kMeanDistance];
    if (mean < minMeanDistance) minMeanDistance = mean;
  }
}

void NormaliseMeanDistances(float* distanceProfile, int32_t compoundCount, double minMeanDistance,
                            double maxMeanDistance) {
  for (int64_t i = 0; i < compoundCount; ++i) {
    float* row = distanceProfile + i * kProfileColumns;
    row[kNormMeanDistance] = static_cast<float>((double{row[kMeanDistance]} - minMeanDistance) /
                                                (maxMeanDistance - minMeanDistance));
  }
}

}  // namespace zeli
