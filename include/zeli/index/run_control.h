// How a caller follows and stops a long run: a progress callback and a cancellation flag.
#pragma once

#include <atomic>
#include <exception>
#include <functional>

namespace zeli {

// Called now and then with the fraction of the work done (0 … 1), always from the calling
// thread; may be empty.
using ProgressCallback = std::function<void(double fractionDone)>;

// Set it (from any thread, a signal handler included) to stop a run; the stages look at it
// between small pieces of work, at least every ~100 ms.
using CancelFlag = std::atomic<bool>;

// What a run throws when its cancellation flag was set: nothing of it is kept.
class RunCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the run was cancelled"; }
};

inline bool IsCancelled(const CancelFlag* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

}  // namespace zeli
