/*
 * Turns data set errors into the text a person reads. Place gives the file, the position and what
 * is wrong; Message adds the hint and the ways out below it; FormatDataSetErrors joins several
 * errors and a summary. The caller supplies the wording of the remedies, so the same error can be
 * phrased for different fronts.
 */
#include "zeli/dataset/data_set_error.h"

#include "zeli/base/visible_text.h"

namespace zeli {

namespace {
constexpr size_t kFileNameBytes = 256;  // of the file's name, in a message
}  // namespace

std::string RemediesSentence(const std::vector<Remedy>& remedies, const RemedyWording& words) {
  if (!words) return {};
  std::string text;
  for (const Remedy& remedy : remedies) {
    const std::string spelled = words(remedy);
    // A wording returns an empty string for a remedy it has no words for, and that remedy is then
    // left out with its effect.
    if (spelled.empty()) continue;
    if (!text.empty()) text += "; ";
    text += spelled;
    if (!remedy.effect.empty()) text += " " + remedy.effect;
  }
  return text;
}

std::string DataSetError::Message(const RemedyWording& words) const {
  std::string text = Place();
  std::string advice = hint;
  if (const std::string ways = RemediesSentence(remedies, words); !ways.empty()) {
    // The hint's last sentence leads into the ways out.
    if (!advice.empty() && advice.back() == '.') advice.pop_back();
    // The hint "choose another column." with the ways "use A; use B" becomes "Choose another
    // column: use A; use B." after the next line.
    advice += advice.empty() ? ways + "." : ": " + ways + ".";
    advice[0] = static_cast<char>(advice[0] >= 'a' && advice[0] <= 'z' ? advice[0] - 'a' + 'A' : advice[0]);
  }
  if (!advice.empty()) text += "\n" + advice;
  return text;
}

std::string DataSetError::Place() const {
  std::string text = "zeli: error in data set file " + QuotePath(file, kFileNameBytes);
  if (line > 0) text += ", line " + std::to_string(line);
  if (field > 0) {
    text += ", field " + std::to_string(field);
    if (!column.empty()) text += " (" + column + ")";
  }
  if (found.empty()) {
    text += ": " + statement;
  } else {
    text += ": found " + found + ", expected " + expected + ".";
  }
  return text;
}

std::string FormatDataSetErrors(const std::vector<DataSetError>& errors, const std::vector<std::string>& summary,
                                const RemedyWording& words) {
  std::string text;
  for (size_t k = 0; k < errors.size(); ++k) {
    if (k > 0) text += "\n";
    // Only the first error carries its advice; the later ones give their place and problem alone,
    // which keeps a long list short.
    text += k == 0 ? errors[k].Message(words) : errors[k].Place();
  }
  // The summary's first line is its heading, the others its items.
  for (size_t k = 0; k < summary.size(); ++k) text += (k == 0 ? "\nzeli: " : "\n  ") + summary[k];
  return text;
}

}  // namespace zeli
