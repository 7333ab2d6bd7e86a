#include "program/run_program.h"

#include "cli/command_line.h"
#include "console/system_console.h"
#include "dialogue/dialogue.h"
#include "dialogue/dropped_file.h"

namespace zeli {

namespace {

// One argument that is a file's name, not an option: what Explorer passes for a dropped file.
bool IsDroppedFile(const std::vector<std::string>& arguments) {
  return arguments.size() == 2 && !arguments[1].empty() && arguments[1][0] != '-' && arguments[1] != "/?";
}

}  // namespace

int RunProgram(std::vector<std::string> arguments) {
  if (arguments.size() <= 1) return RunDialogue();
  // Without a threshold a script gets the usage error; a person at a console is asked for it.
  if (IsDroppedFile(arguments) && BothEndsAreTerminals()) return RunOnDroppedFile(arguments[1]);
  // Windows programs take /? for their help.
  for (std::string& argument : arguments) {
    if (argument == "/?") argument = "--help";
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  return RunCommandLine(static_cast<int>(pointers.size()), pointers.data());
}

}  // namespace zeli
