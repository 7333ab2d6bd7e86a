/*
 * Measures how far each compound lies from the others in descriptor space, rescales the mean
 * distances by their range and picks for each compound the one whose rescaled mean is nearest. The
 * functions run in file order: each writes columns of the shared profile rows that the next one
 * reads, and the extremes found by the first are passed to the second. Sums are rounded to single
 * after each addition, so loop order is part of the result.
 */
#include "oracle/reference_stages.h"

#include <cmath>
#include <vector>

namespace zeli::reference {

namespace {

// single(x): rounding to the nearest single-precision value, ties to even.
float Single(double x) { return static_cast<float>(x); }

}  // namespace

void ComputeMeanDistances(const float* descriptorMatrix, const float* compoundTable, int32_t compoundCount,
                          int32_t descriptorCount, float* distanceProfile, double& minMeanDistance,
                          double& maxMeanDistance, const ProgressCallback& progress) {
  const int64_t n = compoundCount;
  const int64_t d = descriptorCount;
  const auto D = [&](int64_t row, int64_t k) { return double{descriptorMatrix[row * d + k]}; };
  std::vector<float> distanceRow(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    // Distances from compound i to every compound, itself included.
    for (int64_t j = 0; j < n; ++j) {
      float s = 0.0f;
      for (int64_t k = 0; k < d; ++k) {
        const float delta = Single(D(i, k) - D(j, k));
        const double square = double{delta} * double{delta};
        s = Single(double{s} + square);
      }
      distanceRow[j] = Single(std::sqrt(double{s}));
    }
    float* row = distanceProfile + i * kProfileColumns;
    row[kCompNo] = compoundTable[i * (d + 2)];
    float S = 0.0f;
    for (int64_t j = 0; j < n; ++j) S = Single(double{S} + double{distanceRow[j]});
    row[kEuclideanDistance] = S;
    // The divisor leaves out the compound itself, whose own distance adds 0 when finite; a single
    // compound gives 0/0, a NaN.
    row[kMeanDistance] = Single(double{S} / static_cast<double>(n - 1));
    if (progress) progress(static_cast<double>(i + 1) / static_cast<double>(n));
  }
  // With no compounds there is no first row to seed from, so both extremes keep the caller's
  // values.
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
    // Means 4, 4.75, 3.25, 3.25, 2.75 turn the first into (4 - 2.75) / 2 = 0.625; equal means give
    // NaN.
    row[kNormMeanDistance] =
        Single((double{row[kMeanDistance]} - minMeanDistance) / (maxMeanDistance - minMeanDistance));
  }
}

void PairNearestNeighbours(const float* distanceProfile, int32_t compoundCount, int32_t* neighbourList) {
  const int64_t n = compoundCount;
  const auto Norm = [&](int64_t row) {
    return double{distanceProfile[row * kProfileColumns + kNormMeanDistance]};
  };
  // M(j, i) at [j * n + i]: the separation of compounds i and j.
  std::vector<float> separation(static_cast<size_t>(n * n));
  const auto M = [&](int64_t j, int64_t i) -> float& { return separation[static_cast<size_t>(j * n + i)]; };
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t j = 0; j < n; ++j) {
      const double difference = Norm(i) - Norm(j);
      M(j, i) = Single(difference * difference);
    }
  }
  std::vector<float> largestSeparation(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    float L = M(0, i);
    for (int64_t j = 0; j < n; ++j) {
      if (M(j, i) > L) L = M(j, i);
    }
    largestSeparation[i] = L;
  }
  for (int64_t i = 0; i < n; ++i) {
    // Starting from the largest separation, index stays 0 unless some positive separation is
    // strictly smaller.
    float best = largestSeparation[i];
    int32_t index = 0;
    for (int64_t j = 0; j < n; ++j) {
      // Zero separations are passed over, which excludes the compound itself and those with an
      // equal norm. Ties keep the lowest row: norms 0.625, 1, 0.25, 0.25, 0 put rows 1, 2 and 3
      // all 0.140625 from row 0, which gets 1.
      if (M(j, i) < best && M(j, i) > 0.0f) {
        best = M(j, i);
        index = static_cast<int32_t>(j);
      }
    }
    neighbourList[i] = index;
  }
}

}  // namespace zeli::reference
