/*
 * Turns what is typed at the prompts into checked values or refusal messages, and explains files
 * that could not be opened or written. A file name passes through ReadFileNameAnswer, then
 * WholeLineIfItNamesTheFile, and DataSetFileName settles the path to open; both readers depend on
 * where the stream was left. The count and threshold parsers change their output argument only
 * when they accept the word. CheckTablesFit weighs the total from RunBytes against a memory size
 * such as PhysicalMemoryBytes gives. Nothing is kept between calls.
 */
#include "dialogue/answers.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

// {fmt} as headers alone, whatever builds this file: no library to link on any platform.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "zeli/base/file_path.h"
#include "zeli/base/utf8.h"
#include "zeli/base/visible_text.h"
#include "zeli/zeli.h"

namespace zeli {

namespace {

constexpr size_t kShownWordBytes = 40;  // of a refused answer, in its message
constexpr size_t kShownPathBytes = 256;
constexpr std::string_view kExtension = ".csv";

// Only the name's side is lowered before comparing, so kExtension must itself stay in lower case;
// "data.CSV" matches.
bool EndsWithExtension(std::string_view name) {
  if (name.size() < kExtension.size()) return false;
  const std::string_view end = name.substr(name.size() - kExtension.size());
  return std::equal(end.begin(), end.end(), kExtension.begin(),
                    [](char a, char b) { return AsciiLower(a) == b; });
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole decimal number, all of the word, within [low, high].
std::string ParseWholeNumber(std::string_view word, int64_t low, int64_t high, const char* what,
                             int64_t& value) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  const bool negative = !word.empty() && word.front() == '-';
  const std::string_view digits = (negative || (!word.empty() && word.front() == '+')) ? word.substr(1) : word;
  // A lone sign leaves no digits and is refused here. So is "-x", which is reported as not a
  // number rather than as negative.
  if (!AllDigits(digits)) {
    return "zeli: " + QuoteVisible(word, kShownWordBytes) + " is not a whole number: the " + what +
           " must be written with the digits 0-9 only, from " + range + ".";
  }
  int64_t parsed = 0;
  // The sign is already off because from_chars takes no '+'. With digits alone left, the one
  // possible error is overflow.
  const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  // The sign is tested, not the value: "-5" has parsed as 5 and could pass the range check below,
  // and "-0" is refused too.
  if (negative) {
    return "zeli: " + QuoteVisible(word, kShownWordBytes) + " is negative: the " + what + " must be a whole number from " + range + ".";
  }
  // On overflow from_chars leaves parsed at 0, which lies within a range starting at 0, so the
  // error has to be checked as well as the bounds.
  if (error != std::errc() || parsed < low || parsed > high) {
    return "zeli: " + QuoteVisible(word, kShownWordBytes) + " is out of range: the " + what + " must be a whole number from " +
           range + ".";
  }
  value = parsed;
  return {};
}

}  // namespace

std::optional<FileNameAnswer> ReadFileNameAnswer(std::istream& in) {
  in >> std::ws;
  if (in.peek() != '"') {
    FileNameAnswer answer;
    // Extraction stops at the white space after the word, so the rest of the line stays in the
    // stream for WholeLineIfItNamesTheFile or the next prompt.
    if (!(in >> answer.name)) return std::nullopt;
    return answer;
  }
  in.get();
  FileNameAnswer answer;
  answer.quoted = true;
  // c is an int so that end of input stays distinct from every character. The closing quote or
  // line end is consumed but not stored.
  for (int c = in.get(); c != std::char_traits<char>::eof() && c != '"' && c != '\n'; c = in.get()) {
    answer.name += static_cast<char>(c);
  }
  // A line typed at a Windows console may keep its carriage return.
  if (!answer.name.empty() && answer.name.back() == '\r') answer.name.pop_back();
  // Reaching the end of input inside the quotes sets failbit, yet the name read so far is still an
  // answer. The end-of-file bit is kept, so later prompts see that input has ended.
  in.clear(in.rdstate() & ~std::ios::failbit);
  return answer;
}

FileNameAnswer WholeLineIfItNamesTheFile(std::istream& in, FileNameAnswer answer) {
  // This test must come before getline: with "data 100 5" and an existing data.csv, "100 5" has to
  // remain for the count prompts.
  if (answer.quoted || IsExistingFile(DataSetFileName(answer))) return answer;
  std::string rest;
  std::getline(in, rest);
  std::string whole = answer.name + rest;
  while (!whole.empty() && (whole.back() == '\r' || whole.back() == ' ' || whole.back() == '\t')) whole.pop_back();
  // Marked as quoted so that DataSetFileName takes "my data.csv" as it is, while "my data" still
  // gains the extension.
  const FileNameAnswer line{whole, true};
  // A line that is just the word is not retried as quoted. Otherwise "data.csv" typed alone would
  // open directly, instead of failing and getting the hint from ExtensionTypedHint.
  if (whole != answer.name && IsExistingFile(DataSetFileName(line))) return line;
  return answer;
}

namespace {

// The name's last part, after the folders.
std::string_view LastPart(std::string_view fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  std::string_view part = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  // A drive prefix without a slash is dropped too: "C:data.csv" gives "data.csv".
  if (part.size() >= 2 && part[1] == ':' && std::isalpha(static_cast<unsigned char>(part[0]))) part.remove_prefix(2);
  return part;
}

#ifdef _WIN32
// "CON", "aux.csv", "Lpt1.txt": a device's name, whatever follows its first dot.
std::string DeviceName(std::string_view part) {
  std::string stem(part.substr(0, part.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  // Exactly four characters with a digit from 1 to 9: "COM1" is a device, "COM0" and "COM10" are
  // not.
  const bool numbered = stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
                        stem[3] <= '9';
  if (numbered || std::find(std::begin(kDevices), std::end(kDevices), stem) != std::end(kDevices)) return stem;
  return {};
}
#endif

}  // namespace

std::string UnopenedNameAdvice(const std::string& fileName) {
#ifdef _WIN32
  const std::string_view part = LastPart(fileName);
  if (const std::string device = DeviceName(part); !device.empty()) {
    return "zeli: " + QuotePath(part, kShownPathBytes) + " is a name Windows keeps for a device (" + device +
           "), never a file's; give the data set another name.";
  }
  if (const size_t bad = part.find_first_of("<>:\"|?*"); bad != std::string_view::npos) {
    return "zeli: " + QuotePath(part, kShownPathBytes) + " holds '" + std::string(1, part[bad]) +
           "', which Windows allows in no file name (nor < > : \" / \\ | ? *); give the data set another name.";
  }
#endif
  const std::string full = FullPathText(fileName);
  // LastPart returns a suffix, so subtracting its size leaves the folder with its separator. The
  // view points into full, which must outlive it.
  std::string_view searched = std::string_view(full).substr(0, full.size() - LastPart(full).size());
  // The separator is dropped from "C:\data\" but kept for "/" and "C:\", where it is part of the
  // root's name.
  if (searched.size() > 1 && (searched.back() == '/' || searched.back() == '\\') && searched[searched.size() - 2] != ':') {
    searched.remove_suffix(1);
  }
  std::string advice = "zeli: looked for it in " + QuotePath(searched, kShownPathBytes);
  // Equal sizes mean that neither a folder nor a drive was given.
  if (LastPart(fileName).size() == fileName.size()) advice += ", the folder zeli runs in";
  return advice + ".";
}

std::string ReportFolderAdvice(const FileError& error) {
  // Causes are recognised by text: the reason must begin with the words strerror gives for the
  // code.
  const auto because = [&](int code) { return error.reason.starts_with(std::strerror(code)); };
  if (!because(EACCES) && !because(EROFS) && !because(ENOENT) && !because(EPERM)) return {};
  return "zeli: the report is written in the folder zeli runs in; copy the data set to a folder you can write to, "
         "such as Documents, and run zeli there.";
}

std::string DataSetFileName(const FileNameAnswer& answer) {
  if (answer.quoted && EndsWithExtension(answer.name)) return answer.name;
  return answer.name + std::string(kExtension);
}

std::string ExtensionTypedHint(const FileNameAnswer& answer) {
  if (answer.quoted || !EndsWithExtension(answer.name) || !IsExistingFile(answer.name)) return {};
  const std::string_view base = std::string_view(answer.name).substr(0, answer.name.size() - kExtension.size());
  return QuotePath(answer.name, kShownPathBytes) + " exists: the prompt adds \".csv\" itself, so type " +
         QuotePath(base, kShownPathBytes) + " without it.";
}

std::string ParseCompoundCount(std::string_view word, int32_t& compoundCount) {
  int64_t value = 0;
  // The narrowing below relies on the upper limit fitting in int32_t.
  std::string refusal = ParseWholeNumber(word, 1, kMaxCompoundCount, "number of compounds", value);
  if (refusal.empty()) compoundCount = static_cast<int32_t>(value);
  return refusal;
}

std::string ParseDescriptorCount(std::string_view word, int32_t& descriptorCount) {
  int64_t value = 0;
  // Zero descriptors are accepted, whereas zero compounds are not.
  std::string refusal = ParseWholeNumber(word, 0, kMaxDescriptorCount, "number of descriptors", value);
  if (refusal.empty()) descriptorCount = static_cast<int32_t>(value);
  return refusal;
}

std::string ParseActivityThreshold(std::string_view word, float& activityThreshold) {
  const ThresholdReading reading = ReadThreshold(word);
  if (reading) {
    activityThreshold = reading.Value();
    return {};
  }
  const std::string shown = "zeli: " + QuoteVisible(word, kShownWordBytes);
  switch (reading.Error()) {
    case ThresholdProblem::kTooLarge:
      return shown + " is too large: the activity threshold must be a number within the single-precision range "
                     "(about 3.4e38).";
    case ThresholdProblem::kDecimalComma:
      return shown + " is not a number: use '.' as the decimal mark (for example 6.5).";
    case ThresholdProblem::kNotANumber: break;
  }
  return shown + " is not a number: the activity threshold must be a decimal number such as 6.5, -1 or 7e-1.";
}

uint64_t RunBytes(int32_t compoundCount, int32_t descriptorCount) {
  return CompoundTable::BytesFor(compoundCount, descriptorCount) + ComputeIndexBytes(compoundCount, descriptorCount) +
         ReportBytes(compoundCount);
}

uint64_t PhysicalMemoryBytes() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  // Windows requires the structure's size to be set before the call, which fails without it.
  status.dwLength = sizeof status;
  // An unknown memory size is reported as the largest value, so that CheckTablesFit does not
  // refuse a run because of it.
  if (!::GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return UINT64_MAX;
  return status.ullTotalPhys;
#else
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  // Each factor is widened first, since the product can overflow a 32-bit long.
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
#endif
}

std::string CheckTablesFit(int32_t compoundCount, int32_t descriptorCount, uint64_t availableBytes) {
  const uint64_t needed = RunBytes(compoundCount, descriptorCount);
  if (needed <= availableBytes) return {};
  // Divides by 2^30, so 1610612736 bytes is shown as "1.5".
  const auto gib = [](uint64_t bytes) { return fmt::format("{:.1f}", static_cast<double>(bytes) / (1u << 30)); };
  return "zeli: " + std::to_string(compoundCount) + " compounds with " + std::to_string(descriptorCount) +
         " descriptors need " + gib(needed) + " GiB of memory, more than this machine's " +
         gib(availableBytes) + " GiB: check the number of descriptors.";
}

}  // namespace zeli
