// Computes the index of a data set with the zeli library: zeli_example FILE.csv THRESHOLD
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>
#include <variant>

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

  // The columns are told from the file: the id, the activity and the descriptors.
  zeli::Outcome<zeli::Analysis, zeli::LoadFailure> loaded = zeli::Analysis::ReadFile(argv[1], zeli::DelimitedOptions{});
  if (!loaded) {
    // Each failure names the file, and a file's errors its line and field and what was found there.
    std::visit(zeli::Overloaded{
                   [](const zeli::OpenFailure& open) { std::cerr << open.error.Message() << "\n"; },
                   [](const zeli::Refusal& refusal) { std::cerr << "zeli_example: " << refusal.error.problem << "\n"; },
                   [](const zeli::DataSetErrors& errors) {
                     std::cerr << zeli::FormatDataSetErrors(errors.errors, errors.summary) << "\n";
                   },
               },
               loaded.Error());
    return 1;
  }

  // Distances and pairing once; default options use every processor. Then the index at the threshold.
  zeli::Analysis& analysis = loaded.Value();
  analysis.Place(zeli::RunOptions{});
  const zeli::Result result = analysis.At(threshold);
  std::cout << "ZELventicity Index (ZELI):" << zeli::ReportNumberText(result.agreement.index) << "\n";
  return 0;
}
