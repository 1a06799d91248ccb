// The order a shuffled road takes (--shuffle): the HTTP and mail sessions'
// operations interleaved at random, each session's own operations in their
// order, and the two sessions released in a random order. Every step keeps
// its checks: the lines of a step are its own whatever runs around it, and
// what the module holds after a release follows from the objects alive. The order follows from the seed alone, the same
// on every platform (std::mt19937's numbers, no distribution of the library's).
#pragma once

#include <vector>

#include "heurap_road/road_steps.h"

namespace heurap {
namespace host {

// `steps` (the road's table) in the order `seed` gives.
std::vector<RoadStep> ShuffledSteps(std::vector<RoadStep> steps, unsigned seed);

}  // namespace host
}  // namespace heurap
