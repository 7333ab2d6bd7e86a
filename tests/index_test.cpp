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

#include "console/progress.h"
#include "support/same_value.h"
#include "zeli/index/activity_classes.h"
#include "zeli/index/agreement_index.h"
#include "zeli/index/distance_profile.h"
#include "zeli/index/neighbour_pairing.h"

namespace zeli {
namespace {

using testing::SameValue;
using testing::Shown;

// Runs each stage of the index on data sets of one to five compounds and compares the results with
// values worked out by hand. Distances are summed per row, averaged and scaled; the scaled values
// choose each row's neighbour, and the classes of the pairs give the agreement index. Floats are
// compared exactly, not within a tolerance, because a last-place difference can change a
// neighbour. A last test points standard error at a file and asks for a progress bar.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// What is not defined (0/0) is a NaN with its sign bit set on every platform, as the report's
// "-nan" shows it, whatever sign the processor gives 0/0.
const float kUndefined = std::copysign(kNaN, -1.0f);

// Bit for bit, and a NaN with the same sign.
bool SameReported(float actual, float expected) {
  // The sign is tested apart from the value, so that a NaN which would print as "nan" does not
  // pass where the report must show "-nan".
  return SameValue(actual, expected) && std::signbit(actual) == std::signbit(expected);
}

TEST(ActivityClassesTest, ThresholdBelongsToClassH) {
  // 6.5 equals the threshold and still becomes H, so the comparison is inclusive; only 4.1 falls
  // below it.
  const std::vector<float> activities = {6.5f, 4.1f, 7.0f};
  const ActivityClasses classes = ClassifyCompounds(activities, 6.5f);
  EXPECT_EQ(std::string(classes.labels.begin(), classes.labels.end()), "HLH");
  EXPECT_EQ(classes.activeCount, 2.0f);
  EXPECT_EQ(classes.lessActiveCount, 1.0f);
}

// The descriptors of n compounds, with activities that play no part in the distances.
struct Compounds {
  std::vector<float> activities;
  std::vector<float> descriptors;
  int32_t d = 0;
  // The row count comes from the activities, so compounds with d = 0 can still be described.
  CompoundsView View() const {
    return {static_cast<int32_t>(activities.size()), d, activities, descriptors};
  }
};

Compounds CompoundsOf(int32_t d, std::vector<float> descriptors) {
  // Six values with d = 2 make three compounds. With d = 0 the division is skipped and no compound
  // is made, so the caller must add the activities itself.
  const size_t n = d > 0 ? descriptors.size() / static_cast<size_t>(d) : 0;
  return {std::vector<float>(n, 6.0f), std::move(descriptors), d};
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

// Rounded once, from double to the nearest float. Summing the squares of 0.2f and 0.1f with
// rounding after each term gives the next float up.
const float kNearestToSqrtOfOneTwentieth = static_cast<float>(std::sqrt(0.05));

// In the first case row 0 has the distances 7, 5, 1 and 3, which sum to 16; over the 4 other
// compounds that is 4. The means run from 2.75 to 4.75, so it scales to (4 - 2.75) / 2 = 0.625.
// When all means are equal the range is zero, and the scaled value is undefined.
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
     {kUndefined, kUndefined}, {0, 0}},
    {"one compound", 3, {1, 2, 3}, {0}, {kUndefined}, {kUndefined}, {0}},
    {"two compounds", 2, {1, 1, 4, 5}, {5, 5}, {5, 5}, {kUndefined, kUndefined}, {0, 0}},
    {"no descriptors", 0, {}, {0, 0, 0}, {0, 0, 0}, {kUndefined, kUndefined, kUndefined}, {0, 0, 0}},
};

TEST(DistanceProfileTest, WorkedExamples) {
  for (const ProfileCase& c : kProfileCases) {
    SCOPED_TRACE(c.name);
    const int32_t n = static_cast<int32_t>(c.euclidean.size());
    Compounds compounds = CompoundsOf(c.descriptorCount, c.descriptors);
    compounds.activities.resize(static_cast<size_t>(n), 6.0f);  // also with no descriptors
    DistanceProfile profile = ComputeMeanDistances(compounds.View(), 2);
    NormaliseMeanDistances(profile);
    const NeighbourPairing pairing = PairNearestNeighbours(profile.normMeanDistance);
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_TRUE(SameValue(profile.distanceSum[i], c.euclidean[i]))
          << "Euclidean_Distance of row " << i << ": " << Shown(profile.distanceSum[i]);
      EXPECT_TRUE(SameReported(profile.meanDistance[i], c.mean[i]))
          << "Mean_Distance of row " << i << ": " << Shown(profile.meanDistance[i]);
      EXPECT_TRUE(SameReported(profile.normMeanDistance[i], c.norm[i]))
          << "Norm_MeanDistance of row " << i << ": " << Shown(profile.normMeanDistance[i]);
    }
    EXPECT_EQ(pairing.neighbour, c.neighbours);
  }
}

TEST(DistanceProfileTest, ExtremesOfTheWorkedExample) {
  // The temporary Compounds lives until the end of this full expression, so the data behind the
  // view outlasts the call.
  const DistanceProfile profile = ComputeMeanDistances(CompoundsOf(1, {0, 7, 5, 1, 3}).View(), 1);
  EXPECT_EQ(profile.minMeanDistance, 2.75);
  EXPECT_EQ(profile.maxMeanDistance, 4.75);
}

struct PairingCase {
  const char* name;
  std::vector<float> norms;
  std::vector<int32_t> neighbours;
};

// A row takes the smallest separation that is above zero and below that row's largest; without one
// it falls back to row 0. For {0.5, 0, 1} row 0 sees 0.5 twice, both its largest, and is paired
// with itself. Separations behave as squared differences: 2^-80 squared underflows, while 2^-70
// squared is the subnormal 2^-140.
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
    EXPECT_EQ(PairNearestNeighbours(c.norms).neighbour, c.neighbours);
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

// The NaN of an empty class, sign bit set, on every platform: the report shows "-nan" whether or
// not the processor sets the sign of 0/0.
const float kEmptyClassIndex = std::copysign(kNaN, -1.0f);

// In the first case only row 1 (H, neighbour 0) and row 2 (L, neighbour 3) match their neighbour's
// class. That is 1 of 3 H and 1 of 2 L, and the mean of 1/3 and 1/2 is 5/12.
const AgreementCase kAgreementCases[] = {
    {"five twelfths", "HHLLH", {2, 0, 3, 4, 3}, 1, 1, static_cast<float>(5.0 / 12.0)},
    {"seven twelfths", "HHHLL", {1, 0, 4, 4, 2}, 2, 1, static_cast<float>(7.0 / 12.0)},
    {"every neighbour shares the class", "HHLL", {1, 0, 3, 2}, 2, 2, 1.0f},
    {"no neighbour shares the class", "HLHL", {1, 0, 3, 2}, 0, 0, 0.0f},
    {"row 0 paired with itself", "HL", {0, 0}, 1, 0, 0.5f},
    {"empty class L", "HHH", {1, 0, 1}, 3, 0, kEmptyClassIndex},
    {"empty class H", "LL", {1, 0}, 0, 2, kEmptyClassIndex},
};

TEST(AgreementIndexTest, WorkedExamples) {
  for (const AgreementCase& c : kAgreementCases) {
    SCOPED_TRACE(c.name);
    ActivityClasses classes;
    for (const char label : std::string(c.labels)) {
      classes.labels.push_back(label);
      (label == 'H' ? classes.activeCount : classes.lessActiveCount) += 1.0f;
    }
    const Agreement agreement = ComputeAgreementIndex(classes, {c.neighbours});
    EXPECT_EQ(agreement.truePositives, c.truePositives);
    EXPECT_EQ(agreement.trueNegatives, c.trueNegatives);
    EXPECT_TRUE(SameReported(agreement.index, c.index)) << Shown(agreement.index);
    EXPECT_EQ(std::signbit(agreement.index), std::signbit(c.index));
  }
}

// x86 gives 0/0 the sign bit; a NaN without it, as ARM gives 0/0, still comes out as the report's
// "-nan".
TEST(AgreementIndexTest, UndefinedWhateverTheSignOfTheProcessorsNaN) {
  // The NaN goes in with either sign, as the first argument and then as the second, so the
  // expected sign cannot just be carried over from the input.
  for (const float nan : {kNaN, -kNaN}) {
    EXPECT_TRUE(SameReported(IndexFromCounts(nan, 1, 0, 1), kUndefined)) << Shown(nan);
    EXPECT_TRUE(SameReported(IndexFromCounts(0, nan, 0, 1), kUndefined)) << Shown(nan);
  }
}

TEST(ProgressBarTest, SilentWhenStandardErrorIsNotATerminal) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // Keeps a second descriptor on the real standard error, because the dup2 below closes the
  // original before reusing its number.
  const int savedError = ::dup(STDERR_FILENO);
  ::dup2(::fileno(file), STDERR_FILENO);
  // Asked while standard error still refers to the temporary file, and kept as a plain bool so
  // that the check can wait until it is restored.
  const bool drawsBar = static_cast<bool>(TerminalProgressBar());
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  std::fclose(file);
  EXPECT_FALSE(drawsBar);
}

}  // namespace
}  // namespace zeli
