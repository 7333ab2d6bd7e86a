#include "zeli/report/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>


namespace zeli {

void AppendFixed4(std::string& out, double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  out.append(buffer, result.ptr);
}

std::string Fixed4(double value) {
  std::string text;
  AppendFixed4(text, value);
  return text;
}

namespace {

// A report line of a compound is about a hundred bytes.
constexpr uint64_t kReportBytesPerCompound = 128;
constexpr uint64_t kReportFixedBytes = 256;

// Before the first data row the report's numbers are in general notation with six
// significant digits ("%g"); a report without rows shows its counts that way.
void AppendGeneral6(std::string& out, double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  out.append(buffer, result.ptr);
}

std::string SystemReason(const std::string& what, const std::string& path, int error) {
  return "zeli: can't " + what + " the report \"" + path + "\": " + std::strerror(error) +
         " (an earlier report of that name is left as it was)";
}

bool WriteAll(int fd, const std::string& content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, p, left);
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

std::string FormatReport(const CompoundTable& table, const Result& result) {
  const int64_t compoundCount = table.CompoundCount();
  const DistanceProfile& profile = result.profile;
  const std::vector<char>& labels = result.classes.labels;
  const std::vector<int32_t>& neighbours = result.pairing.neighbour;
  std::string out;
  out.reserve(ReportBytes(compoundCount));
  out += "CompNo,Euclidean_Distance,Mean_Distance,Norm_MeanDistance,Activity,Class,First_Nearest_Neighbour,\n";
  for (int64_t i = 0; i < compoundCount; ++i) {
    for (const float value : {table.CompoundNumber(i), profile.distanceSum[i], profile.meanDistance[i],
                              profile.normMeanDistance[i], table.Activity(i)}) {
      AppendFixed4(out, value);
      out += ',';
    }
    out += labels[i];
    out += ',';
    AppendFixed4(out, table.CompoundNumber(neighbours[i]));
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

std::string SaveFileReplacing(const std::string& path, const std::string& content) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return SystemReason("create", path, errno);
  // mkstemp makes the file private (0600); a report is an ordinary file like any other.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  int error = 0;
  std::string what;
  if (!WriteAll(fd, content)) {
    error = errno;
    what = "write";
  } else if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    error = errno;
    what = "write";
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
    what = "write";
  }
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    what = "replace";
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return SystemReason(what, path, error);
  }
  return {};
}

std::string WriteReport(const CompoundTable& table, const Result& result) {
  return SaveFileReplacing(kReportFileName, FormatReport(table, result));
}

}  // namespace zeli
