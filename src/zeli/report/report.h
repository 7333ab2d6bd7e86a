// The report "Output_ZELI.csv": one row per compound, the agreement counts, class sizes and index.
#pragma once

#include <cstdint>
#include <string>

#include "zeli/dataset/compound_table.h"
#include "zeli/index/pipeline.h"

namespace zeli {

inline constexpr const char* kReportFileName = "Output_ZELI.csv";

// Appends `value` as fixed notation with four decimals ("%.4f"), '.' as the decimal mark.
void AppendFixed4(std::string& out, double value);

// "0.5833": fixed notation with four decimals, as the console and the report write numbers.
std::string Fixed4(double value);

// The whole report text, byte for byte: a row per compound of `table` (its compound number,
// activity, class, distances and its neighbour's compound number) and the counts and index of
// `result`, which was computed from that table.
std::string FormatReport(const CompoundTable& table, const Result& result);

// Bytes of the report text for this many compounds, and more.
uint64_t ReportBytes(int64_t compoundCount);

// Writes `content` to a temporary file beside `path` and renames it over `path` once it is
// complete and closed, so an earlier report survives any failure. Returns an empty string on
// success, else a message naming the file and the system's reason.
std::string SaveFileReplacing(const std::string& path, const std::string& content);

// FormatReport, then SaveFileReplacing to "Output_ZELI.csv" in the working directory.
std::string WriteReport(const CompoundTable& table, const Result& result);

}  // namespace zeli
