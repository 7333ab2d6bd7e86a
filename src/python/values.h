// Values across the boundary: the caller's numpy arrays as the core reads them, the core's
// vectors as numpy arrays, and the file's text as Python's str.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zeli/zeli.h"

namespace zeli::python {

namespace py = pybind11;

// A float32, C-contiguous numpy array, taken as it is: the package converts anything else first,
// and pybind11 refuses (rather than copies) an array that is not one.
using FloatArray = py::array_t<float, py::array::c_style>;

std::span<const float> Floats(const FloatArray& array);

// The compounds as the core reads them, over the caller's own buffers.
CompoundsView ViewOf(const FloatArray& descriptors, const FloatArray& activities);

// A numpy array over `values`, which `owner` keeps alive: no copy.
template <typename Value>
py::array ArrayOver(const std::vector<Value>& values, py::handle owner, py::dtype dtype = py::dtype::of<Value>()) {
  return py::array(dtype, {static_cast<py::ssize_t>(values.size())}, {static_cast<py::ssize_t>(sizeof(Value))},
                   values.data(), owner);
}

template <typename Value>
py::array_t<Value> ArrayOf(const std::vector<Value>& values) {
  return py::array_t<Value>(static_cast<py::ssize_t>(values.size()), values.data());
}

// A count the core holds in single precision: a whole number, exact below 2^24 compounds.
inline int64_t Count(float count) { return static_cast<int64_t>(count); }

py::bytes Bytes(const std::string& text);

// Text of the file as str: ids and names are the file's bytes, which need not be UTF-8 (what is
// not shows as U+FFFD).
py::str Text(std::string_view text);

template <typename TextRange>
py::list Texts(const TextRange& texts) {
  py::list list;
  for (const std::string_view text : texts) list.append(Text(text));
  return list;
}

// A file name as Python's os.fsdecode gives it.
py::str FileName(const std::string& name);

}  // namespace zeli::python
