// Liquid models: the ".liquid" parameter file and its refusals, the grid,
// the wave simulation with its drops, catching up at most five steps per
// snapshot, and surfaces pushed down under bounds.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelLiquid.h"
#include "tests/renderer/model/Md5Fixture.h"

namespace {

// Loads liquid models from parameter text written for each case and checks the grid, the
// simulation and the snapshots that come out. Load stores the text under one fixed path and parses
// it into a new model owned by the fixture. A test then steps that model with Update, or lets
// InstantiateDynamicModel catch up to a view time, and reads the heights back. Snapshots belong to
// the test body and are destroyed when it ends, ahead of TearDown, which frees the liquids they
// were made from. Refused text must leave a model that is not loaded and gives no snapshot.
class LiquidTest : public Md5Test {
protected:
    // The models give their surfaces back before the pools close.
    void TearDown() override {
        models.clear();
        Md5Test::TearDown();
    }
    // Each call overwrites the same file, so a model loaded earlier would read the newest text if
    // it were loaded again. The returned pointer stays valid while more models are added, because
    // the vector moves its unique pointers and not the models they hold.
    zkRenderModelLiquid* Load(const std::string& text) {
        AddFile("models/test.liquid", text);
        models.push_back(std::make_unique<zkRenderModelLiquid>());
        models.back()->InitFromFile("models/test.liquid");
        return models.back().get();
    }
    // True when no interior height differs from zero on a border row or column.
    static bool BorderFlat(const zkRenderModelLiquid& liquid) {
        // Heights are compared with zero exactly, without a tolerance: a border cell that picks up
        // even a tiny wave counts as moved. The corners are visited by both loops.
        for (int x = 0; x < liquid.VertsX(); x++) {
            if (liquid.Height(x, 0) != 0.0f || liquid.Height(x, liquid.VertsY() - 1) != 0.0f) {
                return false;
            }
        }
        for (int y = 0; y < liquid.VertsY(); y++) {
            if (liquid.Height(0, y) != 0.0f || liquid.Height(liquid.VertsX() - 1, y) != 0.0f) {
                return false;
            }
        }
        return true;
    }
    std::vector<std::unique_ptr<zkRenderModelLiquid>> models;
};

TEST_F(LiquidTest, AShaderAloneGivesTheDefaultGridOf8192UnitsASide) {
    zkRenderModelLiquid* liquid = Load("shader textures/plain\n");
    ASSERT_TRUE(liquid->Loaded());
    EXPECT_EQ(liquid->VertsX(), 32);
    EXPECT_EQ(liquid->VertsY(), 32);
    // The side spans the gaps between vertices, not the vertices: 32 of them leave 31 gaps, so the
    // spacing is 8192 / 31, about 264.26 units.
    EXPECT_FLOAT_EQ(liquid->ScaleX() * 31.0f, 8192.0f);
    EXPECT_STREQ(liquid->Shader()->GetName(), "textures/plain");
    const zkBounds bounds = liquid->Bounds();
    EXPECT_FLOAT_EQ(bounds.max.x, 8192.0f);
    EXPECT_FLOAT_EQ(bounds.max.z, 40.0f);
    EXPECT_FLOAT_EQ(bounds.min.z, -40.0f);
    EXPECT_EQ(liquid->IsDynamicModel(), DM_CONTINUOUS);
}

TEST_F(LiquidTest, ParametersAreReadAndBadOnesGiveTheDefaultModel) {
    struct refusal_t {
        const char* text;
        const char* warning;
    };
    // The two huge floats end in different refusals: 1e30 is too many, while -1e30 falls under the
    // lower limit and is reported like verts_x 1. The product 300000 x 300000 is 90000000000, more
    // than a 32-bit int holds, so it has to be formed in a wider type before it is compared with
    // 1048576.
    const refusal_t refusals[] = {
        {"verts_x 1\n", "Invalid # of verts.  Using default model."},
        {"liquid_type 0\n", "Invalid liquid_type.  Using default model."},
        {"liquid_type 4\n", "Invalid liquid_type.  Using default model."},
        {"update_rate 61\n", "Invalid update_rate.  Must be between 0 and 60.  Using default model."},
        {"update_rate 0\n", "Invalid update_rate.  Must be between 0 and 60.  Using default model."},
        {"ripples 3\n", "Unknown parameter 'ripples'.  Using default model."},
        // A few bytes may not ask for gigabytes, nor for a size no int holds.
        {"verts_x 300000 verts_y 300000\n", "Grid of 300000 x 300000 verts is larger than 1048576.  Using default "
                                            "model."},
        {"verts_x 1e30\n", "Too many verts (1e+30).  Using default model."},
        {"verts_y -1e30\n", "Invalid # of verts.  Using default model."},
    };
    for (const refusal_t& refusal : refusals) {
        // Without this, a warning left by an earlier case with the same message, such as the
        // second liquid_type or update_rate, would satisfy the check.
        TestHost().common.Clear();
        zkRenderModelLiquid* liquid = Load(refusal.text);
        EXPECT_FALSE(liquid->Loaded()) << refusal.text;
        EXPECT_TRUE(Warned(refusal.warning)) << refusal.text;
        EXPECT_EQ(liquid->InstantiateDynamicModel(nullptr, nullptr, nullptr), nullptr) << refusal.text;
    }
    // The upper-case key must match like a lower-case one. The file counts types from 1 and the
    // model from 0, so 3 is kept as 2. Rates become whole milliseconds: 1000 / 60 is cut to 16,
    // and half a second is 500. Spacing is size over gaps: 100 / 4 = 25 and 30 / 3 = 10.
    zkRenderModelLiquid* liquid = Load("LIQUID_TYPE 3 update_rate 60 drop_delay 0.5 verts_x 5 verts_y 4 "
                                       "size_x 100 size_y 30\n");
    ASSERT_TRUE(liquid->Loaded());
    EXPECT_EQ(liquid->LiquidType(), 2);
    EXPECT_EQ(liquid->UpdateRate(), 16);
    EXPECT_EQ(liquid->DropDelay(), 500);
    EXPECT_FLOAT_EQ(liquid->ScaleX(), 25.0f);
    EXPECT_FLOAT_EQ(liquid->ScaleY(), 10.0f);
}

TEST_F(LiquidTest, SnapshotsCatchUpAtMostFiveStepsAndBorrowTheGridsTopology) {
    zkRenderModelLiquid* liquid = Load("verts_x 8 verts_y 6 seed 7\n");
    ASSERT_TRUE(liquid->Loaded());
    frameView_t view = View();
    // With steps of 33 ms this time holds 303 whole steps, so the liquid's clock must end at 303 *
    // 33 = 9999. Skipped steps still advance the clock; otherwise the next snapshot would find
    // them due again.
    view.renderView.viewTimeMs = 10000;
    std::unique_ptr<zkRenderModel> snapshot(liquid->InstantiateDynamicModel(nullptr, &view, nullptr));
    ASSERT_NE(snapshot, nullptr);
    // 303 steps were due: 298 skipped, 5 run.
    EXPECT_EQ(liquid->Time(), (10000 / 33) * 33);
    ASSERT_EQ(snapshot->NumSurfaces(), 1);
    const triSurface_t* tri = snapshot->Surface(0)->geometry;
    // Six indexes for each cell of the grid: 7 x 5 cells give 210, the same as 5 * (6 * 8 - 6).
    // The vertex count is only bounded from below by 8 x 6 = 48, so the surface may carry extra
    // vertices.
    EXPECT_EQ(tri->numIndexes, 5 * (6 * 8 - 6));
    EXPECT_GE(tri->numVerts, 48);
    for (int i = 0; i < tri->numIndexes; i++) {
        ASSERT_LT(tri->indexes[i], tri->numVerts);
    }
    EXPECT_TRUE(tri->deformedCopy);
    // One deformed surface with its vertices and indexes in the frame's counters.
    const frameCounters_t& counters = renderSystemLocal.frameCounters;
    // Exact values can be expected because SetUp zeroes the counters and this test makes a single
    // snapshot.
    EXPECT_EQ(counters.modelCounter, 1);
    EXPECT_EQ(counters.deformedVerts, tri->numVerts);
    EXPECT_EQ(counters.deformedIndexes, tri->numIndexes);
}

TEST_F(LiquidTest, DropsAndWavesNeverMoveTheBorder) {
    for (const char* type : {"1", "2", "3"}) {
        // A radius of 3 on a grid 12 rows high lets a drop's edge come near the border, and a
        // delay of 100 ms against steps of 33 ms leaves time for several drops in 40 steps.
        zkRenderModelLiquid* liquid =
            Load(std::string("verts_x 16 verts_y 12 drop_radius 3 drop_delay 0.1 liquid_type ") + type + "\n");
        ASSERT_TRUE(liquid->Loaded());
        float peak = 0.0f;
        for (int step = 0; step < 40; step++) {
            liquid->Update();
            for (int y = 0; y < liquid->VertsY(); y++) {
                for (int x = 0; x < liquid->VertsX(); x++) {
                    peak = std::max(peak, std::fabs(liquid->Height(x, y)));
                }
            }
            ASSERT_TRUE(BorderFlat(*liquid)) << "type " << type << " step " << step;
        }
        // Guards against an empty success: water that never moved would pass every border check
        // above.
        EXPECT_GT(peak, 0.0f) << "type " << type;
    }
}

TEST_F(LiquidTest, TheSameSeedRepeatsTheSameSurfaceAndResetStartsOver) {
    zkRenderModelLiquid* a = Load("verts_x 10 verts_y 10 seed 3 drop_delay 0.05\n");
    zkRenderModelLiquid* b = Load("verts_x 10 verts_y 10 seed 3 drop_delay 0.05\n");
    // The updates alternate on purpose. If both models drew their drops from one shared random
    // sequence, each would get different numbers and the heights would part.
    for (int step = 0; step < 12; step++) {
        a->Update();
        b->Update();
    }
    for (int i = 0; i < 100; i++) {
        // The index runs row by row over the 10 x 10 grid: 37 is x 7, y 3. Equality is exact,
        // since the same operations on the same values give the same floats.
        ASSERT_EQ(a->Height(i % 10, i / 10), b->Height(i % 10, i / 10));
    }
    a->Reset();
    EXPECT_EQ(a->Time(), 0);
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(a->Height(i % 10, i / 10), 0.0f);
    }
}

TEST_F(LiquidTest, DisplacingPressesHeightsDownToTheBoundsBottomOnly) {
    // Ten vertices over 90 units put the vertices 10 units apart, so coordinates turn into cells
    // by dividing by 10. The long delay keeps further drops out of the comparison.
    zkRenderModelLiquid* liquid = Load("verts_x 10 verts_y 10 size_x 90 size_y 90 drop_delay 100\n");
    liquid->Update();  // the first drop
    std::vector<float> before;
    for (int i = 0; i < 100; i++) {
        before.push_back(liquid->Height(i % 10, i / 10));
    }
    // The bottom at 1000 lies above the water everywhere, so a box covering the whole grid must
    // leave it as it was.
    liquid->DisplaceSurfaceUnderBounds(zkBounds(zkVec3(0, 0, 1000), zkVec3(90, 90, 2000)), 0.0f);
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(liquid->Height(i % 10, i / 10), before[static_cast<size_t>(i)]);
    }
    liquid->DisplaceSurfaceUnderBounds(zkBounds(zkVec3(20, 20, -1), zkVec3(50, 40, 5)), 0.0f);
    for (int y = 0; y < 10; y++) {
        for (int x = 0; x < 10; x++) {
            const float was = before[static_cast<size_t>(y * 10 + x)];
            // The box runs from 20 to 50 in x and 20 to 40 in y, which gives columns 2 to 4 and
            // rows 2 to 3: the vertices exactly on the far edges, column 5 and row 4, are left
            // out. Inside, water already lower than -1 keeps its height.
            const bool inside = x >= 2 && x < 5 && y >= 2 && y < 4;
            EXPECT_EQ(liquid->Height(x, y), inside ? std::min(was, -1.0f) : was) << x << "," << y;
        }
    }
}

// Reloading from a file that is refused leaves no water behind: the grid
// of the earlier load (sized for other vertex counts than those the refused
// file set before its error) is neither simulated, drawn nor pressed down.
TEST_F(LiquidTest, ARefusedReloadDropsTheEarlierGrid) {
    zkRenderModelLiquid* liquid = Load("verts_x 4 verts_y 4 drop_delay 100\n");
    ASSERT_TRUE(liquid->Loaded());
    // The order matters: both vertex counts are read before the bad type stops the parser, so the
    // counts say 64 x 64 while the earlier grid held 16 heights.
    AddFile("models/test.liquid", "verts_x 64 verts_y 64 liquid_type 7\n");
    liquid->LoadModel();
    EXPECT_FALSE(liquid->Loaded());
    EXPECT_TRUE(Warned("Invalid liquid_type.  Using default model."));
    frameView_t view = View();
    view.renderView.viewTimeMs = 1000;
    EXPECT_EQ(liquid->InstantiateDynamicModel(nullptr, &view, nullptr), nullptr);
    // These bounds cover the whole grid, so any heights kept from the first load would be walked
    // here with the wrong counts. The call must do nothing.
    liquid->DisplaceSurfaceUnderBounds(zkBounds(zkVec3(0, 0, -1), zkVec3(1e6f, 1e6f, 5)), 0.0f);
    // The same object must recover from a refusal: 5 x 3 vertices make 4 x 2 cells and 48 indexes.
    AddFile("models/test.liquid", "verts_x 5 verts_y 3\n");
    liquid->LoadModel();
    ASSERT_TRUE(liquid->Loaded());
    std::unique_ptr<zkRenderModel> snapshot(liquid->InstantiateDynamicModel(nullptr, &view, nullptr));
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->Surface(0)->geometry->numIndexes, 2 * (6 * 5 - 6));
}

// Values from the file that no int holds are clamped before any
// conversion; a drop's radius may be any int without the simulation
// leaving the grid or running for long; an accepted file then runs.
TEST_F(LiquidTest, HugeValuesAreClampedAndTheSurfaceStillRuns) {
    zkRenderModelLiquid* slow = Load("verts_x 6 verts_y 5 size_x 0 size_y 1e38 drop_delay 1e30 update_rate 1e-30\n");
    ASSERT_TRUE(slow->Loaded());
    EXPECT_EQ(slow->DropDelay(), 1000000000);
    EXPECT_EQ(slow->UpdateRate(), 1000000000);
    // Scale 0 in x: every coordinate divides to no number or infinity.
    slow->DisplaceSurfaceUnderBounds(zkBounds(zkVec3(-1e30f, -1e30f, -5), zkVec3(1e30f, 1e30f, 5)), 0.0f);
    frameView_t view = View();
    // No step falls due, as 5000 ms is far less than the clamped interval of 1000000000 ms. The
    // snapshot must still be built, from water that has not been stepped.
    view.renderView.viewTimeMs = 5000;
    std::unique_ptr<zkRenderModel> snapshot(slow->InstantiateDynamicModel(nullptr, &view, nullptr));
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->Surface(0)->geometry->numIndexes, 4 * (6 * 6 - 6));

    // The largest and the smallest 32-bit int, and a radius far wider than the grid. The smallest
    // has no positive counterpart, so negating or squaring a radius in int would overflow.
    for (const char* radius : {"2147483647", "-2147483648", "1000000"}) {
        SCOPED_TRACE(radius);
        zkRenderModelLiquid* drops =
            Load(std::string("verts_x 8 verts_y 8 drop_delay -1e30 drop_radius ") + radius + "\n");
        ASSERT_TRUE(drops->Loaded());
        EXPECT_EQ(drops->DropDelay(), -1000000000);
        for (int step = 0; step < 3; step++) {
            drops->Update();
        }
        EXPECT_TRUE(BorderFlat(*drops));
        std::unique_ptr<zkRenderModel> frame(drops->InstantiateDynamicModel(nullptr, &view, nullptr));
        ASSERT_NE(frame, nullptr);
    }
}

}  // namespace
