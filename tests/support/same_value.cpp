/*
 * Finds where two computed results part and says so in one line of text, so that a test can expect
 * an empty string. Single values go through a bitwise comparison that also lets NaN equal NaN;
 * helpers for columns, single values and optional permutation tests each turn a mismatch into a
 * message and a match into "". The whole-result comparison gathers these messages in a fixed order
 * and returns the first that isn't empty. Small converters beside them give tests the bits of
 * floats and the floats of a text.
 */
#include "support/same_value.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace zeli::testing {

// Bits are compared because == would call +0 (0x00000000) and -0 (0x80000000) equal. The isnan
// test is needed on top, since two NaNs may differ in sign or payload.
bool SameValue(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

bool SameValue(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Stricter than SameValue: two NaNs with different bits give different words here.
std::vector<uint32_t> Bits(std::span<const float> values) {
  std::vector<uint32_t> bits;
  for (const float value : values) bits.push_back(std::bit_cast<uint32_t>(value));
  return bits;
}

// Words are split at any whitespace, so line breaks serve as well as spaces; an empty text gives
// no values.
std::vector<float> FloatsOfWords(const std::string& words) {
  std::vector<float> values;
  std::istringstream split(words);
  for (std::string word; split >> word;) values.push_back(std::strtof(word.c_str(), nullptr));
  return values;
}

std::string Shown(double value) {
  char text[64];
  // %.9g tells any two different floats apart but not any two doubles; %a shows the exact value
  // for both. The longest text, with a three-digit exponent and 13 hexadecimal digits, stays well
  // under 64 characters.
  std::snprintf(text, sizeof text, "%.9g (%a)", value, value);
  return text;
}

namespace {

template <typename T>
std::string ColumnDifference(const char* name, const std::vector<T>& expected, const std::vector<T>& found) {
  // The lengths must agree before the loop, which indexes both columns by the size of the expected
  // one.
  if (expected.size() != found.size()) {
    return std::string(name) + ": " + std::to_string(found.size()) + " rows, expected " +
           std::to_string(expected.size());
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    bool same = false;
    // Integer and char columns need their own branch: a call of SameValue with them would be
    // ambiguous between float and double.
    if constexpr (std::is_floating_point_v<T>) {
      same = SameValue(expected[i], found[i]);
    } else {
      same = expected[i] == found[i];
    }
    if (!same) {
      // The cast lets Shown serve every column type, so a class label appears as its character
      // code: 'H' as 72 in ASCII.
      return std::string(name) + " of row " + std::to_string(i) + ": " + Shown(static_cast<double>(found[i])) +
             ", expected " + Shown(static_cast<double>(expected[i]));
    }
  }
  return {};
}

// Float arguments widen to double exactly, so different floats stay different and a zero keeps its
// sign.
std::string ValueDifference(const char* name, double expected, double found) {
  if (SameValue(expected, found)) return {};
  return std::string(name) + ": " + Shown(found) + ", expected " + Shown(expected);
}

std::string PermutationDifference(const char* name, const std::optional<PermutationTest>& expected,
                                  const std::optional<PermutationTest>& found) {
  if (expected.has_value() != found.has_value()) {
    return std::string(name) + (found ? ": tested, expected none" : ": none, expected a test");
  }
  // Both are present or both absent by now, so this one check makes the dereferences below valid.
  if (!expected) return {};
  const std::string differences[] = {
      ValueDifference("permutations", static_cast<double>(expected->permutations), static_cast<double>(found->permutations)),
      ValueDifference("at least the observed", static_cast<double>(expected->atLeastObserved),
                      static_cast<double>(found->atLeastObserved)),
      ValueDifference("p", expected->pValue, found->pValue),
      ValueDifference("2.5 % point", expected->lowerPoint, found->lowerPoint),
      ValueDifference("97.5 % point", expected->upperPoint, found->upperPoint),
  };
  for (const std::string& difference : differences) {
    if (!difference.empty()) return std::string(name) + ", " + difference;
  }
  return {};
}

}  // namespace

// The entries run from classes and distances through the axis and pairs to agreement, chance and
// permutation tests. A wrong value early on usually spreads to later ones, so the first difference
// is the one nearest its cause: a wrong Mean_Distance is reported before the ZELI it changes.
std::string ResultDifference(const Result& expected, const Result& found) {
  const std::string differences[] = {
      ColumnDifference("Class", expected.classes.labels, found.classes.labels),
      ValueDifference("Total Actives/Toxic (H)", expected.classes.activeCount, found.classes.activeCount),
      ValueDifference("Total Less_Actives/LessToxic (L)", expected.classes.lessActiveCount,
                      found.classes.lessActiveCount),
      ColumnDifference("Euclidean_Distance", expected.Profile().distanceSum, found.Profile().distanceSum),
      ColumnDifference("Mean_Distance", expected.Profile().meanDistance, found.Profile().meanDistance),
      ValueDifference("smallest Mean_Distance", expected.Profile().minMeanDistance, found.Profile().minMeanDistance),
      ValueDifference("largest Mean_Distance", expected.Profile().maxMeanDistance, found.Profile().maxMeanDistance),
      ColumnDifference("Norm_MeanDistance", expected.Profile().normMeanDistance, found.Profile().normMeanDistance),
      ColumnDifference("First_Nearest_Neighbour", expected.Pairing().neighbour, found.Pairing().neighbour),
      ColumnDifference("nearest compound in descriptor space", expected.Profile().nearestCompound,
                       found.Profile().nearestCompound),
      ColumnDifference("distance to it", expected.Profile().nearestDistance, found.Profile().nearestDistance),
      ValueDifference("TruePositives", expected.agreement.truePositives, found.agreement.truePositives),
      ValueDifference("TrueNegatives", expected.agreement.trueNegatives, found.agreement.trueNegatives),
      ValueDifference("ZELI", expected.agreement.index, found.agreement.index),
      ValueDifference("space TruePositives", expected.spaceAgreement.truePositives, found.spaceAgreement.truePositives),
      ValueDifference("space TrueNegatives", expected.spaceAgreement.trueNegatives, found.spaceAgreement.trueNegatives),
      ValueDifference("SpaceAgreement", expected.spaceAgreement.index, found.spaceAgreement.index),
      ValueDifference("chance mean", expected.chance.mean, found.chance.mean),
      ValueDifference("chance sd", expected.chance.standardDeviation, found.chance.standardDeviation),
      ValueDifference("space chance mean", expected.spaceChance.mean, found.spaceChance.mean),
      ValueDifference("space chance sd", expected.spaceChance.standardDeviation, found.spaceChance.standardDeviation),
      PermutationDifference("permutation test", expected.permutation, found.permutation),
      PermutationDifference("space permutation test", expected.spacePermutation, found.spacePermutation),
  };
  // All the comparisons have already run when this loop starts; it only picks the message.
  for (const std::string& difference : differences) {
    if (!difference.empty()) return difference;
  }
  return {};
}

}  // namespace zeli::testing
