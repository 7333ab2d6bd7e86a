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
#include <termios.h>
#include <unistd.h>

namespace zeli {

void PauseForKey() {
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);
  if (::isatty(STDIN_FILENO)) {
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
      termios raw = saved;
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      char key = 0;
      [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, &key, 1);
      ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
  }
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

}  // namespace zeli
#endif
