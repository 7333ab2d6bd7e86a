#include "delimited_checks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "byte_variants.h"
#include "message_checks.h"
#include "support/delimited_outcome.h"
#include "support/reference_stages.h"
#include "support/same_value.h"
#include "support/unseekable_buffer.h"
#include "zeli/dataset/delimited_internal.h"
#include "zeli/dataset/delimited_reader.h"
#include "zeli/dataset/reader.h"
#include "zeli/index/pipeline.h"

namespace zeli::fuzz {

namespace {

using testing::Bits;
using testing::Describe;

constexpr const char* kFileName = "fuzz.csv";
constexpr size_t kOptionBytes = 5;
// The plain reference is quadratic in the compounds: larger accepted files skip it.
constexpr double kMostReferenceWork = 2e7;

char DelimiterOf(uint8_t byte) {
  if (byte == ',' || byte == ';' || byte == '\t' || byte == '|') return static_cast<char>(byte);
  return ",;\t|"[byte % 4];
}

bool IsLower(uint8_t byte) { return byte >= 'a' && byte <= 'z'; }
bool IsUpper(uint8_t byte) { return byte >= 'A' && byte <= 'Z'; }

// The name of column `column` (1-based) in line 1, split plainly: enough to name a column most of
// the time, and a name that names nothing (a usage error) otherwise.
std::string NaiveName(std::string_view text, char delimiter, int column) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  for (int k = 1; k < column; ++k) {
    const size_t at = line.find(delimiter);
    if (at == std::string_view::npos) return "no such column";
    line.remove_prefix(at + 1);
  }
  std::string_view name = line.substr(0, line.find(delimiter));
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return std::string(name);
}

// A column option from its byte: by number, or by its name in line 1.
std::string ColumnOf(uint8_t byte, std::string_view text, char delimiter) {
  const int column = byte % 4 == 0 ? 4 : byte % 4;
  if (IsLower(byte) && byte <= 'd') return NaiveName(text, delimiter, byte - 'a' + 1);
  return std::to_string(column);
}

DelimitedOptions OptionsOf(const uint8_t* data, std::string_view text) {
  DelimitedOptions options;
  options.delimiter = DelimiterOf(data[0]);
  const uint8_t policy = IsUpper(data[1]) ? static_cast<uint8_t>(data[1] - 'A' + 'a') : data[1];
  options.missing = policy == 'e'   ? MissingValues::Error
                    : policy == 'c' ? MissingValues::DropColumns
                    : policy == 'r' ? MissingValues::DropRows
                                    : static_cast<MissingValues>(policy % 3);
  options.decimalComma = IsUpper(data[1]) || (!IsLower(data[1]) && (data[1] & 0x80) != 0);
  options.idColumn = ColumnOf(data[2], text, options.delimiter);
  options.activityColumn = ColumnOf(data[3], text, options.delimiter);
  if (data[4] % 4 != 0) options.excludedColumns.push_back(ColumnOf(data[4], text, options.delimiter));
  return options;
}

DelimitedReadOutcome Read(std::istream& input, const DelimitedOptions& options, size_t blockBytes) {
  return ReadDelimitedInBlocks(input, kFileName, options, blockBytes);
}

DelimitedReadOutcome ReadText(const std::string& text, const DelimitedOptions& options, size_t blockBytes) {
  std::istringstream input(text);
  return Read(input, options, blockBytes);
}

// "usage", "errors" or "accepted"; anything else is itself a broken invariant.
std::string Verdict(const DelimitedReadOutcome& outcome) {
  const int kinds = outcome.usageError.has_value() + !outcome.errors.empty() + outcome.dataSet.has_value();
  if (kinds != 1) return "an outcome of " + std::to_string(kinds) + " kinds";
  return outcome.usageError ? "usage" : outcome.dataSet ? "accepted" : "errors";
}

std::string OneLineProblem(const std::string& prefix, const std::string& line) {
  if (auto problem = MessageProblem(prefix + line, {}, 1); !problem.empty()) return problem + ": " + Shown(line);
  return {};
}

std::string MessagesProblem(const DelimitedReadOutcome& outcome) {
  if (outcome.usageError) {
    if (auto problem = OneLineProblem("zeli: ", *outcome.usageError); !problem.empty()) return "usage error: " + problem;
  }
  if (outcome.errors.size() > kMostListedErrors) return std::to_string(outcome.errors.size()) + " errors are listed";
  const std::string fileNamed = std::string("\"") + kFileName + "\"";
  int64_t lastLine = 0;
  for (const DataSetError& error : outcome.errors) {
    if (auto problem = MessageProblem(error.Message(), fileNamed); !problem.empty()) {
      return "error: " + problem + ": " + Shown(error.Message());
    }
    if (error.line > 0 && error.line < lastLine) {
      return "the error on line " + std::to_string(error.line) + " is listed after one on line " +
             std::to_string(lastLine);
    }
    lastLine = std::max(lastLine, error.line);
  }
  if (!outcome.errorSummary.empty() && outcome.errors.empty()) return "a summary without errors";
  for (const std::string& line : outcome.errorSummary) {
    if (auto problem = OneLineProblem("zeli: ", line); !problem.empty()) return "summary: " + problem;
  }
  for (const std::string& warning : outcome.warnings) {
    if (auto problem = OneLineProblem("zeli: warning: ", warning); !problem.empty()) return "warning: " + problem;
  }
  return {};
}

std::string DataSetProblem(const DelimitedDataSet& data, const DelimitedOptions& options) {
  const CompoundTable& table = data.table;
  const int64_t n = table.CompoundCount();
  if (n < 1) return "a data set of no compounds";
  if (data.ids.size() != static_cast<size_t>(n)) return std::to_string(data.ids.size()) + " ids for " + std::to_string(n) + " compounds";
  if (data.descriptorNames.size() != static_cast<size_t>(table.DescriptorCount())) return "a name missing for a descriptor";
  for (const std::string& id : data.ids) {
    if (id.empty()) return "an empty id was accepted";
  }
  for (const float value : table.Activities()) {
    if (!std::isfinite(value)) return "an activity that is no number was accepted";
  }
  for (const float value : table.Descriptors()) {
    if (!std::isfinite(value)) return "a descriptor that is no number was accepted";
  }
  for (const float value : table.CompoundNumbers()) {
    if (std::isinf(value)) return "an infinite compound number";
  }
  if (options.missing != MissingValues::DropColumns && !data.dropped.columns.empty()) return "columns dropped";
  if (options.missing != MissingValues::DropRows && !data.dropped.rows.empty()) return "rows dropped";
  return {};
}

// The index of an accepted data set: the fast stages against the plain step-by-step ones.
std::string IndexProblem(const CompoundTable& table) {
  const double n = table.CompoundCount();
  if (n * n * (table.DescriptorCount() + 1) > kMostReferenceWork) return {};
  const float threshold = table.Activity(0);  // so that class H is never empty
  const std::string difference =
      testing::ResultDifference(reference::ComputeIndex(table.View(), threshold), ComputeIndex(table.View(), threshold));
  return difference.empty() ? std::string() : "index: " + difference;
}

std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The same file with other line ends: the same verdict and values; with `sameLines`, errors on
// the same lines and fields too.
std::string VariantProblem(const DelimitedReadOutcome& plain, const DelimitedReadOutcome& other, const char* change,
                           bool sameLines) {
  const std::string where = std::string("with ") + change + ": ";
  if (Verdict(other) != Verdict(plain)) return where + Verdict(other) + " instead of " + Verdict(plain);
  if (sameLines) {
    if (other.errors.size() != plain.errors.size()) return where + "another number of errors";
    for (size_t k = 0; k < plain.errors.size(); ++k) {
      if (other.errors[k].line != plain.errors[k].line || other.errors[k].field != plain.errors[k].field) {
        return where + "error " + std::to_string(k) + " stands elsewhere: " + Shown(other.errors[k].Place());
      }
    }
  }
  if (!plain.dataSet) return {};
  const DelimitedDataSet& a = *plain.dataSet;
  const DelimitedDataSet& b = *other.dataSet;
  if (Bits(a.table.Activities()) != Bits(b.table.Activities()) ||
      Bits(a.table.Descriptors()) != Bits(b.table.Descriptors()) || a.descriptorNames.size() != b.descriptorNames.size()) {
    return where + "other values";
  }
  for (size_t i = 0; i < a.ids.size(); ++i) {
    if (WithoutCarriageReturns(a.ids[i]) != WithoutCarriageReturns(b.ids[i])) return where + "another id " + Shown(b.ids[i]);
    if (!testing::SameValue(a.table.CompoundNumber(i), b.table.CompoundNumber(i))) return where + "another compound number";
  }
  return {};
}

// Where the strict reader reads the file too, both give the same bits.
// "1" and "2" name columns by position only when no header field is called so: a header field
// of that name is chosen first, wherever it stands.
std::string StrictProblem(const std::string& text, const DelimitedOptions& options, const DelimitedDataSet& data) {
  const bool strictColumns = options.idColumn == "1" && options.activityColumn == "2" &&
                             data.idColumnName != "1" && data.activityColumnName != "2" &&
                             options.excludedColumns.empty() && !options.decimalComma &&
                             options.missing == MissingValues::Error &&
                             (options.delimiter == ',' || options.delimiter == ';');
  if (!strictColumns) return {};
  std::istringstream input(text);
  const ReadOutcome strict = ReadCompoundTable(input, kFileName);
  if (strict.Failed()) return {};
  const CompoundTable& table = data.table;
  if (strict.table.CompoundCount() != table.CompoundCount() || strict.table.DescriptorCount() != table.DescriptorCount()) {
    return "the strict reader reads other counts";
  }
  if (Bits(strict.table.CompoundNumbers()) != Bits(table.CompoundNumbers())) return "compound numbers differ from the strict reader's";
  if (Bits(strict.table.Activities()) != Bits(table.Activities())) return "activities differ from the strict reader's";
  if (Bits(strict.table.Descriptors()) != Bits(table.Descriptors())) return "descriptors differ from the strict reader's";
  return {};
}

// Hands out the first `readableBytes` bytes, then fails the way a file does on a read error.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string& text, size_t readableBytes) { setg(text.data(), text.data(), text.data() + readableBytes); }

 protected:
  int_type underflow() override { throw std::ios_base::failure("injected read error"); }
};

std::string Check(const uint8_t* data, size_t size) {
  if (size < kOptionBytes) return {};
  size_t skip = kOptionBytes;
  if (size > skip && data[skip] == '\n') ++skip;
  const std::string text(reinterpret_cast<const char*>(data) + skip, size - skip);
  const DelimitedOptions options = OptionsOf(data, text);

  const DelimitedReadOutcome plain = ReadText(text, options, kDelimitedBlockBytes);
  const std::string verdict = Verdict(plain);
  if (verdict != "usage" && verdict != "errors" && verdict != "accepted") return verdict;
  if (auto problem = MessagesProblem(plain); !problem.empty()) return problem;
  if (plain.dataSet) {
    if (auto problem = DataSetProblem(*plain.dataSet, options); !problem.empty()) return problem;
    if (auto problem = IndexProblem(plain.dataSet->table); !problem.empty()) return problem;
    if (auto problem = StrictProblem(text, options, *plain.dataSet); !problem.empty()) return problem;
  }

  // Small blocks put fields, quotes and line ends across block edges: nothing may change.
  const size_t blockBytes = 1 + (size_t{data[0]} * 7 + size) % 16;
  const std::string whole = Describe(plain);
  if (const std::string small = Describe(ReadText(text, options, blockBytes)); small != whole) {
    return "in blocks of " + std::to_string(blockBytes) + " bytes: " + Shown(small) + " instead of " + Shown(whole);
  }

  // A stream that can't be measured first gathers its rows in chunks: the same outcome.
  testing::UnseekableBuffer unseekable(text);
  std::istream unseekableInput(&unseekable);
  if (const std::string chunked = Describe(Read(unseekableInput, options, blockBytes)); chunked != whole) {
    return "from a stream that can't seek: " + Shown(chunked) + " instead of " + Shown(whole);
  }

  if (ByteVariantsKeepTheText(text)) {
    std::string crlf;
    for (const char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    if (auto problem = VariantProblem(plain, ReadText(crlf, options, blockBytes), "CR LF line ends", true);
        !problem.empty()) {
      return problem;
    }
    if (auto problem = VariantProblem(plain, ReadText(text + "\n", options, blockBytes), "a final line break", false);
        !problem.empty()) {
      return problem;
    }
  }

  // A read error before the end of the file never passes for its end.
  if (!text.empty()) {
    std::string copy = text;
    const size_t readableBytes = (size_t{data[2]} * 131 + size) % text.size();
    FailingBuffer buffer(copy, readableBytes);
    std::istream input(&buffer);
    const DelimitedReadOutcome failed = Read(input, options, blockBytes);
    if (failed.dataSet) return "a read error after " + std::to_string(readableBytes) + " bytes was taken for the end of the file";
    if (auto problem = MessagesProblem(failed); !problem.empty()) return "read error: " + problem;
  }
  return {};
}

}  // namespace

std::string CheckDelimited(const uint8_t* data, size_t size) {
  try {
    return Check(data, size);
  } catch (const std::exception& error) {
    return std::string("an exception left the reader: ") + error.what();
  }
}

}  // namespace zeli::fuzz
