/*
 * Opens a data set as a binary stream, returning an empty string on success and otherwise the
 * reason.
 */
#include "console/data_set_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zeli {

std::string OpenDataSetFile(const std::string& fileName, std::ifstream& input) {
  struct stat status {};
  if (::stat(fileName.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "it is a folder, not a file";
  // Opening a named pipe, for one, could block until a writer appears.
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  input.open(fileName, std::ios::binary);
  if (!input.is_open()) return std::strerror(errno);
  return {};
}

}  // namespace zeli
