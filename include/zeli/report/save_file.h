// Saving a file so that an earlier one of that name survives any failure.
#pragma once

#include <span>
#include <string>

#include "zeli/base/file_path.h"
#include "zeli/base/outcome.h"

namespace zeli {

// Writes `content` to a temporary file beside `path` (a UTF-8 name) and puts it in the place of
// `path` once it is complete, closed and on the disk, so an earlier report survives any failure.
// Fails with a kSaveFile FileError giving the system's reason; on Windows, a file that another
// program holds open gets a reason that says so. A link at `path` is followed as the kernel's
// rule for links in shared folders (/tmp) would follow it, and refused otherwise.
// `filesRead` are the data sets read: a report whose name names one of them when it is put in
// place (a link aimed at it meanwhile, say) is refused with a kSaveOverDataSet FileError, and the
// data set is kept.
Status SaveFileReplacing(const std::string& path, const std::string& content,
                         std::span<const FileIdentity> filesRead = {});

}  // namespace zeli
