/*
 * Runs one analysis at one threshold for Python and hands back a NativeResult, whose array
 * properties look into its memory instead of copying it. A call to `compute` checks its plain
 * arguments, then builds the analysis, places the compounds, and evaluates the threshold on that
 * placement; the order matters, as each step uses what the one before left in the analysis. The
 * analysis ends with the call, so whatever Python may ask for later has to be in the NativeResult
 * by then.
 */
#include "python/results.h"

#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "python/findings.h"
#include "python/parts.h"
#include "python/reports.h"
#include "python/runs.h"
#include "python/values.h"

namespace zeli::python {

namespace {

// How a run was asked for besides its compounds and threshold.
struct RunChoices {
  // The placement's thread count. The permutation test reads its own from `significance`, so a
  // change to one has to be made to the other.
  int threads = 0;
  Scaling scaling = Scaling::kNone;
  Significance significance;
};

// Called with the GIL held, since it reads numpy arrays and releases the GIL itself. Arrays of the
// wrong shape and overflowing distances leave as exceptions before any result is allocated, so the
// caller gets a complete result or none.
std::unique_ptr<NativeResult> Compute(const FloatArray& descriptors, const FloatArray& activities, float threshold,
                                      std::vector<std::string> ids, DescriptorNames named, const RunChoices& choices,
                                      const py::object& progress) {
  Analysis analysis = AnalysisOver(descriptors, activities, std::move(ids), std::move(named));
  PlaceInterruptibly(analysis, choices.threads, choices.scaling, progress);
  // On the heap from the start: pybind11 takes over this pointer as the Python object's holder, so
  // the vectors that the array properties point into stay where they are.
  auto native = std::make_unique<NativeResult>();
  native->scaling = choices.scaling;
  {
    // The permutation test can take a while: other Python threads run meanwhile.
    const py::gil_scoped_release release;
    // No Python object may be touched inside this block. `analysis` is local to this call, so no
    // other Python thread can reach it meanwhile.
    native->result = analysis.At(threshold, choices.significance);
  }
  // A copy, because `analysis` goes out of scope on return, while the `activities` property reads
  // these values for as long as Python holds the result.
  native->activities.assign(analysis.Activities().begin(), analysis.Activities().end());
  native->findings = analysis.FindingsAt(threshold);
  return native;
}

// A permutation test as the package's Result takes it; None where none was run.
py::object PermutationData(const std::optional<PermutationTest>& test) {
  if (!test) return py::none();
  // Both tests use the same keys; the property that was read, `permutation` or
  // `space_permutation`, tells which index was tested.
  py::dict data;
  data["permutations"] = test->permutations;
  data["seed"] = test->seed;
  data["p_value"] = test->pValue;
  data["null_low"] = test->lowerPoint;
  data["null_high"] = test->upperPoint;
  return data;
}

}  // namespace

// The class comes before `compute`, so that pybind11 knows the return type when it writes that
// function's signature. It has no constructor, so Python code can't make one itself.
void RegisterResults(py::module_& module) {
  // Properties that return an array take `self` as a Python object, because ArrayOver needs it as
  // the array's owner: an array taken from a result stays valid after the last variable naming
  // that result is gone. Plain numbers and text are copied out, so a const reference is enough for
  // them. The labels are single chars, and the dtype S1 makes the labels H, L, L three one-byte
  // strings instead of three small integers.
  py::class_<NativeResult>(module, "NativeResult")
      .def_property_readonly("index", [](const NativeResult& r) { return r.result.agreement.index; })
      // Counts as Python ints: the core holds them in single precision, exact below 2^24 compounds.
      .def_property_readonly("true_positives", [](const NativeResult& r) { return Count(r.result.agreement.truePositives); })
      .def_property_readonly("true_negatives", [](const NativeResult& r) { return Count(r.result.agreement.trueNegatives); })
      .def_property_readonly("actives", [](const NativeResult& r) { return Count(r.result.classes.activeCount); })
      .def_property_readonly("less_actives", [](const NativeResult& r) { return Count(r.result.classes.lessActiveCount); })
      .def_property_readonly("distance_sum",
                             [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.Profile().distanceSum, self); })
      .def_property_readonly("mean_distance",
                             [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.Profile().meanDistance, self); })
      .def_property_readonly(
          "norm_mean_distance",
          [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.Profile().normMeanDistance, self); })
      .def_property_readonly("activities",
                             [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().activities, self); })
      .def_property_readonly(
          "labels",
          [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.classes.labels, self, py::dtype("S1")); })
      .def_property_readonly("neighbour",
                             [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.Pairing().neighbour, self); })
      .def_property_readonly("space_agreement", [](const NativeResult& r) { return r.result.spaceAgreement.index; })
      .def_property_readonly("space_true_positives",
                             [](const NativeResult& r) { return Count(r.result.spaceAgreement.truePositives); })
      .def_property_readonly("space_true_negatives",
                             [](const NativeResult& r) { return Count(r.result.spaceAgreement.trueNegatives); })
      .def_property_readonly("chance_mean", [](const NativeResult& r) { return r.result.chance.mean; })
      .def_property_readonly("chance_sd", [](const NativeResult& r) { return r.result.chance.standardDeviation; })
      .def_property_readonly("space_chance_mean", [](const NativeResult& r) { return r.result.spaceChance.mean; })
      .def_property_readonly("space_chance_sd",
                             [](const NativeResult& r) { return r.result.spaceChance.standardDeviation; })
      .def_property_readonly("permutation", [](const NativeResult& r) { return PermutationData(r.result.permutation); })
      .def_property_readonly("space_permutation",
                             [](const NativeResult& r) { return PermutationData(r.result.spacePermutation); })
      .def_property_readonly("scale", [](const NativeResult& r) { return std::string(ScalingName(r.scaling)); })
      .def_property_readonly(
          "nearest_compound",
          [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.Profile().nearestCompound, self); })
      .def_property_readonly(
          "nearest_distance",
          [](py::object self) { return ArrayOver(self.cast<const NativeResult&>().result.Profile().nearestDistance, self); })
      .def_property_readonly("findings", [](const NativeResult& r) { return FindingsData(r.findings); })
      .def("report_columns", &ReportColumnsOf)
      .def("report_with_numbers", &ReportWithNumbers, py::arg("numbers").noconvert())
      .def("report_with_ids", &ReportWithIds, py::arg("ids"), py::arg("raw_ids") = false);

  // Takes flat arguments, as Python passes them, and packs them into the structs that Compute
  // takes. The choices are built before Compute is called, so a wrong scale name or permutation
  // count is refused before the long placement starts.
  const auto compute = [](const FloatArray& descriptors, const FloatArray& activities, float threshold,
                          std::vector<std::string> ids, std::vector<std::string> names, std::vector<int64_t> columns,
                          int threads, const std::string& scale, int64_t permutations, uint64_t seed,
                          const py::object& progress) {
    // The count is signed so that -1 gets this far and is refused with a message. The seed is
    // unsigned, so pybind11 itself refuses a negative one with TypeError.
    if (permutations < 0) throw py::value_error("permutations is 0 or more");
    const RunChoices choices{threads, ScalingOf(scale), Significance{permutations, seed, threads}};
    return Compute(descriptors, activities, threshold, std::move(ids), {std::move(names), std::move(columns)}, choices,
                   progress);
  };
  // The noconvert() marks make pybind11 refuse a float64 or Fortran-ordered array; without them it
  // would quietly pass a converted temporary copy. No argument has a default here, so the caller
  // has to give every one.
  module.def("compute", compute, py::arg("descriptors").noconvert(), py::arg("activities").noconvert(),
             py::arg("threshold"), py::arg("ids"), py::arg("descriptor_names"), py::arg("descriptor_columns"),
             py::arg("threads"), py::arg("scale"), py::arg("permutations"), py::arg("seed"), py::arg("progress"),
             "One run at one threshold over the caller's float32 arrays.");
}

}  // namespace zeli::python
