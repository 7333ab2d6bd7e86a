// One run of the index: the stages in order, from the compounds and a threshold to the index.
// This is the one place where the order of the stages is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "zeli/dataset/compound_table.h"
#include "zeli/index/activity_classes.h"
#include "zeli/index/agreement_index.h"
#include "zeli/index/chance_level.h"
#include "zeli/index/descriptor_scaling.h"
#include "zeli/index/distance_profile.h"
#include "zeli/index/neighbour_pairing.h"
#include "zeli/index/run_control.h"
#include "zeli/index/sweep.h"

namespace zeli {

struct RunOptions {
  // Threads for the distance stage; 0 takes OpenMP's default (OMP_NUM_THREADS, else every processor).
  // A core built without OpenMP (ZELI_OPENMP=OFF) runs one thread whatever is asked, and no run
  // takes more than MostThreads(), however many are asked for.
  int threads = 0;
  ProgressCallback progress = {};
  const CancelFlag* cancel = nullptr;
  // The descriptors as read, or each on a common scale first (constant ones then left out).
  Scaling scaling = Scaling::kNone;
};

// Whether, and how, a result is tested against random labels: `permutations` shuffles of the
// labels (none: the exact chance level only), drawn from `seed`, shared among `threads` threads
// as RunOptions.threads counts them (the test is the same for any count).
struct Significance {
  int64_t permutations = 0;
  uint64_t seed = kDefaultPermutationSeed;
  int threads = 0;
};

// The part of a run that does not depend on the threshold: where the compounds lie on the axis
// and how they pair.
struct Placement {
  DistanceProfile profile;
  NeighbourPairing pairing;
  int64_t simdTarget = 0;  // the Highway target the distance stage ran on
  // Each compound paired with its nearest compound in the full descriptor space instead
  // (profile.nearestCompound; a compound without one, as a lone compound, with itself). A
  // placement made by hand without it has no space index (NaN).
  NeighbourPairing spacePairing;
  Scaling scaling = Scaling::kNone;
  std::vector<int64_t> scalingLeftOut;  // the descriptors scaling left out as constant, by place
};

// The index at one threshold. The placement is the one every threshold of a run shares: a result
// refers to it instead of copying n-length vectors per threshold, and keeps it alive on its own
// once the analysis that made it is gone.
struct Result {
  std::shared_ptr<const Placement> placement;
  ActivityClasses classes;
  Agreement agreement;
  // The same index with each compound's nearest compound in descriptor space as its pair.
  Agreement spaceAgreement;
  // Each index under random labels with this threshold's class sizes: exact mean and standard
  // deviation, and, when permutations were asked for, the permutation test.
  ChanceLevel chance;
  ChanceLevel spaceChance;
  std::optional<PermutationTest> permutation;
  std::optional<PermutationTest> spacePermutation;

  // The placement's parts a report reads (a result from ResultAt always has its placement).
  const DistanceProfile& Profile() const { return placement->profile; }
  const NeighbourPairing& Pairing() const { return placement->pairing; }
};

// Computes the distance profile and pairs the compounds. Throws RunCancelled when
// `options.cancel` is set during the run, and std::bad_alloc when memory runs out.
Placement ComputePlacement(const CompoundsView& compounds, const RunOptions& options = {});

// Classifies the compounds of a placement at `activityThreshold` and computes the agreement. The
// result shares the placement, so that results at many thresholds hold one placement between them.
// With `significance.permutations` > 0 each index is also tested by that many permutations.
Result ResultAt(std::shared_ptr<const Placement> placement, std::span<const float> activities,
                float activityThreshold, const Significance& significance = {});

// Both: the whole run at one threshold.
Result ComputeIndex(const CompoundsView& compounds, float activityThreshold, const RunOptions& options = {});

// The most threads a run takes: 4 per processor, at most 1024. More would only add stacks and
// start-up time, and tens of thousands exhaust the OpenMP runtime.
int MostThreads();

// The sweep's rows over a placement, each with the space index and both chance levels.
std::vector<SweepRow> SweepPlacement(const Placement& placement, std::span<const float> activities,
                                     std::span<const float> thresholds);

// Bytes a run takes at most besides the compounds, for these counts and `threads` (0 as above);
// scaling adds the scaled copy of the descriptors.
uint64_t ComputeIndexBytes(int64_t compoundCount, int64_t descriptorCount, int threads = 0,
                           Scaling scaling = Scaling::kNone);

}  // namespace zeli
