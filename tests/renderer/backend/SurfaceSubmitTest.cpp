// Submitting a whole triangle surface: the counters every draw feeds, from
// the index array or, without cached vertexes, in immediate mode.

#include <string>
#include <vector>

#include "renderer/BackEnd.h"
#include "renderer/RenderCVars.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/backend/ShaderPasses.h"
#include "renderer/geometry/TriSurface.h"
#include "tests/renderer/backend/BackEndFixture.h"

namespace {

// Draws a four-vertex, two-triangle surface through both submit paths and checks the GL calls and
// the statistics counters. SetUp builds the source and two copies of it: one points at the
// source's arrays, the other at arrays of its own. The counters add up in backEndContext.stats, so
// they are cleared before every draw whose totals are compared.
class SurfaceSubmitTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        backEndContext.stats = backEndStats_t{};
        for (int i = 0; i < NUM_VERTS; i++) {
            // The x position equals the vertex number, so a recorded position tells which vertex
            // was sent.
            verts[i].xyz.Set(static_cast<float>(i), 0.0f, 0.0f);
            verts[i].st.Set(0.0f, static_cast<float>(i));
        }
        source.numVerts = NUM_VERTS;
        source.verts = verts;
        source.numIndexes = NUM_INDEXES;
        source.indexes = indexes;
        // A lit copy that uses its source's arrays, and one with arrays of its own.
        shared = source;
        // The struct copy above also copied the array pointers, so this surface shares both arrays
        // with its source.
        shared.sourceSurface = &source;
        ownArrays = source;
        ownArrays.verts = copiedVerts;
        ownArrays.indexes = copiedIndexes;
        ownArrays.sourceSurface = &source;
    }

    // Draws, indexes, vertexes, shared indexes and shared vertexes, in the order the expected
    // lists use.
    static std::vector<int> DrawCounters() {
        const int* c = backEndContext.stats.counters;
        return {c[BC_DRAWS], c[BC_INDEXES], c[BC_VERTEXES], c[BC_SHARED_INDEXES], c[BC_SHARED_VERTEXES]};
    }

    static constexpr int NUM_VERTS = 4;
    static constexpr int NUM_INDEXES = 6;
    zkDrawVert verts[NUM_VERTS]{};
    zkDrawVert copiedVerts[NUM_VERTS]{};
    int indexes[NUM_INDEXES] = {0, 1, 2, 0, 2, 3};
    // The same values as the source's indexes on purpose: sharing has to be recognised by the
    // array's address, not by its contents.
    int copiedIndexes[NUM_INDEXES] = {0, 1, 2, 0, 2, 3};
    triSurface_t source{}, shared{}, ownArrays{};
};

// Both submit functions have the same signature, so one loop can run the same checks on either
// path.
struct submitCase_t {
    const char* name;
    void (*draw)(const triSurface_t* tri);
    const char* call;  // the GL call that draws
};

TEST_F(SurfaceSubmitTest, EveryWholeSurfaceDrawCountsWhatItSharesWithItsSource) {
    const submitCase_t cases[] = {
        {"from the index array", RB_DrawIndexed, "glDrawElements(0x4, 6)"},
        {"immediate, without cached vertexes", RB_DrawTriSurface, "glBegin(0x4)"},
    };
    for (const submitCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        backEndContext.stats = backEndStats_t{};
        gl.Clear();
        c.draw(&shared);
        EXPECT_TRUE(gl.Made(c.call));
        // One draw of 6 indexes and 4 vertexes, all of them shared with the source.
        EXPECT_EQ(DrawCounters(), (std::vector<int>{1, NUM_INDEXES, NUM_VERTS, NUM_INDEXES, NUM_VERTS}));

        backEndContext.stats = backEndStats_t{};
        c.draw(&ownArrays);
        // The totals are the same, but nothing is counted as shared, although a source surface is
        // set.
        EXPECT_EQ(DrawCounters(), (std::vector<int>{1, NUM_INDEXES, NUM_VERTS, 0, 0}));
    }
}

// Debugging a single triangle draws the first one of the surface, while the
// counters still see the whole surface.
TEST_F(SurfaceSubmitTest, ASingleTriangleDrawSendsTheFirstThreeIndexesAndCountsThemAll) {
    r_singleTriangle.SetBool(true);
    RB_DrawIndexed(&shared);
    // Turned off straight after the draw, so the setting does not reach later tests.
    r_singleTriangle.SetBool(false);
    EXPECT_TRUE(gl.Made("glDrawElements(0x4, 3)"));
    EXPECT_FALSE(gl.Made("glDrawElements(0x4, 6)"));
    EXPECT_EQ(DrawCounters(), (std::vector<int>{1, NUM_INDEXES, NUM_VERTS, NUM_INDEXES, NUM_VERTS}));
}

// The surface has no cached vertexes, so its corners are sent one at a time. Vertexes 0 and 2
// belong to both triangles and are sent twice, which makes 6 positions from 4 vertexes.
TEST_F(SurfaceSubmitTest, AnImmediateDrawSendsEveryIndexedCornerInOrder) {
    RB_DrawTriSurface(&source);
    ASSERT_FALSE(gl.calls.empty());
    EXPECT_EQ(gl.calls.front(), "glBegin(0x4)");
    EXPECT_EQ(gl.calls.back(), "glEnd()");
    EXPECT_EQ(gl.Count("glVertex3fv"), NUM_INDEXES);
    EXPECT_EQ(gl.Count("glTexCoord2f"), NUM_INDEXES);
    // Corners 0 1 2, then 0 2 3: each at its vertex's position.
    std::vector<std::string> vertexes;
    // Keeps the position calls in order, leaving out the texture coordinates sent between them.
    for (const std::string& call : gl.calls) {
        if (call.rfind("glVertex3fv", 0) == 0) {
            vertexes.push_back(call);
        }
    }
    const std::vector<std::string> expected = {"glVertex3fv(0, 0, 0)", "glVertex3fv(1, 0, 0)", "glVertex3fv(2, 0, 0)",
                                               "glVertex3fv(0, 0, 0)", "glVertex3fv(2, 0, 0)", "glVertex3fv(3, 0, 0)"};
    EXPECT_EQ(vertexes, expected);
}

}  // namespace
