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
  std::vector<float> threshold, index, spaceIndex;
  std::vector<int64_t> actives, lessActives, truePositives, trueNegatives, spaceTruePositives, spaceTrueNegatives;
  std::vector<double> chanceMean, chanceSd, spaceChanceMean, spaceChanceSd;
  for (const SweepRow& row : rows) {
    threshold.push_back(row.threshold);
    actives.push_back(Count(row.activeCount));
    lessActives.push_back(Count(row.lessActiveCount));
    truePositives.push_back(Count(row.truePositives));
    trueNegatives.push_back(Count(row.trueNegatives));
    index.push_back(row.index);
    spaceTruePositives.push_back(Count(row.spaceTruePositives));
    spaceTrueNegatives.push_back(Count(row.spaceTrueNegatives));
    spaceIndex.push_back(row.spaceIndex);
    chanceMean.push_back(row.chanceMean);
    chanceSd.push_back(row.chanceStandardDeviation);
    spaceChanceMean.push_back(row.spaceChanceMean);
    spaceChanceSd.push_back(row.spaceChanceStandardDeviation);
  }
  py::dict arrays;
  arrays["threshold"] = ArrayOf(threshold);
  arrays["actives"] = ArrayOf(actives);
  arrays["less_actives"] = ArrayOf(lessActives);
  arrays["true_positives"] = ArrayOf(truePositives);
  arrays["true_negatives"] = ArrayOf(trueNegatives);
  arrays["index"] = ArrayOf(index);
  arrays["space_true_positives"] = ArrayOf(spaceTruePositives);
  arrays["space_true_negatives"] = ArrayOf(spaceTrueNegatives);
  arrays["space_agreement"] = ArrayOf(spaceIndex);
  arrays["chance_mean"] = ArrayOf(chanceMean);
  arrays["chance_sd"] = ArrayOf(chanceSd);
  arrays["space_chance_mean"] = ArrayOf(spaceChanceMean);
  arrays["space_chance_sd"] = ArrayOf(spaceChanceSd);
  arrays["findings"] = FindingsData(analysis.FindingsAt(std::span<const float>()));
  return arrays;
}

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
    return Sweep(descriptors, activities, thresholds, std::move(ids), {std::move(names), std::move(columns)}, threads,
                 ScalingOf(scale), progress);
  };
  module.def("sweep", sweep, py::arg("descriptors").noconvert(), py::arg("activities").noconvert(),
             py::arg("thresholds").noconvert(), py::arg("ids"), py::arg("descriptor_names"),
             py::arg("descriptor_columns"), py::arg("threads"), py::arg("scale"), py::arg("progress"),
             "One placement, then the classes and agreement at each threshold.");
}

}  // namespace zeli::python
