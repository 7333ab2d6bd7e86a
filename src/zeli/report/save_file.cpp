// Saving a file atomically: the new content goes to a temporary file beside the target and takes
// its place only once it is complete, closed and on the disk, with the platform's own calls.
#include "zeli/report/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <span>

#include "zeli/base/file_path.h"
#include "zeli/base/visible_text.h"
#ifndef _WIN32
#include "zeli/report/interrupt_cleanup.h"
#endif

namespace zeli {

namespace {

// The report's full path, so that the message names the folder that refused it. Nothing is
// replaced until the new report is whole, so a report standing there now stood there before the
// attempt: only then is it said to be left as it was.
FileError SystemReason(const std::string& what, const std::string& path, int error) {
  std::string reason = std::strerror(error);
  if (IsExistingFile(path)) reason += " (the earlier report of that name is left as it was)";
  return {FileErrorKind::kSaveFile, FullPathText(path), what, std::move(reason)};
}

// A name no report can have. The system's reason for an empty one would be about a missing file;
// it would take a name with a NUL as cut there, another file than the one named.
std::optional<FileError> UnusableName(const std::string& path) {
  if (path.empty()) return FileError{FileErrorKind::kSaveFile, "", "write", "the name is empty; give the report a file name"};
  if (path.find('\0') != std::string::npos) {
    return FileError{FileErrorKind::kSaveFile, path, "write", "the name holds a NUL byte, which no file name can hold"};
  }
  return std::nullopt;
}

// Whether `target` is one of the data sets read (however it is named now), so that the report
// would take the data's place: the data set is kept, and the front says so in its own words.
std::optional<FileError> OverFileRead(const std::string& target, const std::string& shownPath,
                                      std::span<const FileIdentity> filesRead) {
  if (filesRead.empty()) return std::nullopt;
  const std::optional<FileIdentity> there = IdentityOf(target);
  if (!there || std::find(filesRead.begin(), filesRead.end(), *there) == filesRead.end()) return std::nullopt;
  return FileError{FileErrorKind::kSaveOverDataSet, FullPathText(shownPath), "replace",
                   "it names the data set that was read; the data set is kept and no report was written"};
}

#ifndef _WIN32
// The report goes only where a file of ours can stand: a name that is not a regular file (a
// device, a pipe, a folder) is the user's, and writing it would harm it.
FileError NotAFileReason(const std::string& path, const std::string& kind) {
  return {FileErrorKind::kSaveFile, FullPathText(path), "write",
          "it is " + kind + ", not a regular file; give the name of a file (it is left as it was)"};
}
#endif

bool WriteAll(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
#ifdef _WIN32
    const int written = ::_write(fd, p, static_cast<unsigned>(std::min<size_t>(left, 1u << 30)));
#else
    const ssize_t written = ::write(fd, p, left);
#endif
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

#ifdef _WIN32

// A new file beside `path` that no other program has open, as a descriptor; sets `temporary`
// to its name. -1 with errno set on failure.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".";
    for (int k = 0; k < 6; ++k) temporary += kLetters[random() % (sizeof kLetters - 1)];
    int fd = -1;
    const errno_t error = ::_wsopen_s(&fd, PathFromUtf8(temporary).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                                      _SH_DENYRW, _S_IREAD | _S_IWRITE);
    if (error == 0) return fd;
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

// Whether another program holds `path` open and would not let it be replaced, as a spreadsheet
// does with a file it shows.
bool HeldOpenElsewhere(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    ::CloseHandle(file);
    return false;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Puts the complete temporary file in the place of `path`. rename() would refuse a name that
// exists; the write-through flag returns only once the move is on the disk.
Status ReplaceWith(const std::string& temporary, const std::string& path) {
  const std::wstring target = PathFromUtf8(path).wstring();
  if (::MoveFileExW(PathFromUtf8(temporary).c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Done{};
  }
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return SystemReason("replace", path, EISDIR);
  }
  if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) &&
      HeldOpenElsewhere(target)) {
    return FileError{FileErrorKind::kSaveFile, FullPathText(path), "replace",
                   "another program has it open (a spreadsheet, perhaps). Close it there and run zeli again; "
                   "the earlier report is left as it was."};
  }
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return SystemReason("replace", path, ENOENT);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return SystemReason("replace", path, ENOSPC);
    case ERROR_WRITE_PROTECT:
      return SystemReason("replace", path, EROFS);
    default:
      return SystemReason("replace", path, EACCES);
  }
}

int CloseFile(int fd) { return ::_close(fd); }
int FlushToDisk(int fd) { return ::_commit(fd); }
void RemoveFile(const std::string& path) { ::_wunlink(PathFromUtf8(path).c_str()); }

#else

// What stands at a report's name before it is written.
struct Target {
  std::string path;     // where the report goes: the name given, or the file a link names
  bool exists = false;
  mode_t mode = 0;      // the permission bits of the earlier report, kept for the new one
  uid_t owner = 0;
  gid_t group = 0;
};

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link to nothing";
  return "not a regular file";
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string UserName(uid_t user) {
  std::string buffer(16384, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return std::string(found->pw_name) + " (uid " + std::to_string(user) + ")";
  }
  return "uid " + std::to_string(user);
}

// The kernel's rule for links in a sticky folder that anyone may write to (/tmp): such a link is
// followed only when the user or the folder's owner owns it. Another user's link there could aim
// the report at any file the user may write, root's included. Every link on the way is checked.
std::optional<FileError> ForeignLinkOnTheWay(const std::string& path) {
  std::string link = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat own {};
    if (::lstat(link.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return std::nullopt;
    const std::string folder = FolderOf(link);
    struct stat place {};
    if (::stat(folder.c_str(), &place) != 0) return std::nullopt;
    const bool shared = (place.st_mode & S_ISVTX) != 0 && (place.st_mode & S_IWOTH) != 0;
    if (shared && own.st_uid != ::geteuid() && own.st_uid != place.st_uid) {
      return FileError{FileErrorKind::kSaveFile, FullPathText(path), "write",
                       "the symbolic link " + QuotePath(FullPathText(link), 256) + " belongs to " +
                           UserName(own.st_uid) +
                           ", in a folder anyone may write to; such a link is followed only when it is yours or "
                           "the folder owner's. Give the report another name (the link is left as it was)"};
    }
    std::string next(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), next.data(), next.size());
    if (length < 0) return std::nullopt;
    next.resize(static_cast<size_t>(length));
    link = next.starts_with('/') ? next : folder + "/" + next;
  }
  return std::nullopt;
}

// Looks at `path`: a new name, a regular file, or a link to a regular file (written in the place
// of the file it names, so the link stays). Anything else is refused.
Status Inspect(const std::string& path, Target& target) {
  target = Target{path};
  struct stat own {};
  if (::lstat(path.c_str(), &own) != 0) {
    if (errno == ENOENT) return Done{};  // a new name; a missing folder is told at the create
    return SystemReason("write", path, errno);
  }
  struct stat named = own;
  if (S_ISLNK(own.st_mode)) {
    if (std::optional<FileError> foreign = ForeignLinkOnTheWay(path)) return *foreign;
    if (::stat(path.c_str(), &named) != 0) {
      return errno == ENOENT ? NotAFileReason(path, "a symbolic link to nothing") : SystemReason("write", path, errno);
    }
    if (S_ISREG(named.st_mode)) {
      char* resolved = ::realpath(path.c_str(), nullptr);
      if (resolved == nullptr) return SystemReason("write", path, errno);
      target.path = resolved;
      std::free(resolved);
    }
  }
  if (!S_ISREG(named.st_mode)) {
    const std::string kind = S_ISLNK(own.st_mode) ? std::string("a symbolic link to ") + KindOf(named.st_mode)
                                                  : std::string(KindOf(named.st_mode));
    return NotAFileReason(path, kind);
  }
  target.exists = true;
  target.mode = named.st_mode & 07777;
  target.owner = named.st_uid;
  target.group = named.st_gid;
  return Done{};
}

// What the name stands for as the report is put in place: a link may have been aimed elsewhere
// while the report was written, at a data set even. Checked last, before the one call that
// replaces.
Status InspectForPublishing(const std::string& path, std::span<const FileIdentity> filesRead, Target& target) {
  if (Status inspected = Inspect(path, target); !inspected) return inspected;
  if (std::optional<FileError> over = OverFileRead(target.path, path, filesRead)) return *over;
  return Done{};
}

// The tests' build (ZELI_WRITE_SEAMS) can slow the write down, to interrupt it midway, and turn
// the unnamed temporary off, to try the named one; nothing else reads these variables.
#ifdef ZELI_WRITE_SEAMS
void DelayForTests() {
  // The file ZELI_TEST_WRITE_WAITING names is made as the wait starts: a test interrupts the write
  // once it sees that file, however busy the machine, rather than after a guessed time.
  if (const char* waiting = std::getenv("ZELI_TEST_WRITE_WAITING")) {
    const int fd = ::open(waiting, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  if (const char* delay = std::getenv("ZELI_TEST_WRITE_DELAY_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
  }
}
bool UnnamedTemporaryAllowed() { return std::getenv("ZELI_TEST_NO_UNNAMED_TEMPORARY") == nullptr; }
#else
void DelayForTests() {}
bool UnnamedTemporaryAllowed() { return true; }
#endif

// Where the system shows a process's open files by name: an unnamed file gets its name through
// it. A private mount namespace or a bare container may have no /proc.
constexpr const char* kDescriptorFolder = "/proc/self/fd/";

// A file in `folder` with no name at all (Linux's O_TMPFILE): an interruption can't leave it
// behind. -1 where the system or the file system has none, or where it could not be named later.
int CreateUnnamedIn(const std::string& folder) {
#ifdef O_TMPFILE
  if (UnnamedTemporaryAllowed() && ::access(kDescriptorFolder, X_OK) == 0) {
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  }
#else
  (void)folder;
#endif
  errno = EOPNOTSUPP;
  return -1;
}

// `path` and a dot, cut so that six more characters still make a name the folder takes: a
// report's name may be as long as the file system allows.
std::string TemporaryStem(const std::string& path) {
  const std::string folder = FolderOf(path);
  const size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t nameBytes = longest > 8 ? static_cast<size_t>(longest) : 255;
  const std::string name = path.substr(nameStart);
  return path.substr(0, nameStart) + name.substr(0, std::min(name.size(), nameBytes - 7)) + ".";
}

// A new private file beside `path`, named path.XXXXXX.
int CreateNamedBeside(const std::string& path, std::string& temporary) {
  temporary = TemporaryStem(path) + "XXXXXX";
  return ::mkstemp(temporary.data());
}

// The new report's permissions: the earlier report's, else an ordinary file's (0666 less the umask).
void SetPermissions(int fd, const Target& target) {
  if (target.exists) {
    // Root writing another user's report gives it back to that user; others can't, and needn't.
    const int ownerKept = ::fchown(fd, target.owner, target.group);
    (void)ownerKept;
    ::fchmod(fd, target.mode);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
}

Status WriteAndFlush(int fd, const std::string& path, const std::string& content) {
  // In two halves, so that a test can stop a write in its middle; views, as a report may be large.
  const std::string_view whole = content;
  const size_t half = whole.size() / 2;
  int error = 0;
  if (!WriteAll(fd, whole.substr(0, half))) {
    error = errno;
  } else {
    DelayForTests();
    if (!WriteAll(fd, whole.substr(half))) {
      error = errno;
    } else if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
      error = errno;
    }
  }
  if (error != 0) return SystemReason("write", path, error);
  return Done{};
}

// An unnamed file becomes visible under a fresh name beside the target, then takes the target's
// place by rename; a new name is linked at once. The fresh name lives for two system calls,
// removed by an interruption meanwhile.
Status PublishUnnamed(int fd, const Target& target, const std::string& shownPath) {
  const std::string descriptorPath = kDescriptorFolder + std::to_string(fd);
  if (!target.exists &&
      ::linkat(AT_FDCWD, descriptorPath.c_str(), AT_FDCWD, target.path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return Done{};
  }
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  const std::string stem = TemporaryStem(target.path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = stem;
    for (int k = 0; k < 6; ++k) temporary += kLetters[random() % (sizeof kLetters - 1)];
    const RemovedOnInterrupt guard(temporary);
    if (::linkat(AT_FDCWD, descriptorPath.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return SystemReason("replace", shownPath, errno);
    }
    if (::rename(temporary.c_str(), target.path.c_str()) != 0) {
      const int error = errno;
      ::unlink(temporary.c_str());
      return SystemReason("replace", shownPath, error);
    }
    return Done{};
  }
  return SystemReason("replace", shownPath, EEXIST);
}

Status SaveThroughUnnamed(int fd, const Target& first, const std::string& path, const std::string& content,
                          std::span<const FileIdentity> filesRead) {
  SetPermissions(fd, first);
  Status saved = WriteAndFlush(fd, path, content);
  Target target;
  if (saved) saved = InspectForPublishing(path, filesRead, target);
  if (saved) saved = PublishUnnamed(fd, target, path);
  if (::close(fd) != 0 && saved) saved = SystemReason("write", path, errno);
  return saved;
}

Status SaveThroughNamed(const Target& first, const std::string& path, const std::string& content,
                        std::span<const FileIdentity> filesRead) {
  std::string temporary;
  const int fd = CreateNamedBeside(first.path, temporary);
  if (fd < 0) return SystemReason("create", path, errno);
  const RemovedOnInterrupt guard(temporary);
  SetPermissions(fd, first);
  Status saved = WriteAndFlush(fd, path, content);
  if (::close(fd) != 0 && saved) saved = SystemReason("write", path, errno);
  Target target;
  if (saved) saved = InspectForPublishing(path, filesRead, target);
  if (saved && ::rename(temporary.c_str(), target.path.c_str()) != 0) {
    saved = SystemReason("replace", path, errno);
  }
  if (!saved) ::unlink(temporary.c_str());
  return saved;
}

#endif

}  // namespace

#ifdef _WIN32
Status SaveFileReplacing(const std::string& path, const std::string& content, std::span<const FileIdentity> filesRead) {
  if (std::optional<FileError> unusable = UnusableName(path)) return *unusable;
  if (std::optional<FileError> over = OverFileRead(path, path, filesRead)) return *over;
  std::string temporary;
  const int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) return SystemReason("create", path, errno);
  int error = 0;
  if (!WriteAll(fd, content)) {
    error = errno;
  } else if (FlushToDisk(fd) != 0 && errno != EINVAL && errno != EROFS) {
    error = errno;
  }
  if (CloseFile(fd) != 0 && error == 0) error = errno;
  Status saved = error != 0 ? Status(SystemReason("write", path, error)) : Status(Done{});
  if (saved) {
    if (std::optional<FileError> over = OverFileRead(path, path, filesRead)) saved = *over;
  }
  if (saved) saved = ReplaceWith(temporary, path);
  if (!saved) RemoveFile(temporary);
  return saved;
}
#else
Status SaveFileReplacing(const std::string& path, const std::string& content, std::span<const FileIdentity> filesRead) {
  if (std::optional<FileError> unusable = UnusableName(path)) return *unusable;
  Target target;
  if (Status inspected = InspectForPublishing(path, filesRead, target); !inspected) return inspected;
  const int fd = CreateUnnamedIn(FolderOf(target.path));
  if (fd >= 0) return SaveThroughUnnamed(fd, target, path, content, filesRead);
  // No unnamed files here (an older kernel, a file system without them, no /proc): a named temporary.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return SystemReason("create", path, errno);
  return SaveThroughNamed(target, path, content, filesRead);
}
#endif

}  // namespace zeli
