/*
 * Turns UTF-8 file names into filesystem paths and asks the system about the files behind them:
 * their full path, whether a regular file is there, and whether two names lead to one file. Names
 * go through PathFromUtf8 first, except in the POSIX IdentityOf, which hands its bytes straight to
 * stat. A failed system call shows up as the unchanged name, false or nullopt, without its error
 * code.
 */
#include "zeli/base/file_path.h"

#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <string>
#else
#include <sys/stat.h>
#endif

namespace zeli {

#ifdef _WIN32

namespace {

// The UTF-16 text of `name` read in `codePage`; false when `flags` refuse its bytes.
bool Widen(std::string_view name, UINT codePage, DWORD flags, std::wstring& wide) {
  wide.clear();
  // MultiByteToWideChar fails on a length of zero, so an empty name is answered before the call.
  if (name.empty()) return true;
  const int size = static_cast<int>(name.size());
  const int length = ::MultiByteToWideChar(codePage, flags, name.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  return ::MultiByteToWideChar(codePage, flags, name.data(), size, wide.data(), length) == length;
}

}  // namespace

std::filesystem::path PathFromUtf8(std::string_view name) {
  std::wstring wide;
  // Bytes that aren't valid UTF-8 are read again in the system's ANSI code page: a lone E9 is
  // refused at first, then becomes "é" under code page 1252.
  if (!Widen(name, CP_UTF8, MB_ERR_INVALID_CHARS, wide)) Widen(name, CP_ACP, 0, wide);
  return std::filesystem::path(wide);
}

#else

std::filesystem::path PathFromUtf8(std::string_view name) { return std::filesystem::path(name); }

#endif

#ifdef _WIN32

// Windows' own rules: the C++ library takes "\\server\share" for a path on the current drive and
// would put its letter in front; "\\?\" paths and drive-relative "C:x" are kept as Windows reads them.
std::string FullPathText(const std::string& name) {
  const std::wstring wide = PathFromUtf8(name).wstring();
  if (wide.empty()) return name;
  std::wstring full(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (needed == 0) return name;
    // On success the count leaves out the terminator; when the buffer is too small it includes it.
    // A path of 300 characters first gives 301, and the second attempt then fits and gives 300.
    if (needed < full.size()) {
      full.resize(needed);
      const std::u8string text = std::filesystem::path(full).u8string();
      return std::string(text.begin(), text.end());
    }
    full.resize(needed);
  }
  return name;
}

#else

std::string FullPathText(const std::string& name) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(PathFromUtf8(name), error);
  if (error) return name;
  // Normalized by text alone, without following links: "/x/a/../b" becomes "/x/b".
  const std::u8string text = full.lexically_normal().u8string();
  return std::string(text.begin(), text.end());
}

#endif

bool IsExistingFile(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(PathFromUtf8(name), error);
}

bool IsSameFile(const std::string& pathA, const std::string& pathB) {
  std::error_code error;
  // A name with no file behind it sets the error, which counts as not the same.
  const bool same = std::filesystem::equivalent(PathFromUtf8(pathA), PathFromUtf8(pathB), error);
  return same && !error;
}

#ifdef _WIN32
namespace {

std::optional<FileIdentity> IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (file == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(file, &information)) return std::nullopt;
  // The high half is widened before the shift, since a 32-bit value can't be shifted by 32: high 1
  // and low 5 give 0x100000005.
  return FileIdentity{information.dwVolumeSerialNumber,
                      (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace

// The backup flag lets a directory be opened too, so it has an identity as well.
std::optional<FileIdentity> IdentityOf(const std::string& name) {
  // No access asked for: a file that another program holds open is still looked at.
  const HANDLE file = ::CreateFileW(PathFromUtf8(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileIdentity> identity = IdentityOfHandle(file);
  ::CloseHandle(file);
  return identity;
}

std::optional<FileIdentity> IdentityOfOpenFile(int descriptor) {
  // A bad descriptor gives -1, which is INVALID_HANDLE_VALUE and ends as nullopt. The handle still
  // belongs to the descriptor and isn't closed here.
  return IdentityOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)));
}
#else
namespace {

FileIdentity IdentityOfStatus(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  struct stat status {};
  // stat follows symbolic links, so a link has the identity of its target.
  if (::stat(name.c_str(), &status) != 0) return std::nullopt;
  return IdentityOfStatus(status);
}

std::optional<FileIdentity> IdentityOfOpenFile(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  return IdentityOfStatus(status);
}
#endif

}  // namespace zeli
