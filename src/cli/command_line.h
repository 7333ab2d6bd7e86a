// The command line for pipelines: zeli FILE -t T [-t T ...] | --sweep [options].
#pragma once

#include <string>
#include <vector>

#include "zeli/zeli.h"

namespace zeli {

// The arguments that apply `remedy` on this command line: {"--exclude", "smiles"}.
std::vector<std::string> RemedyCommandArguments(const Remedy& remedy);

// Runs the command line on the program's arguments; never prompts and never pauses. Returns the
// exit status: 0 on success, 1 on a file or run error, 2 on a usage error.
int RunCommandLine(int argc, char** argv);

}  // namespace zeli
