#include "zeli/analysis/analysis.h"
