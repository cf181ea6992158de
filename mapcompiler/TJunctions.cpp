// T-junction fixing: vertices snap to a 1/32 grid through a spatial hash,
// and every triangle edge that passes through a snapped vertex is split
// there, so neighbouring surfaces share their vertices and leave no cracks.

#include <cmath>
#include <cstring>
#include <deque>

#include "baselib/mapfile/MapEntity.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Plane.h"
#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapModels.h"
#include "mapcompiler/DmapStages.h"

struct tjunctionVertex_t {
    tjunctionVertex_t* next = nullptr;
    zkVec3 position;
    int iv[3] = {};
};

namespace {

constexpr int HASH_BINS = 16;
constexpr float SNAP_FRACTIONS = 32.0f;
constexpr float SNAP_INVERSE = 1.0f / 32.0f;
constexpr float SNAP_ROUNDING = 1.0f / 64.0f;
constexpr float HASH_SCALE_FACTOR = 0.0625f;
constexpr float SPLIT_LINE_DISTANCE = 0.05625f;
// Of a static model's vertex array only every third vertex enters the world's hash.
constexpr size_t MODEL_VERTEX_STEP = 3;

// The one hash of a fixing pass.
struct tjunctionHash_t {
    std::deque<tjunctionVertex_t> vertices;
    tjunctionVertex_t* buckets[HASH_BINS][HASH_BINS][HASH_BINS] = {};
    zkBounds bounds;
    float scale[3] = {};
    int intScale[3] = {};
    int intMin[3] = {};
};
tjunctionHash_t hash;

int ClampBin(int bin) {
    return bin < 0 ? 0 : (bin >= HASH_BINS ? HASH_BINS - 1 : bin);
}

tjunctionVertex_t* GetHashVert(zkVec3& position) {
    int iv[3];
    int bin[3];
    for (int i = 0; i < 3; i++) {
        iv[i] = static_cast<int>(std::floor((position[i] + SNAP_ROUNDING) * SNAP_FRACTIONS));
        bin[i] = ClampBin((iv[i] - hash.intMin[i]) / hash.intScale[i]);
    }
    tjunctionVertex_t*& head = hash.buckets[bin[0]][bin[1]][bin[2]];
    for (tjunctionVertex_t* v = head; v != nullptr; v = v->next) {
        if (std::abs(v->iv[0] - iv[0]) <= 1 && std::abs(v->iv[1] - iv[1]) <= 1 && std::abs(v->iv[2] - iv[2]) <= 1) {
            position = v->position;
            return v;
        }
    }
    hash.vertices.emplace_back();
    tjunctionVertex_t* v = &hash.vertices.back();
    for (int i = 0; i < 3; i++) {
        v->iv[i] = iv[i];
        v->position[i] = static_cast<float>(iv[i]) * SNAP_INVERSE;
    }
    v->next = head;
    head = v;
    position = v->position;
    return v;
}

bool GroupIsDiscrete(const areaGroup_t& group) {
    return group.material != nullptr && MaterialIsDiscrete(group.material);
}

template <typename GroupVisit>
void SetupHash(GroupVisit&& forEachGroup) {
    FreeTJunctionHash();
    zkBounds& b = hash.bounds;
    b.Clear();
    forEachGroup([&b](areaGroup_t& group) {
        for (const dmapTri_t& tri : group.triList) {
            for (const zkDrawVert& v : tri.v) {
                b.AddPoint(v.xyz);
            }
        }
    });
    if (b.IsCleared()) {
        // Groups without triangles (a brush whose every side is undrawn): an
        // empty box keeps the grid finite.
        b.AddPoint(zkVec3(0.0f, 0.0f, 0.0f));
    }
    for (int i = 0; i < 3; i++) {
        b.min[i] = std::floor(b.min[i] - 1.0f);
        b.max[i] = std::ceil(b.max[i] + 1.0f);
        hash.intMin[i] = static_cast<int>(b.min[i] * SNAP_FRACTIONS);
        hash.scale[i] = (b.max[i] - b.min[i]) * HASH_SCALE_FACTOR;
        hash.intScale[i] = std::max(1, static_cast<int>(hash.scale[i] * SNAP_FRACTIONS));
    }
    forEachGroup([](areaGroup_t& group) {
        if (GroupIsDiscrete(group)) {
            return;
        }
        for (dmapTri_t& tri : group.triList) {
            for (int k = 0; k < 3; k++) {
                tri.hashVert[k] = GetHashVert(tri.v[k].xyz);
            }
        }
    });
}

zkVec3 HashPlaneNormal(const dmapTri_t& tri) {
    const zkVec3& a = tri.hashVert[0]->position;
    zkVec3 normal = (tri.hashVert[1]->position - a).Cross(tri.hashVert[2]->position - a);
    if (normal.Normalize() != 0.0f) {
        SnapAxialNormal(normal);
    }
    return normal;
}

// Splits the triangle at the vertex into two halves (second half first);
// false when no edge takes the vertex.
bool SplitTriByVertex(const dmapTri_t& tri, tjunctionVertex_t* vertex, dmapTri_t halves[2]) {
    if (tri.hashVert[0] == vertex || tri.hashVert[1] == vertex || tri.hashVert[2] == vertex) {
        return false;
    }
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        const zkDrawVert& v1 = tri.v[i];
        const zkDrawVert& v2 = tri.v[j];
        zkVec3 dir = v2.xyz - v1.xyz;
        const float len = dir.Normalize();
        const zkVec3 delta = vertex->position - v1.xyz;
        const float d = delta * dir;
        if (d <= 0.0f || d >= len) {
            continue;
        }
        const zkVec3 offLine = delta - dir * d;
        if (offLine.Length() >= SPLIT_LINE_DISTANCE) {
            continue;
        }
        const float f = d / len;
        zkDrawVert split = {};
        split.xyz = vertex->position;
        split.st.x = v1.st.x + f * (v2.st.x - v1.st.x);
        split.st.y = v1.st.y + f * (v2.st.y - v1.st.y);
        split.normal = v1.normal + f * (v2.normal - v1.normal);
        split.normal.Normalize();
        dmapTri_t one = tri;
        one.v[j] = split;
        one.hashVert[j] = vertex;
        dmapTri_t two = tri;
        two.v[i] = split;
        two.hashVert[i] = vertex;
        if (HashPlaneNormal(one) * HashPlaneNormal(two) <= 0.0f) {
            continue;
        }
        halves[0] = two;
        halves[1] = one;
        return true;
    }
    return false;
}

zkBounds TriBounds(const dmapTri_t& tri) {
    zkBounds b;
    b.Clear();
    for (const zkDrawVert& v : tri.v) {
        b.AddPoint(v.xyz);
    }
    return b;
}

void BinRange(const zkBounds& b, int first[3], int last[3]) {
    for (int i = 0; i < 3; i++) {
        first[i] = ClampBin(static_cast<int>((b.min[i] - 1.0f - hash.bounds.min[i]) / hash.scale[i]));
        last[i] = ClampBin(static_cast<int>((b.max[i] + 1.0f - hash.bounds.min[i]) / hash.scale[i]));
    }
}

// An edge takes only a vertex within a split distance of it, so one more
// than a unit beyond the triangle's bounds splits none of its pieces.
bool NearBounds(const zkVec3& p, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (p[i] < b.min[i] - 1.0f || p[i] > b.max[i] + 1.0f) {
            return false;
        }
    }
    return true;
}

// Splits every piece that takes the vertex, in place of the piece (second
// half first); pieces are copied only once one splits, as most vertices
// split none.
void SplitPiecesByVertex(triList_t& pieces, tjunctionVertex_t* vertex, triList_t& scratch) {
    dmapTri_t halves[2];
    size_t k = 0;
    while (k < pieces.size() && !SplitTriByVertex(pieces[k], vertex, halves)) {
        k++;
    }
    if (k == pieces.size()) {
        return;
    }
    scratch.assign(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(k));
    scratch.push_back(halves[0]);
    scratch.push_back(halves[1]);
    for (k++; k < pieces.size(); k++) {
        if (SplitTriByVertex(pieces[k], vertex, halves)) {
            scratch.push_back(halves[0]);
            scratch.push_back(halves[1]);
        } else {
            scratch.push_back(pieces[k]);
        }
    }
    pieces.swap(scratch);
}

triList_t FixTriangleAgainstHash(const dmapTri_t& tri) {
    triList_t fixed;
    if (tri.hashVert[0] == tri.hashVert[1] || tri.hashVert[1] == tri.hashVert[2] ||
        tri.hashVert[0] == tri.hashVert[2]) {
        return fixed;
    }
    fixed.push_back(tri);
    const zkBounds bounds = TriBounds(tri);
    int first[3];
    int last[3];
    BinRange(bounds, first, last);
    triList_t scratch;
    for (int x = first[0]; x <= last[0]; x++) {
        for (int y = first[1]; y <= last[1]; y++) {
            for (int z = first[2]; z <= last[2]; z++) {
                for (tjunctionVertex_t* v = hash.buckets[x][y][z]; v != nullptr; v = v->next) {
                    if (NearBounds(v->position, bounds)) {
                        SplitPiecesByVertex(fixed, v, scratch);
                    }
                }
            }
        }
    }
    return fixed;
}

void FixGroup(areaGroup_t& group) {
    if (GroupIsDiscrete(group)) {
        return;
    }
    triList_t fixed;
    for (const dmapTri_t& tri : group.triList) {
        MergeTriLists(fixed, FixTriangleAgainstHash(tri));
    }
    group.triList = std::move(fixed);
}

int CountGroupListTris(const areaGroupList_t& groups) {
    int count = 0;
    for (const areaGroup_t& group : groups) {
        count += static_cast<int>(group.triList.size());
    }
    return count;
}

bool ModelNeedsWelding(const char* model) {
    return strstr(model, ".lwo") != nullptr || strstr(model, ".ase") != nullptr || strstr(model, ".ma") != nullptr;
}

// Every third vertex of the world's static models (0, 3, 6, ...) joins the
// hash, so world triangles split where those corners touch them. Only every
// third: that is what compiled maps have always held, and taking them all
// would change the triangles of every map already compiled.
bool WithinWorld(const zkVec3& p) {
    return std::fabs(p.x) <= MAX_WORLD_COORD && std::fabs(p.y) <= MAX_WORLD_COORD && std::fabs(p.z) <= MAX_WORLD_COORD;
}

void HashStaticModelVertices() {
    for (int i = 1; i < dmapGlobals.NumEntities(); i++) {
        const zkMapEntity& mapEntity = *dmapGlobals.entities[i].mapEntity;
        const zkDict& args = mapEntity.epairs;
        if (zkStr::CompareNoCase(args.GetString("classname"), "func_static") != 0 ||
            !ModelNeedsWelding(args.GetString("model"))) {
            continue;
        }
        const std::vector<dmapModelSurface_t> surfaces = DmapModelSurfaces(args.GetString("model"));
        zkMat3 axis;
        zkVec3 origin;
        EntityAxisAndOrigin(mapEntity, axis, origin);
        for (const dmapModelSurface_t& surface : surfaces) {
            for (size_t j = 0; j < surface.verts.size(); j += MODEL_VERTEX_STEP) {
                zkVec3 p = surface.verts[j].xyz * axis + origin;
                // A vertex that a hostile placement put past the world's bound lies on no world edge.
                if (WithinWorld(p)) {
                    GetHashVert(p);
                }
            }
        }
    }
}

}  // namespace

void FreeTJunctionHash() {
    hash.vertices.clear();
    std::memset(hash.buckets, 0, sizeof(hash.buckets));
}

void FixAreaGroupsTjunctions(areaGroupList_t& groups) {
    if (dmapGlobals.noTJunc || groups.empty()) {
        return;
    }
    if (dmapGlobals.verbose) {
        common->Printf("----- FixAreaGroupsTjunctions -----\n");
        common->Printf("%6i triangles in\n", CountGroupListTris(groups));
    }
    SetupHash([&groups](auto&& visit) {
        for (areaGroup_t& group : groups) {
            visit(group);
        }
    });
    for (areaGroup_t& group : groups) {
        FixGroup(group);
    }
    if (dmapGlobals.verbose) {
        common->Printf("%6i triangles out\n", CountGroupListTris(groups));
    }
}

void FixEntityAreaTjunctions(dmapEntity_t& entity) {
    for (areaGroupList_t& groups : entity.areas) {
        FixAreaGroupsTjunctions(groups);
        FreeTJunctionHash();
    }
}

void FixGlobalTjunctions(dmapEntity_t& entity) {
    common->Printf("----- FixGlobalTjunctions -----\n");
    SetupHash([&entity](auto&& visit) {
        for (areaGroupList_t& groups : entity.areas) {
            for (areaGroup_t& group : groups) {
                visit(group);
            }
        }
    });
    if (&entity == &dmapGlobals.entities[0]) {
        HashStaticModelVertices();
    }
    for (areaGroupList_t& groups : entity.areas) {
        for (areaGroup_t& group : groups) {
            FixGroup(group);
        }
    }
    FreeTJunctionHash();
}
