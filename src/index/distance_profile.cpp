#include "index/distance_profile.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

#include "hwy/aligned_allocator.h"
#include "index/distance_kernel.h"

namespace zeli {

namespace {

// Copies the descriptors of columns [firstColumn, firstColumn + columnCount) descriptor by
// descriptor, as the tile kernel reads them; the rest of the tile width is zero.
void TransposeColumnBlock(const float* descriptorMatrix, int64_t descriptorCount, int64_t firstColumn,
                          int32_t columnCount, float* columnDescriptors) {
  std::memset(columnDescriptors, 0, sizeof(float) * static_cast<size_t>(descriptorCount) * kTileSize);
  for (int32_t column = 0; column < columnCount; ++column) {
    const float* row = descriptorMatrix + (firstColumn + column) * descriptorCount;
    for (int64_t k = 0; k < descriptorCount; ++k) columnDescriptors[k * kTileSize + column] = row[k];
  }
}

// Adds the buffered distances of row groups [firstGroup, lastGroup) of a row block to their
// rows' sums, column by column in increasing order. The groups are interleaved so that the
// independent sums overlap; each row's own sum still runs strictly in column order.
void AddBufferedRows(const float* rowDistances, int64_t groupStride, int64_t columnCount, int32_t firstGroup,
                     int32_t lastGroup, float* rowSums) {
  float sums[kTileSize];
  const int32_t rows = (lastGroup - firstGroup) * kRowGroup;
  std::copy(rowSums, rowSums + rows, sums);
  for (int64_t column = 0; column < columnCount; ++column) {
    for (int32_t group = firstGroup; group < lastGroup; ++group) {
      const float* distances = rowDistances + group * groupStride + column * kRowGroup;
      float* groupSums = sums + (group - firstGroup) * kRowGroup;
      for (int32_t r = 0; r < kRowGroup; ++r) groupSums[r] += distances[r];
    }
  }
  std::copy(sums, sums + rows, rowSums);
}

}  // namespace

// Each unordered pair of compounds is computed once, in tiles of kTileSize × kTileSize pairs,
// and serves both compounds, while every compound still adds its n distances in increasing
// column order:
//   For each row block R in increasing order, the tiles (R, C) for C >= R are computed in
//   parallel, one thread per column block. A tile adds its distances d(i, j), i in R in
//   increasing order, straight into the sums of its columns j (those rows received blocks
//   0 … R − 1 in earlier rounds), and buffers them for the rows of R. After the round, each row
//   of R adds its buffered distances, columns R·kTileSize … n − 1 in order; its columns before
//   R arrived in earlier rounds. The diagonal tile (R, R) is computed whole and only buffered.
// Memory: the row buffer of kTileSize × n values and one tile per thread; nothing of size n².
void ComputeMeanDistances(const float* descriptorMatrix, const float* compoundTable,
                          int32_t compoundCount, int32_t descriptorCount, float* distanceProfile,
                          double& minMeanDistance, double& maxMeanDistance,
                          const ProgressCallback& progress) {
  const int64_t n = compoundCount;
  const int64_t d = descriptorCount;
  if (n <= 0) return;
  const int64_t tableColumns = d + 2;
  const int32_t blockCount = static_cast<int32_t>((n + kTileSize - 1) / kTileSize);
  const int64_t paddedCount = int64_t{blockCount} * kTileSize;

  // Sums of the rows, padded to whole tiles; the padding only ever receives padding.
  hwy::AlignedFreeUniquePtr<float[]> rowSums = hwy::AllocateAligned<float>(static_cast<size_t>(paddedCount));
  std::fill(rowSums.get(), rowSums.get() + paddedCount, 0.0f);
  // The current row block's distances to columns R·kTileSize onwards, in groups of four rows.
  const int64_t groupStride = paddedCount * kRowGroup;
  hwy::AlignedFreeUniquePtr<float[]> rowDistances =
      hwy::AllocateAligned<float>(static_cast<size_t>(groupStride * (kTileSize / kRowGroup)));

  // Work of a round is proportional to its pairs; the fraction done is reported after each round.
  double totalPairs = 0.0;
  for (int32_t block = 0; block < blockCount; ++block) {
    totalPairs += static_cast<double>(std::min<int64_t>(kTileSize, n - int64_t{block} * kTileSize)) *
                  static_cast<double>(n - int64_t{block} * kTileSize);
  }
  double pairsDone = 0.0;

#pragma omp parallel
  {
    hwy::AlignedFreeUniquePtr<float[]> columnDescriptors =
        hwy::AllocateAligned<float>(static_cast<size_t>(std::max<int64_t>(d, 1) * kTileSize));
    for (int32_t rowBlock = 0; rowBlock < blockCount; ++rowBlock) {
      const int64_t firstRow = int64_t{rowBlock} * kTileSize;
      const int32_t rowCount = static_cast<int32_t>(std::min<int64_t>(kTileSize, n - firstRow));

#pragma omp for schedule(dynamic, 1)
      for (int32_t columnBlock = rowBlock; columnBlock < blockCount; ++columnBlock) {
        const int64_t firstColumn = int64_t{columnBlock} * kTileSize;
        const int32_t columnCount = static_cast<int32_t>(std::min<int64_t>(kTileSize, n - firstColumn));
        TransposeColumnBlock(descriptorMatrix, d, firstColumn, columnCount, columnDescriptors.get());
        float* columnSums = columnBlock == rowBlock ? nullptr : rowSums.get() + firstColumn;
        ComputeDistanceTile(descriptorMatrix + firstRow * d, rowCount, columnDescriptors.get(), columnCount,
                            descriptorCount, rowDistances.get() + (firstColumn - firstRow) * kRowGroup,
                            groupStride, columnSums);
      }

      // The row block's own sums, split between the threads by row groups.
      const int32_t groupCount = (rowCount + kRowGroup - 1) / kRowGroup;
      const int32_t threadCount = omp_get_num_threads();
      const int32_t thread = omp_get_thread_num();
      const int32_t firstGroup = groupCount * thread / threadCount;
      const int32_t lastGroup = groupCount * (thread + 1) / threadCount;
      if (firstGroup < lastGroup) {
        AddBufferedRows(rowDistances.get(), groupStride, n - firstRow, firstGroup, lastGroup,
                        rowSums.get() + firstRow + firstGroup * kRowGroup);
      }
#pragma omp barrier

#pragma omp master
      if (progress) {
        pairsDone += static_cast<double>(rowCount) * static_cast<double>(n - firstRow);
        progress(rowBlock + 1 == blockCount ? 1.0 : pairsDone / totalPairs);
      }
    }
  }

  for (int64_t i = 0; i < n; ++i) {
    float* row = distanceProfile + i * kProfileColumns;
    row[kCompNo] = compoundTable[i * tableColumns];
    row[kEuclideanDistance] = rowSums[i];
    row[kMeanDistance] = static_cast<float>(double{rowSums[i]} / static_cast<double>(n - 1));
  }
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
