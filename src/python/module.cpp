// zeli._core: the core's Analysis for the Python package `zeli`. The package checks and converts
// the caller's arguments (shapes, finite values, float32) before they get here, and words what
// comes back (findings, remedies, refusals) as Python's keyword arguments; this file only hands
// the arguments to the Analysis and its results back, without copying the descriptor matrix
// either way.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "console/system_console.h"
#include "dialogue/dialogue.h"
#include "dialogue/dropped_file.h"
#include "python/interruptible_run.h"
#include "zeli/analysis/analysis.h"
#include "zeli/dataset/data_set_file.h"
#include "zeli/dataset/reader.h"
#include "zeli/dataset/visible_text.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/sweep.h"
#include "zeli/report/json_writer.h"
#include "zeli/report/layout_json.h"
#include "zeli/report/report.h"
#include "zeli/version.h"

namespace py = pybind11;

namespace zeli::python {

namespace {

// A float32, C-contiguous numpy array, taken as it is: the package converts anything else first,
// and pybind11 refuses (rather than copies) an array that is not one.
using FloatArray = py::array_t<float, py::array::c_style>;

std::span<const float> Floats(const FloatArray& array) {
  return {array.data(), static_cast<size_t>(array.size())};
}

// The compounds as the core reads them, over the caller's own buffers.
CompoundsView ViewOf(const FloatArray& descriptors, const FloatArray& activities) {
  if (descriptors.ndim() != 2 || activities.ndim() != 1 || descriptors.shape(0) != activities.shape(0)) {
    throw py::value_error("descriptors must be n × d and activities n");
  }
  return {static_cast<int32_t>(descriptors.shape(0)), static_cast<int32_t>(descriptors.shape(1)), Floats(activities),
          Floats(descriptors)};
}

// A numpy array over `values`, which `owner` keeps alive: no copy.
template <typename Value>
py::array ArrayOver(const std::vector<Value>& values, py::handle owner, py::dtype dtype = py::dtype::of<Value>()) {
  return py::array(dtype, {static_cast<py::ssize_t>(values.size())}, {static_cast<py::ssize_t>(sizeof(Value))},
                   values.data(), owner);
}

template <typename Value>
py::array_t<Value> ArrayOf(const std::vector<Value>& values) {
  return py::array_t<Value>(static_cast<py::ssize_t>(values.size()), values.data());
}

// A count the core holds in single precision: a whole number, exact below 2^24 compounds.
int64_t Count(float count) { return static_cast<int64_t>(count); }

py::bytes Bytes(const std::string& text) { return {text.data(), text.size()}; }

// Text of the file as str: ids and names are the file's bytes, which need not be UTF-8 (what is
// not shows as U+FFFD).
py::str Text(std::string_view text) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "replace"));
}

template <typename TextRange>
py::list Texts(const TextRange& texts) {
  py::list list;
  for (const std::string_view text : texts) list.append(Text(text));
  return list;
}

// A file name as Python's os.fsdecode gives it.
py::str FileName(const std::string& name) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<py::ssize_t>(name.size())));
}

// ---- Remedies and findings, as data for the package to word ----

// The keyword argument a setting is given by.
const char* KeywordOf(Setting setting) {
  switch (setting) {
    case Setting::kId: return "id";
    case Setting::kActivity: return "activity";
    case Setting::kExclude: return "exclude";
    case Setting::kDelimiter: return "delimiter";
    case Setting::kDecimalComma: return "decimal_comma";
    case Setting::kMissing: return "missing";
    case Setting::kNoHeader: return "header";
    case Setting::kUnitsRow: return "units_row";
    case Setting::kMissingMark: return "na";
    case Setting::kDescriptor: return "descriptor";
  }
  return "";
}

// (keyword, value, effect): the value is what the keyword would be given: a column as
// (1-based position, name) or None when the caller is to choose one, the delimiter, True or
// False, the name of a missing-values policy, or for na (the mark, the policy to give with it or
// None where the one given already drops what it marks).
py::tuple RemedyData(const Remedy& remedy) {
  py::object value = py::none();
  switch (remedy.setting) {
    case Setting::kId:
    case Setting::kActivity:
    case Setting::kExclude:
    case Setting::kDescriptor:
      if (remedy.column >= 0) value = py::make_tuple(remedy.column + 1, Text(remedy.columnName));
      break;
    case Setting::kDelimiter: value = py::str(std::string(1, remedy.delimiter)); break;
    case Setting::kDecimalComma: value = py::bool_(remedy.decimalComma); break;
    case Setting::kMissing: value = py::str(MissingValuesName(remedy.missing)); break;
    case Setting::kNoHeader: value = py::bool_(false); break;
    case Setting::kUnitsRow: value = py::bool_(true); break;
    case Setting::kMissingMark:
      value = py::make_tuple(Text(remedy.mark), remedy.missing == MissingValues::Error
                                                    ? py::object(py::none())
                                                    : py::object(py::str(MissingValuesName(remedy.missing))));
      break;
  }
  return py::make_tuple(KeywordOf(remedy.setting), value, Text(remedy.effect));
}

py::list RemediesData(const std::vector<Remedy>& remedies) {
  py::list list;
  for (const Remedy& remedy : remedies) list.append(RemedyData(remedy));
  return list;
}

// (text, remedies) for each finding.
py::list FindingsData(const std::vector<Finding>& findings) {
  py::list list;
  for (const Finding& finding : findings) list.append(py::make_tuple(Text(finding.text), RemediesData(finding.remedies)));
  return list;
}

// The package's spelling of a remedy, given its data, as the core's messages take it. A remedy
// is spelled among those it comes with (`alongside`), so that the package can tell two columns
// of one name apart.
using PythonWords = std::function<std::string(py::tuple, py::list)>;

RemedyWording Wording(const PythonWords& words, const std::vector<Remedy>& alongside) {
  return [words, alongside](const Remedy& remedy) {
    const py::gil_scoped_acquire held;
    return words(RemedyData(remedy), RemediesData(alongside));
  };
}

// ---- Runs over arrays ----

// One run at one threshold, with what a report needs besides: the activities it was given.
struct NativeResult {
  Result result;
  std::vector<float> activities;
  std::vector<Finding> findings;
};

// The descriptors' names and their 0-based columns among the caller's (a data frame's), for the
// findings that name a descriptor; both empty for a plain array, which has no names.
struct DescriptorNames {
  std::vector<std::string> names;
  std::vector<int64_t> columns;
};

// The analysis of the caller's compounds; string ids (else none) let it find ids that repeat.
// Made with the GIL held: the analysis copies the activities it sorts and indexes by (the ids are
// copies already), so that another thread changing the caller's arrays once the GIL is released
// changes the result at worst.
Analysis AnalysisOver(const FloatArray& descriptors, const FloatArray& activities, std::vector<std::string> ids,
                      DescriptorNames named) {
  const CompoundsView compounds = ViewOf(descriptors, activities);
  if (!named.names.empty() &&
      (named.names.size() != static_cast<size_t>(compounds.descriptorCount) || named.columns.size() != named.names.size())) {
    throw py::value_error("one name and one column per descriptor");
  }
  return Analysis::OverCompounds(compounds, std::move(ids), std::move(named.names), std::move(named.columns));
}

// Places the compounds, the long part, on a thread of its own that Ctrl-C can stop.
void PlaceInterruptibly(Analysis& analysis, int threads, const py::object& progress) {
  auto place = [&analysis](const RunOptions& options) {
    analysis.Place(options);
    return true;
  };
  RunInterruptibly(place, threads, progress);
}

void Append(std::vector<Finding>& findings, std::vector<Finding> more) {
  for (Finding& finding : more) findings.push_back(std::move(finding));
}

std::unique_ptr<NativeResult> Compute(const FloatArray& descriptors, const FloatArray& activities, float threshold,
                                      std::vector<std::string> ids, DescriptorNames named, int threads,
                                      const py::object& progress) {
  Analysis analysis = AnalysisOver(descriptors, activities, std::move(ids), std::move(named));
  PlaceInterruptibly(analysis, threads, progress);
  auto native = std::make_unique<NativeResult>();
  native->result = analysis.At(threshold);
  native->activities.assign(analysis.Activities().begin(), analysis.Activities().end());
  native->findings = analysis.Findings();
  Append(native->findings, analysis.PlacementFindings());
  Append(native->findings, analysis.ThresholdFindings(threshold));
  return native;
}

py::dict SweepArrays(const Analysis& analysis, const std::optional<FloatArray>& thresholds) {
  const std::vector<float> chosen =
      thresholds ? std::vector<float>(thresholds->data(), thresholds->data() + thresholds->size())
                 : analysis.EveryActivity();
  const std::vector<SweepRow> rows = analysis.Sweep(chosen);
  std::vector<float> threshold, index;
  std::vector<int64_t> actives, lessActives, truePositives, trueNegatives;
  for (const SweepRow& row : rows) {
    threshold.push_back(row.threshold);
    actives.push_back(Count(row.activeCount));
    lessActives.push_back(Count(row.lessActiveCount));
    truePositives.push_back(Count(row.truePositives));
    trueNegatives.push_back(Count(row.trueNegatives));
    index.push_back(row.index);
  }
  py::dict arrays;
  arrays["threshold"] = ArrayOf(threshold);
  arrays["actives"] = ArrayOf(actives);
  arrays["less_actives"] = ArrayOf(lessActives);
  arrays["true_positives"] = ArrayOf(truePositives);
  arrays["true_negatives"] = ArrayOf(trueNegatives);
  arrays["index"] = ArrayOf(index);
  std::vector<Finding> findings = analysis.Findings();
  Append(findings, analysis.PlacementFindings());
  arrays["findings"] = FindingsData(findings);
  return arrays;
}

py::dict Sweep(const FloatArray& descriptors, const FloatArray& activities, const std::optional<FloatArray>& thresholds,
               std::vector<std::string> ids, DescriptorNames named, int threads, const py::object& progress) {
  Analysis analysis = AnalysisOver(descriptors, activities, std::move(ids), std::move(named));
  PlaceInterruptibly(analysis, threads, progress);
  return SweepArrays(analysis, thresholds);
}

// The dialogue's report: compound numbers in single precision, four decimals.
py::bytes ReportWithNumbers(const NativeResult& native, const FloatArray& numbers) {
  const auto n = static_cast<int32_t>(native.activities.size());
  if (numbers.ndim() != 1 || numbers.shape(0) != n) throw py::value_error("one compound number per compound");
  CompoundTable table(n, 0);
  std::ranges::copy(Floats(numbers), table.CompoundNumbers().begin());
  std::ranges::copy(native.activities, table.Activities().begin());
  return Bytes(FormatReport(table, native.result));
}

// The report's per-compound columns, in the report's order, as (key, kind, values): numbers as
// float32, a letter as a one-byte string, a compound as its row (int64). The package's data frame
// is made from these, so that a column added to the report reaches Python by itself.
py::list ReportColumnsOf(const NativeResult& native) {
  const int64_t n = static_cast<int64_t>(native.activities.size());
  const std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(n)};
  // Each column's values in a vector of their own type, copied into an array of its own.
  const auto valuesOf = [&](const ReportColumn& column, auto field) {
    std::vector<std::remove_cvref_t<decltype(ReportCell{}.*field)>> values;
    values.reserve(static_cast<size_t>(n));
    for (int64_t compound = 0; compound < n; ++compound) {
      values.push_back(column.value(ReportRow{native.result, native.activities, compound}).*field);
    }
    return values;
  };
  py::list columns;
  for (const ReportColumn& column : ReportColumns()) {
    const std::string key(column.key);
    if (column.kind == ReportCell::Kind::kNumber) {
      columns.append(
          py::make_tuple(key, "number", py::array_t<float>(shape, valuesOf(column, &ReportCell::number).data())));
    } else if (column.kind == ReportCell::Kind::kLetter) {
      const std::vector<char> letters = valuesOf(column, &ReportCell::letter);
      columns.append(
          py::make_tuple(key, "letter", py::array(py::dtype("S1"), shape, {py::ssize_t{1}}, letters.data())));
    } else {
      columns.append(
          py::make_tuple(key, "compound", py::array_t<int64_t>(shape, valuesOf(column, &ReportCell::compound).data())));
    }
  }
  return columns;
}

// The command line's report: ids as text.
py::bytes ReportWithIds(const NativeResult& native, const std::vector<std::string>& ids) {
  return Bytes(FormatReportWithIds(ids, native.activities, native.result));
}

// Every data set file read_csv has read in this process, as the open file was: no report takes
// the place of one, whatever arrays it was made from (a copy, astype, np.array) and however its
// path is spelled.
std::mutex gFilesReadMutex;
std::vector<FileIdentity> gFilesRead;

void RememberFilesRead(const Analysis& analysis) {
  const std::lock_guard<std::mutex> lock(gFilesReadMutex);
  for (const FileIdentity& file : analysis.FilesRead()) {
    if (std::find(gFilesRead.begin(), gFilesRead.end(), file) == gFilesRead.end()) gFilesRead.push_back(file);
  }
}

std::vector<FileIdentity> FilesReadSoFar() {
  const std::lock_guard<std::mutex> lock(gFilesReadMutex);
  return gFilesRead;
}

// A text file of this system, replacing `path` only once it is complete; never a data set read.
void SaveReport(const std::string& path, const std::string& content) {
  const Status saved = SaveFileReplacing(path, WithLineEnds(content), FilesReadSoFar());
  if (saved) return;
  if (saved.Error().kind == FileErrorKind::kSaveOverDataSet) {
    const std::string message = "zeli: the report would replace the data set file " + QuotePath(path, 256) +
                                ", which read_csv read; write it to another path";
    PyErr_SetString(PyExc_ValueError, message.c_str());
  } else {
    PyErr_SetString(PyExc_OSError, saved.Error().Message().c_str());
  }
  throw py::error_already_set();
}

// The flat index of the first NaN or infinite value, or -1.
int64_t FirstNonFinite(const FloatArray& values) {
  const std::span<const float> floats = Floats(values);
  const py::gil_scoped_release release;
  for (size_t k = 0; k < floats.size(); ++k) {
    if (!std::isfinite(floats[k])) return static_cast<int64_t>(k);
  }
  return -1;
}

// ---- Reading a file ----

// A data set read by read_csv: the analysis owns the compounds, and the arrays the package
// shows are views of them that keep this object alive.
struct NativeDataSet {
  std::unique_ptr<Analysis> analysis;
};


// The layout in the one spelling every front reads: the JSON the command line writes, which the
// package loads as it is (json.loads) and words in its own terms.
py::str LayoutJson(const DataSetLayout& layout) {
  JsonWriter json;
  WriteLayoutJson(json, layout);
  return Text(json.Text());
}

// The data set's fields, its arrays over the analysis's own table.
py::dict DataSetFields(py::object self) {
  const Analysis& analysis = *self.cast<const NativeDataSet&>().analysis;
  const DelimitedDataSet& data = analysis.Data();
  const CompoundTable& table = data.table;
  const py::ssize_t n = table.CompoundCount();
  const py::ssize_t d = table.DescriptorCount();
  py::dict fields;
  fields["descriptors"] = py::array_t<float>({n, d}, {d * static_cast<py::ssize_t>(sizeof(float)), py::ssize_t{sizeof(float)}},
                                             table.Descriptors().data(), self);
  fields["activity"] = py::array_t<float>({n}, {py::ssize_t{sizeof(float)}}, table.Activities().data(), self);
  fields["ids"] = Texts(data.ids);
  fields["id_column"] = Text(data.layout.id.name);
  fields["activity_column"] = Text(data.layout.activity.name);
  fields["descriptor_names"] = Texts(data.descriptorNames);
  fields["dropped_columns"] = Texts(data.dropped.columns);
  py::list rows;
  for (const DroppedRow& row : data.dropped.rows) rows.append(py::make_tuple(row.line, Text(row.id)));
  fields["dropped_rows"] = rows;
  fields["layout"] = LayoutJson(data.layout);
  fields["column_names"] = Texts(data.layout.columnNames);
  fields["findings"] = FindingsData(analysis.Findings());
  return fields;
}

py::dict ErrorFields(const DataSetError& error, const PythonWords& words) {
  py::dict fields;
  fields["file"] = FileName(error.file);
  fields["line"] = error.line;
  fields["field"] = error.field;
  fields["column"] = Text(error.column);
  fields["found"] = Text(error.found);
  fields["expected"] = Text(error.expected);
  fields["hint"] = Text(error.hint);
  fields["statement"] = Text(error.statement);
  fields["remedies"] = RemediesData(error.remedies);
  fields["message"] = Text(error.Message(Wording(words, error.remedies)));
  return fields;
}

// A column as the package gives it: (1-based position, name), the position 0 for a name.
ColumnChoice ChoiceOf(const std::pair<int64_t, std::string>& given) {
  return given.first > 0 ? ColumnChoice::At(given.first) : ColumnChoice::Named(given.second);
}

using GivenColumn = std::optional<std::pair<int64_t, std::string>>;
using GivenColumns = std::vector<std::pair<int64_t, std::string>>;

// The choices of columns, as the package gives them: id, activity, those to leave out and those
// confirmed as descriptors.
struct ColumnChoices {
  GivenColumn id;
  GivenColumn activity;
  GivenColumns excluded;
  GivenColumns descriptors;
};

void ChooseColumns(const ColumnChoices& chosen, DelimitedOptions& options) {
  if (chosen.id) options.id = ChoiceOf(*chosen.id);
  if (chosen.activity) options.activity = ChoiceOf(*chosen.activity);
  for (const auto& column : chosen.excluded) options.excluded.push_back(ChoiceOf(column));
  for (const auto& column : chosen.descriptors) options.descriptors.push_back(ChoiceOf(column));
}

DelimitedOptions OptionsOf(const ColumnChoices& chosen, const std::optional<std::string>& delimiter,
                           std::optional<bool> decimalComma, const std::string& missing, bool header, bool unitsRow,
                           const std::vector<std::string>& missingMarks) {
  DelimitedOptions options;
  ChooseColumns(chosen, options);
  if (delimiter) {
    const std::optional<char> parsed = ParseDelimiter(*delimiter);
    if (!parsed) throw py::value_error("not a delimiter: " + *delimiter);
    options.delimiter = parsed;
  }
  options.decimalComma = decimalComma;
  const std::optional<MissingValues> policy = ParseMissingValues(missing);
  if (!policy) throw py::value_error("not a missing-values policy: " + missing);
  options.missing = *policy;
  options.header = header;
  options.unitsRow = unitsRow;
  options.missingMarks = missingMarks;
  return options;
}

// Which of the caller's choices a refusal is about: 0 for the id or the activity, the place in
// the list for a column left out or confirmed; None when it is about no choice the caller made
// (a column the rules could not settle alone).
py::object GivenIndex(const SettingError& refusal, const DelimitedOptions& options) {
  if (refusal.given.empty()) return py::none();
  const auto find = [&](const std::vector<ColumnChoice>& choices) -> py::object {
    for (size_t k = 0; k < choices.size(); ++k) {
      if (ColumnChoiceText(choices[k]) == refusal.given) return py::int_(k);
    }
    return py::none();
  };
  switch (refusal.setting) {
    case Setting::kExclude: return find(options.excluded);
    case Setting::kDescriptor: return find(options.descriptors);
    default: return py::int_(0);
  }
}

// {"kind": "setting", "setting", "given", "given_index", "problem", "remedies"}.
py::dict RefusalData(const SettingError& refusal, const DelimitedOptions& options) {
  py::dict answer;
  answer["kind"] = "setting";
  answer["setting"] = KeywordOf(refusal.setting);
  answer["given"] = Text(refusal.given);
  answer["given_index"] = GivenIndex(refusal, options);
  answer["problem"] = Text(refusal.problem);
  answer["remedies"] = RemediesData(refusal.remedies);
  return answer;
}

// One of: {"kind": "open", "reason", "likely_name"}, a refusal (RefusalData), {"kind": "errors",
// "errors", "message"} or {"kind": "data", "data_set"}; besides, "findings": what reading found,
// though it failed.
py::dict ReadCsv(const std::string& path, const ColumnChoices& chosen, const std::optional<std::string>& delimiter,
                 std::optional<bool> decimalComma, const std::string& missing, bool header, bool unitsRow,
                 const std::vector<std::string>& missingMarks, const PythonWords& words) {
  const DelimitedOptions options =
      OptionsOf(chosen, delimiter, decimalComma, missing, header, unitsRow, missingMarks);
  std::pair<LoadOutcome, std::optional<Analysis>> loaded;
  {
    const py::gil_scoped_release release;
    loaded = Analysis::ReadFile(path, options);
  }
  if (loaded.second) RememberFilesRead(*loaded.second);
  LoadOutcome& outcome = loaded.first;
  py::dict answer;
  if (outcome.openFailure) {
    answer["kind"] = "open";
    answer["reason"] = Text(outcome.openFailure->reason);
    answer["likely_name"] = outcome.likelyName ? py::object(FileName(*outcome.likelyName)) : py::none();
  } else if (outcome.settingError) {
    answer = RefusalData(*outcome.settingError, options);
  } else if (!outcome.errors.empty() || !loaded.second) {
    answer["kind"] = "errors";
    py::list errors;
    for (const DataSetError& error : outcome.errors) errors.append(ErrorFields(error, words));
    answer["errors"] = errors;
    const std::vector<Remedy> firstRemedies = outcome.errors.empty() ? std::vector<Remedy>{} : outcome.errors[0].remedies;
    answer["message"] = Text(FormatDataSetErrors(outcome.errors, outcome.errorSummary, Wording(words, firstRemedies)));
  } else {
    answer["kind"] = "data";
    answer["data_set"] = py::cast(NativeDataSet{std::make_unique<Analysis>(std::move(*loaded.second))});
  }
  answer["findings"] = FindingsData(outcome.findings);
  return answer;
}

// ---- A data frame's columns ----

// What a frame's column holds, as the package tells it from the column's dtype and values:
// "numbers", "text" or "true/false".
ColumnValues ValuesOf(const std::string& kind) {
  if (kind == "numbers") return ColumnValues::kNumbers;
  if (kind == "text") return ColumnValues::kText;
  if (kind == "true/false") return ColumnValues::kTrueFalse;
  throw py::value_error("a column holds numbers, text or true/false, not " + kind);
}

// A frame's layout while the package gathers the descriptors' values, which then judge it once.
struct FrameLayout {
  DataSetLayout layout;
};

// The columns of a data frame told apart by the rules a file's are, as if it were a file with a
// header: `kinds[k]` says what column k holds, `first` its first value. With `idApart` the ids
// come from the frame's index and no column is the id. A refusal (RefusalData), or {"kind":
// "columns", "layout": a FrameLayout}.
py::dict TellFrameColumns(const std::vector<std::string>& names, const std::vector<std::string>& kinds,
                          const std::vector<float>& first, const ColumnChoices& chosen, bool idApart) {
  if (kinds.size() != names.size() || first.size() != names.size()) {
    throw py::value_error("one kind and one first value per column");
  }
  DelimitedOptions options;
  ChooseColumns(chosen, options);
  std::vector<ColumnValues> values;
  for (const std::string& kind : kinds) values.push_back(ValuesOf(kind));
  TableColumns told = TellColumnsApart(names, values, first, options, idApart);
  if (told.refusal) return RefusalData(*told.refusal, options);
  py::dict answer;
  answer["kind"] = "columns";
  answer["layout"] = py::cast(FrameLayout{std::move(told.layout)});
  return answer;
}

// What the descriptors' values say, given in the order of `columns` (0-based columns of the
// frame): {"kind": "judged", "leaving": indices into `columns`} (the layout lists them as left
// out), or a refusal (RefusalData).
py::dict JudgeFrameDescriptors(FrameLayout& frame, const std::vector<int64_t>& columns,
                               const FloatArray& activities, const FloatArray& descriptors) {
  if (descriptors.ndim() != 2 || activities.ndim() != 1 || descriptors.shape(0) != activities.shape(0) ||
      descriptors.shape(1) != static_cast<py::ssize_t>(columns.size())) {
    throw py::value_error("descriptors must be n × d, activities n, and one column per descriptor");
  }
  DescriptorJudgement judged;
  {
    const py::gil_scoped_release release;
    judged = JudgeDescriptors(frame.layout, columns, Floats(activities), Floats(descriptors));
  }
  if (judged.refusal) return RefusalData(*judged.refusal, DelimitedOptions{});
  py::dict answer;
  answer["kind"] = "judged";
  py::list leaving;
  for (const size_t k : judged.leaving) leaving.append(k);
  answer["leaving"] = leaving;
  return answer;
}

// ---- The program ----

// The zeli program on `arguments` (argv[0] first), as its main() runs it: the command line with
// arguments, the console dialogue without. Both write to the process's standard output and
// error, and the dialogue reads its standard input, as the program does; Python's own buffers are
// flushed by the caller first. On Linux the arguments are already the bytes the program would
// get, so no console setup is needed.
int RunProgram(std::vector<std::string> arguments) {
  const py::gil_scoped_release release;
  if (arguments.size() <= 1) return RunDialogue();
  // One file and a person at the terminal: the threshold is asked, as main() does.
  const bool oneFile = arguments.size() == 2 && !arguments[1].empty() && arguments[1][0] != '-' && arguments[1] != "/?";
  if (oneFile && BothEndsAreTerminals()) return RunOnDroppedFile(arguments[1]);
  for (std::string& argument : arguments) {
    if (argument == "/?") argument = "--help";
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  return RunCommandLine(static_cast<int>(pointers.size()), pointers.data());
}

}  // namespace

}  // namespace zeli::python

PYBIND11_MODULE(_core, module) {
  using namespace zeli;
  using namespace zeli::python;
  module.doc() = "The compiled part of zeli: use the functions of the package zeli instead.";

  py::class_<NativeResult>(module, "NativeResult")
      .def_property_readonly("index", [](const NativeResult& r) { return r.result.agreement.index; })
      // Counts as Python ints: the core holds them in single precision, exact below 2^24 compounds.
      .def_property_readonly("true_positives", [](const NativeResult& r) { return Count(r.result.agreement.truePositives); })
      .def_property_readonly("true_negatives", [](const NativeResult& r) { return Count(r.result.agreement.trueNegatives); })
      .def_property_readonly("actives", [](const NativeResult& r) { return Count(r.result.classes.activeCount); })
      .def_property_readonly("less_actives", [](const NativeResult& r) { return Count(r.result.classes.lessActiveCount); })
      .def_property_readonly("distance_sum",
                             [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.profile.distanceSum, self); })
      .def_property_readonly("mean_distance",
                             [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.profile.meanDistance, self); })
      .def_property_readonly(
          "norm_mean_distance",
          [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.profile.normMeanDistance, self); })
      .def_property_readonly("activities",
                             [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().activities, self); })
      .def_property_readonly(
          "labels",
          [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.classes.labels, self, py::dtype("S1")); })
      .def_property_readonly("neighbour",
                             [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.pairing.neighbour, self); })
      .def_property_readonly("findings", [](const NativeResult& r) { return FindingsData(r.findings); })
      .def("report_columns", &ReportColumnsOf)
      .def("report_with_numbers", &ReportWithNumbers, py::arg("numbers").noconvert())
      .def("report_with_ids", &ReportWithIds, py::arg("ids"));

  py::class_<NativeDataSet>(module, "NativeDataSet")
      .def("fields", &DataSetFields)
      .def(
          "would_replace",
          [](const NativeDataSet& data, const std::string& path) { return data.analysis->WouldReplaceDataSet(path); },
          py::arg("path"), "True when writing to `path` would replace the data set's own file.");

  const auto compute = [](const FloatArray& descriptors, const FloatArray& activities, float threshold,
                          std::vector<std::string> ids, std::vector<std::string> names, std::vector<int64_t> columns,
                          int threads, const py::object& progress) {
    return Compute(descriptors, activities, threshold, std::move(ids), {std::move(names), std::move(columns)}, threads,
                   progress);
  };
  module.def("compute", compute, py::arg("descriptors").noconvert(), py::arg("activities").noconvert(),
             py::arg("threshold"), py::arg("ids"), py::arg("descriptor_names"), py::arg("descriptor_columns"),
             py::arg("threads"), py::arg("progress"), "One run at one threshold over the caller's float32 arrays.");
  const auto sweep = [](const FloatArray& descriptors, const FloatArray& activities,
                        const std::optional<FloatArray>& thresholds, std::vector<std::string> ids,
                        std::vector<std::string> names, std::vector<int64_t> columns, int threads,
                        const py::object& progress) {
    return Sweep(descriptors, activities, thresholds, std::move(ids), {std::move(names), std::move(columns)}, threads,
                 progress);
  };
  module.def("sweep", sweep, py::arg("descriptors").noconvert(), py::arg("activities").noconvert(),
             py::arg("thresholds").noconvert(), py::arg("ids"), py::arg("descriptor_names"),
             py::arg("descriptor_columns"), py::arg("threads"), py::arg("progress"),
             "One placement, then the classes and agreement at each threshold.");
  py::class_<FrameLayout>(module, "FrameLayout")
      .def("json", [](const FrameLayout& frame) { return LayoutJson(frame.layout); })
      .def("judge", &JudgeFrameDescriptors, py::arg("columns"), py::arg("activities").noconvert(),
           py::arg("descriptors").noconvert(), "What the descriptors' values say of their columns.");
  module.def(
      "tell_columns_apart",
      [](const std::vector<std::string>& names, const std::vector<std::string>& kinds, const std::vector<float>& first,
         const GivenColumn& id, const GivenColumn& activity, const GivenColumns& exclude, const GivenColumns& descriptor,
         bool idApart) { return TellFrameColumns(names, kinds, first, {id, activity, exclude, descriptor}, idApart); },
      py::arg("names"), py::arg("kinds"), py::arg("first"), py::arg("id"), py::arg("activity"), py::arg("exclude"),
      py::arg("descriptor"), py::arg("id_apart"),
      "The roles of a data frame's columns, by the rules read_csv applies to a file's.");
  module.def("run_program", &RunProgram, py::arg("arguments"),
             "The zeli program on these arguments (argv[0] first); returns its exit status.");
  module.def("save_report", &SaveReport, py::arg("path"), py::arg("content"));
  module.def(
      "read_csv",
      [](const std::string& path, const GivenColumn& id, const GivenColumn& activity, const GivenColumns& exclude,
         const GivenColumns& descriptor, const std::optional<std::string>& delimiter, std::optional<bool> decimalComma,
         const std::string& missing, bool header, bool unitsRow, const std::vector<std::string>& na,
         const PythonWords& words) {
        return ReadCsv(path, {id, activity, exclude, descriptor}, delimiter, decimalComma, missing, header, unitsRow,
                       na, words);
      },
      py::arg("path"), py::arg("id"), py::arg("activity"), py::arg("exclude"), py::arg("descriptor"),
      py::arg("delimiter"), py::arg("decimal_comma"), py::arg("missing"), py::arg("header"), py::arg("units_row"),
      py::arg("na"), py::arg("words"));
  module.def("is_summary_word", [](const std::string& text) { return IsSummaryWord(text); }, py::arg("text"),
             "True for the first field of a row that sums up the columns above it: Mean, SD, Median, ...");
  module.def("first_non_finite", &FirstNonFinite, py::arg("values").noconvert());
  module.def("count_shared_report_ids", [](const FloatArray& numbers) { return CountSharedReportIds(Floats(numbers)); },
             py::arg("numbers").noconvert());
  module.def("run_bytes", &ComputeIndexBytes, py::arg("compounds"), py::arg("descriptors"), py::arg("threads"),
             "Bytes a run takes at most besides the compounds.");
  module.def(
      "core_compute_index",
      [](const FloatArray& descriptors, const FloatArray& activities, float threshold, int threads) {
        const CompoundsView compounds = ViewOf(descriptors, activities);
        const py::gil_scoped_release release;
        return ComputeIndex(compounds, threshold, RunOptions{.threads = threads}).agreement.index;
      },
      py::arg("descriptors").noconvert(), py::arg("activities").noconvert(), py::arg("threshold"), py::arg("threads"),
      "The core's ComputeIndex alone, on this thread: what the benchmark measures zeli.compute against.");
  module.attr("__version__") = std::string(kVersion);
  module.attr("MAX_COMPOUNDS") = kMaxCompoundCount;
  module.attr("MAX_DESCRIPTORS") = kMaxDescriptorCount;
}
