#pragma once

namespace zeli {

// Waits for one key press so that a console window does not close before its last message is
// read. Returns at once when standard input is not a terminal, so scripts never hang.
void PauseForKey();

}  // namespace zeli
