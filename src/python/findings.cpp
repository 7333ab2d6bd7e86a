/*
 * Turns the core's remedies, findings and refusals into Python tuples, lists and dicts, and the
 * package's column choices into the core's options. RemedyData is the common unit: findings,
 * refusals and the wording callback carry remedies in its form. In the other direction
 * ChooseColumns fills the option lists in the caller's order, and GivenIndex relies on that order
 * to point a refusal back at the caller's argument. Building Python objects needs the GIL, which
 * callers must hold; the callback made by Wording takes it itself.
 */
#include "python/findings.h"

#include <pybind11/stl.h>

#include "python/values.h"
#include "zeli/zeli.h"

namespace zeli::python {

const char* KeywordOf(Setting setting) {
  switch (setting) {
    case Setting::kId: return "id";
    case Setting::kActivity: return "activity";
    case Setting::kExclude: return "exclude";
    case Setting::kDelimiter: return "delimiter";
    case Setting::kDecimalComma: return "decimal_comma";
    case Setting::kMissing: return "missing";
    // The keyword says the opposite of the setting, so RemedyData pairs it with False and the
    // remedy amounts to header=False.
    case Setting::kNoHeader: return "header";
    case Setting::kUnitsRow: return "units_row";
    case Setting::kMissingMark: return "na";
    case Setting::kDescriptor: return "descriptor";
    case Setting::kScale: return "scale";
  }
  // Reached only by a value that is none of the enumerators above. A new setting needs a case here
  // and in RemedyData, where a missing one would leave the value None.
  return "";
}

py::tuple RemedyData(const Remedy& remedy) {
  py::object value = py::none();
  switch (remedy.setting) {
    case Setting::kId:
    case Setting::kActivity:
    case Setting::kExclude:
    case Setting::kDescriptor:
      // The core counts columns from 0 and the package from 1, so column 4 goes out as 5. With a
      // negative column the value stays None.
      if (remedy.column >= 0) value = py::make_tuple(remedy.column + 1, Text(remedy.columnName));
      break;
    case Setting::kDelimiter: value = py::str(std::string(1, remedy.delimiter)); break;
    case Setting::kDecimalComma: value = py::bool_(remedy.decimalComma); break;
    case Setting::kMissing: value = py::str(MissingValuesName(remedy.missing)); break;
    case Setting::kNoHeader: value = py::bool_(false); break;
    case Setting::kUnitsRow: value = py::bool_(true); break;
    case Setting::kScale: value = py::str("standard"); break;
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

py::list FindingsData(const std::vector<Finding>& findings) {
  py::list list;
  for (const Finding& finding : findings) list.append(py::make_tuple(Text(finding.text), RemediesData(finding.remedies)));
  return list;
}

RemedyWording Wording(const PythonWords& words, const std::vector<Remedy>& alongside) {
  // Both are captured by value, so the wording stays usable after the caller's vector is gone.
  return [words, alongside](const Remedy& remedy) {
    // Declared before the call so that the tuple and the list are built, passed and released under
    // the GIL. Taking it on a thread that already holds it is harmless.
    const py::gil_scoped_acquire held;
    return words(RemedyData(remedy), RemediesData(alongside));
  };
}

py::str LayoutJson(const DataSetLayout& layout) {
  JsonWriter json;
  WriteLayoutJson(json, layout);
  return Text(json.Text());
}

ColumnChoice ChoiceOf(const std::pair<int64_t, std::string>& given) {
  // A position wins over a name: (3, "x") chooses by position 3 and ignores "x".
  return given.first > 0 ? ColumnChoice::At(given.first) : ColumnChoice::Named(given.second);
}

void ChooseColumns(const ColumnChoices& chosen, DelimitedOptions& options) {
  if (chosen.id) options.id = ChoiceOf(*chosen.id);
  if (chosen.activity) options.activity = ChoiceOf(*chosen.activity);
  for (const auto& column : chosen.excluded) options.excluded.push_back(ChoiceOf(column));
  for (const auto& column : chosen.descriptors) options.descriptors.push_back(ChoiceOf(column));
}

namespace {

// Which of the caller's choices a refusal is about: 0 for the id or the activity, the place in
// the list for a column left out or confirmed; None when it is about no choice the caller made
// (a column the rules could not settle alone).
py::object GivenIndex(const SettingError& refusal, const DelimitedOptions& options) {
  if (refusal.given.empty()) return py::none();
  const auto find = [&](const std::vector<ColumnChoice>& choices) -> py::object {
    for (size_t k = 0; k < choices.size(); ++k) {
      // Choices are compared as text with what the refusal quotes, so of two that read alike the
      // first place is returned.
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

}  // namespace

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

}  // namespace zeli::python
