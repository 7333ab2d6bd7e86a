// How often a compound's paired neighbour shares its class, and the index made of it.
#pragma once

#include "zeli/index/activity_classes.h"
#include "zeli/index/neighbour_pairing.h"

namespace zeli {

struct Agreement {
  float truePositives = 0.0f;  // H compounds paired with an H compound
  float trueNegatives = 0.0f;  // L compounds paired with an L compound
  float index = 0.0f;          // the mean over both classes of the agreeing fraction; NaN for an empty class
};

Agreement ComputeAgreementIndex(const ActivityClasses& classes, const NeighbourPairing& pairing);

// The index from the counts: (TP / H + TN / L) / 2 in double, rounded to single precision. An
// empty class gives 0/0, and the index is NaN.
float IndexFromCounts(float truePositives, float activeCount, float trueNegatives, float lessActiveCount);

}  // namespace zeli
