#ifndef GAME_AI_WALLCHAINS_H
#define GAME_AI_WALLCHAINS_H

// Orders directed edges into chains that continue head to tail. Each edge
// starts as a chain of its own; the first pair of chains (j < k, in array
// order) that meets joins (k's end on j's start puts k before j, else j's end
// on k's start puts k after j), k leaves the array and the scan starts again,
// until no pair meets. The chains are then read out in array order.
//
// Only the chain that just grew can meet a chain before it, so the scan goes
// on from there instead of from the first chain, and each chain's partners
// are looked up by vertex: the joins come out in the same order at a cost
// that follows the number of edges, not its cube.

#include <vector>

struct wallEdgeEnds_t {
    int start;
    int end;
};

// The positions of the edges in chain order.
std::vector<int> OrderWallEdgeChains(const std::vector<wallEdgeEnds_t>& edges);

#endif
