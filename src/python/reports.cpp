/*
 * Formats a native result's report as bytes, hands out its columns as NumPy arrays, and saves
 * report text to disk. Formatting works from the arguments alone, while saving also depends on
 * process-wide state: RememberFilesRead adds the files of a loaded data set to a list, and
 * SaveReport passes that list along with its target. A mutex guards the list, so loads and saves
 * may come from different threads. A file counts only once it is remembered, so a loader must
 * record it before handing out the data set.
 */
#include "python/reports.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "python/parts.h"
#include "zeli/base/visible_text.h"
#include "zeli/zeli.h"

namespace zeli::python {

// The table is made with 0 descriptors and gets just the numbers and activities. The length check
// must come first, since a longer array would be copied past the table's end.
py::bytes ReportWithNumbers(const NativeResult& native, const FloatArray& numbers) {
  const auto n = static_cast<int32_t>(native.activities.size());
  if (numbers.ndim() != 1 || numbers.shape(0) != n) throw py::value_error("one compound number per compound");
  CompoundTable table(n, 0);
  std::ranges::copy(Floats(numbers), table.CompoundNumbers().begin());
  std::ranges::copy(native.activities, table.Activities().begin());
  return Bytes(FormatReport(table, native.result));
}

py::list ReportColumnsOf(const NativeResult& native) {
  const int64_t n = static_cast<int64_t>(native.activities.size());
  const std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(n)};
  // Each column's values in a vector of their own type, copied into an array of its own.
  const auto valuesOf = [&](const ReportColumn& column, auto field) {
    // `field` points to a member of ReportCell, and the type of the expression is a reference,
    // which a vector cannot hold; remove_cvref leaves the plain type.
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
    const std::string header(column.header);
    if (column.kind == ReportCell::Kind::kNumber) {
      columns.append(
          py::make_tuple(key, "number", py::array_t<float>(shape, valuesOf(column, &ReportCell::number).data()), header));
    } else if (column.kind == ReportCell::Kind::kLetter) {
      const std::vector<char> letters = valuesOf(column, &ReportCell::letter);
      // S1 with a stride of 1 byte makes each letter a bytes item of length one. No base object is
      // given, so NumPy copies the data before `letters` goes away.
      columns.append(
          py::make_tuple(key, "letter", py::array(py::dtype("S1"), shape, {py::ssize_t{1}}, letters.data()), header));
    } else {
      columns.append(
          py::make_tuple(key, "compound", py::array_t<int64_t>(shape, valuesOf(column, &ReportCell::compound).data()), header));
    }
  }
  return columns;
}

py::bytes ReportWithIds(const NativeResult& native, const std::vector<std::string>& ids, bool rawIds) {
  return Bytes(FormatReportWithIds(ids, native.activities, native.result,
                                   rawIds ? IdText::kAsWritten : IdText::kSpreadsheetSafe));
}

namespace {

std::mutex gFilesReadMutex;
std::vector<FileIdentity> gFilesRead;

// Returns a copy, so the lock is not held while a file is being written.
std::vector<FileIdentity> FilesReadSoFar() {
  const std::lock_guard<std::mutex> lock(gFilesReadMutex);
  return gFilesRead;
}

// A text file of this system, replacing `path` only once it is complete; never a data set read.
void SaveReport(const std::string& path, const std::string& content) {
  const Status saved = SaveFileReplacing(path, WithLineEnds(content), FilesReadSoFar());
  if (saved) return;
  // A path that names a data set is a wrong argument, hence ValueError; other failures to save
  // become OSError.
  if (saved.Error().kind == FileErrorKind::kSaveOverDataSet) {
    const std::string message = "zeli: the report would replace the data set file " + QuotePath(path, 256) +
                                ", which read_csv read; write it to another path";
    PyErr_SetString(PyExc_ValueError, message.c_str());
  } else {
    PyErr_SetString(PyExc_OSError, saved.Error().Message().c_str());
  }
  // Picks up the Python error set just above, so both branches must set one before reaching this
  // line.
  throw py::error_already_set();
}

}  // namespace

void RememberFilesRead(const Analysis& analysis) {
  const std::lock_guard<std::mutex> lock(gFilesReadMutex);
  for (const FileIdentity& file : analysis.FilesRead()) {
    // A file read twice is listed once, which keeps the list from growing when the same data set
    // is loaded repeatedly.
    if (std::find(gFilesRead.begin(), gFilesRead.end(), file) == gFilesRead.end()) gFilesRead.push_back(file);
  }
}

void RegisterReports(py::module_& module) {
  module.def("save_report", &SaveReport, py::arg("path"), py::arg("content"));
  module.def("count_shared_report_ids", [](const FloatArray& numbers) { return CountSharedReportIds(Floats(numbers)); },
             py::arg("numbers").noconvert());
}

}  // namespace zeli::python
