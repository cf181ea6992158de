// T-junction fixing: snapping to the 1/32 grid and splitting edges that
// pass through another triangle's corner.

#include <algorithm>

#include "baselib/mapfile/MapEntity.h"
#include "mapcompiler/DmapModels.h"
#include "tests/mapcompiler/DmapFixture.h"

namespace {

// Builds a triangle whose texture coordinates are its x and y divided by 64, so the right value at
// a split corner is known beforehand: (64, 32, 0) has (1, 0.5). The normal is +z whichever way the
// corners wind.
dmapTri_t Tri(const zkMaterial* material, const zkVec3& a, const zkVec3& b, const zkVec3& c) {
    dmapTri_t tri;
    tri.material = material;
    const zkVec3* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; i++) {
        tri.v[i].xyz = *corners[i];
        tri.v[i].normal = zkVec3(0, 0, 1);
        tri.v[i].st = zkVec2(corners[i]->x / 64, corners[i]->y / 64);
    }
    return tri;
}

class DmapTJunctionTest : public DmapTest {
protected:
    void SetUp() override {
        DmapTest::SetUp();
        wall = declManager->FindMaterial("textures/wall");
        gui = declManager->FindMaterial("textures/gui");
    }
    // Makes one group per list, with the material of the list's first triangle. A list must
    // therefore hold at least one triangle; the test of empty groups builds its groups by hand.
    areaGroupList_t Groups(std::initializer_list<triList_t> lists) {
        areaGroupList_t groups;
        for (const triList_t& list : lists) {
            areaGroup_t group;
            group.material = list.front().material;
            group.triList = list;
            groups.push_back(std::move(group));
        }
        return groups;
    }
    // Fixes the groups in place and returns the number of triangles left in all of them. Tests
    // read that total: each split adds one and each collapsed triangle takes one away.
    int Fix(areaGroupList_t& groups) {
        FixAreaGroupsTjunctions(groups);
        // The hash is dropped after each fix, so that a test calling this repeatedly doesn't carry
        // vertices from one set of groups into the next.
        FreeTJunctionHash();
        int count = 0;
        for (const areaGroup_t& group : groups) {
            count += static_cast<int>(group.triList.size());
        }
        return count;
    }
    const zkMaterial* wall = nullptr;
    const zkMaterial* gui = nullptr;
};

TEST_F(DmapTJunctionTest, GroupsWithoutTrianglesLeaveNothingToFix) {
    areaGroupList_t groups(2);
    groups[0].material = wall;
    groups[1].material = wall;
    EXPECT_EQ(Fix(groups), 0);
}

TEST_F(DmapTJunctionTest, LongEdgeSplitsAtTheSharedMiddleVertex) {
    areaGroupList_t groups = Groups({{
        Tri(wall, zkVec3(0, 0, 0), zkVec3(64, 0, 0), zkVec3(64, 64, 0)),
        Tri(wall, zkVec3(0, 0, 0), zkVec3(64, 64, 0), zkVec3(0, 64, 0)),
        Tri(wall, zkVec3(64, 0, 0), zkVec3(128, 0, 0), zkVec3(128, 32, 0)),
        Tri(wall, zkVec3(64, 0, 0), zkVec3(128, 32, 0), zkVec3(64, 32, 0)),
        Tri(wall, zkVec3(64, 32, 0), zkVec3(128, 32, 0), zkVec3(128, 64, 0)),
        Tri(wall, zkVec3(64, 32, 0), zkVec3(128, 64, 0), zkVec3(64, 64, 0)),
    }});
    // Only the first triangle's edge from (64, 0, 0) to (64, 64, 0) has a foreign corner inside
    // it, at (64, 32, 0), so six triangles become seven.
    EXPECT_EQ(Fix(groups), 7);
    // The halves keep the split corner's interpolated texture coordinates.
    bool found = false;
    for (const dmapTri_t& tri : groups.front().triList) {
        for (const zkDrawVert& v : tri.v) {
            if (v.xyz == zkVec3(64, 32, 0)) {
                EXPECT_FLOAT_EQ(v.st.x, 1.0f);
                EXPECT_FLOAT_EQ(v.st.y, 0.5f);
                found = true;
            }
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(DmapTJunctionTest, SplitsAVertexOneGridStepOffTheLineButNotTwo) {
    struct Case {
        float offset;
        int triangles;
    };
    // Both offsets are whole multiples of 1/32, so snapping leaves them alone and the case
    // measures only the distance allowed from the edge. At 1/32 the large triangle splits and the
    // total is 3; at 1/16 it stays 2.
    for (const Case& c : {Case{1.0f / 32, 3}, Case{1.0f / 16, 2}}) {
        areaGroupList_t groups = Groups({{
            Tri(wall, zkVec3(0, 0, 0), zkVec3(64, 0, 0), zkVec3(0, 64, 0)),
            Tri(wall, zkVec3(32, -c.offset, 0), zkVec3(24, -10, 0), zkVec3(40, -10, 0)),
        }});
        EXPECT_EQ(Fix(groups), c.triangles) << c.offset;
    }
}

// Half the z of the cross product, for triangles lying flat in the xy plane. It is positive when
// the corners run counterclockwise seen from +z, so the sign tells which way a piece faces.
float SignedArea(const dmapTri_t& tri) {
    return 0.5f * (tri.v[1].xyz - tri.v[0].xyz).Cross(tri.v[2].xyz - tri.v[0].xyz).z;
}

// Several corners on one triangle's edges, and one far away: each corner on
// an edge splits it once, the pieces cover the triangle exactly and face as
// it does, and the far corner splits nothing.
TEST_F(DmapTJunctionTest, EveryCornerOnATrianglesEdgesSplitsItOnce) {
    const dmapTri_t big = Tri(wall, zkVec3(0, 0, 0), zkVec3(128, 0, 0), zkVec3(0, 128, 0));
    triList_t tris = {big};
    struct onEdge_t {
        zkVec3 at;
        zkVec3 away;  // out of the triangle
    };
    const onEdge_t onEdges[] = {
        {zkVec3(32, 0, 0), zkVec3(0, -1, 0)},  {zkVec3(64, 0, 0), zkVec3(0, -1, 0)},
        {zkVec3(96, 0, 0), zkVec3(0, -1, 0)},  {zkVec3(0, 32, 0), zkVec3(-1, 0, 0)},
        {zkVec3(0, 64, 0), zkVec3(-1, 0, 0)},  {zkVec3(0, 96, 0), zkVec3(-1, 0, 0)},
        {zkVec3(32, 96, 0), zkVec3(1, 1, 0)},  {zkVec3(96, 32, 0), zkVec3(1, 1, 0)},
    };
    // Must equal the number of rows in onEdges, since it bounds the loops that index that array
    // and sizes cornerFound.
    constexpr int ON_EDGES = 8;
    for (const onEdge_t& p : onEdges) {
        // A vector along the edge, 8 times away turned by a right angle. For the corner (32, 0, 0)
        // it is (-8, 0, 0), which puts the other two corners at (40, -16, 0) and (24, -16, 0), so
        // the small triangle touches the big one at a single point.
        const zkVec3 along(p.away.y * 8, -p.away.x * 8, 0);
        tris.push_back(Tri(wall, p.at, p.at + p.away * 16 - along, p.at + p.away * 16 + along));
    }
    tris.push_back(Tri(wall, zkVec3(500, 500, 0), zkVec3(510, 500, 0), zkVec3(500, 510, 0)));
    areaGroupList_t groups = Groups({tris});
    // The big triangle ends as 9 pieces, the 8 small triangles outside it stay whole, and the far
    // one makes 18.
    EXPECT_EQ(Fix(groups), (1 + ON_EDGES) + ON_EDGES + 1);
    float covered = 0.0f;
    int pieces = 0;
    bool cornerFound[ON_EDGES] = {};
    for (const dmapTri_t& tri : groups.front().triList) {
        // Picks out the pieces of the big triangle. The small triangles each have two corners
        // outside it, and exact comparisons suffice because the coordinates are whole numbers.
        const bool insideBig = std::all_of(tri.v, tri.v + 3, [](const zkDrawVert& v) {
            return v.xyz.x >= 0 && v.xyz.y >= 0 && v.xyz.x + v.xyz.y <= 128;
        });
        if (!insideBig) {
            continue;
        }
        pieces++;
        EXPECT_GT(SignedArea(tri) * SignedArea(big), 0.0f) << "a piece faces as the triangle does";
        covered += SignedArea(tri);
        for (int k = 0; k < ON_EDGES; k++) {
            cornerFound[k] = cornerFound[k] || std::any_of(tri.v, tri.v + 3, [&](const zkDrawVert& v) {
                                 return v.xyz == onEdges[k].at;
                             });
        }
    }
    EXPECT_EQ(pieces, 1 + ON_EDGES);
    // The big triangle's area is 8192. Pieces that overlapped would add up to more, and a hole
    // would leave less.
    EXPECT_FLOAT_EQ(covered, SignedArea(big));
    for (int k = 0; k < ON_EDGES; k++) {
        EXPECT_TRUE(cornerFound[k]) << "corner " << k;
    }
}

TEST_F(DmapTJunctionTest, SnapsToTheGridAndDropsCollapsedTriangles) {
    areaGroupList_t groups = Groups({{
        Tri(wall, zkVec3(10.01f, 0, 0), zkVec3(64, 0, 0), zkVec3(10.01f, 64, 0)),
        Tri(wall, zkVec3(100, 0, 0), zkVec3(100.01f, 0, 0), zkVec3(100, 64, 0)),
    }});
    // On the 1/32 grid 10.01 is 320.32 steps and rounds to 320, which is 10. Likewise 100.01
    // becomes 100, so the second triangle has two equal corners and goes.
    EXPECT_EQ(Fix(groups), 1);
    EXPECT_EQ(groups.front().triList.front().v[0].xyz, zkVec3(10, 0, 0));
}

TEST_F(DmapTJunctionTest, DiscreteGroupsStayUntouchedButBoundTheHash) {
    const dmapTri_t panel = Tri(gui, zkVec3(10.01f, 0, 0), zkVec3(64, 0, 0), zkVec3(10.01f, 64, 0));
    areaGroupList_t groups = Groups({{panel}, {Tri(wall, zkVec3(0, 0, 0), zkVec3(5, 0, 0), zkVec3(0, 5, 0))}});
    EXPECT_EQ(Fix(groups), 2);
    // The gui corner keeps its 10.01, where a wall corner would have been snapped to 10.
    EXPECT_EQ(groups.front().triList.front().v[0].xyz, panel.v[0].xyz);

    dmapGlobals.noTJunc = true;
    areaGroupList_t untouched = Groups({{Tri(wall, zkVec3(10.01f, 0, 0), zkVec3(64, 0, 0), zkVec3(0, 64, 0))}});
    Fix(untouched);
    // With noTJunc set even the snapping is skipped, so the unrounded coordinate shows that
    // nothing ran on this group.
    EXPECT_EQ(untouched.front().triList.front().v[0].xyz, zkVec3(10.01f, 0, 0));
}

// A model of six vertices whose only one on the floor's edge has the index given.
class EdgeModelSource : public zkDmapModelSource {
public:
    // The index must be from 0 to 5, as it picks one of the six vertices made in GetSurfaces.
    explicit EdgeModelSource(int onEdge) : onEdge(onEdge) {}
    bool GetSurfaces(const char*, std::vector<dmapModelSurface_t>& surfaces) override {
        dmapModelSurface_t s;
        s.verts.resize(6);
        for (int i = 0; i < 6; i++) {
            // The vertices start in a row at y = -10, well off the floor's edge along y = 0, so
            // none of them can split it until one is moved.
            s.verts[i].xyz = zkVec3(10.0f + 2.0f * static_cast<float>(i), -10, 0);
        }
        s.verts[onEdge].xyz = zkVec3(32, 0, 0);
        // Each vertex is used once and in order, so a position in the index list and one in the
        // vertex array are the same number.
        s.indexes = {0, 1, 2, 3, 4, 5};
        surfaces.push_back(s);
        return true;
    }
    int onEdge;
};

// Only the vertices 0, 3, 6, ... of a static model's array split the world.
TEST_F(DmapTJunctionTest, EveryThirdStaticModelVertexSplitsTheWorld) {
    // Vertices 0 and 3 split the single floor triangle into two; 1, 2 and 4 are passed over and
    // leave it whole.
    const struct {
        int onEdge;
        size_t triangles;
    } cases[] = {{0, 2}, {1, 1}, {2, 1}, {3, 2}, {4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onEdge);
        zkMapEntity worldEntity;
        worldEntity.epairs.Set("classname", "worldspawn");
        zkMapEntity model;
        model.epairs.Set("classname", "func_static");
        model.epairs.Set("model", "models/edge.lwo");
        dmapGlobals.entities.resize(2);
        dmapGlobals.entities[0].mapEntity = &worldEntity;
        dmapGlobals.entities[1].mapEntity = &model;
        // Taken after the resize, because growing the list could move its elements.
        dmapEntity_t& world = dmapGlobals.entities[0];
        world.areas.push_back(Groups({{Tri(wall, zkVec3(0, 0, 0), zkVec3(64, 0, 0), zkVec3(0, 64, 0))}}));
        EdgeModelSource source(c.onEdge);
        zkDmapModelSource* const saved = dmapModelSource;
        dmapModelSource = &source;
        FixGlobalTjunctions(world);
        // The source is a local of this loop, so the global pointer has to be put back before it
        // is destroyed.
        dmapModelSource = saved;
        EXPECT_EQ(world.areas[0].front().triList.size(), c.triangles);
        // The entities point at worldEntity and model, which end with this pass of the loop.
        dmapGlobals.entities.clear();
    }
}

}  // namespace
