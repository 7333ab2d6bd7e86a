/*
 * Places the compounds once, then evaluates many thresholds on that placement and returns the
 * figures to Python as a dict of arrays. The rows of the sweep are turned into columns, one array
 * per figure and all in the same row order, so element k of each array belongs to the same
 * threshold. The placement has to be finished before the rows are asked for.
 */
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "python/findings.h"
#include "python/parts.h"
#include "python/runs.h"
#include "python/values.h"
#include "zeli/zeli.h"

namespace zeli::python {

namespace {

// One figure of every row, as an array of `Value`: the counts as whole numbers, the rest as held.
template <typename Value, typename Field>
py::array_t<Value> ColumnOf(const std::vector<SweepRow>& rows, Field SweepRow::*field) {
  // The values are gathered here and copied once more by ArrayOf, so the array owns its memory;
  // the rows themselves end with SweepArrays. Counts of 3.0 and 5.0 become the int64 values 3 and
  // 5.
  std::vector<Value> values;
  values.reserve(rows.size());
  for (const SweepRow& row : rows) values.push_back(static_cast<Value>(row.*field));
  return ArrayOf(values);
}

py::dict SweepArrays(const Analysis& analysis, const std::optional<FloatArray>& thresholds) {
  // None means every activity serves as a threshold. An empty array is not None: it counts as
  // given and selects no threshold.
  const std::vector<float> chosen =
      thresholds ? std::vector<float>(thresholds->data(), thresholds->data() + thresholds->size())
                 : analysis.EveryActivity();
  const std::vector<SweepRow> rows = analysis.Sweep(chosen);
  py::dict arrays;
  // The figures come in three groups because the pairs of one braced list must share a type, and
  // because each group has its own dtype: float32 here, then int64, then float64. A new figure
  // belongs in the group that matches its member's type.
  for (const auto& [key, field] : {std::pair{"threshold", &SweepRow::threshold}, std::pair{"index", &SweepRow::index},
                                   std::pair{"space_agreement", &SweepRow::spaceIndex}}) {
    arrays[key] = ColumnOf<float>(rows, field);
  }
  // Counts as Python ints: the core holds them in single precision, exact below 2^24 compounds.
  for (const auto& [key, field] : {std::pair{"actives", &SweepRow::activeCount},
                                   std::pair{"less_actives", &SweepRow::lessActiveCount},
                                   std::pair{"true_positives", &SweepRow::truePositives},
                                   std::pair{"true_negatives", &SweepRow::trueNegatives},
                                   std::pair{"space_true_positives", &SweepRow::spaceTruePositives},
                                   std::pair{"space_true_negatives", &SweepRow::spaceTrueNegatives}}) {
    arrays[key] = ColumnOf<int64_t>(rows, field);
  }
  // These go out as float64, since float32 would round them.
  for (const auto& [key, field] : {std::pair{"chance_mean", &SweepRow::chanceMean},
                                   std::pair{"chance_sd", &SweepRow::chanceStandardDeviation},
                                   std::pair{"space_chance_mean", &SweepRow::spaceChanceMean},
                                   std::pair{"space_chance_sd", &SweepRow::spaceChanceStandardDeviation}}) {
    arrays[key] = ColumnOf<double>(rows, field);
  }
  // Passes no threshold, whatever `chosen` holds, so this entry is one set of findings for the
  // whole sweep and not a column with an element per row.
  arrays["findings"] = FindingsData(analysis.FindingsAt(std::span<const float>()));
  return arrays;
}

// The thresholds matter only to the last step, so asking for more of them adds no placement.
py::dict Sweep(const FloatArray& descriptors, const FloatArray& activities, const std::optional<FloatArray>& thresholds,
               std::vector<std::string> ids, DescriptorNames named, int threads, Scaling scaling,
               const py::object& progress) {
  Analysis analysis = AnalysisOver(descriptors, activities, std::move(ids), std::move(named));
  PlaceInterruptibly(analysis, threads, scaling, progress);
  return SweepArrays(analysis, thresholds);
}

}  // namespace

void RegisterSweep(py::module_& module) {
  const auto sweep = [](const FloatArray& descriptors, const FloatArray& activities,
                        const std::optional<FloatArray>& thresholds, std::vector<std::string> ids,
                        std::vector<std::string> names, std::vector<int64_t> columns, int threads,
                        const std::string& scale, const py::object& progress) {
    // ScalingOf runs while the arguments are being made, so an unknown scale name raises before
    // the analysis exists.
    return Sweep(descriptors, activities, thresholds, std::move(ids), {std::move(names), std::move(columns)}, threads,
                 ScalingOf(scale), progress);
  };
  // `thresholds` also accepts None, even with noconvert(), which only rules out converting an
  // array of another type or layout.
  module.def("sweep", sweep, py::arg("descriptors").noconvert(), py::arg("activities").noconvert(),
             py::arg("thresholds").noconvert(), py::arg("ids"), py::arg("descriptor_names"),
             py::arg("descriptor_columns"), py::arg("threads"), py::arg("scale"), py::arg("progress"),
             "One placement, then the classes and agreement at each threshold.");
}

}  // namespace zeli::python
