// Everything a reading by the flexible reader tells, as text, so that two readings compare whole.
#pragma once

#include <string>

#include "zeli/delimited/delimited_reader.h"

namespace zeli::testing {

std::string Describe(const DelimitedReadOutcome& outcome);

}  // namespace zeli::testing
