// Descriptors on a common scale, and the finding that they are not. Unscaled, the descriptors
// with the largest spread (a molecular weight in the hundreds, a complexity index in the
// millions) carry nearly all of every Euclidean distance, so the index is really theirs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "zeli/dataset/compound_table.h"

namespace zeli {

enum class Scaling {
  kNone,      // the descriptors as read: every result as without scaling, bit for bit
  kStandard,  // (x - mean) / sd, the population standard deviation (divided by n)
  kRange,     // (x - min) / (max - min)
};

// "none", "standard" or "range"; nullopt for anything else.
std::optional<Scaling> ScalingNamed(std::string_view name);
std::string_view ScalingName(Scaling scaling);

// A descriptor's mean and population variance, in double precision, summed in record order:
// mean = (sum of x) / n, variance = (sum of (x - mean)^2) / n.
struct DescriptorSpread {
  double mean = 0.0;
  double variance = 0.0;
  float smallest = 0.0f;
  float largest = 0.0f;
};

std::vector<DescriptorSpread> SpreadOfDescriptors(const CompoundsView& compounds);

// The descriptors rescaled, each value computed in double from the spread above and rounded once
// to single precision. A descriptor that is constant (sd or max - min of 0) has no scale and is
// left out, and so is one whose spread is not a finite number.
struct ScaledDescriptors {
  int32_t descriptorCount = 0;
  std::vector<float> descriptors;      // n × descriptorCount, row-major, the kept columns only
  std::vector<int64_t> keptColumns;    // the kept descriptors' places among those given
  std::vector<int64_t> leftOutColumns; // the constant ones, left out
};

// Throws std::bad_alloc when there is no room for the scaled copy. With Scaling::kNone, the copy
// is the descriptors as given and nothing is left out.
ScaledDescriptors ScaleDescriptors(const CompoundsView& compounds, Scaling scaling);

// The finding that a few descriptors carry most of the spread: when the largest variance is more
// than 100 times the smallest non-zero one, the descriptors with the largest variances, in order,
// until they hold half of the total variance (at most five named), and the share they hold.
struct VarianceConcentration {
  std::vector<int64_t> columns;  // places among the descriptors given, largest variance first
  double share = 0.0;            // of the total variance, 0 … 1
  double largestToSmallest = 0.0;
};

inline constexpr double kVarianceRatioWorthSaying = 100.0;

std::optional<VarianceConcentration> FindVarianceConcentration(const std::vector<DescriptorSpread>& spreads);

}  // namespace zeli
