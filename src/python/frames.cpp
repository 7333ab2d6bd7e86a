// A pandas DataFrame's columns told apart by the rules a file's are: the package gives each
// column's name, kind and first value, the core says which is which.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "python/findings.h"
#include "python/parts.h"
#include "python/values.h"
#include "zeli/zeli.h"

namespace zeli::python {

namespace {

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
  if (!told) return RefusalData(told.Error(), options);
  py::dict answer;
  answer["kind"] = "columns";
  answer["layout"] = py::cast(FrameLayout{std::move(told.Value())});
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

}  // namespace

void RegisterFrames(py::module_& module) {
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
}

}  // namespace zeli::python
