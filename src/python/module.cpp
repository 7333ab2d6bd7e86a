// zeli._core: the core's computation, sweep, report and reader for the Python package `zeli`.
// The package checks and converts the caller's arguments (shapes, finite values, float32) before
// they get here; this file only hands them to the core and its results back, without copying the
// descriptor matrix either way.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "zeli/dataset/data_set_file.h"
#include "python/interruptible_run.h"
#include "zeli/dataset/delimited_reader.h"
#include "zeli/dataset/reader.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/sweep.h"
#include "zeli/index/warnings.h"
#include "zeli/report/report.h"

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

py::bytes Bytes(const std::string& text) { return {text.data(), text.size()}; }

// Text of the file as str: ids and names are the file's bytes, which need not be UTF-8 (what is
// not shows as U+FFFD).
py::str Text(const std::string& text) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "replace"));
}

py::list Texts(const std::vector<std::string>& texts) {
  py::list list;
  for (const std::string& text : texts) list.append(Text(text));
  return list;
}

// A file name as Python's os.fsdecode gives it.
py::str FileName(const std::string& name) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<py::ssize_t>(name.size())));
}

// One run at one threshold, with what a report needs besides: the activities it was given.
struct NativeResult {
  Result result;
  std::vector<float> activities;
  std::vector<std::string> warnings;
};

std::unique_ptr<NativeResult> Compute(const FloatArray& descriptors, const FloatArray& activities, float threshold,
                                      int threads, const py::object& progress) {
  const CompoundsView compounds = ViewOf(descriptors, activities);
  auto run = [&](const RunOptions& options) { return ComputeIndex(compounds, threshold, options); };
  auto native = std::make_unique<NativeResult>();
  native->result = RunInterruptibly(run, threads, progress);
  native->activities.assign(compounds.activities.begin(), compounds.activities.end());
  native->warnings = ClassWarnings(native->activities, native->result.classes, threshold);
  for (std::string& warning : ActivityWarnings(native->activities)) native->warnings.push_back(std::move(warning));
  return native;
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

// The command line's report: ids as text.
py::bytes ReportWithIds(const NativeResult& native, const std::vector<std::string>& ids) {
  return Bytes(FormatReportWithIds(ids, native.activities, native.result));
}

// A text file of this system, replacing `path` only once it is complete.
void SaveReport(const std::string& path, const std::string& content) {
  const std::string failure = SaveFileReplacing(path, WithLineEnds(content));
  if (!failure.empty()) {
    PyErr_SetString(PyExc_OSError, failure.c_str());
    throw py::error_already_set();
  }
}

py::dict Sweep(const FloatArray& descriptors, const FloatArray& activities, const std::optional<FloatArray>& thresholds,
               int threads, const py::object& progress) {
  const CompoundsView compounds = ViewOf(descriptors, activities);
  auto run = [&](const RunOptions& options) { return ComputePlacement(compounds, options); };
  const Placement placement = RunInterruptibly(run, threads, progress);
  const std::vector<float> chosen = thresholds ? std::vector<float>(thresholds->data(), thresholds->data() + thresholds->size())
                                               : DistinctActivities(compounds.activities);
  const std::vector<SweepRow> rows = SweepThresholds(compounds.activities, placement.pairing, chosen);
  std::vector<float> threshold, index;
  std::vector<int64_t> actives, lessActives, truePositives, trueNegatives;
  for (const SweepRow& row : rows) {
    threshold.push_back(row.threshold);
    actives.push_back(static_cast<int64_t>(row.activeCount));  // whole numbers, exact below 2^24
    lessActives.push_back(static_cast<int64_t>(row.lessActiveCount));
    truePositives.push_back(static_cast<int64_t>(row.truePositives));
    trueNegatives.push_back(static_cast<int64_t>(row.trueNegatives));
    index.push_back(row.index);
  }
  py::dict arrays;
  arrays["threshold"] = ArrayOf(threshold);
  arrays["actives"] = ArrayOf(actives);
  arrays["less_actives"] = ArrayOf(lessActives);
  arrays["true_positives"] = ArrayOf(truePositives);
  arrays["true_negatives"] = ArrayOf(trueNegatives);
  arrays["index"] = ArrayOf(index);
  arrays["warnings"] = Texts(ActivityWarnings(compounds.activities));
  return arrays;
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

py::dict ErrorFields(const DataSetError& error) {
  py::dict fields;
  fields["file"] = FileName(error.file);
  fields["line"] = error.line;
  fields["field"] = error.field;
  fields["column"] = Text(error.column);
  fields["found"] = Text(error.found);
  fields["expected"] = Text(error.expected);
  fields["hint"] = Text(error.hint);
  fields["statement"] = Text(error.statement);
  fields["message"] = Text(error.Message());
  return fields;
}

// The data set, its arrays over the table's own memory.
py::dict DataSetFields(DelimitedDataSet dataSet) {
  auto table = std::make_unique<CompoundTable>(std::move(dataSet.table));
  const CompoundTable& kept = *table;
  const py::capsule owner(table.release(), [](void* held) { delete static_cast<CompoundTable*>(held); });
  const py::ssize_t n = kept.CompoundCount();
  const py::ssize_t d = kept.DescriptorCount();
  py::dict fields;
  fields["descriptors"] = py::array_t<float>({n, d}, {d * static_cast<py::ssize_t>(sizeof(float)), py::ssize_t{sizeof(float)}},
                                             kept.Descriptors().data(), owner);
  fields["activity"] = py::array_t<float>({n}, {py::ssize_t{sizeof(float)}}, kept.Activities().data(), owner);
  fields["ids"] = Texts(dataSet.ids);
  fields["id_column"] = Text(dataSet.idColumnName);
  fields["activity_column"] = Text(dataSet.activityColumnName);
  fields["descriptor_names"] = Texts(dataSet.descriptorNames);
  fields["dropped_columns"] = Texts(dataSet.dropped.columns);
  py::list rows;
  for (const DroppedRow& row : dataSet.dropped.rows) rows.append(py::make_tuple(row.line, Text(row.id)));
  fields["dropped_rows"] = rows;
  return fields;
}

// The flexible reader, as the command line reads. One of: {"kind": "open", "reason"},
// {"kind": "usage", "message"}, {"kind": "errors", "errors", "message"} or {"kind": "data", ...}.
py::dict ReadCsv(const std::string& path, const std::string& idColumn, const std::string& activityColumn,
                 const std::vector<std::string>& excluded, char delimiter, bool decimalComma, const std::string& missing) {
  const DelimitedOptions options{.idColumn = idColumn,
                                 .activityColumn = activityColumn,
                                 .excludedColumns = excluded,
                                 .delimiter = delimiter,
                                 .decimalComma = decimalComma,
                                 .missing = missing == "drop-columns" ? MissingValues::DropColumns
                                            : missing == "drop-rows"  ? MissingValues::DropRows
                                                                      : MissingValues::Error};
  py::dict outcome;
  std::ifstream input;
  std::string failure;
  DelimitedReadOutcome read;
  {
    const py::gil_scoped_release release;
    failure = OpenDataSetFile(path, input);
    if (failure.empty()) read = ReadDelimited(input, path, options);
  }
  if (!failure.empty()) {
    outcome["kind"] = "open";
    outcome["reason"] = Text(failure);
  } else if (read.usageError) {
    outcome["kind"] = "usage";
    outcome["message"] = Text(*read.usageError);
  } else if (!read.errors.empty() || !read.dataSet) {
    outcome["kind"] = "errors";
    py::list errors;
    for (const DataSetError& error : read.errors) errors.append(ErrorFields(error));
    outcome["errors"] = errors;
    outcome["message"] = Text(FormatDataSetErrors(read.errors, read.errorSummary));
  } else {
    outcome = DataSetFields(std::move(*read.dataSet));
    outcome["kind"] = "data";
    outcome["warnings"] = Texts(read.warnings);
  }
  return outcome;
}

}  // namespace

}  // namespace zeli::python

PYBIND11_MODULE(_core, module) {
  using namespace zeli;
  using namespace zeli::python;
  module.doc() = "The compiled part of zeli: use the functions of the package zeli instead.";

  py::class_<NativeResult>(module, "NativeResult")
      .def_property_readonly("index", [](const NativeResult& r) { return r.result.agreement.index; })
      .def_property_readonly("true_positives", [](const NativeResult& r) { return r.result.agreement.truePositives; })
      .def_property_readonly("true_negatives", [](const NativeResult& r) { return r.result.agreement.trueNegatives; })
      .def_property_readonly("actives", [](const NativeResult& r) { return r.result.classes.activeCount; })
      .def_property_readonly("less_actives", [](const NativeResult& r) { return r.result.classes.lessActiveCount; })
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
      .def_property_readonly("warnings", [](const NativeResult& r) { return Texts(r.warnings); })
      .def("report_with_numbers", &ReportWithNumbers, py::arg("numbers").noconvert())
      .def("report_with_ids", &ReportWithIds, py::arg("ids"));

  module.def("compute", &Compute, py::arg("descriptors").noconvert(), py::arg("activities").noconvert(),
             py::arg("threshold"), py::arg("threads"), py::arg("progress"),
             "One run at one threshold over the caller's float32 arrays.");
  module.def("sweep", &Sweep, py::arg("descriptors").noconvert(), py::arg("activities").noconvert(),
             py::arg("thresholds").noconvert(), py::arg("threads"), py::arg("progress"),
             "One placement, then the classes and agreement at each threshold.");
  module.def("save_report", &SaveReport, py::arg("path"), py::arg("content"));
  module.def("read_csv", &ReadCsv, py::arg("path"), py::arg("id"), py::arg("activity"), py::arg("exclude"),
             py::arg("delimiter"), py::arg("decimal_comma"), py::arg("missing"));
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
  module.attr("MAX_COMPOUNDS") = kMaxCompoundCount;
  module.attr("MAX_DESCRIPTORS") = kMaxDescriptorCount;
}
