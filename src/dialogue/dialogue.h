// The console dialogue: the program as it runs without arguments.
#pragma once

namespace zeli {

// Asks for the data set, the counts and the threshold, computes, writes the index line and the
// report, and waits for a key. Returns the exit status.
int RunDialogue();

}  // namespace zeli
