// The compiler's geometry: plane pairs, brush loading, patch triangles,
// the first split of the tree.

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/geometry/SurfacePatch.h"
#include "baselib/math/Random.h"
#include "baselib/mapfile/MapPatch.h"
#include "tests/mapcompiler/DmapFixture.h"

namespace {

TEST(DmapPlaneSetTest, PlanesComeInPairsWithThePositiveAxisEven) {
    zkDmapPlaneSet set;
    const int down = set.FindFloatPlane(zkPlane(0, 0, -1, 64));
    EXPECT_EQ(down % 2, 1);
    EXPECT_EQ(set.Num(), 2);
    EXPECT_EQ(set[down ^ 1], zkPlane(0, 0, 1, -64));
    const int up = set.FindFloatPlane(zkPlane(0, 0, 1, -64));
    EXPECT_EQ(up, down ^ 1);
    EXPECT_EQ(set.Num(), 2) << "looking up the partner adds nothing";

    struct Case {
        zkPlane plane;
        bool sameAsFirst;
        bool fixed;
    };
    const int first = set.FindFloatPlane(zkPlane(0.6f, 0.8f, 0, -100));
    const Case cases[] = {
        {zkPlane(0.6f, 0.8f, 0, -100.009f), true, false},  // d within 0.01
        {zkPlane(0.6f, 0.8f, 0, -100.02f), false, false},  // d beyond it
        {zkPlane(0.600005f, 0.8f, 0, -100), true, false},  // normal within 0.00001
        {zkPlane(0.6001f, 0.8f, 0, -100), false, false},   // normal beyond it
    };
    for (const Case& c : cases) {
        bool fixed = false;
        EXPECT_EQ(set.FindFloatPlane(c.plane, &fixed) == first, c.sameAsFirst) << c.plane.d << " " << c.plane.a;
        EXPECT_EQ(fixed, c.fixed);
    }
    // A nearly axial normal is snapped and its distance rounded.
    bool fixed = false;
    const int snapped = set.FindFloatPlane(zkPlane(0, 0, 0.5f, -31.996f), &fixed);
    EXPECT_TRUE(fixed);
    EXPECT_EQ(set[snapped], zkPlane(0, 0, 1, -32));
}

// Distances near the float limit, infinite or not a number still hash: each
// finds its own pair again, and planes at ordinary distances are unaffected.
TEST(DmapPlaneSetTest, ExtremeDistancesHashWithoutOverflow) {
    zkDmapPlaneSet set;
    const float extremes[] = {1e30f, -1e30f, 3e38f, -3e38f, 2.5e9f};
    for (float d : extremes) {
        const int n = set.FindFloatPlane(zkPlane(0.6f, 0.8f, 0, d));
        EXPECT_EQ(set.FindFloatPlane(zkPlane(0.6f, 0.8f, 0, d)), n) << d;
        EXPECT_EQ(set[n].d, d);
    }
    // An infinite or NaN distance is within no epsilon of anything: each
    // lookup adds a pair.
    for (float d : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        const int before = set.Num();
        const int n = set.FindFloatPlane(zkPlane(0.6f, 0.8f, 0, d));
        EXPECT_EQ(set.Num(), before + 2) << d;
        EXPECT_FALSE(std::isfinite(set[n].d));
    }
    const int ordinary = set.FindFloatPlane(zkPlane(0, 0, 1, -64));
    EXPECT_EQ(set.FindFloatPlane(zkPlane(0, 0, 1, -64.005f)), ordinary);
}

// The plane a lookup must return: of the planes within the epsilons, the one
// a scan of the distance keys k - 1, k, k + 1 meets first, each key's planes
// newest first; -1 when none is.
int FirstNearPlane(const zkDmapPlaneSet& set, const zkPlane& plane) {
    const auto key = [](float d) { return static_cast<int>(std::fabs(d) * 0.125f); };
    for (int k = key(plane.d) - 1; k <= key(plane.d) + 1; k++) {
        for (int i = set.Num() - 1; i >= 0; i--) {
            const zkPlane& p = set[i];
            if (key(p.d) == k && std::fabs(p.d - plane.d) <= 0.01f && std::fabs(p.a - plane.a) <= 0.00001f &&
                std::fabs(p.b - plane.b) <= 0.00001f && std::fabs(p.c - plane.c) <= 0.00001f) {
                return i;
            }
        }
    }
    return -1;
}

// Many planes through one point (as every shadow plane through a light is)
// and planes whose distance or normal lies at the edge of a key and of the
// epsilons: each lookup finds what a scan of the set in key order finds.
TEST(DmapPlaneSetTest, LookupsFindWhatAScanInKeyOrderFinds) {
    zkDmapPlaneSet set;
    zkRandom random(11);
    const float distances[] = {0.0f, -0.004f, 0.006f, 8.0f, 7.995f, 8.009f, -16.002f, 15.999f, 100.0f};
    int reused = 0;
    for (int i = 0; i < 4000; i++) {
        // Normals near a few directions, with x at and around the edges of a thousandth.
        const float a = 0.3f + 0.001f * static_cast<float>(random.RandomInt() % 4) +
                        0.000006f * static_cast<float>(random.RandomInt() % 5 - 2);
        const float b = 0.5f + 0.000004f * static_cast<float>(random.RandomInt() % 5 - 2);
        zkVec3 normal(a, b, std::sqrt(1.0f - a * a - b * b));
        const float d = distances[random.RandomInt() % 9] + 0.004f * static_cast<float>(random.RandomInt() % 3 - 1);
        const zkPlane plane(normal, i % 2 == 0 ? d : -d);
        const int expected = FirstNearPlane(set, plane);
        const int before = set.Num();
        const int found = set.FindFloatPlane(plane);
        if (expected == -1) {
            ASSERT_EQ(found, before) << i;
            ASSERT_EQ(set.Num(), before + 2);
        } else {
            ASSERT_EQ(found, expected) << i;
            ASSERT_EQ(set.Num(), before);
            reused++;
        }
    }
    EXPECT_GT(reused, 1000);
    EXPECT_GT(set.Num(), 200);
}

class DmapLoadTest : public DmapTest {
protected:
    const dmapBrush_t* OnlyBrush() {
        const dmapEntity_t& world = dmapGlobals.entities[0];
        EXPECT_EQ(world.primitives.size(), 1u);
        return world.primitives.empty() ? nullptr : world.primitives[0].brush.get();
    }
    bool Load(const std::string& brushes) {
        WriteMap("load", World(brushes));
        return LoadDMapFile("maps/load.map");
    }
};

std::string BrushWithSides(const std::vector<std::string>& sides) {
    std::string text = "{\n brushDef3\n {\n";
    for (const std::string& side : sides) {
        text += "  " + side + " ( ( 0.0078125 0 0.25 ) ( 0 0.0078125 3.75 ) ) \"textures/wall\"\n";
    }
    return text + " }\n}\n";
}

const std::vector<std::string> CUBE = {"( 0 0 1 -64 )", "( 0 0 -1 0 )",  "( 0 1 0 -64 )",
                                       "( 0 -1 0 0 )",  "( 1 0 0 -64 )", "( -1 0 0 0 )"};

TEST_F(DmapLoadTest, DuplicateSidesGoMirroredSidesDropTheBrush) {
    std::vector<std::string> duplicate = CUBE;
    duplicate.push_back("( 0 0 1 -64 )");
    ASSERT_TRUE(Load(BrushWithSides(duplicate)));
    EXPECT_TRUE(Printed("Entity 0, Brush 0: duplicate plane\n"));
    ASSERT_NE(OnlyBrush(), nullptr);
    EXPECT_EQ(OnlyBrush()->sides.size(), 6u);
    EXPECT_TRUE(OnlyBrush()->opaque);

    std::vector<std::string> mirrored = CUBE;
    mirrored.push_back("( 0 0 -1 64 )");
    ASSERT_TRUE(Load(BrushWithSides(mirrored)));
    EXPECT_TRUE(Printed("Entity 0, Brush 0: mirrored plane\n"));
    EXPECT_TRUE(dmapGlobals.entities[0].primitives.empty());
}

TEST_F(DmapLoadTest, OffsetsKeepOnlyTheirFraction) {
    ASSERT_TRUE(Load(BrushWithSides(CUBE)));
    ASSERT_NE(OnlyBrush(), nullptr);
    for (const dmapSide_t& side : OnlyBrush()->sides) {
        EXPECT_GE(side.texVec[0].w, 0.0f);
        EXPECT_LT(side.texVec[0].w, 1.0f);
        EXPECT_GE(side.texVec[1].w, 0.0f);
        EXPECT_LT(side.texVec[1].w, 1.0f);
    }
    EXPECT_FLOAT_EQ(OnlyBrush()->sides[0].texVec[1].w, 0.75f);
}

TEST_F(DmapLoadTest, BrushLimits) {
    // Beyond the world's limits: dropped without a message.
    ASSERT_TRUE(Load(BoxBrush(0, 0, 0, 64, 64, 140000)));
    EXPECT_TRUE(dmapGlobals.entities[0].primitives.empty());
    EXPECT_FALSE(Printed("Brush 0:"));

    // More sides than the build brush holds is an error, not an overrun.
    std::vector<std::string> many = CUBE;
    for (int i = 0; i < 300; i++) {
        many.push_back("( 0 0 1 -" + std::to_string(100 + i) + " )");
    }
    EXPECT_THROW(Load(BrushWithSides(many)), zkException);
    EXPECT_NE(TestHost().common.errors.back().find("more than 300 sides"), std::string::npos);
}

TEST_F(DmapLoadTest, PatchTrianglesTakeTheTessellationCornersRotated) {
    WriteMap("load", World(FlatPatch(32, 64, "textures/wall")));
    ASSERT_TRUE(LoadDMapFile("maps/load.map"));
    const dmapEntity_t& world = dmapGlobals.entities[0];
    ASSERT_EQ(world.primitives.size(), 1u);
    const triList_t& tris = world.primitives[0].tris;

    zkMapFile reference;
    ASSERT_TRUE(reference.Parse("maps/load.map"));
    const auto* mapPatch = static_cast<const zkMapPatch*>(reference.GetEntity(0)->GetPrimitive(0));
    zkSurface_Patch mesh(static_cast<const zkSurface_Patch&>(*mapPatch));
    mesh.Subdivide(4.0f, 4.0f, -1.0f, true);
    ASSERT_EQ(tris.size() * 3, static_cast<size_t>(mesh.GetNumIndexes()));
    // The list holds the last index triple first.
    for (size_t t = 0; t < tris.size(); t++) {
        const int base = mesh.GetNumIndexes() - 3 * static_cast<int>(t + 1);
        EXPECT_EQ(tris[t].v[0].xyz, mesh[mesh.GetIndex(base + 1)].xyz);
        EXPECT_EQ(tris[t].v[1].xyz, mesh[mesh.GetIndex(base + 2)].xyz);
        EXPECT_EQ(tris[t].v[2].xyz, mesh[mesh.GetIndex(base)].xyz);
    }
}

TEST_F(DmapLoadTest, FirstSplitIsTheBlockPlane) {
    ASSERT_TRUE(Load(HollowBox(zkVec3(512, 0, 0), zkVec3(1600, 256, 128))));
    dmapEntity_t& world = dmapGlobals.entities[0];
    const std::unique_ptr<dmapTree_t> tree = FaceBSP(BuildStructuralFaceList(world.primitives));
    EXPECT_EQ(tree->headNode->planeNum, dmapGlobals.mapPlanes.FindFloatPlane(zkPlane(1, 0, 0, -1024)));
}

TEST_F(DmapLoadTest, FacesOfOnePlaneMakeOneNodeWithTwoLeaves) {
    // A square inside one block: no block plane, one face plane.
    faceList_t faces;
    bspFace_t face;
    face.planeNum = dmapGlobals.mapPlanes.FindFloatPlane(zkPlane(0, 0, 1, -10)) & ~1;
    face.winding.reset(new zkWinding);
    face.winding->InitFromPlane(zkVec3(0, 0, 1), 10);
    for (const zkPlane& keep :
         {zkPlane(-1, 0, 0, 8), zkPlane(1, 0, 0, -1), zkPlane(0, -1, 0, 8), zkPlane(0, 1, 0, -1)}) {
        face.winding.reset(face.winding.release()->Clip(keep, 0, false));
    }
    ASSERT_TRUE(face.winding);
    faces.push_back(std::move(face));
    const std::unique_ptr<dmapTree_t> tree = FaceBSP(std::move(faces));
    EXPECT_NE(tree->headNode->planeNum, -1);
    EXPECT_EQ(tree->headNode->children[0]->planeNum, -1);
    EXPECT_EQ(tree->headNode->children[1]->planeNum, -1);
}

// A face on the plane with that normal and distance, cut to the box.
bspFace_t BoxFace(const zkVec3& normal, float dist, const zkVec3& min, const zkVec3& max, bool portal) {
    bspFace_t face;
    face.planeNum = dmapGlobals.mapPlanes.FindFloatPlane(zkPlane(normal, -dist)) & ~1;
    face.portal = portal;
    face.winding.reset(new zkWinding);
    face.winding->InitFromPlane(normal, dist);
    // Clipping keeps the front of each plane.
    for (int axis = 0; axis < 3 && face.winding; axis++) {
        zkVec3 n(0, 0, 0);
        n[axis] = 1.0f;
        face.winding.reset(face.winding.release()->Clip(zkPlane(n, -min[axis]), 0, false));
        if (face.winding) {
            face.winding.reset(face.winding.release()->Clip(zkPlane(-n, max[axis]), 0, false));
        }
    }
    EXPECT_TRUE(face.winding);
    return face;
}

// Two faces on z = 4 would win over the one on x = 4, unless that one is an
// area portal: portal faces split first while any remain.
TEST_F(DmapLoadTest, AreaPortalFacesSplitBeforeAnyOther) {
    dmapNode_t node;
    node.bounds = zkBounds(zkVec3(0, 0, 0), zkVec3(8, 8, 8));  // inside one block: no block plane
    const int floorPlane = dmapGlobals.mapPlanes.FindFloatPlane(zkPlane(0, 0, 1, -4)) & ~1;
    const int portalPlane = dmapGlobals.mapPlanes.FindFloatPlane(zkPlane(1, 0, 0, -4)) & ~1;
    for (const bool portal : {false, true}) {
        faceList_t faces;
        faces.push_back(BoxFace(zkVec3(0, 0, 1), 4, zkVec3(1, 1, 0), zkVec3(3, 3, 8), false));
        faces.push_back(BoxFace(zkVec3(0, 0, 1), 4, zkVec3(1, 5, 0), zkVec3(3, 7, 8), false));
        faces.push_back(BoxFace(zkVec3(1, 0, 0), 4, zkVec3(0, 1, 5), zkVec3(8, 7, 7), portal));
        EXPECT_EQ(SelectSplitPlaneNum(node, faces), portal ? portalPlane : floorPlane) << portal;
    }
}

// Scores every candidate in full: facing and split counts over the whole
// list, the first strictly highest value winning.
int SplitPlaneByFullScore(const faceList_t& faces) {
    const bool havePortals = std::any_of(faces.begin(), faces.end(), [](const bspFace_t& f) { return f.portal; });
    std::vector<int> scored;
    int bestValue = -999999;
    int best = -1;
    for (const bspFace_t& candidate : faces) {
        if ((havePortals && !candidate.portal) ||
            std::find(scored.begin(), scored.end(), candidate.planeNum) != scored.end()) {
            continue;
        }
        scored.push_back(candidate.planeNum);
        const zkPlane& plane = dmapGlobals.mapPlanes[candidate.planeNum];
        int value = (plane.a == 0.0f) + (plane.b == 0.0f) + (plane.c == 0.0f) == 2 ? 5 : 0;
        for (const bspFace_t& face : faces) {
            if (face.planeNum == candidate.planeNum) {
                value += 5;
            } else if (face.winding->SideOfPlane(plane, 0.1f) == PLANESIDE_CROSS) {
                value -= 5;
            }
        }
        if (value > bestValue) {
            bestValue = value;
            best = candidate.planeNum;
        }
    }
    return best;
}

// Lists of faces on repeating axial and slanted planes through small boxes,
// crossing each other, some with area-portal faces: the selection picks the
// plane that scoring every candidate in full picks.
TEST_F(DmapLoadTest, SplitSelectionPicksWhatScoringEveryCandidateInFullPicks) {
    dmapNode_t node;
    node.bounds = zkBounds(zkVec3(0, 0, 0), zkVec3(8, 8, 8));  // inside one block: no block plane
    const zkVec3 normals[] = {zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1), zkVec3(-1, 0, 0),
                              zkVec3(0.6f, 0.8f, 0), zkVec3(0, -0.8f, 0.6f)};
    zkRandom random(7);
    int lists = 0;
    for (int round = 0; round < 300; round++) {
        faceList_t faces;
        const int count = 1 + random.RandomInt() % 40;
        const bool withPortals = round % 3 == 0;
        for (int i = 0; i < count; i++) {
            const zkVec3 min(random.RandomInt() % 5, random.RandomInt() % 5, random.RandomInt() % 5);
            const zkVec3 max = min + zkVec3(2 + random.RandomInt() % 2, 2, 3);
            const zkVec3& normal = normals[random.RandomInt() % 6];
            const bool portal = withPortals && random.RandomInt() % 4 == 0;
            faces.push_back(BoxFace(normal, normal * ((min + max) * 0.5f), min, max, portal));
        }
        const int expected = SplitPlaneByFullScore(faces);
        ASSERT_EQ(SelectSplitPlaneNum(node, faces), expected) << "round " << round;
        lists += expected != -1 ? 1 : 0;
    }
    EXPECT_EQ(lists, 300);
}

TEST_F(DmapLoadTest, AnEntityWithoutStructuralFacesIsOneLeafWithoutPortals) {
    const std::unique_ptr<dmapTree_t> tree = FaceBSP(faceList_t());
    ASSERT_NE(tree->headNode, nullptr);
    EXPECT_EQ(tree->headNode->planeNum, -1);
    MakeTreePortals(*tree);
    EXPECT_EQ(tree->headNode->portals, nullptr);
    EXPECT_EQ(tree->outsideNode.portals, nullptr);
    EXPECT_EQ(tree->outsideNode.planeNum, -1);
    EXPECT_FALSE(tree->outsideNode.opaque);
}

}  // namespace

namespace {

class DmapSplitTest : public DmapLoadTest {
protected:
    // A 64-unit bar with a 1 x 1 cross-section along x.
    const dmapBrush_t& Bar() {
        EXPECT_TRUE(Load(BoxBrush(0, 0, 0, 64, 1, 1)));
        return *dmapGlobals.entities[0].primitives[0].brush;
    }
    int PlaneX(float x) { return dmapGlobals.mapPlanes.FindFloatPlane(zkPlane(1, 0, 0, -x)); }
};

TEST_F(DmapSplitTest, SplitsKeepWhatHasVolume) {
    const dmapBrush_t& bar = Bar();
    struct Case {
        float x;
        bool front;
        bool back;
        size_t frontSides;
    };
    const Case cases[] = {
        {32.0f, true, true, 6},  // both halves: five cut sides and the cap each
        {0.09f, true, false, 6}, // within 0.1 of the end: the whole brush in front
        {0.12f, true, false, 6}, // a sliver of volume 0.12 behind: only the front remains
        {63.95f, false, true, 6},
    };
    for (const Case& c : cases) {
        brushPtr front;
        brushPtr back;
        SplitBrush(bar, PlaneX(c.x), &front, &back);
        EXPECT_EQ(front != nullptr, c.front) << c.x;
        EXPECT_EQ(back != nullptr, c.back) << c.x;
        if (front) {
            EXPECT_EQ(front->sides.size(), c.frontSides) << c.x;
        }
    }
    brushPtr front;
    brushPtr back;
    SplitBrush(bar, PlaneX(32.0f), &front, &back);
    ASSERT_TRUE(front && back);
    EXPECT_NEAR(BrushVolume(*front), 32.0f, 0.01f);
    EXPECT_NEAR(BrushVolume(*back), 32.0f, 0.01f);
    EXPECT_EQ(front->sides.back().planeNum, PlaneX(32.0f) ^ 1) << "the front half's cap faces back";
    EXPECT_EQ(front->sides.back().material, nullptr);
    EXPECT_EQ(front->sourceBrush, bar.sourceBrush);
}

}  // namespace
