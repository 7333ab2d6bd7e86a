// The whole core: read a data set, compute the index, write the report.
#pragma once

#include "zeli/dataset/reader.h"
#include "zeli/index/pipeline.h"
#include "zeli/report/report.h"
