#include "zeli/index/distance_profile.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "hwy/aligned_allocator.h"
#include "zeli/index/distance_kernel.h"
#include "zeli/index/threads_internal.h"
#include "zeli/index/undefined_value.h"

namespace zeli {

namespace {

// The floats of one tile of distances: a tile in the ring, or a thread's tile by column.
constexpr int64_t kTileFloats = int64_t{kTileSize} * kTileSize;

// The nearest distance before any is seen; nothing is closer than a finite distance.
constexpr float kNoDistance = std::numeric_limits<float>::infinity();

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

// One tile of pairs: rows of row block R against columns of column block C >= R.
struct Tile {
  int64_t number = 0;
  int32_t rowBlock = 0;
  int32_t columnBlock = 0;
  int64_t firstRow = 0;
  int64_t firstColumn = 0;
  int32_t rowCount = 0;
  int32_t columnCount = 0;

  bool Diagonal() const { return columnBlock == rowBlock; }
  int64_t Pairs() const { return int64_t{rowCount} * columnCount; }
};

// What every compound gathers from the distances as they arrive, in the order they arrive: the
// sum of its distances, and the nearest other compound so far. Padded to whole tiles like the
// sums; the padding only ever receives padding.
struct Gathered {
  float* sums;
  float* nearestDistance;
  int32_t* nearestCompound;
};

// A float's bits and back, through memcpy (which compilers make a plain move): the WebAssembly
// build's standard library has no std::bit_cast.
inline int32_t BitsOf(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline float FloatOf(int32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Keeps `other` as the nearest of compounds [first, end) of a run where strictly closer: the
// distances arrive in increasing row order, so a tie stays with the lowest row. A NaN distance is
// never closer. Written with bit masks, not branches, so that the compiler makes it a vector loop.
inline void KeepIfCloser(const float* distances, int32_t other, int32_t first, int32_t end, float* nearestDistance,
                         int32_t* nearestCompound) {
  for (int32_t at = first; at < end; ++at) {
    const float distance = distances[at];
    const int32_t closer = -static_cast<int32_t>(distance < nearestDistance[at]);
    const int32_t kept = BitsOf(nearestDistance[at]);
    nearestDistance[at] = FloatOf((BitsOf(distance) & closer) | (kept & ~closer));
    nearestCompound[at] = (other & closer) | (nearestCompound[at] & ~closer);
  }
}

// The smaller of the two, `nearest` where `distance` is NaN or not smaller: the one instruction
// of a vector minimum, with no compound to carry along.
inline float CloserOf(float distance, float nearest) { return distance < nearest ? distance : nearest; }

// Off the diagonal, a tile's distances go in two passes: the smallest distance of each compound
// over the tile alone, in the loop over every distance; then, only for the compounds whose nearest
// distance that beats (after the first tiles, few), which compound in the tile it was: the first
// in order to reach it, as KeepIfCloser keeps the first of equal distances. The result is
// KeepIfCloser's, distance for distance: the tile's smallest is closer exactly when some distance
// in it is, and the first to reach it is the first that is strictly closer than all before it.

// The second pass for compound `at`: where `tileNearest` beats its nearest so far, the first of
// its tile distances (`stride` apart, the first belonging to compound `firstOther`) that reaches it
// becomes its nearest.
inline void KeepTileNearest(const Gathered& gathered, int64_t at, float tileNearest, const float* distances,
                            int32_t stride, int64_t firstOther) {
  if (!(tileNearest < gathered.nearestDistance[at])) return;
  int32_t k = 0;
  while (distances[k * stride] != tileNearest) ++k;
  gathered.nearestDistance[at] = tileNearest;
  gathered.nearestCompound[at] = static_cast<int32_t>(firstOther + k);
}

// Adds a tile's distances to the sums of its columns, rows in increasing order. The column groups
// are interleaved so that the independent sums overlap. (A single-precision addition equals the
// addition in double rounded to single: double rounding is harmless for two single operands.)
// Only tiles off the diagonal come here, so no compound meets itself.
void AddTileToColumnSums(const float* columnDistances, const Tile& tile, const Gathered& gathered) {
  const int32_t groupCount = (tile.columnCount + kColumnGroup - 1) / kColumnGroup;
  const int32_t width = groupCount * kColumnGroup;
  float sums[kTileSize], tileNearest[kTileSize];
  std::copy_n(gathered.sums + tile.firstColumn, width, sums);
  std::fill_n(tileNearest, width, kNoDistance);
  for (int32_t row = 0; row < tile.rowCount; ++row) {
    for (int32_t group = 0; group < groupCount; ++group) {
      const float* distances = columnDistances + group * kColumnGroup * kTileSize + row * kColumnGroup;
      const int32_t first = group * kColumnGroup;
      for (int32_t c = 0; c < kColumnGroup; ++c) {
        sums[first + c] += distances[c];
        tileNearest[first + c] = CloserOf(distances[c], tileNearest[first + c]);
      }
    }
  }
  std::copy_n(sums, width, gathered.sums + tile.firstColumn);
  for (int32_t column = 0; column < width; ++column) {
    const float* distances = columnDistances + (column / kColumnGroup) * kColumnGroup * kTileSize + column % kColumnGroup;
    KeepTileNearest(gathered, tile.firstColumn + column, tileNearest[column], distances, kColumnGroup, tile.firstRow);
  }
}

// Adds a tile's distances to the sums of its rows, columns in increasing order; the rows' sums
// run side by side. On the diagonal, a compound's distance to itself is no neighbour: those few
// tiles keep each nearest compound as it comes, with two plain runs around the compound itself.
void AddTileToRowSums(const float* rowDistances, const Tile& tile, const Gathered& gathered) {
  float sums[kTileSize], nearest[kTileSize];
  std::copy_n(gathered.sums + tile.firstRow, kTileSize, sums);
  if (tile.Diagonal()) {
    int32_t nearestCompound[kTileSize];
    std::copy_n(gathered.nearestDistance + tile.firstRow, kTileSize, nearest);
    std::copy_n(gathered.nearestCompound + tile.firstRow, kTileSize, nearestCompound);
    for (int32_t column = 0; column < tile.columnCount; ++column) {
      const float* distances = rowDistances + column * kTileSize;
      const auto other = static_cast<int32_t>(tile.firstColumn + column);
      for (int32_t row = 0; row < kTileSize; ++row) sums[row] += distances[row];
      KeepIfCloser(distances, other, 0, column, nearest, nearestCompound);
      KeepIfCloser(distances, other, column + 1, kTileSize, nearest, nearestCompound);
    }
    std::copy_n(nearest, kTileSize, gathered.nearestDistance + tile.firstRow);
    std::copy_n(nearestCompound, kTileSize, gathered.nearestCompound + tile.firstRow);
  } else {
    std::fill_n(nearest, kTileSize, kNoDistance);
    for (int32_t column = 0; column < tile.columnCount; ++column) {
      const float* distances = rowDistances + column * kTileSize;
      for (int32_t row = 0; row < kTileSize; ++row) {
        sums[row] += distances[row];
        nearest[row] = CloserOf(distances[row], nearest[row]);
      }
    }
    for (int32_t row = 0; row < kTileSize; ++row) {
      KeepTileNearest(gathered, tile.firstRow + row, nearest[row], rowDistances + row, kTileSize, tile.firstColumn);
    }
  }
  std::copy_n(sums, kTileSize, gathered.sums + tile.firstRow);
}

// The tiles (R, C) with C >= R, numbered in the order R = 0, 1, …, and within R, C = R, R + 1, ….
class TileSchedule {
 public:
  explicit TileSchedule(int64_t compoundCount)
      : compoundCount_(compoundCount),
        blockCount_(static_cast<int32_t>((compoundCount + kTileSize - 1) / kTileSize)),
        firstTileOfRow_(static_cast<size_t>(blockCount_) + 1, 0) {
    // The tiles of row block R are firstTileOfRow_[R] … firstTileOfRow_[R + 1] − 1.
    for (int32_t block = 0; block < blockCount_; ++block) {
      firstTileOfRow_[block + 1] = firstTileOfRow_[block] + (blockCount_ - block);
    }
  }

  int32_t BlockCount() const { return blockCount_; }
  int64_t TileCount() const { return firstTileOfRow_[blockCount_]; }
  int64_t PaddedCount() const { return int64_t{blockCount_} * kTileSize; }
  int32_t CompoundsIn(int32_t block) const {
    return static_cast<int32_t>(std::min<int64_t>(kTileSize, compoundCount_ - int64_t{block} * kTileSize));
  }

  // Tile `number`. Numbers only grow for a caller, so `rowBlock`, the row block of its previous
  // tile, is where the search starts; it is left at this tile's row block.
  Tile Locate(int64_t number, int32_t& rowBlock) const {
    while (number >= firstTileOfRow_[rowBlock + 1]) ++rowBlock;
    Tile tile;
    tile.number = number;
    tile.rowBlock = rowBlock;
    tile.columnBlock = rowBlock + static_cast<int32_t>(number - firstTileOfRow_[rowBlock]);
    tile.firstRow = int64_t{tile.rowBlock} * kTileSize;
    tile.firstColumn = int64_t{tile.columnBlock} * kTileSize;
    tile.rowCount = CompoundsIn(tile.rowBlock);
    tile.columnCount = CompoundsIn(tile.columnBlock);
    return tile;
  }

  // Every pair a row block's tiles compute, over all row blocks: the whole of the work.
  double TotalPairs() const {
    double total = 0.0;
    for (int32_t block = 0; block < blockCount_; ++block) {
      const int64_t firstRow = int64_t{block} * kTileSize;
      total += static_cast<double>(CompoundsIn(block)) * static_cast<double>(compoundCount_ - firstRow);
    }
    return total;
  }

 private:
  int64_t compoundCount_;
  int32_t blockCount_;
  std::vector<int64_t> firstTileOfRow_;
};

// The columns' sums: tile (R, C) adds its column distances to column block C only after tile
// (R − 1, C) has, so those sums receive the row blocks 0, 1, … in order.
class ColumnSumsInRowOrder {
 public:
  ColumnSumsInRowOrder(int32_t blockCount, const Gathered& gathered)
      : turn_(static_cast<size_t>(blockCount)), gathered_(gathered) {}

  void Add(const Tile& tile, const float* columnDistances) {
    turn_[tile.columnBlock].WaitUntilAtLeast(tile.rowBlock);
    AddTileToColumnSums(columnDistances, tile, gathered_);
    turn_[tile.columnBlock].Publish(tile.rowBlock + 1);
  }

 private:
  std::vector<Milestone> turn_;  // the row block whose turn it is, per column block
  Gathered gathered_;
};

// The rows' sums take the tiles strictly in tile order, from a ring of tiles in flight: tile t in
// place t mod ringSize, free again once the rows have taken it. Whichever thread finishes a tile
// adds every finished tile from the first not yet added.
class RowSumsInTileOrder {
 public:
  RowSumsInTileOrder(const TileSchedule& schedule, int threadCount, const Gathered& gathered)
      : schedule_(schedule),
        ringSize_(RingSize(threadCount)),
        ring_(AllocateFloats(ringSize_ * kTileFloats)),
        finishedTileAt_(static_cast<size_t>(ringSize_)),
        gathered_(gathered) {
    for (std::atomic<int64_t>& finished : finishedTileAt_) finished.store(-1);
  }

  // Where tile `number` puts its row distances, once the tile before it in that place is added.
  float* PlaceFor(int64_t number) {
    added_.WaitUntilAtLeast(number - ringSize_ + 1);
    return Place(number);
  }

  void Finish(int64_t number) {
    finishedTileAt_[number % ringSize_].store(number, std::memory_order_release);
    const std::lock_guard<std::mutex> lock(mutex_);
    int64_t next = added_.Reached();
    while (next < schedule_.TileCount() &&
           finishedTileAt_[next % ringSize_].load(std::memory_order_acquire) == next) {
      const Tile tile = schedule_.Locate(next, rowBlock_);
      AddTileToRowSums(Place(next), tile, gathered_);
      ++next;
    }
    added_.Publish(next);
  }

 private:
  float* Place(int64_t number) { return ring_.get() + (number % ringSize_) * kTileFloats; }

  const TileSchedule& schedule_;
  const int64_t ringSize_;
  hwy::AlignedFreeUniquePtr<float[]> ring_;
  std::vector<std::atomic<int64_t>> finishedTileAt_;
  Milestone added_;  // tiles added to the rows' sums
  std::mutex mutex_;
  int32_t rowBlock_ = 0;  // row block of the next tile for the rows; guarded by mutex_
  Gathered gathered_;
};

// The fraction of pairs done, told to `progress` by the thread that reports (one of them, so
// that the callback is never called from two at once) at most every 0.1 %. What the callback
// throws is kept and thrown again once the threads are done.
class PairProgress {
 public:
  PairProgress(const ProgressCallback& progress, double totalPairs) : progress_(progress), totalPairs_(totalPairs) {}

  void Add(int64_t pairs, bool reports) {
    const int64_t done = pairsDone_.fetch_add(pairs, std::memory_order_relaxed);
    if (!reports || !progress_ || failure_) return;
    if (static_cast<double>(done) / totalPairs_ < reportedFraction_ + 0.001) return;
    reportedFraction_ = std::min(static_cast<double>(done) / totalPairs_, 0.999);
    try {
      progress_(reportedFraction_);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  void ThrowAnyFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  const ProgressCallback& progress_;
  const double totalPairs_;
  std::atomic<int64_t> pairsDone_{0};
  double reportedFraction_ = 0.0;  // the reporting thread's alone
  std::exception_ptr failure_;     // the reporting thread's alone
};

// The means of the rows' sums, and their range.
DistanceProfile ProfileFromSums(const float* rowSums, int64_t n) {
  DistanceProfile profile;
  profile.distanceSum.assign(rowSums, rowSums + n);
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
  const float* const descriptorMatrix = compounds.descriptors.data();
  if (n <= 0) return {};
  const TileSchedule schedule(n);
  // A thread beyond the tiles would only hold its row block (up to 64 rows × d floats) idle: few
  // compounds with very many descriptors would take memory far beyond their table.
  threadCount = static_cast<int>(std::min<int64_t>(UsableThreadCount(threadCount), schedule.TileCount()));

  // Sums of the rows, padded to whole tiles; the padding only ever receives padding.
  hwy::AlignedFreeUniquePtr<float[]> rowSums = AllocateFloats(schedule.PaddedCount());
  std::fill(rowSums.get(), rowSums.get() + schedule.PaddedCount(), 0.0f);
  hwy::AlignedFreeUniquePtr<float[]> nearestDistance = AllocateFloats(schedule.PaddedCount());
  std::fill(nearestDistance.get(), nearestDistance.get() + schedule.PaddedCount(), kNoDistance);
  std::vector<int32_t> nearestCompound(static_cast<size_t>(schedule.PaddedCount()), -1);
  const Gathered gathered{rowSums.get(), nearestDistance.get(), nearestCompound.data()};
  // Room in the ring for every thread to run well ahead of one that is held up.
  RowSumsInTileOrder rows(schedule, threadCount, gathered);
  ColumnSumsInRowOrder columns(schedule.BlockCount(), gathered);
  PairProgress pairProgress(progress, schedule.TotalPairs());
  std::atomic<int64_t> nextTile{0};

  // Per thread: the current row block, descriptor by descriptor, and one tile's distances row
  // by row.
  const int32_t rowStride = RowBlockStride(n);
  const int64_t rowBlockFloats = std::max<int64_t>(d, 1) * rowStride;
  hwy::AlignedFreeUniquePtr<float[]> threadRowBlocks = AllocateFloats(threadCount * rowBlockFloats);
  hwy::AlignedFreeUniquePtr<float[]> threadTiles = AllocateFloats(threadCount * kTileFloats);
  EnsureThreadsCanStart(threadCount);

#ifdef _OPENMP
#pragma omp parallel num_threads(threadCount)
#endif
  {
    const int thread = ThreadNumber();
    float* const rowDescriptors = threadRowBlocks.get() + thread * rowBlockFloats;
    float* const columnDistances = threadTiles.get() + thread * kTileFloats;
    int32_t rowBlock = 0;
    int32_t transposedRowBlock = -1;
    for (;;) {
      // A tile once taken is always finished, so that no thread waits for a tile that never
      // comes; a cancelled run stops taking new ones. A tile is at most some tens of milliseconds
      // of work, even with 15,000 descriptors.
      if (IsCancelled(cancel)) break;
      const int64_t number = nextTile.fetch_add(1, std::memory_order_relaxed);
      if (number >= schedule.TileCount()) break;
      const Tile tile = schedule.Locate(number, rowBlock);
      if (transposedRowBlock != tile.rowBlock) {
        TransposeRowBlock(descriptorMatrix, d, tile.firstRow, tile.rowCount, rowStride, rowDescriptors);
        transposedRowBlock = tile.rowBlock;
      }
      float* const rowDistances = rows.PlaceFor(number);
      ComputeDistanceTile(rowDescriptors, rowStride, tile.rowCount, descriptorMatrix + tile.firstColumn * d,
                          tile.columnCount, compounds.descriptorCount, rowDistances,
                          tile.Diagonal() ? nullptr : columnDistances);
      if (!tile.Diagonal()) columns.Add(tile, columnDistances);
      rows.Finish(number);
      pairProgress.Add(tile.Pairs(), thread == 0);
    }
  }
  pairProgress.ThrowAnyFailure();
  if (IsCancelled(cancel)) throw RunCancelled();
  if (progress) progress(1.0);
  // One thread may have done every tile before the reporting thread took any, so the last report
  // can be the first: a cancel asked for during it still ends the run.
  if (IsCancelled(cancel)) throw RunCancelled();
  DistanceProfile profile = ProfileFromSums(rowSums.get(), n);
  profile.nearestDistance.assign(nearestDistance.get(), nearestDistance.get() + n);
  nearestCompound.resize(static_cast<size_t>(n));
  profile.nearestCompound = std::move(nearestCompound);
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
  const uint64_t tileBytes = uint64_t{kTileFloats} * sizeof(float);
  // The sums and the nearest compounds so far, padded to whole tiles.
  const uint64_t rowSums = blocks * kTileSize * (2 * sizeof(float) + sizeof(int32_t));
  const uint64_t bookkeeping = blocks * (sizeof(int64_t) + sizeof(Milestone));
  const uint64_t ring = static_cast<uint64_t>(RingSize(static_cast<int>(threads))) * (tileBytes + sizeof(int64_t));
  const uint64_t perThread =
      static_cast<uint64_t>(std::max<int64_t>(descriptorCount, 1)) * RowBlockStride(compoundCount) * sizeof(float) +
      tileBytes;
  return rowSums + bookkeeping + ring + threads * perThread;
}

}  // namespace zeli
