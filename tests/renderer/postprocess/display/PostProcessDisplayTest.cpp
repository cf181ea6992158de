// The post-process effects on Mesa's software GL in a 64 x 48 window: our
// three programs compile and change the picture, and small programs that
// write their uniforms into the colour show what each effect sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/FileSystem.h"
#include "renderer/GLTable.h"
#include "renderer/RenderHooks.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/backend/GLSLPrograms.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/MaterialStage.h"
#include "renderer/postprocess/PostProcess.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/renderer/ShippedData.h"

namespace {

// R_PostProcessProgram's record of the bloom that only adds its glow.
constexpr int BLOOM_ADD_PROGRAM = 4;
constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;
const char* const PROGRAMS[] = {"vantrel_ssao", "vantrel_bloom", "vantrel_crt", "vantrel_bloomring", "vantrel_bloomadd"};
// The programs the default settings (with the CRT look on) draw with: the
// bloom only adds its glow while tone mapping and grading are neutral.
const char* const DEFAULT_PROGRAMS[] = {"vantrel_ssao", "vantrel_bloomadd", "vantrel_crt", "vantrel_bloomring"};

// A fragment program that writes `colour` (a GLSL expression over the
// effect's uniforms, declared in `declarations`).
std::string ProbeProgram(const std::string& declarations, const std::string& colour) {
    return "#version 110\n" + declarations + "\nvoid main() { gl_FragColor = " + colour + "; }\n";
}

class PostProcessDisplay : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
        TestHost().fileSystem.Clear();
        for (const char* program : PROGRAMS) {
            for (const char* extension : {".vs", ".fs"}) {
                const std::string name = std::string(program) + extension;
                TestHost().fileSystem.AddFile("glprogs/" + name, ReadShippedData("glprogs/" + name));
            }
        }
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(WIDTH, HEIGHT));
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
        ASSERT_TRUE(glCaps.hasGLSL);
        imageManager->Init();
        R_SetDefaultGLState();
        // The view's viewport, as the view drawing sets it before the effects.
        glViewport(0, 0, WIDTH, HEIGHT);

        view.visibleEntities = &entity;
        view.viewport = {0, 0, WIDTH - 1, HEIGHT - 1, 0.0f, 1.0f};
        view.scissor = view.viewport;
        // A 90 degree projection with near 3 and an infinite far plane.
        float* p = view.projectionMatrix;
        p[0] = 1.0f, p[5] = 1.0f, p[10] = -0.999f, p[11] = -1.0f, p[14] = -6.0f;
        backEndContext.view = &view;
    }
    void TearDown() override {
        for (int effect = 0; effect < R_NUM_POST_PROCESS_PROGRAMS; effect++) {
            R_GLSL_FreeProgram(R_PostProcessProgram(effect));
        }
        imageManager->Shutdown();
        CloseTestWindow();
        TestHost().fileSystem.Clear();
        fileSystem = savedFileSystem;
        RendererTest::TearDown();
    }
    static void Replace(const std::string& path, const std::string& text) {
        TestHost().fileSystem.AddFile(path, text);
    }
    // Fills the window: the left half one colour, the right half another.
    static void PaintHalves(const float left[3], const float right[3]) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(left[0], left[1], left[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(WIDTH / 2, 0, WIDTH / 2, HEIGHT);
        glClearColor(right[0], right[1], right[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, WIDTH, HEIGHT);
    }
    static std::vector<uint8_t> ReadWindow() {
        glFinish();
        std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static int Channel(const std::vector<uint8_t>& pixels, int x, int y, int channel) {
        return pixels[(static_cast<size_t>(y) * WIDTH + x) * 4 + channel];
    }

    frameView_t view{};
    visibleEntity_t entity{};
    zkFileSystem* savedFileSystem = nullptr;
};

TEST_F(PostProcessDisplay, OurProgramsCompileAndChangeThePicture) {
    cvarSystem->SetBool("r_crt", true);
    cvarSystem->SetString("r_crtScanlineStrength", "1");
    cvarSystem->SetString("r_crtMaskStrength", "0");
    cvarSystem->SetString("r_crtCurvature", "0");
    cvarSystem->SetString("r_crtChromatic", "0");
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    PaintHalves(grey, grey);
    RB_STD_ViewPostProcess();
    RB_ApplyCRTToBackBuffer();
    const std::vector<uint8_t> pixels = ReadWindow();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Full-strength scan lines: neighbouring rows differ strongly.
    int largest = 0;
    for (int y = 10; y < 20; y++) {
        largest = std::max(largest, std::abs(Channel(pixels, 20, y, 1) - Channel(pixels, 20, y + 1, 1)));
    }
    EXPECT_GT(largest, 40);
    // Grading brings in the bloom's other program.
    cvarSystem->SetString("r_hdrSaturation", "1.2");
    RB_STD_Bloom();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::string output = TestHost().common.Output();
    for (const char* program : PROGRAMS) {
        EXPECT_NE(output.find(std::string("Loaded GLSL program '") + program + ".fs'"), std::string::npos) << output;
    }
    for (const std::string& warning : TestHost().common.warnings) {
        EXPECT_EQ(warning.find("GLSL"), std::string::npos) << warning;
    }
}

// A level load builds and draws the programs of the effects that are on, so
// the first 3D frame after it builds none (a software driver spends seconds
// on them, with the loading bar already full); effects that are off wait.
TEST_F(PostProcessDisplay, TheEndOfALevelLoadBuildsTheProgramsSoTheFirstFrameBuildsNone) {
    cvarSystem->SetBool("r_crt", true);
    cvarSystem->SetString("r_crtScanlineStrength", "1");
    cvarSystem->SetString("r_crtMaskStrength", "0");
    cvarSystem->SetString("r_crtCurvature", "0");
    cvarSystem->SetString("r_crtChromatic", "0");
    renderSystemLocal.EndLevelLoad();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The warm-up's corner viewport does not outlive it.
    EXPECT_EQ(viewport[2], glCaps.windowWidth);
    EXPECT_EQ(viewport[3], glCaps.windowHeight);
    const std::string loadOutput = TestHost().common.Output();
    for (const char* program : DEFAULT_PROGRAMS) {
        EXPECT_NE(loadOutput.find(std::string("Loaded GLSL program '") + program + ".fs'"), std::string::npos)
            << loadOutput;
    }
    // The grading bloom is not drawn under these settings.
    EXPECT_EQ(loadOutput.find("Loaded GLSL program 'vantrel_bloom.fs'"), std::string::npos) << loadOutput;
    // The copies the effects read already have the window's size, so the
    // first frame's copies give them no new storage.
    EXPECT_EQ(imageManager->currentRenderImage->opts.width, glCaps.windowWidth);
    EXPECT_EQ(imageManager->currentRenderImage->opts.height, glCaps.windowHeight);
    EXPECT_EQ(imageManager->currentDepthImage->opts.width, glCaps.windowWidth);
    EXPECT_EQ(imageManager->currentDepthImage->opts.height, glCaps.windowHeight);
    // The bloom's glow is half the window's size, and the picture ambient
    // occlusion draws for the bloom the window's.
    EXPECT_EQ(imageManager->bloomRingImage->opts.width, (glCaps.windowWidth + 1) / 2);
    EXPECT_EQ(imageManager->bloomRingImage->opts.height, (glCaps.windowHeight + 1) / 2);
    EXPECT_EQ(imageManager->occludedSceneImage->opts.width, glCaps.windowWidth);
    EXPECT_EQ(imageManager->occludedSceneImage->opts.height, glCaps.windowHeight);

    TestHost().common.Clear();
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    PaintHalves(grey, grey);
    glViewport(0, 0, WIDTH, HEIGHT);
    RB_STD_ViewPostProcess();
    RB_ApplyCRTToBackBuffer();
    const std::vector<uint8_t> pixels = ReadWindow();
    EXPECT_EQ(TestHost().common.Output().find("Loaded GLSL program"), std::string::npos)
        << TestHost().common.Output();
    // The programs built during the load are the ones that draw.
    int largest = 0;
    for (int y = 10; y < 20; y++) {
        largest = std::max(largest, std::abs(Channel(pixels, 20, y, 1) - Channel(pixels, 20, y + 1, 1)));
    }
    EXPECT_GT(largest, 40);
}

TEST_F(PostProcessDisplay, ALevelLoadLeavesTheProgramsOfEffectsThatAreOffUnbuilt) {
    cvarSystem->SetBool("r_ssao", false);
    cvarSystem->SetBool("r_crt", false);
    renderSystemLocal.EndLevelLoad();
    const std::string output = TestHost().common.Output();
    EXPECT_EQ(output.find("Loaded GLSL program 'vantrel_ssao.fs'"), std::string::npos) << output;
    EXPECT_EQ(output.find("Loaded GLSL program 'vantrel_crt.fs'"), std::string::npos) << output;
    EXPECT_NE(output.find("Loaded GLSL program 'vantrel_bloomadd.fs'"), std::string::npos) << output;
    EXPECT_EQ(output.find("Loaded GLSL program 'vantrel_bloom.fs'"), std::string::npos) << output;
}

TEST_F(PostProcessDisplay, ALevelLoadWithToneMappingBuildsTheGradingBloomOnly) {
    cvarSystem->SetBool("r_hdrToneMap", true);
    renderSystemLocal.EndLevelLoad();
    const std::string output = TestHost().common.Output();
    EXPECT_NE(output.find("Loaded GLSL program 'vantrel_bloom.fs'"), std::string::npos) << output;
    EXPECT_EQ(output.find("Loaded GLSL program 'vantrel_bloomadd.fs'"), std::string::npos) << output;
}

TEST_F(PostProcessDisplay, TheBloomProgramGetsItsSettingsAndTheScene) {
    Replace("glprogs/vantrel_bloom.fs",
            ProbeProgram("uniform sampler2D Scene; uniform float bloomIntensity, bloomEnabled, hdrSaturation;",
                         "vec4(bloomIntensity, bloomEnabled + hdrSaturation - 1.0, "
                         "texture2D(Scene, gl_TexCoord[0].st).b, 1.0)"));
    cvarSystem->SetBool("r_ssao", false);
    cvarSystem->SetBool("r_bloom", false);
    cvarSystem->SetString("r_hdrSaturation", "1.5");
    const float left[3] = {0, 0, 0.25f};
    const float right[3] = {0, 0, 1.0f};
    PaintHalves(left, right);
    RB_STD_Bloom();
    const std::vector<uint8_t> pixels = ReadWindow();
    EXPECT_EQ(Channel(pixels, 10, 24, 0), 0);            // bloom off: intensity 0
    EXPECT_NEAR(Channel(pixels, 10, 24, 1), 128, 2);     // enabled 0, saturation 1.5
    // The copy lands where it came from.
    EXPECT_NEAR(Channel(pixels, 10, 24, 2), 64, 2);
    EXPECT_NEAR(Channel(pixels, WIDTH - 10, 24, 2), 255, 2);
}

// The glow, drawn at half size, lands around the bright part it comes from:
// a white quarter of a dark window brightens the dark pixels just beside it,
// in its rows and in its columns, and leaves those far from it as they were.
TEST_F(PostProcessDisplay, TheBloomsGlowLiesAroundTheBrightPartItComesFrom) {
    cvarSystem->SetBool("r_ssao", false);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(WIDTH / 2, HEIGHT / 2, WIDTH / 2, HEIGHT / 2);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, WIDTH, HEIGHT);
    RB_STD_Bloom();
    const std::vector<uint8_t> pixels = ReadWindow();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const int dark = Channel(pixels, 4, 4, 1);
    EXPECT_NEAR(dark, 26, 1);
    EXPECT_EQ(Channel(pixels, 48, 36, 1), 255);
    struct spot_t {
        int x;
        int y;
        bool glows;
    };
    const spot_t spots[] = {
        {31, 36, true},   // left of the quarter, in its rows
        {48, 23, true},   // below it, in its columns
        {10, 36, false},  // far left of it
        {48, 8, false},   // far below it
        {29, 10, false},  // beside its corner, but far below
    };
    for (const spot_t& spot : spots) {
        const int value = Channel(pixels, spot.x, spot.y, 1);
        if (spot.glows) {
            EXPECT_GT(value, dark + 6) << spot.x << " " << spot.y;
        } else {
            EXPECT_NEAR(value, dark, 1) << spot.x << " " << spot.y;
        }
    }
}

// The bloom as one full-resolution pass: the ring of bright samples around
// every pixel, with the default settings written in.
const char* const FULL_RESOLUTION_BLOOM =
    "#version 110\n"
    "uniform sampler2D Scene;\n"
    "uniform float bloomIntensity;\n"
    "vec3 BrightPart(vec3 colour) {\n"
    "    float brightness = max(colour.r, max(colour.g, colour.b));\n"
    "    float knee = 0.72 * 0.15 + 0.00001;\n"
    "    float soft = clamp(brightness - 0.72 + knee, 0.0, 2.0 * knee);\n"
    "    soft = soft * soft / (4.0 * knee);\n"
    "    return colour * max(soft, brightness - 0.72) / max(brightness, 0.00001);\n"
    "}\n"
    "void main() {\n"
    "    vec2 st = gl_TexCoord[0].st;\n"
    "    vec3 sum = vec3(0.0);\n"
    "    float total = 0.0;\n"
    "    for (int ring = 1; ring <= 3; ring++) {\n"
    "        for (int i = 0; i < 8; i++) {\n"
    "            float a = float(i) * 0.78539816 + float(ring) * 0.39269908;\n"
    "            vec2 offset = vec2(cos(a), sin(a)) * float(ring) * 2.7 / vec2(64.0, 48.0);\n"
    "            sum += BrightPart(texture2D(Scene, st + offset).rgb) / float(ring);\n"
    "            total += 1.0 / float(ring);\n"
    "        }\n"
    "    }\n"
    "    vec4 scene = texture2D(Scene, st);\n"
    "    gl_FragColor = vec4(clamp(scene.rgb + sum / total * bloomIntensity, 0.0, 1.0), scene.a);\n"
    "}\n";

// Sharp bright shapes on a dark ground: a white block, a yellow bar, a
// one-pixel white line and a lone bright pixel.
void PaintBrightShapes() {
    struct shape_t {
        int x, y, width, height;
        float r, g, b;
    };
    const shape_t shapes[] = {
        {0, 0, WIDTH, HEIGHT, 0.1f, 0.12f, 0.15f}, {37, 25, 13, 11, 1.0f, 1.0f, 1.0f},
        {6, 8, 21, 5, 0.95f, 0.85f, 0.2f},          {12, 20, 1, 22, 1.0f, 1.0f, 1.0f},
        {55, 9, 1, 1, 1.0f, 0.9f, 0.9f},
    };
    glEnable(GL_SCISSOR_TEST);
    for (const shape_t& shape : shapes) {
        glScissor(shape.x, shape.y, shape.width, shape.height);
        glClearColor(shape.r, shape.g, shape.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glScissor(0, 0, WIDTH, HEIGHT);
}

// The glow drawn at half size and filtered back looks as the ring taken at
// every pixel did: no channel of any pixel more than a few levels apart
// (Mesa's software GL: 4 at most, beside the one-pixel line), and on
// average well under one level (about a quarter).
TEST_F(PostProcessDisplay, TheHalfSizeGlowLooksAsTheGlowTakenAtEveryPixel) {
    cvarSystem->SetBool("r_ssao", false);
    PaintBrightShapes();
    RB_STD_Bloom();
    const std::vector<uint8_t> halfSize = ReadWindow();
    R_GLSL_FreeProgram(R_PostProcessProgram(BLOOM_ADD_PROGRAM));
    Replace("glprogs/vantrel_bloomadd.fs", FULL_RESOLUTION_BLOOM);
    PaintBrightShapes();
    RB_STD_Bloom();
    const std::vector<uint8_t> everyPixel = ReadWindow();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int largest = 0;
    long long summed = 0;
    int glowing = 0;
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) {
            for (int channel = 0; channel < 3; channel++) {
                const int difference = std::abs(Channel(halfSize, x, y, channel) - Channel(everyPixel, x, y, channel));
                largest = std::max(largest, difference);
                summed += difference;
            }
            // Pixels the glow brightened beyond the dark ground.
            glowing += Channel(everyPixel, x, y, 0) > 30 && Channel(everyPixel, x, y, 0) < 200 ? 1 : 0;
        }
    }
    // The comparison means something: the glow brightened many pixels.
    EXPECT_GT(glowing, 100);
    EXPECT_LE(largest, 6);
    EXPECT_LT(static_cast<double>(summed) / (WIDTH * HEIGHT * 3), 0.5);
}

// While tone mapping and grading are neutral, the program that only adds the
// glow gives the picture the grading program gives: on bright shapes and
// their glow, no channel of any pixel more than one level apart (the
// grading's curves round a little), nearly all of them equal.
TEST_F(PostProcessDisplay, TheAddingBloomGivesThePictureOfTheNeutralGradingBloom) {
    cvarSystem->SetBool("r_ssao", false);
    PaintBrightShapes();
    RB_STD_Bloom();
    const std::vector<uint8_t> added = ReadWindow();
    R_GLSL_FreeProgram(R_PostProcessProgram(BLOOM_ADD_PROGRAM));
    Replace("glprogs/vantrel_bloomadd.fs", ReadShippedData("glprogs/vantrel_bloom.fs"));
    PaintBrightShapes();
    RB_STD_Bloom();
    const std::vector<uint8_t> graded = ReadWindow();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int largest = 0;
    int differing = 0;
    int glowing = 0;
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) {
            for (int channel = 0; channel < 3; channel++) {
                const int difference = std::abs(Channel(added, x, y, channel) - Channel(graded, x, y, channel));
                largest = std::max(largest, difference);
                differing += difference > 0 ? 1 : 0;
            }
            glowing += Channel(added, x, y, 0) > 30 && Channel(added, x, y, 0) < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(glowing, 100);
    EXPECT_LE(largest, 1);
    EXPECT_LT(differing, WIDTH * HEIGHT * 3 / 100);
}

// Ambient occlusion with a sine and a cosine for every sample and every
// pixel sampled, as the shipped program worked before it turned its
// direction and skipped the faded pixels.
const char* const AMBIENT_OCCLUSION_EVERY_SAMPLE = R"(#version 110

uniform sampler2D Scene;
uniform sampler2D DepthBuffer;

uniform vec2 invTexSize;
uniform vec4 projectionInfo;   // 1 / P[0], 1 / P[5], P[8], P[9]
uniform vec2 depthProjection;  // P[10], P[14]
uniform float projectionScale; // pixels per unit at distance 1
uniform float ssaoRadius;
uniform float ssaoBias;
uniform float ssaoIntensity;
uniform float ssaoPower;
uniform float ssaoMaxDistance;
uniform float ssaoSampleCount;
uniform float ssaoDebugView;

const int MAX_SAMPLES = 32;
const float SPIRAL_TURNS = 7.0;

float ViewDistance(vec2 st) {
    float ndcZ = texture2D(DepthBuffer, st).r * 2.0 - 1.0;
    float denominator = ndcZ + depthProjection.x;
    return depthProjection.y / min(denominator, -0.00001);
}

vec3 ViewPosition(vec2 st) {
    float distance = ViewDistance(st);
    vec2 ndc = st * 2.0 - 1.0;
    vec2 xy = (ndc + projectionInfo.zw) * projectionInfo.xy * distance;
    return vec3(xy, -distance);
}

void main() {
    vec2 st = gl_TexCoord[0].st;
    vec4 scene = texture2D(Scene, st);
    vec3 position = ViewPosition(st);
    float distance = -position.z;
    vec3 normal = normalize(cross(dFdx(position), dFdy(position)));

    float screenRadius = ssaoRadius * projectionScale / max(distance, 0.001);
    float angle = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.547) * 6.2831853;
    float occlusion = 0.0;
    float taken = 0.0;
    for (int i = 0; i < MAX_SAMPLES; i++) {
        if (float(i) >= ssaoSampleCount) {
            break;
        }
        float along = (float(i) + 0.5) / ssaoSampleCount;
        float a = along * SPIRAL_TURNS * 6.2831853 + angle;
        vec2 offset = vec2(cos(a), sin(a)) * along * screenRadius * invTexSize;
        vec3 toSample = ViewPosition(st + offset) - position;
        float lengthSquared = dot(toSample, toSample);
        float rise = dot(toSample, normal) - ssaoBias;
        float falloff = max(ssaoRadius * ssaoRadius - lengthSquared, 0.0) / (ssaoRadius * ssaoRadius);
        occlusion += falloff * max(rise, 0.0) / (sqrt(lengthSquared) + 0.01);
        taken += 1.0;
    }
    occlusion = occlusion / max(taken, 1.0);
    float fade = clamp(1.0 - distance / ssaoMaxDistance, 0.0, 1.0);
    float visibility = pow(clamp(1.0 - occlusion * ssaoIntensity * fade, 0.0, 1.0), ssaoPower);

    if (ssaoDebugView > 0.5) {
        gl_FragColor = vec4(vec3(visibility), 1.0);
    } else {
        gl_FragColor = vec4(scene.rgb * visibility, scene.a);
    }
}
)";

// Two slopes meeting in a crease down the middle of the window, nearer than
// the fade distance, below a far part at the top that fades out.
void DrawCrease() {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.6f, 0.55f, 0.5f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // About 10 units away at the sides, 60 in the crease.
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, 0.4f);
    glVertex3f(0.0f, -1.0f, 0.9f);
    glVertex3f(0.0f, 0.3f, 0.9f);
    glVertex3f(-1.0f, 0.3f, 0.4f);
    glVertex3f(0.0f, -1.0f, 0.9f);
    glVertex3f(1.0f, -1.0f, 0.4f);
    glVertex3f(1.0f, 0.3f, 0.4f);
    glVertex3f(0.0f, 0.3f, 0.9f);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
}

// The shipped program darkens the crease as the program that takes a sine
// and a cosine for each sample of every pixel does, to a level.
TEST_F(PostProcessDisplay, AmbientOcclusionDarkensAsWithASineAndCosineForEverySample) {
    cvarSystem->SetBool("r_bloom", false);
    DrawCrease();
    RB_STD_SSAO();
    const std::vector<uint8_t> turned = ReadWindow();
    R_GLSL_FreeProgram(R_PostProcessProgram(0));
    Replace("glprogs/vantrel_ssao.fs", AMBIENT_OCCLUSION_EVERY_SAMPLE);
    DrawCrease();
    RB_STD_SSAO();
    const std::vector<uint8_t> everySample = ReadWindow();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int largest = 0;
    int darkened = 0;
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) {
            for (int channel = 0; channel < 3; channel++) {
                largest = std::max(largest, std::abs(Channel(turned, x, y, channel) - Channel(everySample, x, y, channel)));
            }
            darkened += Channel(everySample, x, y, 0) < 140 ? 1 : 0;
        }
    }
    // The comparison means something: the crease is darkened, the far part is not.
    EXPECT_GT(darkened, 20);
    EXPECT_EQ(Channel(everySample, 32, 44, 0), 153);
    EXPECT_LE(largest, 1);
}

// The crease with a white block across it and a yellow bar beside it:
// pixels both effects change.
void DrawBrightCrease() {
    DrawCrease();
    glEnable(GL_SCISSOR_TEST);
    glScissor(26, 14, 12, 8);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(6, 30, 18, 4);
    glClearColor(0.95f, 0.85f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, WIDTH, HEIGHT);
}

// A view's effects, with ambient occlusion drawn off screen for the bloom
// to read, give the very pixels of both drawn over the screen one after
// the other, each from its own copy of it.
TEST_F(PostProcessDisplay, AmbientOcclusionDrawnForTheBloomGivesThePixelsOfBothOverTheScreen) {
    DrawBrightCrease();
    const std::vector<uint8_t> painted = ReadWindow();
    RB_STD_SSAO();
    RB_STD_Bloom();
    const std::vector<uint8_t> overScreen = ReadWindow();
    EXPECT_EQ(imageManager->occludedSceneImage->opts.width, 16);  // not drawn into yet
    DrawBrightCrease();
    RB_STD_ViewPostProcess();
    const std::vector<uint8_t> offScreen = ReadWindow();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // It went off screen, over the whole window.
    EXPECT_EQ(imageManager->occludedSceneImage->opts.width, WIDTH);
    EXPECT_EQ(imageManager->occludedSceneImage->opts.height, HEIGHT);
    int darkened = 0;
    int brightened = 0;
    int differing = 0;
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) {
            darkened += Channel(overScreen, x, y, 0) + 4 < Channel(painted, x, y, 0) ? 1 : 0;
            brightened += Channel(overScreen, x, y, 2) > Channel(painted, x, y, 2) + 4 ? 1 : 0;
            for (int channel = 0; channel < 4; channel++) {
                differing += Channel(overScreen, x, y, channel) != Channel(offScreen, x, y, channel) ? 1 : 0;
            }
        }
    }
    // The comparison means something: the crease is darkened and the glow brightens its ground.
    EXPECT_GT(darkened, 20);
    EXPECT_GT(brightened, 20);
    EXPECT_EQ(differing, 0);
}

// After a restart (a new context, every image made again) the view's
// effects make their off-screen picture again and still give the pixels
// of both drawn over the screen.
TEST_F(PostProcessDisplay, AfterARestartTheEffectsMakeTheirPictureAgain) {
    DrawBrightCrease();
    RB_STD_ViewPostProcess();
    ASSERT_EQ(imageManager->occludedSceneImage->opts.width, WIDTH);
    renderSystemLocal.VidRestart(false, true);
    ASSERT_TRUE(glCaps.glRunning);
    R_SetDefaultGLState();
    glViewport(0, 0, WIDTH, HEIGHT);
    DrawBrightCrease();
    RB_STD_SSAO();
    RB_STD_Bloom();
    const std::vector<uint8_t> overScreen = ReadWindow();
    // The programs are made again in the new context without touching the old one's names.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DrawBrightCrease();
    RB_STD_ViewPostProcess();
    const std::vector<uint8_t> offScreen = ReadWindow();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(imageManager->occludedSceneImage->opts.width, WIDTH);
    EXPECT_EQ(offScreen, overScreen);
}

TEST_F(PostProcessDisplay, TheAmbientOcclusionProgramGetsItsCountsAndBothCopies) {
    Replace("glprogs/vantrel_ssao.fs",
            ProbeProgram("uniform sampler2D Scene; uniform sampler2D DepthBuffer; uniform float ssaoSampleCount, "
                         "ssaoDebugView;",
                         "vec4(ssaoSampleCount / 40.0, ssaoDebugView, "
                         "texture2D(Scene, gl_TexCoord[0].st).b * texture2D(DepthBuffer, gl_TexCoord[0].st).r, 1.0)"));
    cvarSystem->SetBool("r_bloom", false);
    cvarSystem->SetInteger("r_ssaoSamples", 40);
    cvarSystem->SetBool("r_ssaoDebug", true);
    const float blue[3] = {0, 0, 1.0f};
    PaintHalves(blue, blue);
    RB_STD_SSAO();
    const std::vector<uint8_t> pixels = ReadWindow();
    EXPECT_NEAR(Channel(pixels, 32, 24, 0), 204, 2);  // 32 samples at most
    EXPECT_EQ(Channel(pixels, 32, 24, 1), 255);
    // The depth copy holds the cleared depth, 1.
    EXPECT_NEAR(Channel(pixels, 32, 24, 2), 255, 2);
}

TEST_F(PostProcessDisplay, TheCRTProgramGetsTheClampedAmountAndTheWholeWindow) {
    Replace("glprogs/vantrel_crt.fs",
            ProbeProgram("uniform sampler2D Scene; uniform float crtAmount, maskStrength;",
                         "vec4(crtAmount * 0.5, maskStrength, texture2D(Scene, gl_TexCoord[0].st).b, 1.0)"));
    cvarSystem->SetBool("r_crt", true);
    cvarSystem->SetString("r_crtAmount", "2");
    cvarSystem->SetString("r_crtMaskStrength", "0.25");
    const float left[3] = {0, 0, 0.25f};
    const float right[3] = {0, 0, 1.0f};
    PaintHalves(left, right);
    // The last view left a small viewport behind.
    glViewport(0, 0, 8, 8);
    RB_ApplyCRTToBackBuffer();
    const std::vector<uint8_t> pixels = ReadWindow();
    EXPECT_NEAR(Channel(pixels, 4, 4, 0), 128, 2);
    EXPECT_NEAR(Channel(pixels, 4, 4, 1), 64, 2);
    EXPECT_NEAR(Channel(pixels, 10, 40, 2), 64, 2);
    EXPECT_NEAR(Channel(pixels, WIDTH - 4, HEIGHT - 4, 0), 128, 2);
    EXPECT_NEAR(Channel(pixels, WIDTH - 4, HEIGHT - 4, 2), 255, 2);
}

}  // namespace
