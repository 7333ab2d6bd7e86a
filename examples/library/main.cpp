// Computes the index of a data set with the zeli library: zeli_example FILE.csv THRESHOLD
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include <zeli/zeli.h>

int main(int argc, char** argv) {
  // The threshold must be a number and nothing else: "7", "6.5", "1e1".
  float threshold = 0.0f;
  const std::string thresholdText = argc == 3 ? argv[2] : "";
  const char* end = thresholdText.data() + thresholdText.size();
  const auto parsed = std::from_chars(thresholdText.data(), end, threshold);
  if (argc != 3 || parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(threshold)) {
    std::cerr << "usage: zeli_example FILE.csv THRESHOLD\n";
    return 2;
  }

  // Binary mode: the reader sees the bytes as they are, and seeks back to read the file twice.
  const std::string fileName = argv[1];
  std::ifstream input(fileName, std::ios::binary);
  if (!input) {
    std::cerr << "zeli_example: can't open " << fileName << "\n";
    return 1;
  }

  // The counts of compounds and descriptors are taken from the file itself.
  const zeli::ReadOutcome read = zeli::ReadCompoundTable(input, fileName);
  if (read.Failed()) {
    // The message names the file, line and field, and what was found there.
    std::cerr << read.ErrorMessage() << "\n";
    return 1;
  }

  // Classes, distances, pairing and the index, in one call; default options use every processor.
  const zeli::Result result = zeli::ComputeIndex(read.table.View(), threshold, zeli::RunOptions{});
  std::cout << "ZELventicity Index (ZELI):" << zeli::ReportNumberText(result.agreement.index) << "\n";
  return 0;
}
