// zeli: the console dialogue without arguments, the command line for pipelines with them, and a
// data set dropped on the program (one file, typed answers) asks for its threshold at the console.
#include "console/system_console.h"
#include "program/run_program.h"

int main(int argc, char** argv) {
  const zeli::ConsoleSession console;
  return zeli::RunProgram(zeli::CommandLineArguments(argc, argv));
}
