/*
 * Turns a data set, read from a path, bytes or a stream or handed over ready-made, into an
 * Analysis, and answers questions about it. The delimited readers try out the remedies for a
 * failed read, then pass the outcome through FromRead, which gives either a LoadFailure or an
 * Analysis. Both constructors end in Examine, so the findings that need no placement or threshold
 * are gathered once and kept in findings_. Place stores the placement that the later queries
 * share, and it must run before Overflow, PlacementFindings and Sweep, which dereference it.
 * FindingsAt checks for it and leaves the placement findings out when there is none.
 */
#include "zeli/analysis/analysis.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <utility>

#include "zeli/base/file_path.h"
#include "zeli/dataset/data_set_file.h"
#include "zeli/delimited/delimited_columns.h"
#include "zeli/fixed_layout/reader.h"
#include "zeli/index/activity_classes.h"
#include "zeli/index/sweep.h"
#include "zeli/index/warnings.h"
#include "zeli/report/report.h"

namespace zeli {

namespace {

using Loaded = Outcome<Analysis, LoadFailure>;

// Each sentence becomes a finding with an empty second member. The vector is taken by value so
// that a caller can hand its strings over with std::move.
void AddSentences(std::vector<Finding>& findings, std::vector<std::string> sentences) {
  for (std::string& sentence : sentences) findings.push_back({std::move(sentence), {}});
}

void AddFindings(std::vector<Finding>& findings, std::vector<Finding> more) {
  for (Finding& finding : more) findings.push_back(std::move(finding));
}

// "mydata.csv" when `path` names no file but that one exists: the name typed without its ending.
std::optional<std::string> LikelyName(const std::string& path) {
  // The error_code overloads report a failed lookup as false instead of throwing, so a bad path
  // simply yields no suggestion.
  std::error_code error;
  // A path that exists failed to open for some other reason than a missing ending, so a suggestion
  // would mislead.
  if (std::filesystem::exists(PathFromUtf8(path), error)) return std::nullopt;
  const std::string withEnding = path + ".csv";
  // A directory called "mydata.csv" is not suggested, since only a regular file passes.
  if (std::filesystem::is_regular_file(PathFromUtf8(withEnding), error)) return withEnding;
  return std::nullopt;
}


// A remedy is offered only once it is tried: with it the reading goes on past the problem it was
// offered for, to the data set or to another problem (whose own remedies are tried when the
// person follows this one). A remedy that names no column can't be tried, and is offered as is.
template <typename Reread>
void ProveRemedies(DelimitedReadOutcome& read, const DelimitedOptions& options, Reread reread) {
  // True means the remedy stays on offer. The caller's stillThere says whether the original
  // problem is present in the new reading; any other outcome, even a different failure, counts as
  // progress.
  const auto clears = [&](const DelimitedOptions& from, const Remedy& remedy, const auto& stillThere) {
    const bool namesColumn = remedy.setting == Setting::kId || remedy.setting == Setting::kActivity ||
                             remedy.setting == Setting::kExclude || remedy.setting == Setting::kDescriptor;
    if (namesColumn && remedy.column < 0) return true;
    const DelimitedReadOutcome tried = reread(WithRemedy(from, remedy));
    // Tested before stillThere, because a refusal of the remedy's own setting differs from the
    // original problem and would otherwise pass as progress.
    if (tried.settingError && tried.settingError->setting == remedy.setting && !tried.settingError->given.empty()) {
      return false;  // the remedy's own setting is refused
    }
    return !stillThere(tried);
  };
  if (read.settingError) {
    // A copy, because the remedies inside read.settingError are being erased while each trial is
    // compared with the refusal.
    const SettingError refusal = *read.settingError;
    const DelimitedOptions base = WithoutRefusedChoice(options, refusal);
    std::erase_if(read.settingError->remedies, [&](const Remedy& remedy) {
      return !clears(base, remedy, [&](const DelimitedReadOutcome& tried) {
        return tried.settingError && SameRefusal(*tried.settingError, refusal);
      });
    });
  }
  if (read.errors.empty()) return;
  std::vector<std::pair<Remedy, bool>> tried;  // each remedy once, however many errors offer it
  // Progress is measured at the first error, whichever error offers the remedy. If the first error
  // is at place A and the next at B, a remedy after which B comes first is kept, and one that
  // leaves A first is dropped.
  const std::string firstPlace = read.errors.front().Place();
  for (DataSetError& error : read.errors) {
    std::erase_if(error.remedies, [&](const Remedy& remedy) {
      for (const auto& [known, works] : tried) {
        if (known == remedy) return !works;
      }
      const bool works = clears(options, remedy, [&](const DelimitedReadOutcome& again) {
        return !again.errors.empty() && again.errors.front().Place() == firstPlace;
      });
      // Each trial is a whole reading of the data, so its verdict is remembered for later errors
      // that offer the same remedy.
      tried.emplace_back(remedy, works);
      return !works;
    });
  }
}

}  // namespace

namespace {

// The columns of a caller's table by the file's rules; no remedy tried yet.
TableColumns TellColumns(const std::vector<std::string>& names, const std::vector<ColumnValues>& kinds,
                         const std::vector<float>& firstValues, const DelimitedOptions& options, bool idApart) {
  delimited::Chosen chosen;
  // Ids supplied apart from the table count only when the options name no id column; a named
  // column wins.
  chosen.idApart = idApart && !options.id;
  delimited::FirstRecord record;
  for (size_t k = 0; k < names.size(); ++k) {
    // A true/false column enters the record as text here; its index is handed over separately in
    // chosen.trueFalse, which must be filled before AssignRoles runs.
    record.kinds.push_back(kinds[k] == ColumnValues::kNumbers ? delimited::CellKind::kNumber : delimited::CellKind::kText);
    // There may be fewer first values than columns; the missing ones are taken as 0.
    record.values.push_back(k < firstValues.size() ? firstValues[k] : 0.0f);
  }
  delimited::Columns columns;
  std::optional<SettingError> refusal = delimited::ResolveChoices(names, options, chosen);
  for (size_t k = 0; k < names.size(); ++k) {
    if (kinds[k] == ColumnValues::kTrueFalse) chosen.trueFalse.push_back(static_cast<int64_t>(k));
  }
  // Roles are assigned only when the choices resolved, so the first refusal is the one reported.
  if (!refusal) refusal = delimited::AssignRoles(names, chosen, record, /*header=*/true, columns);
  if (refusal) return std::move(*refusal);
  DataSetLayout layout;
  layout.columnCount = static_cast<int64_t>(names.size());
  layout.columnNames = names;
  // Column -1 means that no column holds the ids. The loop below overwrites this if a column gets
  // the id role; otherwise the reason tells ids given apart from compounds that are merely
  // numbered, which JudgeDescriptors relies on.
  layout.id = {-1, {}, chosen.idApart ? ColumnReason::kGiven : ColumnReason::kNumbered};
  for (size_t k = 0; k < names.size(); ++k) {
    const ColumnUse use{static_cast<int64_t>(k), names[k], columns.reasons[k]};
    // Being confirmed is independent of the role, so a column listed here is also counted or
    // listed by the switch below.
    if (use.reason == ColumnReason::kConfirmed) layout.confirmed.push_back(use);
    switch (columns.roles[k]) {
      case delimited::Role::kId: layout.id = use; break;
      case delimited::Role::kActivity: layout.activity = use; break;
      case delimited::Role::kExcluded:
      case delimited::Role::kRowIndex:
      case delimited::Role::kText: layout.leftOut.push_back(use); break;
      // Descriptors are counted, not listed. A table with an id, an activity, three descriptors
      // and one text column ends with columnCount 6, descriptorCount 3 and one entry in leftOut.
      case delimited::Role::kDescriptor: ++layout.descriptorCount; break;
    }
  }
  return layout;
}

}  // namespace

TableColumns TellColumnsApart(const std::vector<std::string>& names, const std::vector<ColumnValues>& kinds,
                              const std::vector<float>& firstValues, const DelimitedOptions& options, bool idApart) {
  TableColumns answer = TellColumns(names, kinds, firstValues, options, idApart);
  if (answer) return answer;
  const SettingError refusal = answer.Error();
  const DelimitedOptions base = WithoutRefusedChoice(options, refusal);
  // The same proof as ProveRemedies, but only the roles are worked out again, with no data to
  // reread. A remedy goes if the same refusal returns or if its own setting is refused with a
  // given value; it stays if it succeeds or leads to a different refusal.
  std::erase_if(answer.Error().remedies, [&](const Remedy& remedy) {
    const TableColumns tried = TellColumns(names, kinds, firstValues, WithRemedy(base, remedy), idApart);
    return !tried && (SameRefusal(tried.Error(), refusal) ||
                      (tried.Error().setting == remedy.setting && !tried.Error().given.empty()));
  });
  return answer;
}

DescriptorJudgement JudgeDescriptors(DataSetLayout& layout, std::span<const int64_t> descriptorColumns,
                                     std::span<const float> activities, std::span<const float> descriptors) {
  const int64_t d = static_cast<int64_t>(descriptorColumns.size());
  const std::vector<delimited::ValueEvidence> evidence = delimited::ExamineValues(activities, descriptors, d);
  // Runs parallel to descriptorColumns: entry k says whether the column behind descriptor k was
  // confirmed.
  std::vector<bool> confirmed;
  for (const int64_t column : descriptorColumns) {
    confirmed.push_back(std::any_of(layout.confirmed.begin(), layout.confirmed.end(),
                                    [&](const ColumnUse& use) { return use.column == column; }));
  }
  // An id choice is worth offering only where nobody made one: compounds merely numbered, or an id
  // column assumed from its position. Ids given apart also have column -1, but their reason is
  // kGiven, so nothing is offered.
  const bool offerId = layout.id.column < 0 ? layout.id.reason == ColumnReason::kNumbered
                                            : layout.id.reason == ColumnReason::kPosition;
  delimited::ValueVerdict verdict = delimited::JudgeValues(layout.columnNames, descriptorColumns, evidence, confirmed, offerId);
  DescriptorJudgement judgement{std::move(verdict.leaving), std::move(verdict.refusal)};
  // On a refusal the layout stays as it was; columns are recorded as leaving only when the
  // judgement stands.
  if (judgement.refusal) return judgement;
  delimited::RecordLeaving(layout, descriptorColumns, judgement.leaving);
  return judgement;
}

// compounds_ is a view into data_.table, so data_ must be initialised first and its table left
// unchanged afterwards.
Analysis::Analysis(DelimitedDataSet dataSet, std::vector<Finding> readingFindings)
    : data_(std::move(dataSet)), compounds_(data_.table.View()), findings_(std::move(readingFindings)) {
  Examine();
}

// Only the activities are copied. Whatever else the view refers to still belongs to the caller and
// must outlive this Analysis.
Analysis::Analysis(DelimitedDataSet dataSet, CompoundsView callers)
    : data_(std::move(dataSet)),
      compounds_(callers),
      ownActivities_(callers.activities.begin(), callers.activities.end()) {
  // Points the view at the copy, and must come before Examine, which reads the activities through
  // it.
  compounds_.activities = ownActivities_;
  Examine();
}

// No file is named in the layout, so WouldReplaceDataSet answers false for such an Analysis.
Analysis Analysis::OverCompounds(CompoundsView compounds, std::vector<std::string> ids,
                                 std::vector<std::string> descriptorNames, std::vector<int64_t> descriptorColumns) {
  DelimitedDataSet data;
  data.ids = std::move(ids);
  data.descriptorNames = std::move(descriptorNames);
  data.descriptorColumns = std::move(descriptorColumns);
  data.layout.compoundCount = compounds.compoundCount;
  data.layout.descriptorCount = compounds.descriptorCount;
  return Analysis(std::move(data), compounds);
}

// Appends to findings_, so what the reading reported stays ahead of what is found here.
void Analysis::Examine() {
  const CompoundsView& view = compounds_;
  AddSentences(findings_, DroppedDataNotes(data_.dropped));
  AddFindings(findings_, DuplicateColumnNameFindings(data_.layout.columnNames));
  AddFindings(findings_, DuplicateIdFindings(data_.ids));
  // Both name the descriptors, so they need the names (arrays and the fixed layout may have none).
  if (data_.descriptorNames.size() == static_cast<size_t>(view.descriptorCount)) {
    // This check also needs a column number for each name, which a caller's arrays may lack; the
    // constant-descriptor check below does not.
    if (data_.descriptorColumns.size() == data_.descriptorNames.size()) {
      AddFindings(findings_, ActivityAmongDescriptorsFindings(view, data_.descriptorNames, data_.descriptorColumns));
    }
    AddFindings(findings_, ConstantDescriptorFindings(view, data_.descriptorNames));
  }
  AddSentences(findings_, ActivityWarnings(view.activities));
}

// The reader's warnings go along with every outcome, failure or success. A refused setting is
// reported ahead of data errors.
Loaded Analysis::FromRead(DelimitedReadOutcome read) {
  std::vector<Finding> findings;
  AddSentences(findings, std::move(read.warnings));
  if (read.settingError) return LoadFailure(Refusal{std::move(*read.settingError), std::move(findings)});
  // An outcome with neither errors nor a data set is also a failure, which is what allows the
  // dereference below.
  if (!read.errors.empty() || !read.dataSet) {
    return LoadFailure(DataSetErrors{std::move(read.errors), std::move(read.errorSummary), std::move(findings)});
  }
  return Analysis(std::move(*read.dataSet), std::move(findings));
}

Loaded Analysis::ReadFile(const std::string& path, const DelimitedOptions& options) {
  std::ifstream input;
  const Outcome<FileIdentity> opened = OpenDataSetFile(path, input);
  if (!opened) {
    return LoadFailure(OpenFailure{opened.Error(), LikelyName(path)});
  }
  DelimitedReadOutcome read = ReadDelimited(input, path, options);
  // The first stream is already consumed, so each trial opens the file afresh.
  ProveRemedies(read, options, [&](const DelimitedOptions& tried) {
    std::ifstream again;
    // An empty outcome holds no refusal and no error, so a remedy stays on offer if the file can't
    // be opened again to try it.
    if (!OpenDataSetFile(path, again)) return DelimitedReadOutcome{};
    return ReadDelimited(again, path, tried);
  });
  Loaded loaded = FromRead(std::move(read));
  // The identity comes from the first opening, the one whose contents were loaded.
  if (loaded) loaded.Value().filesRead_.push_back(opened.Value());
  return loaded;
}

// The page's bytes, read as a stream without a copy.
namespace {
// It can seek, so that the reader measures the bytes first and reads rows straight into the table.
class BytesBuffer : public std::streambuf {
 public:
  // The whole text is the get area from the start, so nothing is ever refilled and reading past
  // the last byte gives end of file. The bytes must outlive the buffer.
  explicit BytesBuffer(std::string_view bytes) {
    char* begin = const_cast<char*>(bytes.data());  // only ever read
    setg(begin, begin, begin + bytes.size());
  }

 protected:
  // Turns a relative offset into an absolute one and leaves the range check to seekpos. With 10
  // bytes, offset -3 from the end gives position 7, and offset 0 from the end gives 10, the size.
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    const off_type from = direction == std::ios_base::beg ? 0
                          : direction == std::ios_base::cur ? gptr() - eback()
                                                            : egptr() - eback();
    return seekpos(pos_type(from + offset), which);
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
    const off_type offset = position;
    // The position just past the last byte is allowed, as measuring the size needs it: with 10
    // bytes, 10 succeeds and 11 fails. A failed seek leaves the read position where it was.
    if (!(which & std::ios_base::in) || offset < 0 || offset > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + offset, egptr());
    return position;
  }
};
}  // namespace

Loaded Analysis::ReadBytes(std::string_view bytes, const std::string& name, const DelimitedOptions& options) {
  // Each reading gets its own buffer and stream, so a trial starts at the first byte with no
  // leftover end-of-file state.
  const auto readBytes = [&](const DelimitedOptions& with) {
    BytesBuffer buffer(bytes);
    std::istream input(&buffer);
    return ReadDelimited(input, name, with);
  };
  DelimitedReadOutcome read = readBytes(options);
  ProveRemedies(read, options, readBytes);
  Loaded loaded = FromRead(std::move(read));
  // Bytes have no file on disk that a report could replace.
  if (loaded) loaded.Value().data_.layout.file.clear();
  return loaded;
}

Loaded Analysis::ReadFixedLayout(std::istream& input, const std::string& name, DataSetCounts counts) {
  ReadOutcome read = ReadCompoundTable(input, name, counts);
  if (read.Failed()) {
    DataSetErrors failure{std::move(read.errors), std::move(read.errorSummary), {}};
    AddSentences(failure.findings, std::move(read.warnings));
    return LoadFailure(std::move(failure));
  }
  DelimitedDataSet data;
  data.table = std::move(read.table);
  data.layout.file = name;
  // Widened before the addition so that the sum is done in 64 bits. With 5 descriptors this gives
  // 7 columns, and the descriptors sit in columns 2 to 6.
  data.layout.columnCount = int64_t{counts.descriptorCount} + 2;
  data.layout.id = {0, {}, ColumnReason::kPosition};
  data.layout.activity = {1, {}, ColumnReason::kPosition};
  data.layout.compoundCount = counts.compoundCount;
  data.layout.descriptorCount = counts.descriptorCount;
  // Their columns, for the messages that name a descriptor: the id and the activity come first.
  data.descriptorColumns.resize(static_cast<size_t>(counts.descriptorCount));
  for (size_t k = 0; k < data.descriptorColumns.size(); ++k) data.descriptorColumns[k] = static_cast<int64_t>(k) + 2;
  std::vector<Finding> findings;
  AddSentences(findings, std::move(read.warnings));
  // Different numbers in the input can become equal once stored: 16777216 and 16777217 are the
  // same single-precision value.
  const int64_t shared = CountSharedReportIds(data.table.CompoundNumbers());
  if (shared > 0) {
    findings.push_back({std::to_string(shared) +
                            " compounds have a compound number that another compound also has in the report: "
                            "numbers are held in single precision, about 7 digits (the command line keeps ids as "
                            "text)",
                        {}});
  }
  return Analysis(std::move(data), std::move(findings));
}

Analysis Analysis::FromDataSet(DelimitedDataSet dataSet) {
  // The empty vector selects the constructor that views the data set's own table, not the one for
  // a caller's arrays.
  return Analysis(std::move(dataSet), std::vector<Finding>{});
}

bool Analysis::WouldReplaceDataSet(const std::string& path) const {
  return !data_.layout.file.empty() && IsSameFile(path, data_.layout.file);
}

void Analysis::Place(const RunOptions& options) {
  // A new constant object replaces the old one, so anyone still holding the earlier shared pointer
  // sees it unchanged.
  placement_ = std::make_shared<const Placement>(ComputePlacement(compounds_, options));
}

std::vector<Finding> Analysis::FindingsAt(std::span<const float> thresholds, ScalingOffered scalingOffered) const {
  // Works on a copy, so repeated calls don't pile up findings. The order is data, placement, then
  // thresholds as given, and a threshold given twice has its findings twice.
  std::vector<Finding> findings = findings_;
  if (Placed()) AddFindings(findings, PlacementFindings(scalingOffered));
  for (const float threshold : thresholds) AddFindings(findings, ThresholdFindings(threshold));
  return findings;
}

std::vector<Finding> Analysis::PlacementFindings(ScalingOffered scalingOffered) const {
  std::vector<Finding> findings = TiedMeanDistanceFindings(placement_->profile, compounds_.descriptorCount);
  AddFindings(findings, ScalingLeftOutFindings(placement_->scaling, placement_->scalingLeftOut, data_.descriptorNames));
  // Uneven variance is mentioned only where the person can act on it: scaling is on offer and was
  // not used.
  if (scalingOffered == ScalingOffered::kYes && placement_->scaling == Scaling::kNone) {
    AddFindings(findings, VarianceConcentrationFindings(compounds_, data_.descriptorNames));
  }
  return findings;
}

std::optional<DistanceOverflow> Analysis::Overflow() const {
  if (!DistancesOverflowed(placement_->profile)) return std::nullopt;
  // A few, so that a message names what to rescale without listing a thousand columns.
  constexpr size_t kNamed = 3;
  DistanceOverflow overflow;
  for (const DescriptorPeak& peak : LargestDescriptors(compounds_, kNamed)) {
    const auto k = static_cast<size_t>(peak.descriptor);
    overflow.largest.push_back({peak.descriptor,
                                k < data_.descriptorNames.size() ? std::string(data_.descriptorNames[k]) : std::string(),
                                k < data_.descriptorColumns.size() ? data_.descriptorColumns[k] : -1, peak.largest});
  }
  return overflow;
}

Result Analysis::At(float threshold, const Significance& significance) const {
  return ResultAt(placement_, Activities(), threshold, significance);
}

std::vector<SweepRow> Analysis::Sweep(std::span<const float> thresholds) const {
  return SweepPlacement(*placement_, Activities(), thresholds);
}

std::vector<float> Analysis::EveryActivity() const { return DistinctActivities(Activities()); }

// Needs only the activities, so it works before Place has run.
std::vector<Finding> Analysis::ThresholdFindings(float threshold) const {
  std::vector<Finding> findings;
  AddSentences(findings, ClassWarnings(Activities(), ClassifyCompounds(Activities(), threshold), threshold));
  return findings;
}

// Writes the ids held as text, whereas NumberReport below works from the table and its
// single-precision compound numbers.
std::string Analysis::Report(const Result& result, IdText idText) const {
  return FormatReportWithIds(data_.ids, Activities(), result, idText);
}

std::string Analysis::NumberReport(const Result& result) const { return FormatReport(data_.table, result); }

}  // namespace zeli
