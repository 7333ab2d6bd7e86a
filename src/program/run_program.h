// The zeli program's choice of front, shared by the executable and `python -m zeli`: the console
// dialogue without arguments, the command line with them, and a data set dropped on the program
// (one file, typed answers) asks for its threshold at the console.
#pragma once

#include <string>
#include <vector>

namespace zeli {

// Runs the program on `arguments` (argv[0] first, as the program's bytes) and returns its exit
// status. The caller has set up the console (ConsoleSession) where its platform needs one.
int RunProgram(std::vector<std::string> arguments);

}  // namespace zeli
