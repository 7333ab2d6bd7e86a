// A long run of the core called from Python: the Python interpreter stays free while it runs,
// Ctrl-C stops it, and a progress callback sees how far it got.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <type_traits>

#include "zeli/zeli.h"

namespace zeli::python {

// How often the waiting thread looks at Python: signals and progress. The core looks at its
// cancellation flag at least as often, so Ctrl-C ends a run within a few tenths of a second.
inline constexpr std::chrono::milliseconds kPollInterval{100};

// Runs `work(options)` on a thread of its own, without the GIL, with `threads` threads for the
// distance stage (0: OpenMP's default). The calling thread, which holds the GIL, waits in slices
// of kPollInterval; after each it lets Python run its signal handlers (PyErr_CheckSignals) and
// calls `progress(fraction_done)` unless `progress` is None. When either raises (Ctrl-C raises
// KeyboardInterrupt), the run is cancelled, waited for, and that exception is raised instead of
// the run's outcome. Otherwise returns what `work` returns, or raises what it threw, and calls
// `progress(1.0)` once more at the end.
template <typename Work>
std::invoke_result_t<Work&, const RunOptions&> RunInterruptibly(Work& work, int threads,
                                                                const pybind11::object& progress) {
  CancelFlag cancel{false};
  std::atomic<double> fractionDone{0.0};
  RunOptions options{.threads = threads, .cancel = &cancel};
  const bool showsProgress = !progress.is_none();
  if (showsProgress) {
    options.progress = [&fractionDone](double fraction) { fractionDone.store(fraction, std::memory_order_relaxed); };
  }
  // The future of std::async waits for its thread even when it is left by an exception, so
  // `work` and `options` outlive the run whatever happens below.
  auto outcome = std::async(std::launch::async, [&work, &options] { return work(options); });
  std::exception_ptr interruption;
  for (;;) {
    std::future_status status;
    {
      const pybind11::gil_scoped_release release;
      status = outcome.wait_for(kPollInterval);
    }
    if (status == std::future_status::ready) break;
    if (interruption) continue;  // cancelled: waiting for the run to notice
    try {
      if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
      if (showsProgress) progress(fractionDone.load(std::memory_order_relaxed));
    } catch (...) {
      interruption = std::current_exception();
      cancel.store(true);
    }
  }
  if (interruption) {
    try {
      outcome.get();
    } catch (...) {
      // RunCancelled, as expected; what the caller must hear is what interrupted the run.
    }
    std::rethrow_exception(interruption);
  }
  auto value = outcome.get();
  if (showsProgress) progress(1.0);
  return value;
}

}  // namespace zeli::python
