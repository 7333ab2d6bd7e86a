#include "zeli/index/neighbour_pairing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>


namespace zeli {

namespace {

// single((a − b)²), difference and square in double. Symmetric in a and b bit for bit, and it
// never decreases as |a − b| grows: each step (difference, square, rounding) is monotonic.
float Separation(float a, float b) {
  const double difference = double{a} - double{b};
  return static_cast<float>(difference * difference);
}

// One column of separations at a time: the same comparisons as the full n × n table in O(n)
// memory but O(n²) time. Exact for any values, infinities included.
// A row is n steps of work: the cancellation flag is looked at before each one.
void PairByColumns(std::span<const float> norm, std::vector<int32_t>& neighbourList, const CancelFlag* cancel) {
  const int64_t n = static_cast<int64_t>(norm.size());
  std::vector<float> column(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    if (IsCancelled(cancel)) throw RunCancelled();
    const float own = norm[i];
    for (int64_t j = 0; j < n; ++j) column[j] = Separation(own, norm[j]);
    float largest = column[0];
    for (int64_t j = 0; j < n; ++j) {
      if (column[j] > largest) largest = column[j];
    }
    float best = largest;
    int32_t index = 0;
    for (int64_t j = 0; j < n; ++j) {
      if (column[j] < best && column[j] > 0.0f) {
        best = column[j];
        index = static_cast<int32_t>(j);
      }
    }
    neighbourList[i] = index;
  }
}

// Lowest row index over a run of sorted distinct values, in O(log n) per query: a tree over the
// values stored bottom-up in 2m entries, leaf m + v holding the lowest row of value v and every
// inner node the minimum of its two children.
std::vector<int32_t> BuildLowestRowTree(const std::vector<int32_t>& lowestRow) {
  const size_t m = lowestRow.size();
  std::vector<int32_t> tree(2 * m);
  std::copy(lowestRow.begin(), lowestRow.end(), tree.begin() + static_cast<std::ptrdiff_t>(m));
  for (size_t node = m - 1; node > 0; --node) tree[node] = std::min(tree[2 * node], tree[2 * node + 1]);
  return tree;
}

// Lowest row over the values first … last, both included.
int32_t LowestRowIn(const std::vector<int32_t>& tree, int64_t first, int64_t last) {
  const int64_t m = static_cast<int64_t>(tree.size() / 2);
  int32_t lowest = tree[m + first];
  for (int64_t low = m + first, high = m + last + 1; low < high; low /= 2, high /= 2) {
    if (low & 1) lowest = std::min(lowest, tree[low++]);
    if (high & 1) lowest = std::min(lowest, tree[--high]);
  }
  return lowest;
}

// First index in [low, high) where `holds` turns true, for a predicate false then true.
template <typename Predicate>
int64_t FirstWhere(int64_t low, int64_t high, Predicate holds) {
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    if (holds(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// Rows with a value, by value and then by row, and the distinct values with the lowest row of
// each: the first row of each run of equal values (+0 and −0 are one value: their separations
// are equal).
struct DistinctValues {
  std::vector<int32_t> rowsByValue;
  std::vector<float> value;        // distinct values, increasing
  std::vector<int32_t> lowestRow;  // lowest row holding value[v]
};

DistinctValues DistinctValuesOf(std::span<const float> norm) {
  const int64_t n = static_cast<int64_t>(norm.size());
  DistinctValues distinct;
  distinct.rowsByValue.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    if (!std::isnan(norm[i])) distinct.rowsByValue.push_back(static_cast<int32_t>(i));
  }
  std::sort(distinct.rowsByValue.begin(), distinct.rowsByValue.end(), [&](int32_t a, int32_t b) {
    const float valueA = norm[a];
    const float valueB = norm[b];
    return valueA < valueB || (valueA == valueB && a < b);
  });
  for (const int32_t row : distinct.rowsByValue) {
    const float x = norm[row];
    if (distinct.value.empty() || distinct.value.back() != x) {
      distinct.value.push_back(x);
      distinct.lowestRow.push_back(row);
    }
  }
  return distinct;
}

// The neighbour of the rows holding value[v]: the lowest row among the values at the smallest
// separation from it that is positive and below the largest one; row 0 without such a value.
// `n` is the count of rows, more than any row.
int32_t NeighbourOfValue(const std::vector<float>& value, const std::vector<int32_t>& tree, int64_t v, int64_t n) {
  const int64_t m = static_cast<int64_t>(value.size());
  const float x = value[v];
  const auto separationTo = [&](int64_t w) { return Separation(x, value[w]); };
  const float toSmallest = separationTo(0);
  const float toLargest = separationTo(m - 1);
  const float largest = toLargest > toSmallest ? toLargest : toSmallest;

  // Nearest values on each side whose separation is positive (closer ones round to 0).
  const int64_t below = FirstWhere(0, v, [&](int64_t w) { return !(separationTo(w) > 0.0f); }) - 1;
  const int64_t above = FirstWhere(v + 1, m, [&](int64_t w) { return separationTo(w) > 0.0f; });
  const bool belowQualifies = below >= 0 && separationTo(below) < largest;
  const bool aboveQualifies = above < m && separationTo(above) < largest;
  if (!belowQualifies && !aboveQualifies) return 0;  // no candidate: row 0
  float best = 0.0f;
  if (belowQualifies) best = separationTo(below);
  if (aboveQualifies && (!belowQualifies || separationTo(above) < best)) best = separationTo(above);

  int32_t neighbour = static_cast<int32_t>(n);
  if (belowQualifies && separationTo(below) == best) {
    const int64_t first = FirstWhere(0, below, [&](int64_t w) { return separationTo(w) <= best; });
    neighbour = std::min(neighbour, LowestRowIn(tree, first, below));
  }
  if (aboveQualifies && separationTo(above) == best) {
    const int64_t last = FirstWhere(above + 1, m, [&](int64_t w) { return separationTo(w) > best; }) - 1;
    neighbour = std::min(neighbour, LowestRowIn(tree, above, last));
  }
  return neighbour;
}

}  // namespace

uint64_t NeighbourPairing::BytesFor(int64_t compoundCount) {
  // The pairing, and the stage's tables: rows by value, distinct values, their lowest rows, the
  // tree over those (twice as long) and each value's neighbour.
  return static_cast<uint64_t>(compoundCount) * (sizeof(int32_t) + 6 * sizeof(int32_t));
}

// A compound's neighbour is the row at the smallest separation that is > 0 and below its own
// largest separation, the lowest row on ties, else row 0. Because the separation only grows with
// the distance on the axis, the candidates need not be scanned: over the distinct values in
// increasing order, the largest separation of x is that to the smallest or the largest value,
// and on either side of x the smallest positive separation is that of the nearest value whose
// separation does not round to 0. All values at that separation on one side are a contiguous
// run, and a tree of lowest row indices gives the winning row. O(n log n) time, O(n) memory.
//
// Special values: a NaN never compares, so a row with a NaN value is paired with row 0, and if
// row 0's value is NaN every largest separation is NaN and every row gets row 0. Infinite values
// break the ordering (∞ − ∞ is NaN) and go to the column-by-column scan.
NeighbourPairing PairNearestNeighbours(std::span<const float> norm, const CancelFlag* cancel) {
  const int64_t n = static_cast<int64_t>(norm.size());
  NeighbourPairing pairing;
  std::vector<int32_t>& neighbourList = pairing.neighbour;
  neighbourList.assign(static_cast<size_t>(n), 0);
  if (n == 0 || std::isnan(norm[0])) return pairing;
  for (int64_t i = 0; i < n; ++i) {
    if (std::isinf(norm[i])) {
      PairByColumns(norm, neighbourList, cancel);
      return pairing;
    }
  }

  const DistinctValues distinct = DistinctValuesOf(norm);
  const std::vector<int32_t> tree = BuildLowestRowTree(distinct.lowestRow);
  std::vector<int32_t> neighbourOfValue(distinct.value.size(), 0);
  for (size_t v = 0; v < distinct.value.size(); ++v) {
    neighbourOfValue[v] = NeighbourOfValue(distinct.value, tree, static_cast<int64_t>(v), n);
  }

  // Every row holding a value gets that value's neighbour.
  int64_t v = -1;
  float previous = 0.0f;
  for (const int32_t row : distinct.rowsByValue) {
    const float x = norm[row];
    if (v < 0 || x != previous) {
      ++v;
      previous = x;
    }
    neighbourList[row] = neighbourOfValue[v];
  }
  return pairing;
}

}  // namespace zeli
