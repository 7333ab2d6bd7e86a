// What the dialogue and a run on a dropped file do alike: ask until an answer is accepted, and
// gather the warnings of a run.
#pragma once

#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "zeli/zeli.h"

namespace zeli {

// Writes `prompt` and reads one word until `parse` accepts it. A refused answer gets one line
// on standard error, the rest of its input line is dropped and the prompt is written again.
// Returns false when standard input ends first.
template <typename Value, typename Parse>
bool AskUntilAccepted(const char* prompt, Parse parse, Value& value) {
  for (;;) {
    std::cout << prompt << std::flush;
    std::string word;
    if (!(std::cin >> word)) return false;
    const std::string refusal = parse(word, value);
    if (refusal.empty()) return true;
    std::cout << std::flush;
    std::cerr << refusal << std::endl;
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
}

// The threshold prompt, as the dialogue writes it.
inline constexpr const char* kThresholdPrompt =
    " Enter the activity threshold value (p[Activity] & should be greater than zero):";

// What the run's numbers may hide: what the file looked like, compound numbers that single
// precision can't tell apart, an empty or tiny class, activities that look like ids.
std::vector<std::string> RunWarnings(const Analysis& analysis, float activityThreshold);

}  // namespace zeli
