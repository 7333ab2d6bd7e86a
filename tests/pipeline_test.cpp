// One run from the compounds to the index: the progress it reports and how it stops when asked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <new>
#include <thread>
#include <vector>

#include "support/same_value.h"
#include "zeli/analysis/analysis.h"
#include "zeli/index/pipeline.h"

namespace zeli {
namespace {

// n compounds of d descriptors with small whole numbers: many equal distances.
struct Compounds {
  std::vector<float> activities;
  std::vector<float> descriptors;
  int32_t d = 0;
  CompoundsView View() const { return {static_cast<int32_t>(activities.size()), d, activities, descriptors}; }
};

Compounds MakeCompounds(int32_t n, int32_t d) {
  Compounds compounds{{}, {}, d};
  for (int32_t i = 0; i < n; ++i) {
    compounds.activities.push_back(static_cast<float>(i % 10));
    for (int32_t k = 0; k < d; ++k) compounds.descriptors.push_back(static_cast<float>((i * 7 + k * 3) % 17));
  }
  return compounds;
}

// The run reports growing fractions that end at exactly 1, all from the calling thread, even
// though the work itself runs on several threads.
TEST(ComputeIndexTest, ReportsProgressFromTheCallingThreadOnly) {
  const Compounds compounds = MakeCompounds(300, 3);
  std::mutex mutex;
  std::vector<double> fractions;
  bool otherThread = false;
  const std::thread::id caller = std::this_thread::get_id();
  RunOptions options{.threads = 3};
  options.progress = [&](double fraction) {
    std::lock_guard<std::mutex> lock(mutex);
    fractions.push_back(fraction);
    if (std::this_thread::get_id() != caller) otherThread = true;
  };
  ComputeIndex(compounds.View(), 5.0f, options);
  ASSERT_FALSE(fractions.empty());
  EXPECT_FALSE(otherThread);
  for (size_t k = 1; k < fractions.size(); ++k) EXPECT_LE(fractions[k - 1], fractions[k]);
  EXPECT_GT(fractions.front(), 0.0);
  EXPECT_EQ(fractions.back(), 1.0);
}

// A callback that fails (a progress bar out of memory, say) must not end the program from inside
// the worker threads: its exception comes out of the run like any other.
TEST(ComputeIndexTest, PassesOnAFailureOfTheProgressCallback) {
  const Compounds compounds = MakeCompounds(300, 2);
  RunOptions options{.threads = 2};
  options.progress = [](double) { throw std::bad_alloc(); };
  EXPECT_THROW(ComputeIndex(compounds.View(), 5.0f, options), std::bad_alloc);
}

// However the flag is set (before the run, from the progress callback, from another thread),
// the run stops with RunCancelled, every thread comes back, and the next run is whole and exact.
TEST(ComputeIndexTest, StopsWhenCancelledAndTheNextRunIsExact) {
  const Compounds compounds = MakeCompounds(2000, 40);
  const Result uncancelled = ComputeIndex(compounds.View(), 5.0f, {.threads = 1});

  CancelFlag cancel{false};
  const auto cancelledRun = [&](RunOptions options) {
    options.cancel = &cancel;
    EXPECT_THROW(ComputeIndex(compounds.View(), 5.0f, options), RunCancelled);
    cancel = false;
    EXPECT_EQ(testing::ResultDifference(uncancelled, ComputeIndex(compounds.View(), 5.0f, {.threads = 3})), "");
  };

  cancel = true;
  cancelledRun({.threads = 3});

  // On a busy machine the first report may be the last (1.0): a cancel then still counts.
  RunOptions fromProgress{.threads = 3};
  fromProgress.progress = [&](double fraction) {
    if (fraction > 0.0) cancel = true;
  };
  cancelledRun(fromProgress);

  RunOptions fromAnotherThread{.threads = 2};
  std::atomic<bool> started{false};
  fromAnotherThread.progress = [&](double) {
    started = true;
    // The run goes on once the other thread has set the flag, however late a busy machine lets
    // that thread run (a minute at most): otherwise the run may end before it is cancelled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!cancel && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  };
  std::thread canceller([&] {
    while (!started) std::this_thread::yield();
    cancel = true;
  });
  cancelledRun(fromAnotherThread);
  canceller.join();
}

// Infinite distances send the pairing to its column-by-column scan, O(n²): it looks at the
// flag too.
TEST(PairNearestNeighboursTest, StopsWhenCancelled) {
  std::vector<float> norms(5000, 0.5f);
  norms[7] = std::numeric_limits<float>::infinity();
  CancelFlag cancel{true};
  EXPECT_THROW(PairNearestNeighbours(norms, &cancel), RunCancelled);
  cancel = false;
  EXPECT_EQ(PairNearestNeighbours(norms, &cancel).neighbour.size(), norms.size());
}

// Every threshold's result refers to the analysis's one placement instead of a copy of it, and
// keeps it alive once the analysis is gone (as Python keeps a result). The worked example:
// descriptors 0, 7, 5, 1, 3.
TEST(AnalysisTest, ResultsShareOnePlacementThatOutlivesTheAnalysis) {
  Result high;
  Result low;
  {
    Outcome<Analysis, LoadFailure> loaded =
        Analysis::ReadBytes("id,pIC50,D1\n101,7.2,0\n102,6.8,7\n103,6.1,5\n104,5.4,1\n105,4.9,3\n", "five.csv", {});
    ASSERT_TRUE(loaded.Ok());
    Analysis& analysis = loaded.Value();
    analysis.Place({.threads = 1});
    high = analysis.At(6.5f);
    low = analysis.At(5.0f);
    EXPECT_EQ(high.placement.get(), &analysis.GetPlacement());
    EXPECT_EQ(low.placement.get(), &analysis.GetPlacement());
  }
  EXPECT_EQ(high.placement, low.placement);
  EXPECT_EQ(high.Profile().distanceSum, (std::vector<float>{16, 19, 13, 13, 11}));
  EXPECT_EQ(low.Profile().normMeanDistance, (std::vector<float>{0.625f, 1, 0.25f, 0.25f, 0}));
  EXPECT_EQ(low.Pairing().neighbour, (std::vector<int32_t>{1, 0, 4, 4, 2}));
  EXPECT_NE(high.classes.labels, low.classes.labels);
}

}  // namespace
}  // namespace zeli

// Descriptors near the top of single precision overflow the distances: the analysis says so and
// names the descriptors of largest magnitude, largest first, by name and column; values whose
// distances stay finite are no overflow.
TEST(DistanceOverflowTest, NamesTheDescriptorsOfLargestMagnitude) {
  const auto placed = [](const std::string& text) {
    zeli::Outcome<zeli::Analysis, zeli::LoadFailure> loaded = zeli::Analysis::ReadBytes(text, "huge.csv", {});
    EXPECT_TRUE(loaded.Ok()) << text;
    zeli::Analysis& analysis = loaded.Value();
    analysis.Place({.threads = 2});
    return std::move(analysis);
  };
  const zeli::Analysis huge =
      placed("id,pIC50,D1,MolWt,D3,D4\na,7.2,3.4e38,1,0,5\nb,6.8,-3.4e38,2,0,5\nc,6.1,1e30,3,0,5\nd,5.4,1,-4e37,0,5\n");
  const std::optional<zeli::DistanceOverflow> overflow = huge.Overflow();
  ASSERT_TRUE(overflow);
  ASSERT_EQ(overflow->largest.size(), 3u);
  const struct {
    int64_t descriptor;
    const char* name;
    int64_t column;
    float largest;
  } expected[] = {{0, "D1", 2, 3.4e38f}, {1, "MolWt", 3, 4e37f}, {3, "D4", 5, 5.0f}};  // D4 (5) before D3 (0)
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(overflow->largest[k].descriptor, expected[k].descriptor) << k;
    EXPECT_EQ(overflow->largest[k].name, expected[k].name) << k;
    EXPECT_EQ(overflow->largest[k].column, expected[k].column) << k;
    EXPECT_EQ(overflow->largest[k].largest, expected[k].largest) << k;
  }
  for (const char* finite : {"id,pIC50,D1,D2\na,7.2,9e18,1\nb,6.8,-4e18,3\nc,6.1,0,2\n",
                             "id,pIC50,D1\na,7.2,3.4e38\nb,6.8,3.4e38\nc,6.1,3.4e38\n"}) {
    const zeli::Analysis analysis = placed(finite);
    EXPECT_FALSE(analysis.Overflow()) << finite;
  }
}
