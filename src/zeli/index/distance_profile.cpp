#include "zeli/index/distance_profile.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "hwy/aligned_allocator.h"
#include "zeli/index/distance_kernel.h"
#include "zeli/index/threads_internal.h"
#include "zeli/index/undefined_value.h"

namespace zeli {

namespace {

// Memory that every thread may use, taken before any thread starts: running out of memory then
// ends the stage with std::bad_alloc, which can't leave a parallel region.
hwy::AlignedFreeUniquePtr<float[]> AllocateFloats(int64_t count) {
  hwy::AlignedFreeUniquePtr<float[]> floats = hwy::AllocateAligned<float>(static_cast<size_t>(count));
  if (!floats) throw std::bad_alloc();
  return floats;
}

// Rows a row block holds, padding included: a whole tile, unless every compound fits in less.
// Fewer than kTileSize compounds then take a row block in proportion to their table, not 64
// rows' worth of descriptors (three compounds with a million descriptors each).
int32_t RowBlockStride(int64_t compoundCount) {
  if (compoundCount >= kTileSize) return kTileSize;
  const int32_t step = DistanceKernelRowStep();
  const int32_t rounded = static_cast<int32_t>((compoundCount + step - 1) / step) * step;
  return std::min(rounded, kTileSize);
}

// Copies the descriptors of rows [firstRow, firstRow + rowCount) descriptor by descriptor, as the
// tile kernel reads them; the rest of the row block's width is zero.
void TransposeRowBlock(const float* descriptorMatrix, int64_t descriptorCount, int64_t firstRow,
                       int32_t rowCount, int32_t rowStride, float* rowDescriptors) {
  std::fill(rowDescriptors, rowDescriptors + descriptorCount * rowStride, 0.0f);
  for (int32_t row = 0; row < rowCount; ++row) {
    const float* descriptors = descriptorMatrix + (firstRow + row) * descriptorCount;
    for (int64_t k = 0; k < descriptorCount; ++k) rowDescriptors[k * rowStride + row] = descriptors[k];
  }
}

// Adds a tile's distances to the sums of its columns, rows in increasing order. The column groups
// are interleaved so that the independent sums overlap. (A single-precision addition equals the
// addition in double rounded to single: double rounding is harmless for two single operands.)
void AddTileToColumnSums(const float* columnDistances, int32_t rowCount, int32_t columnCount,
                         float* columnSums) {
  const int32_t groupCount = (columnCount + kColumnGroup - 1) / kColumnGroup;
  float sums[kTileSize];
  std::copy(columnSums, columnSums + groupCount * kColumnGroup, sums);
  for (int32_t row = 0; row < rowCount; ++row) {
    for (int32_t group = 0; group < groupCount; ++group) {
      const float* distances = columnDistances + group * kColumnGroup * kTileSize + row * kColumnGroup;
      float* groupSums = sums + group * kColumnGroup;
      for (int32_t c = 0; c < kColumnGroup; ++c) groupSums[c] += distances[c];
    }
  }
  std::copy(sums, sums + groupCount * kColumnGroup, columnSums);
}

// Adds a tile's distances to the sums of its rows, columns in increasing order; the rows' sums
// run side by side.
void AddTileToRowSums(const float* rowDistances, int32_t columnCount, float* rowSums) {
  float sums[kTileSize];
  std::copy(rowSums, rowSums + kTileSize, sums);
  for (int32_t column = 0; column < columnCount; ++column) {
    const float* distances = rowDistances + column * kTileSize;
    for (int32_t row = 0; row < kTileSize; ++row) sums[row] += distances[row];
  }
  std::copy(sums, sums + kTileSize, rowSums);
}

// Tiles in flight at once, for `threadCount` threads.
int64_t RingSize(int threadCount) { return std::max<int64_t>(64, 8 * int64_t{threadCount}); }

// A count that only grows, and that threads wait on until it reaches a value. Waiters sleep
// rather than spin: with more busy threads than processors, a spinning waiter would take the time
// the awaited thread needs. The count changes under the mutex that waiters check it under, so no
// wake-up can be missed (std::atomic::wait can miss one in some standard libraries); the atomic
// lets a thread that need not wait pass without the lock.
class Milestone {
 public:
  int64_t Reached() const { return value_.load(std::memory_order_acquire); }

  void WaitUntilAtLeast(int64_t wanted) {
    if (Reached() >= wanted) return;
    std::unique_lock<std::mutex> lock(mutex_);
    reached_.wait(lock, [&] { return value_.load(std::memory_order_acquire) >= wanted; });
  }

  void Publish(int64_t now) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      value_.store(now, std::memory_order_release);
    }
    reached_.notify_all();
  }

 private:
  std::atomic<int64_t> value_{0};
  std::mutex mutex_;
  std::condition_variable reached_;
};

}  // namespace

// Each unordered pair of compounds is computed once, in tiles of kTileSize × kTileSize pairs,
// and serves both compounds, while every compound still adds its n distances in increasing
// column order.
//
// Tiles (R, C) with C >= R are numbered in the order R = 0, 1, …, and within R, C = R, R + 1, …;
// the threads take the next number as they become free. A tile computes its distances d(i, j)
// (the diagonal tile (R, R) whole) and, for C > R, adds them, i in R in increasing order, to
// the sums of its columns j, but only after tile (R − 1, C) has done so: those rows thus
// receive the blocks 0, 1, … in order. The rows' own sums take the tiles strictly in tile
// order: whichever thread finishes a tile adds every finished tile from the first not yet
// added, so the rows of R receive the columns R·kTileSize … n − 1 in order, after their earlier
// columns arrived as columns of the tiles (R', R), R' < R, which come first. Waiting is rare and
// short: a tile waits for its column predecessor, numbered a whole row block earlier, or for a
// free place among the tiles in flight.
//
// Memory: a ring of tiles in flight, and per thread one row block laid out by descriptor and
// one tile; nothing of size n², and nothing but the sums of size n.
DistanceProfile ComputeMeanDistances(const CompoundsView& compounds, int threadCount,
                                     const ProgressCallback& progress, const CancelFlag* cancel) {
  const int64_t n = compounds.compoundCount;
  const int64_t d = compounds.descriptorCount;
  const int32_t descriptorCount = compounds.descriptorCount;
  const float* const descriptorMatrix = compounds.descriptors.data();
  DistanceProfile profile;
  if (n <= 0) return profile;
  threadCount = UsableThreadCount(threadCount);
  const int32_t blockCount = static_cast<int32_t>((n + kTileSize - 1) / kTileSize);
  const int64_t paddedCount = int64_t{blockCount} * kTileSize;
  const int64_t tileFloats = int64_t{kTileSize} * kTileSize;

  // Tile numbers: the tiles of row block R are firstTileOfRow[R] … firstTileOfRow[R + 1] − 1.
  std::vector<int64_t> firstTileOfRow(static_cast<size_t>(blockCount) + 1, 0);
  for (int32_t block = 0; block < blockCount; ++block) {
    firstTileOfRow[block + 1] = firstTileOfRow[block] + (blockCount - block);
  }
  const int64_t tileCount = firstTileOfRow[blockCount];
  // A thread beyond the tiles would only hold its row block (64 rows × d floats) idle: few
  // compounds with very many descriptors would take memory far beyond their table.
  threadCount = static_cast<int>(std::min<int64_t>(threadCount, tileCount));

  // Sums of the rows, padded to whole tiles; the padding only ever receives padding.
  hwy::AlignedFreeUniquePtr<float[]> rowSums = AllocateFloats(paddedCount);
  std::fill(rowSums.get(), rowSums.get() + paddedCount, 0.0f);

  // Tiles in flight, column by column: tile t in place t mod ringSize, free again once the rows
  // have taken it. Room for every thread to run well ahead of one that is held up.
  const int64_t ringSize = RingSize(threadCount);
  hwy::AlignedFreeUniquePtr<float[]> ring = AllocateFloats(ringSize * tileFloats);
  std::vector<std::atomic<int64_t>> finishedTileAt(static_cast<size_t>(ringSize));
  for (std::atomic<int64_t>& finished : finishedTileAt) finished.store(-1);
  Milestone tilesAddedToRows;
  std::mutex rowSumsMutex;
  int32_t rowSumsBlock = 0;  // row block of the next tile for the rows; guarded by rowSumsMutex

  std::atomic<int64_t> nextTile{0};
  // The row block whose turn it is to add to column block C's sums.
  std::vector<Milestone> columnTurn(static_cast<size_t>(blockCount));

  double totalPairs = 0.0;
  for (int32_t block = 0; block < blockCount; ++block) {
    const int64_t firstRow = int64_t{block} * kTileSize;
    const int64_t rowCount = std::min<int64_t>(kTileSize, n - firstRow);
    totalPairs += static_cast<double>(rowCount) * static_cast<double>(n - firstRow);
  }
  std::atomic<int64_t> pairsDone{0};
  std::exception_ptr progressFailure;

  // Per thread: the current row block, descriptor by descriptor, and one tile's distances row
  // by row.
  const int32_t rowStride = RowBlockStride(n);
  const int64_t rowBlockFloats = std::max<int64_t>(d, 1) * rowStride;
  hwy::AlignedFreeUniquePtr<float[]> threadRowBlocks = AllocateFloats(threadCount * rowBlockFloats);
  hwy::AlignedFreeUniquePtr<float[]> threadTiles = AllocateFloats(threadCount * tileFloats);

#ifdef _OPENMP
#pragma omp parallel num_threads(threadCount)
#endif
  {
    const int thread = ThreadNumber();
    const bool reportsProgress = progress && thread == 0;
    double reportedFraction = 0.0;
    float* const rowDescriptors = threadRowBlocks.get() + thread * rowBlockFloats;
    float* const columnDistances = threadTiles.get() + thread * tileFloats;
    int32_t rowBlock = 0;
    int32_t transposedRowBlock = -1;
    for (;;) {
      // A tile once taken is always finished, so that no thread waits for a tile that never
      // comes; a cancelled run stops taking new ones. A tile is at most some tens of milliseconds
      // of work, even with 15,000 descriptors.
      if (IsCancelled(cancel)) break;
      const int64_t tile = nextTile.fetch_add(1, std::memory_order_relaxed);
      if (tile >= tileCount) break;
      while (tile >= firstTileOfRow[rowBlock + 1]) ++rowBlock;
      const int32_t columnBlock = rowBlock + static_cast<int32_t>(tile - firstTileOfRow[rowBlock]);
      const int64_t firstRow = int64_t{rowBlock} * kTileSize;
      const int64_t firstColumn = int64_t{columnBlock} * kTileSize;
      const int32_t rowCount = static_cast<int32_t>(std::min<int64_t>(kTileSize, n - firstRow));
      const int32_t columnCount = static_cast<int32_t>(std::min<int64_t>(kTileSize, n - firstColumn));
      const bool diagonal = columnBlock == rowBlock;

      if (transposedRowBlock != rowBlock) {
        TransposeRowBlock(descriptorMatrix, d, firstRow, rowCount, rowStride, rowDescriptors);
        transposedRowBlock = rowBlock;
      }
      tilesAddedToRows.WaitUntilAtLeast(tile - ringSize + 1);
      float* rowDistances = ring.get() + (tile % ringSize) * tileFloats;
      ComputeDistanceTile(rowDescriptors, rowStride, rowCount, descriptorMatrix + firstColumn * d, columnCount,
                          descriptorCount, rowDistances, diagonal ? nullptr : columnDistances);
      if (!diagonal) {
        columnTurn[columnBlock].WaitUntilAtLeast(rowBlock);
        AddTileToColumnSums(columnDistances, rowCount, columnCount, rowSums.get() + firstColumn);
        columnTurn[columnBlock].Publish(rowBlock + 1);
      }
      finishedTileAt[tile % ringSize].store(tile, std::memory_order_release);

      {
        // Every finished tile from the first one the rows have not taken yet, in tile order.
        const std::lock_guard<std::mutex> lock(rowSumsMutex);
        int64_t next = tilesAddedToRows.Reached();
        while (next < tileCount && finishedTileAt[next % ringSize].load(std::memory_order_acquire) == next) {
          while (next >= firstTileOfRow[rowSumsBlock + 1]) ++rowSumsBlock;
          const int64_t nextColumn = (rowSumsBlock + (next - firstTileOfRow[rowSumsBlock])) * kTileSize;
          AddTileToRowSums(ring.get() + (next % ringSize) * tileFloats,
                           static_cast<int32_t>(std::min<int64_t>(kTileSize, n - nextColumn)),
                           rowSums.get() + int64_t{rowSumsBlock} * kTileSize);
          ++next;
        }
        tilesAddedToRows.Publish(next);
      }

      const int64_t pairs = pairsDone.fetch_add(int64_t{rowCount} * columnCount, std::memory_order_relaxed);
      if (reportsProgress && !progressFailure &&
          static_cast<double>(pairs) / totalPairs >= reportedFraction + 0.001) {
        reportedFraction = std::min(static_cast<double>(pairs) / totalPairs, 0.999);
        try {
          progress(reportedFraction);
        } catch (...) {
          progressFailure = std::current_exception();  // passed on once the threads are done
        }
      }
    }
  }
  if (progressFailure) std::rethrow_exception(progressFailure);
  if (IsCancelled(cancel)) throw RunCancelled();
  if (progress) progress(1.0);

  profile.distanceSum.assign(rowSums.get(), rowSums.get() + n);
  profile.meanDistance.resize(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    // A lone compound's mean is 0/0.
    profile.meanDistance[i] = DefinedOrUndefined(static_cast<float>(double{rowSums[i]} / static_cast<double>(n - 1)));
  }
  profile.maxMeanDistance = profile.meanDistance[0];
  profile.minMeanDistance = profile.meanDistance[0];
  for (int64_t i = 0; i < n; ++i) {
    const double mean = profile.meanDistance[i];
    if (mean > profile.maxMeanDistance) profile.maxMeanDistance = mean;
  }
  for (int64_t i = 0; i < n; ++i) {
    const double mean = profile.meanDistance[i];
    if (mean < profile.minMeanDistance) profile.minMeanDistance = mean;
  }
  return profile;
}

void NormaliseMeanDistances(DistanceProfile& profile) {
  const size_t n = profile.meanDistance.size();
  profile.normMeanDistance.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // Compounds all at the same mean distance leave an axis of no length: 0/0.
    profile.normMeanDistance[i] =
        DefinedOrUndefined(static_cast<float>((double{profile.meanDistance[i]} - profile.minMeanDistance) /
                                              (profile.maxMeanDistance - profile.minMeanDistance)));
  }
}

uint64_t DistanceStageWorkingBytes(int64_t compoundCount, int64_t descriptorCount, int threadCount) {
  const uint64_t n = static_cast<uint64_t>(compoundCount);
  const uint64_t threads = static_cast<uint64_t>(UsableThreadCount(threadCount));
  const uint64_t blocks = (n + kTileSize - 1) / kTileSize;
  const uint64_t tileBytes = uint64_t{kTileSize} * kTileSize * sizeof(float);
  const uint64_t rowSums = blocks * kTileSize * sizeof(float);
  const uint64_t bookkeeping = blocks * (sizeof(int64_t) + sizeof(Milestone));
  const uint64_t ring = static_cast<uint64_t>(RingSize(static_cast<int>(threads))) * (tileBytes + sizeof(int64_t));
  const uint64_t perThread =
      static_cast<uint64_t>(std::max<int64_t>(descriptorCount, 1)) * RowBlockStride(compoundCount) * sizeof(float) +
      tileBytes;
  return rowSums + bookkeeping + ring + threads * perThread;
}

}  // namespace zeli
