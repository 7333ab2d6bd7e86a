/*
 * Lends the caller's numpy buffers to the core without copying them, and turns the core's bytes
 * into Python objects.
 */
#include "python/values.h"

namespace zeli::python {

std::span<const float> Floats(const FloatArray& array) {
  return {array.data(), static_cast<size_t>(array.size())};
}

CompoundsView ViewOf(const FloatArray& descriptors, const FloatArray& activities) {
  // The dimensions are tested first, because shape(0) of an array without dimensions would raise a
  // different error.
  if (descriptors.ndim() != 2 || activities.ndim() != 1 || descriptors.shape(0) != activities.shape(0)) {
    throw py::value_error("descriptors must be n × d and activities n");
  }
  return {static_cast<int32_t>(descriptors.shape(0)), static_cast<int32_t>(descriptors.shape(1)), Floats(activities),
          Floats(descriptors)};
}

py::bytes Bytes(const std::string& text) { return {text.data(), text.size()}; }

py::str Text(std::string_view text) {
  // The decoder returns a new reference, which is taken over here; borrowing it would leak the
  // string.
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "replace"));
}

py::str FileName(const std::string& name) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<py::ssize_t>(name.size())));
}

}  // namespace zeli::python
