// Checking the answers typed at the prompts. Each answer is one white-space-delimited word.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "zeli/base/outcome.h"

namespace zeli {

// The answer at the file-name prompt. A word, as always; or, when it begins with a double quote,
// everything up to the closing quote (or the line's end): a path that Explorer's "Copy as path"
// or a file dragged into the console gives, spaces and all.
struct FileNameAnswer {
  std::string name;
  bool quoted = false;
};

// Reads the answer, white space before it skipped; nothing when the input ends first.
std::optional<FileNameAnswer> ReadFileNameAnswer(std::istream& in);

// A path with blanks typed without quotes: when the answer's word names no data set but its
// whole line does, the whole line (blanks around it aside), read to its end; else the answer as
// it was. Answers given on one line after a name that opens are left for their prompts.
FileNameAnswer WholeLineIfItNamesTheFile(std::istream& in, FileNameAnswer answer);

// Why a data set's file name did not open, beyond the system's reason: a name Windows keeps for
// a device or one with a character it forbids, else the folder that was searched.
std::string UnopenedNameAdvice(const std::string& fileName);

// The advice for a report the folder zeli runs in can't take: one it may not write to, or that is gone.
std::string ReportFolderAdvice(const FileError& error);

// The data set's file name: the word with ".csv" after it, whatever it ends in; a quoted path
// that names its file in full (it ends in ".csv", in any case) as it is.
std::string DataSetFileName(const FileNameAnswer& answer);

// When the data set did not open: a hint for a name typed with its ".csv" that names a file
// once ".csv" is not added again; else an empty string.
std::string ExtensionTypedHint(const FileNameAnswer& answer);

// Each returns an empty string when `word` is accepted (and sets the value), else the
// reason it was refused, phrased as what was expected.
std::string ParseCompoundCount(std::string_view word, int32_t& compoundCount);
std::string ParseDescriptorCount(std::string_view word, int32_t& descriptorCount);
std::string ParseActivityThreshold(std::string_view word, float& activityThreshold);

// Refuses counts whose run (the compound table, the computation and the report) can't fit in
// `availableBytes` of memory. Returns an empty string when they fit.
std::string CheckTablesFit(int32_t compoundCount, int32_t descriptorCount, uint64_t availableBytes);

// Bytes a whole run needs for these counts: what each layer states it takes.
uint64_t RunBytes(int32_t compoundCount, int32_t descriptorCount);

// This machine's physical memory, in bytes.
uint64_t PhysicalMemoryBytes();

}  // namespace zeli
