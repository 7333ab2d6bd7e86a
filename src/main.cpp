// zeli: the console dialogue without arguments, the command line for pipelines with them.
#include "cli/command_line.h"
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
  if (argc > 1) return zeli::RunCommandLine(argc, argv);
  return zeli::RunDialogue();
}
