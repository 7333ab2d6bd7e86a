// Distances beyond single precision, worded for a console: the command line ends its run with it,
// the dialogue warns with it.
#pragma once

#include <string>

#include "zeli/zeli.h"

namespace zeli {

// "the distances between compounds go beyond single precision (about 3.4e38), so ... : column 3
// "MolWt" (values up to 3.3e+38), ...; rescale them": the descriptors to rescale, by column and name.
std::string OverflowWords(const DistanceOverflow& overflow);

}  // namespace zeli
