#ifndef COLLISION_COLLISIONNODEINDEX_H
#define COLLISION_COLLISIONNODEINDEX_H

// The polygon refs of crowded tree nodes by position, for the finishing
// steps of a model. Merging and internal-edge marking offer every polygon
// to each polygon listed in the nodes its bounds reach, in list order; a
// leaf that no brush split (a patch terrain, a render model's flat area)
// may list thousands, which made finishing grow with the square of them.
// Only polygons whose bounds touch can merge or share an edge, so a grid
// over a crowded node's refs hands out just the refs whose cells the
// bounds reach, still in list order; the offers that are skipped would all
// have been refused at their bounds test, so every result stays the same.
//
// The index is made for one finishing step. While it lives a node's refs
// may change their polygon or lose it (a null ref), but none is added or
// reordered: merging removes refs by nulling them and unlinks them after.

#include <unordered_map>
#include <vector>

#include "collision/CollisionModelLocal.h"

class cmNodePolygonIndex {
public:
    // Indexes every node of the tree whose list is crowded.
    void Build(cmNode_t* root);

    // Calls visit(ref) for the refs of node, in list order, whose polygon may
    // touch bounds (every ref that holds a polygon touching them is among
    // them) until visit answers true; answers whether it did.
    template <typename Visit>
    bool ForEachNear(cmNode_t* node, const zkBounds& bounds, const Visit& visit);

    bool IsIndexed(const cmNode_t* node) const { return !grids.empty() && grids.count(node) != 0; }

    // The ref now holds a polygon whose bounds grew (a merged polygon).
    void Widen(const cmNode_t* node, cmPolygonRef_t* ref);

    // Lists at least this long are indexed; tests raise it to compare with
    // walking every list whole.
    static int minIndexedRefs;

private:
    struct grid_t {
        std::vector<cmPolygonRef_t*> refs;  // list order when built
        std::unordered_map<const cmPolygonRef_t*, int> position;
        zkVec3 origin;
        zkVec3 scale;  // cells per unit on each axis
        int dims[3] = {1, 1, 1};
        std::vector<std::vector<int>> cells;
        std::vector<int> wide;  // refs covering many cells, or with bounds that are not numbers
        std::vector<int> seen;
        int stamp = 0;
    };
    struct cellRange_t {
        int lo[3];
        int hi[3];
        long long count;
    };

    void BuildGrid(cmNode_t* node, int numRefs);
    static bool RangeOf(const grid_t& grid, const zkBounds& bounds, cellRange_t& range);
    static void Insert(grid_t& grid, int index);
    // The positions of the refs whose cells the bounds reach, ascending;
    // false when the bounds reach so far that the whole list is as cheap.
    static bool Gather(grid_t& grid, const zkBounds& bounds, std::vector<int>& out);

    std::unordered_map<const cmNode_t*, grid_t> grids;
    std::vector<int> gathered;
};

template <typename Visit>
bool cmNodePolygonIndex::ForEachNear(cmNode_t* node, const zkBounds& bounds, const Visit& visit) {
    const auto found = grids.empty() ? grids.end() : grids.find(node);
    if (found == grids.end()) {
        for (cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            if (ref->p != nullptr && visit(ref)) {
                return true;
            }
        }
        return false;
    }
    grid_t& grid = found->second;
    std::vector<int> positions;
    positions.swap(gathered);
    const bool near = Gather(grid, bounds, positions);
    const size_t count = near ? positions.size() : grid.refs.size();
    bool stopped = false;
    for (size_t i = 0; i < count && !stopped; i++) {
        cmPolygonRef_t* ref = grid.refs[near ? static_cast<size_t>(positions[i]) : i];
        stopped = ref->p != nullptr && visit(ref);
    }
    positions.swap(gathered);
    return stopped;
}

#endif
