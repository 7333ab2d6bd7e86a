// zeli FILE... at a console without a threshold: what dropping data sets on zeli.exe runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "zeli/zeli.h"

namespace zeli {

// How a refusal shows the command that would read the file: the program as a person types it
// and a remedy's arguments on the command line ({"--activity", "pIC50"}).
struct CommandSpelling {
  std::string program;
  std::function<std::vector<std::string>(const Remedy&)> remedyArguments;
};

// Each data set in turn: reads it as the command line does, asks for its threshold as the
// dialogue does, writes the index, the summary and a report named after the data set and the
// threshold beside it ("bzr ZELI 7.csv"), and says where that is. Then one pause, so that the
// window stays open. Returns the exit status: the first failure's, else 0.
int RunOnDroppedFiles(const std::vector<std::string>& dataSetPaths, const CommandSpelling& spelling);

// The report's file name for a data set and a threshold as typed: "bzr.csv" and "7" give
// "bzr ZELI 7.csv". Characters Windows refuses in a name become '_'.
std::string DroppedReportName(const std::string& dataSetPath, const std::string& thresholdText);

}  // namespace zeli
