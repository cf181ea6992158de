#ifndef GAME_FRACTURELINKS_H
#define GAME_FRACTURELINKS_H

// Which shards of a broken pane share an edge. Two shards are neighbours
// when an edge of one overlaps an edge of the other, running the opposite
// way along the same line (within 0.1 units). A shard with an edge that no
// other shard shares lies on the pane's border.
//
// Shards are visited in order and the result depends on that order (a pair
// found once is not tested again, and the border flag of a shard is decided
// when its own edges have been tested). The reference scan tests every pair
// of shards; LinkSharedEdges asks a grid of edge cells which shards can touch
// an edge at all and tests only those, in the same shard and edge order, so
// both give the same lists while the grid's cost grows with the shard count
// rather than with its square.

#include <vector>

#include "baselib/math/Vector.h"

// One shard's polygon in world space, in winding order.
using fractureShardPoints_t = std::vector<zkVec3>;

struct fractureLinks_t {
    std::vector<std::vector<int>> neighbours;   // per shard, in the order they were found
    std::vector<std::vector<bool>> edgeShared;  // per shard and edge (edge k runs from point k to k + 1)
    std::vector<bool> touchesBorder;            // per shard
};

fractureLinks_t LinkSharedEdges(const std::vector<fractureShardPoints_t>& shards);
// Tests every pair of shards: the reference the grid must agree with.
fractureLinks_t LinkSharedEdgesPairwise(const std::vector<fractureShardPoints_t>& shards);

#endif
