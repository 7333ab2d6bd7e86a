// The compounds of a data set: each one's compound number, activity and descriptors.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace zeli {

// Allocates like std::allocator but leaves new elements unwritten, so that room reserved for
// rows that may never come costs address space only: a page takes memory once a value is
// written to it.
template <class T>
struct UnwrittenAllocator : std::allocator<T> {
  UnwrittenAllocator() = default;
  template <class U>
  UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
  template <class U>
  struct rebind {
    using other = UnwrittenAllocator<U>;
  };

  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// A table's columns; resize() leaves the new values unwritten.
using FloatStorage = std::vector<float, UnwrittenAllocator<float>>;

// What the index stages read of the compounds, held elsewhere: the activities (n) and the
// descriptor matrix (n × d, row-major). A front that already holds such arrays passes them
// without a copy.
struct CompoundsView {
  int32_t compoundCount = 0;
  int32_t descriptorCount = 0;
  std::span<const float> activities;
  std::span<const float> descriptors;

  float Activity(int64_t row) const { return activities[static_cast<size_t>(row)]; }
  std::span<const float> DescriptorRow(int64_t row) const {
    return descriptors.subspan(static_cast<size_t>(row * descriptorCount), static_cast<size_t>(descriptorCount));
  }
};

// n compounds with d descriptors each, in the order of the data set file. The compound numbers
// are single-precision values, as the file's numbers are read.
class CompoundTable {
 public:
  CompoundTable() = default;
  // Every cell starts as `fill`; the reader then writes each one.
  CompoundTable(int32_t compoundCount, int32_t descriptorCount, float fill = 0.0f);
  // Takes columns already filled: n compound numbers, n activities and n × d descriptors.
  CompoundTable(int32_t compoundCount, int32_t descriptorCount, FloatStorage compoundNumbers, FloatStorage activities,
                FloatStorage descriptors);

  int32_t CompoundCount() const { return compoundCount_; }
  int32_t DescriptorCount() const { return descriptorCount_; }

  float CompoundNumber(int64_t row) const { return compoundNumbers_[static_cast<size_t>(row)]; }
  float Activity(int64_t row) const { return activities_[static_cast<size_t>(row)]; }
  std::span<const float> DescriptorRow(int64_t row) const { return View().DescriptorRow(row); }

  std::span<const float> CompoundNumbers() const { return compoundNumbers_; }
  std::span<const float> Activities() const { return activities_; }
  std::span<const float> Descriptors() const { return descriptors_; }  // n × d, row-major
  std::span<float> CompoundNumbers() { return compoundNumbers_; }
  std::span<float> Activities() { return activities_; }
  std::span<float> Descriptors() { return descriptors_; }

  CompoundsView View() const { return {compoundCount_, descriptorCount_, activities_, descriptors_}; }

  // Bytes a table of these counts takes.
  static uint64_t BytesFor(int64_t compoundCount, int64_t descriptorCount);

 private:
  int32_t compoundCount_ = 0;
  int32_t descriptorCount_ = 0;
  FloatStorage compoundNumbers_;
  FloatStorage activities_;
  FloatStorage descriptors_;
};

}  // namespace zeli
