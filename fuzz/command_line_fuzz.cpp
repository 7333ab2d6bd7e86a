// libFuzzer entry point for the command line's argument handling: argument vectors built from the
// input run through RunCommandLine in a scratch folder of small data sets. Every run must end with
// exit status 0, 1 or 2, and whatever reaches standard error must be safe to print: no control
// byte but the line feed, no C1 control, valid UTF-8. The JSON on standard output must escape
// control characters too.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "message_checks.h"

namespace {

namespace fs = std::filesystem;

// The data sets the arguments may name: the five compounds, and ids holding an escape sequence,
// a C1 CSI (U+009B) and a byte that is not UTF-8, one of them twice (a warning names it).
void WriteDataSets(const fs::path& folder) {
  std::ofstream(folder / "a.csv") << "CompNo,pIC50,D1\n101,7.2,0\n102,6.8,7\n103,6.1,5\n104,5.4,1\n105,4.9,3\n";
  std::ofstream(folder / "b.csv") << "id,pIC50,D1\n\x1b]0;T\x07,7.2,0\nx\xc2\x9b" "31m,6.8,7\n\xff,6.1,5\n"
                                     "\x1b]0;T\x07,5.4,1\nok,4.9,3\n";
  std::ofstream(folder / "c.csv") << "id;pIC50;D\x1b[2J\nA;7,2;x\nB;6,8;7\n";
}

// The scratch folder, made once; each run works in it, so that relative names stay inside, and
// the fuzzer's own relative paths (its corpus) stay valid between runs.
const fs::path& Scratch() {
  static const fs::path folder = [] {
    char name[] = "/tmp/zeli_command_line_fuzz.XXXXXX";
    const fs::path made = ::mkdtemp(name);
    WriteDataSets(made);
    return made;
  }();
  return folder;
}

// Works in `folder` while it lives.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : earlier_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (earlier_ < 0 || ::chdir(folder.c_str()) != 0) std::abort();
  }
  ~InFolder() {
    if (::fchdir(earlier_) != 0) std::abort();
    ::close(earlier_);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  int earlier_;
};

// Removes what a run wrote (reports), keeping the data sets.
void ClearScratch(const fs::path& folder) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name != "a.csv" && name != "b.csv" && name != "c.csv") fs::remove_all(entry.path(), ignored);
  }
}

// The arguments: the input split at NUL bytes, at most 24 of them. A '/' becomes '_', so that no
// argument names a file outside the scratch folder (a device, a path elsewhere).
std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments{"zeli"};
  std::string current;
  for (size_t k = 0; k < size && arguments.size() < 25; ++k) {
    const char c = static_cast<char>(data[k]);
    if (c == '\0') {
      arguments.push_back(current);
      current.clear();
    } else {
      current += c == '/' ? '_' : c;
    }
  }
  if (arguments.size() < 25) arguments.push_back(current);
  return arguments;
}

// Standard output and standard error of one call, at the descriptors, so that what the program
// prints through any channel is caught.
struct Captured {
  int status = 0;
  std::string out;
  std::string err;
};

std::string Slurp(int fd) {
  std::string text;
  ::lseek(fd, 0, SEEK_SET);
  char block[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, block, sizeof block)) > 0) text.append(block, static_cast<size_t>(got));
  return text;
}

Captured Run(std::vector<std::string> arguments) {
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  const int outFile = ::open(".", O_TMPFILE | O_RDWR, 0600);
  const int errFile = ::open(".", O_TMPFILE | O_RDWR, 0600);
  if (outFile < 0 || errFile < 0) std::abort();
  std::fflush(nullptr);
  const int savedOut = ::dup(1), savedErr = ::dup(2);
  ::dup2(outFile, 1);
  ::dup2(errFile, 2);
  Captured captured;
  captured.status = zeli::RunCommandLine(static_cast<int>(pointers.size()), pointers.data());
  std::cout.flush();
  std::cerr.flush();
  std::cout.clear();
  std::fflush(nullptr);
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  captured.out = Slurp(outFile);
  captured.err = Slurp(errFile);
  ::close(outFile);
  ::close(errFile);
  return captured;
}

// Text for a terminal: the line feed is the only control byte, and no C1 control stands in it.
std::string TerminalProblem(const std::string& text) {
  for (size_t k = 0; k < text.size(); ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return "the control byte " + zeli::fuzz::Shown(text.substr(k, 1));
    if (byte == 0xc2 && k + 1 < text.size() && static_cast<unsigned char>(text[k + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[k + 1]) <= 0x9f) {
      return "a C1 control at " + zeli::fuzz::Shown(text.substr(k, 8));
    }
  }
  if (!zeli::fuzz::IsValidUtf8(text)) return "bytes that are not UTF-8";
  return {};
}

[[noreturn]] void Broken(const std::string& what, const std::vector<std::string>& arguments) {
  std::fprintf(stderr, "command line invariant broken: %s\narguments:", what.c_str());
  for (const std::string& argument : arguments) std::fprintf(stderr, " %s", zeli::fuzz::Shown(argument).c_str());
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& folder = Scratch();
  const std::vector<std::string> arguments = Arguments(data, size);
  Captured captured;
  {
    const InFolder inside(folder);
    captured = Run(arguments);
    ClearScratch(folder);
  }
  if (captured.status < 0 || captured.status > 2) Broken("exit status " + std::to_string(captured.status), arguments);
  if (const std::string problem = TerminalProblem(captured.err); !problem.empty()) {
    Broken("standard error holds " + problem + ": " + zeli::fuzz::Shown(captured.err), arguments);
  }
  if (captured.out.rfind("{", 0) == 0) {
    if (const std::string problem = TerminalProblem(captured.out); !problem.empty()) {
      Broken("the JSON holds " + problem, arguments);
    }
  }
  return 0;
}
