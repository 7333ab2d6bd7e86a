/*
 * Judges the columns of a table from two sides, neither using the other's result. A column's name
 * is cut into lower-case words, joined into a key and tried against word lists in a fixed order,
 * where the first list that matches decides. A column's values are compared with the activities:
 * one pass in order of activity looks for columns that only rise or only fall, two more over the
 * records gather the sums for a correlation, and a last loop turns these into at most one finding
 * per column. No state is kept between calls.
 */
#include "zeli/delimited/column_evidence.h"

#include "zeli/base/utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>

namespace zeli::delimited {

namespace {

// ASCII ranges written out, so the locale plays no part and the bytes of a multi-byte UTF-8
// character separate words: "Größe" gives {gr, e}.
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The name's words: runs of letters and digits, in lower case. "Molecule ChEMBL ID" is
// {molecule, chembl, id}; "log(1/C)" is {log, 1, c}.
std::vector<std::string> Words(std::string_view name) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : name) {
    if (IsAlnum(c)) {
      word += AsciiLower(c);
    } else if (!word.empty()) {
      // A moved-from string has no promised content, so the clear is what makes the next word
      // start empty.
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Joining without separators makes spellings meet: "pIC50", "p_IC50" and "p IC50" all give
// "pic50", which is why the lists hold keys without spaces or signs.
std::string Joined(const std::vector<std::string>& words) {
  std::string key;
  for (const std::string& word : words) key += word;
  return key;
}

template <size_t N>
bool OneOf(std::string_view key, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

bool HasWord(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Words that qualify a value without changing what it is: "pIC50_mean", "pIC50.x" (R's merge),
// "pIC50 (nM)", "pKi_exp".
bool IsQualifier(std::string_view word) {
  static constexpr std::array<std::string_view, 17> kQualifiers = {
      "mean", "median", "avg", "average", "x", "y", "value", "values", "exp", "obs", "observed", "measured",
      "experimental", "nm", "um", "pm", "mm"};
  return OneOf(word, kQualifiers);
}

bool IsUnit(std::string_view word) { return word == "nm" || word == "um" || word == "pm" || word == "mm"; }

// The name's words without the qualifiers at its end (or anywhere after the first word).
std::vector<std::string> Unqualified(std::vector<std::string> words) {
  if (words.size() < 2) return words;
  // The first word stays even when it is a qualifier, so a column named "Mean" or "X" keeps a key.
  // "pIC50 (nM)" is {pic50, nm} and becomes {pic50}.
  std::vector<std::string> kept = {words[0]};
  for (size_t k = 1; k < words.size(); ++k) {
    if (!IsQualifier(words[k])) kept.push_back(words[k]);
  }
  return kept;
}

// pIC50, pKi, ... and their spellings: the negative logarithm of a concentration.
bool IsActivityKey(std::string_view key) {
  static constexpr std::array<std::string_view, 23> kActivityKeys = {
      "pic50", "pki", "pkd", "pkb", "pec50", "pac50", "pxc50", "pgi50", "pa2", "pic90", "pmic", "ppotency",
      "pactivity", "pchemblvalue", "pchembl", "activity", "bioactivity", "pic50value", "log1c", "logic50inv",
      "pc", "pact", "pactivities"};
  return OneOf(key, kActivityKeys);
}

// IC50, Ki, ... as concentrations, not their negative logarithms.
bool IsMeasurementKey(std::string_view key) {
  static constexpr std::array<std::string_view, 19> kMeasurementKeys = {
      "ic50", "ic90", "ki", "kd", "kb", "ec50", "ac50", "xc50", "gi50", "ld50", "ed50", "mic", "potency",
      "logic50", "logki", "logkd", "logec50", "inhibition", "percentinhibition"};
  return OneOf(key, kMeasurementKeys);
}

bool SaysActivity(std::string_view name, const std::vector<std::string>& words) {
  const std::string key = Joined(Unqualified(words));
  if (IsActivityKey(key)) return true;
  // "-logIC50", "-log(Ki)": the negative logarithm written out.
  const size_t start = name.find_first_not_of(" \t\"'");
  // Words drops the minus, so it has to be looked for in the name itself, past leading blanks and
  // quotes. "-log(Ki)" has the key "logki", and "ki" after the "log" is a measurement; without the
  // minus the same key is left to SaysMeasurement.
  const bool minus = start != std::string_view::npos && name[start] == '-';
  return minus && key.rfind("log", 0) == 0 && IsMeasurementKey(key.substr(3));
}

// A unit or an efficiency counts as any one word of the name, so "Result (nM)" is a measurement.
// This holds only because WhatNameSays asks SaysActivity first; "pIC50 (nM)" would match here too.
bool SaysMeasurement(const std::vector<std::string>& words) {
  static constexpr std::array<std::string_view, 7> kEfficiencies = {"le", "lle", "lelp", "lipe", "bei", "sei", "fq"};
  for (const std::string& word : words) {
    if (IsUnit(word) || OneOf(word, kEfficiencies)) return true;
  }
  // The key keeps its qualifiers here, while the last test drops them: "IC50 mean" is found as
  // "ic50".
  const std::string key = Joined(words);
  if (key.find("ligandefficiency") != std::string::npos || key.rfind("standard", 0) == 0) return true;
  return IsMeasurementKey(Joined(Unqualified(words)));
}

bool SaysId(const std::vector<std::string>& words) {
  static constexpr std::array<std::string_view, 43> kIdKeys = {
      "id", "ids", "compno", "compoundno", "compoundnumber", "compoundnr", "cmpd", "cmpdno", "cpd", "cpdno",
      "cid", "pubchemcid", "sid", "molregno", "chemblid", "name", "names", "compoundname", "moleculename",
      "molname", "molecule", "compound", "compounds", "compoundkey", "index", "rowname", "rownames", "no", "nr",
      "number", "title", "zincid", "cas", "casno", "casrn", "regno", "registryno", "registrynumber", "inchikey",
      "identifier", "compoundcode", "sampleid", "entry"};
  if (words.empty()) return false;
  const std::string key = Joined(words);
  if (OneOf(key, kIdKeys)) return true;
  // pandas' name for an index it lost: "Unnamed: 0".
  if (words.size() == 2 && words[0] == "unnamed" &&
      std::all_of(words[1].begin(), words[1].end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  // "Compound ID", "Molecule ChEMBL ID", "Row ID", "mol_id"; "Compound No", "Cpd Nr".
  if (words.size() >= 2 && (HasWord(words, "id") || HasWord(words, "ids"))) return true;
  // Only the last word is looked at, unlike "id", which may stand anywhere: "Cpd No" is an id by
  // this rule, "No Effect" is not.
  if (words.size() >= 2 && (words.back() == "no" || words.back() == "nr" || words.back() == "number")) return true;
  return false;
}

// The whole name has to be a listed key, since words such as "set" or "active" are common inside
// other names: "Activity class" matches as "activityclass", "Active site" does not match.
bool SaysClassLabel(const std::vector<std::string>& words) {
  static constexpr std::array<std::string_view, 21> kLabelKeys = {
      "class", "classes", "classlabel", "label", "labels", "active", "actives", "isactive", "activeinactive",
      "activityclass", "set", "dataset", "split", "subset", "fold", "traintest", "trainingset", "testset",
      "partition", "category", "outcome"};
  return OneOf(Joined(words), kLabelKeys);
}

// Names that descriptor programs give; only ever used to refuse taking such a column for the
// activity by its place.
bool SaysDescriptor(const std::vector<std::string>& words) {
  static constexpr std::array<std::string_view, 30> kDescriptorKeys = {
      "molwt", "exactmolwt", "heavyatommolwt", "mollogp", "molmr", "tpsa", "labuteasa", "balabanj", "bertzct",
      "hallkieralpha", "ipc", "numhdonors", "numhacceptors", "numrotatablebonds", "ringcount", "heavyatomcount",
      "nhohcount", "nocount", "numvalenceelectrons", "fractioncsp3", "qed", "alogp", "xlogp", "slogp", "clogp",
      "logp", "mw", "molecularweight", "psa", "mr"};
  static constexpr std::array<std::string_view, 14> kDescriptorPrefixes = {
      "fr", "chi", "kappa", "peoevsa", "smrvsa", "slogpvsa", "estatevsa", "vsaestate", "bcut2d", "maxabs",
      "minabs", "maxestate", "minestate", "maxpartial"};
  const std::string key = Joined(words);
  if (OneOf(key, kDescriptorKeys)) return true;
  if (words.empty()) return false;
  // A prefix needs something after it: "chi0v" and "fr_benzene" match, a bare "chi" does not.
  return std::any_of(kDescriptorPrefixes.begin(), kDescriptorPrefixes.end(),
                     [&](std::string_view prefix) { return key.rfind(prefix, 0) == 0 && key != prefix; });
}

// Whole numbers, each greater than the one before: compound numbers or a count of the records.
bool CountsRecords(std::span<const float> descriptors, int64_t n, int64_t d, int64_t column) {
  float previous = 0.0f;
  for (int64_t row = 0; row < n; ++row) {
    const float value = descriptors[static_cast<size_t>(row * d + column)];
    if (!std::isfinite(value) || value != std::nearbyint(value)) return false;
    if (row > 0 && !(value > previous)) return false;
    previous = value;
  }
  return true;
}

}  // namespace

// The order of the tests is part of the result, because the lists overlap: "Standard ID" is a
// measurement, as its key starts with "standard", though it also has the word "id". A name without
// an ASCII letter or digit says nothing.
NameSays WhatNameSays(std::string_view name) {
  const std::vector<std::string> words = Words(name);
  if (words.empty()) return NameSays::kNothing;
  // The activity first: "pIC50 (nM)" is a badly labelled activity, "IC50 (nM)" a measurement.
  if (SaysActivity(name, words)) return NameSays::kActivity;
  if (SaysClassLabel(words)) return NameSays::kClassLabel;
  if (SaysMeasurement(words)) return NameSays::kMeasurement;
  if (SaysId(words)) return NameSays::kId;
  if (SaysDescriptor(words)) return NameSays::kDescriptor;
  return NameSays::kNothing;
}

// `descriptors` holds the records row by row, `d` values each, so it needs at least
// activities.size() * d values. The result has one entry per column, in column order; an entry
// left as constructed means nothing was found.
std::vector<ValueEvidence> ExamineValues(std::span<const float> activities, std::span<const float> descriptors,
                                         int64_t d) {
  const int64_t n = static_cast<int64_t>(activities.size());
  std::vector<ValueEvidence> evidence(static_cast<size_t>(d));
  // With few records chance alone puts a column in order: of the six orders of three different
  // values, two rise or fall throughout.
  if (n < kFewestRecordsForValues || d == 0) return evidence;
  // The records by activity: a column follows the activity when it never turns along this order
  // and is the same wherever the activity is.
  std::vector<int64_t> byActivity(static_cast<size_t>(n));
  std::iota(byActivity.begin(), byActivity.end(), int64_t{0});
  // The activities must hold no NaN, since comparing with one breaks the ordering that the sort
  // relies on.
  std::stable_sort(byActivity.begin(), byActivity.end(),
                   [&](int64_t a, int64_t b) { return activities[static_cast<size_t>(a)] < activities[static_cast<size_t>(b)]; });
  const auto at = [&](int64_t row, int64_t column) { return descriptors[static_cast<size_t>(row * d + column)]; };
  // Each column starts as both rising and falling; a flag is only ever taken down. Comparing
  // neighbours is enough, as an order that holds between neighbours holds throughout.
  std::vector<bool> rises(static_cast<size_t>(d), true), falls(static_cast<size_t>(d), true);
  for (int64_t k = 1; k < n; ++k) {
    const int64_t before = byActivity[static_cast<size_t>(k - 1)], row = byActivity[static_cast<size_t>(k)];
    const bool sameActivity = activities[static_cast<size_t>(before)] == activities[static_cast<size_t>(row)];
    for (int64_t column = 0; column < d; ++column) {
      const float a = at(before, column), b = at(row, column);
      if (sameActivity) {
        // For activities 5, 5, 6 a column 1, 2, 3 loses both flags: it tells apart two records
        // whose activity is the same.
        if (a != b) rises[static_cast<size_t>(column)] = falls[static_cast<size_t>(column)] = false;
        continue;
      }
      // The negated comparisons take down both flags when either value is NaN. Equal values pass:
      // activities 5, 6, 7 with a column 1, 1, 2 still rise.
      if (!(a <= b)) rises[static_cast<size_t>(column)] = false;
      if (!(a >= b)) falls[static_cast<size_t>(column)] = false;
    }
  }
  // Pearson's correlation in double precision, from the sums about the means.
  double activityMean = 0.0;
  for (const float a : activities) activityMean += a;
  activityMean /= static_cast<double>(n);
  std::vector<double> means(static_cast<size_t>(d), 0.0);
  for (int64_t row = 0; row < n; ++row) {
    for (int64_t column = 0; column < d; ++column) means[static_cast<size_t>(column)] += at(row, column);
  }
  for (double& mean : means) mean /= static_cast<double>(n);
  std::vector<double> products(static_cast<size_t>(d), 0.0), squares(static_cast<size_t>(d), 0.0);
  double activitySquares = 0.0;
  for (int64_t row = 0; row < n; ++row) {
    const double a = activities[static_cast<size_t>(row)] - activityMean;
    activitySquares += a * a;
    for (int64_t column = 0; column < d; ++column) {
      const double x = at(row, column) - means[static_cast<size_t>(column)];
      products[static_cast<size_t>(column)] += a * x;
      squares[static_cast<size_t>(column)] += x * x;
    }
  }
  for (int64_t column = 0; column < d; ++column) {
    ValueEvidence& found = evidence[static_cast<size_t>(column)];
    // This has to come before the flags are read, for a constant column still has both up. A NaN
    // or an infinity among the values makes the spread NaN, which the first test turns away.
    const double spread = squares[static_cast<size_t>(column)];
    // A constant column follows nothing: it moves no distance at all.
    if (!(spread > 0.0) || !std::isfinite(spread)) continue;
    // Following is tried before counting, so in a file sorted by rising, distinct activities a
    // record number is reported as following the activity.
    if (activitySquares > 0.0 && (rises[static_cast<size_t>(column)] || falls[static_cast<size_t>(column)])) {
      found.says = ValuesSay::kFollowActivity;
      continue;
    }
    // Counting is tried before the correlation, so a record number that happens to correlate
    // strongly is still reported as a count.
    if (CountsRecords(descriptors, n, d, column)) {
      found.says = ValuesSay::kCountRecords;
      continue;
    }
    if (activitySquares > 0.0) {
      // Activities 1, 2, 3, 4 with a column 1, 3, 2, 4 give products 4 and squares 5 and 5, so r =
      // 4 / sqrt(25) = 0.8. The size of r decides and its sign is kept, so a falling column can
      // track the activity too.
      const double r = products[static_cast<size_t>(column)] / std::sqrt(activitySquares * spread);
      if (std::fabs(r) >= kTracksActivity) found = {ValuesSay::kTrackActivity, r};
    }
  }
  return evidence;
}

}  // namespace zeli::delimited
