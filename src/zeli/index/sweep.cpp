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

void CheckPairing(const std::vector<int32_t>& neighbour, size_t n) {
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
}

// The rows with an activity (not NaN), lowest activity first: the order they move to L in.
std::vector<int32_t> RowsByActivity(std::span<const float> activities) {
  std::vector<int32_t> byActivity;
  byActivity.reserve(activities.size());
  for (size_t i = 0; i < activities.size(); ++i) {
    if (!std::isnan(activities[i])) byActivity.push_back(static_cast<int32_t>(i));
  }
  std::sort(byActivity.begin(), byActivity.end(), [&](int32_t a, int32_t b) {
    return activities[static_cast<size_t>(a)] < activities[static_cast<size_t>(b)];
  });
  return byActivity;
}

// The thresholds' places, thresholds ascending, NaN last: a NaN threshold holds no compound in H.
std::vector<int32_t> AscendingOrder(std::span<const float> thresholds) {
  std::vector<int32_t> order(thresholds.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const float ta = thresholds[static_cast<size_t>(a)];
    const float tb = thresholds[static_cast<size_t>(b)];
    return ta < tb || (!std::isnan(ta) && std::isnan(tb));
  });
  return order;
}

// The classes and the agreeing pairs as compounds move from H to L.
class SweepCounts {
 public:
  // Every compound with an activity in H (a NaN activity is never >= anything: it starts in L).
  SweepCounts(std::span<const float> activities, const std::vector<int32_t>& neighbour)
      : neighbour_(neighbour), reverse_(ReverseNeighbours(neighbour)), isHigh_(activities.size(), 0) {
    for (size_t i = 0; i < activities.size(); ++i) {
      if (!std::isnan(activities[i])) {
        isHigh_[i] = 1;
        ++highCount_;
      }
    }
    for (size_t i = 0; i < isHigh_.size(); ++i) CountPair(i, +1);
  }

  // Moves compound c to L: the agreement of c and of every compound paired with c is taken back
  // and counted again.
  void MoveToLow(size_t c) {
    const std::span<const int32_t> pairedWithC(reverse_.rows.data() + reverse_.start[c],
                                               reverse_.rows.data() + reverse_.start[c + 1]);
    CountPair(c, -1);
    for (const int32_t i : pairedWithC) {
      if (static_cast<size_t>(i) != c) CountPair(static_cast<size_t>(i), -1);  // c itself is counted once
    }
    isHigh_[c] = 0;
    --highCount_;
    CountPair(c, +1);
    for (const int32_t i : pairedWithC) {
      if (static_cast<size_t>(i) != c) CountPair(static_cast<size_t>(i), +1);
    }
  }

  SweepRow Row(float threshold) const {
    SweepRow row;
    row.threshold = threshold;
    row.activeCount = CountAsFloat(highCount_);
    row.lessActiveCount = CountAsFloat(static_cast<int64_t>(isHigh_.size()) - highCount_);
    row.truePositives = CountAsFloat(truePositives_);
    row.trueNegatives = CountAsFloat(trueNegatives_);
    row.index = IndexFromCounts(row.truePositives, row.activeCount, row.trueNegatives, row.lessActiveCount);
    return row;
  }

 private:
  // +1 to the count its own pair earns row i, or -1 to take it back.
  void CountPair(size_t i, int64_t sign) {
    const char own = isHigh_[i];
    if (own != isHigh_[static_cast<size_t>(neighbour_[i])]) return;
    (own ? truePositives_ : trueNegatives_) += sign;
  }

  const std::vector<int32_t>& neighbour_;
  const PairedWith reverse_;
  std::vector<char> isHigh_;
  int64_t highCount_ = 0;
  int64_t truePositives_ = 0;
  int64_t trueNegatives_ = 0;
};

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
  CheckPairing(pairing.neighbour, activities.size());
  const std::vector<int32_t> byActivity = RowsByActivity(activities);
  SweepCounts counts(activities, pairing.neighbour);
  std::vector<SweepRow> rows(thresholds.size());
  size_t moved = 0;
  for (const int32_t which : AscendingOrder(thresholds)) {
    const float threshold = thresholds[static_cast<size_t>(which)];
    // activity >= threshold fails exactly when activity < threshold, or either is NaN.
    while (moved < byActivity.size() &&
           (std::isnan(threshold) || activities[static_cast<size_t>(byActivity[moved])] < threshold)) {
      counts.MoveToLow(static_cast<size_t>(byActivity[moved++]));
    }
    rows[static_cast<size_t>(which)] = counts.Row(threshold);
  }
  return rows;
}

}  // namespace zeli
