// libFuzzer entry point for the data set reader; the checks are in fuzz_checks.cpp.
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zeli::fuzz::AbortOnProblem(zeli::fuzz::CheckReader(data, size));
}
