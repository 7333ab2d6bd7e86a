#include "dialogue/dropped_file.h"

#include <filesystem>
#include <iostream>
#include <new>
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

// Beside the data set: a file dropped from Explorer comes with a working folder of Explorer's
// choosing, often one the user can't write to or would not look in.
std::string ReportPathBeside(const std::string& dataSetPath) {
  const std::filesystem::path folder = PathFromUtf8(FullPathText(dataSetPath)).parent_path();
  const std::u8string text = (folder / PathFromUtf8(kReportFileName)).u8string();
  return std::string(text.begin(), text.end());
}

int ReportOverDataSet(const std::string& reportPath) {
  return WriteFailure("zeli: the report " + QuotePath(reportPath, kShownPathBytes) +
                      " would replace the data set itself; the data set is kept. Rename it and try again.");
}

int ReportLoadFailure(const LoadFailure& failure) {
  const auto notes = [](const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    for (const Finding& finding : findings) lines.push_back(finding.text);
    WriteWarnings(lines);
  };
  return std::visit(Overloaded{
                        [](const OpenFailure& open) { return WriteFailure(open.error.Message()); },
                        [&](const Refusal& refusal) {
                          notes(refusal.findings);
                          return WriteFailure("zeli: " + refusal.error.problem +
                                              "; choose the columns on a command line (zeli --help tells how).");
                        },
                        [&](const DataSetErrors& errors) {
                          notes(errors.findings);
                          return WriteFailure(FormatDataSetErrors(errors.errors, errors.summary));
                        },
                    },
                    failure);
}

int AnalyseAndReport(const std::string& dataSetPath) {
  std::cout << "zeli: " << QuotePath(FullPathText(dataSetPath), kShownPathBytes) << "\n\n" << std::flush;
  Outcome<Analysis, LoadFailure> loaded = Analysis::ReadFile(dataSetPath, DelimitedOptions{});
  if (!loaded) return ReportLoadFailure(loaded.Error());
  Analysis& analysis = loaded.Value();
  const CompoundsView compounds = analysis.Compounds();
  std::cout << "Read " << compounds.compoundCount << " compounds with " << compounds.descriptorCount
            << " descriptors.\n\n";

  float activityThreshold = 0.0f;
  if (!AskUntilAccepted(kThresholdPrompt, ParseActivityThreshold, activityThreshold)) {
    return WriteFailure("\nzeli: standard input ended before the activity threshold was given; nothing was computed "
                   "and no report was written.");
  }
  analysis.Place({.progress = TerminalProgressBar()});
  const Result result = analysis.At(activityThreshold);
  std::cout << "\n\n" << std::flush;
  WriteWarnings(RunWarnings(analysis, activityThreshold));
  std::cout << "ZELventicity Index (ZELI):" << ReportNumberText(result.agreement.index) << "\n\n";
  const float thresholds[] = {activityThreshold};
  std::cout << FormatSweepTable(analysis.Sweep(thresholds)) << "\n" << std::flush;

  const std::string reportPath = ReportPathBeside(dataSetPath);
  if (IsSameFile(reportPath, dataSetPath)) return ReportOverDataSet(reportPath);
  const Status saved = SaveFileReplacing(reportPath, WithLineEnds(analysis.Report(result)), analysis.FilesRead());
  if (!saved && saved.Error().kind == FileErrorKind::kSaveOverDataSet) return ReportOverDataSet(reportPath);
  if (!saved) return WriteFailure(saved.Error().Message());
  WriteReportPlace(reportPath);
  return 0;
}

}  // namespace

int RunOnDroppedFile(const std::string& dataSetPath) {
  int status = 0;
  try {
    status = AnalyseAndReport(dataSetPath);
  } catch (const std::bad_alloc&) {
    status = WriteFailure("zeli: not enough memory for this data set; nothing more was computed and no report was "
                     "written.");
  }
  PauseForKey();
  return status;
}

}  // namespace zeli
