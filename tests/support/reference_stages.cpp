#include "support/reference_stages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace zeli::reference {

namespace {

// single(x): rounding to the nearest single-precision value, ties to even.
float Single(double x) { return static_cast<float>(x); }

}  // namespace

DistanceProfile ComputeMeanDistances(const CompoundsView& compounds, const ProgressCallback& progress) {
  const int64_t n = compounds.compoundCount;
  const int64_t d = compounds.descriptorCount;
  const auto D = [&](int64_t row, int64_t k) { return double{compounds.descriptors[row * d + k]}; };
  DistanceProfile profile;
  std::vector<float> distanceRow(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    // Distances from compound i to every compound, itself included.
    for (int64_t j = 0; j < n; ++j) {
      float s = 0.0f;
      for (int64_t k = 0; k < d; ++k) {
        const float delta = Single(D(i, k) - D(j, k));
        const double square = double{delta} * double{delta};
        s = Single(double{s} + square);
      }
      distanceRow[j] = Single(std::sqrt(double{s}));
    }
    // The nearest other compound: every j in increasing order, kept only when strictly closer.
    int32_t nearest = -1;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (int64_t j = 0; j < n; ++j) {
      if (j != i && distanceRow[j] < nearestDistance) {
        nearest = static_cast<int32_t>(j);
        nearestDistance = distanceRow[j];
      }
    }
    profile.nearestCompound.push_back(nearest);
    profile.nearestDistance.push_back(nearestDistance);
    float S = 0.0f;
    for (int64_t j = 0; j < n; ++j) S = Single(double{S} + double{distanceRow[j]});
    profile.distanceSum.push_back(S);
    profile.meanDistance.push_back(Single(double{S} / static_cast<double>(n - 1)));
    if (progress) progress(static_cast<double>(i + 1) / static_cast<double>(n));
  }
  if (n == 0) return profile;
  // The axis's ends, found by the standard library rather than by loops like the program's, so
  // that a fault in the program's search shows here. The first smallest and the first largest
  // mean: a lone compound's undefined mean is both.
  profile.minMeanDistance = *std::ranges::min_element(profile.meanDistance);
  profile.maxMeanDistance = *std::ranges::max_element(profile.meanDistance);
  return profile;
}

void NormaliseMeanDistances(DistanceProfile& profile) {
  profile.normMeanDistance.clear();
  for (const float mean : profile.meanDistance) {
    profile.normMeanDistance.push_back(Single((double{mean} - profile.minMeanDistance) /
                                              (profile.maxMeanDistance - profile.minMeanDistance)));
  }
}

NeighbourPairing PairNearestNeighbours(std::span<const float> normMeanDistance) {
  const int64_t n = static_cast<int64_t>(normMeanDistance.size());
  const auto Norm = [&](int64_t row) { return double{normMeanDistance[row]}; };
  // M(j, i) at [j * n + i]: the separation of compounds i and j.
  std::vector<float> separation(static_cast<size_t>(n * n));
  const auto M = [&](int64_t j, int64_t i) -> float& { return separation[static_cast<size_t>(j * n + i)]; };
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t j = 0; j < n; ++j) {
      const double difference = Norm(i) - Norm(j);
      M(j, i) = Single(difference * difference);
    }
  }
  std::vector<float> largestSeparation(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    float L = M(0, i);
    for (int64_t j = 0; j < n; ++j) {
      if (M(j, i) > L) L = M(j, i);
    }
    largestSeparation[i] = L;
  }
  NeighbourPairing pairing;
  pairing.neighbour.assign(static_cast<size_t>(n), 0);
  for (int64_t i = 0; i < n; ++i) {
    float best = largestSeparation[i];
    for (int64_t j = 0; j < n; ++j) {
      if (M(j, i) < best && M(j, i) > 0.0f) {
        best = M(j, i);
        pairing.neighbour[i] = static_cast<int32_t>(j);
      }
    }
  }
  return pairing;
}

Result ComputeIndex(const CompoundsView& compounds, float activityThreshold) {
  Result result;
  for (const float activity : compounds.activities) {
    const bool active = activity >= activityThreshold;
    result.classes.labels.push_back(active ? 'H' : 'L');
    (active ? result.classes.activeCount : result.classes.lessActiveCount) += 1.0f;
  }
  Placement placement;
  placement.profile = reference::ComputeMeanDistances(compounds);
  reference::NormaliseMeanDistances(placement.profile);
  placement.pairing = reference::PairNearestNeighbours(placement.profile.normMeanDistance);
  // The space index: the nearest compound in descriptor space as the pair, a compound without one
  // paired with itself.
  NeighbourPairing& space = placement.spacePairing;
  for (size_t i = 0; i < placement.profile.nearestCompound.size(); ++i) {
    const int32_t nearest = placement.profile.nearestCompound[i];
    space.neighbour.push_back(nearest < 0 ? static_cast<int32_t>(i) : nearest);
  }
  const auto agreementOver = [&](const NeighbourPairing& pairing) {
    Agreement agreement;
    const std::vector<char>& labels = result.classes.labels;
    for (size_t i = 0; i < labels.size(); ++i) {
      if (labels[i] != labels[static_cast<size_t>(pairing.neighbour[i])]) continue;
      (labels[i] == 'H' ? agreement.truePositives : agreement.trueNegatives) += 1.0f;
    }
    agreement.index = Single((double{agreement.truePositives} / double{result.classes.activeCount} +
                              double{agreement.trueNegatives} / double{result.classes.lessActiveCount}) /
                             2.0);
    return agreement;
  };
  result.agreement = agreementOver(placement.pairing);
  result.spaceAgreement = agreementOver(space);
  // The chance levels are a formula of the pairs, proven on their own by enumeration: the same
  // formula here.
  const auto activeCount = static_cast<int64_t>(result.classes.activeCount);
  result.chance = ChanceLevelOf(DescribePairing(placement.pairing.neighbour), activeCount);
  result.spaceChance = ChanceLevelOf(DescribePairing(space.neighbour), activeCount);
  result.placement = std::make_shared<const Placement>(std::move(placement));
  return result;
}

}  // namespace zeli::reference
