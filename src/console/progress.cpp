/*
 * Turns each reported fraction into a one-line bar redrawn in place, with the time left
 * extrapolated from the pace so far. The callback and its copies share one BarState, whose clock
 * starts when TerminalProgressBar is called, so create it just before the stage. Report then
 * decides whether to stay silent, draw or wipe.
 */
#include "console/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace zeli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFirstLookSeconds = 0.5;    // no bar for a stage that is over before this
constexpr double kWorthShowingSeconds = 1.0;  // nor for one expected to take less than this
constexpr double kRedrawSeconds = 0.2;
constexpr int kBarWidth = 30;

struct BarState {
  Clock::time_point start = Clock::now();
  Clock::time_point lastDrawn{};
  bool shown = false;
  bool finished = false;
};

std::string TimeLeftText(double seconds) {
  // Rounds to the nearest second first, so 59.6 reads "about 1 min 0 s", not 60 s.
  const long whole = static_cast<long>(seconds + 0.5);
  if (whole < 1) return "under a second";
  if (whole >= 3600) {
    return "about " + std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
  }
  if (whole >= 60) return "about " + std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return "about " + std::to_string(whole) + " s";
}

void Draw(double fraction, double secondsLeft) {
  const int filled = static_cast<int>(fraction * kBarWidth);
  std::string line = "\r  Distances [";
  line.append(static_cast<size_t>(filled), '#');
  // A fraction above 1 would make this count negative and wrap as size_t; Report returns before
  // drawing at 1.0.
  line.append(static_cast<size_t>(kBarWidth - filled), '.');
  line += "] " + std::to_string(static_cast<int>(fraction * 100.0)) + "%  ";
  line += TimeLeftText(secondsLeft) + " left   ";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void Wipe() {
  std::string line = "\r";
  line.append(80, ' ');
  line += '\r';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void Report(BarState& state, double fraction) {
  if (state.finished) return;
  const Clock::time_point now = Clock::now();
  const double elapsed = std::chrono::duration<double>(now - state.start).count();
  if (fraction >= 1.0) {
    if (state.shown) Wipe();
    // Later calls do nothing, so a finished bar can't reappear.
    state.finished = true;
    return;
  }
  if (!state.shown) {
    if (elapsed < kFirstLookSeconds || fraction <= 0.0) return;
    // Estimates the whole stage: 0.6 s at fraction 0.75 gives 0.8 s, so no bar yet.
    if (elapsed / fraction < kWorthShowingSeconds) return;
    state.shown = true;
  } else if (std::chrono::duration<double>(now - state.lastDrawn).count() < kRedrawSeconds) {
    return;
  }
  state.lastDrawn = now;
  // With 2 s elapsed at 0.25, 2 * 0.75 / 0.25 leaves 6 s.
  Draw(fraction, elapsed * (1.0 - fraction) / fraction);
}

}  // namespace

ProgressCallback TerminalProgressBar() {
  if (!::isatty(STDERR_FILENO)) return {};
  auto state = std::make_shared<BarState>();
  return [state](double fraction) { Report(*state, fraction); };
}

}  // namespace zeli
