// Speed of formatting the report (MB of report text per second), and of writing it to disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "index/distance_profile.h"
#include "report/report.h"

namespace {

struct ReportInput {
  int32_t n = 0;
  std::vector<float> profile, table;
  std::vector<char> labels;
  std::vector<int32_t> neighbours;
};

ReportInput MakeReportInput(int32_t n) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  ReportInput in;
  in.n = n;
  // With no descriptors the table holds just the compound numbers and activities the report reads.
  for (int32_t i = 0; i < n; ++i) {
    const float mean = 20.0f + 10.0f * unit(random);
    const float sum = mean * static_cast<float>(n - 1);
    in.profile.insert(in.profile.end(), {static_cast<float>(i + 1), sum, mean, unit(random)});
    in.table.insert(in.table.end(), {static_cast<float>(i + 1), 4.0f + 5.0f * unit(random)});
    in.labels.push_back(unit(random) < 0.5f ? 'H' : 'L');
    in.neighbours.push_back(static_cast<int32_t>(random() % static_cast<uint32_t>(n)));
  }
  return in;
}

void BM_FormatReport(benchmark::State& state) {
  const ReportInput in = MakeReportInput(static_cast<int32_t>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = zeli::FormatReport(in.n, 0, in.profile.data(), in.table.data(), in.labels.data(),
                                                in.neighbours.data(), 10, 20, 30, 40, 0.5f);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FormatReport)->Arg(100000)->Unit(benchmark::kMillisecond);

// Formatting plus writing, syncing and renaming the file in the working directory's file system.
void BM_WriteReport(benchmark::State& state) {
  const ReportInput in = MakeReportInput(static_cast<int32_t>(state.range(0)));
  const std::string text = zeli::FormatReport(in.n, 0, in.profile.data(), in.table.data(), in.labels.data(),
                                              in.neighbours.data(), 10, 20, 30, 40, 0.5f);
  const std::string path = "report_bench_output.csv";
  for (auto _ : state) {
    const std::string failure = zeli::SaveFileReplacing(path, text);
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  ::unlink(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WriteReport)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
