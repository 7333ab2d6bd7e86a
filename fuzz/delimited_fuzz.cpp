// libFuzzer entry point for the delimited reader; the check is in delimited_checks.cpp.
#include "delimited_checks.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zeli::fuzz::AbortOnProblem(zeli::fuzz::CheckDelimited(data, size));
}
