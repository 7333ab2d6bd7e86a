// A progress bar for the long stage of a run, drawn on standard error.
#pragma once

#include "zeli/zeli.h"

namespace zeli {

// A callback that draws a bar with the percentage done and the time left on standard error once
// the stage looks like taking more than about a second, and wipes it when the stage is done.
// Empty when standard error is not a terminal, so redirected runs stay silent there.
// Standard output is never touched. Call it from one thread only.
ProgressCallback TerminalProgressBar();

}  // namespace zeli
