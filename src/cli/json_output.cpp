#include "cli/json_output.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>
#include <nlohmann/json.hpp>

#include "zeli/zeli.h"

namespace zeli {

namespace {

// The JSON text is written in order by zeli's JsonWriter, so that keys stand as the documentation
// lists them; strings are escaped by the JSON library, and C1 controls besides.
// The JSON library escapes C0 controls only; U+0080-U+009F (C1, CSI among them) drive terminals
// too, so a JSON text shown on one could be made to. Its output is valid UTF-8, so every 0xC2
// byte begins a character, and 0xC2 0x80-0x9F is exactly a C1 control.
void AppendEscapingC1(std::string& out, const std::string& json) {
  for (size_t k = 0; k < json.size(); ++k) {
    const auto byte = static_cast<unsigned char>(json[k]);
    const auto next = k + 1 < json.size() ? static_cast<unsigned char>(json[k + 1]) : 0;
    if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[next >> 4];
      out += kHex[next & 15];
      ++k;
    } else {
      out += json[k];
    }
  }
}

}  // namespace

// Strings as the JSON library escapes them (bytes that are not UTF-8 replaced), and C1 controls
// besides.
void AppendJsonString(std::string& out, std::string_view value) {
  AppendEscapingC1(out, nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {

void WriteTest(JsonWriter& json, const std::optional<PermutationTest>& test, const char* p, const char* low,
               const char* high) {
  // p is a double; the points are indices, single precision as the index is.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  json.Key(p).Double(test ? test->pValue : double{nan});
  json.Key(low).Number(test ? test->lowerPoint : nan);
  json.Key(high).Number(test ? test->upperPoint : nan);
}

void WriteThresholds(JsonWriter& json, const ThresholdsRun& run) {
  json.Key("thresholds");
  json.Open('[');
  for (size_t k = 0; k < run.rows.size(); ++k) {
    const SweepRow& row = run.rows[k];
    json.Open('{');
    json.Key("threshold").Number(row.threshold);
    json.Key("actives").Whole(static_cast<int64_t>(row.activeCount));
    json.Key("less_actives").Whole(static_cast<int64_t>(row.lessActiveCount));
    json.Key("true_positives").Whole(static_cast<int64_t>(row.truePositives));
    json.Key("true_negatives").Whole(static_cast<int64_t>(row.trueNegatives));
    json.Key("index").Number(row.index);
    json.Key("space_agreement").Number(row.spaceIndex);
    json.Key("space_true_positives").Whole(static_cast<int64_t>(row.spaceTruePositives));
    json.Key("space_true_negatives").Whole(static_cast<int64_t>(row.spaceTrueNegatives));
    json.Key("chance_mean").Double(row.chanceMean);
    json.Key("chance_sd").Double(row.chanceStandardDeviation);
    json.Key("space_chance_mean").Double(row.spaceChanceMean);
    json.Key("space_chance_sd").Double(row.spaceChanceStandardDeviation);
    if (!run.tests.empty()) {
      WriteTest(json, run.tests[k].index, "p_value", "null_low", "null_high");
      WriteTest(json, run.tests[k].space, "space_p_value", "space_null_low", "space_null_high");
    }
    json.Close('}');
  }
  json.Close(']');
}

void WriteCompounds(JsonWriter& json, const DelimitedDataSet& dataSet, const Result& result) {
  json.Key("rows");
  json.Open('[');
  for (size_t i = 0; i < dataSet.ids.size(); ++i) {
    const ReportRow row{result, dataSet.table.Activities(), static_cast<int64_t>(i)};
    json.Open('{');
    for (const ReportColumn& column : ReportColumns()) {
      json.Key(column.key);
      const ReportCell cell = column.value(row);
      switch (cell.kind) {
        case ReportCell::Kind::kNumber:
          if (cell.empty) {
            json.Null();
            break;
          }
          json.Number(cell.number);
          break;
        case ReportCell::Kind::kLetter:
          json.String(std::string(1, cell.letter));
          break;
        case ReportCell::Kind::kCompound:
          if (cell.empty) {
            json.Null();
            break;
          }
          json.String(dataSet.ids[static_cast<size_t>(cell.compound)]);
          break;
      }
    }
    json.Close('}');
  }
  json.Close(']');
}

}  // namespace

std::string FormatJson(const std::string& fileName, const Analysis& analysis, const ThresholdsRun& run,
                       const std::optional<Result>& compounds) {
  const DelimitedDataSet& dataSet = analysis.Data();
  JsonWriter json(AppendJsonString);
  json.Open('{');
  json.Key("file");
  json.String(fileName);
  json.Key("compounds");
  json.Whole(dataSet.table.CompoundCount());
  json.Key("descriptors");
  json.Whole(dataSet.table.DescriptorCount());
  json.Key("id_column");
  json.String(dataSet.layout.id.name);
  json.Key("activity_column");
  json.String(dataSet.layout.activity.name);
  json.Key("layout");
  WriteLayoutJson(json, dataSet.layout);
  json.Strings("descriptor_columns", dataSet.descriptorNames);
  json.Key("dropped");
  json.Open('{');
  json.Strings("columns", dataSet.dropped.columns);
  json.Key("rows");
  json.Open('[');
  for (const DroppedRow& row : dataSet.dropped.rows) {
    json.Open('{');
    json.Key("line");
    json.Whole(row.line);
    json.Key("id");
    json.String(row.id);
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
  json.Key("scale").String(std::string(ScalingName(run.scaling)));
  json.Key("permutations").Whole(run.significance.permutations);
  // A seed without permutations drew nothing.
  if (run.significance.permutations > 0) {
    json.Key("seed").Unsigned(run.significance.seed);
  } else {
    json.Key("seed").Null();
  }
  WriteThresholds(json, run);
  if (compounds) WriteCompounds(json, dataSet, *compounds);
  json.Close('}');
  return json.Text() + "\n";
}

}  // namespace zeli
