/*
 * Writes the parts of an outcome in a fixed order, the setting error first and the data set last,
 * with a label on most of them. An absent setting error or data set adds nothing, so its absence
 * shows in the text as well.
 */
#include "support/delimited_outcome.h"

#include <sstream>

#include "support/same_value.h"

namespace zeli::testing {

std::string Describe(const DelimitedReadOutcome& outcome) {
  std::ostringstream text;
  if (outcome.settingError) {
    text << "setting " << static_cast<int>(outcome.settingError->setting) << " [" << outcome.settingError->given
         << "]: " << outcome.settingError->problem << "\n";
  }
  for (const DataSetError& error : outcome.errors) text << error.Message() << "\n";
  for (const std::string& line : outcome.errorSummary) text << "summary: " << line << "\n";
  for (const std::string& warning : outcome.warnings) text << "warning: " << warning << "\n";
  if (outcome.dataSet) {
    const DelimitedDataSet& data = *outcome.dataSet;
    text << "columns: " << data.layout.id.name << " | " << data.layout.activity.name;
    for (const std::string_view name : data.descriptorNames) text << " | " << name;
    text << "\n";
    // The brackets keep the ids apart and make spaces at their ends visible.
    for (size_t i = 0; i < data.ids.size(); ++i) text << "[" << data.ids[i] << "]";
    text << "\n";
    // The values go in as bit patterns, so 0 and -0, or two different NaNs, do not pass for the
    // same.
    for (const uint32_t bits : Bits(data.table.CompoundNumbers())) text << bits << " ";
    for (const uint32_t bits : Bits(data.table.Activities())) text << bits << " ";
    for (const uint32_t bits : Bits(data.table.Descriptors())) text << bits << " ";
    for (const std::string_view column : data.dropped.columns) text << "dropped column " << column << "\n";
    for (const DroppedRow& row : data.dropped.rows) text << "dropped row " << row.line << " " << row.id << "\n";
  }
  return text.str();
}

}  // namespace zeli::testing
