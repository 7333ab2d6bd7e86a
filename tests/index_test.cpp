// The index stages on small data sets whose every value is known: classes, distance profile,
// pairing and agreement index.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "dialogue/progress.h"
#include "index/activity_classes.h"
#include "index/agreement_index.h"
#include "index/distance_profile.h"
#include "index/neighbour_pairing.h"

namespace zeli {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Equal as stored: the same value, or both NaN.
bool SameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

std::string Show(float x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (%a)", double{x}, double{x});
  return text;
}

TEST(ActivityClassesTest, ThresholdBelongsToClassH) {
  const float table[] = {1, 6.5f, 2, 4.1f, 3, 7.0f};  // d = 0: compound number and activity
  char labels[3];
  float active = -1, lessActive = -1;
  ClassifyCompounds(table, 3, 0, 6.5f, labels, active, lessActive);
  EXPECT_EQ(std::string(labels, 3), "HLH");
  EXPECT_EQ(active, 2.0f);
  EXPECT_EQ(lessActive, 1.0f);
}

struct ProfileCase {
  const char* name;
  int32_t descriptorCount;
  std::vector<float> descriptors;  // n × d, row-major
  std::vector<float> euclidean;
  std::vector<float> mean;
  std::vector<float> norm;
  std::vector<int32_t> neighbours;
};

const float kNearestToSqrtOfOneTwentieth = static_cast<float>(std::sqrt(0.05));

const ProfileCase kProfileCases[] = {
    {"five compounds on one axis", 1, {0, 7, 5, 1, 3},
     {16, 19, 13, 13, 11}, {4, 4.75f, 3.25f, 3.25f, 2.75f}, {0.625f, 1, 0.25f, 0.25f, 0},
     {1, 0, 4, 4, 2}},
    {"three points on a line in the plane", 2, {0, 0, 3, 4, 6, 8},
     {15, 10, 15}, {7.5f, 5, 7.5f}, {1, 0, 1}, {0, 0, 0}},
    // Rows 0 and 3 have the same exact sum, but add their distances in opposite orders.
    {"summation order", 1, {-0.4f, -0.1f, 0.1f, 0.4f},
     {1.6f, 1, 1, std::nextafter(1.6f, 0.0f)},
     {static_cast<float>(8.0 / 15.0), static_cast<float>(1.0 / 3.0), static_cast<float>(1.0 / 3.0),
      std::nextafter(static_cast<float>(8.0 / 15.0), 0.0f)},
     {1, 0, 0, 1 - 5 * std::ldexp(1.0f, -24)}, {3, 3, 3, 0}},
    // The sum of squares, rounded after each term, ends just above 0.05.
    {"rounding inside a distance", 2, {0, 0, 0.2f, 0.1f},
     {std::nextafter(kNearestToSqrtOfOneTwentieth, 1.0f), std::nextafter(kNearestToSqrtOfOneTwentieth, 1.0f)},
     {std::nextafter(kNearestToSqrtOfOneTwentieth, 1.0f), std::nextafter(kNearestToSqrtOfOneTwentieth, 1.0f)},
     {kNaN, kNaN}, {0, 0}},
    {"one compound", 3, {1, 2, 3}, {0}, {kNaN}, {kNaN}, {0}},
    {"two compounds", 2, {1, 1, 4, 5}, {5, 5}, {5, 5}, {kNaN, kNaN}, {0, 0}},
    {"no descriptors", 0, {}, {0, 0, 0}, {0, 0, 0}, {kNaN, kNaN, kNaN}, {0, 0, 0}},
};

TEST(DistanceProfileTest, WorkedExamples) {
  for (const ProfileCase& c : kProfileCases) {
    SCOPED_TRACE(c.name);
    const int32_t n = static_cast<int32_t>(c.euclidean.size());
    const int32_t d = c.descriptorCount;
    std::vector<float> table;
    for (int32_t i = 0; i < n; ++i) {
      table.push_back(static_cast<float>(101 + i));
      table.push_back(6.0f);
      for (int32_t k = 0; k < d; ++k) table.push_back(c.descriptors[static_cast<size_t>(i * d + k)]);
    }
    std::vector<float> profile(static_cast<size_t>(n) * kProfileColumns, -1.0f);
    double minMean = -1, maxMean = -1;
    ComputeMeanDistances(c.descriptors.data(), table.data(), n, d, profile.data(), minMean, maxMean);
    NormaliseMeanDistances(profile.data(), n, minMean, maxMean);
    std::vector<int32_t> neighbours(static_cast<size_t>(n), -1);
    PairNearestNeighbours(profile.data(), n, neighbours.data());
    for (int32_t i = 0; i < n; ++i) {
      const float* row = &profile[static_cast<size_t>(i) * kProfileColumns];
      EXPECT_EQ(row[kCompNo], static_cast<float>(101 + i)) << "row " << i;
      EXPECT_PRED2(SameValue, row[kEuclideanDistance], c.euclidean[i])
          << "Euclidean_Distance of row " << i << ": " << Show(row[kEuclideanDistance]);
      EXPECT_PRED2(SameValue, row[kMeanDistance], c.mean[i])
          << "Mean_Distance of row " << i << ": " << Show(row[kMeanDistance]);
      EXPECT_PRED2(SameValue, row[kNormMeanDistance], c.norm[i])
          << "Norm_MeanDistance of row " << i << ": " << Show(row[kNormMeanDistance]);
    }
    EXPECT_EQ(neighbours, c.neighbours);
  }
}

TEST(DistanceProfileTest, ExtremesOfTheWorkedExample) {
  const float descriptors[] = {0, 7, 5, 1, 3};
  const float table[] = {101, 7.2f, 0, 102, 6.8f, 7, 103, 6.1f, 5, 104, 5.4f, 1, 105, 4.9f, 3};
  float profile[5 * kProfileColumns];
  double minMean = 0, maxMean = 0;
  ComputeMeanDistances(descriptors, table, 5, 1, profile, minMean, maxMean);
  EXPECT_EQ(minMean, 2.75);
  EXPECT_EQ(maxMean, 4.75);
}

struct PairingCase {
  const char* name;
  std::vector<float> norms;
  std::vector<int32_t> neighbours;
};

const PairingCase kPairingCases[] = {
    {"ties go to the lowest row, equal values are never chosen", {0.625f, 1, 0.25f, 0.25f, 0}, {1, 0, 4, 4, 2}},
    {"only separations equal to the largest: row 0, even for row 0", {0.5f, 0, 1}, {0, 0, 0}},
    {"two distinct values", {1, 0, 1}, {0, 0, 0}},
    {"last-place differences decide", {1, 0, 0, 1 - 5 * std::ldexp(1.0f, -24)}, {3, 3, 3, 0}},
    {"separation underflows to zero", {0, std::ldexp(1.0f, -80), 1}, {0, 0, 0}},
    {"separation is a positive subnormal", {0, std::ldexp(1.0f, -70), 1}, {1, 0, 0}},
    {"all values equal", {0.3f, 0.3f, 0.3f}, {0, 0, 0}},
    {"two compounds: NaN", {kNaN, kNaN}, {0, 0}},
    {"one compound", {kNaN}, {0}},
};

TEST(NeighbourPairingTest, WorkedExamples) {
  for (const PairingCase& c : kPairingCases) {
    SCOPED_TRACE(c.name);
    const int32_t n = static_cast<int32_t>(c.norms.size());
    std::vector<float> profile(static_cast<size_t>(n) * kProfileColumns, 0.0f);
    for (int32_t i = 0; i < n; ++i) {
      profile[static_cast<size_t>(i) * kProfileColumns + kNormMeanDistance] = c.norms[i];
    }
    std::vector<int32_t> neighbours(static_cast<size_t>(n), -1);
    PairNearestNeighbours(profile.data(), n, neighbours.data());
    EXPECT_EQ(neighbours, c.neighbours);
  }
}

struct AgreementCase {
  const char* name;
  const char* labels;
  std::vector<int32_t> neighbours;
  float truePositives;
  float trueNegatives;
  float index;
};

const AgreementCase kAgreementCases[] = {
    {"five twelfths", "HHLLH", {2, 0, 3, 4, 3}, 1, 1, static_cast<float>(5.0 / 12.0)},
    {"seven twelfths", "HHHLL", {1, 0, 4, 4, 2}, 2, 1, static_cast<float>(7.0 / 12.0)},
    {"every neighbour shares the class", "HHLL", {1, 0, 3, 2}, 2, 2, 1.0f},
    {"no neighbour shares the class", "HLHL", {1, 0, 3, 2}, 0, 0, 0.0f},
    {"row 0 paired with itself", "HL", {0, 0}, 1, 0, 0.5f},
    {"empty class L", "HHH", {1, 0, 1}, 3, 0, kNaN},
    {"empty class H", "LL", {1, 0}, 0, 2, kNaN},
};

TEST(AgreementIndexTest, WorkedExamples) {
  for (const AgreementCase& c : kAgreementCases) {
    SCOPED_TRACE(c.name);
    const int32_t n = static_cast<int32_t>(c.neighbours.size());
    float active = 0, lessActive = 0;
    for (int32_t i = 0; i < n; ++i) (c.labels[i] == 'H' ? active : lessActive) += 1.0f;
    float truePositives = -1, trueNegatives = -1, index = -1;
    ComputeAgreementIndex(n, c.labels, c.neighbours.data(), active, lessActive, truePositives, trueNegatives,
                          index);
    EXPECT_EQ(truePositives, c.truePositives);
    EXPECT_EQ(trueNegatives, c.trueNegatives);
    EXPECT_PRED2(SameValue, index, c.index) << Show(index);
  }
}

// The stage reports growing fractions that end at exactly 1, all from the calling thread, even
// though the work itself runs on several threads.
TEST(DistanceProfileTest, ReportsProgressFromTheCallingThreadOnly) {
  const int32_t n = 300, d = 3;
  std::vector<float> descriptors(static_cast<size_t>(n * d)), table(static_cast<size_t>(n * (d + 2)));
  for (size_t k = 0; k < descriptors.size(); ++k) descriptors[k] = static_cast<float>(k % 17);
  std::vector<float> profile(static_cast<size_t>(n) * kProfileColumns);
  std::mutex mutex;
  std::vector<double> fractions;
  bool otherThread = false;
  const std::thread::id caller = std::this_thread::get_id();
  double minMean = 0, maxMean = 0;
  ComputeMeanDistances(descriptors.data(), table.data(), n, d, profile.data(), minMean, maxMean,
                       [&](double fraction) {
                         std::lock_guard<std::mutex> lock(mutex);
                         fractions.push_back(fraction);
                         if (std::this_thread::get_id() != caller) otherThread = true;
                       });
  ASSERT_FALSE(fractions.empty());
  EXPECT_FALSE(otherThread);
  for (size_t k = 1; k < fractions.size(); ++k) EXPECT_LE(fractions[k - 1], fractions[k]);
  EXPECT_GT(fractions.front(), 0.0);
  EXPECT_EQ(fractions.back(), 1.0);
}

// A callback that fails (a progress bar out of memory, say) must not end the program from inside
// the worker threads: its exception comes out of the stage like any other.
TEST(DistanceProfileTest, PassesOnAFailureOfTheProgressCallback) {
  const int32_t n = 300, d = 2;
  std::vector<float> descriptors(static_cast<size_t>(n * d), 1.0f), table(static_cast<size_t>(n * (d + 2)));
  std::vector<float> profile(static_cast<size_t>(n) * kProfileColumns);
  double minMean = 0, maxMean = 0;
  EXPECT_THROW(ComputeMeanDistances(descriptors.data(), table.data(), n, d, profile.data(), minMean, maxMean,
                                    [](double) { throw std::bad_alloc(); }),
               std::bad_alloc);
}

TEST(ProgressBarTest, SilentWhenStandardErrorIsNotATerminal) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int savedError = ::dup(STDERR_FILENO);
  ::dup2(::fileno(file), STDERR_FILENO);
  const bool drawsBar = static_cast<bool>(TerminalProgressBar());
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  std::fclose(file);
  EXPECT_FALSE(drawsBar);
}

}  // namespace
}  // namespace zeli
