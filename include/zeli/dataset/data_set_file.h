// Opening a data set file named by a person or a script.
#pragma once

#include <fstream>
#include <string>

#include "zeli/base/file_path.h"
#include "zeli/base/outcome.h"

namespace zeli {

// Opens the data set `fileName` (UTF-8, so that names in any language open on Windows too) as a
// regular file, in binary mode (the reader sees the bytes as they are). Fails with a
// kOpenDataSet FileError giving the reason it can't be read: a pipe or a device could block the run
// or never end, so only regular files are opened. Gives the identity of the file opened, taken
// from the open file itself, so that a name changed meanwhile can't stand in for it.
Outcome<FileIdentity> OpenDataSetFile(const std::string& fileName, std::ifstream& input);

}  // namespace zeli
