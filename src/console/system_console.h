// The console as zeli needs it on every system: arguments and typed answers as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace zeli {

// Holds the console for one run of the program. On Windows, the console's code page can't spell
// every file name, so while it lives answers typed at the console are read as UTF-16 and passed to
// std::cin as UTF-8, and what zeli writes to the console is shown as UTF-8; the console gets its
// code page back at the end. Elsewhere terminals speak UTF-8 already and it does nothing.
class ConsoleSession {
 public:
  ConsoleSession();
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

 private:
  struct State;
  State* state_ = nullptr;
};

// The program's arguments, argv[0] first, as UTF-8. On Windows they come from the wide-character
// command line, since argv holds them in the ANSI code page with '?' for what it can't spell;
// elsewhere they are argv as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace zeli
