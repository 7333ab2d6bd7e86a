#include "program/run_program.h"

#include <algorithm>

#include "cli/command_line.h"
#include "console/system_console.h"
#include "dialogue/dialogue.h"
#include "dialogue/dropped_file.h"
#include "dialogue/pause.h"
#include "zeli/base/file_path.h"

namespace zeli {

namespace {

constexpr int kUsageErrorStatus = 2;

// Arguments that are all files' names, no option: what Explorer passes for dropped files.
bool AreDroppedFiles(const std::vector<std::string>& arguments) {
  return arguments.size() >= 2 && std::all_of(arguments.begin() + 1, arguments.end(), [](const std::string& argument) {
           return !argument.empty() && argument[0] != '-' && argument != "/?";
         });
}

// The program as a command prompt would be given it: a window opened by a drop starts in a
// folder of Explorer's choosing, so on Windows the full path.
std::string ProgramAsTyped(const std::vector<std::string>& arguments) {
#ifdef _WIN32
  return FullPathText(arguments[0]);
#else
  (void)arguments;
  return "zeli";
#endif
}

}  // namespace

int RunProgram(std::vector<std::string> arguments) {
  if (arguments.size() <= 1) return RunDialogue();
  // Without a threshold a script gets the usage error; a person at a console is asked for it.
  if (AreDroppedFiles(arguments) && BothEndsAreTerminals()) {
    const std::vector<std::string> dataSets(arguments.begin() + 1, arguments.end());
    return RunOnDroppedFiles(dataSets, {ProgramAsTyped(arguments), RemedyCommandArguments});
  }
  // Windows programs take /? for their help.
  for (std::string& argument : arguments) {
    if (argument == "/?") argument = "--help";
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  const int status = RunCommandLine(static_cast<int>(pointers.size()), pointers.data());
  // A window that closes as zeli ends would take the usage error with it.
  if (status == kUsageErrorStatus && ConsoleWindowIsOwn() && BothEndsAreTerminals()) PauseForKey();
  return status;
}

}  // namespace zeli
