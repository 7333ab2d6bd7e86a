// zeli: the console dialogue without arguments, the command line for pipelines with them, and a
// data set dropped on the program (one file, typed answers) asks for its threshold at the console.
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "console/system_console.h"
#include "dialogue/dialogue.h"
#include "dialogue/dropped_file.h"

namespace {

// One argument that is a file's name, not an option: what Explorer passes for a dropped file.
bool IsDroppedFile(const std::vector<std::string>& arguments) {
  return arguments.size() == 2 && !arguments[1].empty() && arguments[1][0] != '-' && arguments[1] != "/?";
}

}  // namespace

int main(int argc, char** argv) {
  const zeli::ConsoleSession console;
  std::vector<std::string> arguments = zeli::CommandLineArguments(argc, argv);
  if (arguments.size() <= 1) return zeli::RunDialogue();
  // Without a threshold a script gets the usage error; a person at a console is asked for it.
  if (IsDroppedFile(arguments) && zeli::BothEndsAreTerminals()) return zeli::RunOnDroppedFile(arguments[1]);
  // Windows programs take /? for their help.
  for (std::string& argument : arguments) {
    if (argument == "/?") argument = "--help";
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  return zeli::RunCommandLine(static_cast<int>(pointers.size()), pointers.data());
}
