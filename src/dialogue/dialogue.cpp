// The console dialogue: banner, prompts, the stages in order, the index line and the report.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/dialogue.h"

#include "console/progress.h"
#include "console/report_place.h"
#include "console/warnings.h"
#include "dialogue/answers.h"
#include "dialogue/pause.h"
#include "dialogue/shared_steps.h"
#include "zeli/base/file_path.h"
#include "zeli/base/visible_text.h"
#include "zeli/version.h"
#include "zeli/zeli.h"

namespace zeli {

namespace {

void WriteBanner() {
  const std::string rule = "  " + std::string(72, '*') + "\n";
  const auto framed = [](const std::string& text) {
    // Text stands in columns 5 to 72; the closing asterisk in column 74.
    return "  * " + text + std::string(68 - text.size(), ' ') + " *\n";
  };
  // The title and its padding fill 42 columns whatever the version's length.
  const std::string title = "ZELVENTICITY INDEX(ZELI) " + std::string(kVersion) + " ";
  std::cout << "\n\n\n" << rule
            << "  *" << std::string(23, ' ') << title << std::string(title.size() < 42 ? 42 - title.size() : 1, ' ')
            << "\t *\n"
            << "  *" << std::string(67, ' ') << "\t *\n"
            << framed("Class-agreement index: each compound is paired with the compound")
            << framed("nearest to it on the axis of normalised mean descriptor distance;")
            << framed("the index is the mean over both classes of same-class pairs.")
            << "  *" << std::string(66, ' ') << "\t *\n"
            << rule;
}

int EndOfInput(const std::string& what) {
  return WriteFailure("\nzeli: standard input ended before " + what +
                 " was given; nothing was computed and no report was written.");
}

// A data set named Output_ZELI would be lost to its own report: keep the data and say so.
int ReportOverDataSet(const std::string& dataSetName) {
  return WriteFailure("zeli: the report " + zeli::QuotePath(kReportFileName, 256) + " would replace the data set " +
                 zeli::QuotePath(dataSetName, 256) +
                 "; the data set is kept and nothing was computed. Rename the data set and run zeli again.");
}

// The same found as the report was put in place: its name had come to name the data set (a link
// made meanwhile), so the run's results are shown but not written.
int ReportNowOverDataSet(const std::string& dataSetName) {
  return WriteFailure("zeli: the report " + zeli::QuotePath(kReportFileName, 256) + " now names the data set " +
                      zeli::QuotePath(dataSetName, 256) + "; the data set is kept and no report was written.");
}

// Everything after the data set opened: the counts, reading, the threshold, the stages and the
// report. Returns the exit status: 0 once the report is complete on disk, 1 after a failure that
// has been reported. Throws std::bad_alloc when memory runs out.
int AskComputeAndReport(std::ifstream& input, const std::string& dataSetName, const FileIdentity& dataSetFile) {
  int32_t compoundCount = 0;
  if (!AskUntilAccepted("Enter no. of compounds: ", zeli::ParseCompoundCount, compoundCount)) {
    return EndOfInput("the number of compounds");
  }
  std::cout << "\n";
  int32_t descriptorCount = 0;
  const uint64_t memoryBytes = zeli::PhysicalMemoryBytes();
  const auto parseDescriptorCount = [&](std::string_view word, int32_t& value) {
    std::string refusal = zeli::ParseDescriptorCount(word, value);
    if (refusal.empty()) refusal = zeli::CheckTablesFit(compoundCount, value, memoryBytes);
    return refusal;
  };
  if (!AskUntilAccepted("Enter no. of descriptors: ", parseDescriptorCount, descriptorCount)) {
    return EndOfInput("the number of descriptors");
  }
  std::cout << "\n";

  Outcome<Analysis, LoadFailure> loaded =
      Analysis::ReadFixedLayout(input, dataSetName, {compoundCount, descriptorCount});
  // The fixed layout has no settings to refuse, and the file is open: only the file's errors.
  if (!loaded) return WriteFailure(FormatDataSetErrors(std::get<DataSetErrors>(loaded.Error()).errors,
                                                       std::get<DataSetErrors>(loaded.Error()).summary));
  input.close();
  Analysis& analysis = loaded.Value();

  float activityThreshold = 0.0f;
  if (!AskUntilAccepted(kThresholdPrompt,
                        zeli::ParseActivityThreshold, activityThreshold)) {
    return EndOfInput("the activity threshold");
  }

  analysis.Place({.progress = TerminalProgressBar()});
  const Result result = analysis.At(activityThreshold);
  std::cout << "\n\n" << std::flush;
  WriteWarnings(RunWarnings(analysis, activityThreshold));
  std::cout << "ZELventicity Index (ZELI):" << zeli::ReportNumberText(result.agreement.index) << "\n\n" << std::flush;

  // Checked again where the report is written: the file may have been replaced meanwhile.
  if (analysis.WouldReplaceDataSet(kReportFileName)) return ReportOverDataSet(dataSetName);
  const FileIdentity filesRead[] = {dataSetFile};
  const Status saved = SaveFileReplacing(kReportFileName, WithLineEnds(analysis.NumberReport(result)), filesRead);
  if (!saved && saved.Error().kind == FileErrorKind::kSaveOverDataSet) return ReportNowOverDataSet(dataSetName);
  if (!saved) {
    const std::string advice = ReportFolderAdvice(saved.Error());
    return WriteFailure(saved.Error().Message() + (advice.empty() ? "" : "\n" + advice));
  }
  std::cout << "Check the Output file (Output_ZELI)!!!!" << "\n\n\n" << std::flush;
  WriteReportPlace(kReportFileName);
  return 0;
}

void WriteFileDoesNotExist() {
  std::cout << "\n\nFile does not exist!!!\n"
            << "Enter the correct file name!!!\n\n"
            << std::flush;
}

}  // namespace

int RunDialogue() {
  WriteBanner();
  std::cout << "\nEnter the Input FileName without extension(csv format): " << std::flush;
  std::optional<FileNameAnswer> answer = ReadFileNameAnswer(std::cin);
  if (answer) answer = WholeLineIfItNamesTheFile(std::cin, *answer);
  const bool named = answer.has_value();
  std::cout << "\n";
  const std::string dataSetName = named ? DataSetFileName(*answer) : std::string(".csv");
  std::ifstream input;
  // Without a name nothing is opened, not even a file called ".csv"; the console shows what a
  // name that does not open shows, and the run ends as at the other prompts.
  const Outcome<FileIdentity> opened = named ? OpenDataSetFile(dataSetName, input) : FileIdentity{};
  std::cout << "\n";
  if (!named) {
    WriteFileDoesNotExist();
    const int status = EndOfInput("the file name");
    PauseForKey();
    return status;
  }
  if (!opened) {
    WriteFileDoesNotExist();
    std::cerr << opened.Error().Message() << std::endl;
    if (const std::string hint = ExtensionTypedHint(*answer); !hint.empty()) {
      std::cerr << "zeli: " << hint << std::endl;
    } else {
      std::cerr << UnopenedNameAdvice(dataSetName) << std::endl;
    }
    PauseForKey();
    return 0;
  }

  if (IsSameFile(dataSetName, kReportFileName)) {
    const int status = ReportOverDataSet(dataSetName);
    PauseForKey();
    return status;
  }
  int status = 0;
  try {
    status = AskComputeAndReport(input, dataSetName, opened.Value());
  } catch (const std::bad_alloc&) {
    status = WriteFailure("\nzeli: not enough memory for this data set; nothing more was computed and no report "
                     "was written.");
  }
  if (status == 0 && !std::cout) {
    status = WriteFailure("zeli: can't write to standard output: the index line may be lost (the report was written).");
  }
  PauseForKey();
  return status;
}

}  // namespace zeli