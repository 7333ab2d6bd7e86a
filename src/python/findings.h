// What the core finds and refuses, as data for the package to word as Python's keyword
// arguments: remedies, findings, refusals of a setting, and the caller's choices of columns they
// are about.
#pragma once

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zeli/zeli.h"

namespace zeli::python {

namespace py = pybind11;

// The keyword argument a setting is given by.
const char* KeywordOf(Setting setting);

// (keyword, value, effect): the value is what the keyword would be given: a column as
// (1-based position, name) or None when the caller is to choose one, the delimiter, True or
// False, the name of a missing-values policy, or for na (the mark, the policy to give with it or
// None where the one given already drops what it marks).
py::tuple RemedyData(const Remedy& remedy);

py::list RemediesData(const std::vector<Remedy>& remedies);

// (text, remedies) for each finding.
py::list FindingsData(const std::vector<Finding>& findings);

// The package's spelling of a remedy, given its data, as the core's messages take it. A remedy
// is spelled among those it comes with (`alongside`), so that the package can tell two columns
// of one name apart.
using PythonWords = std::function<std::string(py::tuple, py::list)>;

RemedyWording Wording(const PythonWords& words, const std::vector<Remedy>& alongside);

// The layout in the one spelling every front reads: the JSON the command line writes, which the
// package loads as it is (json.loads) and words in its own terms.
py::str LayoutJson(const DataSetLayout& layout);

// ---- The caller's choices of columns ----

// A column as the package gives it: (1-based position, name), the position 0 for a name.
ColumnChoice ChoiceOf(const std::pair<int64_t, std::string>& given);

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

void ChooseColumns(const ColumnChoices& chosen, DelimitedOptions& options);

// {"kind": "setting", "setting", "given", "given_index", "problem", "remedies"}.
py::dict RefusalData(const SettingError& refusal, const DelimitedOptions& options);

}  // namespace zeli::python
