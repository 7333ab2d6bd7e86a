// Speed of formatting the report (MB of report text per second), and of writing it to disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "zeli/report/report.h"

namespace {

// Times turning a made-up result into report text, and saving such text to a file. Both benchmarks
// get their input from one generator with a fixed seed, built before the timed loop, so its cost
// stays out of the figures. Throughput is bytes of report text times iterations.
struct ReportInput {
  zeli::CompoundTable table;
  zeli::Result result;
};

ReportInput MakeReportInput(int32_t n) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // With no descriptors the table holds just the compound numbers and activities the report reads.
  ReportInput in{zeli::CompoundTable(n, 0), {}};
  zeli::Placement placement;
  zeli::DistanceProfile& profile = placement.profile;
  for (int32_t i = 0; i < n; ++i) {
    const float mean = 20.0f + 10.0f * unit(random);
    // The sum stays consistent with the mean over the other n - 1 compounds: a mean of 25 with n =
    // 100000 gives 2499975.
    profile.distanceSum.push_back(mean * static_cast<float>(n - 1));
    profile.meanDistance.push_back(mean);
    profile.normMeanDistance.push_back(unit(random));
    in.table.CompoundNumbers()[i] = static_cast<float>(i + 1);
    in.table.Activities()[i] = 4.0f + 5.0f * unit(random);
    in.result.classes.labels.push_back(unit(random) < 0.5f ? 'H' : 'L');
    // The remainder keeps the index within 0 to n - 1; a compound may draw itself.
    placement.pairing.neighbour.push_back(static_cast<int32_t>(random() % static_cast<uint32_t>(n)));
  }
  // Moving hands over the vectors without copying them; profile refers into placement, so it must
  // not be read after this.
  in.result.placement = std::make_shared<const zeli::Placement>(std::move(placement));
  // Fixed figures, not counted from the random labels above.
  in.result.classes.activeCount = 30;
  in.result.classes.lessActiveCount = 40;
  in.result.agreement = {10, 20, 0.5f};
  return in;
}

void BM_FormatReport(benchmark::State& state) {
  const ReportInput in = MakeReportInput(static_cast<int32_t>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = zeli::FormatReport(in.table, in.result);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FormatReport)->Arg(100000)->Unit(benchmark::kMillisecond);

// Formatting plus writing, syncing and renaming the file in the working directory's file system.
void BM_WriteReport(benchmark::State& state) {
  const ReportInput in = MakeReportInput(static_cast<int32_t>(state.range(0)));
  // Formatted once, ahead of the loop, so the timed part is the save alone.
  const std::string text = zeli::FormatReport(in.table, in.result);
  const std::string path = "report_bench_output.csv";
  for (auto _ : state) {
    const zeli::Status saved = zeli::SaveFileReplacing(path, text);
    if (!saved) state.SkipWithError(saved.Error().Message().c_str());
  }
  ::unlink(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
// Wall-clock time, since waiting for the disk uses no processor time.
BENCHMARK(BM_WriteReport)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
