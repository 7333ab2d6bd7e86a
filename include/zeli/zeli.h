// zeli's front door: what a caller of the core uses, and all a front includes of it besides the
// general utilities of zeli/base/. Read a data set, place its compounds once, then ask for the
// index at any threshold, a sweep, the findings and the report:
//
//   zeli::Outcome<zeli::Analysis, zeli::LoadFailure> loaded = zeli::Analysis::ReadFile("data.csv", {});
//   if (!loaded) { /* std::visit over loaded.Error(): OpenFailure, Refusal or DataSetErrors */ }
//   zeli::Analysis& analysis = loaded.Value();
//   analysis.Place({});
//   const zeli::Result result = analysis.At(6.5f);  // result.agreement.index
//
// Every entry below is a header with its contract; nothing else of the core is needed.
#pragma once

// The analysis: one data set from loading to results, the same for every front. Loading gives
// the analysis or a LoadFailure (the file not opened, a setting refused with its remedies, or the
// file's errors); Place must come before At, Sweep and the placement's findings. FindingsAt
// gives every warning of a run in the order the fronts show them. Facts and remedies are data:
// a front words them (RemedyWording), never the core.
#include "zeli/analysis/analysis.h"

// The reading's settings (DelimitedOptions, ColumnChoice, the parsers of their texts), the
// refusals and remedies (SettingError, Remedy, WithRemedy) and the errors of a file
// (DataSetError, FormatDataSetErrors): every front parses and words them through these.
#include "zeli/dataset/data_set_error.h"
#include "zeli/dataset/reading_options.h"

// What a reading found: the layout (which column is the id, the activity, a descriptor or left
// out, and why), and the findings (a sentence and the remedies that would change it).
#include "zeli/dataset/data_set_layout.h"
#include "zeli/dataset/finding.h"

// The compounds as a table and as a view over a caller's arrays; the limits every reader keeps.
#include "zeli/dataset/compound_table.h"
#include "zeli/dataset/data_set_limits.h"

// Opening a data set file as a regular file only; a file that is no text (a workbook, an
// archive), told from its first bytes.
#include "zeli/dataset/data_set_file.h"
#include "zeli/dataset/non_text_file.h"

// The two readers, for a caller that wants the table alone: the dialogue's fixed layout (counts
// typed, columns in their places) and the delimited reader of the other fronts.
#include "zeli/delimited/delimited_reader.h"
#include "zeli/fixed_layout/reader.h"

// The results: the classes at a threshold, the placement and the Result (ComputeIndex is the
// whole run in one call over a table), a sweep's rows, the run's progress and cancelling, and the
// threshold as a front reads it (ReadThreshold, with its problem as a kind).
#include "zeli/index/activity_classes.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/run_control.h"
#include "zeli/index/sweep.h"
#include "zeli/index/threshold.h"
#include "zeli/index/warnings.h"

// Report writing: the per-compound report (one table of columns, ReportColumns), the JSON writer
// of the command line's and the page's answers, the layout in JSON, and saving a file atomically
// in the place of the earlier one.
#include "zeli/report/json_writer.h"
#include "zeli/report/layout_json.h"
#include "zeli/report/report.h"
#include "zeli/report/save_file.h"

// The version, from the build.
#include "zeli/version.h"
