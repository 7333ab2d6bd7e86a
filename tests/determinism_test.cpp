// The report must come out byte for byte the same whichever SIMD target the distance stage runs
// on and however many threads share the work: every target and thread count this machine offers
// against the first one.
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <omp.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "dataset/compound_table.h"
#include "index/activity_classes.h"
#include "index/agreement_index.h"
#include "index/distance_profile.h"
#include "index/neighbour_pairing.h"
#include "report/report.h"

namespace {

struct DataSet {
  const char* name;
  int32_t compoundCount;
  int32_t descriptorCount;
  float activityThreshold;
  std::vector<float> table;
};

DataSet ReadExample(const char* name, int32_t compoundCount, int32_t descriptorCount, float activityThreshold) {
  DataSet set{name, compoundCount, descriptorCount, activityThreshold, {}};
  set.table.resize(static_cast<size_t>(compoundCount) * (descriptorCount + 2));
  std::ifstream input(std::string(ZELI_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  EXPECT_EQ(zeli::ReadCompoundTable(input, name, compoundCount, descriptorCount, set.table.data()), "");
  return set;
}

// Small whole-number descriptors: many exactly equal distances and means, so the pairing's
// tie-breaks decide, over several blocks of compounds with a ragged last one.
DataSet TiedDataSet() {
  DataSet set{"ties", 301, 5, 5.0f, {}};
  for (int32_t i = 0; i < set.compoundCount; ++i) {
    set.table.push_back(static_cast<float>(1000 + i));
    set.table.push_back(static_cast<float>(i % 10));
    for (int32_t k = 0; k < set.descriptorCount; ++k) set.table.push_back(static_cast<float>((i * 7 + k * 3) % 4));
  }
  return set;
}

std::string Report(const DataSet& set) {
  const int32_t n = set.compoundCount;
  const int32_t d = set.descriptorCount;
  std::vector<float> descriptors(static_cast<size_t>(n) * d + 1), profile(static_cast<size_t>(n) * zeli::kProfileColumns);
  std::vector<char> labels(n);
  std::vector<int32_t> neighbours(n);
  zeli::CopyDescriptors(set.table.data(), n, d, descriptors.data());
  float activeCount = 0.0f, lessActiveCount = 0.0f;
  zeli::ClassifyCompounds(set.table.data(), n, d, set.activityThreshold, labels.data(), activeCount, lessActiveCount);
  double minMeanDistance = 0.0, maxMeanDistance = 0.0;
  zeli::ComputeMeanDistances(descriptors.data(), set.table.data(), n, d, profile.data(), minMeanDistance,
                             maxMeanDistance);
  zeli::NormaliseMeanDistances(profile.data(), n, minMeanDistance, maxMeanDistance);
  zeli::PairNearestNeighbours(profile.data(), n, neighbours.data());
  float truePositives = 0.0f, trueNegatives = 0.0f, indexValue = 0.0f;
  zeli::ComputeAgreementIndex(n, labels.data(), neighbours.data(), activeCount, lessActiveCount, truePositives,
                              trueNegatives, indexValue);
  return zeli::FormatReport(n, d, profile.data(), set.table.data(), labels.data(), neighbours.data(), truePositives,
                            trueNegatives, activeCount, lessActiveCount, indexValue);
}

// "" when equal, else the first line that differs in both versions.
std::string FirstDifference(const std::string& expected, const std::string& found) {
  if (expected == found) return {};
  size_t at = 0;
  while (at < expected.size() && at < found.size() && expected[at] == found[at]) ++at;
  const size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
  const auto lineAt = [from](const std::string& text) { return text.substr(from, text.find('\n', from) - from); };
  return "expected \"" + lineAt(expected) + "\", found \"" + lineAt(found) + "\"";
}

class EveryTargetAndThreadCount : public testing::Test {
 protected:
  void TearDown() override {
    hwy::SetSupportedTargetsForTest(0);
    omp_set_num_threads(savedThreads_);
  }
  const int savedThreads_ = omp_get_max_threads();
};

TEST_F(EveryTargetAndThreadCount, GiveTheSameReport) {
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  const DataSet sets[] = {ReadExample("bzr.csv", 163, 167, 7.0f), TiedDataSet()};
  for (const DataSet& set : sets) {
    std::string first;
    for (const int64_t target : targets) {
      for (const int threads : {1, 2, 3}) {
        hwy::SetSupportedTargetsForTest(target);
        omp_set_num_threads(threads);
        const std::string report = Report(set);
        // Choosing a target resets Highway's dispatch; only a stage that dispatched sets it again.
        ASSERT_TRUE(hwy::GetChosenTarget().IsInitialized()) << "no stage chose a SIMD target at run time";
        if (first.empty()) {
          first = report;
          ASSERT_EQ(std::count(report.begin(), report.end(), '\n'), set.compoundCount + 9) << set.name;
          continue;
        }
        EXPECT_EQ(FirstDifference(first, report), "")
            << set.name << " on " << hwy::TargetName(target) << " with " << threads << " threads, against "
            << hwy::TargetName(targets.front()) << " with 1 thread";
      }
    }
  }
}

}  // namespace
