// The whole core: read a data set, compute the index at one threshold or many, write the report.
#pragma once

#include "zeli/dataset/delimited_reader.h"
#include "zeli/dataset/reader.h"
#include "zeli/index/pipeline.h"
#include "zeli/index/sweep.h"
#include "zeli/index/warnings.h"
#include "zeli/report/report.h"
