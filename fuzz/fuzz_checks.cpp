#include "fuzz_checks.h"

#include <hwy/targets.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_variants.h"
#include "dialogue/answers.h"
#include "message_checks.h"
#include "support/every_target.h"
#include "support/reference_stages.h"
#include "support/same_value.h"
#include "zeli/fixed_layout/reader.h"
#include "zeli/fixed_layout/reader_internal.h"
#include "zeli/index/pipeline.h"
#include "zeli/report/report.h"

namespace zeli::fuzz {

namespace {

using testing::SameValue;

constexpr const char* kFileName = "fuzz.csv";

// Cells the reader did not fill keep this quiet NaN, which no number in a file can give.
float Unfilled() { return std::bit_cast<float>(uint32_t{0x7fc0dead}); }

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// Hands out the first `readableBytes` bytes, then fails the way a file does on a read error:
// libstdc++'s file buffer throws from underflow, and the stream turns that into badbit.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string& text, size_t readableBytes) {
    setg(text.data(), text.data(), text.data() + readableBytes);
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("injected read error"); }
};

struct ReadResult {
  std::string message;
  std::vector<float> table;  // row by row: compound number, activity, descriptors
  std::vector<DataSetError> errors;
};

// Every error of a refusal is a message a person can read; together they are at most
// kMostListedErrors of them and a short summary.
std::string ErrorsProblem(const ReadResult& result, std::string_view mustName) {
  if (result.errors.size() > kMostListedErrors + 1) {
    return std::to_string(result.errors.size()) + " errors are listed";
  }
  for (const DataSetError& error : result.errors) {
    if (auto problem = MessageProblem(error.Message(), mustName); !problem.empty()) {
      return problem + ": " + Shown(error.Message());
    }
  }
  if (!IsValidUtf8(result.message)) return "the whole message is not valid UTF-8";
  return {};
}

// Reads with the stream taken `blockBytes` at a time; 0 for the program's own block size.
ReadResult Read(std::istream& input, int32_t compoundCount, int32_t descriptorCount, size_t blockBytes = 0) {
  ReadOutcome outcome = ReadCompoundTableInBlocks(input, kFileName, DataSetCounts{compoundCount, descriptorCount},
                                                  blockBytes == 0 ? kReadBlockBytes : blockBytes, Unfilled());
  ReadResult result;
  if (outcome.Failed()) result.message = outcome.ErrorMessage();
  result.errors = outcome.errors;
  for (int64_t i = 0; i < outcome.table.CompoundCount(); ++i) {
    result.table.push_back(outcome.table.CompoundNumber(i));
    result.table.push_back(outcome.table.Activity(i));
    for (const float descriptor : outcome.table.DescriptorRow(i)) result.table.push_back(descriptor);
  }
  return result;
}

ReadResult ReadText(const std::string& text, int32_t compoundCount, int32_t descriptorCount, size_t blockBytes = 0) {
  std::istringstream input(text);
  return Read(input, compoundCount, descriptorCount, blockBytes);
}

std::string TableDifference(const std::vector<float>& expected, const std::vector<float>& found) {
  if (expected.size() != found.size()) {
    return std::to_string(found.size()) + " cells instead of " + std::to_string(expected.size());
  }
  for (size_t cell = 0; cell < expected.size(); ++cell) {
    if (std::bit_cast<uint32_t>(expected[cell]) != std::bit_cast<uint32_t>(found[cell])) {
      return "cell " + std::to_string(cell) + " holds " + Number(found[cell]) + " instead of " +
             Number(expected[cell]);
    }
  }
  return {};
}

// ---- The answers as the dialogue reads them: one word each, the whole word a number. ----

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional '+', then digits only: a count is never negative, not even "-0". `value`
// saturates far beyond any accepted count.
bool IsWholeNumber(std::string_view word, int64_t& value) {
  size_t i = (!word.empty() && word[0] == '+') ? 1 : 0;
  if (i == word.size()) return false;
  value = 0;
  for (; i < word.size(); ++i) {
    if (!IsDigit(word[i])) return false;
    value = std::min<int64_t>(value * 10 + (word[i] - '0'), int64_t{1} << 40);
  }
  return true;
}

// Sign, digits with at most one point and at least one digit, optional exponent with digits.
bool HasNumberSyntax(std::string_view word) {
  size_t i = (!word.empty() && (word[0] == '+' || word[0] == '-')) ? 1 : 0;
  size_t digits = 0;
  bool point = false;
  for (; i < word.size(); ++i) {
    if (IsDigit(word[i])) {
      ++digits;
    } else if (word[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i == word.size()) return true;
  if (word[i] != 'e' && word[i] != 'E') return false;
  ++i;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  if (i == word.size()) return false;
  for (; i < word.size(); ++i) {
    if (!IsDigit(word[i])) return false;
  }
  return true;
}

std::string CheckCountAnswer(const std::string& word, const char* what,
                             std::string (*parse)(std::string_view, int32_t&), int64_t low, int64_t high,
                             int32_t& accepted) {
  constexpr int32_t kUntouched = -7;
  int32_t value = kUntouched;
  const std::string refusal = parse(word, value);
  int64_t expected = 0;
  const bool shouldAccept = IsWholeNumber(word, expected) && expected >= low && expected <= high;
  if (refusal.empty() != shouldAccept) {
    return std::string(what) + ": " + Shown(word) + (shouldAccept ? " is refused" : " is accepted as " +
                                                                                       std::to_string(value));
  }
  if (!refusal.empty()) {
    if (value != kUntouched) return std::string(what) + ": refusing " + Shown(word) + " changed the count";
    if (auto problem = MessageProblem(refusal, {}); !problem.empty()) {
      return std::string(what) + ": refusing " + Shown(word) + ": " + problem;
    }
    return {};
  }
  if (value != expected) {
    return std::string(what) + ": " + Shown(word) + " reads as " + std::to_string(value) + ", not " +
           std::to_string(expected);
  }
  accepted = value;
  return {};
}

std::string CheckThresholdAnswer(const std::string& word) {
  const float kUntouched = -7.25f;
  float value = kUntouched;
  const std::string refusal = ParseActivityThreshold(word, value);
  float expected = 0.0f;
  bool shouldAccept = HasNumberSyntax(word);
  if (shouldAccept) {
    expected = std::strtof(word.c_str(), nullptr);  // correctly rounded, tiny values to subnormals or 0
    shouldAccept = std::isfinite(expected);
  }
  if (refusal.empty() != shouldAccept) {
    return "threshold: " + Shown(word) + (shouldAccept ? " is refused" : " is accepted as " + Number(value));
  }
  if (!refusal.empty()) {
    if (!SameValue(value, kUntouched)) return "threshold: refusing " + Shown(word) + " changed the threshold";
    if (auto problem = MessageProblem(refusal, {}); !problem.empty()) {
      return "threshold: refusing " + Shown(word) + ": " + problem;
    }
    return {};
  }
  if (std::bit_cast<uint32_t>(value) != std::bit_cast<uint32_t>(expected)) {
    return "threshold: " + Shown(word) + " reads as " + Number(value) + ", not " + Number(expected);
  }
  return {};
}

// The counts size the tables that the run allocates: the estimate may be generous, never short.
std::string CheckTablesFitFor(int32_t compoundCount, int32_t descriptorCount) {
  using Wide = unsigned __int128;
  const Wide n = static_cast<Wide>(compoundCount);
  const Wide d = static_cast<Wide>(descriptorCount);
  // Compound numbers, activities and descriptors; labels; three distance columns; neighbours.
  const Wide allocated = n * (d + 2) * 4 + n + 3 * n * 4 + n * 4;
  const uint64_t estimate = RunBytes(compoundCount, descriptorCount);
  const std::string counts = std::to_string(compoundCount) + " compounds, " + std::to_string(descriptorCount) +
                             " descriptors";
  if (Wide{estimate} < allocated) return "tables: " + counts + " are estimated below what the run allocates";
  if (!CheckTablesFit(compoundCount, descriptorCount, estimate).empty()) {
    return "tables: " + counts + " are refused with exactly the memory they need";
  }
  const std::string refusal = CheckTablesFit(compoundCount, descriptorCount, estimate - 1);
  if (refusal.empty()) return "tables: " + counts + " are accepted with a byte too little";
  if (auto problem = MessageProblem(refusal, {}); !problem.empty()) return "tables: " + counts + ": " + problem;
  return {};
}

const std::vector<testing::DispatchChoice>& Choices() {
  static const std::vector<testing::DispatchChoice> choices = testing::EveryTargetAndThreadCount();
  return choices;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

std::string CheckReportText(const std::string& report, int32_t compoundCount, const char* labels,
                            const int32_t* neighbours) {
  const std::vector<std::string_view> lines = Split(report, '\n');
  // n + 9 lines, each closed by a line break, so the last piece after the split is empty.
  if (lines.size() != static_cast<size_t>(compoundCount) + 10 || !lines.back().empty()) {
    return "the report has " + std::to_string(lines.size() - 1) + " lines for " + std::to_string(compoundCount) +
           " compounds";
  }
  if (lines[0] != "CompNo,Euclidean_Distance,Mean_Distance,Norm_MeanDistance,Activity,Class,First_Nearest_Neighbour,") {
    return "the report's header is " + Shown(lines[0]);
  }
  if (lines[compoundCount + 8] != "(Threshold value ZELI: 0.65)") return "the report's last line is wrong";
  for (int32_t i = 0; i < compoundCount; ++i) {
    const std::vector<std::string_view> fields = Split(lines[i + 1], ',');
    if (fields.size() != 7) return "report row " + std::to_string(i) + " has " + std::to_string(fields.size()) + " fields";
    if (fields[5] != std::string_view(&labels[i], 1)) return "report row " + std::to_string(i) + " shows another class";
    const std::string_view neighbourNumber = Split(lines[neighbours[i] + 1], ',')[0];
    if (fields[6] != neighbourNumber) {
      return "report row " + std::to_string(i) + " names neighbour " + Shown(fields[6]) + ", not " + Shown(neighbourNumber);
    }
  }
  return {};
}

}  // namespace

std::string CheckReader(const uint8_t* data, size_t size) {
  if (size < 2) return {};
  const int32_t compoundCount = 1 + ((data[0] - '1') & 15);
  const int32_t descriptorCount = (data[1] - '0') & 7;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string fileNamed = std::string("\"") + kFileName + "\"";

  const ReadResult plain = ReadText(text, compoundCount, descriptorCount);
  const bool accepted = plain.message.empty();
  if (!accepted) {
    if (auto problem = ErrorsProblem(plain, fileNamed); !problem.empty()) return "refusal: " + problem;
  }
  for (size_t cell = 0; accepted && cell < plain.table.size(); ++cell) {
    if (!std::isfinite(plain.table[cell])) return "accepted, but cell " + std::to_string(cell) + " holds no number";
  }

  // Small blocks put numbers, separators and line ends across block edges: nothing may change.
  const size_t blockBytes = 1 + (size_t{data[0]} * 7 + data[1]) % 16;
  const std::string inBlocks = " in blocks of " + std::to_string(blockBytes) + " bytes";
  const ReadResult small = ReadText(text, compoundCount, descriptorCount, blockBytes);
  if (small.message != plain.message) return "read" + inBlocks + ": " + Shown(small.message) + " instead of " + Shown(plain.message);
  if (auto difference = TableDifference(plain.table, small.table); accepted && !difference.empty()) {
    return "read" + inBlocks + ": " + difference;
  }

  // CR LF line ends, and a final line break more, change nothing.
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::pair<std::string, const char*> variants[] = {{crlf, "CR LF line ends"}, {text + "\n", "a final line break"}};
  for (const auto& [variant, change] : variants) {
    if (!ByteVariantsKeepTheText(text)) break;
    const ReadResult other = ReadText(variant, compoundCount, descriptorCount, blockBytes);
    if (other.message.empty() != accepted) {
      return std::string("with ") + change + inBlocks + " the file is " +
             (accepted ? "refused: " + Shown(other.message) : "accepted");
    }
    if (accepted) {
      if (auto difference = TableDifference(plain.table, other.table); !difference.empty()) {
        return std::string("with ") + change + inBlocks + " " + difference;
      }
    }
  }

  // A read error before the end of the file must never pass for the end of the file.
  if (!text.empty()) {
    std::string copy = text;
    const size_t readableBytes = (size_t{data[0]} * 131 + size) % text.size();
    FailingBuffer buffer(copy, readableBytes);
    std::istream input(&buffer);
    try {
      const ReadResult failed = Read(input, compoundCount, descriptorCount, blockBytes);
      if (failed.message.empty()) {
        return "a read error after " + std::to_string(readableBytes) + " bytes was taken for the end of the file";
      }
      if (auto problem = ErrorsProblem(failed, fileNamed); !problem.empty()) return "read error: " + problem;
    } catch (const std::exception& error) {
      return std::string("a read error let an exception out of the reader: ") + error.what();
    }
  }
  return {};
}

std::string CheckAnswers(const uint8_t* data, size_t size) {
  std::istringstream typed(std::string(reinterpret_cast<const char*>(data), size));
  std::string word;
  int32_t compoundCount = 1, descriptorCount = 0;
  while (typed >> word) {
    std::string problem = CheckCountAnswer(word, "compounds", ParseCompoundCount, 1, kMaxCompoundCount, compoundCount);
    if (problem.empty()) {
      problem = CheckCountAnswer(word, "descriptors", ParseDescriptorCount, 0, INT32_MAX - 2, descriptorCount);
    }
    if (problem.empty()) problem = CheckThresholdAnswer(word);
    if (problem.empty()) problem = CheckTablesFitFor(compoundCount, descriptorCount);
    if (!problem.empty()) return problem;
  }
  return {};
}

std::string CheckWholeRun(const uint8_t* data, size_t size) {
  if (size < 3) return {};
  const int32_t recordCount = 1 + ((data[0] - '1') & 63);
  const int32_t d = (data[1] - '0') & 7;
  const float threshold = static_cast<float>(int{data[2]} - '0');
  const ReadResult read = ReadText(std::string(reinterpret_cast<const char*>(data) + 3, size - 3), recordCount, d);
  if (!read.message.empty()) return {};  // refusals are the reader check's business
  const int64_t columns = int64_t{d} + 2;

  // With the top bit of byte 0 set the records stand three times, copy m with every descriptor
  // moved by m × step (byte 1's top bits; 0 gives exact duplicates): up to 192 compounds, so the
  // distance stage works across several tiles without the file having to be that long.
  const int copies = (data[0] & 0x80) != 0 ? 3 : 1;
  const float step = static_cast<float>(data[1] >> 4) * 0.25f;
  const int32_t n = recordCount * copies;
  std::vector<float> copied;
  for (int copy = 0; copy < copies; ++copy) {
    for (int64_t cell = 0; cell < recordCount * columns; ++cell) {
      const float value = read.table[cell];
      const int64_t column = cell % columns;
      copied.push_back(column == 0 ? value + static_cast<float>(1000 * copy)
                                   : column == 1 ? value : value + static_cast<float>(copy) * step);
    }
  }
  CompoundTable table(n, d);
  for (int32_t i = 0; i < n; ++i) {
    table.CompoundNumbers()[i] = copied[i * columns];
    table.Activities()[i] = copied[i * columns + 1];
    std::copy_n(copied.data() + i * columns + 2, d, table.Descriptors().data() + int64_t{i} * d);
  }

  // Every SIMD target and thread count must give the same bits; each input tries one of them.
  const std::vector<testing::DispatchChoice>& choices = Choices();
  const testing::DispatchChoice& choice = choices[size % choices.size()];
  const std::string where = " (" + choice.Name() + ")";
  const Result result = choice.Run(table.View(), threshold);
  if (result.placement->simdTarget != choice.simdTarget) return "the distance stage did not run on" + where;
  if (const std::string difference = testing::ResultDifference(reference::ComputeIndex(table.View(), threshold), result);
      !difference.empty()) {
    return difference + ", step by step otherwise" + where;
  }
  for (int64_t i = 0; i < n; ++i) {
    const int32_t neighbour = result.Pairing().neighbour[i];
    if (neighbour < 0 || neighbour >= n) return "row " + std::to_string(i) + " is paired with row " + std::to_string(neighbour);
  }
  const std::string report = FormatReport(table, result);
  return CheckReportText(report, n, result.classes.labels.data(), result.Pairing().neighbour.data());
}

int AbortOnProblem(const std::string& problem) {
  if (problem.empty()) return 0;
  std::fprintf(stderr, "\nbroken invariant: %s\n", problem.c_str());
  std::abort();
}

}  // namespace zeli::fuzz
