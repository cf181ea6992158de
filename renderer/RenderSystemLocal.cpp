// The render system's frame: the bracket, the command list, crops, captures
// and render targets.

#include "renderer/RenderSystemLocal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Common.h"
#include "framework/events/EventLoop.h"
#include "framework/files/DemoFile.h"
#include "engine/session/Session.h"
#include "renderer/BackEnd.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderHooks.h"
#include "renderer/TgaWriter.h"
#include "renderer/image/Image.h"
#include "renderer/image/RenderTexture.h"
#include "renderer/world/RenderDemoCommands.h"
#include "sys/sdl/GLimp.h"

// Calls made between BeginFrame and EndFrame append records to a linked list in frame memory, and
// R_ExecuteRenderCommands detaches that list and passes it to the back end. 2D drawing gathers in
// a separate batch, so cropping, captures, target switches and aspect changes emit the batch first
// to keep the drawing order. The top of the crop stack supplies both the capture rectangle and the
// scale for view-to-pixel conversion. While the session records a demo, crops, named captures and
// frame ends are written to it as well. Render textures are freed late, once the commands that may
// point to them have run.
zkRenderSystemLocal renderSystemLocal;
zkRenderSystem* renderSystem = &renderSystemLocal;

namespace {

constexpr int FULL_SCREEN_FRACTION = 100;
constexpr int MAX_POWER_OF_TWO_EXPONENT = 20;
constexpr float DEFAULT_BACK_END_LIGHT_LIMIT = 999.0f;
// Pixel rectangles hold 16-bit coordinates, and a view rectangle from a demo
// file can be any size: every step of the conversion stays within them.
constexpr int PIXEL_LIMIT = 32767;

// The range is symmetric, so -32768 is never returned: 40000 becomes 32767 and -40000 becomes
// -32767.
short ClampedPixel(int value) {
    return static_cast<short>(std::clamp(value, -PIXEL_LIMIT, PIXEL_LIMIT));
}

// Not-a-number counts as the low end.
short ClampedPixel(float value) {
    // The test is written negated because every comparison with not-a-number is false, which sends
    // it into this branch. Both bounds are applied before the cast, since converting a float
    // outside the range of short is undefined.
    if (!(value > -PIXEL_LIMIT)) {
        return -PIXEL_LIMIT;
    }
    return static_cast<short>(std::min(value, static_cast<float>(PIXEL_LIMIT)));
}

// A percentage of the window below the whole of it. Zero or less would be a
// crop of no pixels, an error every frame; more than the whole window would
// be halved to fit and draw less than asked for: both draw the whole window.
bool IsScreenFraction(int percent) {
    return percent >= 1 && percent < FULL_SCREEN_FRACTION;
}

// Returns the first power whose double exceeds the value: 640 is below 1024 and gives 512, while
// 512 stays 512. Values below 1 also give 1, and the result never exceeds 1 << 20.
int RoundDownToPowerOfTwo(int value) {
    for (int exponent = 0; exponent < MAX_POWER_OF_TWO_EXPONENT; exponent++) {
        if (value < (1 << (exponent + 1))) {
            return 1 << exponent;
        }
    }
    return 1 << MAX_POWER_OF_TWO_EXPONENT;
}

// The window layer keeps the full-screen flag and the 2D region current.
void TakeWindowLayerState() {
    // Copies rather than shares: ClampAspectRegion later edits the region in glCaps and leaves
    // glConfig alone, so each frame starts again from the window layer's own values.
    glCaps.fullScreen = glConfig.isFullscreen;
    glCaps.aspectRegion.x = glConfig.viewportX;
    glCaps.aspectRegion.y = glConfig.viewportY;
    glCaps.aspectRegion.width = glConfig.viewportWidth;
    glCaps.aspectRegion.height = glConfig.viewportHeight;
}

// Cuts the 2D region to the part that lies inside the window. An empty region, or one wholly
// outside, becomes the full window, so 2D drawing is not left with nothing to draw into.
void ClampAspectRegion(int windowWidth, int windowHeight) {
    auto& region = glCaps.aspectRegion;
    if (region.width < 1 || region.height < 1) {
        region = {0, 0, windowWidth, windowHeight};
        return;
    }
    const int x0 = std::max(region.x, 0);
    const int y0 = std::max(region.y, 0);
    // A negative origin costs the region the part that sticks out: x = -10 with width 100 becomes
    // x = 0 with width 90. The right and top overhang is cut by the std::min calls below.
    const int w = region.x < 0 ? region.width + region.x : region.width;
    const int h = region.y < 0 ? region.height + region.y : region.height;
    if (x0 < windowWidth && y0 < windowHeight && w > 0 && h > 0) {
        region = {x0, y0, std::min(w, windowWidth - x0), std::min(h, windowHeight - y0)};
    } else {
        region = {0, 0, windowWidth, windowHeight};
    }
}

// The reference points into the stack itself, so a later push may overwrite the slot. Copy the
// values out if they must outlast the current crop.
const cropRect_t& CurrentCrop() {
    return renderSystemLocal.cropStack[renderSystemLocal.currentRenderCrop];
}

// The session's render demo while one is being recorded, else null.
zkDemoFile* RecordingDemo() {
    return session != nullptr ? session->demoWriter : nullptr;
}

// Starts a render record of the given command; null when nothing records.
zkDemoFile* BeginDemoRecord(renderDemoCommand_t command, const char* report) {
    zkDemoFile* demo = RecordingDemo();
    if (demo == nullptr) {
        return nullptr;
    }
    // Token and command form the head of the record. A command with arguments needs them written
    // through the returned file straight away, before any other record starts.
    demo->WriteInt(DEMO_RENDER_TOKEN);
    demo->WriteInt(command);
    // A null report leaves the message to the caller, as CaptureRenderToImage does to include the
    // image name.
    if (report != nullptr && r_showDemo.GetBool()) {
        common->Printf("%s", report);
    }
    return demo;
}

}  // namespace

void zkRenderSystemLocal::AdvanceViewSerial() {
    // Counting from the larger of the two skips serials already given out: with viewSerial back at
    // 5 and highestViewSerial at 7, both become 8.
    highestViewSerial = std::max(highestViewSerial, viewSerial) + 1;
    viewSerial = highestViewSerial;
}

zkScopedViewSerial::zkScopedViewSerial()
    : enclosingView(renderSystemLocal.currentView), enclosingSerial(renderSystemLocal.viewSerial) {
    // The initialisers above have already saved the old view and serial, so they must stay ahead
    // of this call.
    renderSystemLocal.AdvanceViewSerial();
}

zkScopedViewSerial::~zkScopedViewSerial() {
    // The view tested is the one that was current at construction, not at this point. Only
    // viewSerial goes back; highestViewSerial stays, so after 5, 6 and back to 5 the next serial
    // is 7.
    if (enclosingView != nullptr) {
        renderSystemLocal.viewSerial = enclosingSerial;
    }
}

// Pointers are dropped without deleting what they refer to, so render worlds and render textures
// waiting to be freed have to be dealt with before this runs.
void zkRenderSystemLocal::Clear() {
    capturingScreenshot = false;
    frameSerial = 0;
    viewSerial = 0;
    highestViewSerial = 0;
    vidRestartCount = 0;
    staticAllocCount = 0;
    guiShaderTime = 0.0f;
    tileOffset[0] = tileOffset[1] = 0;
    tileSize[0] = tileSize[1] = 0;
    backEndPath = 1;
    backEndUsesVertexPrograms = false;
    backEndLightLimit = 1.0f;
    std::fill(std::begin(ambientLightDir), std::end(ambientLightDir), 0.0f);
    viewSortBias = 0.0f;
    // Swapping with an empty temporary also gives back the vector's storage, which clear() would
    // keep.
    std::vector<zkRenderWorld*>().swap(worlds);
    mainWorld = nullptr;
    mainRenderView = {};
    mainView = nullptr;
    fallbackMaterial = nullptr;
    testImageShown = nullptr;
    testVideo = nullptr;
    testVideoStart = 0.0f;
    currentView = nullptr;
    frameCounters = {};
    lockedViewCmd = {};
    identityEntity = {};
    stencilOpIncrement = stencilOpDecrement = 0;
    std::fill(std::begin(cropStack), std::end(cropStack), cropRect_t{});
    currentRenderCrop = 0;
    guiNestingDepth = 0;
    std::vector<zkRenderTexture*>().swap(pendingFreeRenderTextures);
    use2DAspectCorrection = true;
    scopeView = spiritWalk = shuttleView = false;
    currentRenderTexture = nullptr;
    std::fill(std::begin(gammaTable), std::end(gammaTable), uint16_t{0});
}

void zkRenderSystemLocal::BeginFrame(int windowWidth, int windowHeight) {
    if (!glCaps.glRunning) {
        return;
    }
    R_ChooseBackEndPath();
    R_ClearGuiBatch();
    use2DAspectCorrection = true;
    currentRenderTexture = nullptr;
    // A tile size set here stands in for the window size everywhere below, including the base
    // crop. Only the width is tested, so both must be set together.
    if (tileSize[0] != 0) {
        windowWidth = tileSize[0];
        windowHeight = tileSize[1];
    }
    glCaps.windowWidth = windowWidth;
    glCaps.windowHeight = windowHeight;
    TakeWindowLayerState();
    ClampAspectRegion(windowWidth, windowHeight);
    // Slot 0 is the whole window. It has to be in place before the CropRenderSize call below,
    // which scales by the current crop. Resetting the index also drops any crop left open by the
    // previous frame, including that screen-fraction one.
    cropStack[0] = {0, 0, windowWidth, windowHeight};
    currentRenderCrop = 0;
    if (IsScreenFraction(r_screenFraction.GetInteger())) {
        const float fraction = static_cast<float>(r_screenFraction.GetInteger());
        // The size is in virtual units because forceDimensions is false. At 50 percent this asks
        // for 320 x 240, which in a 1280 x 960 window becomes 640 x 480 pixels.
        CropRenderSize(static_cast<int>(zkRenderSystem::SCREEN_WIDTH * fraction / 100.0f),
                       static_cast<int>(zkRenderSystem::SCREEN_HEIGHT * fraction / 100.0f), false, false);
    }
    frameSerial++;
    guiNestingDepth = 0;
    guiShaderTime = static_cast<float>(eventLoop->Milliseconds()) * 0.001f;
    auto* command = R_QueueCommand<setBufferCmd_t>(RCMD_SET_BUFFER);
    command->buffer = r_frontBuffer.GetBool() ? GL_FRONT : GL_BACK;
    // The serial was raised above, so the command carries the number of the frame being opened.
    command->frameSerial = frameSerial;
}

void zkRenderSystemLocal::EndFrame(int* frontEndMsec, int* backEndMsec) {
    if (!glCaps.glRunning) {
        return;
    }
    // The last 2D drawing has to enter the list ahead of the buffer swap queued below.
    R_EmitGuiBatch();
    // Both times are read before R_PrintFrameCounters zeroes them. The frame's final list has not
    // run yet, so the back-end time comes from lists executed earlier.
    if (frontEndMsec != nullptr) {
        *frontEndMsec = frameCounters.frontEndMsec;
    }
    if (backEndMsec != nullptr) {
        *backEndMsec = backEndContext.stats.msec;
    }
    R_PrintFrameCounters();
    // Clearing both flags together means one rebuild of the ramp serves a change to either
    // setting.
    if (r_gamma.IsModified() || r_brightness.IsModified()) {
        r_gamma.ClearModified();
        r_brightness.ClearModified();
        R_BuildGammaRamp();
    }
    GL_CheckErrors();
    R_QueueCommand<renderCommandHeader_t>(RCMD_SWAP_BUFFERS);
    R_ExecuteRenderCommands();
    // Order matters from here on: queued commands hold plain pointers to render textures and live
    // in frame memory themselves, so both may be released only after the list has run.
    R_FreePendingRenderTextures();
    R_BeginFrameMemory();
    R_VertexCacheEndFrame();
    BeginDemoRecord(DC_END_FRAME, "write DC_END_FRAME\n");
}

// Virtual y runs down from the top while GL pixels run up from the bottom, so y is subtracted from
// the crop's upper edge. Edges are inclusive: with a 1280 x 960 crop, the rectangle 0, 0, 320, 240
// gives x 0 to 639 and y 480 to 959.
zkPixelRect R_ViewToCropViewport(float x, float y, float width, float height) {
    const cropRect_t& crop = CurrentCrop();
    const float wRatio = static_cast<float>(crop.width) / zkRenderSystem::SCREEN_WIDTH;
    const float hRatio = static_cast<float>(crop.height) / zkRenderSystem::SCREEN_HEIGHT;
    const int bottom = crop.y + crop.height;
    zkPixelRect rect{};
    // This edge is truncated while the other three round to the nearest pixel: 10.7 gives 10 here,
    // but 11 on the right before the 1 is taken off.
    rect.x1 = ClampedPixel(crop.x + ClampedPixel(x * wRatio));
    rect.x2 = ClampedPixel(crop.x + ClampedPixel(std::floor((x + width) * wRatio + 0.5f)) - 1);
    rect.y1 = ClampedPixel(bottom - ClampedPixel(std::floor((y + height) * hRatio + 0.5f)));
    rect.y2 = ClampedPixel(bottom - ClampedPixel(std::floor(y * hRatio + 0.5f)) - 1);
    rect.zmin = 0.0f;
    rect.zmax = 1.0f;
    return rect;
}

void zkRenderSystemLocal::CropRenderSize(int width, int height, bool makePowerOfTwo, bool forceDimensions) {
    if (!glCaps.glRunning) {
        return;
    }
    // Pending 2D drawing belongs to the old crop and has to be emitted before the stack changes.
    R_EmitGuiBatch();
    if (width < 1 || height < 1) {
        common->Error("CropRenderSize: bad sizes");
    }
    // The demo gets the size as the caller passed it, before the conversion to pixels below.
    if (zkDemoFile* demo = BeginDemoRecord(DC_CROP_RENDER, "write DC_CROP_RENDER\n")) {
        demo->WriteInt(width);
        demo->WriteInt(height);
        demo->WriteInt(makePowerOfTwo ? 1 : 0);
    }
    // Without forceDimensions the size is virtual and scaled by the current crop, so nested crops
    // multiply: inside a 640 pixel wide crop, a width of 320 gives 320 pixels even if the window
    // is 1280 wide. The 1 is added because the rectangle's edges are inclusive.
    if (!forceDimensions) {
        const zkPixelRect rect =
            R_ViewToCropViewport(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
        width = rect.x2 - rect.x1 + 1;
        height = rect.y2 - rect.y1 + 1;
    }
    // Rounding follows the scaling so that the pixel size is the power of two: 640 x 480 becomes
    // 512 x 256.
    if (makePowerOfTwo) {
        width = RoundDownToPowerOfTwo(width);
        height = RoundDownToPowerOfTwo(height);
    }
    // Halving keeps a power of two a power of two, which clamping to the window would not: 2048 in
    // a 1280 pixel window becomes 1024. Each axis is halved on its own, so the proportions can
    // change. The test against 1 ends the loop even for a window of no width.
    while (width > glCaps.windowWidth && width > 1) {
        width >>= 1;
    }
    while (height > glCaps.windowHeight && height > 1) {
        height >>= 1;
    }
    // Slot 0 is the window, so at most MAX_RENDER_CROPS - 1 crops, seven, can be open at once.
    if (currentRenderCrop == MAX_RENDER_CROPS - 1) {
        common->Error("CropRenderSize: currentRenderCrop == MAX_RENDER_CROPS");
    }
    currentRenderCrop++;
    // Every crop starts at the window's lower left corner, whatever crop encloses it; only the
    // size nests.
    cropStack[currentRenderCrop] = {0, 0, width, height};
}

void zkRenderSystemLocal::UnCrop() {
    if (!glCaps.glRunning) {
        return;
    }
    // Slot 0 is the window itself and must never be popped.
    if (currentRenderCrop < 1) {
        common->Error("zkRenderSystemLocal::UnCrop: currentRenderCrop < 1");
    }
    // Emitted while the crop being left is still current, since the batch was drawn under it.
    R_EmitGuiBatch();
    currentRenderCrop--;
    BeginDemoRecord(DC_UNCROP, "write DC_UNCROP\n");
}

void zkRenderSystemLocal::CaptureRenderToImage(const char* imageName) {
    if (!glCaps.glRunning) {
        return;
    }
    R_EmitGuiBatch();
    if (zkDemoFile* demo = BeginDemoRecord(DC_CAPTURE_RENDER, nullptr)) {
        demo->WriteHashString(imageName);
        if (r_showDemo.GetBool()) {
            common->Printf("write DC_CAPTURE_RENDER: %s\n", imageName);
        }
    }
    // This only queues the copy; the image holds the new pixels once the command list has run.
    R_CaptureRenderToImage(LoadImage(imageName));
}

void R_CaptureRenderToImage(zkImage* image) {
    if (!glCaps.glRunning) {
        return;
    }
    R_EmitGuiBatch();
    const cropRect_t& crop = CurrentCrop();
    // The rectangle is copied into the command because the crop stack may have changed by the time
    // the back end reads it.
    auto* command = R_QueueCommand<copyRenderCmd_t>(RCMD_COPY_RENDER);
    command->x = crop.x;
    command->y = crop.y;
    command->width = crop.width;
    command->height = crop.height;
    command->image = image;
    R_ClearGuiBatch();
}

void zkRenderSystemLocal::CaptureRenderToFile(const char* fileName, bool /*fixAlpha*/) {
    if (!glCaps.glRunning) {
        return;
    }
    R_EmitGuiBatch();
    // The pixels are read directly rather than through a command, so everything queued so far must
    // be drawn first. The frame then carries on with a new, empty list.
    R_ExecuteRenderCommands();
    const cropRect_t& crop = CurrentCrop();
    // GL pads every row of the read to its pack alignment (4 bytes).
    const int rowBytes = (crop.width * 3 + 3) & ~3;
    std::vector<uint8_t> rgb(static_cast<size_t>(rowBytes) * static_cast<size_t>(crop.height));
    glApi.ReadBuffer(GL_BACK);
    glApi.ReadPixels(crop.x, crop.y, crop.width, crop.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<uint8_t> rgba(static_cast<size_t>(crop.width) * static_cast<size_t>(crop.height) * 4);
    // Source rows advance by the padded size and target rows by the exact width, which drops the
    // padding. Alpha is set to 255 throughout, whatever the unused fixAlpha argument says.
    for (int y = 0; y < crop.height; y++) {
        const uint8_t* source = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
        uint8_t* target = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(crop.width) * 4;
        for (int x = 0; x < crop.width; x++) {
            target[x * 4 + 0] = source[x * 3 + 0];
            target[x * 4 + 1] = source[x * 3 + 1];
            target[x * 4 + 2] = source[x * 3 + 2];
            target[x * 4 + 3] = 255;
        }
    }
    R_WriteTGAFile(fileName, rgba.data(), crop.width, crop.height, true, "fs_savepath");
}

zkRenderTexture* zkRenderSystemLocal::CreateRenderTexture(zkImage* colour, zkImage* depth, zkImage* colour2,
                                                          zkImage* colour3) {
    auto* texture = new zkRenderTexture(colour, depth);
    // The extra colour images are optional and are attached before InitRenderTexture, so that the
    // setup covers them. Without a running GL the object is returned with that setup not done.
    if (colour2 != nullptr) {
        texture->AddRenderImage(colour2);
    }
    if (colour3 != nullptr) {
        texture->AddRenderImage(colour3);
    }
    if (glCaps.glRunning) {
        texture->InitRenderTexture();
    }
    return texture;
}

void zkRenderSystemLocal::FreeRenderTexture(zkRenderTexture* texture) {
    if (texture == nullptr) {
        return;
    }
    // With GL down, EndFrame returns early and would never reach the pending list, so the texture
    // is deleted at once.
    if (!glCaps.glRunning) {
        R_DeleteRenderTexture(texture);
        return;
    }
    // A second request for the same texture is ignored; listed twice, it would be deleted twice.
    if (std::find(pendingFreeRenderTextures.begin(), pendingFreeRenderTextures.end(), texture) !=
        pendingFreeRenderTextures.end()) {
        return;
    }
    // Both the back end and this object forget the texture now, so neither keeps a pointer to it
    // past the deletion.
    if (backEndContext.currentRenderTexture == texture) {
        backEndContext.currentRenderTexture = nullptr;
    }
    if (currentRenderTexture == texture) {
        currentRenderTexture = nullptr;
    }
    // Deletion waits for EndFrame, because commands already queued may still name this texture.
    pendingFreeRenderTextures.push_back(texture);
}

void R_FreePendingRenderTextures() {
    for (zkRenderTexture* texture : renderSystemLocal.pendingFreeRenderTextures) {
        if (texture != nullptr) {
            R_DeleteRenderTexture(texture);
        }
    }
    // Emptying the list keeps the next frame from deleting the same textures again.
    std::vector<zkRenderTexture*>().swap(renderSystemLocal.pendingFreeRenderTextures);
}

void zkRenderSystemLocal::ResizeRenderImage(zkImage* image, int width, int height) {
    if (image != nullptr) {
        image->Resize(width, height);
    }
}

void zkRenderSystemLocal::ResizeRenderTexture(zkRenderTexture* texture, int width, int height) {
    if (texture != nullptr) {
        texture->Resize(width, height);
    }
}

void zkRenderSystemLocal::SetRenderTexture(zkRenderTexture* texture, intptr_t value) {
    // Batched 2D drawing was meant for the previous target, so it goes into the list ahead of the
    // switch.
    R_EmitGuiBatch();
    auto* command = R_QueueCommand<setRenderTextureCmd_t>(RCMD_SET_RENDER_TEXTURE);
    command->texture = texture;
    command->value = value;
    // Changes as soon as the call is made, while the back end switches only when it reaches the
    // command.
    currentRenderTexture = texture;
}

void zkRenderSystemLocal::CopyRenderTexture(zkRenderTexture* src, zkRenderTexture* dst, bool copyDepth) {
    auto* command = R_QueueCommand<blitRenderTextureCmd_t>(RCMD_BLIT_RENDER_TEXTURE);
    command->src = src;
    command->dst = dst;
    command->copyDepth = copyDepth;
}

void zkRenderSystemLocal::ClearBuffers(bool clearColor, bool clearDepthStencil, float depth, float r, float g,
                                       float b) {
    auto* command = R_QueueCommand<clearBuffersCmd_t>(RCMD_CLEAR_BUFFERS);
    command->clearColor = clearColor;
    command->clearDepthStencil = clearDepthStencil;
    command->depth = depth;
    command->r = r;
    command->g = g;
    command->b = b;
    // The caller passes no alpha; a colour clear always uses 1.
    command->a = 1.0f;
}

void zkRenderSystemLocal::Set2DAspectCorrection(bool on) {
    // The batch is emitted under the setting it was drawn with. Setting the same value again does
    // not split the batch.
    if (on != use2DAspectCorrection && glCaps.glRunning) {
        R_EmitGuiBatch();
    }
    use2DAspectCorrection = on;
}

// Acts only after r_renderer was modified, and clears that flag at the end so the work is not
// repeated every frame. The value of r_renderer is not looked at: each change leads to the same
// path, and also sets r_lightDetailLevel back to 0.
void R_ChooseBackEndPath() {
    if (!r_renderer.IsModified()) {
        return;
    }
    renderSystemLocal.backEndPath = 0;
    common->Printf("using ARB2 renderSystem\n");
    renderSystemLocal.backEndUsesVertexPrograms = true;
    renderSystemLocal.backEndLightLimit = DEFAULT_BACK_END_LIGHT_LIMIT;
    r_lightDetailLevel.SetFloat(0.0f);
    r_renderer.ClearModified();
}

void R_PrintFrameCounters() {
    const frameCounters_t& c = renderSystemLocal.frameCounters;
    if (r_showDynamic.GetBool()) {
        common->Printf("callback:%i md5:%i dfrmVerts:%i dfrmTris:%i tangTris:%i guis:%i\n", c.entityDefCallbacks,
                       c.generateMd5, c.deformedVerts, c.deformedIndexes / 3, c.tangentIndexes / 3, c.guiSurfs);
    }
    if (r_showCull.GetBool()) {
        common->Printf("%i sin %i sclip  %i sout %i bin %i bout\n", c.sphereCullIn, c.sphereCullClip,
                       c.sphereCullOut, c.boxCullIn, c.boxCullOut);
    }
    if (r_showAlloc.GetBool()) {
        common->Printf("alloc:%i free:%i\n", c.alloc, c.free);
    }
    if (r_showInteractions.GetBool()) {
        common->Printf("createInteractions:%i createLightTris:%i createShadowVolumes:%i\n", c.createInteractions,
                       c.createLightTris, c.createShadowVolumes);
    }
    if (r_showDefs.GetBool()) {
        common->Printf("viewEntities:%i  shadowEntities:%i  viewLights:%i\n", c.visibleViewEntities,
                       c.shadowViewEntities, c.viewLights);
    }
    if (r_showUpdates.GetBool()) {
        common->Printf("entityUpdates:%i  entityRefs:%i  lightUpdates:%i  lightRefs:%i\n", c.entityUpdates,
                       c.entityReferences, c.lightUpdates, c.lightReferences);
    }
    if (r_showMemory.GetBool()) {
        // Frame memory may not exist yet, in which case both figures print as 0.
        const int used = frameData != nullptr ? R_FrameMemoryUsed() : 0;
        common->Printf("frameData: %i (%i)\n", used, frameData != nullptr ? frameData->memoryHighwater : 0);
    }
    if (r_showLightScale.GetBool()) {
        common->Printf("lightScale: %f\n", backEndContext.stats.frameMaxLight);
    }
    // The reset happens even when nothing was printed, so anyone who wants these numbers must read
    // them before this function runs.
    renderSystemLocal.frameCounters = {};
    backEndContext.stats = {};
}

// The list starts with a do-nothing record, so appending never has to handle an empty list. The
// previous list is only detached, not freed, which lets R_ExecuteRenderCommands go on using its
// head.
void R_ResetRenderCommands() {
    auto* head = static_cast<renderCommandHeader_t*>(R_FrameAlloc(sizeof(renderCommandHeader_t)));
    head->commandId = RCMD_NOP;
    head->next = nullptr;
    frameData->cmdHead = head;
    frameData->cmdTail = head;
}

// Links a record of the given size at the tail and leaves the command id and contents to the
// caller. The size must include the header, and R_ResetRenderCommands must have run first, since
// cmdTail is used unchecked.
void* R_AllocRenderCommand(int size) {
    auto* command = static_cast<renderCommandHeader_t*>(R_FrameAlloc(size));
    command->next = nullptr;
    frameData->cmdTail->next = command;
    frameData->cmdTail = command;
    return command;
}

// An optional hook, null by default, that sees each view just before its draw command is queued.
void (*R_QueuedViewObserver)(const frameView_t* view) = nullptr;

void R_QueueDrawView(frameView_t* view) {
    if (R_QueuedViewObserver != nullptr) {
        R_QueuedViewObserver(view);
    }
    auto* command = R_QueueCommand<drawViewCmd_t>(RCMD_DRAW_VIEW);
    command->view = view;
    // Keeps a copy of the latest draw command whose view had visible entities; a view without any
    // leaves the earlier copy in place.
    if (view->visibleEntities != nullptr) {
        renderSystemLocal.lockedViewCmd = *command;
    }
    renderSystemLocal.frameCounters.numViews++;
    if (r_showSurfaces.GetBool()) {
        common->Printf("view:%p surfs:%i\n", static_cast<void*>(view), view->numSurfaces);
    }
}

const renderCommandHeader_t* R_RenderCommandList() {
    return frameData->cmdHead;
}

// The list is taken off the frame before the back end runs it: a list the
// back end abandons with an error is not run again by the frames after it.
// Its records stay in frame memory until the frame's memory is emptied.
void R_ExecuteRenderCommands() {
    const renderCommandHeader_t* head = frameData->cmdHead;
    // A lone starting record means nothing was queued, so the back end is not called.
    if (head->commandId == RCMD_NOP && head->next == nullptr) {
        return;
    }
    R_ResetRenderCommands();
    // The list is already detached here, so with r_skipBackEnd set its commands are dropped, not
    // kept for later.
    if (!r_skipBackEnd.GetBool()) {
        RB_ExecuteBackEndCommands(head);
    }
}
