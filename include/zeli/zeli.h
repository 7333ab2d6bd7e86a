// The whole core: read a data set, compute the index at one threshold or many, write the report;
// the analysis (analysis/analysis.h) is the one run that every front of zeli makes of them.
#pragma once

#include "zeli/analysis/analysis.h"
#include "zeli/delimited/delimited_reader.h"
#include "zeli/fixed_layout/reader.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/sweep.h"
#include "zeli/index/threshold.h"
#include "zeli/index/warnings.h"
#include "zeli/report/report.h"
#include "zeli/version.h"
