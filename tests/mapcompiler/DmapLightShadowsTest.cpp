// Prelight shadows: which triangles a light's casters are, what mode the
// renderer's builder is asked for, and the shadow model written from what
// it returns. A recording builder stands in for the renderer's.

#include <sstream>
#include <string>
#include <vector>

#include "mapcompiler/LightShadows.h"
#include "renderer/geometry/TriSurface.h"
#include "tests/mapcompiler/DmapFixture.h"

namespace {

// Compiles small lit rooms to a .proc file and checks the prelight shadows from two sides: what
// the compiler hands to the shadow volume builder, and the shadowModel text it writes afterwards.
// The fixture swaps the global builder pointer for a recorder, whose calls land in a list at file
// scope that the tests read once the compile returns. The recorder hands the casters back as the
// volume, so the expected counts in the file follow directly from the casters. The last test puts
// the real builder back and parses the written model instead.
struct builderCall_t {
    std::string light;
    int mode = 0;
    std::vector<zkVec3> corners;  // three per caster triangle
};
// Shared by the free function that records and the tests that read. It has to be emptied before
// each recorded compile, or the size checks would count calls from an earlier one.
std::vector<builderCall_t> calls;

// Returns the casters themselves as the volume, with side-wall and rear-cap
// counts that differ from the index count.
triSurface_t* RecordingBuilder(const triSurface_t* casters, const dmapLight_t& light, int mode) {
    builderCall_t call;
    call.light = light.name.c_str();
    call.mode = mode;
    // Indexes are resolved to positions here, so the record stays usable without the caster
    // surface.
    for (int i = 0; i < casters->numIndexes; i++) {
        call.corners.push_back(casters->verts[casters->indexes[i]].xyz);
    }
    calls.push_back(call);
    triSurface_t* volume = R_AllocStaticTriSurf();
    R_AllocTriSurfShadowVerts(volume, casters->numVerts);
    R_AllocStaticTriSurfIndexes(volume, casters->numIndexes);
    volume->numVerts = casters->numVerts;
    for (int i = 0; i < casters->numVerts; i++) {
        const zkVec3& p = casters->verts[i].xyz;
        volume->shadowVertexes[i] = {p.x, p.y, p.z, 1.0f};
    }
    volume->numIndexes = casters->numIndexes;
    std::copy(casters->indexes, casters->indexes + casters->numIndexes, volume->indexes);
    // For the pillar's 12 indexes the written header should read 3, 3 and 12, which shows whether
    // the compiler passed these two counts through or replaced them.
    volume->shadowIndexesWithoutCaps = 3;
    volume->shadowIndexesWithoutFrontCap = 3;
    return volume;
}

class DmapLightShadowsTest : public DmapTest {
protected:
    void SetUp() override {
        DmapTest::SetUp();
        calls.clear();
        // The builder pointer is global and outlives the fixture, so it is kept for TearDown to
        // restore. Otherwise later tests in the same program would still get the recorder.
        savedBuilder = dmapShadowVolumeBuilder;
        dmapShadowVolumeBuilder = RecordingBuilder;
    }
    void TearDown() override {
        dmapShadowVolumeBuilder = savedBuilder;
        calls.clear();
        DmapTest::TearDown();
    }
    dmapShadowVolumeBuilder_t savedBuilder = nullptr;
    // A 512-unit room, optionally with a floor-to-ceiling pillar, and a light.
    std::string Compile(const char* pillarMaterial, const std::string& lightKeys, const std::string& options) {
        std::string brushes = HollowBox(zkVec3(0, 0, 0), zkVec3(512, 512, 128));
        if (pillarMaterial != nullptr) {
            brushes += BoxBrush(96, 96, 0, 160, 160, 128, pillarMaterial);
        }
        // The light at (300, 300) lies beyond the pillar's x = 160 and y = 160 faces, which leaves
        // x = 96 and y = 96 as the sides turned away. Its radius of 400 reaches them, as they are
        // 204 units off along each axis.
        WriteMap("lit", World(brushes) + PointEntity("info_player_start", "p", zkVec3(400, 400, 64)) +
                            PointEntity("light", "lamp", zkVec3(300, 300, 64),
                                        "\"light_radius\" \"400 400 400\"\n" + lightKeys));
        Dmap("noCM " + options + " lit");
        return File("maps/lit.proc");
    }
};

TEST_F(DmapLightShadowsTest, PillarCastsFromTheFacesTurnedAwayFromTheLight) {
    const std::string proc = Compile("textures/wall", "", "");
    ASSERT_EQ(calls.size(), 1u) << Output();
    EXPECT_EQ(calls[0].light, "lamp");
    EXPECT_EQ(calls[0].mode, SG_CLIPPED);
    ASSERT_FALSE(calls[0].corners.empty());
    bool sawX = false;
    bool sawY = false;
    for (const zkVec3& p : calls[0].corners) {
        // The room's walls all face inwards, towards the light, so none of their corners may
        // appear among the casters.
        EXPECT_TRUE(p.x == 96.0f || p.y == 96.0f) << p.x << " " << p.y << " " << p.z;
        // The edge at x = 96, y = 96 belongs to both far faces. Asking for the other coordinate to
        // exceed 96 makes each flag prove its own face: (96, 160) sets only sawX.
        sawX = sawX || (p.x == 96.0f && p.y > 96.0f);
        sawY = sawY || (p.y == 96.0f && p.x > 96.0f);
    }
    EXPECT_TRUE(sawX && sawY) << "both far faces";
    // Two faces of two triangles with three corners each give 12.
    EXPECT_EQ(calls[0].corners.size(), 12u) << "each far face optimised to two triangles";
    const size_t model = proc.find("shadowModel { /* name = */ \"_prelight_lamp\"\n\n");
    ASSERT_NE(model, std::string::npos) << proc;
    // Four vertices per face make 8, as the faces share none. The two 3s are the recorder's own
    // counts, written unchanged for this solid pillar.
    EXPECT_NE(proc.find("/* numVerts = */ 8 /* noCaps = */ 3 /* noFrontCaps = */ 3 /* numIndexes = */ 12 "
                        "/* planeBits = */ 0\n",
                        model),
              std::string::npos)
        << proc.substr(model);
    EXPECT_TRUE(Printed("\n4 total shadow triangles\n"));
    EXPECT_TRUE(Printed("\n8 total shadow verts\n")) << "the two faces' corners differ in their normals";
}

TEST_F(DmapLightShadowsTest, LevelsAboveOneAskForTheOfflineVolume) {
    for (const char* level : {"2", "3", "4", "5"}) {
        // SetUp runs once per test, not once per level, so the list is emptied here to keep the
        // expected size at one.
        calls.clear();
        Compile("textures/wall", "", std::string("shadowOpt ") + level);
        ASSERT_EQ(calls.size(), 1u) << level;
        EXPECT_EQ(calls[0].mode, SG_OPTIMIZED) << level;
    }
}

TEST_F(DmapLightShadowsTest, LightsAndMapsWithoutCastersWriteNoShadowModel) {
    struct noShadowCase_t {
        const char* what;
        const char* pillar;
        std::string lightKeys;
        const char* options;
    };
    const noShadowCase_t cases[] = {
        {"every wall faces the light", nullptr, "", ""},
        {"the light casts no shadows", "textures/wall", "\"noshadows\" \"1\"\n", ""},
        {"a fog light", "textures/wall", "\"texture\" \"lights/fog\"\n", ""},
        {"shadowOpt 0", "textures/wall", "", "shadowOpt 0"},
    };
    for (const noShadowCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // Output from the previous case would otherwise satisfy the searches for the
        // CreateLightShadow heading below.
        TestHost().common.Clear();
        const std::string proc = Compile(c.pillar, c.lightKeys, c.options);
        // An empty result would also contain no shadowModel, so the file must be shown to exist
        // before its absence means anything.
        ASSERT_FALSE(proc.empty()) << Output();
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(proc.find("shadowModel"), std::string::npos);
        // A light that gets to build its shadow reports the optimisation of its (empty) casters.
        const size_t create = Output().find("----- CreateLightShadow ");
        // Only the shadowOpt 0 case has options, and it alone skips the light's shadow step. The
        // other three enter it and end up with no casters.
        EXPECT_EQ(create != std::string::npos, std::string(c.options).empty());
        if (create != std::string::npos) {
            // The search starts at the light's heading so that a results block printed earlier in
            // the compile cannot match.
            const size_t results = Output().find("----- OptimizeAreaGroups Results -----\n     0 tris in\n", create);
            EXPECT_NE(results, std::string::npos) << Output().substr(create);
        }
    }
}

// Counterpart of the fog case above: with the same pillar, lights/fog gives no builder call while
// lights/fogshadow gives one.
TEST_F(DmapLightShadowsTest, FogLightWithForcedShadowsCasts) {
    const std::string proc = Compile("textures/wall", "\"texture\" \"lights/fogshadow\"\n", "");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_NE(proc.find("_prelight_lamp"), std::string::npos);
}

TEST_F(DmapLightShadowsTest, SeeThroughCasterKeepsEveryCap) {
    const std::string proc = Compile("textures/castglass", "", "");
    ASSERT_EQ(calls.size(), 1u) << Output();
    // The recorder returned 3 for both partial counts, so the 12s show that the compiler raises
    // them to the full index count when the caster is see-through.
    EXPECT_NE(proc.find("/* noCaps = */ 12 /* noFrontCaps = */ 12 /* numIndexes = */ 12 "), std::string::npos)
        << proc;
}

}  // namespace

namespace {

// The renderer's own builder, static and offline: the pillar's volume is
// written with consistent counts, every index naming a written vertex.
TEST_F(DmapLightShadowsTest, RendererBuilderWritesAConsistentVolume) {
    for (const char* level : {"1", "2"}) {
        SCOPED_TRACE(level);
        // SetUp has installed the recorder, so the builder it saved goes back in before compiling.
        // TearDown assigns the same value again, which does no harm.
        dmapShadowVolumeBuilder = savedBuilder;
        const std::string proc = Compile("textures/wall", "", std::string("shadowOpt ") + level);
        const size_t model = proc.find("shadowModel { /* name = */ \"_prelight_lamp\"\n\n");
        ASSERT_NE(model, std::string::npos) << Output();
        std::istringstream header(proc.substr(proc.find("/* numVerts = */", model)));
        std::string word;
        int counts[5] = {};
        for (int& count : counts) {
            while (header >> word && word != "*/") {
            }
            header >> count;
        }
        const int numVerts = counts[0];
        const int noCaps = counts[1];
        const int noFrontCaps = counts[2];
        const int numIndexes = counts[3];
        EXPECT_GT(numVerts, 0);
        EXPECT_GT(noCaps, 0);
        // The counts are nested: leaving out both caps can never give more indexes than leaving
        // out the front cap alone, nor that more than the total.
        EXPECT_LE(noCaps, noFrontCaps);
        EXPECT_LE(noFrontCaps, numIndexes);
        EXPECT_EQ(numIndexes % 3, 0);
        // Skip the vertices (three numbers in brackets each), then read the indexes.
        std::string rest = header.str().substr(static_cast<size_t>(header.tellg()));
        // Reading resumes at the line break after planeBits, where the vertex list begins.
        std::istringstream body(rest.substr(rest.find('\n')));
        for (int v = 0; v < numVerts; v++) {
            body >> word;
            ASSERT_EQ(word, "(");
            // After the opening bracket, four words remain per vertex: three numbers and the
            // closing bracket. Reading one too few or too many would make the next "(" check fail.
            body >> word >> word >> word >> word;
        }
        for (int i = 0; i < numIndexes; i++) {
            int index = -1;
            ASSERT_TRUE(body >> index) << i;
            ASSERT_GE(index, 0);
            // Valid indexes run from 0 to numVerts - 1, so one equal to numVerts already names a
            // vertex that was not written.
            ASSERT_LT(index, numVerts);
        }
    }
}

}  // namespace
