// Speed of the distance profile (pair·descriptors per second) and of the pairing (compounds per
// second), on data like a data set file's: six significant digits, mixed scales.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "hwy/targets.h"
#include "index/distance_kernel.h"
#include "index/distance_profile.h"
#include "index/neighbour_pairing.h"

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

void RunProfile(benchmark::State& state, int64_t n, int64_t d) {
  const std::vector<float> descriptors = MakeDescriptors(n, d);
  const std::vector<float> table(static_cast<size_t>(n * (d + 2)), 1.0f);
  std::vector<float> profile(static_cast<size_t>(n) * zeli::kProfileColumns);
  double minMean = 0, maxMean = 0;
  for (auto _ : state) {
    zeli::ComputeMeanDistances(descriptors.data(), table.data(), static_cast<int32_t>(n),
                               static_cast<int32_t>(d), profile.data(), minMean, maxMean);
    benchmark::DoNotOptimize(profile.data());
  }
  state.counters["pair_descriptors_per_s"] =
      benchmark::Counter(PairDescriptors(n, d), benchmark::Counter::kIsIterationInvariantRate);
}

// Args: n, d, threads. The best instruction set the machine offers.
void BM_DistanceProfile(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(2)));
  RunProfile(state, state.range(0), state.range(1));
  omp_set_num_threads(omp_get_num_procs());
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
  omp_set_num_threads(1);
  RunProfile(state, state.range(0), state.range(1));
  omp_set_num_threads(omp_get_num_procs());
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
    zeli::ComputeDistanceTile(rows.data(), zeli::kTileSize, columns.data(), zeli::kTileSize,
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
  std::vector<float> profile(static_cast<size_t>(n) * zeli::kProfileColumns);
  for (int64_t i = 0; i < n; ++i) profile[i * zeli::kProfileColumns + zeli::kNormMeanDistance] = unit(random);
  profile[zeli::kNormMeanDistance] = 0.0f;
  profile[zeli::kProfileColumns + zeli::kNormMeanDistance] = 1.0f;
  std::vector<int32_t> neighbours(static_cast<size_t>(n));
  for (auto _ : state) {
    zeli::PairNearestNeighbours(profile.data(), static_cast<int32_t>(n), neighbours.data());
    benchmark::DoNotOptimize(neighbours.data());
  }
  state.counters["compounds_per_s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Pairing)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
