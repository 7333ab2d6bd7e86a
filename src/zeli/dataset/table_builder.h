// The rows of a data set gathered while the file is read, then handed over as a CompoundTable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "zeli/dataset/compound_table.h"

namespace zeli {

class TableBuilder {
 public:
  // `width` descriptors a row. With `mostRows`, a bound on the rows that will be asked for,
  // each row is written straight into the table: room for them all is reserved at once and
  // takes memory only as rows are written. Without it (a stream that can't be read twice) rows
  // gather in chunks, which are copied into the table at the end.
  TableBuilder(size_t width, std::optional<size_t> mostRows);

  // Where the next row's descriptors go; they count once CommitRow is called, else the next
  // RowSlot gives the same place again. Null for rows of no descriptors.
  float* RowSlot();
  void CommitRow(float compoundNumber, float activity);
  size_t Rows() const { return rows_; }

  // Frees every row, once the file is refused.
  void Clear();

  // The rows committed, each keeping the descriptors at `keptSlots` (ascending) in that order.
  // The builder is left empty.
  CompoundTable Finish(std::span<const int32_t> keptSlots);

 private:
  bool TryReserve(size_t rows);
  float* DirectSlot();
  float* ChunkSlot();
  CompoundTable FinishDirect(std::span<const int32_t> keptSlots);
  CompoundTable FinishFromChunks(std::span<const int32_t> keptSlots);

  size_t width_;
  bool direct_;
  size_t rows_ = 0;
  size_t capacity_ = 0;  // rows with room in the direct storage
  FloatStorage compoundNumbers_;
  FloatStorage activities_;
  FloatStorage descriptors_;  // direct: capacity_ rows of `width_`
  size_t rowsPerChunk_;
  std::vector<std::unique_ptr<float[]>> chunks_;
};

// What is left of a stream from where it stands: its bytes, and its line feeds (0x0A bytes in
// any encoding), which bound its records.
struct StreamRest {
  size_t bytes = 0;
  size_t lineFeeds = 0;
};

// Reads the rest of `input` and seeks back to where it stood. Nothing for a stream that can't
// seek, or that failed (its reader then meets the failure itself).
std::optional<StreamRest> MeasureRest(std::istream& input);

// A bound on the records of `fields` fields each that the rest of a file can hold, line 1 (the
// header) included: each record but the last stands on a line of its own and holds a delimiter
// between each two of its fields. Many blank lines or few columns make line feeds or bytes the
// tighter bound.
size_t MostRecordsIn(const StreamRest& rest, size_t fields);

}  // namespace zeli
