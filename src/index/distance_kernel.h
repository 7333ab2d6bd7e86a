// The inner loop of the distance stage: the distances of one tile of compound pairs, computed
// with the widest vectors the processor offers (chosen at run time).
#pragma once

#include <cstdint>

namespace zeli {

// Compounds per side of a tile. A multiple of every vector width in use, so that column chunks
// never straddle a tile edge; rows come in groups of four.
inline constexpr int32_t kTileSize = 64;
inline constexpr int32_t kRowGroup = 4;

// Computes distance(i, j) for the rows i of a row block and the columns j of a column block.
//
// rowDescriptors: the block's first descriptor row; rows follow `descriptorCount` apart.
// rowCount: rows in the block, 1 … kTileSize.
// columnDescriptors: the column block, descriptor by descriptor: descriptor k of column j at
//   [k * kTileSize + j]; columns from `columnCount` to kTileSize hold finite padding.
// rowDistances: receives distance(i, j) at [(i / 4) * groupStride + j * 4 + i % 4], row
//   groups padded to four rows.
// columnSums: when not null, distance(i, j) is added to columnSums[j] for i = 0, 1, … in
//   increasing order, each sum rounded to single precision; entries up to the next multiple of
//   the vector width past `columnCount` may receive padding.
void ComputeDistanceTile(const float* rowDescriptors, int32_t rowCount, const float* columnDescriptors,
                         int32_t columnCount, int32_t descriptorCount, float* rowDistances,
                         int64_t groupStride, float* columnSums);

// The instruction set that ComputeDistanceTile runs with now (a Highway target bit), so that
// tests can tell that forcing a target took effect.
int64_t DistanceKernelTarget();

}  // namespace zeli
