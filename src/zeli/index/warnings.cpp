#include "zeli/index/warnings.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <functional>
#include <utility>

#include "zeli/base/number_text.h"
#include "zeli/base/visible_text.h"
#include "zeli/dataset/finding.h"

namespace zeli {

namespace {

struct ActivityRange {
  float lowest = 0.0f;
  float highest = 0.0f;
  int64_t numbers = 0;     // activities that are not NaN
  int64_t notNumbers = 0;  // NaN activities
};

ActivityRange RangeOf(std::span<const float> activities) {
  ActivityRange range;
  for (const float a : activities) {
    if (std::isnan(a)) {
      ++range.notNumbers;
      continue;
    }
    if (range.numbers == 0 || a < range.lowest) range.lowest = a;
    if (range.numbers == 0 || a > range.highest) range.highest = a;
    ++range.numbers;
  }
  return range;
}

// "(4.2 to 8.9)", or "(6.5)" when they are all one value.
std::string RangeText(const ActivityRange& range) {
  std::string text = "(";
  text += ShortestText(range.lowest);
  if (range.lowest != range.highest) text += " to " + ShortestText(range.highest);
  return text + ")";
}

constexpr const char* kNotANumber = ", so the index is not a number";

std::string EmptyHigh(const ActivityRange& range, float threshold) {
  std::string text = "class H is empty at threshold " + ShortestText(threshold) + ": ";
  if (std::isnan(threshold)) {
    text += "no activity is at or above a threshold that is not a number";
  } else if (range.numbers == 0) {
    text += "no activity is a number";
  } else {
    text += "every activity " + RangeText(range) + " is below it";
    if (range.notNumbers > 0) {
      text += ", and " + std::to_string(range.notNumbers) + (range.notNumbers == 1 ? " is" : " are") +
              " not a number";
    }
  }
  return text + kNotANumber;
}

std::string SingleCompound(char label, float threshold) {
  return std::string("class ") + label + " holds a single compound at threshold " + ShortestText(threshold) +
         ": its half of the index rests on that one compound's pairing";
}

// A finding lists this many names at most, each cut to this many bytes: enough to find them in
// the file, short enough to stay one readable line.
constexpr size_t kNamesShown = 5;
constexpr size_t kNameBytes = 64;

std::string CountOf(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// ", and 7 more" after the first `shown` of `total` items, else nothing.
std::string RestOf(size_t shown, size_t total) {
  return total > shown ? ", and " + std::to_string(total - shown) + " more" : std::string();
}

// "3", "3 and 7", "2, 5 and 9", "2, 5, 9, 11, 12 and 4 more": 1-based positions.
std::string PositionList(const std::vector<int64_t>& positions) {
  const size_t shown = std::min(positions.size(), kNamesShown);
  std::string text;
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) text += (i + 1 == shown && shown == positions.size()) ? " and " : ", ";
    text += std::to_string(positions[i]);
  }
  if (positions.size() > shown) text += " and " + std::to_string(positions.size() - shown) + " more";
  return text;
}

// Names that occur more than once, in the order they first occur, with where each occurs.
// `names` is any list of texts: ids as strings, a header's names as a TextList. Names are found
// by sorting a 32-bit hash of each beside its place, 8 bytes a name, rather than in a map of
// names: a header of millions of columns would take more than a hundred bytes a name there.
// Equal hashes are then told apart by the names themselves.
template <typename Names>
std::vector<std::pair<std::string_view, std::vector<int64_t>>> RepeatedNames(const Names& names) {
  struct Place {
    uint32_t hash;
    uint32_t index;  // a data set's columns and compounds are counted in 32 bits
    auto operator<=>(const Place&) const = default;
  };
  std::vector<Place> places;
  places.reserve(names.size());
  uint32_t index = 0;
  for (const std::string_view name : names) {
    places.push_back({static_cast<uint32_t>(std::hash<std::string_view>{}(name)), index++});
  }
  std::sort(places.begin(), places.end());
  std::vector<std::pair<std::string_view, std::vector<int64_t>>> repeated;
  std::vector<uint32_t> sameHash;
  for (size_t first = 0; first < places.size();) {
    size_t end = first + 1;
    while (end < places.size() && places[end].hash == places[first].hash) ++end;
    if (end - first >= 2) {
      // In place order; each pass takes the first place left and every place of the same name.
      sameHash.clear();
      for (size_t i = first; i < end; ++i) sameHash.push_back(places[i].index);
      while (sameHash.size() >= 2) {
        const std::string_view name = names[sameHash.front()];
        std::vector<int64_t> positions;
        std::erase_if(sameHash, [&](uint32_t at) {
          if (names[at] != name) return false;
          positions.push_back(int64_t{at} + 1);
          return true;
        });
        if (positions.size() >= 2) repeated.push_back({name, std::move(positions)});
      }
    }
    first = end;
  }
  std::sort(repeated.begin(), repeated.end(),
            [](const auto& a, const auto& b) { return a.second.front() < b.second.front(); });
  return repeated;
}

// Bit for bit, as the file's text was read; a NaN is never the same as anything. Compared with
// memcmp rather than std::bit_cast, which the WebAssembly build's standard library lacks.
bool SameBits(float a, float b) { return !std::isnan(a) && std::memcmp(&a, &b, sizeof a) == 0; }

// The descriptor columns for which `matches(row, column, value)` holds in every compound. The
// rows are read in their order in memory, and the search stops once no column is left, which
// for most descriptors is at the first or second compound.
template <typename Matches>
std::vector<int32_t> ColumnsMatchingInEveryRow(const CompoundsView& compounds, Matches matches) {
  std::vector<int32_t> columns;
  if (compounds.compoundCount == 0) return columns;
  for (int32_t column = 0; column < compounds.descriptorCount; ++column) columns.push_back(column);
  for (int64_t row = 0; row < compounds.compoundCount && !columns.empty(); ++row) {
    const std::span<const float> values = compounds.DescriptorRow(row);
    std::erase_if(columns,
                  [&](int32_t column) { return !matches(row, column, values[static_cast<size_t>(column)]); });
  }
  return columns;
}

void RequireOneNamePerDescriptor(const CompoundsView& compounds, size_t names) {
  if (names != static_cast<size_t>(compounds.descriptorCount)) {
    throw std::invalid_argument("the descriptor names are " + std::to_string(names) + " but the compounds have " +
                                std::to_string(compounds.descriptorCount) + " descriptors");
  }
}

}  // namespace

std::vector<std::string> ClassWarnings(std::span<const float> activities, const ActivityClasses& classes,
                                       float activityThreshold) {
  std::vector<std::string> warnings;
  if (activities.empty()) {
    warnings.push_back(std::string("there are no compounds: both classes are empty") + kNotANumber);
    return warnings;
  }
  const ActivityRange range = RangeOf(activities);
  if (classes.activeCount == 0.0f) warnings.push_back(EmptyHigh(range, activityThreshold));
  if (classes.lessActiveCount == 0.0f) {
    // Only numbers reach H, so every activity is one here.
    warnings.push_back("class L is empty at threshold " + ShortestText(activityThreshold) + ": every activity " +
                       RangeText(range) + " is at or above it" + kNotANumber);
  }
  if (classes.activeCount == 1.0f) warnings.push_back(SingleCompound('H', activityThreshold));
  if (classes.lessActiveCount == 1.0f) warnings.push_back(SingleCompound('L', activityThreshold));
  return warnings;
}

// Ids are whole numbers, all different, and soon beyond 20, the top of any p-scale (pIC50 and
// pKi stay well below 15). Whole p-values such as 5, 6, 7, 8 stay below it, and measured ones
// repeat or have decimals.
namespace {

// Whole numbers, all distinct, beyond any p-scale: compound numbers rather than activities.
bool LookLikeIds(const std::vector<float>& sorted, float aboveAnyPScale) {
  for (const float a : sorted) {
    if (!std::isfinite(a) || std::trunc(a) != a) return false;
  }
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() && sorted.back() > aboveAnyPScale;
}

// All positive, and above any p-scale or spread over more than three orders of magnitude: an
// IC50 in nM, say, where the classes need its negative logarithm.
bool LookLikeConcentrations(const std::vector<float>& sorted, float aboveAnyPScale) {
  constexpr double kOrdersOfMagnitude = 1000.0;
  const float smallest = sorted.front(), largest = sorted.back();
  if (!(smallest > 0.0f) || !std::isfinite(largest)) return false;
  return largest > aboveAnyPScale || static_cast<double>(largest) / smallest > kOrdersOfMagnitude;
}

}  // namespace

std::vector<std::string> ActivityWarnings(std::span<const float> activities) {
  constexpr size_t kFewestToJudge = 3;
  constexpr float kAboveAnyPScale = 20.0f;
  if (activities.size() < kFewestToJudge) return {};
  std::vector<float> sorted(activities.begin(), activities.end());
  std::sort(sorted.begin(), sorted.end());
  if (std::any_of(sorted.begin(), sorted.end(), [](float a) { return std::isnan(a); })) return {};
  if (LookLikeIds(sorted, kAboveAnyPScale)) {
    return {"the activities look like ids: whole numbers, all distinct, up to " + ShortestText(sorted.back()) +
            "; is the activity column the right one?"};
  }
  if (LookLikeConcentrations(sorted, kAboveAnyPScale)) {
    return {"the activities look like concentrations, not p-values: all positive, from " + ShortestText(sorted.front()) +
            " to " + ShortestText(sorted.back()) + "; a p-value is -log10 of the molar concentration (an IC50 of "
            "100 nM is a pIC50 of 7), and the classes split p-values"};
  }
  return {};
}

std::vector<Finding> DuplicateIdFindings(std::span<const std::string> ids) {
  const auto repeated = RepeatedNames(ids);
  if (repeated.empty()) return {};
  std::string text = CountOf(repeated.size(), "id occurs", "ids occur") + " more than once: ";
  const size_t shown = std::min(repeated.size(), kNamesShown);
  for (size_t i = 0; i < shown; ++i) {
    const auto& [id, rows] = repeated[i];
    if (i > 0) text += ", ";
    text += QuoteVisible(id, kNameBytes);
    if (rows.size() > 2) text += " (" + std::to_string(rows.size()) + " times)";
  }
  text += RestOf(shown, repeated.size()) + "; the report can't tell those compounds or their pairs apart";
  return {{std::move(text), {}}};
}

std::vector<Finding> DuplicateColumnNameFindings(const TextList& headerNames) {
  const auto repeated = RepeatedNames(headerNames);
  if (repeated.empty()) return {};
  std::string text = CountOf(repeated.size(), "column name occurs", "column names occur") + " more than once: ";
  const size_t shown = std::min(repeated.size(), kNamesShown);
  for (size_t i = 0; i < shown; ++i) {
    const auto& [name, positions] = repeated[i];
    if (i > 0) text += ", ";
    text += QuoteVisible(name, kNameBytes) + " (columns " + PositionList(positions) + ")";
  }
  text += RestOf(shown, repeated.size()) + "; such a column can be chosen by its position only";
  return {{std::move(text), {}}};
}

std::vector<Finding> ActivityAmongDescriptorsFindings(const CompoundsView& compounds,
                                                      const TextList& descriptorNames,
                                                      std::span<const int64_t> descriptorColumns) {
  RequireOneNamePerDescriptor(compounds, descriptorNames.size());
  RequireOneNamePerDescriptor(compounds, descriptorColumns.size());
  // One compound's descriptor may equal its activity by chance.
  if (compounds.compoundCount < 2) return {};
  std::vector<Finding> findings;
  const auto isTheActivity = [&](int64_t row, int32_t, float value) {
    return SameBits(value, compounds.Activity(row));
  };
  for (const int32_t descriptor : ColumnsMatchingInEveryRow(compounds, isTheActivity)) {
    const std::string_view name = descriptorNames[static_cast<size_t>(descriptor)];
    const int64_t column = descriptorColumns[static_cast<size_t>(descriptor)];
    findings.push_back({"descriptor " + QuoteVisible(name, kNameBytes) + " (column " + std::to_string(column + 1) +
                            ") equals the activity in every compound: the activity is among the descriptors",
                        {Remedy{.setting = Setting::kExclude, .column = column, .columnName = std::string(name),
                                .effect = "leaves it out"}}});
  }
  return findings;
}

std::vector<Finding> ConstantDescriptorFindings(const CompoundsView& compounds,
                                                const TextList& descriptorNames) {
  RequireOneNamePerDescriptor(compounds, descriptorNames.size());
  // A single compound makes every descriptor constant, which tells nothing.
  if (compounds.compoundCount < 2) return {};
  // Equal as numbers: -0 and 0 move no compound either, and a NaN is unequal even to itself.
  const std::span<const float> first = compounds.DescriptorRow(0);
  const auto isTheFirstCompounds = [&](int64_t, int32_t column, float value) {
    return value == first[static_cast<size_t>(column)];
  };
  const std::vector<int32_t> constant = ColumnsMatchingInEveryRow(compounds, isTheFirstCompounds);
  if (constant.empty()) return {};
  std::string text = constant.size() == 1
                         ? "1 descriptor is the same for every compound and so doesn't move any compound on the axis: "
                         : std::to_string(constant.size()) +
                               " descriptors are the same for every compound and so don't move any compound on the "
                               "axis: ";
  const size_t shown = std::min(constant.size(), kNamesShown);
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) text += ", ";
    text += QuoteVisible(descriptorNames[static_cast<size_t>(constant[i])], kNameBytes);
  }
  text += RestOf(shown, constant.size());
  return {{std::move(text), {}}};
}

bool DistancesOverflowed(const DistanceProfile& profile) {
  return !std::all_of(profile.distanceSum.begin(), profile.distanceSum.end(),
                      [](float sum) { return std::isfinite(sum); });
}

std::vector<DescriptorPeak> LargestDescriptors(const CompoundsView& compounds, size_t count) {
  std::vector<DescriptorPeak> peaks(static_cast<size_t>(compounds.descriptorCount));
  for (size_t k = 0; k < peaks.size(); ++k) peaks[k].descriptor = static_cast<int64_t>(k);
  for (int64_t row = 0; row < compounds.compoundCount; ++row) {
    const std::span<const float> values = compounds.DescriptorRow(row);
    for (size_t k = 0; k < values.size(); ++k) peaks[k].largest = std::max(peaks[k].largest, std::fabs(values[k]));
  }
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const DescriptorPeak& a, const DescriptorPeak& b) { return a.largest > b.largest; });
  peaks.resize(std::min(count, peaks.size()));
  return peaks;
}

std::vector<Finding> TiedMeanDistanceFindings(const DistanceProfile& profile, int32_t descriptorCount) {
  const std::vector<float>& means = profile.meanDistance;
  if (means.size() < 2 || descriptorCount < 1) return {};
  // A NaN mean is unequal to all, so NaN distances are not taken for a tie; nor are infinite
  // ones, which are distances beyond single precision, said as such.
  const bool allTied = std::isfinite(means.front()) &&
                       std::all_of(means.begin(), means.end(), [&](float mean) { return mean == means.front(); });
  if (!allTied) return {};
  return {{"every compound lies at the same mean distance: the pairing rests on ties, and the index says little",
           {}}};
}

namespace {

std::string DescriptorCalled(const TextList& names, int64_t place) {
  if (static_cast<size_t>(place) < names.size()) return QuoteVisible(names[static_cast<size_t>(place)], kNameBytes);
  return "descriptor " + std::to_string(place + 1);
}

std::string DescriptorsCalled(const TextList& names, std::span<const int64_t> places) {
  std::string text;
  const size_t shown = std::min(places.size(), kNamesShown);
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) text += ", ";
    text += DescriptorCalled(names, places[i]);
  }
  return text + RestOf(shown, places.size());
}

}  // namespace

std::vector<Finding> VarianceConcentrationFindings(const CompoundsView& compounds, const TextList& descriptorNames) {
  if (compounds.compoundCount < 2) return {};
  const std::optional<VarianceConcentration> found = FindVarianceConcentration(SpreadOfDescriptors(compounds));
  if (!found) return {};
  const size_t count = found->columns.size();
  char share[32];
  std::snprintf(share, sizeof share, "%.0f %%", found->share * 100.0);
  std::string text = (count == 1 ? "1 descriptor carries " : std::to_string(count) + " descriptors carry ") +
                     share + " of the descriptors' total variance (" +
                     DescriptorsCalled(descriptorNames, found->columns) +
                     (count == 1 ? "): unscaled, it decides" : "): unscaled, they decide") +
                     " nearly every distance, and so the index";
  return {{std::move(text), {Remedy::Plain(Setting::kScale, "puts every descriptor on one scale")}}};
}

std::vector<Finding> ScalingLeftOutFindings(Scaling scaling, std::span<const int64_t> leftOut,
                                            const TextList& descriptorNames) {
  if (scaling == Scaling::kNone || leftOut.empty()) return {};
  std::string text = std::string(ScalingName(scaling)) + " scaling leaves out " +
                     (leftOut.size() == 1 ? std::string("1 constant descriptor, which has")
                                          : std::to_string(leftOut.size()) + " constant descriptors, which have") +
                     " no spread to scale: " + DescriptorsCalled(descriptorNames, leftOut);
  return {{std::move(text), {}}};
}

}  // namespace zeli
