/*
 * Runs the render system against a real window and checks start-up and shutdown, the retry after a
 * failed window, screen clears, a capture to file, video restarts and copies between render
 * textures. A drawing test calls Start, begins a frame, queues commands, executes them with
 * DrawQueued and reads the pixels back before EndFrame. The tests work on global state: the cvars,
 * glCaps, the file system pointer and the render system itself. The free functions in the second
 * half build off-screen targets and fill and read them with direct GL calls, outside the command
 * queue.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/FileSystem.h"
#include "renderer/GLTable.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/RenderTexture.h"
#include "sys/sdl/GLimp.h"
#include "sys/sdl/InputEvents.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The renderer against a real X server with Mesa's software GL: a 320 x 240
// window per test, closed again at its end.
class RenderDisplay : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(320, 240));
        R_InitCommands();
        // Empties the in-memory file system, so that a file found later was written by the test
        // itself.
        TestHost().fileSystem.Clear();
    }
    void TearDown() override {
        CloseTestWindow();
        RendererTest::TearDown();
    }
    // Kept out of SetUp so that a test can set cvars first, as the retry test does with
    // r_multiSamples.
    void Start() {
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
    }
    // Executes what is queued so far (the frame is not ended, so the back
    // buffer keeps what the commands drew).
    static void DrawQueued() { R_ExecuteRenderCommands(); }
    // Returns RGBA rows, bottom row first, from the window's back buffer. The window must be the
    // bound read framebuffer, which is why ReadAttachment and ReadDepth bind 0 again when they
    // finish.
    static std::vector<uint8_t> ReadBack(int x, int y, int width, int height) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        glApi.ReadBuffer(GL_BACK);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Goes from char to uint8_t so that bytes above 127 compare as positive numbers.
    static std::vector<uint8_t> ReadFixture(const std::string& name) {
        const std::string bytes = testenvironment::ReadTestData("renderer/" + name);
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(RenderDisplay, StartUpFillsTheCapabilities) {
    Start();
    EXPECT_GT(glCaps.versionNumber, 1.0f);
    EXPECT_NE(std::string(glCaps.rendererText), "");
    EXPECT_TRUE(glCaps.hasMultitexture);
    EXPECT_EQ(glCaps.textureUnits, 16);
    EXPECT_GT(glCaps.textureImageUnits, 0);
    EXPECT_GT(glCaps.fixedFunctionTextureUnits, 0);
    EXPECT_EQ(glCaps.stencilBitCount, 8);
    EXPECT_GE(glCaps.depthBitCount, 16);
    EXPECT_TRUE(glCaps.hasFramebufferObjects);
    EXPECT_EQ(glCaps.windowWidth, 320);
    EXPECT_EQ(renderSystemLocal.GetScreenHeight(), 240);
    EXPECT_NE(frameData, nullptr);
    // The default state, walked over the fixed-function units only, leaves no GL error.
    R_SetDefaultGLState();
    // GL keeps an error flag until it is read, so this also covers calls made earlier in the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderDisplay, StartingAgainWhileRunningChangesNothingAndShuttingDownClosesTheWindow) {
    Start();
    SDL_Window* window = GLimp_Window();
    // The second call must leave the window alone; the same SDL_Window pointer before and after
    // shows that it was not recreated.
    renderSystemLocal.InitOpenGL();
    EXPECT_EQ(GLimp_Window(), window);
    // Input is stopped while the window still exists, before ShutdownOpenGL closes it.
    Sys_StopInput();
    renderSystemLocal.ShutdownOpenGL();
    EXPECT_FALSE(glCaps.glRunning);
    EXPECT_EQ(GLimp_Window(), nullptr);
    EXPECT_EQ(frameData, nullptr);
    EXPECT_TRUE(renderSystemLocal.Is2DAspectCorrection());
}

TEST_F(RenderDisplay, AFailedFirstWindowIsRetriedWithSafeSettings) {
    // No GL visual offers this many samples; the retry asks for none, full
    // screen in mode 0.
    cvars->SetInteger("r_multiSamples", 64);
    // Set to true so that the retry's change back to false can be seen below.
    cvars->SetBool("r_borderless", true);
    Start();
    // The retry writes its settings into the cvars, so they show what the running window was
    // really made with.
    EXPECT_EQ(cvars->GetInteger("r_multiSamples"), 0);
    EXPECT_TRUE(cvars->GetBool("r_fullscreen"));
    EXPECT_FALSE(cvars->GetBool("r_borderless"));
    EXPECT_EQ(cvars->GetInteger("r_mode"), 0);
}

TEST_F(RenderDisplay, RClearOneClearsToPurple) {
    Start();
    cvars->SetString("r_clear", "1");
    // No ClearBuffers call follows: the purple comes from the clear that BeginFrame queues when
    // r_clear is 1.
    renderSystemLocal.BeginFrame(320, 240);
    DrawQueued();
    const std::vector<uint8_t> pixel = ReadBack(160, 120, 1, 1);
    // These bytes fit a colour of 0.4, 0, 0.25: 0.4 * 255 = 102, and 0.25 * 255 = 63.75, which
    // rounds to 64.
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>{102, 0, 64}));
    renderSystemLocal.EndFrame(nullptr, nullptr);
}

TEST_F(RenderDisplay, ClearBuffersSetsTheStencilTo128) {
    Start();
    renderSystemLocal.BeginFrame(320, 240);
    renderSystemLocal.ClearBuffers(true, true, 1.0f, 0.0f, 1.0f, 0.0f);
    DrawQueued();
    // Starts at 0 so that a read which writes nothing cannot pass for 128, the middle of the 8-bit
    // range.
    uint8_t stencil = 0;
    glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 128);
    const std::vector<uint8_t> pixel = ReadBack(10, 10, 1, 1);
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>{0, 255, 0}));
    renderSystemLocal.EndFrame(nullptr, nullptr);
}

TEST_F(RenderDisplay, ACaptureWritesTheCropAsATgaMatchingItsReference) {
    Start();
    // The global pointer is swapped only around the capture, so that shot.tga lands in the test's
    // in-memory files. It is put back before the first ASSERT, which would otherwise leave the
    // test with the pointer still changed.
    zkFileSystem* savedFileSystem = fileSystem;
    fileSystem = &TestHost().fileSystem;
    cvars->SetString("r_clear", "1");
    renderSystemLocal.BeginFrame(320, 240);
    // Limits the capture to 5 x 3 pixels; UnCrop below undoes it before the frame ends.
    renderSystemLocal.CropRenderSize(5, 3, false, true);
    renderSystemLocal.CaptureRenderToFile("shot.tga", false);
    renderSystemLocal.UnCrop();
    renderSystemLocal.EndFrame(nullptr, nullptr);
    fileSystem = savedFileSystem;
    ASSERT_TRUE(TestHost().fileSystem.HasFile("shot.tga"));
    const std::string written = TestHost().fileSystem.Contents("shot.tga");
    const std::vector<uint8_t> reference = ReadFixture("purple5x3.tga");
    // Equal sizes are required first, because the loop indexes both buffers with the same i.
    ASSERT_EQ(written.size(), reference.size());
    constexpr int TOLERANCE = 2;
    for (size_t i = 0; i < reference.size(); i++) {
        // Plain char may be signed, so a byte such as 200 would read as -56 without the cast. The
        // tolerance allows for small colour rounding differences.
        EXPECT_LE(std::abs(static_cast<uint8_t>(written[i]) - reference[i]), TOLERANCE) << "byte " << i;
    }
}

TEST_F(RenderDisplay, APartialWindowedRestartKeepsTheContext) {
    Start();
    // A partial restart must keep this very context, so its pointer is compared after the command.
    // A full restart is covered by the next test.
    SDL_GLContext before = SDL_GL_GetCurrentContext();
    Run("vid_restart partial windowed");
    EXPECT_EQ(SDL_GL_GetCurrentContext(), before);
    EXPECT_TRUE(glCaps.glRunning);
    EXPECT_EQ(renderSystemLocal.vidRestartCount, 1);
    EXPECT_EQ(renderSystemLocal.viewSerial, 1);
}

TEST_F(RenderDisplay, AFullWindowedRestartLeavesRFullscreenAlone) {
    cvars->SetBool("r_fullscreen", true);
    cvars->SetInteger("r_mode", 0);
    Start();
    // The argument overrides r_fullscreen for this restart only: glCaps reports a window while the
    // cvar stays true.
    Run("vid_restart windowed");
    EXPECT_TRUE(glCaps.glRunning);
    EXPECT_FALSE(glCaps.fullScreen) << "restarted into a window";
    EXPECT_TRUE(cvars->GetBool("r_fullscreen"));
    EXPECT_EQ(renderSystemLocal.vidRestartCount, 1);
    // The largest 32-bit int. The next restart must bring the counter to 1 rather than overflow
    // it.
    renderSystemLocal.vidRestartCount = 2147483647;
    Run("vid_restart partial windowed");
    EXPECT_EQ(renderSystemLocal.vidRestartCount, 1);
}

// Off-screen targets of the blit tests: colour images and a depth-stencil
// image made through the image manager, and reading them back.
imageOptions_t TargetOptions(int width, int height, imageFormat_t format, int samples = 0) {
    imageOptions_t opts;
    opts.width = width;
    opts.height = height;
    opts.format = format;
    opts.levels = 1;
    opts.msaaSamples = samples;
    return opts;
}

zkImage* TargetImage(const char* name, const imageOptions_t& opts) {
    return imageManager->ScratchImage(name, &opts, IF_NEAREST, IR_CLAMP, IU_DEFAULT);
}

// What a view drawing into the texture would leave: attachment i cleared to
// colours[i], the depth to `depth`.
void FillRenderTexture(zkRenderTexture* texture, const std::vector<std::vector<float>>& colours, float depth) {
    texture->MakeCurrent();
    for (size_t i = 0; i < colours.size(); i++) {
        glClearBufferfv(GL_COLOR, static_cast<GLint>(i), colours[i].data());
    }
    if (texture->depthImage != nullptr) {
        // Clears depth and stencil in one call, the stencil to 0. A texture without a depth image
        // skips this.
        glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, 0);
    }
    // Makes the window the target again for whatever the test draws next.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<int> ReadAttachment(const zkRenderTexture* texture, int attachment, int x, int y) {
    uint8_t pixel[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, texture->framebuffer);
    // The read buffer is part of each framebuffer's own state, so this choice does not disturb the
    // window's.
    glReadBuffer(GL_COLOR_ATTACHMENT0 + attachment);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

float ReadDepth(const zkRenderTexture* texture, int x, int y) {
    // A depth lies in 0 to 1, so -1 exposes a read that wrote nothing.
    float depth = -1.0f;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, texture->framebuffer);
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return depth;
}

// Frees in two steps: each texture is handed to FreeRenderTexture, then one call releases those
// that are pending.
void FreeRenderTextures(std::initializer_list<zkRenderTexture*> textures) {
    for (zkRenderTexture* texture : textures) {
        renderSystemLocal.FreeRenderTexture(texture);
    }
    R_FreePendingRenderTextures();
}

TEST_F(RenderDisplay, ACopiedRenderTextureHoldsTheSourcePixelsAndTheFrameGoesOnInTheWindow) {
    Start();
    zkRenderTexture* src = renderSystemLocal.CreateRenderTexture(
        TargetImage("srcColour0", TargetOptions(64, 32, FMT_RGBA8)),
        TargetImage("srcDepth", TargetOptions(64, 32, FMT_DEPTH_STENCIL)),
        TargetImage("srcColour1", TargetOptions(64, 32, FMT_RGBA8)), nullptr);
    zkRenderTexture* dst = renderSystemLocal.CreateRenderTexture(
        TargetImage("dstColour0", TargetOptions(128, 64, FMT_RGBA8)),
        TargetImage("dstDepth", TargetOptions(128, 64, FMT_DEPTH_STENCIL)),
        TargetImage("dstColour1", TargetOptions(128, 64, FMT_RGBA8)), nullptr);
    // Red and blue in the source show whether the attachments were swapped; the white destination
    // shows which pixels the copy reached.
    FillRenderTexture(src, {{1, 0, 0, 1}, {0, 0, 1, 1}}, 0.25f);
    FillRenderTexture(dst, {{1, 1, 1, 1}, {1, 1, 1, 1}}, 1.0f);

    renderSystemLocal.BeginFrame(320, 240);
    renderSystemLocal.CopyRenderTexture(src, dst, true);
    renderSystemLocal.ClearBuffers(true, false, 1.0f, 0.0f, 1.0f, 0.0f);
    DrawQueued();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(ReadAttachment(dst, 0, 10, 10), (std::vector<int>{255, 0, 0, 255}));
    // (63, 31) is the last pixel of the 64 x 32 source, so the copy must reach its far corner.
    EXPECT_EQ(ReadAttachment(dst, 1, 63, 31), (std::vector<int>{0, 0, 255, 255}));
    // The stored depth format may not hold 0.25 exactly, hence a tolerance.
    EXPECT_NEAR(ReadDepth(dst, 10, 10), 0.25f, 1e-4f);
    // Only the source's 64 x 32 is copied; the rest of the larger target stays.
    EXPECT_EQ(ReadAttachment(dst, 0, 100, 50), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_NEAR(ReadDepth(dst, 100, 50), 1.0f, 1e-4f);
    // The copy leaves the window bound, so the clear queued after it lands there.
    const std::vector<uint8_t> window = ReadBack(160, 120, 1, 1);
    EXPECT_EQ((std::vector<int>{window[0], window[1], window[2]}), (std::vector<int>{0, 255, 0}));
    renderSystemLocal.EndFrame(nullptr, nullptr);
    FreeRenderTextures({src, dst});
}

TEST_F(RenderDisplay, CopyingAMultisampledRenderTextureResolvesIt) {
    Start();
    zkRenderTexture* multisampled = renderSystemLocal.CreateRenderTexture(
        TargetImage("msaaColour", TargetOptions(32, 32, FMT_RGBA8, 4)), nullptr, nullptr, nullptr);
    zkRenderTexture* resolved = renderSystemLocal.CreateRenderTexture(
        TargetImage("resolvedColour", TargetOptions(32, 32, FMT_RGBA8)), nullptr, nullptr, nullptr);
    // There is no depth image, so only the colour is cleared and the depth argument goes unused.
    FillRenderTexture(multisampled, {{0, 1, 0, 1}}, 0.0f);

    renderSystemLocal.BeginFrame(320, 240);
    renderSystemLocal.CopyRenderTexture(multisampled, resolved, false);
    DrawQueued();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Read from the single-sampled copy, since glReadPixels refuses a multisampled framebuffer.
    EXPECT_EQ(ReadAttachment(resolved, 0, 16, 16), (std::vector<int>{0, 255, 0, 255}));
    renderSystemLocal.EndFrame(nullptr, nullptr);
    FreeRenderTextures({multisampled, resolved});
}

}  // namespace
