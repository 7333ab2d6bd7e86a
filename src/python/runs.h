// Runs over the caller's arrays, shared by compute and sweep: the analysis of the compounds, and
// their placement on a thread that Ctrl-C can stop.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "python/values.h"
#include "zeli/zeli.h"

namespace zeli::python {

// The descriptors' names and their 0-based columns among the caller's (a data frame's), for the
// findings that name a descriptor; both empty for a plain array, which has no names.
struct DescriptorNames {
  std::vector<std::string> names;
  std::vector<int64_t> columns;
};

// The analysis of the caller's compounds; string ids (else none) let it find ids that repeat.
// Made with the GIL held: the analysis copies the activities it sorts and indexes by (the ids are
// copies already), so that another thread changing the caller's arrays once the GIL is released
// changes the result at worst.
Analysis AnalysisOver(const FloatArray& descriptors, const FloatArray& activities, std::vector<std::string> ids,
                      DescriptorNames named);

// The scaling a name gives ("none", "standard", "range"); ValueError for another (the package
// names the choices before it gets here).
Scaling ScalingOf(const std::string& name);

// Places the compounds, the long part, on a thread of its own that Ctrl-C can stop, with the
// descriptors scaled as asked; distances beyond single precision end it with ValueError.
void PlaceInterruptibly(Analysis& analysis, int threads, Scaling scaling, const py::object& progress);


}  // namespace zeli::python
