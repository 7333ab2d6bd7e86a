// zeli: the console dialogue without arguments, the command line for pipelines with them.
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "console/system_console.h"
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
  const zeli::ConsoleSession console;
  std::vector<std::string> arguments = zeli::CommandLineArguments(argc, argv);
  if (arguments.size() > 1) {
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    return zeli::RunCommandLine(static_cast<int>(pointers.size()), pointers.data());
  }
  return zeli::RunDialogue();
}
