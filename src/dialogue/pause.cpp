#include "dialogue/pause.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <iostream>

namespace zeli {
void PauseForKey() {
  // On a console std::cout writes past stdout (console/system_console.h): both are flushed.
  std::cout.flush();
  std::fflush(stdout);
  std::system("PAUSE");
}
}  // namespace zeli
#else
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iterator>

namespace zeli {

namespace {

// The terminal's settings before the pause, put back by a signal that ends the wait as well:
// Ctrl-C or Ctrl-\ at the pause must not leave the shell without echo.
termios gSettingsBefore{};
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM};
struct sigaction gHandlersBefore[std::size(kEndingSignals)];

void RestoreTerminalAndEnd(int signal) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gSettingsBefore);
  for (size_t k = 0; k < std::size(kEndingSignals); ++k) {
    if (kEndingSignals[k] == signal) ::sigaction(signal, &gHandlersBefore[k], nullptr);
  }
  ::raise(signal);  // as the signal would have ended zeli, once this handler returns
}

// One key, without echo and without waiting for Enter; the terminal as it was afterwards.
void ReadOneKey() {
  if (::tcgetattr(STDIN_FILENO, &gSettingsBefore) != 0) return;
  struct sigaction restoring {};
  restoring.sa_handler = RestoreTerminalAndEnd;
  sigemptyset(&restoring.sa_mask);
  for (size_t k = 0; k < std::size(kEndingSignals); ++k) {
    ::sigaction(kEndingSignals[k], nullptr, &gHandlersBefore[k]);
    if (gHandlersBefore[k].sa_handler != SIG_IGN) ::sigaction(kEndingSignals[k], &restoring, nullptr);
  }
  termios raw = gSettingsBefore;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char key = 0;
  [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, &key, 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gSettingsBefore);
  for (size_t k = 0; k < std::size(kEndingSignals); ++k) ::sigaction(kEndingSignals[k], &gHandlersBefore[k], nullptr);
}

}  // namespace

void PauseForKey() {
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);
  if (::isatty(STDIN_FILENO)) ReadOneKey();
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

}  // namespace zeli
#endif
