// zeli._core: the core's Analysis for the Python package `zeli`. The package checks and converts
// the caller's arguments (shapes, finite values, float32) before they get here, and words what
// comes back (findings, remedies, refusals) as Python's keyword arguments; the binding only hands
// the arguments to the Analysis and its results back, without copying the descriptor matrix
// either way.
#include <pybind11/pybind11.h>

#include <string>

#include "python/parts.h"
#include "zeli/version.h"
#include "zeli/zeli.h"

PYBIND11_MODULE(_core, module) {
  using namespace zeli;
  using namespace zeli::python;
  module.doc() = "The compiled part of zeli: use the functions of the package zeli instead.";
  RegisterResults(module);
  RegisterSweep(module);
  RegisterRuns(module);
  RegisterReports(module);
  RegisterLoading(module);
  RegisterFrames(module);
  RegisterProgram(module);
  module.attr("__version__") = std::string(kVersion);
  module.attr("MAX_COMPOUNDS") = kMaxCompoundCount;
  module.attr("MAX_DESCRIPTORS") = kMaxDescriptorCount;
  module.attr("MAX_PERMUTATIONS") = kMostPermutations;
  module.attr("DEFAULT_SEED") = kDefaultPermutationSeed;
}
