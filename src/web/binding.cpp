// The page's calls into the core, made from its Web Worker. A data set's bytes come in through
// the heap, as the file holds them; answers go out through the heap: JSON for the page, or the
// exact bytes of a download. The data set read and placed last stays loaded, so that a new
// threshold costs only the sweep step, never a new reading or placement.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "web/json_writer.h"
#include "zeli/dataset/delimited_reader.h"
#include "zeli/dataset/number_syntax.h"
#include "zeli/dataset/visible_text.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/sweep.h"
#include "zeli/index/warnings.h"
#include "zeli/report/report.h"

EM_JS(void, ReportProgress, (double fractionDone), {
  if (Module["onProgress"]) Module["onProgress"](fractionDone);
});

namespace zeli::web {

namespace {

constexpr size_t kShownBytes = 256;  // of a name or value, in a message

struct LoadedDataSet {
  DelimitedDataSet dataSet;
  Placement placement;
  std::vector<SweepRow> sweep;  // at every distinct activity, ascending
};

std::optional<LoadedDataSet> loaded;
std::string answer;  // the last call's answer, until the next call

// The file's bytes where the page put them, read as a stream without a copy.
class HeapBytes : public std::streambuf {
 public:
  HeapBytes(const char* bytes, size_t size) {
    char* begin = const_cast<char*>(bytes);  // only ever read
    setg(begin, begin, begin + size);
  }
};

// The column that an option's text names, as the reader resolves it: a header name that names one
// column alone, else a column number; -1 for none.
int64_t ResolvedColumn(const std::vector<std::string>& names, const std::string& text) {
  int64_t found = -1;
  int64_t count = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] == text) {
      found = static_cast<int64_t>(k);
      ++count;
    }
  }
  if (count > 0) return count == 1 ? found : -1;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return -1;
  const int64_t number = std::stoll(text);
  return number >= 1 && number <= static_cast<int64_t>(names.size()) ? number - 1 : -1;
}

// The text that --id, --activity or --exclude needs to choose `column` (0-based): the option's
// default where that already chooses it, else the column's name, else its number; none when none
// of them would (the command line can't choose it either).
std::optional<std::string> ColumnOption(const std::vector<std::string>& names, size_t column,
                                        const std::string& defaultText) {
  for (const std::string& text : {defaultText, names[column], std::to_string(column + 1)}) {
    if (!text.empty() && ResolvedColumn(names, text) == static_cast<int64_t>(column)) return text;
  }
  return std::nullopt;
}

// One word for a POSIX shell: as it is when it needs no quotes, else in single quotes.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789-_.,/:+=@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command line's options for the same reading, as a modeller would type them.
std::string CommandLineOptions(const DelimitedOptions& options) {
  std::string text;
  const auto add = [&](const std::string& option, const std::string& value) {
    text += " " + option + " " + ShellWord(value);
  };
  if (options.idColumn != "1") add("--id", options.idColumn);
  if (options.activityColumn != "2") add("--activity", options.activityColumn);
  for (const std::string& excluded : options.excludedColumns) add("--exclude", excluded);
  if (options.decimalComma) text += " --decimal-comma";
  if (options.delimiter != (options.decimalComma ? ';' : ',')) {
    add("--delimiter", options.delimiter == '\t' ? std::string("tab") : std::string(1, options.delimiter));
  }
  if (options.missing == MissingValues::DropColumns) text += " --missing drop-columns";
  if (options.missing == MissingValues::DropRows) text += " --missing drop-rows";
  return text;
}

// A threshold as the command line takes it: the whole text a number, '.' as the decimal mark.
// The usage error otherwise, worded as the command line words it.
std::optional<std::string> ParseThreshold(const std::string& text, float& threshold) {
  float value = 0.0f;
  const char* stop = nullptr;
  const char* end = text.data() + text.size();
  const NumberScan scan = ScanNumber(text.data(), end, value, stop);
  if (scan == NumberScan::Ok && stop == end) {
    threshold = value;
    return std::nullopt;
  }
  if (scan == NumberScan::TooLarge) return "zeli: the threshold " + QuoteVisible(text, kShownBytes) + " is too large";
  std::string message = "zeli: the threshold " + QuoteVisible(text, kShownBytes) + " is not a number";
  if (scan == NumberScan::Ok && *stop == ',') message += ": thresholds are written with '.' (6.5, not 6,5)";
  return message;
}

// Status of every call: 0 with its answer, 1 with {"error": "..."} as its answer.
constexpr int kAnswered = 0;
constexpr int kRefused = 1;

int AnswerError(const std::string& message) {
  JsonWriter json;
  json.Open('{').Key("error").String(message).Close('}');
  answer = json.Text();
  return kRefused;
}

void WriteRow(JsonWriter& json, const SweepRow& row) {
  json.Key("threshold").Number(row.threshold);
  json.Key("thresholdText").String(ShortestText(row.threshold));
  json.Key("actives").Number(row.activeCount);
  json.Key("lessActives").Number(row.lessActiveCount);
  json.Key("truePositives").Number(row.truePositives);
  json.Key("trueNegatives").Number(row.trueNegatives);
  json.Key("index").Number(row.index);
  json.Key("indexText").String(Fixed4(row.index));  // as the console writes it
}

int AnswerLoaded(const LoadedDataSet& data, const DelimitedOptions& options, const std::vector<std::string>& notes) {
  const DelimitedDataSet& dataSet = data.dataSet;
  const CompoundTable& table = dataSet.table;
  JsonWriter json;
  json.Open('{');
  json.Key("compounds").Whole(table.CompoundCount());
  json.Key("descriptors").Whole(table.DescriptorCount());
  json.Key("idColumn").String(dataSet.idColumnName);
  json.Key("activityColumn").String(dataSet.activityColumnName);
  json.Key("options").String(CommandLineOptions(options));
  json.Strings("warnings", notes);
  json.Strings("ids", dataSet.ids);
  json.Key("activities").Open('[');
  for (const float activity : table.Activities()) json.Number(activity);
  json.Close(']');
  json.Key("normMeanDistances").Open('[');
  for (const float norm : data.placement.profile.normMeanDistance) json.Number(norm);
  json.Close(']');
  json.Key("neighbours").Open('[');
  for (const int32_t neighbour : data.placement.pairing.neighbour) json.Whole(neighbour);
  json.Close(']');
  json.Key("sweep").Open('[');
  for (const SweepRow& row : data.sweep) {
    json.Open('{');
    WriteRow(json, row);
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
  answer = json.Text();
  return kAnswered;
}

// Runs `call`, turning what it throws into an error answer worded as the command line words it.
template <typename Call>
int Answering(Call call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return AnswerError("zeli: not enough memory for this data set; nothing was written.");
  } catch (const std::exception& failure) {
    return AnswerError(std::string("zeli: ") + failure.what());
  }
}

int Answer(std::string text) {
  answer = std::move(text);
  return kAnswered;
}

// Runs `call` on the loaded data set at the threshold typed as `thresholdText`, refused as the
// command line refuses it.
template <typename Call>
int AnsweringAt(const char* thresholdText, Call call) {
  return Answering([&] {
    if (!loaded) return AnswerError("zeli: no data set is loaded");
    float threshold = 0.0f;
    if (const std::optional<std::string> refusal = ParseThreshold(thresholdText, threshold)) {
      return AnswerError(*refusal);
    }
    return call(threshold);
  });
}

}  // namespace

}  // namespace zeli::web

using namespace zeli;
using namespace zeli::web;

extern "C" {

// The last answer: its first byte and its size.
EMSCRIPTEN_KEEPALIVE const char* zeli_answer() { return answer.data(); }
EMSCRIPTEN_KEEPALIVE size_t zeli_answer_size() { return answer.size(); }

// Every call below returns 0 with its answer, or 1 with {"error": "..."} as its answer, worded
// as the command line words it.

// Line 1's names for the column selectors: {"names": [...]}, empty when line 1 is no header.
EMSCRIPTEN_KEEPALIVE int zeli_header(const char* bytes, size_t size, int delimiter) {
  return Answering([&] {
    HeapBytes heap(bytes, size);
    std::istream input(&heap);
    const std::vector<std::string> names = ReadDelimitedHeader(input, {.delimiter = static_cast<char>(delimiter)});
    JsonWriter json;
    json.Open('{').Strings("names", names).Close('}');
    return Answer(json.Text());
  });
}

// Reads the data set with the columns chosen by their place in line 1 (0-based; `excluded` holds
// `excludedCount` of them), places its compounds and sweeps every distinct activity, reporting
// progress to Module.onProgress. Answers the compounds, their places and pairs and the sweep.
EMSCRIPTEN_KEEPALIVE int zeli_load(const char* bytes, size_t size, const char* fileName, int idColumn,
                                    int activityColumn, const int32_t* excluded, int excludedCount, int delimiter,
                                    int decimalComma, int missing) {
  loaded.reset();
  return Answering([&] {
    DelimitedOptions options{.delimiter = static_cast<char>(delimiter),
                             .decimalComma = decimalComma != 0,
                             .missing = static_cast<MissingValues>(missing)};
    HeapBytes headerBytes(bytes, size);
    std::istream header(&headerBytes);
    const std::vector<std::string> names = ReadDelimitedHeader(header, options);
    const std::span<const int32_t> excludedColumns(excluded, static_cast<size_t>(excludedCount));
    if (!names.empty()) {
      const auto option = [&](int32_t column, const std::string& defaultText) -> std::string {
        if (column < 0 || static_cast<size_t>(column) >= names.size()) return std::to_string(column + 1);
        std::optional<std::string> chosen = ColumnOption(names, static_cast<size_t>(column), defaultText);
        if (!chosen) throw std::invalid_argument("column " + std::to_string(column + 1) + " can't be chosen by its name " +
                                                 QuoteVisible(names[column], kShownBytes) + " nor by its number");
        return *chosen;
      };
      options.idColumn = option(idColumn, options.idColumn);
      options.activityColumn = option(activityColumn, options.activityColumn);
      for (const int32_t column : excludedColumns) options.excludedColumns.push_back(option(column, ""));
    }
    HeapBytes heap(bytes, size);
    std::istream input(&heap);
    DelimitedReadOutcome read = ReadDelimited(input, fileName, options);
    if (read.usageError) return AnswerError("zeli: " + *read.usageError);
    if (!read.errors.empty() || !read.dataSet) return AnswerError(FormatDataSetErrors(read.errors, read.errorSummary));

    std::vector<std::string> notes = read.warnings;
    for (std::string& note : DroppedDataNotes(read.dataSet->dropped)) notes.push_back(std::move(note));
    for (std::string& warning : ActivityWarnings(read.dataSet->table.Activities())) notes.push_back(std::move(warning));

    LoadedDataSet data{.dataSet = std::move(*read.dataSet)};
    const CompoundTable& table = data.dataSet.table;
    data.placement = ComputePlacement(table.View(), {.progress = [](double fraction) { ReportProgress(fraction); }});
    data.sweep = SweepThresholds(table.Activities(), data.placement.pairing, DistinctActivities(table.Activities()));
    loaded = std::move(data);
    return AnswerLoaded(*loaded, options, notes);
  });
}

// The loaded data set at a threshold typed as on the command line: the classes' sizes, the
// agreement counts and the index, each compound's class ("HLLH..."), and the warnings of that
// threshold.
EMSCRIPTEN_KEEPALIVE int zeli_at(const char* thresholdText) {
  return AnsweringAt(thresholdText, [](float threshold) {
    const std::span<const float> activities = loaded->dataSet.table.Activities();
    const SweepRow row = SweepThresholds(activities, loaded->placement.pairing, std::vector<float>{threshold})[0];
    const ActivityClasses classes = ClassifyCompounds(activities, threshold);
    JsonWriter json;
    json.Open('{');
    WriteRow(json, row);
    json.Key("labels").String(std::string_view(classes.labels.data(), classes.labels.size()));
    json.Strings("warnings", ClassWarnings(activities, classes, threshold));
    json.Close('}');
    return Answer(json.Text());
  });
}

// The per-compound report at a threshold, byte for byte as `zeli FILE -t T -o report.csv` writes
// it with the same options.
EMSCRIPTEN_KEEPALIVE int zeli_report(const char* thresholdText) {
  return AnsweringAt(thresholdText, [](float threshold) {
    const std::span<const float> activities = loaded->dataSet.table.Activities();
    const Result result = ResultAt(loaded->placement, activities, threshold);
    return Answer(WithLineEnds(FormatReportWithIds(loaded->dataSet.ids, activities, result)));
  });
}

// The table of every distinct activity as a threshold, as `zeli FILE --sweep` prints it.
EMSCRIPTEN_KEEPALIVE int zeli_sweep_table() {
  return Answering([&] {
    if (!loaded) return AnswerError("zeli: no data set is loaded");
    return Answer(FormatSweepTable(loaded->sweep));
  });
}

}  // extern "C"
