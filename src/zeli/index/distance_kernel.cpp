// Distances of one tile of compound pairs, compiled once per instruction set and dispatched at run
// time (AVX-512, AVX2, SSE4, … down to plain scalar code), all giving the same bits.
//
// Every distance keeps the stage's rounding points exactly:
//   δ = single(D(i, k) − D(j, k));  s = single(s + δ²) for k = 0, 1, …;  distance = single(√s).
// The vector forms used here are equal to those bit for bit:
//   - The single-precision subtraction a − b equals single(double(a) − double(b)): double holds
//     more than 2·24 + 2 bits, so rounding first to double and then to single never differs from
//     rounding once (the same holds for +, −, ×, ÷ and √ of two single-precision values).
//   - δ² of a single-precision δ has at most 48 significant bits and is exact in double, so the
//     fused multiply-add s + δ·δ in double rounds exactly once, like s + δ² with δ² computed
//     first; where no fused form exists, the separate product is exact and the sum rounds once.
//   - The square root of the single-precision s in single precision equals single(√s) in double.
// The sum of squares goes back to single precision after every term; nothing is reordered.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "zeli/index/distance_kernel.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include <algorithm>
#include <cstdint>

#include "hwy/highway.h"
#include "zeli/index/distance_kernel.h"

HWY_BEFORE_NAMESPACE();
namespace zeli {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// single(x) for every lane: to nearest, ties to even, beyond the single-precision range to ±∞.
template <class DD, class DF>
HWY_INLINE hn::Vec<DF> RoundToSingle(DD dd, DF df, hn::Vec<DD> wide) {
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
  // The emulated conversion clamps to the largest finite value, but a sum of squares that
  // overflows must become infinite; the language's own conversion does that.
  HWY_ALIGN double wideLanes[hn::MaxLanes(dd)];
  HWY_ALIGN float narrowLanes[hn::MaxLanes(df)];
  hn::Store(wide, dd, wideLanes);
  for (size_t lane = 0; lane < hn::Lanes(dd); ++lane) narrowLanes[lane] = static_cast<float>(wideLanes[lane]);
  return hn::Load(df, narrowLanes);
#else
  (void)dd;
  return hn::DemoteTo(df, wide);
#endif
}

// s = single(s + (single(a − b))²), with s held in double but always a single-precision value.
template <class DD, class DF>
HWY_INLINE void AddSquaredDifference(DD dd, DF df, hn::Vec<DF> a, hn::Vec<DF> b, hn::Vec<DD>& sum) {
  const hn::Vec<DD> difference = hn::PromoteTo(dd, hn::Sub(a, b));
  sum = hn::PromoteTo(dd, RoundToSingle(dd, df, hn::MulAdd(difference, difference, sum)));
}

// Lanes run over rows; each step works on two vectors of rows and four columns, eight
// independent sums, enough to keep the conversion units busy while each sum waits for its
// previous term (the sum over the descriptors is one serial chain per pair).
void ComputeDistanceTileSimd(const float* rowDescriptors, int32_t rowStride, int32_t rowCount,
                             const float* columnDescriptors, int32_t columnCount, int32_t descriptorCount,
                             float* rowDistances, float* columnDistances) {
  const hn::ScalableTag<double> dd;
  const hn::Rebind<float, decltype(dd)> df;
  using VD = hn::Vec<decltype(dd)>;
  using VF = hn::Vec<decltype(df)>;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(dd));
  const int64_t d = descriptorCount;

  for (int32_t firstRow = 0; firstRow < rowCount; firstRow += 2 * lanes) {
    const float* rows0 = rowDescriptors + firstRow;
    const float* rows1 = rows0 + lanes;
    for (int32_t firstColumn = 0; firstColumn < columnCount; firstColumn += kColumnGroup) {
      // Columns past the end of the block repeat its last column; their distances land in padding.
      const float* column0 = columnDescriptors + std::min(firstColumn + 0, columnCount - 1) * d;
      const float* column1 = columnDescriptors + std::min(firstColumn + 1, columnCount - 1) * d;
      const float* column2 = columnDescriptors + std::min(firstColumn + 2, columnCount - 1) * d;
      const float* column3 = columnDescriptors + std::min(firstColumn + 3, columnCount - 1) * d;
      VD sum00 = hn::Zero(dd), sum01 = hn::Zero(dd), sum10 = hn::Zero(dd), sum11 = hn::Zero(dd);
      VD sum20 = hn::Zero(dd), sum21 = hn::Zero(dd), sum30 = hn::Zero(dd), sum31 = hn::Zero(dd);
      for (int64_t k = 0; k < d; ++k) {
        const VF row0 = hn::LoadU(df, rows0 + k * rowStride);
        const VF row1 = hn::LoadU(df, rows1 + k * rowStride);
        VF column = hn::Set(df, column0[k]);
        AddSquaredDifference(dd, df, row0, column, sum00);
        AddSquaredDifference(dd, df, row1, column, sum01);
        column = hn::Set(df, column1[k]);
        AddSquaredDifference(dd, df, row0, column, sum10);
        AddSquaredDifference(dd, df, row1, column, sum11);
        column = hn::Set(df, column2[k]);
        AddSquaredDifference(dd, df, row0, column, sum20);
        AddSquaredDifference(dd, df, row1, column, sum21);
        column = hn::Set(df, column3[k]);
        AddSquaredDifference(dd, df, row0, column, sum30);
        AddSquaredDifference(dd, df, row1, column, sum31);
      }
      const VF distance00 = hn::Sqrt(RoundToSingle(dd, df, sum00));
      const VF distance01 = hn::Sqrt(RoundToSingle(dd, df, sum01));
      const VF distance10 = hn::Sqrt(RoundToSingle(dd, df, sum10));
      const VF distance11 = hn::Sqrt(RoundToSingle(dd, df, sum11));
      const VF distance20 = hn::Sqrt(RoundToSingle(dd, df, sum20));
      const VF distance21 = hn::Sqrt(RoundToSingle(dd, df, sum21));
      const VF distance30 = hn::Sqrt(RoundToSingle(dd, df, sum30));
      const VF distance31 = hn::Sqrt(RoundToSingle(dd, df, sum31));

      float* byColumn = rowDistances + int64_t{firstColumn} * kTileSize + firstRow;
      hn::StoreU(distance00, df, byColumn);
      hn::StoreU(distance01, df, byColumn + lanes);
      hn::StoreU(distance10, df, byColumn + kTileSize);
      hn::StoreU(distance11, df, byColumn + kTileSize + lanes);
      hn::StoreU(distance20, df, byColumn + 2 * kTileSize);
      hn::StoreU(distance21, df, byColumn + 2 * kTileSize + lanes);
      hn::StoreU(distance30, df, byColumn + 3 * kTileSize);
      hn::StoreU(distance31, df, byColumn + 3 * kTileSize + lanes);
      if (columnDistances != nullptr) {
        // Interleaving puts each row's distances to the four columns side by side.
        float* byRow = columnDistances + int64_t{firstColumn} * kTileSize + int64_t{firstRow} * kColumnGroup;
        hn::StoreInterleaved4(distance00, distance10, distance20, distance30, df, byRow);
        hn::StoreInterleaved4(distance01, distance11, distance21, distance31, df, byRow + kColumnGroup * lanes);
      }
    }
  }
}

int64_t DistanceKernelTargetSimd() { return HWY_TARGET; }

// Two vectors of rows, as ComputeDistanceTileSimd steps.
int32_t DistanceKernelRowStepSimd() { return 2 * static_cast<int32_t>(hn::Lanes(hn::ScalableTag<double>())); }

}  // namespace HWY_NAMESPACE
}  // namespace zeli
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zeli {

HWY_EXPORT(ComputeDistanceTileSimd);
HWY_EXPORT(DistanceKernelTargetSimd);
HWY_EXPORT(DistanceKernelRowStepSimd);

void ComputeDistanceTile(const float* rowDescriptors, int32_t rowStride, int32_t rowCount,
                         const float* columnDescriptors, int32_t columnCount, int32_t descriptorCount,
                         float* rowDistances, float* columnDistances) {
  HWY_DYNAMIC_DISPATCH(ComputeDistanceTileSimd)
  (rowDescriptors, rowStride, rowCount, columnDescriptors, columnCount, descriptorCount, rowDistances,
   columnDistances);
}

int32_t DistanceKernelRowStep() { return HWY_DYNAMIC_DISPATCH(DistanceKernelRowStepSimd)(); }

int64_t DistanceKernelTarget() { return HWY_DYNAMIC_DISPATCH(DistanceKernelTargetSimd)(); }

}  // namespace zeli
#endif  // HWY_ONCE
