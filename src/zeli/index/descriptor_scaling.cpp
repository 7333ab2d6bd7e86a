/*
 * Measures each descriptor's spread over the compounds, rescales the table by it, and reports when
 * a few descriptors hold much of the variance. ScaleDescriptors turns each spread into an offset
 * and a divisor, drops the columns whose scale is unusable, and writes the rest row by row. The
 * column lists in its result tie the narrower table back to the original descriptor numbers.
 * FindVarianceConcentration works from spreads its caller supplies and changes no data.
 */
#include "zeli/index/descriptor_scaling.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zeli {

// Matching is exact and case-sensitive; an unknown name gives nullopt, which stays distinct from
// the valid choice "none".
std::optional<Scaling> ScalingNamed(std::string_view name) {
  if (name == "none") return Scaling::kNone;
  if (name == "standard") return Scaling::kStandard;
  if (name == "range") return Scaling::kRange;
  return std::nullopt;
}

std::string_view ScalingName(Scaling scaling) {
  switch (scaling) {
    case Scaling::kStandard:
      return "standard";
    case Scaling::kRange:
      return "range";
    case Scaling::kNone:
      break;
  }
  return "none";
}

std::vector<DescriptorSpread> SpreadOfDescriptors(const CompoundsView& compounds) {
  const int64_t n = compounds.compoundCount, d = compounds.descriptorCount;
  std::vector<DescriptorSpread> spreads(static_cast<size_t>(d));
  // Without compounds there is no first row to seed the extremes from, and the means would be 0/0.
  if (n == 0) return spreads;
  for (int64_t k = 0; k < d; ++k) {
    DescriptorSpread& spread = spreads[static_cast<size_t>(k)];
    spread.smallest = spread.largest = compounds.descriptors[static_cast<size_t>(k)];
  }
  // Row by row, as the table lies in memory; each descriptor's sums still run in record order.
  for (int64_t row = 0; row < n; ++row) {
    const std::span<const float> values = compounds.DescriptorRow(row);
    for (int64_t k = 0; k < d; ++k) {
      DescriptorSpread& spread = spreads[static_cast<size_t>(k)];
      const float value = values[static_cast<size_t>(k)];
      // Holds the running sum until the division by n below; the second pass needs the finished
      // mean.
      spread.mean += double{value};
      spread.smallest = std::min(spread.smallest, value);
      spread.largest = std::max(spread.largest, value);
    }
  }
  for (DescriptorSpread& spread : spreads) spread.mean /= static_cast<double>(n);
  for (int64_t row = 0; row < n; ++row) {
    const std::span<const float> values = compounds.DescriptorRow(row);
    for (int64_t k = 0; k < d; ++k) {
      DescriptorSpread& spread = spreads[static_cast<size_t>(k)];
      const double deviation = double{values[static_cast<size_t>(k)]} - spread.mean;
      spread.variance += deviation * deviation;
    }
  }
  // Divides by n, not n − 1: the values 1 and 3 have mean 2 and variance (1 + 1) / 2 = 1.
  for (DescriptorSpread& spread : spreads) spread.variance /= static_cast<double>(n);
  return spreads;
}

namespace {

// The value a descriptor's scale subtracts and the one it divides by; a divisor that is 0 or not
// a finite number leaves the descriptor out.
struct Scale {
  double offset = 0.0;
  double divisor = 1.0;
};

Scale ScaleOf(const DescriptorSpread& spread, Scaling scaling) {
  switch (scaling) {
    case Scaling::kStandard:
      return {spread.mean, std::sqrt(spread.variance)};
    case Scaling::kRange:
      // Widening before subtracting keeps the range finite even where the difference of two floats
      // would overflow single precision.
      return {double{spread.smallest}, double{spread.largest} - double{spread.smallest}};
    case Scaling::kNone:
      break;
  }
  return {};
}

bool Usable(const Scale& scale) { return std::isfinite(scale.offset) && std::isfinite(scale.divisor) && scale.divisor > 0.0; }

}  // namespace

ScaledDescriptors ScaleDescriptors(const CompoundsView& compounds, Scaling scaling) {
  const int64_t n = compounds.compoundCount, d = compounds.descriptorCount;
  ScaledDescriptors scaled;
  // Copies the values unchanged and keeps every column, even a constant one, since no divisor has
  // to be usable.
  if (scaling == Scaling::kNone) {
    scaled.descriptorCount = compounds.descriptorCount;
    scaled.descriptors.assign(compounds.descriptors.begin(), compounds.descriptors.end());
    scaled.keptColumns.resize(static_cast<size_t>(d));
    std::iota(scaled.keptColumns.begin(), scaled.keptColumns.end(), int64_t{0});
    return scaled;
  }
  const std::vector<DescriptorSpread> spreads = SpreadOfDescriptors(compounds);
  // Runs parallel to keptColumns: entry `kept` in both belongs to the same output column.
  std::vector<Scale> scales;
  for (int64_t k = 0; k < d; ++k) {
    const Scale scale = ScaleOf(spreads[static_cast<size_t>(k)], scaling);
    if (Usable(scale)) {
      scaled.keptColumns.push_back(k);
      scales.push_back(scale);
    } else {
      scaled.leftOutColumns.push_back(k);
    }
  }
  scaled.descriptorCount = static_cast<int32_t>(scaled.keptColumns.size());
  scaled.descriptors.resize(static_cast<size_t>(n) * scaled.keptColumns.size());
  float* out = scaled.descriptors.data();
  for (int64_t row = 0; row < n; ++row) {
    const std::span<const float> values = compounds.DescriptorRow(row);
    for (size_t kept = 0; kept < scales.size(); ++kept) {
      // The arithmetic runs in double and is narrowed once at the end. With range scaling,
      // smallest 2 and largest 6 turn 3 into (3 − 2) / 4 = 0.25.
      const double value = values[static_cast<size_t>(scaled.keptColumns[kept])];
      *out++ = static_cast<float>((value - scales[kept].offset) / scales[kept].divisor);
    }
  }
  return scaled;
}

std::optional<VarianceConcentration> FindVarianceConcentration(const std::vector<DescriptorSpread>& spreads) {
  std::vector<int64_t> order;
  double total = 0.0, smallest = 0.0, largest = 0.0;
  for (size_t k = 0; k < spreads.size(); ++k) {
    const double variance = spreads[k].variance;
    // A zero variance would make the ratio below meaningless, and a NaN or infinite one would
    // spoil the total.
    if (!std::isfinite(variance) || variance <= 0.0) continue;
    order.push_back(static_cast<int64_t>(k));
    total += variance;
    // The first accepted variance seeds the minimum, which would otherwise stay at its initial 0.
    smallest = order.size() == 1 ? variance : std::min(smallest, variance);
    largest = std::max(largest, variance);
  }
  if (order.size() < 2 || largest <= kVarianceRatioWorthSaying * smallest) return std::nullopt;
  // Largest variance first; equal variances in the descriptors' order.
  std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
    return spreads[static_cast<size_t>(a)].variance > spreads[static_cast<size_t>(b)].variance;
  });
  VarianceConcentration concentration;
  concentration.largestToSmallest = largest / smallest;
  double held = 0.0;
  for (const int64_t column : order) {
    // Tested before each addition, so the column that crosses half is included: variances 40, 35,
    // 24 and 1 give two columns and a share of 0.75. The cap of five can end the list below half.
    if (held >= 0.5 * total || concentration.columns.size() == 5) break;
    concentration.columns.push_back(column);
    held += spreads[static_cast<size_t>(column)].variance;
  }
  concentration.share = held / total;
  return concentration;
}

}  // namespace zeli
