// Writes a data set file like the ones modellers use: a header, then per compound its number, an
// activity between 4 and 9 and descriptors with six significant digits, each descriptor on its own
// scale. The same arguments always give the same bytes.
//
// Usage: zeli_make_dataset <compounds> <descriptors> <seed> <output.csv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// splitmix64: small, fast, and the same everywhere (unlike the standard distributions).
uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [0, 1).
double NextUnit(uint64_t& state) { return static_cast<double>(NextRandom(state) >> 11) * 0x1.0p-53; }

void AppendNumber(std::string& out, double value, int significantDigits) {
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, significantDigits);
  out.append(text, result.ptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <compounds> <descriptors> <seed> <output.csv>\n", argv[0]);
    return 2;
  }
  const long compounds = std::strtol(argv[1], nullptr, 10);
  const long descriptors = std::strtol(argv[2], nullptr, 10);
  uint64_t state = std::strtoull(argv[3], nullptr, 10);
  if (compounds < 1 || descriptors < 0) {
    std::fprintf(stderr, "%s: need at least one compound and no negative descriptor count\n", argv[0]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[4], "wb");
  if (file == nullptr) {
    std::perror(argv[4]);
    return 1;
  }
  // Each descriptor has a centre and a spread between 0.01 and 1000, as real descriptors do.
  std::vector<double> centre(static_cast<size_t>(descriptors)), spread(static_cast<size_t>(descriptors));
  for (long k = 0; k < descriptors; ++k) {
    spread[k] = std::pow(10.0, -2.0 + 5.0 * NextUnit(state));
    centre[k] = spread[k] * (4.0 * NextUnit(state) - 1.0);
  }
  std::string out = "CompNo,pActivity";
  for (long k = 0; k < descriptors; ++k) out += ",D" + std::to_string(k + 1);
  out += '\n';
  for (long i = 0; i < compounds; ++i) {
    out += std::to_string(i + 1);
    out += ',';
    AppendNumber(out, std::round((4.0 + 5.0 * NextUnit(state)) * 100.0) / 100.0, 6);
    for (long k = 0; k < descriptors; ++k) {
      out += ',';
      AppendNumber(out, centre[k] + spread[k] * (NextUnit(state) - 0.5), 6);
    }
    out += '\n';
    if (out.size() > (1u << 20)) {
      std::fwrite(out.data(), 1, out.size(), file);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), file);
  if (std::fclose(file) != 0) {
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}
