// The report "Output_ZELI.csv": one row per compound, the agreement counts, class sizes and index.
#pragma once

#include <cstdint>
#include <string>

namespace zeli {

inline constexpr const char* kReportFileName = "Output_ZELI.csv";

// Appends `value` as fixed notation with four decimals ("%.4f"), '.' as the decimal mark.
void AppendFixed4(std::string& out, double value);

// The whole report text, byte for byte.
std::string FormatReport(int32_t compoundCount, int32_t descriptorCount, const float* distanceProfile,
                         const float* compoundTable, const char* classLabels,
                         const int32_t* neighbourList, float truePositives, float trueNegatives,
                         float activeCount, float lessActiveCount, float indexValue);

// Writes `content` to a temporary file beside `path` and renames it over `path` once it is
// complete and closed, so an earlier report survives any failure. Returns an empty string on
// success, else a message naming the file and the system's reason.
std::string SaveFileReplacing(const std::string& path, const std::string& content);

// FormatReport, then SaveFileReplacing to "Output_ZELI.csv" in the working directory.
std::string WriteReport(int32_t compoundCount, int32_t descriptorCount, const float* distanceProfile,
                        const float* compoundTable, const char* classLabels,
                        const int32_t* neighbourList, float truePositives, float trueNegatives,
                        float activeCount, float lessActiveCount, float indexValue);

}  // namespace zeli
