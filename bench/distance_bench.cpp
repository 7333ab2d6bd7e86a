// Speed of the distance profile (pair·descriptors per second), of the pairing (compounds per
// second) and of a sweep over thresholds, on data like a data set file's: six significant
// digits, mixed scales.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "hwy/targets.h"
#include "zeli/index/chance_level.h"
#include "zeli/index/distance_kernel.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/sweep.h"

namespace {

std::vector<float> MakeDescriptors(int64_t n, int64_t d) {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> uniform(-100.0f, 100.0f);
  std::vector<float> descriptors(static_cast<size_t>(n * d));
  for (float& x : descriptors) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", uniform(random));
    x = std::strtof(text, nullptr);
  }
  return descriptors;
}

// Unordered pairs times descriptors: the work of one profile, each pair computed once.
double PairDescriptors(int64_t n, int64_t d) {
  return static_cast<double>(n) * static_cast<double>(n - 1) / 2.0 * static_cast<double>(d);
}

void RunProfile(benchmark::State& state, int64_t n, int64_t d, int threads) {
  const std::vector<float> descriptors = MakeDescriptors(n, d);
  const std::vector<float> activities(static_cast<size_t>(n), 1.0f);
  const zeli::CompoundsView compounds{static_cast<int32_t>(n), static_cast<int32_t>(d), activities, descriptors};
  for (auto _ : state) {
    const zeli::DistanceProfile profile = zeli::ComputeMeanDistances(compounds, threads);
    benchmark::DoNotOptimize(profile.distanceSum.data());
  }
  state.counters["pair_descriptors_per_s"] =
      benchmark::Counter(PairDescriptors(n, d), benchmark::Counter::kIsIterationInvariantRate);
}

// Args: n, d, threads. The best instruction set the machine offers.
void BM_DistanceProfile(benchmark::State& state) {
  RunProfile(state, state.range(0), state.range(1), static_cast<int>(state.range(2)));
}
BENCHMARK(BM_DistanceProfile)
    ->Args({1000, 200, 1})
    ->Args({1000, 200, 2})
    ->Args({3000, 200, 1})
    ->Args({3000, 200, 2})
    ->Args({8000, 200, 2})
    ->Args({20000, 20, 2})
    ->Args({300, 15000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Args: n, d; one thread, every instruction set this machine runs.
void BM_DistanceProfileByTarget(benchmark::State& state) {
  hwy::SetSupportedTargetsForTest(0);
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  const size_t which = static_cast<size_t>(state.range(2));
  if (which >= targets.size()) {
    state.SkipWithError("no such instruction set here");
    for (auto _ : state) {
    }
    return;
  }
  hwy::SetSupportedTargetsForTest(targets[which]);
  state.SetLabel(hwy::TargetName(zeli::DistanceKernelTarget()));
  RunProfile(state, state.range(0), state.range(1), 1);
  hwy::SetSupportedTargetsForTest(0);
}
BENCHMARK(BM_DistanceProfileByTarget)
    ->ArgsProduct({{1000}, {200}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One tile of kTileSize × kTileSize pairs alone, from data already in cache: the kernel's own
// speed, without the stage's bookkeeping around it. Arg: descriptors.
void BM_DistanceTile(benchmark::State& state) {
  const int64_t d = state.range(0);
  const std::vector<float> rows = MakeDescriptors(zeli::kTileSize, d);  // already descriptor-major
  const std::vector<float> columns = MakeDescriptors(zeli::kTileSize, d);
  std::vector<float> byColumn(static_cast<size_t>(zeli::kTileSize) * zeli::kTileSize);
  std::vector<float> byRow(byColumn.size());
  for (auto _ : state) {
    zeli::ComputeDistanceTile(rows.data(), zeli::kTileSize, zeli::kTileSize, columns.data(), zeli::kTileSize,
                              static_cast<int32_t>(d), byColumn.data(), byRow.data());
    benchmark::DoNotOptimize(byColumn.data());
    benchmark::DoNotOptimize(byRow.data());
  }
  state.counters["pair_descriptors_per_s"] = benchmark::Counter(
      static_cast<double>(zeli::kTileSize) * zeli::kTileSize * static_cast<double>(d),
      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DistanceTile)->Arg(20)->Arg(200);

// Normalised values as the profile gives them: in [0, 1], with ties.
void BM_Pairing(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> norms(static_cast<size_t>(n));
  for (float& norm : norms) norm = unit(random);
  norms[0] = 0.0f;
  norms[1] = 1.0f;
  for (auto _ : state) {
    const zeli::NeighbourPairing pairing = zeli::PairNearestNeighbours(norms);
    benchmark::DoNotOptimize(pairing.neighbour.data());
  }
  state.counters["compounds_per_s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Pairing)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The permutation test of both pairings, as a run with --permutations makes it: what the test
// adds to a run. Half the compounds active, pairings at random. Args: n, permutations, threads.
void BM_PermutationTest(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::mt19937 random(11);
  std::vector<char> labels(n);
  std::vector<int32_t> axis(n), space(n);
  for (size_t i = 0; i < n; ++i) {
    labels[i] = i % 2 == 0 ? 'H' : 'L';
    axis[i] = static_cast<int32_t>((i + 1) % n);
    space[i] = std::uniform_int_distribution<int32_t>(0, static_cast<int32_t>(n) - 1)(random);
  }
  const std::span<const int32_t> pairings[] = {axis, space};
  const float observed[] = {0.5f, 0.5f};
  for (auto _ : state) {
    const std::vector<zeli::PermutationTest> tests = zeli::TestPairingsByPermutation(
        labels, pairings, observed, state.range(1), zeli::kDefaultPermutationSeed, static_cast<int>(state.range(2)));
    benchmark::DoNotOptimize(tests.data());
  }
}
BENCHMARK(BM_PermutationTest)
    ->Args({8000, 999, 1})
    ->Args({8000, 999, 2})
    ->Args({100000, 999, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A sweep against one threshold: ComputeIndex at one threshold, or ComputePlacement and
// SweepThresholds over every distinct activity. The placement is nearly all of the work, so a
// sweep should cost at most a few per cent more. Activities take 500 values, 4.00 … 8.99.
// Args: n, d, threads.
struct SweepData {
  std::vector<float> descriptors;
  std::vector<float> activities;
  zeli::CompoundsView View(int64_t n, int64_t d) const {
    return {static_cast<int32_t>(n), static_cast<int32_t>(d), activities, descriptors};
  }
};

SweepData MakeSweepData(int64_t n, int64_t d) {
  SweepData data{MakeDescriptors(n, d), std::vector<float>(static_cast<size_t>(n))};
  for (int64_t i = 0; i < n; ++i) {
    data.activities[static_cast<size_t>(i)] = 4.0f + static_cast<float>(i % 500) / 100.0f;
  }
  return data;
}

void BM_SingleThreshold(benchmark::State& state) {
  const int64_t n = state.range(0);
  const int64_t d = state.range(1);
  const SweepData data = MakeSweepData(n, d);
  const zeli::RunOptions options{.threads = static_cast<int>(state.range(2))};
  for (auto _ : state) {
    const zeli::Result result = zeli::ComputeIndex(data.View(n, d), 6.5f, options);
    benchmark::DoNotOptimize(result.agreement.index);
  }
}
BENCHMARK(BM_SingleThreshold)->Args({8000, 200, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SweepEveryActivity(benchmark::State& state) {
  const int64_t n = state.range(0);
  const int64_t d = state.range(1);
  const SweepData data = MakeSweepData(n, d);
  const zeli::RunOptions options{.threads = static_cast<int>(state.range(2))};
  size_t thresholdCount = 0;
  for (auto _ : state) {
    const zeli::Placement placement = zeli::ComputePlacement(data.View(n, d), options);
    const std::vector<float> thresholds = zeli::DistinctActivities(data.activities);
    const std::vector<zeli::SweepRow> rows = zeli::SweepThresholds(data.activities, placement.pairing, thresholds);
    benchmark::DoNotOptimize(rows.data());
    thresholdCount = rows.size();
  }
  state.counters["thresholds"] = static_cast<double>(thresholdCount);
}
BENCHMARK(BM_SweepEveryActivity)->Args({8000, 200, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

// The sweep alone, over a placement already made: what it adds to a run. Args: n, distinct
// activities.
void BM_SweepOnly(benchmark::State& state) {
  const int64_t n = state.range(0);
  const int64_t distinct = state.range(1);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> norms(static_cast<size_t>(n));
  for (float& norm : norms) norm = unit(random);
  const zeli::NeighbourPairing pairing = zeli::PairNearestNeighbours(norms);
  std::vector<float> activities(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    activities[static_cast<size_t>(i)] = 4.0f + static_cast<float>(random() % distinct) / 100.0f;
  }
  for (auto _ : state) {
    const std::vector<float> thresholds = zeli::DistinctActivities(activities);
    const std::vector<zeli::SweepRow> rows = zeli::SweepThresholds(activities, pairing, thresholds);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["compounds_per_s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SweepOnly)->Args({8000, 500})->Args({1000000, 500})->Args({1000000, 100000})->Unit(benchmark::kMillisecond);

// One threshold's whole result over a placement already made, as each threshold a front asks
// about costs: the result refers to the placement, so this is the classes, both agreements and
// both chance levels, with no copy of the placement's vectors. Args: n.
void BM_ResultAtThreshold(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  zeli::Placement placement;
  placement.profile.normMeanDistance.resize(static_cast<size_t>(n));
  for (float& norm : placement.profile.normMeanDistance) norm = unit(random);
  placement.profile.distanceSum = placement.profile.meanDistance = placement.profile.nearestDistance =
      placement.profile.normMeanDistance;
  placement.pairing = zeli::PairNearestNeighbours(placement.profile.normMeanDistance);
  placement.spacePairing.neighbour.resize(static_cast<size_t>(n));
  for (int32_t& nearest : placement.spacePairing.neighbour) nearest = static_cast<int32_t>(random() % n);
  placement.profile.nearestCompound = placement.spacePairing.neighbour;
  const auto shared = std::make_shared<const zeli::Placement>(std::move(placement));
  std::vector<float> activities(static_cast<size_t>(n));
  for (float& activity : activities) activity = 4.0f + 5.0f * unit(random);
  for (auto _ : state) {
    const zeli::Result result = zeli::ResultAt(shared, activities, 6.5f);
    benchmark::DoNotOptimize(result.agreement.index);
  }
}
BENCHMARK(BM_ResultAtThreshold)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
