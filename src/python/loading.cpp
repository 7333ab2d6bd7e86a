// read_csv: a data set file read by the core, its arrays shown to the package without a copy, and
// what refused it as data for the package to word.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "python/findings.h"
#include "python/parts.h"
#include "python/reports.h"
#include "python/values.h"
#include "zeli/zeli.h"

namespace zeli::python {

namespace {

// A data set read by read_csv: the analysis owns the compounds, and the arrays the package
// shows are views of them that keep this object alive.
struct NativeDataSet {
  // Held by pointer so that the Analysis keeps its address when this struct is moved into its
  // Python object; the arrays made by DataSetFields point into its table.
  std::unique_ptr<Analysis> analysis;
};

// The data set's fields, its arrays over the analysis's own table.
py::dict DataSetFields(py::object self) {
  // A reference into the object behind `self`, not a copy: the arrays below must point at memory
  // that `self` owns.
  const Analysis& analysis = *self.cast<const NativeDataSet&>().analysis;
  const DelimitedDataSet& data = analysis.Data();
  const CompoundTable& table = data.table;
  const py::ssize_t n = table.CompoundCount();
  const py::ssize_t d = table.DescriptorCount();
  py::dict fields;
  // Values lie row by row, so the strides in bytes are d floats from row to row and one float from
  // column to column: 12 and 4 for d = 3. Passing `self` as the base makes NumPy view this memory
  // instead of copying it, and keeps the data set alive as long as the array exists.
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

// One error as a dict: its parts are given separately for the package to word, and `message` is
// the core's finished text, in which `words` spells this error's own remedies. This calls back
// into Python, so it belongs after the GIL has been taken back.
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

// Builds the core's options from the keyword arguments. The delimiter and the missing-values
// policy arrive as text and are parsed here; text that does not parse raises ValueError before the
// file is read.
DelimitedOptions OptionsOf(const ColumnChoices& chosen, const std::optional<std::string>& delimiter,
                           std::optional<bool> decimalComma, const std::string& missing, bool header, bool unitsRow,
                           const std::vector<std::string>& missingMarks) {
  DelimitedOptions options;
  ChooseColumns(chosen, options);
  // Without a delimiter the option keeps its default, whereas decimalComma below is handed on even
  // when it is empty.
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

// One of: {"kind": "open", "reason", "likely_name"}, a refusal (RefusalData), {"kind": "errors",
// "errors", "message"} or {"kind": "data", "data_set"}; besides, "findings": what reading found,
// though it failed.
py::dict ReadCsv(const std::string& path, const ColumnChoices& chosen, const std::optional<std::string>& delimiter,
                 std::optional<bool> decimalComma, const std::string& missing, bool header, bool unitsRow,
                 const std::vector<std::string>& missingMarks, const PythonWords& words) {
  // Kept for the whole function, because RefusalData searches these same choices to find which of
  // the caller's arguments was refused.
  const DelimitedOptions options =
      OptionsOf(chosen, delimiter, decimalComma, missing, header, unitsRow, missingMarks);
  // Starts empty so that the outcome can be constructed inside the block that releases the GIL and
  // still be read after it.
  std::optional<Outcome<Analysis, LoadFailure>> loaded;
  {
    // Other Python threads can run while the file is read. Nothing in this block may touch a
    // Python object, and `words` is called only once the block has ended.
    const py::gil_scoped_release release;
    loaded.emplace(Analysis::ReadFile(path, options));
  }
  if (*loaded) {
    // Must come before the move below, which takes the Analysis out of the outcome. From here on
    // save_report checks its target against these files too.
    RememberFilesRead(loaded->Value());
    py::dict answer;
    answer["kind"] = "data";
    answer["data_set"] = py::cast(NativeDataSet{std::make_unique<Analysis>(std::move(loaded->Value()))});
    // Empty because the data set's own fields carry its findings; the key is still set so that all
    // kinds of answer have it.
    answer["findings"] = FindingsData({});
    return answer;
  }
  // Each kind of failure has its own handler, and all return py::dict because std::visit needs one
  // return type.
  return std::visit(Overloaded{
                        [](const OpenFailure& open) {
                          py::dict answer;
                          answer["kind"] = "open";
                          answer["reason"] = Text(open.error.reason);
                          // The conversion to py::object gives both branches of the conditional a
                          // common type, a name or None.
                          answer["likely_name"] = open.likelyName ? py::object(FileName(*open.likelyName)) : py::none();
                          answer["findings"] = FindingsData({});
                          return answer;
                        },
                        [&](const Refusal& refusal) {
                          py::dict answer = RefusalData(refusal.error, options);
                          answer["findings"] = FindingsData(refusal.findings);
                          return answer;
                        },
                        [&](const DataSetErrors& failure) {
                          py::dict answer;
                          answer["kind"] = "errors";
                          py::list errors;
                          for (const DataSetError& error : failure.errors) errors.append(ErrorFields(error, words));
                          answer["errors"] = errors;
                          // The joint message is worded among the first error's remedies, while
                          // each entry of `errors` uses its own. The test for empty keeps
                          // errors[0] from being read when there is none.
                          const std::vector<Remedy> firstRemedies =
                              failure.errors.empty() ? std::vector<Remedy>{} : failure.errors[0].remedies;
                          answer["message"] =
                              Text(FormatDataSetErrors(failure.errors, failure.summary, Wording(words, firstRemedies)));
                          answer["findings"] = FindingsData(failure.findings);
                          return answer;
                        },
                    },
                    loaded->Error());
}

}  // namespace

// NativeDataSet is registered without a constructor, so Python code gets one from read_csv and
// does not build it directly.
void RegisterLoading(py::module_& module) {
  py::class_<NativeDataSet>(module, "NativeDataSet")
      .def("fields", &DataSetFields)
      .def(
          "would_replace",
          [](const NativeDataSet& data, const std::string& path) { return data.analysis->WouldReplaceDataSet(path); },
          py::arg("path"), "True when writing to `path` would replace the data set's own file.");
  module.def(
      "read_csv",
      [](const std::string& path, const GivenColumn& id, const GivenColumn& activity, const GivenColumns& exclude,
         const GivenColumns& descriptor, const std::optional<std::string>& delimiter, std::optional<bool> decimalComma,
         const std::string& missing, bool header, bool unitsRow, const std::vector<std::string>& na,
         const PythonWords& words) {
        // The braces fill ColumnChoices in member order: id, activity, excluded, descriptors.
        // Neighbouring members share a type, so a swapped pair would compile and silently change
        // the columns' roles.
        return ReadCsv(path, {id, activity, exclude, descriptor}, delimiter, decimalComma, missing, header, unitsRow,
                       na, words);
      },
      py::arg("path"), py::arg("id"), py::arg("activity"), py::arg("exclude"), py::arg("descriptor"),
      py::arg("delimiter"), py::arg("decimal_comma"), py::arg("missing"), py::arg("header"), py::arg("units_row"),
      py::arg("na"), py::arg("words"));
  module.def("is_summary_word", [](const std::string& text) { return IsSummaryWord(text); }, py::arg("text"),
             "True for the first field of a row that sums up the columns above it: Mean, SD, Median, ...");
}

}  // namespace zeli::python
