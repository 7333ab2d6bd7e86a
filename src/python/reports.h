// The program's report of a run, as Result.write_report writes it and Result.to_frame shows its
// columns.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "python/results.h"
#include "python/values.h"
#include "zeli/zeli.h"

namespace zeli::python {

// The dialogue's report: compound numbers in single precision, four decimals.
py::bytes ReportWithNumbers(const NativeResult& native, const FloatArray& numbers);

// The report's per-compound columns, in the report's order, as (key, kind, values, header): numbers as
// float32, a letter as a one-byte string, a compound as its row (int64). The package's data frame
// is made from these, so that a column added to the report reaches Python by itself.
py::list ReportColumnsOf(const NativeResult& native);

// The command line's report: ids as text, those a spreadsheet would run marked as text unless
// `rawIds`.
py::bytes ReportWithIds(const NativeResult& native, const std::vector<std::string>& ids, bool rawIds);

// Keeps the data set file `analysis` read among those save_report never replaces: every data set
// file read_csv has read in this process, whatever arrays a report is made from (a copy, astype,
// np.array) and however its path is spelled.
void RememberFilesRead(const Analysis& analysis);

}  // namespace zeli::python
