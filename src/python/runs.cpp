/*
 * Checks the caller's arrays, places their compounds in a way that Ctrl-C can stop, and words what
 * goes wrong as ValueError. AnalysisOver makes the analysis and PlaceInterruptibly then works on
 * that same object, which carries both the placement and any overflow. The functions registered
 * for Python at the end stand apart from that path and keep no state.
 */
#include "python/runs.h"

#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "python/interruptible_run.h"
#include "python/parts.h"
#include "zeli/zeli.h"

namespace zeli::python {

Analysis AnalysisOver(const FloatArray& descriptors, const FloatArray& activities, std::vector<std::string> ids,
                      DescriptorNames named) {
  const CompoundsView compounds = ViewOf(descriptors, activities);
  // Without names the columns are not looked at. With names both lists must match the descriptors:
  // for 3 descriptors, 3 names with 2 columns are refused.
  if (!named.names.empty() &&
      (named.names.size() != static_cast<size_t>(compounds.descriptorCount) || named.columns.size() != named.names.size())) {
    throw py::value_error("one name and one column per descriptor");
  }
  return Analysis::OverCompounds(compounds, std::move(ids), std::move(named.names), std::move(named.columns));
}

namespace {

// Distances beyond single precision as Python words them: the descriptors to rescale by their
// names where the caller gave names, else as columns of the descriptors' array.
[[noreturn]] void ThrowOverflow(const DistanceOverflow& overflow) {
  std::string message =
      "the distances between compounds go beyond single precision (about 3.4e38), so no index can be computed; "
      "rescale the descriptors with the largest values (divide them by a power of ten): ";
  for (size_t k = 0; k < overflow.largest.size(); ++k) {
    const OverflowingDescriptor& descriptor = overflow.largest[k];
    if (k > 0) message += ", ";
    // A descriptor without a name is written as a numpy expression, so descriptor 4 reads
    // descriptors[:, 4].
    message += descriptor.name.empty() ? "descriptors[:, " + std::to_string(descriptor.descriptor) + "]"
                                       : "'" + descriptor.name + "'";
    message += " (values up to " + ShortestText(descriptor.largest) + ")";
  }
  throw py::value_error(message);
}

}  // namespace

Scaling ScalingOf(const std::string& name) {
  const std::optional<Scaling> scaling = ScalingNamed(name);
  if (!scaling) throw py::value_error("scale takes 'none', 'standard' or 'range'");
  return *scaling;
}

void PlaceInterruptibly(Analysis& analysis, int threads, Scaling scaling, const py::object& progress) {
  // Holds `analysis` by reference, so the analysis has to outlive the run.
  auto place = [&analysis, scaling](const RunOptions& given) {
    // Starts from the options the runner hands over and changes the scaling alone; fresh options
    // would lose the runner's other settings.
    RunOptions options = given;
    options.scaling = scaling;
    analysis.Place(options);
    return true;
  };
  RunInterruptibly(place, threads, progress);
  // Asked after the run has ended, back on the calling thread, where a Python exception can be
  // raised. ThrowOverflow does not return, so a normal return means that no overflow was reported.
  if (const std::optional<DistanceOverflow> overflow = analysis.Overflow()) ThrowOverflow(*overflow);
}

namespace {

// The flat index of the first NaN or infinite value, or -1.
int64_t FirstNonFinite(const FloatArray& values) {
  // The span is taken while the GIL is held; the loop then reads plain floats and needs no Python
  // object.
  const std::span<const float> floats = Floats(values);
  const py::gil_scoped_release release;
  // Counts in row order: with 3 columns, a result of 7 is row 2, column 1, both from 0. An empty
  // array gives -1.
  for (size_t k = 0; k < floats.size(); ++k) {
    if (!std::isfinite(floats[k])) return static_cast<int64_t>(k);
  }
  return -1;
}

}  // namespace

void RegisterRuns(py::module_& module) {
  module.def("first_non_finite", &FirstNonFinite, py::arg("values").noconvert());
  module.def(
      "run_bytes",
      [](int64_t compounds, int64_t descriptors, int threads) { return ComputeIndexBytes(compounds, descriptors, threads); },
      py::arg("compounds"), py::arg("descriptors"), py::arg("threads"),
             "Bytes a run takes at most besides the compounds.");
  module.def(
      "core_compute_index",
      [](const FloatArray& descriptors, const FloatArray& activities, float threshold, int threads) {
        const CompoundsView compounds = ViewOf(descriptors, activities);
        // Released only after ViewOf, which may raise a Python exception. The work stays on this
        // thread, so Ctrl-C takes effect once it has returned.
        const py::gil_scoped_release release;
        return ComputeIndex(compounds, threshold, RunOptions{.threads = threads}).agreement.index;
      },
      py::arg("descriptors").noconvert(), py::arg("activities").noconvert(), py::arg("threshold"), py::arg("threads"),
      "The core's ComputeIndex alone, on this thread: what the benchmark measures zeli.compute against.");
}

}  // namespace zeli::python
