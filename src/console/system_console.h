// The console as zeli needs it on every system: arguments and typed answers as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace zeli {

// Holds the console for one run of the program. Answers from a file or a pipe reach std::cin as
// UTF-8 whatever mark or encoding a Windows tool saved them with (AnswerEncodingFilter). On
// Windows, the console's code page can't spell every file name, so while it lives answers typed
// at the console are read as UTF-16 and passed to std::cin as UTF-8, and std::cout and std::cerr
// on a console are shown through the wide-character API. The console's code page is never
// changed, so a run stopped by Ctrl+C or Ctrl+Break leaves nothing to restore.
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

// True when standard input is a console or terminal, that is a person types the answers.
bool StandardInputIsTerminal();

// True when standard input and standard output are both a console or terminal: a person types
// the answers and reads the prompts. A prompt into a file would leave the person waiting unasked.
bool BothEndsAreTerminals();

// True when the console window was opened for zeli alone, by a drop or a double-click, and
// closes as zeli ends; never outside Windows, where a terminal outlives its programs.
bool ConsoleWindowIsOwn();

// The program's arguments, argv[0] first, as UTF-8. On Windows they come from the wide-character
// command line, since argv holds them in the ANSI code page with '?' for what it can't spell;
// elsewhere they are argv as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace zeli
