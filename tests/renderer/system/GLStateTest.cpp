/*
 * Checks which GL calls the state functions issue, by comparing the text log kept by GLRecorder.
 * GL_State, GL_SelectTexture, GL_TexEnv and GL_SetCullMode go through the cache in
 * backEndContext.glStateCache and leave out calls that would change nothing. The expected logs
 * therefore depend on what was set before. SetUp brings cache and recorder to a known start, and a
 * test that needs another start sets it and clears the log itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/renderer/RendererFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

class GLState : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        glCaps.textureUnits = 16;
        glCaps.textureImageUnits = 16;
        // Fewer fixed-function units than texture units, so that a test can tell which of the two
        // limits a loop obeys.
        glCaps.fixedFunctionTextureUnits = 8;
        glCaps.windowWidth = 640;
        glCaps.windowHeight = 480;
        glCaps.hasCubeMaps = true;
        R_SetDefaultGLState();
        GL_State(RSB_DEFAULT);
        // Drop the calls made by the set-up itself; the cache keeps their values, so each log
        // holds just what the test causes.
        gl.Clear();
    }
    GLRecorder gl;
};

TEST_F(GLState, TheCachedWordCostsNothingAndTheFirstAfterAResetIssuesEveryGroup) {
    GL_State(RSB_DEFAULT);
    EXPECT_TRUE(gl.calls.empty());

    // The reset makes the cached word invalid, so the same bits that cost nothing above now go out
    // in full.
    R_SetDefaultGLState();
    gl.Clear();
    GL_State(RSB_DEFAULT);
    EXPECT_EQ(gl.calls, (std::vector<std::string>{"glDepthFunc(0x203)", "glBlendFunc(0x1, 0x0)", "glDepthMask(1)",
                                                   "glColorMask(1, 1, 1, 1)", "glPolygonMode(0x408, 0x1b02)",
                                                   "glDisable(0xbc0)"}));
}

TEST_F(GLState, OnlyTheChangedGroupsReachGL) {
    struct Case {
        int bits;
        std::vector<std::string> calls;
    };
    // Each entry starts from RSB_DEFAULT and lists the complete log, so an extra call fails as
    // well as a missing one. The equal bit wins when both depth bits are set, and the two alpha
    // bits together match no alpha test and issue nothing.
    const std::vector<Case> cases = {
        {RSB_DEPTH_ALWAYS, {"glDepthFunc(0x207)"}},
        {RSB_DEPTH_EQUAL | RSB_DEPTH_ALWAYS, {"glDepthFunc(0x202)"}},
        {RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA, {"glBlendFunc(0x302, 0x303)"}},
        {RSB_SRC_ZERO | RSB_DST_ZERO, {"glBlendFunc(0x0, 0x0)"}},
        {RSB_NO_DEPTH_WRITE, {"glDepthMask(0)"}},
        {RSB_NO_RED | RSB_NO_ALPHA, {"glColorMask(0, 1, 1, 0)"}},
        {RSB_WIREFRAME, {"glPolygonMode(0x408, 0x1b01)"}},
        {RSB_ALPHA_EQ_ONE, {"glEnable(0xbc0)", "glAlphaFunc(0x202, 1)"}},
        {RSB_ALPHA_LT_HALF, {"glEnable(0xbc0)", "glAlphaFunc(0x201, 0.5)"}},
        {RSB_ALPHA_GE_HALF, {"glEnable(0xbc0)", "glAlphaFunc(0x206, 0.5)"}},
        {RSB_ALPHA_EQ_ONE | RSB_ALPHA_LT_HALF, {}},
    };
    for (const Case& c : cases) {
        GL_State(RSB_DEFAULT);
        gl.Clear();
        GL_State(c.bits);
        EXPECT_EQ(gl.calls, c.calls) << std::hex << c.bits;
    }
}

TEST_F(GLState, WithoutStateCachingEveryCallIssuesEveryGroup) {
    cvars->SetBool("r_useStateCaching", false);
    GL_State(RSB_DEFAULT);
    // One call for each of the six groups: depth function, blend, depth mask, colour mask, polygon
    // mode and alpha test.
    EXPECT_EQ(gl.calls.size(), 6u);
}

TEST_F(GLState, InvalidBlendFactorsAreErrors) {
    struct Case {
        int bits;
        const char* message;
    };
    // The first two values set bits only in the lowest four, the last two only in the next four,
    // so the message shows which factor was rejected.
    for (const Case& c : {Case{0x2, "GL_State: invalid src blend state bits\n"},
                          Case{0xC, "GL_State: invalid src blend state bits\n"},
                          Case{0x10, "GL_State: invalid dst blend state bits\n"},
                          Case{0x90, "GL_State: invalid dst blend state bits\n"}}) {
        try {
            GL_State(c.bits);
            // Without this line a call that raised no error would pass unnoticed.
            ADD_FAILURE() << "no error for " << std::hex << c.bits;
        } catch (const zkException& error) {
            EXPECT_STREQ(error.error, c.message);
        }
    }
}

TEST_F(GLState, CullingHonoursMirrorsAndTwoSidedToggles) {
    frameView_t mirror{};
    mirror.isMirror = true;
    // Two-sided turns culling off, so the next one-sided mode must enable it again before choosing
    // a face. The repeated mode issues nothing, and the last change needs only the face.
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    backEndContext.view = &mirror;
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
    GL_SetCullMode(CULLMODE_BACK_SIDED);
    // The view is a local of this test, so the shared pointer is cleared before it goes out of
    // scope.
    backEndContext.view = nullptr;
    EXPECT_EQ(gl.calls, (std::vector<std::string>{"glDisable(0xb44)", "glEnable(0xb44)", "glCullFace(0x405)",
                                                   "glCullFace(0x404)"}));
}

TEST_F(GLState, TextureUnitsOutsideTheCapabilitiesAreRefused) {
    GL_SelectTexture(3);
    GL_SelectTexture(3);
    // textureUnits stays at 16, so it is the image unit count that makes unit 4 the first one
    // refused. A refused unit issues no call and leaves unit 3 current.
    glCaps.textureImageUnits = 4;
    GL_SelectTexture(4);
    GL_SelectTexture(-1);
    EXPECT_EQ(gl.calls, (std::vector<std::string>{"glActiveTexture(0x84c3)", "glClientActiveTexture(0x84c3)"}));
    EXPECT_EQ(backEndContext.glStateCache.currentTexUnit, 3);
    EXPECT_TRUE(Printed("^3WARNING: ^1GL_SelectTexture: unit = 4"));
}

TEST_F(GLState, TextureEnvironmentsAreCachedAndUnknownOnesAreErrors) {
    GL_TexEnv(GL_REPLACE);
    GL_TexEnv(GL_REPLACE);
    EXPECT_EQ(gl.calls, (std::vector<std::string>{"glTexEnvi(0x2300, 0x2200, 0x1e01)"}));
    EXPECT_THROW(GL_TexEnv(GL_BLEND), zkException);
    EXPECT_EQ(backEndContext.glStateCache.units[0].texEnv, GL_BLEND) << "the refused value stays cached";
}

// Fixed-function calls above the driver's fixed-function units fail
// (GL_INVALID_ENUM, GL_INVALID_OPERATION): the default state stops there
// although the capability record reports 16 units.
TEST_F(GLState, TheDefaultStateWalksOnlyTheFixedFunctionUnitsDownToUnitZero) {
    // The walk starts at unit 7 and ends at 0, which leaves unit 0 current. The 32 glTexGeni calls
    // are four for each of the 8 units.
    R_SetDefaultGLState();
    EXPECT_EQ(gl.Count("glActiveTexture("), 8);
    EXPECT_FALSE(gl.Made("glActiveTexture(0x84c8)"));
    EXPECT_TRUE(gl.Made("glActiveTexture(0x84c7)"));
    EXPECT_EQ(gl.calls.back(), "glDisable(0x8513)") << "the cube-map target of unit 0 is the last";
    EXPECT_EQ(gl.Count("glTexGeni("), 32);
    EXPECT_EQ(backEndContext.glStateCache.currentTexUnit, 0);
    EXPECT_TRUE(gl.Made("glScissor(0, 0, 640, 480)"));
}

TEST_F(GLState, ErrorsAreDrainedAndNamedOnlyWhenNotIgnored) {
    // GL hands out one error per query, so the check has to ask until none is left, even when it
    // prints nothing. A code without a known name is printed in decimal: 0x1234 is 4660.
    gl.errors = {GL_INVALID_ENUM, 0x1234};
    GL_CheckErrors();
    EXPECT_TRUE(gl.errors.empty());
    EXPECT_EQ(TestHost().common.Output(), "");

    cvars->SetBool("r_ignoreGLErrors", false);
    gl.errors = {GL_INVALID_ENUM, 0x1234};
    GL_CheckErrors();
    EXPECT_EQ(TestHost().common.Output(), "GL_CheckErrors: GL_INVALID_ENUM\nGL_CheckErrors: 4660\n");
}

TEST_F(GLState, TwoDimensionalSetUpCoversTheVirtualScreen) {
    RB_Begin2D();
    EXPECT_TRUE(gl.Made("glViewport(0, 0, 640, 480)"));
    // The bottom edge is 480 and the top edge 0, so y grows downwards from the top of the screen.
    EXPECT_TRUE(gl.Made("glOrtho(0, 640, 480, 0, 0, 1)"));
    EXPECT_TRUE(gl.Made("glBlendFunc(0x302, 0x303)"));
    EXPECT_TRUE(gl.Made("glDisable(0xb44)"));
    EXPECT_EQ(gl.calls.back(), "glDisable(0xb90)");
}

}  // namespace
