#include "zeli/dataset/table_builder.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace zeli {

namespace {

// Without a bound on the rows, descriptors gather in chunks of about this many values: chunks
// never copy what they hold as they grow, and each is freed once copied into the table.
constexpr size_t kChunkValues = size_t{1} << 18;

void CheckKeptSlots(std::span<const int32_t> keptSlots, size_t width) {
  int64_t previous = -1;
  for (const int32_t slot : keptSlots) {
    // Ascending is what lets the direct rows be compacted in place.
    if (slot <= previous || static_cast<size_t>(slot) >= width) {
      throw std::invalid_argument("TableBuilder: kept descriptor slots must ascend within the row");
    }
    previous = slot;
  }
}

}  // namespace

TableBuilder::TableBuilder(size_t width, std::optional<size_t> mostRows)
    : width_(width),
      direct_(mostRows.has_value()),
      rowsPerChunk_(std::max<size_t>(1, kChunkValues / std::max<size_t>(width, 1))) {
  if (direct_) direct_ = TryReserve(*mostRows);
}

bool TableBuilder::TryReserve(size_t rows) {
  if (rows > descriptors_.max_size() / std::max<size_t>(width_, 1)) return false;
  try {
    // Reserved, not written: only the rows that come take memory.
    descriptors_.resize(rows * width_);
    compoundNumbers_.resize(rows);
    activities_.resize(rows);
    capacity_ = rows;
    return true;
  } catch (const std::bad_alloc&) {
    // More address space than the system lends (a bound far above the records): chunks need none.
  } catch (const std::length_error&) {
  }
  Clear();
  return false;
}

float* TableBuilder::RowSlot() { return direct_ ? DirectSlot() : ChunkSlot(); }

float* TableBuilder::DirectSlot() {
  if (rows_ == capacity_) {
    // Only when the bound was wrong, as for a file that grew while it was read: every row so far
    // is written, so the copy reads no unwritten value.
    capacity_ = std::max<size_t>(1, 2 * capacity_);
    descriptors_.resize(capacity_ * width_);
    compoundNumbers_.resize(capacity_);
    activities_.resize(capacity_);
  }
  return width_ == 0 ? nullptr : descriptors_.data() + rows_ * width_;
}

float* TableBuilder::ChunkSlot() {
  if (width_ == 0) return nullptr;
  const size_t chunk = rows_ / rowsPerChunk_;
  if (chunk == chunks_.size()) chunks_.emplace_back(new float[rowsPerChunk_ * width_]);
  return chunks_[chunk].get() + (rows_ % rowsPerChunk_) * width_;
}

void TableBuilder::CommitRow(float compoundNumber, float activity) {
  if (direct_) {
    if (rows_ == capacity_) DirectSlot();
    compoundNumbers_[rows_] = compoundNumber;
    activities_[rows_] = activity;
  } else {
    compoundNumbers_.push_back(compoundNumber);
    activities_.push_back(activity);
  }
  ++rows_;
}

void TableBuilder::Clear() {
  FloatStorage().swap(compoundNumbers_);
  FloatStorage().swap(activities_);
  FloatStorage().swap(descriptors_);
  chunks_.clear();
  rows_ = 0;
  capacity_ = 0;
}

CompoundTable TableBuilder::Finish(std::span<const int32_t> keptSlots) {
  CheckKeptSlots(keptSlots, width_);
  CompoundTable table = direct_ ? FinishDirect(keptSlots) : FinishFromChunks(keptSlots);
  Clear();
  return table;
}

CompoundTable TableBuilder::FinishDirect(std::span<const int32_t> keptSlots) {
  const size_t kept = keptSlots.size();
  if (kept < width_) {
    // Row by row, forward: with ascending slots a value is never written over one not yet moved.
    float* const values = descriptors_.data();
    for (size_t row = 0; row < rows_; ++row) {
      const float* from = values + row * width_;
      float* to = values + row * kept;
      for (size_t j = 0; j < kept; ++j) to[j] = from[keptSlots[j]];
    }
  }
  // Shrinking keeps the storage where it is; the unwritten room left over never took memory.
  descriptors_.resize(rows_ * kept);
  compoundNumbers_.resize(rows_);
  activities_.resize(rows_);
  return CompoundTable(static_cast<int32_t>(rows_), static_cast<int32_t>(kept), std::move(compoundNumbers_),
                       std::move(activities_), std::move(descriptors_));
}

CompoundTable TableBuilder::FinishFromChunks(std::span<const int32_t> keptSlots) {
  const size_t kept = keptSlots.size();
  FloatStorage descriptors;
  descriptors.resize(rows_ * kept);  // takes memory as the chunks are copied in and freed
  float* out = descriptors.data();
  for (size_t row = 0; row < rows_ && width_ > 0; ++row) {
    const float* from = chunks_[row / rowsPerChunk_].get() + (row % rowsPerChunk_) * width_;
    if (kept == width_) {
      std::copy_n(from, width_, out);
    } else {
      for (size_t j = 0; j < kept; ++j) out[j] = from[keptSlots[j]];
    }
    out += kept;
    if ((row + 1) % rowsPerChunk_ == 0) chunks_[row / rowsPerChunk_].reset();
  }
  chunks_.clear();
  return CompoundTable(static_cast<int32_t>(rows_), static_cast<int32_t>(kept), std::move(compoundNumbers_),
                       std::move(activities_), std::move(descriptors));
}

std::optional<StreamRest> MeasureRest(std::istream& input) {
  if (!input.good()) return std::nullopt;
  const std::istream::pos_type start = input.tellg();
  if (start == std::istream::pos_type(-1)) return std::nullopt;
  constexpr size_t kBlockBytes = size_t{1} << 16;
  const std::unique_ptr<char[]> block(new char[kBlockBytes]);
  StreamRest rest;
  for (;;) {
    input.read(block.get(), static_cast<std::streamsize>(kBlockBytes));
    const size_t got = static_cast<size_t>(input.gcount());
    rest.bytes += got;
    rest.lineFeeds += static_cast<size_t>(std::count(block.get(), block.get() + got, '\n'));
    if (!input) break;
  }
  const bool readWell = !input.bad();
  input.clear();
  if (!input.seekg(start)) {
    // Left elsewhere than it stood, the stream would pass for a shorter file: make it a read error.
    input.setstate(std::ios::badbit);
    return std::nullopt;
  }
  if (!readWell) return std::nullopt;
  return rest;
}

size_t MostRecordsIn(const StreamRest& rest, size_t fields) {
  const size_t byLines = rest.lineFeeds + 1;
  const size_t byBytes = rest.bytes / std::max<size_t>(fields, 1) + 1;
  return std::min(byLines, byBytes);
}

}  // namespace zeli
