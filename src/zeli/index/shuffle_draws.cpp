// The shuffle's draws compiled once per instruction set and dispatched at run time, all giving
// the same numbers: every step is exact integer arithmetic modulo 2^64 (SplitMix64's own), and the
// remainder is taken as the plain code takes it, by the reciprocal's high product and two
// corrections. Draw i is SplitMix64's output for the state seed + (i + 1) * 0x9E3779B97F4A7C15, so
// any lane can compute its own draw without the ones before it.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "zeli/index/shuffle_draws.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include <cstdint>
#include <span>

#include "hwy/highway.h"
#include "zeli/index/chance_level.h"
#include "zeli/index/shuffle_draws.h"

HWY_BEFORE_NAMESPACE();
namespace zeli {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

constexpr uint64_t kGolden = SplitMix64::kIncrement;

// Draws [first, count) one at a time; false at a draw below 2^32.
inline bool DrawOneByOne(uint64_t seed, const uint64_t* reciprocals, uint64_t* swapWith, size_t first, size_t count) {
  const uint64_t n = count + 1;
  SplitMix64 generator(seed + first * kGolden);
  for (size_t i = first; i < count; ++i) {
    const uint64_t draw = generator.Next();
    if ((draw >> 32) == 0) return false;
    swapWith[i] = RemainderByReciprocal(draw, n - i, reciprocals[i]);
  }
  return true;
}

#if HWY_TARGET != HWY_SCALAR
// The high 64 bits of a * b in every lane, from four products of 32-bit halves (no instruction
// set multiplies 64 by 64 bits into 128 in vectors). None of the sums overflows:
// (2^32 - 1)^2 + 2 (2^32 - 1) < 2^64.
template <class D>
HWY_INLINE hn::Vec<D> MulHigh64(D d, hn::Vec<D> a, hn::Vec<D> b) {
  const hn::RepartitionToNarrow<D> d32;
  const hn::Vec<D> aHigh = hn::ShiftRight<32>(a);
  const hn::Vec<D> bHigh = hn::ShiftRight<32>(b);
  const hn::Vec<D> lowLow = hn::MulEven(hn::BitCast(d32, a), hn::BitCast(d32, b));
  const hn::Vec<D> highLow = hn::MulEven(hn::BitCast(d32, aHigh), hn::BitCast(d32, b));
  const hn::Vec<D> lowHigh = hn::MulEven(hn::BitCast(d32, a), hn::BitCast(d32, bHigh));
  const hn::Vec<D> highHigh = hn::MulEven(hn::BitCast(d32, aHigh), hn::BitCast(d32, bHigh));
  const hn::Vec<D> lowMask = hn::Set(d, 0xFFFFFFFFULL);
  const hn::Vec<D> middle = hn::Add(highLow, hn::ShiftRight<32>(lowLow));
  const hn::Vec<D> cross = hn::Add(hn::And(middle, lowMask), lowHigh);
  return hn::Add(hn::Add(highHigh, hn::ShiftRight<32>(middle)), hn::ShiftRight<32>(cross));
}

// remainder - bound where remainder >= bound. The remainder is below 3 bound < 2^34 here, so
// the signed comparison of 64-bit lanes, which every instruction set has, decides it.
template <class D>
HWY_INLINE hn::Vec<D> LessOnceIfAtLeast(D d, hn::Vec<D> remainder, hn::Vec<D> bound) {
  const hn::RebindToSigned<D> di;
  const auto atLeast = hn::Not(hn::Lt(hn::BitCast(di, remainder), hn::BitCast(di, bound)));
  return hn::IfThenElse(hn::RebindMask(d, atLeast), hn::Sub(remainder, bound), remainder);
}
#endif

bool DrawSwapPlacesSimd(uint64_t seed, const uint64_t* reciprocals, uint64_t* swapWith, size_t count) {
  size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint64_t> d;
  const size_t lanes = hn::Lanes(d);
  const hn::Vec<decltype(d)> step = hn::Set(d, kGolden * lanes);
  const hn::Vec<decltype(d)> zero = hn::Zero(d);
  // Lane j of the first vector: draw j, whose state is seed + (j + 1) * golden, bound n - j.
  hn::Vec<decltype(d)> state = hn::Add(hn::Set(d, seed + kGolden), hn::Mul(hn::Iota(d, 0), hn::Set(d, kGolden)));
  hn::Vec<decltype(d)> bound = hn::Sub(hn::Set(d, count + 1), hn::Iota(d, 0));
  const hn::Vec<decltype(d)> boundStep = hn::Set(d, lanes);
  for (; i + lanes <= count; i += lanes) {
    // SplitMix64::Next's mix, lane by lane.
    hn::Vec<decltype(d)> z = state;
    z = hn::Mul(hn::Xor(z, hn::ShiftRight<30>(z)), hn::Set(d, 0xBF58476D1CE4E5B9ULL));
    z = hn::Mul(hn::Xor(z, hn::ShiftRight<27>(z)), hn::Set(d, 0x94D049BB133111EBULL));
    const hn::Vec<decltype(d)> draw = hn::Xor(z, hn::ShiftRight<31>(z));
    if (!hn::AllFalse(d, hn::Eq(hn::ShiftRight<32>(draw), zero))) return false;
    const hn::Vec<decltype(d)> quotient = MulHigh64(d, draw, hn::LoadU(d, reciprocals + i));
    hn::Vec<decltype(d)> remainder = hn::Sub(draw, hn::Mul(quotient, bound));
    remainder = LessOnceIfAtLeast(d, remainder, bound);
    remainder = LessOnceIfAtLeast(d, remainder, bound);
    hn::StoreU(remainder, d, swapWith + i);
    state = hn::Add(state, step);
    bound = hn::Sub(bound, boundStep);
  }
#endif
  return DrawOneByOne(seed, reciprocals, swapWith, i, count);
}

}  // namespace HWY_NAMESPACE
}  // namespace zeli
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zeli {

HWY_EXPORT(DrawSwapPlacesSimd);

bool DrawSwapPlaces(uint64_t generatorSeed, std::span<const uint64_t> reciprocals, std::span<uint64_t> swapWith) {
  if (reciprocals.size() < swapWith.size()) return false;
  return HWY_DYNAMIC_DISPATCH(DrawSwapPlacesSimd)(generatorSeed, reciprocals.data(), swapWith.data(), swapWith.size());
}

}  // namespace zeli
#endif  // HWY_ONCE
