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

}  // namespace zeli
