// The threshold that parts the classes, as a front takes it from a person or a script.
#pragma once

#include <string>
#include <string_view>

#include "zeli/base/outcome.h"

namespace zeli {

// A threshold as a front takes it: the whole text one number, '.' as the decimal mark. Either
// the value, or what is wrong, to follow the text as the front shows it: "is not a number: ...".
using ThresholdReading = Outcome<float, std::string>;
ThresholdReading ReadThreshold(std::string_view text);

}  // namespace zeli
