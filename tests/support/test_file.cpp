// Writes the patterned data sets that the fault scripts (tests/faults*.sh) read, on standard
// output, in time linear in the file's size however wide a line is (a shell or awk loop that grows
// a line by concatenation takes minutes for one line of 400,000 fields). The same arguments always
// give the same bytes.
//
// Usage: zeli_test_file KIND COUNT...
//   compounds N                   "CompNo,pIC50,D1", then N records: i, 4 + (i mod 7) / 2 with two
//                                 decimals, (37 i) mod 101
//   repeated-names DESCRIPTORS N  a header of short names: CompNo, pIC50, D repeated, the last one
//                                 Dlast; then N records: r, 5 + r, then (k r) mod 10 for each k
//   numbered-names DESCRIPTORS N  "id,pIC50,d1,...,dDESCRIPTORS", then N records: cr, 5 + r mod 3,
//                                 then (k r) mod 10 for each k
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Standard output through one large buffer, written out as it fills.
class Output {
 public:
  Output() { buffer_.reserve(kFlushAt + 64); }
  std::string& Line() { return buffer_; }
  void EndLine() {
    buffer_ += '\n';
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void Append(int64_t value) {
    char text[24];
    buffer_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  // True when every byte reached standard output.
  bool Close() {
    Flush();
    return std::fflush(stdout) == 0 && !failed_;
  }

 private:
  static constexpr size_t kFlushAt = size_t{1} << 20;
  std::string buffer_;
  bool failed_ = false;
};

void Compounds(Output& out, int64_t compounds, int64_t) {
  out.Line() += "CompNo,pIC50,D1";
  out.EndLine();
  for (int64_t i = 1; i <= compounds; ++i) {
    char activity[16];
    std::snprintf(activity, sizeof activity, "%.2f", 4 + static_cast<double>(i % 7) / 2);
    out.Append(i);
    out.Line() += ',';
    out.Line() += activity;
    out.Line() += ',';
    out.Append(i * 37 % 101);
    out.EndLine();
  }
}

void DigitsAfter(Output& out, int64_t descriptors, int64_t record) {
  for (int64_t k = 1; k <= descriptors; ++k) {
    out.Line() += ',';
    out.Line() += static_cast<char>('0' + k * record % 10);
    if (out.Line().size() >= (size_t{1} << 20)) out.Flush();
  }
  out.EndLine();
}

void RepeatedNames(Output& out, int64_t descriptors, int64_t records) {
  out.Line() += "CompNo,pIC50";
  for (int64_t k = 1; k < descriptors; ++k) {
    out.Line() += ",D";
    if (out.Line().size() >= (size_t{1} << 20)) out.Flush();
  }
  out.Line() += ",Dlast";
  out.EndLine();
  for (int64_t r = 1; r <= records; ++r) {
    out.Append(r);
    out.Line() += ',';
    out.Append(5 + r);
    DigitsAfter(out, descriptors, r);
  }
}

void NumberedNames(Output& out, int64_t descriptors, int64_t records) {
  out.Line() += "id,pIC50";
  for (int64_t k = 1; k <= descriptors; ++k) {
    out.Line() += ",d";
    out.Append(k);
    if (out.Line().size() >= (size_t{1} << 20)) out.Flush();
  }
  out.EndLine();
  for (int64_t r = 1; r <= records; ++r) {
    out.Line() += 'c';
    out.Append(r);
    out.Line() += ',';
    out.Append(5 + r % 3);
    DigitsAfter(out, descriptors, r);
  }
}

struct Kind {
  std::string_view name;
  int counts;  // how many counts follow the kind
  void (*write)(Output&, int64_t, int64_t);
};
constexpr Kind kKinds[] = {
    {"compounds", 1, Compounds},
    {"repeated-names", 2, RepeatedNames},
    {"numbered-names", 2, NumberedNames},
};

bool ReadCount(const char* text, int64_t& count) {
  const std::string_view view = text;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), count);
  return error == std::errc() && end == view.data() + view.size() && count >= 0;
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s compounds N | repeated-names DESCRIPTORS N | numbered-names DESCRIPTORS N\n",
               program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(argv[0]);
  for (const Kind& kind : kKinds) {
    if (kind.name != argv[1]) continue;
    int64_t counts[2] = {0, 0};
    if (argc != 2 + kind.counts) return Usage(argv[0]);
    for (int k = 0; k < kind.counts; ++k) {
      if (!ReadCount(argv[2 + k], counts[k])) return Usage(argv[0]);
    }
    Output out;
    kind.write(out, counts[0], counts[1]);
    if (!out.Close()) {
      std::perror("zeli_test_file: standard output");
      return 1;
    }
    return 0;
  }
  return Usage(argv[0]);
}
