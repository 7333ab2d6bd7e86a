// Saving a file so that an earlier one of that name survives any failure.
#pragma once

#include <string>

#include "zeli/base/outcome.h"

namespace zeli {

// Writes `content` to a temporary file beside `path` (a UTF-8 name) and puts it in the place of
// `path` once it is complete, closed and on the disk, so an earlier report survives any failure.
// Fails with a kSaveFile FileError giving the system's reason; on Windows, a file that another
// program holds open gets a reason that says so.
Status SaveFileReplacing(const std::string& path, const std::string& content);

}  // namespace zeli
