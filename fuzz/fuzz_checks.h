// What must hold for any bytes at all: the checks that the fuzzers run on every input they make,
// and that the unit tests replay on every input kept in fuzz/corpus/.
//
// Each check returns an empty string when every invariant holds, else a description of the
// first one broken. An input starts with a few bytes that choose the counts (see each check),
// chosen so that printable digits read naturally: "51" means 5 compounds and 1 descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeli::fuzz {

// Byte 0 gives the number of compounds (1 … 16), byte 1 the number of descriptors (0 … 7), the
// rest is the data set file. Checks the reader's verdict and message, that reading in small blocks
// gives the same verdict, message and table, that a CRLF copy and a copy with a final line break
// read the same, and that a read error is never taken for the end of the file.
std::string CheckReader(const uint8_t* data, size_t size);

// The bytes are typed at the prompts: every word goes through the count and threshold checks,
// which must accept exactly the numbers written as the dialogue reads them.
std::string CheckAnswers(const uint8_t* data, size_t size);

// Byte 0 gives the number of compounds (1 … 64), byte 1 the number of descriptors (0 … 7), byte 2
// the activity threshold ('6' is 6), the rest is the data set file; with the top bit of byte 0 set
// the compounds stand three times (see the check). Runs every stage from the reader to the report
// text and compares each stored value with a plain step-by-step computation.
std::string CheckWholeRun(const uint8_t* data, size_t size);

// For the fuzzer entry points: prints a broken invariant and aborts, so that libFuzzer keeps
// the input as a crash.
int AbortOnProblem(const std::string& problem);

}  // namespace zeli::fuzz
