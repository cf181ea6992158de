/*
 * Drives the render system through frames and checks both ends of the path: the commands the front
 * end queues and the GL calls the back end makes when the list is executed. GL is a recorder, so
 * results are strings such as "glClear(0x4000)" in gl.calls, compared in order. Input goes in
 * through cvars and the globals glCaps, glConfig and backEndContext; output is read from the
 * command list, the printed lines and the fields of renderSystemLocal. BeginFrame comes before
 * tests of crops and viewports, because pixel sizes are worked out from the window it is given.
 * EndFrame executes the list as part of the frame, while R_ExecuteRenderCommands executes it
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "tests/renderer/RendererFixture.h"
#include "renderer/image/Image.h"
#include "renderer/image/RenderTexture.h"
#include "sys/sdl/GLimp.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/RenderViewCapture.h"

namespace {

// A render system with GL "running" on the recording table and a
// 1280 x 720 window.
class RenderFrame : public RendererTest {
protected:
    // RunOnRecordedGL leaves calls of its own in the recorder, so the list is emptied last and a
    // test starts from none.
    void SetUp() override {
        RendererTest::SetUp();
        RunOnRecordedGL();
        gl.Clear();
    }
    // Walks the linked list from its head. An empty list still yields one id, the RCMD_NOP that
    // heads it.
    std::vector<int> QueuedIds() const {
        std::vector<int> ids;
        for (const renderCommandHeader_t* c = R_RenderCommandList(); c != nullptr; c = c->next) {
            ids.push_back(c->commandId);
        }
        return ids;
    }
    // The calls the back end made from its first draw-buffer call on.
    std::vector<std::string> CallsFromDrawBuffer() const {
        // What comes before the first draw-buffer call is set-up that these tests do not compare.
        // Texture binds are dropped as well, so the expected lists hold just the buffer choice and
        // the clear.
        std::vector<std::string> from;
        bool started = false;
        for (const std::string& call : gl.calls) {
            // rfind with position 0 can match at the start alone, so it is a prefix test.
            // "glDrawBuffers" would pass it too.
            started = started || call.rfind("glDrawBuffer", 0) == 0;
            if (started && call.rfind("glBindTexture", 0) != 0) {
                from.push_back(call);
            }
        }
        return from;
    }
    GLRecorder gl;
    // The global render system itself, not a copy: what a test changes through it is seen by the
    // R_ functions.
    zkRenderSystemLocal& rs = renderSystemLocal;
};

TEST_F(RenderFrame, AFrameWithoutDrawingStillSetsTheBufferClearsAndSwaps) {
    // With this cvar on, the end of the frame prints the command counts that the Printed check
    // looks for.
    cvars->SetInteger("r_debugRenderToTexture", 1);
    rs.BeginFrame(1280, 720);
    EXPECT_EQ(QueuedIds(), (std::vector<int>{RCMD_NOP, RCMD_SET_BUFFER}));
    EXPECT_EQ(rs.frameSerial, 1);
    rs.EndFrame(nullptr, nullptr);
    // In GL's own numbers 0x405 is GL_BACK and 0x4000 is GL_COLOR_BUFFER_BIT. With r_clear
    // untouched the clear is black.
    EXPECT_EQ(CallsFromDrawBuffer(), (std::vector<std::string>{"glDrawBuffer(0x405)", "glClearColor(0, 0, 0, 1)",
                                                                "glClear(0x4000)"}));
    EXPECT_TRUE(Printed("3d: 0, 2d: 0, SetBuf: 1, SwpBuf: 1, CpyRenders: 0, CpyFrameBuf: 0"));
    EXPECT_EQ(QueuedIds(), (std::vector<int>{RCMD_NOP})) << "the next frame starts with an empty list";
}

TEST_F(RenderFrame, TheClearFollowsRClear) {
    struct Case {
        const char* value;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"0", {"glDrawBuffer(0x405)"}},
        {"0 0 0", {"glDrawBuffer(0x405)", "glClearColor(0, 0, 0, 1)", "glClear(0x4000)"}},
        {"1", {"glDrawBuffer(0x405)", "glClearColor(0.4, 0, 0.25, 1)", "glClear(0x4000)"}},
        {"2", {"glDrawBuffer(0x405)", "glClearColor(0, 0, 0, 1)", "glClear(0x4000)"}},
        {"0.5 0.25 1", {"glDrawBuffer(0x405)", "glClearColor(0.5, 0.25, 1, 1)", "glClear(0x4000)"}},
    };
    for (const Case& c : cases) {
        cvars->SetString("r_clear", c.value);
        // The recorder adds up calls across frames, so it is emptied before each case; otherwise
        // the first case's draw-buffer call would start the list again.
        gl.Clear();
        rs.BeginFrame(1280, 720);
        rs.EndFrame(nullptr, nullptr);
        EXPECT_EQ(CallsFromDrawBuffer(), c.calls) << c.value;
    }
    cvars->SetString("r_clear", "0");
    // r_clear "0" alone would give no clear, as the first case shows. The debug cvar overrides it
    // and brings the colour of "1".
    cvars->SetBool("r_singleArea", true);
    gl.Clear();
    rs.BeginFrame(1280, 720);
    rs.EndFrame(nullptr, nullptr);
    EXPECT_TRUE(gl.Made("glClearColor(0.4, 0, 0.25, 1)")) << "a debug view still needs its clear";
}

TEST_F(RenderFrame, SkippingTheBackEndDropsTheCommandsButCountersStillReport) {
    cvars->SetBool("r_skipBackEnd", true);
    cvars->SetBool("r_showMemory", true);
    // R_ChooseBackEndPath prints a line when r_renderer is marked as modified. With the mark
    // removed it cannot add to the single line counted below.
    r_renderer.ClearModified();
    rs.BeginFrame(1280, 720);
    rs.EndFrame(nullptr, nullptr);
    EXPECT_TRUE(gl.calls.empty());
    // The size is compared exactly, so a second report in the same frame would fail here. The rest
    // of the line holds varying figures, hence the prefix test on its text.
    EXPECT_EQ(TestHost().common.lines.size(), 1u);
    EXPECT_EQ(TestHost().common.lines[0].rfind("frameData: ", 0), 0u);
}

// The frame times a frame hands back are the front end's of this frame and
// the back end's of the list executed before it; the counters start again.
TEST_F(RenderFrame, TheEndOfAFrameReportsTheTimesBeforeClearingThem) {
    rs.BeginFrame(1280, 720);
    rs.frameCounters.frontEndMsec = 12;
    rs.frameCounters.numViews = 3;
    // No execution measures a negative time: this one is the earlier list's.
    backEndContext.stats.msec = -34;
    // Both start with values the frame must not hand back, so an output that is left unwritten
    // shows up.
    int frontEnd = -1;
    int backEnd = 0;
    // EndFrame has to read both times before it executes the list and resets the counters. Read
    // afterwards, they would be 0 and the new list's own time instead of 12 and -34.
    rs.EndFrame(&frontEnd, &backEnd);
    EXPECT_EQ(frontEnd, 12);
    EXPECT_EQ(backEnd, -34);
    EXPECT_EQ(rs.frameCounters.frontEndMsec, 0);
    EXPECT_EQ(rs.frameCounters.numViews, 0);
    EXPECT_GE(backEndContext.stats.msec, 0) << "the executed list measured itself";
    rs.BeginFrame(1280, 720);
    // Either output may be null. The back end time is now that of the first frame's list, measured
    // for real, so it can no longer be negative.
    rs.EndFrame(nullptr, &backEnd);
    EXPECT_GE(backEnd, 0);
}

// With GL down the three calls return early: the frame serial stays 0, no crop is pushed and no GL
// call is made. The crop must not throw or count, as no frame was begun to crop.
TEST_F(RenderFrame, NothingHappensWhileGLIsDown) {
    glCaps.glRunning = false;
    rs.BeginFrame(1280, 720);
    rs.CropRenderSize(100, 100, false, false);
    rs.EndFrame(nullptr, nullptr);
    EXPECT_EQ(rs.frameSerial, 0);
    EXPECT_EQ(rs.currentRenderCrop, 0);
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(RenderFrame, AnEmptyListLeavesTheStateAndTheTimeAlone) {
    // An arbitrary time that an execution would overwrite with its own measurement. It survives
    // because a list holding just its RCMD_NOP is not run at all.
    backEndContext.stats.msec = 77;
    R_ExecuteRenderCommands();
    EXPECT_TRUE(gl.calls.empty());
    EXPECT_EQ(backEndContext.stats.msec, 77);
}

TEST_F(RenderFrame, AnEmptyListIsKeptAsItIsWithoutTakingFrameMemory) {
    // Head pointer and memory use are taken before the loop. Starting a fresh list would need a
    // new head from frame memory, so repeated empty executions would use that memory up without a
    // frame in between.
    const renderCommandHeader_t* head = R_RenderCommandList();
    const int used = R_FrameMemoryUsed();
    for (int i = 0; i < 3; i++) {
        R_ExecuteRenderCommands();
    }
    EXPECT_EQ(R_RenderCommandList(), head);
    EXPECT_EQ(R_FrameMemoryUsed(), used);
}

// The stencil value is the highest bit of the buffer, 1 << (bits - 1): 8 bits give 1 << 7 = 128
// and 1 bit gives 1. A count of 0 is treated like 8, and 40 is held to 1 << 29 so that the shift
// stays inside an int.
TEST_F(RenderFrame, ExplicitClearsSetStencilToTheHighBit) {
    struct Case {
        int stencilBits;
        int expected;
    };
    for (const Case& c : {Case{8, 128}, Case{0, 128}, Case{1, 1}, Case{40, 1 << 29}}) {
        glCaps.stencilBitCount = c.stencilBits;
        gl.Clear();
        rs.ClearBuffers(false, true, 0.5f, 0, 0, 0);
        R_ExecuteRenderCommands();
        EXPECT_TRUE(gl.Made("glClearStencil(" + std::to_string(c.expected) + ")")) << c.stencilBits;
        EXPECT_TRUE(gl.Made("glClearDepth(0.5)"));
        // The clear depth is GL state that lasts beyond this clear, so it is put back to 1 after
        // clearing to 0.5. It is the last call but one of the list.
        EXPECT_EQ(gl.calls[gl.calls.size() - 2], "glClearDepth(1)");
    }
    gl.Clear();
    // Colour alone: the stencil is cleared together with the depth, so without the depth flag no
    // glClearStencil is made.
    rs.ClearBuffers(true, false, 1.0f, 0.25f, 0.5f, 1.0f);
    R_ExecuteRenderCommands();
    EXPECT_TRUE(gl.Made("glClearColor(0.25, 0.5, 1, 1)"));
    EXPECT_FALSE(gl.Made("glClearStencil(128)"));
}

// The copy takes the crop's pixel size and not the virtual size asked for. On the 1280 x 720
// window, 320 of 640 columns are 640 pixels and 240 of 480 rows are 360.
TEST_F(RenderFrame, ACaptureQueuesACopyOfTheCurrentCrop) {
    cvars->SetInteger("r_debugRenderToTexture", 1);
    rs.BeginFrame(1280, 720);
    rs.CropRenderSize(320, 240, false, false);
    rs.CaptureRenderToImage("_scratch");
    // The capture is the newest command and commands are appended, so it is at the tail of the
    // list.
    const renderCommandHeader_t* last = R_RenderCommandList();
    while (last->next != nullptr) {
        last = last->next;
    }
    // This has to be a fatal check: the cast below is valid only for a command with this id.
    ASSERT_EQ(last->commandId, RCMD_COPY_RENDER);
    const auto* copy = reinterpret_cast<const copyRenderCmd_t*>(last);
    EXPECT_EQ((std::vector<int>{copy->x, copy->y, copy->width, copy->height}), (std::vector<int>{0, 0, 640, 360}));
    ASSERT_NE(copy->image, nullptr);
    EXPECT_EQ(copy->image->repeat, IR_CLAMP);
    // Takes the 320 x 240 crop off again before the frame ends, so crops and uncrops balance.
    rs.UnCrop();
    rs.EndFrame(nullptr, nullptr);
    EXPECT_TRUE(Printed("3d: 0, 2d: 0, SetBuf: 1, SwpBuf: 1, CpyRenders: 1, CpyFrameBuf: 0"));
}

// The error abandons the list: the next frame draws and swaps as usual
// instead of failing on the same command again.
TEST_F(RenderFrame, ABadCommandIsAnErrorAndItsListIsAbandoned) {
    // 99 is cast past the enum to stand for a command the back end does not know.
    R_QueueCommand<renderCommandHeader_t>(static_cast<renderCommand_t>(99));
    EXPECT_THROW(R_ExecuteRenderCommands(), zkException);
    // The list must be reset before the exception leaves, since nothing after the throw would do
    // it.
    EXPECT_EQ(QueuedIds(), (std::vector<int>{RCMD_NOP}));
    gl.Clear();
    rs.BeginFrame(1280, 720);
    EXPECT_NO_THROW(rs.EndFrame(nullptr, nullptr));
    EXPECT_TRUE(gl.Made("glDrawBuffer(0x405)"));
}

// Virtual y runs down from the top, pixel y runs up from the bottom, and the second corner is
// inclusive. The upper left quarter, 320 x 240, is 640 x 360 pixels: x goes from 0 to 639, and y
// from 720 - 360 = 360 to 719.
TEST_F(RenderFrame, ViewportsMapTheVirtualScreenOntoTheCropWithYUp) {
    rs.BeginFrame(1280, 720);
    const zkPixelRect full = R_ViewToCropViewport(0, 0, 640, 480);
    EXPECT_TRUE(full.Equals(zkPixelRect{0, 0, 1279, 719, 0, 0}));
    const zkPixelRect top = R_ViewToCropViewport(0, 0, 320, 240);
    EXPECT_TRUE(top.Equals(zkPixelRect{0, 360, 639, 719, 0, 0}));
}

// View rectangles from a demo file can be any size: the pixel rectangle
// stays ordered and within its 16-bit coordinates.
TEST_F(RenderFrame, HugeViewRectanglesAreClampedToPixelCoordinates) {
    rs.BeginFrame(1280, 720);
    // The sizes pass different limits. At two pixels per virtual column 70000 becomes 140000, too
    // large for 16 bits; 2e9 becomes 4e9, too large for a 32-bit int; 2e30 is far beyond both.
    // Converting such floats to an integer before clamping would be undefined.
    for (const auto& [x, y, w, h] : std::vector<std::tuple<float, float, float, float>>{
             {0, 0, 2e9f, 2e9f}, {-2e9f, -2e9f, 4e9f, 4e9f}, {-1e30f, -1e30f, 2e30f, 2e30f}, {0, 0, 70000, 70000}}) {
        const zkPixelRect rect = R_ViewToCropViewport(x, y, w, h);
        EXPECT_LE(rect.x1, rect.x2) << x << " " << w;
        EXPECT_LE(rect.y1, rect.y2) << y << " " << h;
        // These rectangles reach past the window to the right and below. A clamped edge must still
        // cover the window there instead of wrapping round to a small value.
        EXPECT_GE(rect.x2, 1279) << x << " " << w;
        EXPECT_LE(rect.y1, 0) << y << " " << h;
    }
    // Clamping may touch only the edges that are out of range: the left and top edges of this one
    // are exact.
    const zkPixelRect full = R_ViewToCropViewport(0, 0, 2e9f, 2e9f);
    EXPECT_EQ(full.x1, 0);
    EXPECT_EQ(full.y2, 719);
}

// Entry 0 of the stack is the window, so the first crop lands in entry 1. The third argument of
// CropRenderSize rounds down to powers of two, and the fourth takes the size as pixels instead of
// virtual units.
TEST_F(RenderFrame, CropsConvertVirtualSizesAndNestEightDeep) {
    rs.BeginFrame(1280, 720);
    rs.CropRenderSize(640, 480, false, false);
    EXPECT_EQ(rs.cropStack[1].width, 1280);
    EXPECT_EQ(rs.cropStack[1].height, 720);
    // 320 x 240 is 640 x 360 pixels here, and the next powers of two below are 512 and 256.
    rs.CropRenderSize(320, 240, true, false);
    EXPECT_EQ(rs.cropStack[2].width, 512);
    EXPECT_EQ(rs.cropStack[2].height, 256);
    // The pixel width goes 3000, 1500, 750 until it is within 1280. The height of 77 already fits
    // and is left alone, so the proportions are not kept.
    rs.CropRenderSize(3000, 77, false, true);
    EXPECT_EQ(rs.cropStack[3].width, 750) << "halved until it fits the window";
    EXPECT_EQ(rs.cropStack[3].height, 77);
    for (int i = 4; i < MAX_RENDER_CROPS; i++) {
        rs.CropRenderSize(64, 64, false, true);
    }
    EXPECT_EQ(rs.currentRenderCrop, 7);
    EXPECT_THROW(rs.CropRenderSize(64, 64, false, true), zkException);
    // A refused crop must leave the depth as it was; a counter moved before the check would throw
    // off the matching UnCrop calls.
    EXPECT_EQ(rs.currentRenderCrop, 7);
    EXPECT_THROW(rs.CropRenderSize(0, 64, false, true), zkException);
    // Seven crops were pushed, so seven calls lead back to the window crop. The eighth has nothing
    // to take off and throws, which is checked by its message.
    for (int i = 0; i < 7; i++) {
        rs.UnCrop();
    }
    try {
        rs.UnCrop();
        ADD_FAILURE() << "uncropping the window crop must fail";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "zkRenderSystemLocal::UnCrop: currentRenderCrop < 1");
    }
}

// BeginFrame pushes the crop itself: 50 percent of the virtual 640 x 480 is 320 x 240, or 640 x
// 360 pixels. The window crop stays below it at entry 0.
TEST_F(RenderFrame, AScreenFractionCropsEveryFrame) {
    cvars->SetInteger("r_screenFraction", 50);
    rs.BeginFrame(1280, 720);
    EXPECT_EQ(rs.currentRenderCrop, 1);
    EXPECT_EQ(rs.cropStack[1].width, 640);
    EXPECT_EQ(rs.cropStack[1].height, 360);
}

// A fraction that is no part of the window (nothing, or more than all of
// it) draws the whole window instead of failing or shrinking every frame.
TEST_F(RenderFrame, AScreenFractionOutsideTheWindowDrawsTheWholeWindow) {
    // The largest int is here because multiplying it by 640 or 480 does not fit in an int. The
    // range has to be tested before the fraction is worked out.
    for (const int percent : {0, -10, 150, 2147483647}) {
        cvars->SetInteger("r_screenFraction", percent);
        EXPECT_NO_THROW(rs.BeginFrame(1280, 720)) << percent;
        EXPECT_EQ(rs.currentRenderCrop, 0) << percent;
        EXPECT_NO_THROW(rs.EndFrame(nullptr, nullptr)) << percent;
    }
    // The smallest fraction that still crops. Rounding to whole virtual units comes first: 6.4
    // columns become 6 and then 12 pixels, 4.8 rows become 4 and then 6 pixels.
    cvars->SetInteger("r_screenFraction", 1);
    rs.BeginFrame(1280, 720);
    EXPECT_EQ(rs.currentRenderCrop, 1);
    EXPECT_EQ(rs.cropStack[1].width, 12) << "6 of the 640 virtual columns";
    EXPECT_EQ(rs.cropStack[1].height, 6) << "4 of the 480 virtual rows";
    cvars->SetInteger("r_screenFraction", 100);
}

// An empty region means the whole window, and so does one that lies outside it, like x = 900 on
// 800 columns. Otherwise the part inside is kept: x = -100 with width 600 ends at 500, giving 0
// and 500, and x = 700 with width 300 keeps 100.
TEST_F(RenderFrame, TheAspectRegionIsClampedToTheWindow) {
    struct Case {
        int x, y, width, height;
        int ex, ey, ewidth, eheight;
    };
    for (const Case& c : {Case{0, 0, 0, 0, 0, 0, 800, 600}, Case{100, 0, 600, 600, 100, 0, 600, 600},
                          Case{-100, -50, 600, 400, 0, 0, 500, 350}, Case{700, 0, 300, 600, 700, 0, 100, 600},
                          Case{900, 0, 100, 100, 0, 0, 800, 600}}) {
        glConfig.viewportX = c.x;
        glConfig.viewportY = c.y;
        glConfig.viewportWidth = c.width;
        glConfig.viewportHeight = c.height;
        rs.BeginFrame(800, 600);
        const auto& r = glCaps.aspectRegion;
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
                  (std::vector<int>{c.ex, c.ey, c.ewidth, c.eheight}))
            << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
    // glConfig is global, so the last case's region would otherwise carry over into later tests.
    glConfig = zkGLimpConfig{};
}

// A view with visible entities counts as 3D and becomes the locked view. The 2D view queued after
// it does not replace it, yet it is counted in numViews and gets its own r_showSurfaces line.
TEST_F(RenderFrame, LockedViewsAndCountersFollowQueuedDrawViews) {
    frameView_t view2D{};
    frameView_t view3D{};
    visibleEntity_t entity{};
    // A non-null pointer is what sets this view apart from view2D, which is zeroed throughout.
    view3D.visibleEntities = &entity;
    cvars->SetBool("r_showSurfaces", true);
    R_QueueDrawView(&view3D);
    R_QueueDrawView(&view2D);
    EXPECT_EQ(rs.lockedViewCmd.view, &view3D);
    EXPECT_EQ(rs.frameCounters.numViews, 2);
    EXPECT_EQ(TestHost().common.lines.size(), 2u);
}

TEST_F(RenderFrame, TheViewCaptureSeesEveryQueuedViewWithGLRunning) {
    // GL is down on purpose. While the capture lives the render system still answers that it is
    // running, which lets views be queued without a context.
    glCaps.glRunning = false;
    frameView_t first{};
    frameView_t second{};
    {
        RenderViewCapture capture;
        EXPECT_TRUE(rs.IsOpenGLRunning());
        R_QueueDrawView(&first);
        R_QueueDrawView(&second);
        EXPECT_EQ(capture.Views(), (std::vector<const frameView_t*>{&first, &second}));
    }
    // The end of the block destroys the capture, which must put the flag back and remove its
    // observer; a leftover observer would be called for later tests' views.
    EXPECT_FALSE(glCaps.glRunning);
    EXPECT_EQ(R_QueuedViewObserver, nullptr);
}

TEST_F(RenderFrame, PendingRenderTexturesAreListedOnceAndClearTheCurrentTarget) {
    // The test does not delete this itself. FreeRenderTexture puts it on the pending list, and
    // R_FreePendingRenderTextures empties that list.
    auto* texture = new zkRenderTexture(nullptr, nullptr);
    rs.BeginFrame(1280, 720);
    rs.SetRenderTexture(texture, 5);
    EXPECT_EQ(rs.currentRenderTexture, texture);
    rs.FreeRenderTexture(texture);
    // Freeing twice is allowed while the texture is pending. Listing it twice would make the later
    // pass release one object two times.
    rs.FreeRenderTexture(texture);
    EXPECT_EQ(rs.pendingFreeRenderTextures.size(), 1u);
    // Texture 5 levels aside, the current target is dropped at once and not when the list is
    // emptied, so nothing goes on drawing into a texture that is about to go.
    EXPECT_EQ(rs.currentRenderTexture, nullptr);
    R_FreePendingRenderTextures();
    EXPECT_TRUE(rs.pendingFreeRenderTextures.empty());
}

namespace {

// Every blit's rectangles, source then destination.
std::vector<std::vector<int>> blitRects;

// An image record that looks resident, of the given size and format.
void FakeResident(zkImage& image, uint32_t texnum, int width, int height, imageFormat_t format) {
    // A texture number set by hand stands in for an upload, so no GL texture is made and the
    // number need not exist in the recorder.
    image.texnum = texnum;
    image.opts.width = width;
    image.opts.height = height;
    image.opts.format = format;
}

// The framebuffer traffic of the commands executed so far.
std::vector<std::string> FramebufferCalls(const std::vector<std::string>& calls) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        for (const char* prefix : {"glBindFramebuffer", "glReadBuffer", "glDrawBuffer", "glBlitFramebuffer"}) {
            if (call.rfind(prefix, 0) == 0) {
                kept.push_back(call);
            }
        }
    }
    return kept;
}

}  // namespace

TEST_F(RenderFrame, ACopyBlitsEachColourAttachmentAndTheDepthOverTheSourceSize) {
    glCaps.hasFramebufferObjects = true;
    blitRects.clear();
    // A GL entry point is a plain function pointer, so the lambda cannot capture anything. It
    // reaches its results through blitRects and GLRecorder::current instead.
    glApi.BlitFramebuffer = [](GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                               GLbitfield mask, GLenum filter) {
        blitRects.push_back({sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1});
        char text[64];
        std::snprintf(text, sizeof(text), "glBlitFramebuffer(0x%x, 0x%x)", mask, filter);
        GLRecorder::current->calls.push_back(text);
    };
    zkImage c0("c0"), c1("c1"), depth("depth"), d0("d0"), d1("d1"), dDepth("dDepth"), lone("lone");
    // The destination is twice the source's size, which shows that a copy does not stretch: it
    // covers 64 x 32 in both. The first arguments of FakeResident's calls differ, so a mixed-up
    // attachment would have a different texture number.
    FakeResident(c0, 11, 64, 32, FMT_RGBA8);
    FakeResident(c1, 12, 64, 32, FMT_RGBA8);
    FakeResident(depth, 13, 64, 32, FMT_DEPTH_STENCIL);
    FakeResident(d0, 21, 128, 64, FMT_RGBA8);
    FakeResident(d1, 22, 128, 64, FMT_RGBA8);
    FakeResident(dDepth, 23, 128, 64, FMT_DEPTH_STENCIL);
    FakeResident(lone, 31, 16, 8, FMT_DEPTH);
    zkRenderTexture* src = rs.CreateRenderTexture(&c0, &depth, &c1, nullptr);
    zkRenderTexture* dst = rs.CreateRenderTexture(&d0, &dDepth, &d1, nullptr);
    zkRenderTexture* depthOnly = rs.CreateRenderTexture(nullptr, &lone, nullptr, nullptr);
    // Framebuffers are numbered in order of creation, and the bind calls expected below depend on
    // these two numbers.
    ASSERT_EQ(src->framebuffer, 1u);
    ASSERT_EQ(dst->framebuffer, 2u);

    gl.Clear();
    rs.CopyRenderTexture(src, dst, true);
    R_ExecuteRenderCommands();
    // The source is bound for reading (0x8ca8) and the destination for drawing (0x8ca9). Read and
    // draw buffers move together through the colour attachments, and both are set to none for the
    // depth blit. Mask 0x4000 is colour, 0x100 is depth without the stencil, and 0x2600 is
    // GL_NEAREST. Buffer choices belong to the framebuffer object, so both are restored before the
    // window is bound again; otherwise later drawing into the destination would reach no colour
    // attachment.
    EXPECT_EQ(FramebufferCalls(gl.calls), (std::vector<std::string>{
                                              "glBindFramebuffer(0x8d40, 0)",  // the frame starts on the window
                                              "glBindFramebuffer(0x8ca8, 1)",
                                              "glBindFramebuffer(0x8ca9, 2)",
                                              "glReadBuffer(0x8ce0)",
                                              "glDrawBuffer(0x8ce0)",
                                              "glBlitFramebuffer(0x4000, 0x2600)",
                                              "glReadBuffer(0x8ce1)",
                                              "glDrawBuffer(0x8ce1)",
                                              "glBlitFramebuffer(0x4000, 0x2600)",
                                              "glReadBuffer(0x0)",
                                              "glDrawBuffer(0x0)",
                                              "glBlitFramebuffer(0x100, 0x2600)",
                                              "glReadBuffer(0x8ce0)",
                                              "glDrawBuffers(2, 0x8ce0, 0x8ce1)",
                                              "glBindFramebuffer(0x8d40, 0)",
                                          }));
    ASSERT_EQ(blitRects.size(), 3u);
    for (const std::vector<int>& rect : blitRects) {
        EXPECT_EQ(rect, (std::vector<int>{0, 0, 64, 32, 0, 0, 64, 32}));
    }

    // A depth-only source copies just its depth and reads from nothing after.
    gl.Clear();
    blitRects.clear();
    rs.CopyRenderTexture(depthOnly, dst, true);
    rs.CopyRenderTexture(nullptr, dst, true);
    rs.CopyRenderTexture(src, nullptr, false);
    R_ExecuteRenderCommands();
    ASSERT_EQ(blitRects.size(), 1u) << "copies with a missing end are skipped";
    EXPECT_EQ(blitRects[0], (std::vector<int>{0, 0, 16, 8, 0, 0, 16, 8}));
    EXPECT_TRUE(gl.Made("glBlitFramebuffer(0x100, 0x2600)"));
    // The end of the copy is three calls: the source's read buffer, the destination's draw buffers
    // and the bind of the window. The third from last is thus the read buffer, left at none
    // because this source has no colour attachment.
    const std::vector<std::string> calls = FramebufferCalls(gl.calls);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "glReadBuffer(0x0)");

    // Without framebuffer objects there is nothing to copy between.
    glCaps.hasFramebufferObjects = false;
    // Creating the render texture still works and returns an object to free, but a copy from it is
    // passed over without a blit or a read bind.
    zkRenderTexture* unbacked = rs.CreateRenderTexture(&c0, nullptr, nullptr, nullptr);
    gl.Clear();
    rs.CopyRenderTexture(unbacked, dst, false);
    R_ExecuteRenderCommands();
    EXPECT_EQ(gl.Count("glBlitFramebuffer"), 0);
    EXPECT_EQ(gl.Count("glBindFramebuffer(0x8ca8"), 0);

    // Released here, while the local images they were made from still exist.
    for (zkRenderTexture* texture : {src, dst, depthOnly, unbacked}) {
        rs.FreeRenderTexture(texture);
    }
    R_FreePendingRenderTextures();
}

// The modified mark on r_renderer is the trigger. Without it the path stays at 1 and
// r_lightDetailLevel keeps its 5. With it the path becomes 0, the light limit 999 and the detail
// level 0, and the mark is cleared so that the next call does nothing again.
TEST_F(RenderFrame, TheBackEndPathIsChosenOnlyWhenRRendererChanged) {
    cvars->SetFloat("r_lightDetailLevel", 5.0f);
    r_renderer.ClearModified();
    R_ChooseBackEndPath();
    EXPECT_EQ(rs.backEndPath, 1);
    r_renderer.SetModified();
    R_ChooseBackEndPath();
    EXPECT_EQ(rs.backEndPath, 0);
    EXPECT_EQ(rs.backEndLightLimit, 999.0f);
    EXPECT_EQ(cvars->GetFloat("r_lightDetailLevel"), 0.0f);
    EXPECT_TRUE(Printed("using ARB2 renderSystem"));
    EXPECT_FALSE(r_renderer.IsModified());
}

}  // namespace
