// A warning about a data set or a result: one sentence for a person, without any front's option
// names, and the settings that would change it, which each front words as its own controls.
#pragma once

#include <string>
#include <vector>

#include "zeli/dataset/reading_options.h"

namespace zeli {

struct Finding {
  std::string text;
  std::vector<Remedy> remedies;
};

}  // namespace zeli
