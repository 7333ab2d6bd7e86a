// Every compound's place on one axis: its mean Euclidean distance to the others,
// rescaled to 0 … 1. The rounding points and summation orders below decide ties in the
// pairing, so every faster path must reproduce them bit for bit.
#pragma once

#include <cstdint>
#include <functional>

namespace zeli {

// Columns of a DistanceProfile row (n rows × 4 floats, row-major).
enum ProfileColumn : int { kCompNo = 0, kEuclideanDistance = 1, kMeanDistance = 2, kNormMeanDistance = 3 };
constexpr int kProfileColumns = 4;

// Called now and then with the fraction of the work done (0 … 1); may be empty.
using ProgressCallback = std::function<void(double fractionDone)>;

// Fills CompNo, Euclidean_Distance and Mean_Distance of every profile row and finds the
// smallest and largest Mean_Distance.
void ComputeMeanDistances(const float* descriptorMatrix, const float* compoundTable,
                          int32_t compoundCount, int32_t descriptorCount, float* distanceProfile,
                          double& minMeanDistance, double& maxMeanDistance,
                          const ProgressCallback& progress = {});

// Fills Norm_MeanDistance of every profile row.
void NormaliseMeanDistances(float* distanceProfile, int32_t compoundCount, double minMeanDistance,
                            double maxMeanDistance);

}  // namespace zeli
