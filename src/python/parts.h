// zeli._core's parts: each registers its functions and classes on the module, from the short
// PYBIND11_MODULE in module.cpp.
#pragma once

#include <pybind11/pybind11.h>

namespace zeli::python {

void RegisterResults(pybind11::module_& module);   // NativeResult, compute and the core's own run
void RegisterSweep(pybind11::module_& module);     // sweep
void RegisterRuns(pybind11::module_& module);      // checks of the package's arrays, the core's own run
void RegisterReports(pybind11::module_& module);   // save_report and the report's shared ids
void RegisterLoading(pybind11::module_& module);   // read_csv and its NativeDataSet
void RegisterFrames(pybind11::module_& module);    // a data frame's columns told apart
void RegisterProgram(pybind11::module_& module);   // run_program: python -m zeli

}  // namespace zeli::python
