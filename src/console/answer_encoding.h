// Answers files as Windows editors and shells save them: with a UTF-8 byte-order mark (Notepad,
// PowerShell 5.1's Out-File -Encoding utf8) or as UTF-16 (PowerShell 5.1's `>`).
#pragma once

#include <streambuf>
#include <string>

namespace zeli {

// Reads `source` and hands on its text as UTF-8: a UTF-8 byte-order mark at the start is
// dropped, and text that starts with a UTF-16 byte-order mark (either byte order) is converted.
// Anything else passes unchanged. The start is looked at only as far as it must be: one byte,
// or the three of a character whose first byte could begin a mark, so that a script that
// answers one prompt at a time is never kept waiting.
class AnswerEncodingFilter : public std::streambuf {
 public:
  explicit AnswerEncodingFilter(std::streambuf* source) : source_(source) {}

 protected:
  int_type underflow() override;

 private:
  enum class Encoding { kUnknown, kUtf8, kUtf16Little, kUtf16Big };
  void ReadStart();
  void DecodeUtf16();
  int ReadUnit();  // one UTF-16 code unit, or -1 at the end

  std::streambuf* source_;
  Encoding encoding_ = Encoding::kUnknown;
  std::string buffer_;
};

}  // namespace zeli
