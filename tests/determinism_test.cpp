// The report must come out byte for byte the same whichever SIMD target the distance stage runs
// on and however many threads share the work: every target and thread count this machine offers
// against the first one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/every_target.h"
#include "zeli/fixed_layout/reader.h"
#include "zeli/index/pipeline.h"
#include "zeli/report/report.h"

namespace zeli {
namespace {

struct DataSet {
  const char* name;
  CompoundTable table;
  float activityThreshold;
};

DataSet ReadExample(const char* name, float activityThreshold) {
  std::ifstream input(std::string(ZELI_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  ReadOutcome read = ReadCompoundTable(input, name);
  EXPECT_FALSE(read.Failed()) << read.ErrorMessage();
  return {name, std::move(read.table), activityThreshold};
}

// Small whole-number descriptors: many exactly equal distances and means, so the pairing's
// tie-breaks decide, over several blocks of compounds with a ragged last one.
DataSet TiedDataSet() {
  DataSet set{"ties", CompoundTable(301, 5), 5.0f};
  for (int32_t i = 0; i < 301; ++i) {
    set.table.CompoundNumbers()[i] = static_cast<float>(1000 + i);
    set.table.Activities()[i] = static_cast<float>(i % 10);
    for (int32_t k = 0; k < 5; ++k) set.table.Descriptors()[i * 5 + k] = static_cast<float>((i * 7 + k * 3) % 4);
  }
  return set;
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

// One test per target and thread count, so that CTest names the one that differs; each against
// the first choice, whose reports are made once.
class EveryTargetAndThreadCount : public ::testing::TestWithParam<testing::DispatchChoice> {
 protected:
  struct Expected {
    DataSet set;
    std::string report;  // on the first choice
  };
  static const std::vector<Expected>& FirstChoiceReports() {
    static const std::vector<Expected> expected = [] {
      std::vector<Expected> made;
      const testing::DispatchChoice first = testing::EveryTargetAndThreadCount().front();
      std::vector<DataSet> sets;
      sets.push_back(ReadExample("bzr.csv", 7.0f));
      sets.push_back(TiedDataSet());
      for (DataSet& set : sets) {
        std::string report = FormatReport(set.table, first.Run(set.table.View(), set.activityThreshold));
        made.push_back({std::move(set), std::move(report)});
      }
      return made;
    }();
    return expected;
  }
};

TEST_P(EveryTargetAndThreadCount, GivesTheSameReport) {
  const testing::DispatchChoice& choice = GetParam();
  const std::string first = testing::EveryTargetAndThreadCount().front().Name();
  for (const Expected& expected : FirstChoiceReports()) {
    const DataSet& set = expected.set;
    ASSERT_EQ(std::count(expected.report.begin(), expected.report.end(), '\n'), set.table.CompoundCount() + 9)
        << set.name;
    const Result result = choice.Run(set.table.View(), set.activityThreshold);
    ASSERT_EQ(result.placement->simdTarget, choice.simdTarget) << "could not force " << choice.Name();
    EXPECT_EQ(FirstDifference(expected.report, FormatReport(set.table, result)), "")
        << set.name << " on " << choice.Name() << ", against " << first;
  }
}

INSTANTIATE_TEST_SUITE_P(Here, EveryTargetAndThreadCount, ::testing::ValuesIn(testing::EveryTargetAndThreadCount()),
                         testing::DispatchChoiceTestName());

}  // namespace
}  // namespace zeli
