/*
 * Runs the analysis on each given data set in turn, taking the threshold from the console and
 * saving a CSV report beside the data set. RunOnDroppedFiles loops over the paths and hands each
 * to AnalyseAndReport, which loads, asks, computes, prints and saves in that order. A load that
 * fails goes to ReportLoadFailure instead, which turns the reader's refusal into advice and
 * ready-made command lines. The whole list of paths travels with each one, so that a report can be
 * checked against all of them. Zero means success, and the first non-zero status is kept.
 */
#include "dialogue/dropped_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "console/progress.h"
#include "console/report_place.h"
#include "console/warnings.h"
#include "dialogue/answers.h"
#include "dialogue/pause.h"
#include "dialogue/shared_steps.h"
#include "zeli/base/file_path.h"
#include "zeli/base/number_text.h"
#include "zeli/base/visible_text.h"
#include "zeli/zeli.h"

namespace zeli {

namespace {

constexpr size_t kShownPathBytes = 1024;
constexpr std::string_view kPageAdvice = "open it in zeli.html, where you can choose";

std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Beside the data set: a file dropped from Explorer comes with a working folder of Explorer's
// choosing, often one the user can't write to or would not look in.
std::string ReportPathBeside(const std::string& dataSetPath, const std::string& reportName) {
  // A bare name such as "bzr.csv" has an empty parent_path(), which would put the report in the
  // working folder; hence the full path first.
  const std::filesystem::path folder = PathFromUtf8(FullPathText(dataSetPath)).parent_path();
  return Utf8Text(folder / PathFromUtf8(reportName));
}

int ReportOverDataSet(const std::string& reportPath) {
  return WriteFailure("zeli: the report " + QuotePath(reportPath, kShownPathBytes) +
                      " would replace a data set; the data set is kept. Rename it and try again.");
}

// One argument as the system's shell takes it back: Windows' command prompt in double quotes,
// a POSIX shell in single quotes, plain words as they are.
std::string ShellArgument(const std::string& argument) {
#ifdef _WIN32
  constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.:\\";
#else
  constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.,/:+=@%";
#endif
  // An empty argument must not pass as a plain word: unquoted, it would vanish from the command
  // line.
  if (!argument.empty() && argument.find_first_not_of(kPlain) == std::string::npos) return argument;
#ifdef _WIN32
  std::string quoted = "\"";
  for (const char c : argument) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return quoted + "\"";
#else
  std::string quoted = "'";
  // Nothing can be escaped inside POSIX single quotes, so an inner quote closes the string, adds
  // an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// A remedy that names no column has not been tried on the file (the core offers it as is):
// no command line is shown for it.
bool WasTried(const Remedy& remedy) {
  // Only these four settings are checked for a column, where a negative one means none is named. A
  // remedy for another setting, such as the delimiter, counts as tried whatever its column holds.
  const bool namesColumn = remedy.setting == Setting::kId || remedy.setting == Setting::kActivity ||
                           remedy.setting == Setting::kExclude || remedy.setting == Setting::kDescriptor;
  return !namesColumn || remedy.column >= 0;
}

// The command lines that read the file with each tried remedy, one a line, ready to copy.
std::string CommandLines(const std::string& dataSetPath, const std::vector<Remedy>& remedies,
                         const CommandSpelling& spelling) {
  std::string lines;
  for (const Remedy& remedy : remedies) {
    // Calling an empty std::function throws, so a spelling without remedyArguments yields no
    // command lines at all.
    if (!WasTried(remedy) || !spelling.remedyArguments) continue;
    std::string line = "  " + ShellArgument(spelling.program) + " " + ShellArgument(FullPathText(dataSetPath));
    for (const std::string& argument : spelling.remedyArguments(remedy)) line += " " + ShellArgument(argument);
    lines += line + " -t THRESHOLD\n";
  }
  // Callers append this result unconditionally; without a usable remedy the heading must not
  // appear either.
  if (lines.empty()) return {};
  return "\nOr run it from a command prompt, with your threshold in place of THRESHOLD (each was tried on this "
         "file):\n" + lines;
}

// What the file needs, told to someone who dropped it: the reader's sentence without the
// setting it was written for ("is not given, and ... ; choose one").
std::string WhatTheFileNeeds(const SettingError& refusal) {
  // For example, "is not given, and two columns fit; choose one" loses its first 18 characters,
  // then its ending, and leaves "two columns fit".
  std::string fact = refusal.problem;
  constexpr std::string_view kNotGiven = "is not given, and ";
  if (fact.starts_with(kNotGiven)) fact.erase(0, kNotGiven.size());
  else if (fact.starts_with("is needed for ")) fact = "a choice " + fact;
  // The search runs from the end, so only the last "; choose" and what follows it are cut.
  // AdviceFor supplies the replacement.
  if (const size_t choose = fact.rfind("; choose"); choose != std::string::npos) fact.erase(choose);
  return fact;
}

// The text continues a sentence and has no full stop of its own: ReportRefusal puts "; " before it
// and "." after it.
std::string AdviceFor(Setting setting) {
  switch (setting) {
    case Setting::kActivity:
      return "keep one activity column in the file, named as such (pIC50, Activity, ...), or " + std::string(kPageAdvice);
    case Setting::kDelimiter:
      return "save it as a CSV file, with ',' or ';' between the fields, or " + std::string(kPageAdvice);
    default: return std::string(kPageAdvice);
  }
}

int ReportRefusal(const std::string& dataSetPath, const SettingError& refusal, const CommandSpelling& spelling) {
  return WriteFailure("zeli: " + WhatTheFileNeeds(refusal) + "; " + AdviceFor(refusal.setting) + "." +
                      CommandLines(dataSetPath, refusal.remedies, spelling));
}

int ReportDataSetErrors(const std::string& dataSetPath, const DataSetErrors& errors, const CommandSpelling& spelling) {
  std::vector<Remedy> remedies;
  for (const DataSetError& error : errors.errors) {
    for (const Remedy& remedy : error.remedies) {
      // Several errors can offer the same remedy. Keeping the first of equal ones gives one
      // command line for each, in the order the errors came.
      if (std::find(remedies.begin(), remedies.end(), remedy) == remedies.end()) remedies.push_back(remedy);
    }
  }
  return WriteFailure(FormatDataSetErrors(errors.errors, errors.summary) +
                      CommandLines(dataSetPath, remedies, spelling));
}

int ReportLoadFailure(const std::string& dataSetPath, const LoadFailure& failure, const CommandSpelling& spelling) {
  const auto notes = [](const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    for (const Finding& finding : findings) lines.push_back(finding.text);
    WriteWarnings(lines);
  };
  // Findings are written as warnings before the failure they belong to. A file that could not be
  // opened gets its message alone, without command lines.
  return std::visit(Overloaded{
                        [](const OpenFailure& open) { return WriteFailure(open.error.Message()); },
                        [&](const Refusal& refusal) {
                          notes(refusal.findings);
                          return ReportRefusal(dataSetPath, refusal.error, spelling);
                        },
                        [&](const DataSetErrors& errors) {
                          notes(errors.findings);
                          return ReportDataSetErrors(dataSetPath, errors, spelling);
                        },
                    },
                    failure);
}

// Only a count of exactly 1 is singular: 0 gives "0 compounds".
std::string Counted(int64_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// Refuses a report that would land on any data set dropped with it, not only the one it is of.
bool LandsOnDataSet(const std::string& reportPath, const std::vector<std::string>& dataSetPaths) {
  return std::any_of(dataSetPaths.begin(), dataSetPaths.end(),
                     [&](const std::string& dataSet) { return IsSameFile(reportPath, dataSet); });
}

int AnalyseAndReport(const std::string& dataSetPath, const std::vector<std::string>& allDropped,
                     const CommandSpelling& spelling) {
  std::cout << "zeli: " << QuotePath(FullPathText(dataSetPath), kShownPathBytes) << "\n\n" << std::flush;
  Outcome<Analysis, LoadFailure> loaded = Analysis::ReadFile(dataSetPath, DelimitedOptions{});
  if (!loaded) return ReportLoadFailure(dataSetPath, loaded.Error(), spelling);
  // A reference into `loaded`, which must therefore outlive every later use of `analysis`.
  Analysis& analysis = loaded.Value();
  const CompoundsView compounds = analysis.Compounds();
  std::cout << "Read " << Counted(compounds.compoundCount, "compound") << " with "
            << Counted(compounds.descriptorCount, "descriptor") << ".\n\n";

  float activityThreshold = 0.0f;
  std::string thresholdText;
  const auto parse = [&thresholdText](std::string_view word, float& value) {
    // The word is kept as typed because the report's name is built from it, not from the float:
    // "7" and "7.0" give different names. A refused word is overwritten by the next, so the
    // accepted one remains.
    thresholdText = word;
    return ParseActivityThreshold(word, value);
  };
  // Asked before Place and At, so that input which ends here costs no computation.
  if (!AskUntilAccepted(kThresholdPrompt, parse, activityThreshold)) {
    return WriteFailure("\nzeli: standard input ended before the activity threshold was given; nothing was computed "
                   "and no report was written.");
  }
  analysis.Place({.progress = TerminalProgressBar()});
  const Result result = analysis.At(activityThreshold);
  std::cout << "\n\n" << std::flush;
  WriteWarnings(RunWarnings(analysis, activityThreshold));
  // The sign of a NaN means nothing: the line shows it as the table under it does.
  const double index = result.agreement.index;
  std::cout << "ZELventicity Index (ZELI):" << (std::isnan(index) ? "nan" : ReportNumberText(index)) << "\n\n";
  // Sweep takes a range of thresholds; an array of one gives the table for this threshold alone.
  const float thresholds[] = {activityThreshold};
  std::cout << FormatSweepTable(analysis.Sweep(thresholds)) << "\n" << std::flush;

  const std::string reportPath = ReportPathBeside(dataSetPath, DroppedReportName(dataSetPath, thresholdText));
  // Checked before saving, because FilesRead() speaks for this analysis only, while the path may
  // belong to another data set in the list.
  if (LandsOnDataSet(reportPath, allDropped)) return ReportOverDataSet(reportPath);
  const Status saved = SaveFileReplacing(reportPath, WithLineEnds(analysis.Report(result)), analysis.FilesRead());
  // The save can also refuse to replace a file that was read; both cases get the same message.
  if (!saved && saved.Error().kind == FileErrorKind::kSaveOverDataSet) return ReportOverDataSet(reportPath);
  if (!saved) return WriteFailure(saved.Error().Message());
  WriteReportPlace(reportPath);
  return 0;
}

}  // namespace

std::string DroppedReportName(const std::string& dataSetPath, const std::string& thresholdText) {
  std::string threshold = thresholdText;
  for (char& c : threshold) {
    // An allow-list, tested byte by byte: "6,5" becomes "6_5", while "1e-5" stays. A character of
    // several UTF-8 bytes gives one '_' for each byte.
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                         c == '+' || c == '-';
    if (!allowed) c = '_';
  }
  // stem() drops only the last extension: "set.v2.csv" with "7" gives "set.v2 ZELI 7.csv".
  return Utf8Text(PathFromUtf8(dataSetPath).stem()) + " ZELI " + threshold + ".csv";
}

int RunOnDroppedFiles(const std::vector<std::string>& dataSetPaths, const CommandSpelling& spelling) {
  int status = 0;
  for (size_t k = 0; k < dataSetPaths.size(); ++k) {
    if (k > 0) std::cout << "\n" << std::flush;
    int fileStatus = 0;
    // Caught inside the loop, so that a data set too large for memory does not stop the ones after
    // it.
    try {
      fileStatus = AnalyseAndReport(dataSetPaths[k], dataSetPaths, spelling);
    } catch (const std::bad_alloc&) {
      fileStatus = WriteFailure("zeli: not enough memory for this data set; nothing more was computed and no report "
                                "was written.");
    }
    // Later failures don't replace the first: statuses 0, 2, 1 return 2.
    if (status == 0) status = fileStatus;
    if (!std::cin) break;  // no answers are left for the next data sets
  }
  PauseForKey();
  return status;
}

}  // namespace zeli
