// libFuzzer entry point for the checks of the answers typed at the prompts; the checks are in fuzz_checks.cpp.
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zeli::fuzz::AbortOnProblem(zeli::fuzz::CheckAnswers(data, size));
}
