// Temporary files that an interruption removes, from any thread (not on Windows, where the
// console's Ctrl+C ends the process without running anything of the program's).
#pragma once

#include <string>

namespace zeli {

// While it lives, SIGINT, SIGTERM and SIGHUP remove the file `name` before they take their
// course, so that an interrupted write leaves no litter. One handler serves the whole process:
// it is put in place when the first such name is held and the handlers it found there come back
// when the last is let go; it hands each signal on to them (a host's own handler, Python's say,
// decides what follows). Signals the process ignores stay ignored. Safe to use from any thread;
// the names live in fixed slots that the handler reads without locks or allocation.
class RemovedOnInterrupt {
 public:
  explicit RemovedOnInterrupt(const std::string& name);
  ~RemovedOnInterrupt();
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

 private:
  int slot_ = -1;  // none: every slot was taken, or the name is too long to keep
};

}  // namespace zeli
