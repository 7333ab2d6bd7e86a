// What a result may hide though it was computed exactly: each warning is one sentence for
// standard error, without the "zeli: warning: " that the fronts put before it. The findings
// about a data set come with the settings that would change them, for each front to word.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zeli/base/text_list.h"
#include "zeli/dataset/compound_table.h"
#include "zeli/dataset/finding.h"
#include "zeli/index/activity_classes.h"
#include "zeli/index/descriptor_scaling.h"
#include "zeli/index/distance_profile.h"

namespace zeli {


// An empty class (the index is NaN: says why, with the range of the activities), and a class of
// a single compound.
std::vector<std::string> ClassWarnings(std::span<const float> activities, const ActivityClasses& classes,
                                       float activityThreshold);

// Activities that look like ids rather than a p-scale: whole numbers, all distinct, and some
// beyond any pIC50 or pKi (above 20). Empty when they look like activities.
std::vector<std::string> ActivityWarnings(std::span<const float> activities);

// Ids that more than one compound has, the first few quoted: the report's rows and pairs of
// those compounds can't be told apart. Empty when every id is different.
std::vector<Finding> DuplicateIdFindings(std::span<const std::string> ids);

// Header names that more than one column has, with the columns' 1-based positions: such a
// column can be chosen by its position only. Empty when every name is different.
std::vector<Finding> DuplicateColumnNameFindings(const TextList& headerNames);

// A finding for each descriptor that holds the activity, bit for bit, in every compound (so
// the activity column was read a second time as a descriptor), with the remedy of leaving it
// out. `descriptorColumns` are the descriptors' 0-based columns of the file, in the order of
// `descriptorNames` and of the compounds' descriptors. Needs at least 2 compounds.
std::vector<Finding> ActivityAmongDescriptorsFindings(const CompoundsView& compounds,
                                                      const TextList& descriptorNames,
                                                      std::span<const int64_t> descriptorColumns);

// Descriptors with one value, bit for bit, in every compound: they add nothing to any distance.
// Needs at least 2 compounds.
std::vector<Finding> ConstantDescriptorFindings(const CompoundsView& compounds,
                                                const TextList& descriptorNames);

// True when a distance, or a sum of them, went beyond single precision (about 3.4e38): the sums
// are then infinite and every normalised mean is NaN, so the pairing and the index mean nothing.
// Finite descriptors near the top of the range are enough: their differences and squares overflow.
bool DistancesOverflowed(const DistanceProfile& profile);

// A descriptor and the largest magnitude it holds.
struct DescriptorPeak {
  int64_t descriptor = 0;  // 0-based, among the descriptors
  float largest = 0.0f;    // the largest absolute value in its column
};

// The `count` descriptors of largest magnitude, largest first (ties in descriptor order): those to
// rescale when the distances overflow.
std::vector<DescriptorPeak> LargestDescriptors(const CompoundsView& compounds, size_t count);

// Every compound at the same mean distance, so the pairing is all ties. Said only with at least
// 2 compounds and at least one descriptor: without descriptors the reading already says so.
std::vector<Finding> TiedMeanDistanceFindings(const DistanceProfile& profile, int32_t descriptorCount);

// A few descriptors carry most of the variance (the largest more than 100 times the smallest
// non-zero one): they are named with their share, with the remedy of standard scaling. Unscaled,
// they decide nearly every distance. `descriptorNames` may be empty (the descriptors are then
// numbered). Needs at least 2 compounds.
std::vector<Finding> VarianceConcentrationFindings(const CompoundsView& compounds, const TextList& descriptorNames);

// The constant descriptors that scaling left out (places among the descriptors): said, since the
// run then uses fewer descriptors than were read.
std::vector<Finding> ScalingLeftOutFindings(Scaling scaling, std::span<const int64_t> leftOut,
                                            const TextList& descriptorNames);

}  // namespace zeli
