// run_program: the zeli program itself, for `python -m zeli` and the `zeli` command.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

#include "program/run_program.h"
#include "python/parts.h"

namespace zeli::python {

namespace py = pybind11;

namespace {

// The zeli program on `arguments` (argv[0] first), as its main() runs it. The program writes to
// the process's standard output and error, and the dialogue reads its standard input; Python's
// own buffers are flushed by the caller first. On Linux the arguments are already the bytes the
// program would get, so no console setup is needed.
int RunProgramReleased(std::vector<std::string> arguments) {
  const py::gil_scoped_release release;
  return RunProgram(std::move(arguments));
}

}  // namespace

void RegisterProgram(py::module_& module) {
  module.def("run_program", &RunProgramReleased, py::arg("arguments"),
             "The zeli program on these arguments (argv[0] first); returns its exit status.");
}

}  // namespace zeli::python
