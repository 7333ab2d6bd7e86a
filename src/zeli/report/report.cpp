#include "zeli/report/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

// {fmt} as headers alone, whatever builds this file: no library to link on any platform.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

#include "zeli/dataset/file_path.h"
#include "zeli/report/report_internal.h"

namespace zeli {

// {fmt} rounds the exact binary value correctly, as printf does ("nan", "-nan", "inf" included),
// and the same on every platform.
void AppendFixed4(std::string& out, double value) { fmt::format_to(std::back_inserter(out), "{:.4f}", value); }

void AppendGeneral6(std::string& out, double value) { fmt::format_to(std::back_inserter(out), "{:.6g}", value); }

void AppendWhole(std::string& out, double value) { fmt::format_to(std::back_inserter(out), "{:.0f}", value); }

std::string Fixed4(double value) {
  std::string text;
  AppendFixed4(text, value);
  return text;
}

namespace {

// A report line of a compound is about a hundred bytes.
constexpr uint64_t kReportBytesPerCompound = 128;
constexpr uint64_t kReportFixedBytes = 256;


std::string SystemReason(const std::string& what, const std::string& path, int error) {
  return "zeli: can't " + what + " the report \"" + path + "\": " + std::strerror(error) +
         " (an earlier report of that name is left as it was)";
}

bool WriteAll(int fd, const std::string& content) {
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

}  // namespace

uint64_t ReportBytes(int64_t compoundCount) {
  return static_cast<uint64_t>(compoundCount) * kReportBytesPerCompound + kReportFixedBytes;
}

namespace {

// The report's rows and summary for `compoundCount` compounds, each id written by
// `appendId(out, row)`: the one writer behind both reports, so that they differ in the ids alone.
template <typename AppendId>
std::string FormatReportRows(int64_t compoundCount, std::span<const float> activities, const Result& result,
                             AppendId appendId) {
  const DistanceProfile& profile = result.profile;
  const std::vector<char>& labels = result.classes.labels;
  const std::vector<int32_t>& neighbours = result.pairing.neighbour;
  std::string out;
  out.reserve(ReportBytes(compoundCount));
  out += "CompNo,Euclidean_Distance,Mean_Distance,Norm_MeanDistance,Activity,Class,First_Nearest_Neighbour,\n";
  for (int64_t i = 0; i < compoundCount; ++i) {
    appendId(out, i);
    out += ',';
    for (const float value : {profile.distanceSum[i], profile.meanDistance[i], profile.normMeanDistance[i],
                              activities[static_cast<size_t>(i)]}) {
      AppendFixed4(out, value);
      out += ',';
    }
    out += labels[i];
    out += ',';
    appendId(out, neighbours[i]);
    out += '\n';
  }
  // Fixed notation takes hold with the first data row and stays in force for the counts.
  const auto appendCount = compoundCount > 0 ? AppendFixed4 : AppendGeneral6;
  const Agreement& agreement = result.agreement;
  out += "\n\nTruePositives: ";
  appendCount(out, agreement.truePositives);
  out += "        TrueNegatives: ";
  appendCount(out, agreement.trueNegatives);
  out += "\n\nTotal Actives/Toxic (H): ";
  appendCount(out, result.classes.activeCount);
  out += "      Total Less_Actives/LessToxic (L): ";
  appendCount(out, result.classes.lessActiveCount);
  out += "\n\nZELventicity Index (ZELI): ";
  AppendFixed4(out, agreement.index);
  out += "\n(Threshold value ZELI: 0.65)\n";
  return out;
}

// One CSV field as RFC 4180 has it: quoted, with its quotes doubled, only when it holds the
// delimiter, a quote or a line break; otherwise as it is, so plain ids read as before.
void AppendCsvField(std::string& out, const std::string& field) {
  if (field.find_first_of(",\"\n\r") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// "nan" for a NaN of either sign: the sign of a NaN is not defined, and a table should not vary with it.
void AppendNumberOrNan(std::string& out, float value, void (*append)(std::string&, double)) {
  if (std::isnan(value)) {
    out += "nan";
  } else {
    append(out, value);
  }
}

}  // namespace

std::string FormatReport(const CompoundTable& table, const Result& result) {
  return FormatReportRows(table.CompoundCount(), table.Activities(), result,
                          [&](std::string& out, int64_t row) { AppendFixed4(out, table.CompoundNumber(row)); });
}

std::string FormatReportWithIds(std::span<const std::string> ids, std::span<const float> activities,
                                const Result& result) {
  const size_t n = ids.size();
  if (activities.size() != n || result.classes.labels.size() != n || result.pairing.neighbour.size() != n ||
      result.profile.distanceSum.size() != n || result.profile.meanDistance.size() != n ||
      result.profile.normMeanDistance.size() != n) {
    throw std::invalid_argument("FormatReportWithIds: " + std::to_string(n) +
                                " ids do not match the activities and the result");
  }
  return FormatReportRows(static_cast<int64_t>(n), activities, result, [&](std::string& out, int64_t row) {
    AppendCsvField(out, ids[static_cast<size_t>(row)]);
  });
}

std::string FormatSweepTable(std::span<const SweepRow> rows) {
  std::string out = "Threshold,Actives,LessActives,TruePositives,TrueNegatives,ZELI\n";
  out.reserve(out.size() + rows.size() * 48);
  for (const SweepRow& row : rows) {
    out += ShortestText(row.threshold);
    for (const float count : {row.activeCount, row.lessActiveCount, row.truePositives, row.trueNegatives}) {
      out += ',';
      AppendNumberOrNan(out, count, AppendWhole);  // whole floats, exact: no digits lost
    }
    out += ',';
    AppendNumberOrNan(out, row.index, AppendFixed4);
    out += '\n';
  }
  return out;
}

// Texts are compared as written: "nan" and "-nan" differ, two "nan" are the same id, and so are
// "-0.0000" with "-0.0000" but not with "0.0000". What the report shows is what can be confused.
int64_t CountSharedReportIds(std::span<const float> compoundNumbers) {
  std::vector<std::string> texts;
  texts.reserve(compoundNumbers.size());
  for (const float number : compoundNumbers) texts.push_back(Fixed4(number));
  std::sort(texts.begin(), texts.end());
  int64_t shared = 0;
  for (size_t first = 0; first < texts.size();) {
    size_t last = first + 1;
    while (last < texts.size() && texts[last] == texts[first]) ++last;
    if (last - first > 1) shared += static_cast<int64_t>(last - first);
    first = last;
  }
  return shared;
}

namespace {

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
// exists; the write-through flag returns only once the move is on the disk. Returns an empty
// string, or the message.
std::string ReplaceWith(const std::string& temporary, const std::string& path) {
  const std::wstring target = PathFromUtf8(path).wstring();
  if (::MoveFileExW(PathFromUtf8(temporary).c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return SystemReason("replace", path, EISDIR);
  }
  if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) &&
      HeldOpenElsewhere(target)) {
    return "zeli: can't replace the report \"" + path +
           "\": another program has it open (a spreadsheet, perhaps). Close it there and run zeli again; "
           "the earlier report is left as it was.";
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

int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fd;
  // mkstemp makes the file private (0600); a report is an ordinary file like any other.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return fd;
}

std::string ReplaceWith(const std::string& temporary, const std::string& path) {
  if (::rename(temporary.c_str(), path.c_str()) != 0) return SystemReason("replace", path, errno);
  return {};
}

int CloseFile(int fd) { return ::close(fd); }
int FlushToDisk(int fd) { return ::fsync(fd); }
void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

#endif

}  // namespace

std::string SaveFileReplacing(const std::string& path, const std::string& content) {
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
  std::string failure = error != 0 ? SystemReason("write", path, error) : ReplaceWith(temporary, path);
  if (!failure.empty()) RemoveFile(temporary);
  return failure;
}

std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
  if (lineEnd == "\n") return std::string(text);
  std::string out;
  out.reserve(text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) * lineEnd.size());
  for (const char c : text) {
    if (c == '\n') {
      out += lineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

std::string WriteReport(const CompoundTable& table, const Result& result) {
  return SaveFileReplacing(kReportFileName, WithLineEnds(FormatReport(table, result)));
}

}  // namespace zeli
