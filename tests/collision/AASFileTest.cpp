// Navigation files: the loader on a two-area fixture, the queries, the
// manager, the shared layouts and one malformed file per reference rule.

#include <cmath>
#include <cstddef>

#include "collision/AASFileLocal.h"
#include "tests/collision/CollisionFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

// Two areas side by side over a floor at z = 0: area 1 at x < 0, area 2
// (water) at x >= 0, solid below the floor.
std::string TwoAreaFile(const char* version = "1.08", unsigned crc = 1234, const std::string& settings =
                            "settings\n{\n\tbboxes\n\t{\n\t\t( -16 -16 0 )-( 16 16 72 )\n\t}\n\tusePatches = 1\n"
                            "\tfileExtension = \"aas32\"\n\tgravity = ( 0 0 -800 )\n\tmaxStepHeight = 18\n"
                            "\ttt_waterJump = 7\n}\n") {
    // Signs and zeros carry meaning in these tables. Node 1 tests plane 2 (z) with node 2 in front
    // and 0, solid, behind. Node 2 tests plane 0 (x), where -2 means area 2 in front and -1 means
    // area 1 behind. Entry 0 of the edges, faces, areas and nodes is a dummy, which leaves the
    // minus sign free to mean a reversed edge or the back side of a face. Edge index -2 walks edge
    // 2 from vertex 2 to vertex 1, closing the floor polygon of area 2.
    return std::string("VornAAS ") + version + "\n" + std::to_string(crc) + "\n\n" + settings +
           "planes 4 {\n 0 ( 1 0 0 0 )\n 1 ( -1 0 0 0 )\n 2 ( 0 0 1 0 )\n 3 ( 0 0 -1 0 )\n}\n"
           "vertices 6 {\n 0 ( -64 -32 0 )\n 1 ( 0 -32 0 )\n 2 ( 0 32 0 )\n 3 ( -64 32 0 )\n 4 ( 64 -32 0 )\n"
           " 5 ( 64 32 0 )\n}\n"
           "edges 8 {\n 0 ( 0 0 )\n 1 ( 0 1 )\n 2 ( 1 2 )\n 3 ( 2 3 )\n 4 ( 3 0 )\n 5 ( 1 4 )\n 6 ( 4 5 )\n 7 ( 5 2 )\n}\n"
           "edgeIndex 8 {\n 0 ( 1 )\n 1 ( 2 )\n 2 ( 3 )\n 3 ( 4 )\n 4 ( 5 )\n 5 ( 6 )\n 6 ( 7 )\n 7 ( -2 )\n}\n"
           "faces 4 {\n 0 ( 0 0 0 0 0 0 )\n 1 ( 2 4 1 0 0 4 )\n 2 ( 2 4 2 0 4 4 )\n 3 ( 0 0 2 1 0 0 )\n}\n"
           "faceIndex 4 {\n 0 ( 1 )\n 1 ( -3 )\n 2 ( 2 )\n 3 ( 3 )\n}\n"
           "areas 3 {\n"
           " 0 ( 0 0 0 0 0 0 0 0 ) 0 {\n }\n"
           " 1 ( 64 0 0 2 1 1 5 6 ) 1 {\n  2 2 ( -1 0 1 ) ( 1 0 1 ) 2 10\n }\n"
           " 2 ( 64 2 2 2 1 2 0 0 ) 2 {\n  4096 1 ( 1 0 1 ) ( -1 0 1 ) -2 12 {\n   \"door\" \"open\"\n  }\n"
           "  4097 1 ( 2 0 1 ) ( -2 0 1 ) -2 14\n }\n"
           "}\n"
           "nodes 3 {\n 0 ( 0 0 0 )\n 1 ( 2 2 0 )\n 2 ( 0 -2 -1 )\n}\n"
           "portals 1 {\n 0 ( 0 0 0 0 0 )\n}\n"
           "portalIndex 0 {\n}\n"
           "clusters 2 {\n 0 ( 0 0 0 0 )\n 1 ( 2 2 0 0 )\n}\n";
}

// Each test works on one file at a time. A second Load in the same test frees the first file, so
// pointers taken from it must not be used afterwards.
class AASFile : public CollisionTest {
protected:
    // Returns null when the loader refuses the text, and file is then empty too. The returned
    // pointer is borrowed, because file keeps the ownership. A crc of 0 accepts whatever checksum
    // the header holds.
    zkAASFileLocal* Load(const std::string& text, unsigned crc = 0) {
        AddFile("maps/x.aas48", text);
        // The new file is loaded before reset releases the old one, so both exist for a moment.
        // The cast down to the local class gives tests the data members behind the interface.
        file.reset(static_cast<zkAASFileLocal*>(AASFileManager->LoadFile("maps/x.aas48", crc)));
        return file.get();
    }
    // Files go back through the manager that created them instead of through a plain delete.
    // unique_ptr does not call its deleter for a null pointer, so releasing null needs its own
    // check in HeadersAndCrcs.
    struct FileFree {
        void operator()(zkAASFile* f) const { AASFileManager->FreeFile(f); }
    };
    // As a member of the derived fixture it is destroyed after TearDown has run but before the
    // CollisionTest destructor.
    std::unique_ptr<zkAASFileLocal, FileFree> file;
};

TEST_F(AASFile, TheFixtureLoadsWithItsSettingsAndDerivedValues) {
    zkAASFileLocal* aas = Load(TwoAreaFile());
    ASSERT_NE(aas, nullptr);
    EXPECT_TRUE(DeveloperPrinted("[Load AAS]\nloading maps/x.aas48\n"));
    EXPECT_TRUE(DeveloperPrinted("done.\n"));
    EXPECT_STREQ(aas->name.c_str(), "maps/x.aas48");
    // The header says 1234, yet the field holds 0, the value passed to LoadFile.
    EXPECT_EQ(aas->mapFileCRC, 0u);
    const aasFileParams_t* settings = aas->GetSettings();
    EXPECT_EQ(settings->numBoundingBoxes, 1);
    EXPECT_EQ(settings->boundingBoxes[0].max, zkVec3(16, 16, 72));
    EXPECT_TRUE(settings->usePatches);
    EXPECT_STREQ(settings->fileExtension.c_str(), "aas32");
    // One vector in the file gives three values: ( 0 0 -800 ) has length 800, direction (0, 0, -1)
    // and inverse direction (0, 0, 1).
    EXPECT_FLOAT_EQ(settings->gravityValue, 800.0f);
    EXPECT_EQ(settings->gravityDir, zkVec3(0, 0, -1));
    EXPECT_EQ(settings->invGravityDir, zkVec3(0, 0, 1));
    EXPECT_FLOAT_EQ(settings->maxStepHeight, 18.0f);
    // The fixture text does not set this one, so it shows that a default survives a settings block
    // that names only some of the keys.
    EXPECT_FLOAT_EQ(settings->maxFallHeight, 64.0f);
    EXPECT_EQ(settings->tt_waterJump, 7);
    ASSERT_EQ(aas->areas.Num(), 3);
    EXPECT_EQ(aas->planeList[2].d, 0.0f);
    // The travel flags are derived from the second number of an area line, its contents: 0 in area
    // 1 gives air, 2 in area 2 gives water.
    EXPECT_EQ(aas->areas[1].travelFlags, AAS_TFL_AIR_AREA);
    EXPECT_EQ(aas->areas[2].travelFlags, AAS_TFL_WATER_AREA);
    EXPECT_EQ(aas->areas[1].auxValue0, 5);
    EXPECT_EQ(aas->areas[1].auxValue1, 6);
    // The floor centre is traced down onto the floor, stopping just above it.
    EXPECT_EQ(aas->areas[1].center, zkVec3(-32, 0, 0.125f));
    // The bounds come from the edges of the area's faces. Area 1 has the floor square and face 3,
    // which has no edges and adds nothing, so the box is flat at z = 0.
    EXPECT_EQ(aas->areas[1].bounds.min, zkVec3(-64, -32, 0));
    EXPECT_EQ(aas->areas[1].bounds.max, zkVec3(0, 32, 0));
    EXPECT_EQ(aas->areas[2].bounds.max, zkVec3(64, 32, 0));
}

// Each link read is put at the head of its area's list, so the last one in the text comes first:
// area 2 lists 4096 and then 4097, and its chain starts with 4097. The links are also threaded
// through rev_reach of the area they lead to.
TEST_F(AASFile, ReachabilitiesChainInReverseAndKeepTheirPairs) {
    zkAASFileLocal* aas = Load(TwoAreaFile());
    ASSERT_NE(aas, nullptr);
    const aasReachLink_t* first = aas->areas[2].reach;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->travelType, 4097);
    ASSERT_NE(first->next, nullptr);
    const aasReachLink_t* keyed = first->next;
    EXPECT_EQ(keyed->travelType, AAS_TRAVEL_KEYVALUES);
    // The cast is valid only for a link of type AAS_TRAVEL_KEYVALUES, which is why the type is
    // checked on the line before. The block in braces after the link holds the pairs.
    EXPECT_STREQ(static_cast<const aasReachLinkKeyValues_t*>(keyed)->keyValues.GetString("door"), "open");
    EXPECT_EQ(keyed->fromAreaNum, 2);
    EXPECT_EQ(keyed->travelTime, 12);
    EXPECT_EQ(keyed->next, nullptr);
    const aasReachLink_t* toTwo = aas->areas[1].reach;
    ASSERT_NE(toTwo, nullptr);
    // The only link into area 2 is the one from area 1, so the same object heads both the forward
    // list of area 1 and the reverse list of area 2.
    EXPECT_EQ(aas->areas[2].rev_reach, toTwo);
    EXPECT_EQ(toTwo->rev_next, nullptr);
    EXPECT_EQ(toTwo->end, zkVec3(1, 0, 1));
    EXPECT_EQ(aas->NumReachabilities(), 3);
}

// For (-10, 0, 10), node 1 finds z = 10 in front of the floor and goes to node 2, which finds x =
// -10 behind its plane and yields child -1, area 1. A point below the floor reaches child 0 at the
// first node and returns 0.
TEST_F(AASFile, AreaAtPointWalksTheTree) {
    zkAASFileLocal* aas = Load(TwoAreaFile());
    ASSERT_NE(aas, nullptr);
    EXPECT_EQ(aas->AreaAtPoint(zkVec3(-10, 0, 10)), 1);
    EXPECT_EQ(aas->AreaAtPoint(zkVec3(10, 0, 10)), 2);
    EXPECT_EQ(aas->AreaAtPoint(zkVec3(0, 0, 10)), 2);  // on the plane: front
    EXPECT_EQ(aas->AreaAtPoint(zkVec3(-10, 0, -5)), 0);
}

TEST_F(AASFile, TracesListAreasAndStopWhereAskedTo) {
    zkAASFileLocal* aas = Load(TwoAreaFile());
    ASSERT_NE(aas, nullptr);
    int areas[4];
    zkVec3 points[4];
    // Trace reads its options from the same struct it writes results to, so the struct is zeroed
    // before each run. With travelFlags at 0, entering water does not stop the trace.
    aasTraceResult_t trace = {};
    trace.maxAreas = 4;
    trace.areas = areas;
    trace.points = points;
    EXPECT_FALSE(aas->Trace(trace, zkVec3(-10, 0, 10), zkVec3(10, 0, 10)));
    EXPECT_EQ(trace.fraction, 1.0f);
    EXPECT_EQ(trace.endpos, zkVec3(10, 0, 10));
    ASSERT_EQ(trace.numAreas, 2);
    EXPECT_EQ(areas[0], 1);
    EXPECT_EQ(areas[1], 2);
    EXPECT_EQ(trace.lastAreaNum, 2);

    // A short list keeps the first areas entered; the trace still goes on to the end.
    trace = {};
    trace.maxAreas = 1;
    trace.areas = areas;
    trace.points = points;
    // The marker shows that the slot past maxAreas is left unwritten. lastAreaNum still reports
    // area 2, so it does not depend on the room in the list.
    areas[1] = -1;
    EXPECT_FALSE(aas->Trace(trace, zkVec3(-10, 0, 10), zkVec3(10, 0, 10)));
    EXPECT_EQ(trace.numAreas, 1);
    EXPECT_EQ(areas[0], 1);
    EXPECT_EQ(areas[1], -1);
    EXPECT_EQ(points[0], zkVec3(-10, 0, 10));
    EXPECT_EQ(trace.lastAreaNum, 2);
    EXPECT_EQ(trace.endpos, zkVec3(10, 0, 10));

    trace = {};
    trace.travelFlags = AAS_TFL_WATER_AREA;
    EXPECT_TRUE(aas->Trace(trace, zkVec3(-10, 0, 10), zkVec3(10, 0, 10)));
    EXPECT_EQ(trace.blockingAreaNum, 2);
    // The trace stops 0.125 short of the plane x = 0. From x = -10 that is 9.875 of the 20 units,
    // a fraction of 0.49375.
    EXPECT_NEAR(trace.endpos.x, -0.125f, 1e-5f);
    EXPECT_NEAR(trace.fraction, 9.875f / 20.0f, 1e-5f);
    // Node 2 holds plane 0, but the trace meets it from behind, so the opposite plane of the pair
    // is reported, the one whose normal points back at the start.
    EXPECT_EQ(trace.planeNum, 1);

    trace = {};
    // A start below the floor is in solid, so the trace ends where it began. With getOutOfSolid
    // set, the same segment may leave the solid and runs through to area 1.
    EXPECT_TRUE(aas->Trace(trace, zkVec3(-10, 0, -10), zkVec3(-10, 0, 10)));
    EXPECT_EQ(trace.fraction, 0.0f);
    EXPECT_EQ(trace.endpos, zkVec3(-10, 0, -10));
    trace = {};
    trace.getOutOfSolid = 1;
    EXPECT_FALSE(aas->Trace(trace, zkVec3(-10, 0, -10), zkVec3(-10, 0, 10)));
    EXPECT_EQ(trace.lastAreaNum, 1);
    EXPECT_EQ(trace.fraction, 1.0f);
}

// The side of a segment is decided against 0.1 in double precision: a
// segment lying exactly at the float nearest -0.1 below the floor is behind
// it (in solid), one at the next float towards the floor is still in front.
TEST_F(AASFile, ATraceSegmentJustBelowAPlaneSidesWithDoublePrecisionEpsilon) {
    zkAASFileLocal* aas = Load(TwoAreaFile());
    ASSERT_NE(aas, nullptr);
    const float justBehind = -0.1f;
    // The float nearest -0.1 is about -0.1000000015, a little below the double -0.1. The next
    // float towards zero is about -0.0999999940, a little above it. The two cases therefore lie on
    // either side of the limit with no float between them.
    const float justInFront = std::nextafter(justBehind, 0.0f);
    struct sideCase_t {
        float z;
        bool stopped;
        int lastAreaNum;
    };
    const sideCase_t cases[] = {{justBehind, true, 0}, {justInFront, false, 2}};
    for (const sideCase_t& c : cases) {
        SCOPED_TRACE(c.z);
        aasTraceResult_t trace = {};
        EXPECT_EQ(aas->Trace(trace, zkVec3(-10, 0, c.z), zkVec3(10, 0, c.z)), c.stopped);
        EXPECT_EQ(trace.lastAreaNum, c.lastAreaNum);
        // Zero holds in both cases: solid is area number 0, and the trace that runs through is
        // blocked by nothing.
        EXPECT_EQ(trace.blockingAreaNum, 0);
        EXPECT_EQ(trace.fraction, c.stopped ? 0.0f : 1.0f);
    }
}

// The point is moved onto each face plane of the area that it lies behind. Area 1 lists face 1 as
// seen from the front and face 3 as -3, from the back, so x = 5 is on the wrong side and becomes
// 0. Area 0 has no faces and leaves the point alone.
TEST_F(AASFile, PointsArePushedIntoAnArea) {
    zkAASFileLocal* aas = Load(TwoAreaFile());
    ASSERT_NE(aas, nullptr);
    zkVec3 below(-10, 0, -5);
    aas->PushPointIntoArea(1, below);
    EXPECT_EQ(below, zkVec3(-10, 0, 0));
    zkVec3 across(5, 0, 5);
    aas->PushPointIntoArea(1, across);
    EXPECT_EQ(across, zkVec3(0, 0, 5));
    zkVec3 unchanged(5, 5, 5);
    aas->PushPointIntoArea(0, unchanged);
    EXPECT_EQ(unchanged, zkVec3(5, 5, 5));
}

TEST_F(AASFile, ReachableAreasNearPointsAndInBoxes) {
    zkAASFileLocal* aas = Load(TwoAreaFile());
    ASSERT_NE(aas, nullptr);
    const zkBounds search(zkVec3(-16, -16, -16), zkVec3(16, 16, 16));
    // Both areas carry flag 64, which the search requires. The last argument excludes areas by
    // travel flag, and 0 excludes none.
    EXPECT_EQ(aas->ReachableAreaNearPoint(zkVec3(-10, 0, 10), search, 64, 0), 1);
    // In solid just below the floor: found by the upward trace.
    EXPECT_EQ(aas->ReachableAreaNearPoint(zkVec3(-10, 0, -5), search, 64, 0), 1);
    // Area 2 is water: excluded, so the box search finds area 1 across the plane.
    EXPECT_EQ(aas->ReachableAreaNearPoint(zkVec3(8, 0, 10), search, 64, AAS_TFL_WATER_AREA), 1);
    // No area carries 0x100, so the search fails and returns 0, the number that also stands for
    // solid.
    EXPECT_EQ(aas->ReachableAreaNearPoint(zkVec3(8, 0, 10), search, 0x100, 0), 0);
    // A box across x = 0 looks behind the plane first.
    const zkBounds straddling(zkVec3(-4, -4, 4), zkVec3(4, 4, 8));
    EXPECT_EQ(aas->ReachableAreaInBounds(straddling, 64, 0), 1);
    EXPECT_EQ(aas->ReachableAreaInBounds(straddling, 64, AAS_TFL_AIR_AREA), 2);
}

TEST_F(AASFile, GeometryHelpers) {
    zkAASFileLocal* aas = Load(TwoAreaFile());
    ASSERT_NE(aas, nullptr);
    EXPECT_EQ(aas->ComputeEdgeMidpoint(2), zkVec3(0, 0, 0));
    EXPECT_EQ(aas->ComputeFaceCenter(2), zkVec3(32, 0, 0));
    // Face 3 has no edges, so there is nothing to average: the centre is the origin and the bounds
    // stay cleared. Callers must expect both.
    EXPECT_EQ(aas->ComputeFaceCenter(3), zkVec3(0, 0, 0));
    EXPECT_TRUE(aas->ComputeFaceBounds(3).IsCleared());
    // The sign of an edge number gives only its direction, so -5 has the bounds of edge 5, from
    // vertex 1 (0, -32, 0) to vertex 4 (64, -32, 0).
    EXPECT_EQ(aas->ComputeEdgeBounds(-5).max, zkVec3(64, -32, 0));
    // This is the mean of the face centres: (-32, 0, 0) for the floor and (0, 0, 0) for the
    // edgeless face 3 give x = -16. It differs from the stored centre, which is -32 and has been
    // traced to the floor.
    EXPECT_EQ(aas->ComputeAreaCenter(1), zkVec3(-16, 0, 0));
}

TEST_F(AASFile, PrintInfoCountsTheFile) {
    zkAASFileLocal* aas = Load(TwoAreaFile());
    ASSERT_NE(aas, nullptr);
    // Dropping the output of the load leaves only what PrintInfo prints to satisfy the checks
    // below.
    TestHost().common.Clear();
    aas->PrintInfo();
    EXPECT_TRUE(DeveloperPrinted("     3 areas\n"));
    EXPECT_TRUE(DeveloperPrinted("     2 max tree depth\n"));
    EXPECT_TRUE(DeveloperPrinted("     2 reachable areas\n"));
    EXPECT_TRUE(DeveloperPrinted("     3 reachabilities\n"));
    EXPECT_TRUE(DeveloperPrinted("     0 KB max routing cache\n"));
}

TEST_F(AASFile, HeadersAndCrcs) {
    // Version 1.07 is still accepted beside 1.08, while 1.09 below is refused. The checksum is
    // compared only when the caller passes something other than 0: 99 matches 99, and 98 does not.
    EXPECT_NE(Load(TwoAreaFile("1.07")), nullptr);
    EXPECT_NE(Load(TwoAreaFile("1.08", 99), 0), nullptr);
    EXPECT_NE(Load(TwoAreaFile("1.08", 99), 99), nullptr);
    TestHost().common.developer = true;
    EXPECT_EQ(Load(TwoAreaFile("1.08", 99), 98), nullptr);
    EXPECT_TRUE(DeveloperPrinted("AAS file 'maps/x.aas48' is out of date\n"));
    EXPECT_EQ(Load(TwoAreaFile("1.09")), nullptr);
    EXPECT_TRUE(Warned("AAS file 'maps/x.aas48' has version 1.09 instead of 1.08"));
    EXPECT_EQ(Load("NotAAS 1.08 0\n"), nullptr);
    EXPECT_TRUE(Warned("Not an AAS file: 'maps/x.aas48'"));
    EXPECT_EQ(Load("VornAAS"), nullptr);
    EXPECT_TRUE(Warned("has no version"));
    EXPECT_EQ(Load("VornAAS 1.08 crc"), nullptr);
    EXPECT_TRUE(Warned("has no map file CRC"));
    EXPECT_EQ(AASFileManager->LoadFile("maps/none.aas48", 0), nullptr);
    AASFileManager->FreeFile(nullptr);
}

TEST_F(AASFile, SettingsDefaultsAndEmptyBoxes) {
    // An empty string leaves out the whole settings section, which is optional, so the values
    // checked here are the defaults, including one bounding box.
    zkAASFileLocal* aas = Load(TwoAreaFile("1.08", 0, ""));
    ASSERT_NE(aas, nullptr);
    const aasFileParams_t defaults;
    EXPECT_EQ(aas->settings.numBoundingBoxes, 1);
    EXPECT_EQ(aas->settings.boundingBoxes[0].min, zkVec3(-16, -16, 0));
    EXPECT_STREQ(aas->settings.fileExtension.c_str(), "aas48");
    EXPECT_FLOAT_EQ(aas->settings.gravityValue, 1066.0f);
    EXPECT_FLOAT_EQ(aas->settings.minFloorCos, defaults.minFloorCos);
    // A bboxes block that is present but empty replaces the default box with none. That is
    // reported as a warning and does not refuse the file.
    aas = Load(TwoAreaFile("1.08", 0, "settings { bboxes { } }\n"));
    ASSERT_NE(aas, nullptr);
    EXPECT_EQ(aas->settings.numBoundingBoxes, 0);
    EXPECT_TRUE(Warned("no valid bounding box"));
    // CopySettings replaces everything.
    aasFileParams_t other;
    other.tt_barrierJump = 3;
    other.fileExtension = "aas100";
    aas->CopySettings(other);
    EXPECT_EQ(aas->settings.tt_barrierJump, 3);
    EXPECT_STREQ(aas->settings.fileExtension.c_str(), "aas100");
}

TEST_F(AASFile, FeatureListsAppend) {
    // Sections are recognised by name, so the feature lists can follow the clusters, and files
    // without them load as well.
    zkAASFileLocal* aas = Load(TwoAreaFile() + "features 1 {\n 0 ( 7 3 1 2 -4 5 6 )\n}\nfeatureIndex 1 {\n 0 ( 0 )\n}\n");
    ASSERT_NE(aas, nullptr);
    ASSERT_EQ(aas->NumFeatures(), 1);
    EXPECT_EQ(aas->Feature(0).featureFlags, 7);
    EXPECT_EQ(aas->Feature(0).featureByte2, 3);
    EXPECT_EQ(aas->Feature(0).featureValue0, -4);
    aasAreaFeature_t feature = {};
    // Both add functions return the index of the new entry. One entry came from the file, so the
    // next index is 1.
    EXPECT_EQ(aas->AddFeature(feature), 1);
    EXPECT_EQ(aas->AddFeatureIndex(1), 1);
    EXPECT_EQ(aas->FeatureIndex(1), 1);
}

// One edit to the fixture text that breaks one rule. The first match of find is replaced, so the
// string must be long enough to hit the intended line: " 0 ( 0 0 0 0 0 )" with its closing bracket
// finds the portal and not the dummy face, which has six zeros.
struct BadAASCase {
    const char* rule;
    const char* find;
    const char* replace;
};

TEST_F(AASFile, FilesWithBrokenReferencesAreRefused) {
    // Most values miss their range narrowly. Edge index -8 names edge 8 of 0 to 7, a face with 4
    // edges from index 6 ends at 10 of 8, and node child -3 names area 3 of 0 to 2. Plane 65538
    // would become the valid plane 2 if cut to 16 bits before the check. The node cycle makes node
    // 2 point back to its parent, where a walk down the tree would never end.
    const BadAASCase cases[] = {
        {"nodes count below 2", "nodes 3 {\n 0 ( 0 0 0 )\n 1 ( 2 2 0 )\n 2 ( 0 -2 -1 )\n}", "nodes 1 {\n 0 ( 0 0 0 )\n}"},
        {"negative count", "vertices 6", "vertices -6"},
        {"count beyond the text", "vertices 6", "vertices 90000000"},
        {"edge vertex", " 7 ( 5 2 )", " 7 ( 5 9 )"},
        {"edge index", " 7 ( -2 )", " 7 ( -8 )"},
        {"face plane", " 1 ( 2 4 1 0 0 4 )", " 1 ( 4 4 1 0 0 4 )"},
        {"face plane beyond 16 bits", " 1 ( 2 4 1 0 0 4 )", " 1 ( 65538 4 1 0 0 4 )"},
        {"face edge range", " 2 ( 2 4 2 0 4 4 )", " 2 ( 2 4 2 0 6 4 )"},
        {"face area", " 3 ( 0 0 2 1 0 0 )", " 3 ( 0 0 3 1 0 0 )"},
        {"face index", " 1 ( -3 )", " 1 ( -4 )"},
        {"area face range", " 2 ( 64 2 2 2 1 2 0 0 )", " 2 ( 64 2 3 2 1 2 0 0 )"},
        {"area cluster", " 1 ( 64 0 0 2 1 1 5 6 )", " 1 ( 64 0 0 2 2 1 5 6 )"},
        {"area portal", " 1 ( 64 0 0 2 1 1 5 6 )", " 1 ( 64 0 0 2 -1 1 5 6 )"},
        {"reachability destination", "  2 2 ( -1 0 1 )", "  2 5 ( -1 0 1 )"},
        {"reachability area beyond 16 bits", "  2 2 ( -1 0 1 )", "  2 40000 ( -1 0 1 )"},
        {"node child", " 2 ( 0 -2 -1 )", " 2 ( 0 -3 -1 )"},
        {"node cycle", " 2 ( 0 -2 -1 )", " 2 ( 0 1 -1 )"},
        {"node plane", " 1 ( 2 2 0 )", " 1 ( 9 2 0 )"},
        {"portal area", " 0 ( 0 0 0 0 0 )", " 0 ( 3 0 0 0 0 )"},
        {"cluster portal range", " 1 ( 2 2 0 0 )", " 1 ( 2 2 0 1 )"},
        {"cluster with more reachable areas than the file", " 1 ( 2 2 0 0 )", " 1 ( 2 2000000000 0 0 )"},
        {"cluster with a negative reachable area count", " 1 ( 2 2 0 0 )", " 1 ( 2 -1 0 0 )"},
        {"fifth bounding box", "( -16 -16 0 )-( 16 16 72 )",
         "( 0 0 0 )-( 1 1 1 ) ( 0 0 0 )-( 1 1 1 ) ( 0 0 0 )-( 1 1 1 ) ( 0 0 0 )-( 1 1 1 ) ( 0 0 0 )-( 1 1 1 )"},
        {"unknown section", "portalIndex 0", "portalList 0"},
        {"missing section brace", "edges 8 {", "edges 8"},
        {"empty section without its braces", "portalIndex 0 {\n}", "portalIndex 0"},
        {"vertex beyond the float range", " 1 ( 0 -32 0 )", " 1 ( 1e39 -32 0 )"},
        {"plane beyond the float range", " 2 ( 0 0 1 0 )", " 2 ( 0 0 1 -1e39 )"},
        {"reachability point beyond the float range", "  2 2 ( -1 0 1 )", "  2 2 ( -1e39 0 1 )"},
        {"vertex outside the world", " 1 ( 0 -32 0 )", " 1 ( 0 -32 131073 )"},
        {"reachability start outside the world", "  2 2 ( -1 0 1 )", "  2 2 ( -1e30 0 1 )"},
        {"reachability end outside the world", "( 1 0 1 ) 2 10", "( 1 0 -200000 ) 2 10"},
        {"bounding box beyond the float range", "( -16 -16 0 )-( 16 16 72 )", "( -16 -16 0 )-( 16 16 1e39 )"},
        {"gravity beyond the float range", "( 0 0 -800 )", "( 0 0 -1e39 )"},
        {"step height beyond the float range", "maxStepHeight = 18", "maxStepHeight = 1e39"},
    };
    for (const BadAASCase& c : cases) {
        std::string text = TwoAreaFile();
        const size_t at = text.find(c.find);
        // If the fixture text is reworded, a case that no longer matches fails here instead of
        // loading an undamaged file.
        ASSERT_NE(at, std::string::npos) << c.rule;
        text.replace(at, std::strlen(c.find), c.replace);
        EXPECT_EQ(Load(text), nullptr) << c.rule;
    }
}

TEST_F(AASFile, AFileCutInsideItsSettingsIsRefused) {
    const std::string whole = TwoAreaFile();
    // The closing brace of the settings and its newline are 2 characters, so settingsEnd + 2 is
    // the length of a text with a complete settings block and no sections.
    const size_t settingsEnd = whole.find("}\nplanes");
    ASSERT_NE(settingsEnd, std::string::npos);
    // The cuts fall inside a number (-800 becomes -80), after the opening brace, after the
    // bounding boxes, and just before the closing brace.
    for (const char* cutAfter : {"-80", "settings\n{", "( 16 16 72 )\n\t}", "tt_waterJump = 7\n"}) {
        const size_t at = whole.find(cutAfter);
        ASSERT_NE(at, std::string::npos) << cutAfter;
        ASSERT_LT(at, settingsEnd);
        // Without this, the warning from the previous cut would satisfy the check for the next
        // one.
        TestHost().common.Clear();
        EXPECT_EQ(Load(whole.substr(0, at + std::strlen(cutAfter))), nullptr) << cutAfter;
        EXPECT_TRUE(Warned("the text ends inside the settings")) << cutAfter;
    }
    EXPECT_NE(Load(whole.substr(0, settingsEnd + 2)), nullptr) << "closed settings and nothing else still load";
}

// A count above the entries that follow, in a file with text enough after
// it to pass the count check: the entries run out at the end of the text.
TEST_F(AASFile, ACountAboveItsEntriesStopsAtTheEndOfTheText) {
    struct overCount_t {
        const char* section;
        const char* find;
        const char* replace;
    };
    // Each edit raises a count to 5000 and leaves the entries as they are. The fixture has no
    // feature sections, so the last two cases insert one in front of portalIndex.
    const overCount_t cases[] = {
        {"edges", "edges 8 {", "edges 5000 {"},
        {"index", "edgeIndex 8 {", "edgeIndex 5000 {"},
        {"faces", "faces 4 {", "faces 5000 {"},
        {"areas", "areas 3 {", "areas 5000 {"},
        {"reachabilities", "( 64 0 0 2 1 1 5 6 ) 1 {", "( 64 0 0 2 1 1 5 6 ) 5000 {"},
        {"nodes", "nodes 3 {", "nodes 5000 {"},
        {"portals", "portals 1 {", "portals 5000 {"},
        {"clusters", "clusters 2 {", "clusters 5000 {"},
        {"featureIndex", "portalIndex 0 {", "featureIndex 5000 {\n 0 ( 0 )\n}\nportalIndex 0 {"},
        {"features", "portalIndex 0 {", "features 5000 {\n 0 ( 1 2 3 4 5 6 7 )\n}\nportalIndex 0 {"},
    };
    // The spaces add length but no entries. They let a count of 5000 past the comparison with the
    // remaining text, so the loader has to notice the end while reading.
    const std::string padding(20000, ' ');
    for (const overCount_t& c : cases) {
        std::string text = TwoAreaFile();
        const size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos) << c.section;
        text.replace(at, std::strlen(c.find), c.replace);
        ClearOutput();
        EXPECT_EQ(Load(text + padding), nullptr) << c.section;
        EXPECT_TRUE(Warned(std::string("the text ends inside the ") + c.section)) << c.section;
        // The text after the count is read as entries, one warning per value that does not fit; past its end
        // nothing is read, so the warnings are bounded by the text, not by the count.
        EXPECT_LT(Warnings().size(), 500u) << c.section;
    }
    zkAASFileLocal* aas = Load(TwoAreaFile() + padding);
    ASSERT_NE(aas, nullptr) << "counts that match their entries still load";
    EXPECT_EQ(aas->AreaAtPoint(zkVec3(-1, 0, 1)), 1);
}

// One node per line, each crossing the plane x = 0 with the next node behind
// it and area 1 in front; the last one has area 2 behind it.
std::string ChainOfNodes(int count) {
    // For a count of 4 the lines are 1 ( 0 -1 2 ), 2 ( 0 -1 3 ) and 3 ( 0 -1 -2 ). Node 0 is the
    // unused dummy, so the depth is the count minus one.
    std::string nodes = "nodes " + std::to_string(count) + " {\n 0 ( 0 0 0 )\n";
    for (int i = 1; i < count - 1; i++) {
        nodes += " " + std::to_string(i) + " ( 0 -1 " + std::to_string(i + 1) + " )\n";
    }
    return nodes + " " + std::to_string(count - 1) + " ( 0 -1 -2 )\n}\n";
}

TEST_F(AASFile, ABoxSearchFollowsAChainOfNodesAsLongAsTheFileWithoutRecursion) {
    // Long enough that a search or depth count using one call per node would risk exhausting the
    // call stack.
    constexpr int NODES = 200000;
    std::string text = TwoAreaFile();
    const size_t from = text.find("nodes 3");
    const size_t to = text.find("portals 1");
    // The range runs from the nodes header up to the portals header, so the whole old section goes
    // and the rest of the fixture stays valid.
    text.replace(from, to - from, ChainOfNodes(NODES));
    zkAASFileLocal* aas = Load(text);
    ASSERT_NE(aas, nullptr);
    EXPECT_EQ(aas->MaxTreeDepth(), NODES - 1);
    // Every node crosses the box: the only acceptable area lies behind the last one.
    const zkBounds straddling(zkVec3(-4, -4, 4), zkVec3(4, 4, 8));
    EXPECT_EQ(aas->ReachableAreaInBounds(straddling, 64, AAS_TFL_AIR_AREA), 2);
    EXPECT_EQ(aas->ReachableAreaInBounds(straddling, 64, 0), 2) << "behind before in front at every node";
    // In this tree x = 8 is in front of the first plane and therefore in area 1, which the air
    // flag excludes. The answer has to come from the box search, which reaches area 2 at the end
    // of the chain.
    EXPECT_EQ(aas->ReachableAreaNearPoint(zkVec3(8, 0, 10), zkBounds(zkVec3(-16, -16, -16), zkVec3(16, 16, 16)), 64,
                                          AAS_TFL_AIR_AREA),
              2);
}

TEST_F(AASFile, ADeepTreeLoadsWithAWarning) {
    std::string nodes = "nodes 132 {\n 0 ( 0 0 0 )\n";
    // Nodes 1 to 130 all test the floor plane and pass the front side on to the next. Node 131
    // makes the usual split at x = 0, so points above the floor get the same areas as in the
    // fixture.
    for (int i = 1; i < 131; i++) {
        nodes += " " + std::to_string(i) + " ( 2 " + std::to_string(i + 1) + " 0 )\n";
    }
    nodes += " 131 ( 0 -2 -1 )\n}\n";
    std::string text = TwoAreaFile();
    const size_t from = text.find("nodes 3");
    const size_t to = text.find("portals 1");
    text.replace(from, to - from, nodes);
    zkAASFileLocal* aas = Load(text);
    ASSERT_NE(aas, nullptr);
    EXPECT_EQ(aas->MaxTreeDepth(), 131);
    EXPECT_TRUE(Warned("tree depth = 131"));
    EXPECT_EQ(aas->AreaAtPoint(zkVec3(-1, 0, 1)), 1);
}

// A chain of nodes whose planes x = 0, -1, -2, ... each cut the part of a
// segment left behind the one before: every node splits once more, so a
// trace along x holds one segment per node on its stack (and the first).
std::string SplittingChain(int splits) {
    std::string planes = "planes " + std::to_string(4 + 2 * splits) + " {\n 0 ( 1 0 0 0 )\n 1 ( -1 0 0 0 )\n"
                         " 2 ( 0 0 1 0 )\n 3 ( 0 0 -1 0 )\n";
    std::string nodes = "nodes " + std::to_string(splits + 1) + " {\n 0 ( 0 0 0 )\n";
    for (int i = 1; i <= splits; i++) {
        // Planes are stored in opposite pairs from an even number on. The fixture uses 0 to 3, so
        // pair i starts at 2 + 2 * i: i = 1 gives 4 and 5, i = 3 gives 8 and 9, with ( 1 0 0 -2 )
        // and ( -1 0 0 2 ) for the plane x = -2.
        const int plane = 2 + 2 * i;
        planes += " " + std::to_string(plane) + " ( 1 0 0 " + std::to_string(1 - i) + " )\n";
        planes += " " + std::to_string(plane + 1) + " ( -1 0 0 " + std::to_string(i - 1) + " )\n";
        // Every leaf is area 1, the last back child included, so nothing in the tree stops the
        // trace and only the number of splits matters.
        const std::string back = i < splits ? std::to_string(i + 1) : "-1";
        nodes += " " + std::to_string(i) + " ( " + std::to_string(plane) + " -1 " + back + " )\n";
    }
    std::string text = TwoAreaFile();
    const size_t planesAt = text.find("planes 4");
    const size_t verticesAt = text.find("vertices 6");
    text.replace(planesAt, verticesAt - planesAt, planes + "}\n");
    const size_t nodesAt = text.find("nodes 3");
    const size_t portalsAt = text.find("portals 1");
    text.replace(nodesAt, portalsAt - nodesAt, nodes + "}\n");
    return text;
}

TEST_F(AASFile, ATraceHoldsAtMost127SegmentsOnItsStack) {
    zkAASFileLocal* aas = Load(SplittingChain(AAS_TRACE_STACK_SIZE - 1));
    ASSERT_NE(aas, nullptr);
    aasTraceResult_t trace = {};
    // The segment starts far behind the last plane, so it crosses all of them. The half nearer the
    // start lies behind each plane and is followed first, while the front half waits on the stack.
    EXPECT_FALSE(aas->Trace(trace, zkVec3(-1000, 0, 10), zkVec3(1000, 0, 10)));
    EXPECT_EQ(trace.lastAreaNum, 1);

    // One more split than before is enough to fill the stack.
    aas = Load(SplittingChain(AAS_TRACE_STACK_SIZE));
    ASSERT_NE(aas, nullptr);
    trace = {};
    try {
        aas->Trace(trace, zkVec3(-1000, 0, 10), zkVec3(1000, 0, 10));
        // Reached only when Trace returns normally, so a missing exception counts as a failure.
        ADD_FAILURE() << "a 128th segment was pushed";
    } catch (const zkException& e) {
        EXPECT_STREQ(e.error, "zkAASFileLocal::Trace: stack overflow\n");
    }
}

template <class T>
size_t MemberOffset(const zkAASFileLocal& file, const T& member) {
    // The distance is measured in bytes on a real object, since offsetof is only conditionally
    // supported for a class with virtual functions.
    return static_cast<size_t>(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&file));
}

TEST(AASFileLayout, MembersAndSlotsStayWhereTheGameReadsThem) {
    zkAASFileLocal file;
    // The 8 bytes in front of the name are the virtual table pointer of a 64-bit build. Adding,
    // resizing or reordering a member shifts the offsets after it and fails one of these checks.
    EXPECT_EQ(MemberOffset(file, file.name), 8u);
    EXPECT_EQ(MemberOffset(file, file.mapFileCRC), 48u);
    EXPECT_EQ(MemberOffset(file, file.planeList), 56u);
    EXPECT_EQ(MemberOffset(file, file.planeHash), 80u);
    EXPECT_EQ(MemberOffset(file, file.vertices), 128u);
    EXPECT_EQ(MemberOffset(file, file.areas), 248u);
    EXPECT_EQ(MemberOffset(file, file.features), 392u);
    EXPECT_EQ(MemberOffset(file, file.settings), 416u);
    // A virtual function inserted or moved in the interface renumbers the slots behind it, and
    // code built against the old order would then call the wrong function. New ones must not
    // disturb the slots checked here.
    EXPECT_EQ(VtableIndex(&zkAASFile::GetSettings), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkAASFile::AreaAtPoint), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&zkAASFile::Trace), TableIndexOfSlot(12));
    EXPECT_EQ(VtableIndex(&zkAASFile::Slot14), TableIndexOfSlot(14));
    EXPECT_EQ(VtableIndex(&zkAASFile::CopySettings), TableIndexOfSlot(21));
    EXPECT_EQ(VtableIndex(&zkAASFileManager::LoadFile), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkAASFileManager::FreeFile), TableIndexOfSlot(2));
}

}  // namespace
