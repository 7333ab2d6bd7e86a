// libFuzzer entry point for a whole run, from the data set's bytes to the report text; the checks are in fuzz_checks.cpp.
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zeli::fuzz::AbortOnProblem(zeli::fuzz::CheckWholeRun(data, size));
}
