// Numbers written as zeli shows them, each format named by the role it plays. Reading numbers
// is number_syntax.h's.
#pragma once

#include <string>

namespace zeli {

// A computed value in the report's rows and on the console's index line: fixed notation with four
// decimals ("%.4f", "0.5833"), '.' as the decimal mark.
void AppendReportNumber(std::string& out, double value);
std::string ReportNumberText(double value);

// The shortest text that reads back to the same single-precision value ("6.5", "0.1", "1e+30");
// "nan" for a NaN of either sign. How thresholds and other values read from a file are shown to
// people.
std::string ShortestText(float value);

// The same for a double (a chance level, a p-value): the shortest text that reads back to it.
std::string ShortestDoubleText(double value);

}  // namespace zeli
