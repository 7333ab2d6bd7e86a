#include "zeli/index/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>

#include "zeli/index/agreement_index.h"

namespace zeli {

namespace {

// What k additions of 1.0f starting from 0 give, as ClassifyCompounds and ComputeAgreementIndex
// count: exact up to 2^24, where 2^24 + 1 rounds back to 2^24 (ties to even) for good.
float CountAsFloat(int64_t k) {
  constexpr int64_t kLastExact = int64_t{1} << 24;
  return static_cast<float>(std::min(k, kLastExact));
}

// For each row, the rows paired with it, as one array cut into runs (built in O(n)).
struct PairedWith {
  std::vector<int32_t> start;  // n + 1 offsets into `rows`
  std::vector<int32_t> rows;
};

PairedWith ReverseNeighbours(const std::vector<int32_t>& neighbour) {
  const size_t n = neighbour.size();
  PairedWith reverse;
  reverse.start.assign(n + 1, 0);
  for (const int32_t j : neighbour) ++reverse.start[static_cast<size_t>(j) + 1];
  std::partial_sum(reverse.start.begin(), reverse.start.end(), reverse.start.begin());
  reverse.rows.resize(n);
  std::vector<int32_t> next(reverse.start.begin(), reverse.start.end() - 1);
  for (size_t i = 0; i < n; ++i) {
    reverse.rows[static_cast<size_t>(next[static_cast<size_t>(neighbour[i])]++)] = static_cast<int32_t>(i);
  }
  return reverse;
}

}  // namespace

std::vector<float> DistinctActivities(std::span<const float> activities) {
  std::vector<float> values;
  values.reserve(activities.size());
  // No threshold equals a NaN, and a NaN threshold has no place in an ascending list.
  for (const float a : activities) {
    if (!std::isnan(a)) values.push_back(a);
  }
  // Stable, so that of +0 and -0 (equal under <) the one met first stays in front and is kept.
  std::stable_sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// The classes only shrink as the threshold rises: starting with every compound in H (a NaN
// activity is never >= anything, so it starts and stays in L), the thresholds in ascending order
// move the compounds whose activity is below them to L, lowest activity first. A compound i
// counts as agreeing through its own pair (i, neighbour[i]); moving c changes the agreement of c
// and of every i paired with c, and of nothing else. Each compound moves once and appears in one
// reverse list, so the whole walk is O(n) after the sorts.
std::vector<SweepRow> SweepThresholds(std::span<const float> activities, const NeighbourPairing& pairing,
                                      std::span<const float> thresholds) {
  const std::vector<int32_t>& neighbour = pairing.neighbour;
  const size_t n = activities.size();
  if (neighbour.size() != n) {
    throw std::invalid_argument("SweepThresholds: " + std::to_string(neighbour.size()) + " pairings for " +
                                std::to_string(n) + " activities");
  }
  for (const int32_t j : neighbour) {
    if (j < 0 || static_cast<size_t>(j) >= n) {
      throw std::invalid_argument("SweepThresholds: a pairing names row " + std::to_string(j) + " of " +
                                  std::to_string(n));
    }
  }

  std::vector<int32_t> byActivity;
  byActivity.reserve(n);
  std::vector<char> isHigh(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!std::isnan(activities[i])) {
      byActivity.push_back(static_cast<int32_t>(i));
      isHigh[i] = 1;
    }
  }
  std::sort(byActivity.begin(), byActivity.end(), [&](int32_t a, int32_t b) {
    return activities[static_cast<size_t>(a)] < activities[static_cast<size_t>(b)];
  });

  // Thresholds ascending, NaN last: a NaN threshold holds no compound in H.
  std::vector<int32_t> order(thresholds.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const float ta = thresholds[static_cast<size_t>(a)];
    const float tb = thresholds[static_cast<size_t>(b)];
    return ta < tb || (!std::isnan(ta) && std::isnan(tb));
  });

  const PairedWith reverse = ReverseNeighbours(neighbour);
  int64_t highCount = static_cast<int64_t>(byActivity.size());
  int64_t truePositives = 0;
  int64_t trueNegatives = 0;
  // +1 to the count its own pair earns row i, or -1 to take it back.
  const auto countPair = [&](size_t i, int64_t sign) {
    const char own = isHigh[i];
    if (own != isHigh[static_cast<size_t>(neighbour[i])]) return;
    (own ? truePositives : trueNegatives) += sign;
  };
  for (size_t i = 0; i < n; ++i) countPair(i, +1);

  const auto moveToLow = [&](size_t c) {
    const std::span<const int32_t> pairedWithC(reverse.rows.data() + reverse.start[c],
                                               reverse.rows.data() + reverse.start[c + 1]);
    countPair(c, -1);
    for (const int32_t i : pairedWithC) {
      if (static_cast<size_t>(i) != c) countPair(static_cast<size_t>(i), -1);  // c itself is counted once
    }
    isHigh[c] = 0;
    --highCount;
    countPair(c, +1);
    for (const int32_t i : pairedWithC) {
      if (static_cast<size_t>(i) != c) countPair(static_cast<size_t>(i), +1);
    }
  };

  std::vector<SweepRow> rows(thresholds.size());
  size_t moved = 0;
  for (const int32_t which : order) {
    const float threshold = thresholds[static_cast<size_t>(which)];
    // activity >= threshold fails exactly when activity < threshold, or either is NaN.
    while (moved < byActivity.size() &&
           (std::isnan(threshold) || activities[static_cast<size_t>(byActivity[moved])] < threshold)) {
      moveToLow(static_cast<size_t>(byActivity[moved++]));
    }
    SweepRow& row = rows[static_cast<size_t>(which)];
    row.threshold = threshold;
    row.activeCount = CountAsFloat(highCount);
    row.lessActiveCount = CountAsFloat(static_cast<int64_t>(n) - highCount);
    row.truePositives = CountAsFloat(truePositives);
    row.trueNegatives = CountAsFloat(trueNegatives);
    row.index = IndexFromCounts(row.truePositives, row.activeCount, row.trueNegatives, row.lessActiveCount);
  }
  return rows;
}

}  // namespace zeli
