/*
 * Turns a set of compounds into an index in two stages. The placement stage optionally scales the
 * descriptors, then computes and normalises the distances and pairs the compounds, without using a
 * threshold. The evaluation stage classifies the activities at a threshold and scores the classes
 * against the placement's pairings, so one placement can serve many thresholds, singly or as a
 * sweep. The figures for the space pairing are NaN when that pairing does not match the activities
 * in size.
 */
#include "zeli/index/pipeline.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "zeli/index/distance_kernel.h"
#include "zeli/index/threads_internal.h"

namespace zeli {

namespace {

// The threads a run asking for `requested` (0: the default) takes, for its distances and its
// permutations alike.
int ThreadsFor(int requested) {
  // Zero and negative requests both take the default; either way the count still passes through
  // UsableThreadCount.
  return UsableThreadCount(requested > 0 ? requested : DefaultThreadCount());
}

// The nearest compound in descriptor space as a pairing; a compound that has none (a lone
// compound, or distances beyond single precision, which every front but the dialogue refuses)
// is paired with itself.
NeighbourPairing SpacePairingOf(const DistanceProfile& profile) {
  NeighbourPairing pairing;
  pairing.neighbour = profile.nearestCompound;
  for (size_t i = 0; i < pairing.neighbour.size(); ++i) {
    // A negative entry means no nearest compound was found. Pointing the row at itself keeps every
    // entry a valid row index: a lone compound's list {-1} becomes {0}.
    if (pairing.neighbour[i] < 0) pairing.neighbour[i] = static_cast<int32_t>(i);
  }
  return pairing;
}

// The run on `compounds` as given, every descriptor kept.
Placement PlaceAsGiven(const CompoundsView& compounds, const RunOptions& options) {
  Placement placement;
  placement.profile = ComputeMeanDistances(compounds, ThreadsFor(options.threads), options.progress, options.cancel);
  // Has to come before the pairing, which reads normMeanDistance.
  NormaliseMeanDistances(placement.profile);
  placement.pairing = PairNearestNeighbours(placement.profile.normMeanDistance, options.cancel);
  placement.simdTarget = DistanceKernelTarget();
  placement.spacePairing = SpacePairingOf(placement.profile);
  return placement;
}

// Each defined index of `result` tested by the permutations asked for, the two pairings over the
// same shuffles. An undefined index (an empty class, or no space pairing) has nothing to be tested
// against.
void TestIfAsked(Result& result, const Placement& placement, const Significance& significance) {
  // Zero or fewer permutations leave both optional tests empty.
  if (significance.permutations <= 0) return;
  std::vector<std::span<const int32_t>> pairings;
  std::vector<float> observed;
  std::vector<std::optional<PermutationTest>*> tests;
  const auto ask = [&](const NeighbourPairing& pairing, float index, std::optional<PermutationTest>& test) {
    // The three lists grow together or not at all, so entry k of each belongs to the same pairing.
    if (std::isnan(index)) return;
    // A view of the placement's own list, not a copy, so the placement must outlive the test call
    // below.
    pairings.push_back(pairing.neighbour);
    observed.push_back(index);
    tests.push_back(&test);
  };
  ask(placement.pairing, result.agreement.index, result.permutation);
  // Without a space pairing the space index is undefined, and left out here.
  ask(placement.spacePairing, result.spaceAgreement.index, result.spacePermutation);
  if (pairings.empty()) return;
  std::vector<PermutationTest> done = TestPairingsByPermutation(result.classes.labels, pairings, observed,
                                                                significance.permutations, significance.seed,
                                                                ThreadsFor(significance.threads));
  // Results are matched by position, and each pointer leads back to the field of the result it was
  // asked for.
  for (size_t k = 0; k < done.size(); ++k) *tests[k] = done[k];
}

// The space pairing counts as present only with one entry per activity; an empty one beside 50
// activities is absent.
bool HasSpacePairing(const Placement& placement, std::span<const float> activities) {
  return placement.spacePairing.neighbour.size() == activities.size();
}

// NaN equals nothing, itself included, so test for it with std::isnan and not with ==.
constexpr float kUndefined = std::numeric_limits<float>::quiet_NaN();
constexpr ChanceLevel kUndefinedChance{std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::quiet_NaN()};

}  // namespace

Placement ComputePlacement(const CompoundsView& compounds, const RunOptions& options) {
  if (options.scaling == Scaling::kNone) return PlaceAsGiven(compounds, options);
  const ScaledDescriptors scaled = ScaleDescriptors(compounds, options.scaling);
  // The activities pass through unscaled; only the descriptors and their count are replaced.
  const CompoundsView view{compounds.compoundCount, scaled.descriptorCount, compounds.activities, scaled.descriptors};
  Placement placement = PlaceAsGiven(view, options);
  placement.scaling = options.scaling;
  placement.scalingLeftOut = scaled.leftOutColumns;
  return placement;
}

Result ResultAt(std::shared_ptr<const Placement> placement, std::span<const float> activities,
                float activityThreshold, const Significance& significance) {
  Result result;
  result.classes = ClassifyCompounds(activities, activityThreshold);
  result.agreement = ComputeAgreementIndex(result.classes, placement->pairing);
  const auto activeCount = static_cast<int64_t>(result.classes.activeCount);
  result.chance = ChanceLevelOf(DescribePairing(placement->pairing.neighbour), activeCount);
  // Set first so that these stay undefined if the block below is skipped; TestIfAsked then sees
  // the NaN and leaves the space test out.
  result.spaceAgreement.index = kUndefined;
  result.spaceChance = kUndefinedChance;
  if (HasSpacePairing(*placement, activities)) {
    result.spaceAgreement = ComputeAgreementIndex(result.classes, placement->spacePairing);
    result.spaceChance = ChanceLevelOf(DescribePairing(placement->spacePairing.neighbour), activeCount);
  }
  TestIfAsked(result, *placement, significance);
  // Must stay last: the move empties the pointer that the steps above dereference. Results made
  // from the same pointer share one placement.
  result.placement = std::move(placement);
  return result;
}

Result ComputeIndex(const CompoundsView& compounds, float activityThreshold, const RunOptions& options) {
  return ResultAt(std::make_shared<const Placement>(ComputePlacement(compounds, options)), compounds.activities,
                  activityThreshold);
}

std::vector<SweepRow> SweepPlacement(const Placement& placement, std::span<const float> activities,
                                     std::span<const float> thresholds) {
  std::vector<SweepRow> rows = SweepThresholds(activities, placement.pairing, thresholds);
  const bool hasSpace = HasSpacePairing(placement, activities);
  const std::vector<SweepRow> space =
      hasSpace ? SweepThresholds(activities, placement.spacePairing, thresholds) : std::vector<SweepRow>(rows.size());
  // A pairing's shape does not depend on the threshold, so it is worked out once; only the active
  // count changes from row to row.
  const PairingShape shape = DescribePairing(placement.pairing.neighbour);
  const PairingShape spaceShape = hasSpace ? DescribePairing(placement.spacePairing.neighbour) : PairingShape{};
  for (size_t t = 0; t < rows.size(); ++t) {
    SweepRow& row = rows[t];
    // Both sweeps use the same thresholds in the same order, so row t matches in each.
    row.spaceTruePositives = space[t].truePositives;
    row.spaceTrueNegatives = space[t].trueNegatives;
    row.spaceIndex = hasSpace ? space[t].index : kUndefined;
    const auto activeCount = static_cast<int64_t>(row.activeCount);
    const ChanceLevel chance = ChanceLevelOf(shape, activeCount);
    const ChanceLevel spaceChance = hasSpace ? ChanceLevelOf(spaceShape, activeCount) : kUndefinedChance;
    row.chanceMean = chance.mean;
    row.chanceStandardDeviation = chance.standardDeviation;
    row.spaceChanceMean = spaceChance.mean;
    row.spaceChanceStandardDeviation = spaceChance.standardDeviation;
  }
  return rows;
}

int MostThreads() { return ThreadCeiling(); }

uint64_t ComputeIndexBytes(int64_t compoundCount, int64_t descriptorCount, int threads, Scaling scaling) {
  const int threadCount = threads > 0 ? threads : DefaultThreadCount();
  // Four bytes per descriptor value, counting every column given: 1000 compounds with 200
  // descriptors add 800,000 bytes.
  const uint64_t scaledCopy =
      scaling == Scaling::kNone ? 0 : static_cast<uint64_t>(compoundCount) * static_cast<uint64_t>(descriptorCount) * 4;
  // Two pairings: on the axis and in descriptor space.
  return ActivityClasses::BytesFor(compoundCount) + DistanceProfile::BytesFor(compoundCount) +
         DistanceStageWorkingBytes(compoundCount, descriptorCount, threadCount) +
         2 * NeighbourPairing::BytesFor(compoundCount) + scaledCopy;
}

}  // namespace zeli
