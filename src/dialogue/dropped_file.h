// zeli FILE at a console without a threshold: what dropping a data set on zeli.exe runs.
#pragma once

#include <string>

namespace zeli {

// Reads the data set as the command line does, asks for the threshold as the dialogue does,
// writes the index, the summary and the report Output_ZELI.csv beside the data set, says where
// that is, and waits for a key so that the window stays open. Returns the exit status.
int RunOnDroppedFile(const std::string& dataSetPath);

}  // namespace zeli
