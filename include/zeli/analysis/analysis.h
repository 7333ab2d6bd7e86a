// One data set from loading to results, the same for every front: read a file (its layout
// inferred where the settings leave it open) or take arrays, say what was found, place the
// compounds once, then give the index at any threshold, a sweep, the report and the findings.
// A front only words what this gives: facts and remedies are data here, never option names.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zeli/base/file_path.h"
#include "zeli/base/outcome.h"
#include "zeli/dataset/compound_table.h"
#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/data_set_layout.h"
#include "zeli/dataset/finding.h"
#include "zeli/dataset/reading_options.h"
#include "zeli/delimited/delimited_reader.h"
#include "zeli/index/pipeline.h"
#include "zeli/report/report.h"

namespace zeli {

class Analysis;
struct DataSetCounts;  // fixed_layout/reader.h
struct SweepRow;       // index/sweep.h

// The distances went beyond single precision: the descriptors of largest magnitude, largest first,
// each by its place among the descriptors, its name and 0-based column where known (else "" and
// -1), and its largest absolute value. Every front ends the run with them, but the dialogue, whose
// output is fixed: it warns.
struct OverflowingDescriptor {
  int64_t descriptor = 0;
  std::string name;
  int64_t column = -1;
  float largest = 0.0f;
};
struct DistanceOverflow {
  std::vector<OverflowingDescriptor> largest;
};

// What a column of a table a caller already holds contains, by its type.
enum class ColumnValues : uint8_t { kNumbers, kText, kTrueFalse };

// The columns of a table a caller already holds (a data frame), told apart by the rules a file's
// columns are: `kinds[k]` says what column k holds, `firstValues[k]` its first value. With
// `idApart` the ids come from elsewhere (the frame's index) and no column is the id (the
// layout's id column is then -1). The layout names the id, the activity and the columns left
// out; every other column is a descriptor. Or a refusal, whose remedies are tried before they are
// given.
using TableColumns = Outcome<DataSetLayout, SettingError>;
TableColumns TellColumnsApart(const std::vector<std::string>& names, const std::vector<ColumnValues>& kinds,
                              const std::vector<float>& firstValues, const DelimitedOptions& options, bool idApart);

// Then, once the caller holds the activities (n) and the descriptors (n × d, row-major, in the
// order of `descriptorColumns`, 0-based columns of the table), what their values say: the
// descriptors that leave because they follow the activity (indices into descriptorColumns; the
// layout lists them as left out), or a refusal naming a column whose values suggest another role.
struct DescriptorJudgement {
  std::vector<size_t> leaving;
  std::optional<SettingError> refusal;
};
DescriptorJudgement JudgeDescriptors(DataSetLayout& layout, std::span<const int64_t> descriptorColumns,
                                     std::span<const float> activities, std::span<const float> descriptors);

// Why a data set was not loaded: exactly one of these, each front handling it in one std::visit.
// The file could not be opened: why, and a likely name ("mydata.csv" for "mydata") when such a
// file exists.
struct OpenFailure {
  FileError error;
  std::optional<std::string> likelyName;
};
// A setting the caller must settle (found before the records are read), with its remedies; and
// what the reading noticed on the way, such as comment lines skipped.
struct Refusal {
  SettingError error;
  std::vector<Finding> findings;
};
// Errors of the file, a summary by column when there is more than one, and what the reading
// found though it failed, such as a header of numbers.
struct DataSetErrors {
  std::vector<DataSetError> errors;
  std::vector<std::string> summary;
  std::vector<Finding> findings;
};
using LoadFailure = std::variant<OpenFailure, Refusal, DataSetErrors>;

// Whether the front asking for findings has a scaling setting to offer as a remedy.
enum class ScalingOffered : bool { kNo, kYes };

class Analysis {
 public:
  // A delimited file (the name is UTF-8), opened as a regular file only.
  static Outcome<Analysis, LoadFailure> ReadFile(const std::string& path, const DelimitedOptions& options);
  // The same from bytes already in memory (the page's file); `name` is used in messages.
  static Outcome<Analysis, LoadFailure> ReadBytes(std::string_view bytes, const std::string& name,
                                                  const DelimitedOptions& options);
  // The dialogue's file: the counts typed, the columns in their fixed places (id, activity,
  // descriptors), compound numbers as ids.
  static Outcome<Analysis, LoadFailure> ReadFixedLayout(std::istream& input, const std::string& name,
                                                        DataSetCounts counts);
  // Compounds a caller already holds (arrays in Python), checked by the caller: owned, or seen
  // through `compounds` (the caller keeps them alive while the analysis lasts). The descriptors
  // are seen without a copy; the activities, which the analysis sorts and indexes by, are copied,
  // so that a caller changing its arrays meanwhile changes the result at worst, never corrupts
  // the run. `ids` and `descriptorNames` may be empty; `descriptorColumns` (0-based, one per
  // name) place the descriptors among the caller's columns, for the findings that name them.
  static Analysis FromDataSet(DelimitedDataSet dataSet);
  static Analysis OverCompounds(CompoundsView compounds, std::vector<std::string> ids,
                                std::vector<std::string> descriptorNames, std::vector<int64_t> descriptorColumns = {});

  // True when writing to `path` would replace the data set's own file, however the two are
  // spelled: every front refuses that before anything is computed.
  bool WouldReplaceDataSet(const std::string& path) const;
  // The file ReadFile read, as the open file was (none for other sources): what a report written
  // later must not replace, whatever its name names by then.
  std::span<const FileIdentity> FilesRead() const { return filesRead_; }

  // Moved, never copied: the compounds' view points into the owned table.
  Analysis(Analysis&&) = default;
  Analysis& operator=(Analysis&&) = default;
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  const DelimitedDataSet& Data() const { return data_; }
  // The compounds the analysis computes on: its table's, or the caller's.
  const CompoundsView& Compounds() const { return compounds_; }
  std::span<const float> Activities() const { return compounds_.activities; }

  // What the compounds themselves may hide: duplicate ids, duplicate column names, a descriptor
  // equal to the activity, constant descriptors, activities that look like ids, reading notes.
  const std::vector<Finding>& Findings() const { return findings_; }

  // Places the compounds on the axis and pairs them, once. Throws RunCancelled and bad_alloc.
  void Place(const RunOptions& options);
  bool Placed() const { return placement_ != nullptr; }
  const Placement& GetPlacement() const { return *placement_; }
  // What the placement may hide: every compound at one mean distance (the index rests on ties),
  // the constant descriptors scaling left out, and, unscaled, a few descriptors carrying most of
  // the variance (said only where scaling is offered).
  std::vector<Finding> PlacementFindings(ScalingOffered scalingOffered = ScalingOffered::kYes) const;
  // After Place: whether the distances overflowed single precision, and which descriptors to rescale.
  std::optional<DistanceOverflow> Overflow() const;

  // Every finding of a run at `thresholds`, in the order the fronts show them: the reading's and
  // the compounds' (Findings), the placement's (once placed), then each threshold's. No thresholds
  // for a full sweep, whose thresholds are the activities themselves.
  // A front without a scaling setting (the dialogue) leaves out the finding that only scaling mends.
  std::vector<Finding> FindingsAt(std::span<const float> thresholds,
                                  ScalingOffered scalingOffered = ScalingOffered::kYes) const;
  std::vector<Finding> FindingsAt(float threshold, ScalingOffered scalingOffered = ScalingOffered::kYes) const {
    return FindingsAt(std::span<const float>(&threshold, 1), scalingOffered);
  }

  // After Place: the whole result at one threshold; the rows of a sweep over `thresholds`; each
  // distinct activity (the thresholds of a full sweep); a threshold's findings alone (an empty or
  // single-compound class).
  Result At(float threshold, const Significance& significance = {}) const;
  std::vector<SweepRow> Sweep(std::span<const float> thresholds) const;
  std::vector<float> EveryActivity() const;
  std::vector<Finding> ThresholdFindings(float threshold) const;

  // The per-compound report of `result` with the ids' text (the command line's and the page's),
  // ids that a spreadsheet would run marked as text unless `idText` asks for them as written;
  // the dialogue's, with compound numbers (of an owned table only).
  std::string Report(const Result& result, IdText idText = IdText::kSpreadsheetSafe) const;
  std::string NumberReport(const Result& result) const;

 private:
  Analysis(DelimitedDataSet dataSet, std::vector<Finding> readingFindings);
  // Over the caller's compounds: the descriptors seen where they are, the activities copied.
  Analysis(DelimitedDataSet dataSet, CompoundsView callers);
  static Outcome<Analysis, LoadFailure> FromRead(DelimitedReadOutcome read);
  // The findings of the compounds themselves, after those of the reading.
  void Examine();

  DelimitedDataSet data_;
  CompoundsView compounds_;
  std::vector<float> ownActivities_;  // the caller's activities, copied; a moved vector keeps its buffer
  std::vector<Finding> findings_;
  // Shared with every result at a threshold, which refers to it instead of copying it.
  std::shared_ptr<const Placement> placement_;
  std::vector<FileIdentity> filesRead_;
};

}  // namespace zeli
