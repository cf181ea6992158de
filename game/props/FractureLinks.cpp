#include "game/props/FractureLinks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"

namespace {
constexpr float EDGE_EPSILON = 0.1f;
// Edges that match lie within the epsilon of each other's line on both
// across-axes; growing every edge's box by more than that diagonal makes
// matching edges share a grid cell.
constexpr float CELL_BOX_MARGIN = 0.25f;
// An edge's box spans at most this many cells per axis beyond its first.
constexpr float LONGEST_EDGE_CELLS = 4.0f;
constexpr float MIN_CELL_SIZE = 1.0f;
constexpr int CELL_COORD_BITS = 21;
constexpr int64_t CELL_COORD_BIAS = int64_t{1} << (CELL_COORD_BITS - 1);

// The four planes that decide whether another edge overlaps edge p1 -> p2
// running the other way: two across the ends, two along the line.
struct edgePlanes_t {
    zkVec3 start;
    zkVec3 end;
    zkVec3 dir;
    zkVec3 across[2];

    edgePlanes_t(const zkVec3& p1, const zkVec3& p2) : start(p1), end(p2), dir(p2 - p1) {
        dir.Normalize();
        const zkMat3 frame = dir.ToMat3();
        across[0] = frame[1];
        across[1] = frame[2];
    }
    bool OnLine(const zkVec3& point) const {
        return std::fabs(across[0] * (point - start)) <= EDGE_EPSILON &&
               std::fabs(across[1] * (point - start)) <= EDGE_EPSILON;
    }
    // The other edge runs from `from` to `to`.
    bool Overlaps(const zkVec3& from, const zkVec3& to) const {
        return dir * (from - start) > EDGE_EPSILON && -(dir * (to - end)) > EDGE_EPSILON && OnLine(from) &&
               OnLine(to);
    }
};

// The edge of the shard that overlaps the planes' edge, walked from the last
// point backwards; -1 when none does.
int MatchingEdge(const edgePlanes_t& planes, const fractureShardPoints_t& shard) {
    const int m = static_cast<int>(shard.size());
    for (int l = m - 1; l >= 0; l--) {
        const int previous = (l - 1 + m) % m;
        if (planes.Overlaps(shard[previous], shard[l])) {
            return previous;
        }
    }
    return -1;
}

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

fractureLinks_t EmptyLinks(const std::vector<fractureShardPoints_t>& shards) {
    fractureLinks_t links;
    links.neighbours.resize(shards.size());
    links.edgeShared.resize(shards.size());
    links.touchesBorder.assign(shards.size(), false);
    for (size_t i = 0; i < shards.size(); i++) {
        links.edgeShared[i].assign(shards[i].size(), false);
    }
    return links;
}

// Links shard i's edge k with shard j when they overlap; true when they do.
bool TryLink(fractureLinks_t& links, const std::vector<fractureShardPoints_t>& shards, const edgePlanes_t& planes,
             int i, int k, int j) {
    if (j == i || Contains(links.neighbours[i], j)) {
        return false;
    }
    const int shared = MatchingEdge(planes, shards[j]);
    if (shared < 0) {
        return false;
    }
    links.neighbours[i].push_back(j);
    links.neighbours[j].push_back(i);
    links.edgeShared[i][k] = true;
    links.edgeShared[j][shared] = true;
    return true;
}

void DecideBorder(fractureLinks_t& links, int i) {
    const std::vector<bool>& shared = links.edgeShared[i];
    links.touchesBorder[i] = std::find(shared.begin(), shared.end(), false) != shared.end();
}

edgePlanes_t PlanesOfEdge(const fractureShardPoints_t& shard, int k) {
    return edgePlanes_t(shard[k], shard[(k + 1) % shard.size()]);
}

// A uniform grid of cells keyed by their packed coordinates; every edge is
// entered in each cell its grown box touches.
class EdgeGrid {
public:
    explicit EdgeGrid(const std::vector<fractureShardPoints_t>& shards) {
        cellSize = ChooseCellSize(shards);
        for (size_t i = 0; i < shards.size(); i++) {
            for (size_t k = 0; k < shards[i].size(); k++) {
                ForEachCell(EdgeBox(shards[i], static_cast<int>(k)),
                            [&](uint64_t key) { entries.push_back({key, static_cast<int>(i)}); });
            }
        }
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }

    // The shards with an edge in a cell the box touches, ascending and once each.
    void Candidates(const zkBounds& box, std::vector<int>& out) const {
        out.clear();
        ForEachCell(box, [&](uint64_t key) {
            auto first = std::lower_bound(entries.begin(), entries.end(), entry_t{key, -1});
            for (auto it = first; it != entries.end() && it->key == key; ++it) {
                out.push_back(it->shard);
            }
        });
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    static zkBounds EdgeBox(const fractureShardPoints_t& shard, int k) {
        zkBounds box;
        box.Clear();
        box.AddPoint(shard[k]);
        box.AddPoint(shard[(k + 1) % shard.size()]);
        const zkVec3 margin(CELL_BOX_MARGIN, CELL_BOX_MARGIN, CELL_BOX_MARGIN);
        box.min -= margin;
        box.max += margin;
        return box;
    }

private:
    struct entry_t {
        uint64_t key;
        int shard;
        bool operator<(const entry_t& other) const {
            return key != other.key ? key < other.key : shard < other.shard;
        }
        bool operator==(const entry_t& other) const { return key == other.key && shard == other.shard; }
    };

    // The mean edge length, but large enough that the longest edge spans only a few cells.
    static float ChooseCellSize(const std::vector<fractureShardPoints_t>& shards) {
        double total = 0.0;
        float longest = 0.0f;
        int count = 0;
        for (const fractureShardPoints_t& shard : shards) {
            for (size_t k = 0; k < shard.size(); k++) {
                const float length = (shard[(k + 1) % shard.size()] - shard[k]).Length();
                total += length;
                longest = std::max(longest, length);
                count++;
            }
        }
        const float mean = count > 0 ? static_cast<float>(total / count) : MIN_CELL_SIZE;
        return std::max({mean, longest / LONGEST_EDGE_CELLS, MIN_CELL_SIZE});
    }

    int64_t Cell(float coordinate) const {
        const int64_t cell = static_cast<int64_t>(std::floor(coordinate / cellSize));
        return std::clamp(cell, -CELL_COORD_BIAS, CELL_COORD_BIAS - 1);
    }

    static uint64_t Key(int64_t x, int64_t y, int64_t z) {
        return static_cast<uint64_t>(x + CELL_COORD_BIAS) << (2 * CELL_COORD_BITS) |
               static_cast<uint64_t>(y + CELL_COORD_BIAS) << CELL_COORD_BITS |
               static_cast<uint64_t>(z + CELL_COORD_BIAS);
    }

    template <class Visit>
    void ForEachCell(const zkBounds& box, Visit visit) const {
        for (int64_t x = Cell(box.min.x); x <= Cell(box.max.x); x++) {
            for (int64_t y = Cell(box.min.y); y <= Cell(box.max.y); y++) {
                for (int64_t z = Cell(box.min.z); z <= Cell(box.max.z); z++) {
                    visit(Key(x, y, z));
                }
            }
        }
    }

    float cellSize = MIN_CELL_SIZE;
    std::vector<entry_t> entries;
};
}  // namespace

fractureLinks_t LinkSharedEdgesPairwise(const std::vector<fractureShardPoints_t>& shards) {
    fractureLinks_t links = EmptyLinks(shards);
    const int count = static_cast<int>(shards.size());
    for (int i = 0; i < count; i++) {
        for (int k = 0; k < static_cast<int>(shards[i].size()); k++) {
            const edgePlanes_t planes = PlanesOfEdge(shards[i], k);
            for (int j = 0; j < count; j++) {
                TryLink(links, shards, planes, i, k, j);
            }
        }
        DecideBorder(links, i);
    }
    return links;
}

fractureLinks_t LinkSharedEdges(const std::vector<fractureShardPoints_t>& shards) {
    fractureLinks_t links = EmptyLinks(shards);
    const EdgeGrid grid(shards);
    std::vector<int> candidates;
    const int count = static_cast<int>(shards.size());
    for (int i = 0; i < count; i++) {
        for (int k = 0; k < static_cast<int>(shards[i].size()); k++) {
            const edgePlanes_t planes = PlanesOfEdge(shards[i], k);
            grid.Candidates(EdgeGrid::EdgeBox(shards[i], k), candidates);
            for (int j : candidates) {
                TryLink(links, shards, planes, i, k, j);
            }
        }
        DecideBorder(links, i);
    }
    return links;
}
