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
  arrays["findings"] = FindingsData(analysis.FindingsAt(std::span<const float>()));
  return arrays;
}

py::dict Sweep(const FloatArray& descriptors, const FloatArray& activities, const std::optional<FloatArray>& thresholds,
               std::vector<std::string> ids, DescriptorNames named, int threads, const py::object& progress) {
  Analysis analysis = AnalysisOver(descriptors, activities, std::move(ids), std::move(named));
  PlaceInterruptibly(analysis, threads, progress);
  return SweepArrays(analysis, thresholds);
}

}  // namespace

void RegisterSweep(py::module_& module) {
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
}

}  // namespace zeli::python
