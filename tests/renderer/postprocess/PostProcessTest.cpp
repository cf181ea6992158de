// Ambient occlusion, bloom and the CRT pass against the recording GL table:
// which effects run under which settings, the uniform values they send, the
// quad's texture coordinates and where in a view's passes they run.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "renderer/RenderHooks.h"
#include "renderer/backend/DrawView.h"
#include "renderer/backend/GLSLPrograms.h"
#include "renderer/image/RenderTexture.h"
#include "renderer/material/MaterialStage.h"
#include "renderer/postprocess/PostProcess.h"
#include "tests/renderer/backend/BackEndFixture.h"
#include "tests/renderer/backend/ViewScene.h"

namespace {

const char* const PROGRAMS[] = {"vantrel_ssao", "vantrel_bloom", "vantrel_crt", "vantrel_bloomring", "vantrel_bloomadd"};
// R_PostProcessProgram's records of the two bloom programs.
constexpr int GRADING_BLOOM = 1;
constexpr int ADDING_BLOOM = 4;
const char* const UNIFORM_NAMES[] = {
    "invTexSize",      "projectionInfo",  "depthProjection", "projectionScale", "ssaoRadius",      "ssaoBias",
    "ssaoIntensity",   "ssaoPower",       "ssaoMaxDistance", "ssaoSampleCount", "ssaoDebugView",   "bloomThreshold",
    "bloomSoftKnee",   "bloomIntensity",  "bloomRadius",     "bloomEnabled",    "toneMapEnabled",  "hdrExposure",
    "hdrWhitePoint",   "hdrLift",         "hdrPostGamma",    "hdrGain",         "hdrVibrance",     "hdrSaturation",
    "hdrContrast",     "crtAmount",       "scanlineStrength", "maskStrength",   "curvature",       "chromaticAberration",
    "timeSeconds",     "Scene",           "DepthBuffer",     "ringOrigin",      "ringScale",       "BloomRing"};

class PostProcessTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        glCaps.hasGLSL = true;
        glCaps.windowWidth = 200;
        glCaps.windowHeight = 100;
        glCaps.textureUnits = 8;
        glCaps.textureImageUnits = 8;
        for (const char* program : PROGRAMS) {
            AddFile(std::string("glprogs/") + program + ".vs", ShippedProgram(std::string(program) + ".vs"));
            AddFile(std::string("glprogs/") + program + ".fs", ShippedProgram(std::string(program) + ".fs"));
        }
        int location = 1;
        for (const char* name : UNIFORM_NAMES) {
            gl.uniformLocations[name] = location++;
        }
        savedRender = imageManager->currentRenderImage;
        savedDepth = imageManager->currentDepthImage;
        savedRing = imageManager->bloomRingImage;
        savedOccluded = imageManager->occludedSceneImage;
        imageManager->currentRenderImage = &render;
        imageManager->currentDepthImage = &depth;
        imageManager->bloomRingImage = &ring;
        imageManager->occludedSceneImage = &occluded;
        occluded.opts.format = FMT_RGBA8;
        FreePrograms();
        backEndContext.view = &scene.view;
        // A projection with distinct elements, so each uniform shows which it took.
        float* p = scene.view.projectionMatrix;
        p[0] = 0.5f, p[5] = 0.25f, p[8] = 0.125f, p[9] = 2.0f, p[10] = -0.999f, p[14] = -6.0f;
    }
    void TearDown() override {
        FreePrograms();
        imageManager->currentRenderImage = savedRender;
        imageManager->currentDepthImage = savedDepth;
        imageManager->bloomRingImage = savedRing;
        imageManager->occludedSceneImage = savedOccluded;
        BackEndTest::TearDown();
    }
    static void FreePrograms() {
        for (int effect = 0; effect < R_NUM_POST_PROCESS_PROGRAMS; effect++) {
            R_GLSL_FreeProgram(R_PostProcessProgram(effect));
        }
    }
    // The last value sent to each uniform, by name ("0.5" or "0.5, 0.25").
    std::map<std::string, std::string> Uniforms() const {
        std::map<int, std::string> names;
        for (const auto& [name, location] : gl.uniformLocations) {
            names[location] = name;
        }
        std::map<std::string, std::string> values;
        for (const std::string& call : gl.calls) {
            if (call.rfind("glUniform", 0) != 0) {
                continue;
            }
            const size_t open = call.find('(');
            const size_t comma = call.find(", ", open);
            const int location = std::stoi(call.substr(open + 1, comma - open - 1));
            values[names[location]] = call.substr(comma + 2, call.size() - comma - 3);
        }
        return values;
    }
    // The programs bound, by the order of their use (0 releases are left out).
    std::vector<std::string> ProgramsUsed() const {
        std::vector<std::string> used;
        for (const std::string& call : gl.calls) {
            if (call.rfind("glUseProgramObjectARB(", 0) == 0 && call != "glUseProgramObjectARB(0)") {
                used.push_back(call);
            }
        }
        return used;
    }
    int Find(const std::string& prefix, int from = 0) const {
        for (int i = from; i < static_cast<int>(gl.calls.size()); i++) {
            if (gl.calls[static_cast<size_t>(i)].rfind(prefix, 0) == 0) {
                return i;
            }
        }
        return -1;
    }
    // Index of the n-th program bound (0 releases are left out); -1 when none.
    int ProgramBinding(int n) const {
        for (int i = 0; i < static_cast<int>(gl.calls.size()); i++) {
            const std::string& call = gl.calls[static_cast<size_t>(i)];
            if (call.rfind("glUseProgramObjectARB(", 0) == 0 && call != "glUseProgramObjectARB(0)" && n-- == 0) {
                return i;
            }
        }
        return -1;
    }
    static const renderCommandHeader_t* SwapCommand() {
        static renderCommandHeader_t swap{RCMD_SWAP_BUFFERS, nullptr};
        return &swap;
    }
    static void RunViewEffects() { RB_STD_ViewPostProcess(); }
    // GL up with framebuffer objects: what ambient occlusion needs to draw off screen for the bloom.
    static void OfferFramebuffers() {
        glCaps.glRunning = true;
        glCaps.hasFramebufferObjects = true;
    }
    // Indexes of the framebuffer bindings other than the default one (0) and `other`'s.
    std::vector<int> TargetBindings(unsigned int other = zkRenderTexture::NO_FRAMEBUFFER) const {
        std::vector<int> bindings;
        for (int i = 0; i < static_cast<int>(gl.calls.size()); i++) {
            const std::string& call = gl.calls[static_cast<size_t>(i)];
            if (call.rfind("glBindFramebuffer(0x8d40, ", 0) == 0 && call != "glBindFramebuffer(0x8d40, 0)" &&
                call != "glBindFramebuffer(0x8d40, " + std::to_string(other) + ")") {
                bindings.push_back(i);
            }
        }
        return bindings;
    }
    std::string OccludedSize() const {
        return std::to_string(occluded.opts.width) + "x" + std::to_string(occluded.opts.height);
    }

    ViewScene scene;
    residentImage_t render{"_currentRender", 70};
    residentImage_t depth{"_currentDepth", 71};
    residentImage_t ring{"_bloomRing", 72};
    residentImage_t occluded{"_occludedScene", 73};
    zkImage* savedRender = nullptr;
    zkImage* savedDepth = nullptr;
    zkImage* savedRing = nullptr;
    zkImage* savedOccluded = nullptr;
};

TEST_F(PostProcessTest, DefaultsRunAmbientOcclusionAndBloomButNotTheCRT) {
    RunViewEffects();
    RB_ApplyCRTToBackBuffer();
    // Ambient occlusion, the bloom's glow, the bloom.
    ASSERT_EQ(ProgramsUsed().size(), 3u);
    EXPECT_GE(Find("glCopyTexImage2D(0xde1, 0, 0x1902, 0, 0, 64, 48"), 0);  // the depth copy of SSAO
    const std::map<std::string, std::string> uniforms = Uniforms();
    EXPECT_EQ(uniforms.at("bloomEnabled"), "1");
    EXPECT_EQ(uniforms.at("bloomIntensity"), "0.45");
    EXPECT_EQ(uniforms.at("toneMapEnabled"), "0");
    EXPECT_EQ(uniforms.at("ssaoSampleCount"), "20");
    EXPECT_EQ(uniforms.count("crtAmount"), 0u);
    // Each sampler gets its own unit.
    EXPECT_TRUE(gl.Made("glUniform1iARB(" + std::to_string(gl.uniformLocations["DepthBuffer"]) + ", 1)"));
}

TEST_F(PostProcessTest, TheAmbientOcclusionUniformsComeFromTheProjectionAndTheDepthCopy) {
    depth.opts.width = 64;
    depth.opts.height = 48;
    cvarSystem->SetBool("r_bloom", false);
    cvarSystem->SetBool("r_ssaoDebug", true);
    RunViewEffects();
    const std::map<std::string, std::string> u = Uniforms();
    EXPECT_EQ(u.at("invTexSize"), "0.015625, 0.0208333");
    EXPECT_EQ(u.at("projectionInfo"), "2, 4, 0.125, 2");
    EXPECT_EQ(u.at("depthProjection"), "-0.999, -6");
    EXPECT_EQ(u.at("projectionScale"), "6");  // 48 x 0.5 x 0.25
    EXPECT_EQ(u.at("ssaoRadius"), "36");
    EXPECT_EQ(u.at("ssaoDebugView"), "1");
    EXPECT_EQ(ProgramsUsed().size(), 1u);
}

TEST_F(PostProcessTest, SettingsDecideWhichEffectsRunAndWhatTheySend) {
    struct settingCase_t {
        std::vector<std::pair<const char*, const char*>> cvars;
        int programs;  // programs drawn over the view (bloom draws its glow first)
        std::map<std::string, std::string> sent;
    };
    const std::vector<settingCase_t> cases = {
        {{{"r_ssaoSamples", "40"}}, 3, {{"ssaoSampleCount", "32"}}},
        {{{"r_ssaoSamples", "2"}}, 3, {{"ssaoSampleCount", "4"}}},
        // Grading within 0.001 of neutral counts as neutral.
        {{{"r_ssao", "0"}, {"r_bloom", "0"}, {"r_hdrSaturation", "1.0005"}}, 0, {}},
        {{{"r_ssao", "0"}, {"r_bloom", "0"}, {"r_hdrSaturation", "1.01"}},
         1,
         {{"bloomEnabled", "0"}, {"bloomIntensity", "0"}, {"hdrSaturation", "1.01"}}},
        {{{"r_ssao", "0"}, {"r_bloom", "0"}, {"r_hdrToneMap", "1"}}, 1, {{"toneMapEnabled", "1"}}},
        {{{"r_ssaoIntensity", "0"}, {"r_bloom", "0"}}, 0, {}},
        {{{"r_skipPostProcess", "1"}}, 0, {}},
    };
    const std::map<std::string, std::string> defaults = {
        {"r_ssao", "1"},          {"r_bloom", "1"},          {"r_hdrSaturation", "1"}, {"r_hdrToneMap", "0"},
        {"r_ssaoSamples", "20"},  {"r_ssaoIntensity", "1.35"}, {"r_skipPostProcess", "0"},
    };
    for (const settingCase_t& c : cases) {
        for (const auto& [name, value] : defaults) {
            cvarSystem->SetString(name.c_str(), value.c_str());
        }
        gl.Clear();
        std::string label;
        for (const auto& [name, value] : c.cvars) {
            cvarSystem->SetString(name, value);
            label += std::string(name) + "=" + value + " ";
        }
        RunViewEffects();
        EXPECT_EQ(static_cast<int>(ProgramsUsed().size()), c.programs) << label;
        const std::map<std::string, std::string> sent = Uniforms();
        for (const auto& [name, value] : c.sent) {
            ASSERT_EQ(sent.count(name), 1u) << label << name;
            EXPECT_EQ(sent.at(name), value) << label << name;
        }
    }
}

// The bloom pass draws with the grading program only while tone mapping or
// grading would change a colour; otherwise with the one that adds the glow.
TEST_F(PostProcessTest, TheBloomPassGradesOnlyWhileToneMappingOrGradingIsOn) {
    struct programCase_t {
        std::vector<std::pair<const char*, const char*>> cvars;
        int program;
    };
    const std::vector<programCase_t> cases = {
        {{}, ADDING_BLOOM},
        {{{"r_hdrToneMap", "1"}}, GRADING_BLOOM},
        {{{"r_hdrSaturation", "1.01"}}, GRADING_BLOOM},
        {{{"r_hdrSaturation", "1.0005"}}, ADDING_BLOOM},
        {{{"r_hdrContrast", "1.2"}, {"r_bloom", "0"}}, GRADING_BLOOM},
    };
    cvarSystem->SetBool("r_ssao", false);
    for (const programCase_t& c : cases) {
        cvarSystem->SetBool("r_bloom", true);
        cvarSystem->SetBool("r_hdrToneMap", false);
        cvarSystem->SetString("r_hdrSaturation", "1");
        cvarSystem->SetString("r_hdrContrast", "1");
        std::string label;
        for (const auto& [name, value] : c.cvars) {
            cvarSystem->SetString(name, value);
            label += std::string(name) + "=" + value + " ";
        }
        gl.Clear();
        RunViewEffects();
        const std::vector<std::string> used = ProgramsUsed();
        ASSERT_FALSE(used.empty()) << label;
        const unsigned int drawn = R_PostProcessProgram(c.program).glslProgramObject;
        ASSERT_NE(drawn, 0u) << label;
        EXPECT_EQ(used.back(), "glUseProgramObjectARB(" + std::to_string(drawn) + ")") << label;
    }
}

TEST_F(PostProcessTest, OnlyThreeDimensionalMainViewsGetViewEffects) {
    struct viewCase_t {
        const char* what;
        bool isSubview;
        bool glowView;
        bool hasEntities;
        bool hasGLSL;
    };
    const viewCase_t cases[] = {
        {"subview", true, false, true, true},
        {"glow view", false, true, true, true},
        {"2D view", false, false, false, true},
        {"no GLSL", false, false, true, false},
    };
    for (const viewCase_t& c : cases) {
        gl.Clear();
        scene.view.isSubview = c.isSubview;
        scene.view.glowView = c.glowView;
        scene.view.visibleEntities = c.hasEntities ? &scene.entity : nullptr;
        glCaps.hasGLSL = c.hasGLSL;
        RunViewEffects();
        EXPECT_TRUE(ProgramsUsed().empty()) << c.what;
        EXPECT_EQ(gl.Count("glCopyTexImage2D"), 0) << c.what;
    }
}

TEST_F(PostProcessTest, TheQuadSamplesOnlyTheCopiedPartOfALargerImage) {
    RB_DrawPostProcessQuad(48, 30, 64, 32);
    const std::vector<std::string> expected = {
        "glTexCoord2f(0, 0)",     "glVertex2f(0, 0)", "glTexCoord2f(0, 0.9375)", "glVertex2f(0, 1)",
        "glTexCoord2f(0.75, 0.9375)", "glVertex2f(1, 1)", "glTexCoord2f(0.75, 0)",   "glVertex2f(1, 0)",
    };
    std::vector<std::string> quad;
    for (const std::string& call : gl.calls) {
        if (call.rfind("glTexCoord2f", 0) == 0 || call.rfind("glVertex2f", 0) == 0) {
            quad.push_back(call);
        }
    }
    EXPECT_EQ(quad, expected);
    EXPECT_TRUE(gl.Made("glBegin(0x7)"));
}

// A view draws its effects after the fog and before the post-process
// surfaces: ambient occlusion, the bloom's glow, the bloom. While the view
// draws into the window over its whole viewport and the bloom follows,
// ambient occlusion draws into the off-screen picture and the bloom reads
// that instead of copying the screen again; every other case draws both
// over the screen, each from its own copy.
// Whether the last minification filter set before `call` (a draw) is the nearest texel's.
bool NearestInForce(const std::vector<std::string>& calls, int call) {
    for (int i = call - 1; i >= 0; i--) {
        const std::string& made = calls[static_cast<size_t>(i)];
        if (made.rfind("glTexParameter", 0) == 0 && made.find(", 0x2801, ") != std::string::npos) {
            return made == "glTexParameteri(0xde1, 0x2801, 0x2600)";
        }
    }
    return false;
}

// The occlusion and the bloom pass read the scene at their own pixel only:
// from a copy of the viewport's size they read the nearest texel, which is
// the filtered value there. The glow reads around each pixel and keeps the
// filter, as does a low-resolution copy, and the filter is back afterwards.
TEST_F(PostProcessTest, EffectsReadingTheirOwnPixelOfAWholeSizeCopyReadTheNearestTexel) {
    struct filterCase_t {
        const char* name;
        bool framebuffers;
        bool lowResCopies;
        bool nearestForOcclusionAndBloom;
    };
    const filterCase_t cases[] = {
        {"over the screen", false, false, true},
        {"occlusion drawn for the bloom", true, false, true},
        {"low-resolution copies", false, true, false},
    };
    for (const filterCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        gl.calls.clear();
        if (c.framebuffers) {
            OfferFramebuffers();
        }
        cvarSystem->SetBool("g_lowresFullscreenFX", c.lowResCopies);
        RunViewEffects();
        cvarSystem->SetBool("g_lowresFullscreenFX", false);
        R_ReleasePostProcessTargets();
        glCaps.hasFramebufferObjects = false;
        ASSERT_EQ(ProgramsUsed().size(), 3u);
        const int occlusion = Find("glBegin", ProgramBinding(0));
        const int glow = Find("glBegin", ProgramBinding(1));
        const int bloom = Find("glBegin", ProgramBinding(2));
        ASSERT_GE(occlusion, 0);
        ASSERT_GE(glow, 0);
        ASSERT_GE(bloom, 0);
        EXPECT_EQ(NearestInForce(gl.calls, occlusion), c.nearestForOcclusionAndBloom);
        EXPECT_FALSE(NearestInForce(gl.calls, glow));
        EXPECT_EQ(NearestInForce(gl.calls, bloom), c.nearestForOcclusionAndBloom);
        EXPECT_FALSE(NearestInForce(gl.calls, static_cast<int>(gl.calls.size())));
    }
}

TEST_F(PostProcessTest, EffectsRunAfterFogAndBeforeThePostProcessSurfaces) {
    struct orderCase_t {
        const char* what;
        bool wholeViewport;  // the scissor rectangle is the viewport
        bool renderTexture;  // the view draws into a render texture
        bool framebuffers;
        const char* bloom;   // r_bloom
        bool bloomProgram;   // the bloom's program file is there
        bool offScreen;      // ambient occlusion draws off screen
    };
    const orderCase_t cases[] = {
        {"whole viewport", true, false, true, "1", true, true},
        {"scissor smaller than the viewport", false, false, true, "1", true, false},
        {"into a render texture", true, true, true, "1", true, false},
        {"no framebuffer objects", true, false, false, "1", true, false},
        {"bloom off", true, false, true, "0", true, false},
        {"bloom program missing", true, false, true, "1", false, false},
    };
    residentImage_t textureColour{"_target", 80};
    zkRenderTexture renderTexture(&textureColour, nullptr);
    const std::string bloomFile = "glprogs/vantrel_bloomadd.fs";
    const std::string viewportCopy = "glCopyTexImage2D(0xde1, 0, 0x8058, 10, 20, 64, 48";
    for (const orderCase_t& c : cases) {
        FreePrograms();
        R_ReleasePostProcessTargets();
        OfferFramebuffers();
        glCaps.hasFramebufferObjects = c.framebuffers;
        cvarSystem->SetString("r_bloom", c.bloom);
        if (c.bloomProgram) {
            AddFile(bloomFile, ShippedProgram("vantrel_bloomadd.fs"));
        } else {
            TestHost().fileSystem.RemoveFile(bloomFile.c_str());
        }
        scene.view.viewport = {10, 20, 73, 67, 0.0f, 1.0f};  // 64 x 48
        scene.view.scissor = c.wholeViewport ? zkPixelRect{0, 0, 63, 47, 0.0f, 1.0f}
                                             : zkPixelRect{2, 3, 40, 30, 0.0f, 1.0f};
        backEndContext.currentRenderTexture = c.renderTexture ? &renderTexture : nullptr;
        // The second view is the one looked at: the first also makes what views keep.
        RB_DrawFrameView(&scene.view);
        gl.Clear();
        RB_DrawFrameView(&scene.view);
        const int ssao = ProgramBinding(0);
        ASSERT_GE(ssao, 0) << c.what;
        // The lit wall is drawn before.
        const int wall = Find(WALL_DRAW);
        ASSERT_GE(wall, 0) << c.what;
        EXPECT_LT(wall, ssao) << c.what;
        const int copy = Find(viewportCopy);
        ASSERT_GE(copy, 0) << c.what;
        EXPECT_LT(copy, ssao) << c.what;
        const bool bloomRuns = c.bloomProgram && c.bloom[0] == '1';
        const int glow = ProgramBinding(1);
        const int bloom = ProgramBinding(2);
        EXPECT_EQ(static_cast<int>(ProgramsUsed().size()), bloomRuns ? 3 : 1) << c.what;
        if (bloomRuns) {
            EXPECT_GT(glow, ssao) << c.what;
            EXPECT_GT(bloom, glow) << c.what;
        }
        EXPECT_EQ(gl.Count(viewportCopy), c.offScreen || !bloomRuns ? 1 : 2) << c.what;
        const std::vector<int> targets = TargetBindings(renderTexture.framebuffer);
        ASSERT_EQ(!targets.empty(), c.offScreen) << c.what;
        if (c.offScreen) {
            // The occlusion fills the picture over its own pixels; the window
            // and its viewport come back before the glow is drawn over it.
            EXPECT_EQ(OccludedSize(), "64x48") << c.what;
            EXPECT_LT(copy, targets.back()) << c.what;
            EXPECT_LT(targets.back(), ssao) << c.what;
            const int inside = Find("glViewport(0, 0, 64, 48)", targets.back());
            EXPECT_GE(inside, 0) << c.what;
            EXPECT_LT(inside, ssao) << c.what;
            const int window = Find("glBindFramebuffer(0x8d40, 0)", ssao);
            ASSERT_GE(window, 0) << c.what;
            EXPECT_LT(window, glow) << c.what;
            const int viewport = Find("glViewport(10, 20, 64, 48)", window);
            EXPECT_GE(viewport, 0) << c.what;
            EXPECT_LT(viewport, glow) << c.what;
            // The bloom reads the picture as its scene.
            const int sceneBind =
                Find("glBindMultiTextureEXT(0x84c0, 0xde1, " + std::to_string(occluded.texnum) + ")", window);
            ASSERT_GE(sceneBind, 0) << c.what;
            EXPECT_LT(sceneBind, glow) << c.what;
        } else if (!c.wholeViewport) {
            // The effect covers the view's scissor rectangle.
            const int scissor = Find("glScissor(12, 23, 39, 28)");
            EXPECT_GE(scissor, 0) << c.what;
            EXPECT_LT(scissor, ssao) << c.what;
        }
        // The 3D state comes back: depth and stencil tests, the view's culling.
        const int end = Find("glPopMatrix()", std::max(ssao, bloom));
        ASSERT_GE(end, 0) << c.what;
        EXPECT_GE(Find("glEnable(0xb71)", end), 0) << c.what;
        EXPECT_GE(Find("glEnable(0xb90)", end), 0) << c.what;
    }
    backEndContext.currentRenderTexture = nullptr;
}

// The off-screen picture gets its storage (a copy of the viewport, so it
// is stored as a screen copy is) and its framebuffer on first use (not in
// a view drawn without a context) and keeps them from view to view; a new size gives it both again, and a
// restart (which drops the framebuffer with the old context) makes one
// again on the next view.
TEST_F(PostProcessTest, TheOffScreenPictureIsMadeOnceAndAgainForANewSizeOrAfterARestart) {
    OfferFramebuffers();
    const auto framebuffersMade = [this] {
        gl.Clear();
        RunViewEffects();
        return gl.Count("glGenFramebuffers(");
    };
    const std::string wholeCopy = "glCopyTexImage2D(0xde1, 0, 0x8058, 0, 0, 64, 48";
    // A view drawn without a context makes nothing: both effects go over the screen.
    cvarSystem->SetBool("r_skipRenderContext", true);
    EXPECT_EQ(framebuffersMade(), 0);
    EXPECT_TRUE(TargetBindings().empty());
    EXPECT_EQ(gl.Count(wholeCopy), 2);
    cvarSystem->SetBool("r_skipRenderContext", false);
    EXPECT_EQ(framebuffersMade(), 1);
    EXPECT_EQ(OccludedSize(), "64x48");
    EXPECT_EQ(gl.Count(wholeCopy), 2);  // the occlusion's scene and the picture's storage
    // A view after the first copies the screen once and binds the
    // framebuffer only to draw into it.
    EXPECT_EQ(framebuffersMade(), 0);
    EXPECT_EQ(gl.Count(wholeCopy), 1);
    EXPECT_EQ(TargetBindings().size(), 1u);
    scene.view.viewport = {0, 0, 31, 23, 0.0f, 1.0f};
    scene.view.scissor = scene.view.viewport;
    EXPECT_EQ(framebuffersMade(), 1);
    EXPECT_EQ(OccludedSize(), "32x24");
    EXPECT_EQ(gl.Count("glCopyTexImage2D(0xde1, 0, 0x8058, 0, 0, 32, 24"), 2);
    EXPECT_GE(Find("glFramebufferTexture2D(0x8d40, 0x8ce0, 0xde1, " + std::to_string(occluded.texnum)), 0);
    gl.Clear();
    R_ReleasePostProcessTargets();
    EXPECT_EQ(gl.Count("glDeleteFramebuffers(1, "), 1);
    EXPECT_EQ(framebuffersMade(), 1);
    EXPECT_FALSE(TargetBindings().empty());
}

// The glow is drawn at half the scissor rectangle's size into its corner,
// from the rectangle's part of the scene copy, and copied from there; the
// bloom then reads it on the second unit and maps the rectangle onto it.
TEST_F(PostProcessTest, TheBloomsGlowIsDrawnAtHalfSizeInTheScissorCornerAndReadBackOverTheRectangle) {
    cvarSystem->SetBool("r_ssao", false);
    scene.view.viewport = {10, 20, 73, 67, 0.0f, 1.0f};  // 64 x 48
    scene.view.scissor = {2, 3, 40, 30, 0.0f, 1.0f};     // 39 x 28
    RunViewEffects();
    ASSERT_EQ(ProgramsUsed().size(), 2u);
    const int glow = ProgramBinding(0);
    const int bloom = ProgramBinding(1);
    const int sceneCopy = Find("glCopyTexImage2D(0xde1, 0, 0x8058, 10, 20, 64, 48");
    ASSERT_GE(sceneCopy, 0);
    EXPECT_LT(sceneCopy, glow);
    // The glow's quad: the corner 20 x 14 of the rectangle, sampling the rectangle.
    const std::vector<std::string> quad = {"glTexCoord2f(0.03125, 0.0625)",   "glVertex2f(0.03125, 0.0625)",
                                           "glTexCoord2f(0.03125, 0.645833)", "glVertex2f(0.03125, 0.354167)",
                                           "glTexCoord2f(0.640625, 0.645833)", "glVertex2f(0.34375, 0.354167)",
                                           "glTexCoord2f(0.640625, 0.0625)",  "glVertex2f(0.34375, 0.0625)"};
    int at = glow;
    for (const std::string& call : quad) {
        at = Find(call, at);
        ASSERT_GE(at, 0) << call;
    }
    const int ringCopy = Find("glCopyTexImage2D(0xde1, 0, 0x8058, 12, 23, 20, 14", glow);
    ASSERT_GE(ringCopy, 0);
    EXPECT_LT(ringCopy, bloom);
    // The copy is bound on the second unit for the bloom.
    const int ringBind = Find("glBindMultiTextureEXT(0x84c1, 0xde1, 72)", ringCopy);
    ASSERT_GE(ringBind, 0);
    EXPECT_LT(ringBind, bloom);
    const std::map<std::string, std::string> u = Uniforms();
    EXPECT_EQ(u.at("bloomRadius"), "1.35");
    EXPECT_EQ(u.at("invTexSize"), "0.015625, 0.0208333");
    EXPECT_EQ(u.at("ringOrigin"), "0.03125, 0.0625");
    EXPECT_EQ(u.at("ringScale"), "1.64103, 1.71429");  // 64 / 39 and 48 / 28
    EXPECT_EQ(u.at("bloomEnabled"), "1");
    EXPECT_TRUE(gl.Made("glUniform1iARB(" + std::to_string(gl.uniformLocations["BloomRing"]) + ", 1)"));
}

TEST_F(PostProcessTest, TheCRTPassCoversTheWholeWindowWithClampedSettings) {
    cvarSystem->SetBool("r_crt", true);
    cvarSystem->SetString("r_crtChromatic", "8");
    backEndContext.frameSerial = 120;
    // A smaller viewport left by the last view must not squeeze the picture.
    glApi.Viewport(10, 10, 20, 20);
    gl.Clear();
    RB_ApplyCRTToBackBuffer();
    ASSERT_EQ(ProgramsUsed().size(), 1u);
    const std::map<std::string, std::string> u = Uniforms();
    EXPECT_EQ(u.at("crtAmount"), "1");
    EXPECT_EQ(u.at("chromaticAberration"), "8");
    EXPECT_EQ(u.at("timeSeconds"), "2");
    EXPECT_EQ(u.at("scanlineStrength"), "0.55");
    const int copy = Find("glCopyTexImage2D(0xde1, 0, 0x8058, 0, 0, 200, 100");
    ASSERT_GE(copy, 0);
    EXPECT_GE(Find("glViewport(0, 0, 200, 100)", copy), 0);
    EXPECT_GE(Find("glDrawBuffer(0x405)"), 0);
    EXPECT_LT(Find("glDrawBuffer(0x405)"), copy);
}

TEST_F(PostProcessTest, TheCRTPassIsSkippedWhenItWouldChangeNothing) {
    struct crtCase_t {
        const char* amount;
        bool frontBuffer;
        int windowWidth;
    };
    const crtCase_t cases[] = {{"0.0005", false, 200}, {"1", true, 200}, {"1", false, 0}};
    for (const crtCase_t& c : cases) {
        cvarSystem->SetBool("r_crt", true);
        cvarSystem->SetString("r_crtAmount", c.amount);
        cvarSystem->SetBool("r_frontBuffer", c.frontBuffer);
        glCaps.windowWidth = c.windowWidth;
        gl.Clear();
        RB_ExecuteBackEndCommands(SwapCommand());
        EXPECT_TRUE(ProgramsUsed().empty()) << c.amount << " " << c.frontBuffer << " " << c.windowWidth;
    }
}

}  // namespace
