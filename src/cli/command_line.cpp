#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/json_output.h"
#include "zeli/dataset/data_set_file.h"
#include "console/progress.h"
#include "console/warnings.h"
#include "zeli/dataset/delimited_reader.h"
#include "zeli/dataset/number_syntax.h"
#include "zeli/dataset/visible_text.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/sweep.h"
#include "zeli/index/warnings.h"
#include "zeli/report/report.h"

namespace zeli {

namespace {

constexpr const char* kUsage = "usage: zeli FILE -t T [-t T ...] | --sweep [options]   (zeli --help for all options)";
constexpr size_t kShownBytes = 256;  // of a name or value, in a message

// What the arguments ask for, before the file is looked at.
struct Request {
  std::string file;
  std::vector<float> thresholds;  // ascending, each once
  bool sweep = false;
  DelimitedOptions reading;
  std::optional<int64_t> compounds;
  std::optional<int64_t> descriptors;
  bool json = false;
  std::optional<std::string> output;
  int threads = 0;
  bool quiet = false;
};

// A usage error: what was wrong, and where to look.
struct UsageError {
  std::string message;
};

int ReportUsageError(const std::string& message) {
  std::cerr << "zeli: " << message << "\n" << kUsage << std::endl;
  return 2;
}

int ReportFailure(const std::string& message) {
  std::cout << std::flush;
  std::cerr << message << std::endl;
  return 1;
}

// A threshold as a script writes it: the whole text a number, '.' as the decimal mark.
float ParseThreshold(const std::string& text) {
  float value = 0.0f;
  const char* stop = nullptr;
  const char* end = text.data() + text.size();
  const NumberScan scan = ScanNumber(text.data(), end, value, stop);
  if (scan == NumberScan::Ok && stop == end) return value;
  std::string message = "the threshold " + QuoteVisible(text, kShownBytes) + " is not a number";
  if (scan == NumberScan::TooLarge) message = "the threshold " + QuoteVisible(text, kShownBytes) + " is too large";
  if (scan == NumberScan::Ok && *stop == ',') message += ": thresholds are written with '.' (6.5, not 6,5)";
  throw UsageError{message};
}

char ParseDelimiter(const std::string& text) {
  if (text == "tab" || text == "\\t") return '\t';
  if (text.size() == 1 && text[0] != '"' && text[0] != '\n' && text[0] != '\r') return text[0];
  throw UsageError{"--delimiter takes ',', ';', 'tab' or another single character, not " +
                   QuoteVisible(text, kShownBytes)};
}

MissingValues ParseMissing(const std::string& text) {
  if (text == "error") return MissingValues::Error;
  if (text == "drop-columns") return MissingValues::DropColumns;
  if (text == "drop-rows") return MissingValues::DropRows;
  throw UsageError{"--missing takes error, drop-columns or drop-rows, not " + QuoteVisible(text, kShownBytes)};
}

// The arguments as a Request. Throws UsageError, or CLI11's own errors for unknown options,
// missing values, --help and --version.
Request ParseArguments(CLI::App& app, int argc, char** argv) {
  Request request;
  std::vector<std::string> thresholdTexts;
  std::string delimiter;
  std::string missing = "error";
  std::string format = "csv";
  app.set_version_flag("--version", "zeli 1.0");
  app.add_option("FILE", request.file, "The data set: a header line, then a record per compound")->required();
  app.add_option("-t,--threshold", thresholdTexts,
                 "An activity threshold (class H: activity >= T); repeat for several")
      ->expected(1)
      ->take_all();
  app.add_flag("--sweep", request.sweep, "Every distinct activity of the file as a threshold");
  app.add_option("--id", request.reading.idColumn, "The id column: a header name or a 1-based number")
      ->capture_default_str();
  app.add_option("--activity", request.reading.activityColumn, "The activity column: a name or a number")
      ->capture_default_str();
  app.add_option("--exclude", request.reading.excludedColumns, "A column that is not a descriptor; repeatable")
      ->expected(1)
      ->take_all();
  app.add_option("--compounds", request.compounds, "Check that the file holds this many compounds");
  app.add_option("--descriptors", request.descriptors, "Check that the file holds this many descriptors");
  app.add_option("--delimiter", delimiter, "The field delimiter: ',' (default), ';', tab or another character");
  app.add_flag("--decimal-comma", request.reading.decimalComma,
               "Numbers in the file are written 6,5; the delimiter becomes ';'");
  app.add_option("--missing", missing, "Empty, NA, N/A, nan and inf descriptors: error, drop-columns or drop-rows")
      ->capture_default_str();
  app.add_option("--format", format, "Standard output as csv or json")->capture_default_str();
  app.add_option("-o,--output", request.output,
                 "Write the per-compound report for a single threshold to PATH ('-': standard output)");
  app.add_option("--threads", request.threads, "Threads for the distances (default: every processor)");
  app.add_flag("-q,--quiet", request.quiet, "No progress bar and no warnings");
  app.parse(argc, argv);

  for (const std::string& text : thresholdTexts) request.thresholds.push_back(ParseThreshold(text));
  std::sort(request.thresholds.begin(), request.thresholds.end());
  request.thresholds.erase(std::unique(request.thresholds.begin(), request.thresholds.end()),
                           request.thresholds.end());
  if (request.sweep == !thresholdTexts.empty()) throw UsageError{"give one or more thresholds (-t T) or --sweep"};
  if (request.output && (request.sweep || request.thresholds.size() != 1)) {
    throw UsageError{"-o writes the report of a single threshold"};
  }
  if (!delimiter.empty()) {
    request.reading.delimiter = ParseDelimiter(delimiter);
  } else if (request.reading.decimalComma) {
    request.reading.delimiter = ';';
  }
  if (request.reading.decimalComma && request.reading.delimiter == ',') {
    throw UsageError{"--decimal-comma reads ',' as the decimal mark, so ',' can't be the delimiter"};
  }
  request.reading.missing = ParseMissing(missing);
  if (format != "csv" && format != "json") throw UsageError{"--format takes csv or json, not " + QuoteVisible(format, kShownBytes)};
  request.json = format == "json";
  if (request.threads < 0) throw UsageError{"--threads takes a number of threads, 1 or more"};
  return request;
}

// Counts given on the command line must be the file's.
std::optional<std::string> CountMismatch(const Request& request, const CompoundTable& table) {
  const auto mismatch = [&](const char* option, int64_t given, int64_t found, const char* what) {
    return "zeli: " + QuoteVisible(request.file, kShownBytes) + " holds " + std::to_string(found) + " " + what +
           ", not the " + std::to_string(given) + " that " + option + " gives";
  };
  if (request.compounds && *request.compounds != table.CompoundCount()) {
    return mismatch("--compounds", *request.compounds, table.CompoundCount(), "compounds");
  }
  if (request.descriptors && *request.descriptors != table.DescriptorCount()) {
    return mismatch("--descriptors", *request.descriptors, table.DescriptorCount(), "descriptors");
  }
  return std::nullopt;
}

// The warnings of the thresholds given: each class empty or of one compound. A sweep's lowest
// threshold always puts every compound in H, so a sweep is not warned about its own ends.
std::vector<std::string> ThresholdWarnings(const Request& request, std::span<const float> activities) {
  std::vector<std::string> warnings = ActivityWarnings(activities);
  if (request.sweep) return warnings;
  for (const float threshold : request.thresholds) {
    for (std::string& warning : ClassWarnings(activities, ClassifyCompounds(activities, threshold), threshold)) {
      warnings.push_back(std::move(warning));
    }
  }
  return warnings;
}

// Writes `text` to standard output. False when it could not be written.
bool WriteOut(const std::string& text) {
  std::cout << text << std::flush;
  return static_cast<bool>(std::cout);
}

int Run(const Request& request) {
  std::ifstream input;
  if (const std::string failure = OpenDataSetFile(request.file, input); !failure.empty()) {
    return ReportFailure("zeli: can't open " + QuoteVisible(request.file, kShownBytes) + ": " + failure);
  }
  DelimitedReadOutcome read = ReadDelimited(input, request.file, request.reading);
  if (read.usageError) return ReportUsageError(*read.usageError);
  if (!read.errors.empty() || !read.dataSet) return ReportFailure(FormatDataSetErrors(read.errors, read.errorSummary));
  const DelimitedDataSet& dataSet = *read.dataSet;
  const CompoundTable& table = dataSet.table;
  if (const std::optional<std::string> mismatch = CountMismatch(request, table)) return ReportFailure(*mismatch);
  if (!request.quiet) {
    std::vector<std::string> notes = read.warnings;
    for (std::string& note : DroppedDataNotes(dataSet.dropped)) notes.push_back(std::move(note));
    for (std::string& warning : ThresholdWarnings(request, table.Activities())) notes.push_back(std::move(warning));
    WriteWarnings(notes);
  }

  RunOptions options{.threads = request.threads};
  if (!request.quiet) options.progress = TerminalProgressBar();
  Placement placement = ComputePlacement(table.View(), options);
  const std::vector<float> thresholds = request.sweep ? DistinctActivities(table.Activities()) : request.thresholds;
  const std::vector<SweepRow> rows = SweepThresholds(table.Activities(), placement.pairing, thresholds);

  std::optional<Result> single;
  if (thresholds.size() == 1 && !request.sweep) single = ResultAt(std::move(placement), table.Activities(), thresholds[0]);
  if (request.output) {
    const std::string report = FormatReportWithIds(dataSet.ids, table.Activities(), *single);
    if (*request.output == "-") {
      return WriteOut(report) ? 0 : ReportFailure("zeli: can't write the report to standard output");
    }
    // A text file of this system, as the dialogue's report; standard output converts by itself.
    if (const std::string failure = SaveFileReplacing(*request.output, WithLineEnds(report)); !failure.empty()) {
      return ReportFailure(failure);
    }
  }
  const std::string summary =
      request.json ? FormatJson(request.file, dataSet, rows, single) : FormatSweepTable(rows);
  if (!WriteOut(summary)) return ReportFailure("zeli: can't write to standard output");
  return 0;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"zeli: the ZELventicity Index (ZELI) of a QSAR data set, for scripts and pipelines.\n"
               "Without arguments zeli asks for its answers at the console instead.",
               "zeli"};
  Request request;
  try {
    request = ParseArguments(app, argc, argv);
  } catch (const CLI::Success& done) {
    return app.exit(done);  // --help or --version, on standard output
  } catch (const CLI::ParseError& error) {
    return ReportUsageError(error.what());
  } catch (const UsageError& error) {
    return ReportUsageError(error.message);
  }
  try {
    return Run(request);
  } catch (const std::bad_alloc&) {
    return ReportFailure("zeli: not enough memory for this data set; nothing was written.");
  }
}

}  // namespace zeli
