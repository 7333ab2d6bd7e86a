// The inner loop of the distance stage: the distances of one tile of compound pairs, with the
// widest vectors the processor offers (chosen at run time).
#pragma once

#include <cstdint>

namespace zeli {

// Compounds per side of a tile. A multiple of every vector width in use, so that row chunks
// never straddle a tile edge; columns come in groups of four.
inline constexpr int32_t kTileSize = 64;
inline constexpr int32_t kColumnGroup = 4;

// Computes distance(i, j) for the rows i of a row block and the columns j of a column block.
//
// rowDescriptors: the row block, descriptor by descriptor: descriptor k of row i at
//   [k * rowStride + i]; rows from `rowCount` to `rowStride` hold finite padding.
// rowStride: a multiple of DistanceKernelRowStep() (kTileSize always is), at least `rowCount`.
// rowCount: rows in the block, 1 … kTileSize.
// columnDescriptors: the column block's first descriptor row; rows follow `descriptorCount`
//   apart.
// columnCount: columns in the block, 1 … kTileSize.
// rowDistances: receives distance(i, j) at [j * kTileSize + i], for every row of the tile
//   (padding included) and the columns rounded up to a multiple of four.
// columnDistances: when not null, also receives distance(i, j) at
//   [(j / 4) * 4 * kTileSize + i * 4 + j % 4]: each row's distances to a group of four columns
//   side by side.
void ComputeDistanceTile(const float* rowDescriptors, int32_t rowStride, int32_t rowCount,
                         const float* columnDescriptors, int32_t columnCount, int32_t descriptorCount,
                         float* rowDistances, float* columnDistances);

// Rows the kernel takes in one step with the instruction set it runs with now: a row block
// narrower than kTileSize is padded to a multiple of it.
int32_t DistanceKernelRowStep();

// The instruction set that ComputeDistanceTile runs with now (a Highway target bit), so that
// tests can tell that forcing a target took effect.
int64_t DistanceKernelTarget();

}  // namespace zeli
