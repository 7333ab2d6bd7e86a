#include "console/system_console.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <iostream>
#include <streambuf>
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

}  // namespace

struct ConsoleSession::State {
  explicit State(HANDLE console) : input(console) {}
  ConsoleInput input;
  std::streambuf* replacedInput = nullptr;
  UINT outputCodePage = 0;
};

ConsoleSession::ConsoleSession() {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // Answers from a pipe or a file keep their bytes: a script writes UTF-8.
  const bool typed = in != nullptr && in != INVALID_HANDLE_VALUE && ::GetConsoleMode(in, &mode);
  const UINT outputCodePage = ::GetConsoleOutputCP();
  if (!typed && outputCodePage == 0) return;
  state_ = new State(in);
  if (typed) state_->replacedInput = std::cin.rdbuf(&state_->input);
  if (outputCodePage != 0 && outputCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    state_->outputCodePage = outputCodePage;
  }
}

ConsoleSession::~ConsoleSession() {
  if (state_ == nullptr) return;
  std::cout.flush();
  std::cerr.flush();
  if (state_->replacedInput != nullptr) std::cin.rdbuf(state_->replacedInput);
  if (state_->outputCodePage != 0) ::SetConsoleOutputCP(state_->outputCodePage);
  delete state_;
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

ConsoleSession::ConsoleSession() = default;
ConsoleSession::~ConsoleSession() = default;

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

#endif

}  // namespace zeli
