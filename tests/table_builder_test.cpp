// The table builder writes rows straight into the table when it knows a bound on them, and
// gathers them in chunks when it doesn't: both ways, and a bound that proves too small, must give
// the same table bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/delimited_outcome.h"
#include "support/failing_buffer.h"
#include "support/same_value.h"
#include "support/unseekable_buffer.h"
#include "zeli/dataset/table_builder.h"
#include "zeli/delimited/delimited_internal.h"
#include "zeli/delimited/delimited_reader.h"

namespace {

using zeli::CompoundTable;
using zeli::DelimitedOptions;
using zeli::MissingValues;
using zeli::TableBuilder;
using zeli::testing::Bits;
using zeli::testing::Describe;

// A value of its own for every cell, so that a value in the wrong place shows.
float CellValue(size_t row, size_t slot) { return static_cast<float>(row) * 1000.0f + static_cast<float>(slot) + 0.25f; }

// Rows 0..rows-1, each preceded by a slot filled with junk and left uncommitted, as the reader
// leaves a refused record's slot for the next record.
CompoundTable Build(size_t width, size_t rows, std::optional<size_t> mostRows, const std::vector<int32_t>& kept) {
  TableBuilder builder(width, mostRows);
  for (size_t row = 0; row < rows; ++row) {
    if (float* junk = builder.RowSlot()) {
      for (size_t slot = 0; slot < width; ++slot) junk[slot] = -1.0f;
    }
    float* values = builder.RowSlot();
    for (size_t slot = 0; slot < width; ++slot) values[slot] = CellValue(row, slot);
    builder.CommitRow(static_cast<float>(row) + 0.5f, -static_cast<float>(row));
  }
  return builder.Finish(kept);
}

std::vector<float> ExpectedDescriptors(size_t rows, const std::vector<int32_t>& kept) {
  std::vector<float> values;
  for (size_t row = 0; row < rows; ++row) {
    for (const int32_t slot : kept) values.push_back(CellValue(row, static_cast<size_t>(slot)));
  }
  return values;
}

std::vector<int32_t> AllSlots(size_t width) {
  std::vector<int32_t> slots;
  for (size_t slot = 0; slot < width; ++slot) slots.push_back(static_cast<int32_t>(slot));
  return slots;
}

TEST(TableBuilder, EveryWayOfGatheringGivesTheSameTable) {
  const struct {
    const char* name;
    size_t width, rows;
    std::vector<int32_t> kept;
  } cases[] = {
      {"no rows", 3, 0, {0, 1, 2}},
      {"no descriptors", 0, 4, {}},
      {"every column kept", 3, 5, {0, 1, 2}},
      {"columns dropped in place", 5, 6, {1, 3, 4}},
      {"every column dropped", 4, 3, {}},
      {"rows wider than a chunk", 300000, 3, {0, 299999}},
      {"rows across chunks", 70000, 8, AllSlots(70000)},
  };
  for (const auto& c : cases) {
    const std::vector<float> expected = ExpectedDescriptors(c.rows, c.kept);
    // No bound (chunks), bounds too small (the direct rows grow), the exact bound, a loose one,
    // and one beyond any address space (chunks again).
    const std::optional<size_t> bounds[] = {std::nullopt, 0, 1, c.rows, c.rows + 1, 10 * c.rows + 3, SIZE_MAX / 2};
    for (const std::optional<size_t> bound : bounds) {
      const std::string context = std::string(c.name) + ", bound " + (bound ? std::to_string(*bound) : "none");
      const CompoundTable table = Build(c.width, c.rows, bound, c.kept);
      ASSERT_EQ(table.CompoundCount(), static_cast<int32_t>(c.rows)) << context;
      EXPECT_EQ(table.DescriptorCount(), static_cast<int32_t>(c.kept.size())) << context;
      EXPECT_EQ(Bits(table.Descriptors()), Bits(expected)) << context;
      for (size_t row = 0; row < c.rows; ++row) {
        EXPECT_EQ(table.CompoundNumber(static_cast<int64_t>(row)), static_cast<float>(row) + 0.5f) << context;
        EXPECT_EQ(table.Activity(static_cast<int64_t>(row)), -static_cast<float>(row)) << context;
      }
    }
  }
}

TEST(TableBuilder, RefusesKeptSlotsThatCantBeCompactedInPlace) {
  for (const std::vector<int32_t>& kept : {std::vector<int32_t>{1, 0}, {0, 0}, {3}, {-1}}) {
    TableBuilder builder(3, 2);
    EXPECT_THROW(builder.Finish(kept), std::invalid_argument) << kept.size();
  }
}

// ---------------------------------------------------------------------------------------------

TEST(MeasureRest, CountsFromWhereTheStreamStandsAndLeavesItThere) {
  std::istringstream input("header\n1,2\n\n3,4");
  std::string header;
  std::getline(input, header);
  const std::optional<zeli::StreamRest> rest = zeli::MeasureRest(input);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->bytes, 8u);
  EXPECT_EQ(rest->lineFeeds, 2u);
  std::string next;
  EXPECT_TRUE(std::getline(input, next));
  EXPECT_EQ(next, "1,2");
}

TEST(MeasureRest, NothingForAStreamThatCantSeekOrFails) {
  zeli::testing::UnseekableBuffer unseekable("id,act\n1,2\n");
  std::istream unseekableInput(&unseekable);
  EXPECT_FALSE(zeli::MeasureRest(unseekableInput));
  std::string line;
  EXPECT_TRUE(std::getline(unseekableInput, line));
  EXPECT_EQ(line, "id,act");

  // The failing stream is back at its start, for its reader to meet the failure itself.
  zeli::testing::FailingBuffer failing("id,act\n1,2\n", 5);
  std::istream failingInput(&failing);
  EXPECT_FALSE(zeli::MeasureRest(failingInput));
  EXPECT_TRUE(failingInput.good());
  EXPECT_EQ(failingInput.tellg(), std::streampos(0));
}

TEST(MostRecordsIn, NeverBelowTheLinesOfRecords) {
  const struct {
    const char* text;
    size_t fields;
  } files[] = {
      {"", 2},
      {"a,b", 2},
      {"a,b\n1,2", 2},
      {"a,b\n1,2\n3,4\n", 2},
      {"a,b,c\n\n\n\n\n\n1,2,3\n", 3},
      {"a,b,c,d,e,f\n1,2,3,4,5,6\n7,8,9,1,2,3", 6},
  };
  for (const auto& file : files) {
    const std::string text = file.text;
    const size_t lines = text.empty() ? 0 : static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    size_t blankLines = 0;
    for (size_t at = 0; (at = text.find("\n\n", at)) != std::string::npos; ++at) ++blankLines;
    const zeli::StreamRest rest{text.size(), static_cast<size_t>(std::count(text.begin(), text.end(), '\n'))};
    EXPECT_GE(zeli::MostRecordsIn(rest, file.fields), lines - blankLines) << text;
  }
}

// ---------------------------------------------------------------------------------------------
// The whole reader: a file read from a string (measured first, rows straight into the table) and
// the same file from a stream that can't seek (rows in chunks) give the same outcome.

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ReadDelimited, AStreamThatCantSeekGivesTheSameOutcome) {
  const std::string missing = "id,act,A,B,C,D\nm1,5,1,NA,3,4\nm2,6,,2,3,4\nm3,7,1,2,3,4\nm4,8,1,2,3,-INF\n";
  std::string wide = "id,act";
  for (int k = 0; k < 70000; ++k) wide += ",D" + std::to_string(k);
  wide += "\n";
  for (int i = 0; i < 5; ++i) {
    wide += "c" + std::to_string(i) + "," + std::to_string(i);
    for (int k = 0; k < 70000; ++k) {
      wide += ',';
      if (k != 777 || i != 3) wide += std::to_string((i * 7 + k) % 13);  // one empty cell, in column D777
    }
    wide += "\n";
  }
  const struct {
    const char* name;
    std::string text;
    DelimitedOptions options;
  } files[] = {
      {"bzr.csv", ReadFile(std::string(ZELI_EXAMPLES_DIR) + "/bzr.csv"), {}},
      {"five.csv", ReadFile(std::string(ZELI_EXAMPLES_DIR) + "/five.csv"), {}},
      {"missing values refused", missing, {}},
      {"drop-columns", missing, {.missing = MissingValues::DropColumns}},
      {"drop-rows", missing, {.missing = MissingValues::DropRows}},
      {"wide, drop-columns", wide, {.missing = MissingValues::DropColumns}},
      {"wide, drop-rows", wide, {.missing = MissingValues::DropRows}},
      {"no descriptors", "id,act\na,1\nb,2\n", {}},
      {"ids over lines, blank lines, no last line end", "id,act,x\n\"a\nb\",1,2\n\n\nc,3,4", {}},
      {"a record cut short", "id,act,x\na,1,2\nb,3\nc,4,5\n", {}},
      {"excluded columns", "id,act,x,y\na,1,2,3\nb,3,4,5\n", {.excluded = {zeli::ColumnChoice::Named("x")}}},
  };
  for (const auto& file : files) {
    ASSERT_FALSE(file.text.empty()) << file.name;
    std::istringstream seekable(file.text);
    const std::string measured = Describe(zeli::ReadDelimited(seekable, "test.csv", file.options));
    zeli::testing::UnseekableBuffer buffer(file.text);
    std::istream unseekable(&buffer);
    EXPECT_EQ(Describe(zeli::ReadDelimited(unseekable, "test.csv", file.options)), measured) << file.name;
  }
}

// The limit on compounds is reached with one row reserved past it, measured or not.
TEST(ReadDelimited, TheCompoundLimitHoldsMeasuredOrNot) {
  const std::string text = "id,act\n1,2\n3,4\n5,6\n7,8\n";
  for (const int64_t most : {1, 3, 4}) {
    std::istringstream seekable(text);
    const std::string measured =
        Describe(zeli::ReadDelimitedInBlocks(seekable, "test.csv", {}, zeli::kDelimitedBlockBytes, most));
    zeli::testing::UnseekableBuffer buffer(text);
    std::istream unseekable(&buffer);
    EXPECT_EQ(Describe(zeli::ReadDelimitedInBlocks(unseekable, "test.csv", {}, zeli::kDelimitedBlockBytes, most)),
              measured)
        << most;
  }
}

}  // namespace
