// The command line's --format json: one object with the data set, the options' columns and a row
// per threshold; with one threshold also a row per compound.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zeli/zeli.h"

namespace zeli {

// Appends `value` as a JSON string: escaped by the JSON library (bytes that are not UTF-8
// replaced), and C1 controls besides, which drive terminals as C0 controls do.
void AppendJsonString(std::string& out, std::string_view value);

// The thresholds' rows, their permutation tests (one per row when permutations were asked for, else
// none) and the settings of the run that made them.
struct ThresholdsRun {
  std::span<const SweepRow> rows;
  std::span<const ThresholdTests> tests;
  Scaling scaling = Scaling::kNone;
  Significance significance;
};

// Numbers are the values in shortest round-trip form (single precision, or double for the chance
// levels and p-values), NaN and infinities null.
// `compounds` is given with a single threshold: the result at that threshold.
// The layout says which columns were used and why, and how the file was written.
std::string FormatJson(const std::string& fileName, const Analysis& analysis, const ThresholdsRun& run,
                       const std::optional<Result>& compounds);

}  // namespace zeli
