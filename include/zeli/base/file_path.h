// File names as zeli takes them, UTF-8 text, as paths of the system the program runs on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zeli {

// The path of the file named `name`. On Windows the name is taken as UTF-8 (as zeli reads names
// from the command line and the console) and becomes UTF-16 for the wide-character API, so that
// names in any language open; bytes that are not UTF-8 are read in the system's ANSI code page,
// as an older editor would have saved them. Elsewhere the name's bytes are the path.
std::filesystem::path PathFromUtf8(std::string_view name);

// `name` (UTF-8) as a full path from the root, in UTF-8 and the system's own separators: where a
// message tells the user to look. The name as it is when the working folder can't be found.
std::string FullPathText(const std::string& name);

// True when a regular file stands at `name` (UTF-8).
bool IsExistingFile(const std::string& name);

// True when both names (UTF-8, as PathFromUtf8 takes them) are of one file on the disk, however
// spelled: "./x.csv" and "x.csv", a symbolic or a hard link, another case where the system
// ignores case. False when either does not exist or can't be looked at, so that a file about
// to be written is never taken for one that is read.
bool IsSameFile(const std::string& pathA, const std::string& pathB);

// One file on the disk whatever its names: its device and inode (on Windows, the volume's serial
// number and the file's index). A report is checked against the data sets read by this.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `name` (UTF-8) names, links followed; none when nothing can be looked at there.
std::optional<FileIdentity> IdentityOf(const std::string& name);

// The identity of the file open as the C runtime's descriptor `descriptor`.
std::optional<FileIdentity> IdentityOfOpenFile(int descriptor);

}  // namespace zeli
