#include "zeli/dataset/data_set_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "zeli/base/file_path.h"

namespace zeli {

namespace {

#ifdef __GLIBCXX__
// libstdc++ keeps the open file in the buffer's protected _M_file; a derived type may name it.
struct BufferDescriptor : std::filebuf {
  static int Of(std::filebuf& buffer) { return (buffer.*&BufferDescriptor::_M_file).fd(); }
};
#endif

// The identity of the file `input` has open; where the library can't tell its descriptor, the
// file its name names just after the opening.
std::optional<FileIdentity> IdentityOfOpen(std::ifstream& input, const std::string& fileName) {
#ifdef __GLIBCXX__
  (void)fileName;
  return IdentityOfOpenFile(BufferDescriptor::Of(*input.rdbuf()));
#else
  (void)input;
  return IdentityOf(fileName);
#endif
}

}  // namespace

Outcome<FileIdentity> OpenDataSetFile(const std::string& fileName, std::ifstream& input) {
  const auto refused = [&](std::string reason) {
    return FileError{FileErrorKind::kOpenDataSet, fileName, "open", std::move(reason)};
  };
  // The system would open the name cut at the NUL: another file than the one named.
  if (fileName.find('\0') != std::string::npos) return refused("the name holds a NUL byte, which no file name can hold");
  const std::filesystem::path path = PathFromUtf8(fileName);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return refused(std::strerror(error.value()));
  if (std::filesystem::is_directory(status)) return refused("it is a folder, not a file");
  if (!std::filesystem::is_regular_file(status)) return refused("it is not a regular file");
  input.open(path, std::ios::binary);
  if (!input.is_open()) return refused(std::strerror(errno));
  const std::optional<FileIdentity> identity = IdentityOfOpen(input, fileName);
  if (!identity) return refused(std::strerror(errno));
  return *identity;
}

}  // namespace zeli
