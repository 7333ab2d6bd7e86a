/*
 * Builds the message for distances that overflow single precision, naming each listed descriptor
 * with its largest value, in the order given, so that the user knows which columns to rescale.
 */
#include "console/overflow_words.h"

#include "zeli/base/number_text.h"
#include "zeli/base/visible_text.h"

namespace zeli {

namespace {

// "column 3 "MolWt"", or "descriptor 2" where the column is not known (arrays).
std::string DescriptorWords(const OverflowingDescriptor& descriptor) {
  // Both positions are held from 0 and shown from 1: column 2 reads "column 3", while column -1
  // with descriptor 1 reads "descriptor 2".
  std::string words = descriptor.column >= 0 ? "column " + std::to_string(descriptor.column + 1)
                                             : "descriptor " + std::to_string(descriptor.descriptor + 1);
  if (!descriptor.name.empty()) words += " " + QuoteVisible(descriptor.name, 40);
  return words + " (values up to " + ShortestText(descriptor.largest) + ")";
}

}  // namespace

std::string OverflowWords(const DistanceOverflow& overflow) {
  std::string words =
      "the distances between compounds go beyond single precision (about 3.4e38), so the compounds can't be "
      "placed on the axis and the index means nothing; the descriptors with the largest values: ";
  for (size_t k = 0; k < overflow.largest.size(); ++k) {
    if (k > 0) words += ", ";
    words += DescriptorWords(overflow.largest[k]);
  }
  return words + ". Rescale them (divide them by a power of ten) and run again";
}

}  // namespace zeli
