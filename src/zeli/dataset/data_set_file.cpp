#include "zeli/dataset/data_set_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "zeli/base/file_path.h"

namespace zeli {

Status OpenDataSetFile(const std::string& fileName, std::ifstream& input) {
  const auto refused = [&](std::string reason) {
    return FileError{FileErrorKind::kOpenDataSet, fileName, "open", std::move(reason)};
  };
  const std::filesystem::path path = PathFromUtf8(fileName);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return refused(std::strerror(error.value()));
  if (std::filesystem::is_directory(status)) return refused("it is a folder, not a file");
  if (!std::filesystem::is_regular_file(status)) return refused("it is not a regular file");
  input.open(path, std::ios::binary);
  if (!input.is_open()) return refused(std::strerror(errno));
  return Done{};
}

}  // namespace zeli
