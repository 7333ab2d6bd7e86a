#include "console/system_console.h"

#include <iostream>
#include <optional>

#include "console/answer_encoding.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <streambuf>
#else
#include <unistd.h>
#endif

namespace zeli {

#ifdef _WIN32

namespace {

std::string Utf8(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  const int size = static_cast<int>(length);
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(std::max(bytes, 0)), '\0');
  if (bytes > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

// What is typed at the console, as UTF-8 bytes. The console hands over whole lines; Ctrl+Z ends
// the input, as it does for programs that read the console in text mode.
class ConsoleInput : public std::streambuf {
 public:
  explicit ConsoleInput(HANDLE console) : console_(console) {}

 protected:
  int_type underflow() override {
    while (gptr() == egptr()) {
      if (ended_) return traits_type::eof();
      wchar_t wide[1024];
      DWORD got = 0;
      if (!::ReadConsoleW(console_, wide, 1024, &got, nullptr) || got == 0) {
        ended_ = true;
        continue;
      }
      std::wstring text = pending_ + std::wstring(wide, got);
      pending_.clear();
      // A character beyond the first 65536 may arrive in two reads; keep its first half.
      if (IS_HIGH_SURROGATE(text.back())) {
        pending_ = text.back();
        text.pop_back();
      }
      if (const size_t end = text.find(L'\x1a'); end != std::wstring::npos) {
        text.resize(end);
        ended_ = true;
      }
      std::erase(text, L'\r');
      bytes_ = Utf8(text.data(), text.size());
      setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  HANDLE console_;
  std::wstring pending_;
  std::string bytes_;
  bool ended_ = false;
};

// What zeli writes, shown on a console as UTF-16 through WriteConsoleW: the console's code page
// can't spell every name, and the C runtime would convert through the ANSI code page. Line feeds
// become CR LF, as the C runtime writes them; a character split between two writes waits for
// its last bytes.
class ConsoleOutput : public std::streambuf {
 public:
  explicit ConsoleOutput(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }
  ~ConsoleOutput() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    std::string text = carried_ + std::string(pbase(), pptr());
    setp(buffer_, buffer_ + sizeof buffer_);
    const size_t whole = WholeCharacters(text);
    carried_ = text.substr(whole);
    text.resize(whole);
    if (text.empty()) return 0;
    std::wstring wide;
    for (const wchar_t c : Utf16(text)) {
      if (c == L'\n') wide += L'\r';
      wide += c;
    }
    const wchar_t* p = wide.data();
    size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 8192));
      if (!::WriteConsoleW(console_, p, chunk, &written, nullptr) || written == 0) return -1;
      p += written;
      left -= written;
    }
    return 0;
  }

 private:
  // The length of `text` up to an unfinished UTF-8 character at its end.
  static size_t WholeCharacters(const std::string& text) {
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
      if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      return length > back ? text.size() - back : text.size();
    }
    return text.size();
  }

  static std::wstring Utf16(const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
  }

  HANDLE console_;
  char buffer_[1024];
  std::string carried_;
};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

}  // namespace

struct ConsoleSession::State {
  explicit State(HANDLE console) : input(console) {}
  ConsoleInput input;
  std::optional<AnswerEncodingFilter> answersFile;
  std::optional<ConsoleOutput> output;
  std::optional<ConsoleOutput> errors;
  std::streambuf* replacedInput = nullptr;
  std::streambuf* replacedOutput = nullptr;
  std::streambuf* replacedErrors = nullptr;
};

ConsoleSession::ConsoleSession() {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  state_ = new State(in);
  // Answers from a pipe or a file keep their bytes: a script writes UTF-8 (or a Windows tool
  // UTF-16, which the filter converts).
  if (IsConsole(in)) {
    state_->replacedInput = std::cin.rdbuf(&state_->input);
  } else {
    state_->replacedInput = std::cin.rdbuf();
    std::cin.rdbuf(&state_->answersFile.emplace(state_->replacedInput));
  }
  if (const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE); IsConsole(out)) {
    std::cout.flush();
    state_->replacedOutput = std::cout.rdbuf(&state_->output.emplace(out));
  }
  if (const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE); IsConsole(err)) {
    state_->replacedErrors = std::cerr.rdbuf(&state_->errors.emplace(err));
  }
  // The console's code page is left as it is: everything zeli writes there goes through the
  // wide-character API above, and the C runtime's own writes (the progress bar) are ASCII. So a
  // run that Ctrl+C or Ctrl+Break stops can't leave the console in another code page.
}

ConsoleSession::~ConsoleSession() {
  std::cout.flush();
  std::cerr.flush();
  if (state_->replacedInput != nullptr) std::cin.rdbuf(state_->replacedInput);
  if (state_->replacedOutput != nullptr) std::cout.rdbuf(state_->replacedOutput);
  if (state_->replacedErrors != nullptr) std::cerr.rdbuf(state_->replacedErrors);
  delete state_;
}

bool StandardInputIsTerminal() { return IsConsole(::GetStdHandle(STD_INPUT_HANDLE)); }

bool BothEndsAreTerminals() { return StandardInputIsTerminal() && IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)); }

bool ConsoleWindowIsOwn() {
  // A console started from a Command Prompt also lists the prompt's process.
  DWORD processes[2] = {};
  return ::GetConsoleProcessList(processes, 2) == 1;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int k = 0; k < count; ++k) arguments.push_back(Utf8(wide[k], std::wcslen(wide[k])));
  ::LocalFree(wide);
  return arguments;
}

#else

// A terminal speaks UTF-8 already; answers from a file may carry a Windows editor's marks.
struct ConsoleSession::State {
  explicit State(std::streambuf* source) : answersFile(source) {}
  AnswerEncodingFilter answersFile;
  std::streambuf* replacedInput = nullptr;
};

ConsoleSession::ConsoleSession() {
  if (StandardInputIsTerminal()) return;
  state_ = new State(std::cin.rdbuf());
  state_->replacedInput = std::cin.rdbuf(&state_->answersFile);
}

ConsoleSession::~ConsoleSession() {
  if (state_ == nullptr) return;
  std::cin.rdbuf(state_->replacedInput);
  delete state_;
}

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

bool BothEndsAreTerminals() { return StandardInputIsTerminal() && ::isatty(STDOUT_FILENO) != 0; }

bool ConsoleWindowIsOwn() { return false; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

#endif

}  // namespace zeli
