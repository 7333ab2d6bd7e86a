// Reading speed of the data set reader, in bytes of file per second.
//
// Each benchmark writes one data set to a temporary file (deterministic values) and reads it
// back through an ifstream, as the program does; after the first pass the file is in the page
// cache, so the figure is the reader's own speed rather than the disk's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "zeli/delimited/delimited_reader.h"
#include "zeli/fixed_layout/reader.h"
#include "zeli/fixed_layout/reader_internal.h"

namespace {

// A descriptor written with six significant digits over a range of magnitudes, as descriptor
// programs write them; every tenth value is a plain 0, as count descriptors often are.
void AppendTypicalValue(std::string& text, std::mt19937_64& random) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> magnitude(-2, 3);
  std::uniform_int_distribution<int> tenth(0, 9);
  if (tenth(random) == 0) {
    text += '0';
    return;
  }
  double value = mantissa(random);
  for (int k = magnitude(random); k > 0; --k) value *= 10.0;
  for (int k = magnitude(random); k < 0; ++k) value /= 10.0;
  char buffer[32];
  text.append(buffer, static_cast<size_t>(std::snprintf(buffer, sizeof buffer, "%.6g", value)));
}

// Writes a data set of `records` × (`descriptors` + 2) numbers; returns its path and size.
std::string WriteDataSet(int64_t records, int64_t descriptors, bool crlf, int64_t& bytes) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("zeli_reader_bench_" + std::to_string(::getpid()) + ".csv"))
                               .string();
  std::mt19937_64 random(20240601);
  std::ofstream out(path, std::ios::binary);
  std::string line = "CompNo,pActivity";
  for (int64_t k = 0; k < descriptors; ++k) line += ",D" + std::to_string(k + 1);
  line += crlf ? "\r\n" : "\n";
  out << line;
  bytes = static_cast<int64_t>(line.size());
  for (int64_t i = 0; i < records; ++i) {
    line = std::to_string(i + 1) + ",";
    char activity[16];
    line.append(activity, static_cast<size_t>(std::snprintf(activity, sizeof activity, "%.2f",
                                                            4.0 + static_cast<double>(i % 500) / 100.0)));
    for (int64_t k = 0; k < descriptors; ++k) {
      line += ',';
      AppendTypicalValue(line, random);
    }
    line += crlf ? "\r\n" : "\n";
    out << line;
    bytes += static_cast<int64_t>(line.size());
  }
  return path;
}

// With `countsFromFile` the reader first counts the records and fields itself, as the fronts
// other than the dialogue read.
void ReadDataSet(benchmark::State& state, size_t blockBytes, bool crlf, bool countsFromFile = false) {
  const int64_t records = state.range(0);
  const int64_t descriptors = state.range(1);
  int64_t fileBytes = 0;
  const std::string path = WriteDataSet(records, descriptors, crlf, fileBytes);
  std::optional<zeli::DataSetCounts> counts;
  if (!countsFromFile) counts = zeli::DataSetCounts{static_cast<int32_t>(records), static_cast<int32_t>(descriptors)};
  for (auto _ : state) {
    std::ifstream input(path, std::ios::binary);
    const zeli::ReadOutcome outcome = zeli::ReadCompoundTableInBlocks(input, path, counts, blockBytes);
    if (outcome.Failed()) {
      state.SkipWithError(outcome.ErrorMessage().c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome.table.Descriptors().data());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * fileBytes);
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
}

void BM_ReadTypical(benchmark::State& state) { ReadDataSet(state, zeli::kReadBlockBytes, false); }
void BM_ReadTypicalCrLf(benchmark::State& state) { ReadDataSet(state, zeli::kReadBlockBytes, true); }
// Small blocks: the cost of carrying numbers across block edges.
void BM_ReadTypicalSmallBlocks(benchmark::State& state) { ReadDataSet(state, 4096, false); }
void BM_ReadTypicalCountsFromFile(benchmark::State& state) { ReadDataSet(state, zeli::kReadBlockBytes, false, true); }

// The command line's reader (columns by name, quotes, missing values) on the same files, with its
// default options: one pass, the values kept in chunks until the count of records is known.
void BM_ReadDelimited(benchmark::State& state) {
  int64_t fileBytes = 0;
  const std::string path = WriteDataSet(state.range(0), state.range(1), false, fileBytes);
  for (auto _ : state) {
    std::ifstream input(path, std::ios::binary);
    const zeli::DelimitedReadOutcome outcome = zeli::ReadDelimited(input, path, {});
    if (!outcome.dataSet) {
      const std::string message = outcome.settingError ? outcome.settingError->problem
                                                       : zeli::FormatDataSetErrors(outcome.errors, outcome.errorSummary);
      state.SkipWithError(message.c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome.dataSet->table.Descriptors().data());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * fileBytes);
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
}

}  // namespace

// 20,000 records × 200 descriptors (about 36 MB) and a wide file of 15,000 descriptors.
BENCHMARK(BM_ReadTypical)->Args({20000, 200})->Args({300, 15000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTypicalCrLf)->Args({20000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTypicalSmallBlocks)->Args({20000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTypicalCountsFromFile)->Args({20000, 200})->Args({300, 15000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDelimited)->Args({20000, 200})->Args({300, 15000})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
