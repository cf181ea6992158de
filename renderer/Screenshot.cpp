// Tiled screenshots, environment shots and the ambient-map generator.

#include "renderer/Screenshot.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/console/Console.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "engine/session/Session.h"
#include "renderer/BackEnd.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderToolCommands.h"
#include "renderer/RenderWorld.h"
#include "renderer/TgaWriter.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/ImageFiles.h"
#include "sys/PlatformCVars.h"

// Number of the last automatic screenshot name. R_NextScreenshotName starts its search one above
// it and writes back the number it settles on, so later shots don't probe the earlier names again.
// From zero, the first name tried ends in 00001.
int screenshotCounter = 0;

// Row 0 of each matrix is the direction the face looks in; rows 1 and 2 point towards its u = 0
// and v = 0 edges. The order is fixed: R_SampleCubeFaces picks an index by axis (+x, -x, +y, -y,
// +z, -z) and reads the pixels through the same matrix, so shots and lookups agree only while both
// use this table.
const cubeFace_t cubeFaces[6] = {
    {CUBE_NATIVE_SUFFIXES[0], zkMat3(zkVec3(1, 0, 0), zkVec3(0, 0, 1), zkVec3(0, 1, 0))},
    {CUBE_NATIVE_SUFFIXES[1], zkMat3(zkVec3(-1, 0, 0), zkVec3(0, 0, -1), zkVec3(0, 1, 0))},
    {CUBE_NATIVE_SUFFIXES[2], zkMat3(zkVec3(0, 1, 0), zkVec3(-1, 0, 0), zkVec3(0, 0, -1))},
    {CUBE_NATIVE_SUFFIXES[3], zkMat3(zkVec3(0, -1, 0), zkVec3(-1, 0, 0), zkVec3(0, 0, 1))},
    {CUBE_NATIVE_SUFFIXES[4], zkMat3(zkVec3(0, 0, 1), zkVec3(-1, 0, 0), zkVec3(0, 1, 0))},
    {CUBE_NATIVE_SUFFIXES[5], zkMat3(zkVec3(0, 0, -1), zkVec3(1, 0, 0), zkVec3(0, 1, 0))},
};

namespace {

constexpr uint8_t TGA_RGB_BITS = 24;
// glReadPixels pads every row to this many bytes.
constexpr int READ_ROW_ALIGNMENT = 4;
constexpr int DEFAULT_ENVSHOT_SIZE = 256;
constexpr int DEFAULT_AMBIENT_SIZE = 32;
constexpr int AMBIENT_SAMPLES = 1000;
// Both thresholds are cosines, compared with the dot product of two unit vectors. 0.25 accepts
// directions up to about 75 degrees from the pixel's own, giving a broad blur, while 0.95 accepts
// only about 18 degrees, giving a tight one.
constexpr float AMBIENT_THRESHOLD = 0.25f;
constexpr float SPECULAR_THRESHOLD = 0.95f;
constexpr int SCREEN_FRACTION_STEP = 10;
constexpr int FULL_SCREEN_FRACTION = 100;

// Bounds both sides before any buffer is sized from them. Text that converts to zero or a negative
// number is refused here too.
bool ValidScreenshotSize(int width, int height) {
    return width >= 1 && width <= MAX_SCREENSHOT_SIZE && height >= 1 && height <= MAX_SCREENSHOT_SIZE;
}

// Copies one tile's rows (padded to READ_ROW_ALIGNMENT) into the picture.
void CopyTile(const uint8_t* tile, int w, int h, uint8_t* rgb, int width, int x0, int y0) {
    // The source rows are padded but the picture's rows are packed, so the two strides differ. A
    // tile 5 pixels wide has 15 bytes per row and a padded stride of 16; only the 15 are copied.
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    const size_t padded = (rowBytes + READ_ROW_ALIGNMENT - 1) & ~static_cast<size_t>(READ_ROW_ALIGNMENT - 1);
    for (int row = 0; row < h; row++) {
        std::memcpy(rgb + ((static_cast<size_t>(y0) + row) * width + x0) * 3, tile + row * padded, rowBytes);
    }
}

// Draws one window-sized frame. An explicit view is rendered straight through the main world, and
// without a world the frame is begun and ended empty. A null view redraws whatever the session
// currently shows, or nothing if there is no session.
void RenderTile(const renderViewParms_t* view, int w0, int h0) {
    if (view != nullptr) {
        renderSystemLocal.BeginFrame(w0, h0);
        if (renderSystemLocal.mainWorld != nullptr) {
            renderSystemLocal.mainWorld->RenderScene(view);
        }
        renderSystemLocal.EndFrame(nullptr, nullptr);
    } else if (session != nullptr) {
        session->UpdateScreen(false);
    }
}

void Screenshot_f(const zkCmdArgs& args) {
    int width = glCaps.windowWidth;
    int height = glCaps.windowHeight;
    int blends = 1;
    zkStr name;
    // Argc counts the command name itself, so 1 means no arguments. With a file name alone the
    // shot keeps the window size; with a width and height the name is always generated.
    switch (args.Argc()) {
        case 1:
            R_NextScreenshotName(&screenshotCounter, "screenshots/shot", &name);
            break;
        case 2:
            name = args.Argv(1);
            break;
        case 3:
        case 4:
            width = zkStr::ToInt(args.Argv(1));
            height = zkStr::ToInt(args.Argv(2));
            if (args.Argc() == 4) {
                blends = std::clamp(zkStr::ToInt(args.Argv(3)), 1, MAX_SCREENSHOT_BLENDS);
            }
            R_NextScreenshotName(&screenshotCounter, "screenshots/shot", &name);
            break;
        default:
            common->Printf(
                "usage: screenshot\n       screenshot <filename>\n       screenshot <width> <height>\n       "
                "screenshot <width> <height> <blends>\n");
            return;
    }
    // The console has to go before the capture, because a shot without a view redraws the
    // session's screen.
    if (console != nullptr) {
        console->Close();
    }
    if (R_TakeScreenshot(width, height, name.c_str(), blends, nullptr)) {
        common->Printf("Wrote %s\n", name.c_str());
    }
}

void EnvShot_f(const zkCmdArgs& args) {
    if (args.Argc() < 2 || args.Argc() > 4) {
        common->Printf("USAGE: envshot <basename> [size] [blends]\n");
        return;
    }
    // The size isn't checked here: R_TakeScreenshot refuses a bad one on the first face, which
    // ends the loop. The blend count is clamped instead of refused.
    const int size = args.Argc() > 2 ? zkStr::ToInt(args.Argv(2)) : DEFAULT_ENVSHOT_SIZE;
    const int blends = args.Argc() > 3 ? std::clamp(zkStr::ToInt(args.Argv(3)), 1, MAX_SCREENSHOT_BLENDS) : 1;
    if (renderSystemLocal.mainView == nullptr) {
        common->Printf("No primary view.\n");
        return;
    }
    // Work on a copy, so the position and other settings of the last main view are kept while the
    // rectangle, field of view and axis are replaced without disturbing the renderer's own record.
    renderViewParms_t view = renderSystemLocal.mainRenderView;
    view.x = 0;
    view.y = 0;
    view.width = glCaps.windowWidth;
    view.height = glCaps.windowHeight;
    // Ninety degrees both ways makes each face cover exactly one side of a cube, so the six
    // pictures meet at their edges without gaps or overlap.
    view.fov_horizontal = 90.0f;
    view.fov_y = 90.0f;
    char name[MAX_OSPATH];
    for (const cubeFace_t& face : cubeFaces) {
        view.viewAxis = face.axis;
        // AmbientMap_f builds its input names with the same pattern, so an envshot's base name can
        // be passed straight to makeAmbientMap.
        std::snprintf(name, sizeof(name), "env/%s%s", args.Argv(1), face.suffix);
        // The first failure ends the command. Faces already written stay on disk.
        if (!R_TakeScreenshot(size, size, name, blends, &view)) {
            return;
        }
    }
    common->Printf("Wrote %s, etc\n", name);
}

// One output map: every pixel averages the cube map over a cone of directions.
void WriteAmbientFaces(const char* baseName, const char* format, float threshold, int size,
                       uint8_t* const faces[6], int faceSize, std::minstd_rand& random) {
    std::uniform_int_distribution<int> draw(0, 0x7fff);
    // One RGBA buffer serves all six faces; every pixel is overwritten before each write.
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
    for (int f = 0; f < 6; f++) {
        const zkMat3& axis = cubeFaces[f].axis;
        for (int y = 0; y < size; y++) {
            for (int x = 0; x < size; x++) {
                // Maps the pixel grid onto the face from edge to edge. With size 32, x = 0 gives
                // +1 along axis[1] and x = 31 gives -1. The divisor is size - 1, so the caller
                // must pass at least 2.
                zkVec3 dir = axis[0] + axis[1] * (1.0f - 2.0f * x / (size - 1)) +
                             axis[2] * (1.0f - 2.0f * y / (size - 1));
                dir.Normalize();
                int sum[3] = {0, 0, 0};
                // The count rises only for accepted samples, so each pixel averages exactly
                // AMBIENT_SAMPLES lookups however many draws are rejected. The narrow cone is much
                // slower: at 0.95 only about one direction in forty passes, against three in eight
                // at 0.25.
                for (int accepted = 0; accepted < AMBIENT_SAMPLES;) {
                    zkVec3 test(draw(random) * 2.0f / 32767.0f - 1.0f, draw(random) * 2.0f / 32767.0f - 1.0f,
                                draw(random) * 2.0f / 32767.0f - 1.0f);
                    // Points outside the unit sphere are thrown away, since normalizing the whole
                    // cube would favour its corners. A zero vector can't occur: a component would
                    // need a draw of 16383.5, and draws are integers.
                    if (test.Length() > 1.0f) {
                        continue;
                    }
                    test.Normalize();
                    if (test * dir > threshold) {
                        uint8_t rgba[4];
                        R_SampleCubeFaces(test, faceSize, faces, rgba);
                        sum[0] += rgba[0];
                        sum[1] += rgba[1];
                        sum[2] += rgba[2];
                        accepted++;
                    }
                }
                uint8_t* pixel = &out[(static_cast<size_t>(y) * size + x) * 4];
                // The sums fit easily in an int: 1000 samples of 255 make 255000. The division
                // rounds down.
                pixel[0] = static_cast<uint8_t>(sum[0] / AMBIENT_SAMPLES);
                pixel[1] = static_cast<uint8_t>(sum[1] / AMBIENT_SAMPLES);
                pixel[2] = static_cast<uint8_t>(sum[2] / AMBIENT_SAMPLES);
                pixel[3] = 255;
            }
        }
        char name[MAX_OSPATH];
        std::snprintf(name, sizeof(name), format, baseName, cubeFaces[f].suffix);
        common->Printf("writing %s\n", name);
        R_WriteTGAFile(name, out.data(), size, size, false, "fs_savepath");
    }
}

void AmbientMap_f(const zkCmdArgs& args) {
    if (args.Argc() != 2 && args.Argc() != 3) {
        common->Printf("USAGE: ambientshot <basename> [size]\n");
        return;
    }
    const int size = args.Argc() == 3 ? zkStr::ToInt(args.Argv(2)) : DEFAULT_AMBIENT_SIZE;
    // One pixel has no direction between its edges; huge sizes overrun the writer.
    if (size < 2 || size > MAX_SCREENSHOT_SIZE) {
        common->Printf("makeAmbientMap: size must be 2 to %d\n", MAX_SCREENSHOT_SIZE);
        return;
    }
    // Starts as null pointers so that the cleanup loop can run after a partial load and free just
    // the faces that arrived.
    uint8_t* faces[6] = {};
    int faceSize = 0;
    bool loaded = true;
    for (int f = 0; f < 6 && loaded; f++) {
        char name[MAX_OSPATH];
        std::snprintf(name, sizeof(name), "env/%s%s", args.Argv(1), cubeFaces[f].suffix);
        common->Printf("loading %s\n", name);
        int width = 0;
        int height = 0;
        R_LoadImageFile(name, &faces[f], &width, &height, nullptr);
        // The sampler indexes every face with the first face's size.
        if (faces[f] == nullptr || width != height || (f > 0 && width != faceSize)) {
            loaded = false;
        }
        faceSize = width;
    }
    if (!loaded) {
        common->Printf("failed.\n");
    } else {
        // The default seed is fixed, so running the command again with the same build and input
        // repeats the same samples. Both maps draw from this one generator, so the second
        // continues where the first stopped.
        std::minstd_rand random;
        WriteAmbientFaces(args.Argv(1), "env/%s_amb%s", AMBIENT_THRESHOLD, size, faces, faceSize, random);
        WriteAmbientFaces(args.Argv(1), "env/%s_spec%s", SPECULAR_THRESHOLD, size, faces, faceSize, random);
    }
    // Runs on success and on failure alike, as this command owns the loaded face images.
    for (uint8_t* face : faces) {
        if (face != nullptr) {
            R_StaticFree(face);
        }
    }
}

void SizeUp_f(const zkCmdArgs&) {
    r_screenFraction.SetInteger(std::min(r_screenFraction.GetInteger() + SCREEN_FRACTION_STEP, FULL_SCREEN_FRACTION));
}

// Never goes below one step: 25 becomes 15, while 15 becomes 10 instead of 5. A value already
// under 10 is raised to 10.
void SizeDown_f(const zkCmdArgs&) {
    const int value = r_screenFraction.GetInteger();
    r_screenFraction.SetInteger(value >= 2 * SCREEN_FRACTION_STEP ? value - SCREEN_FRACTION_STEP
                                                                  : SCREEN_FRACTION_STEP);
}

// Fullscreen takes precedence, so the borderless setting is reported only when fullscreen is off.
const char* ModeText() {
    if (r_fullscreen.GetBool()) {
        return "fullscreen";
    }
    return r_borderless.GetBool() ? "borderless" : "windowed";
}

void GfxInfo_f(const zkCmdArgs&) {
    // Driver strings may be null, and passing null to %s is undefined, so they print as empty
    // text.
    auto text = [](const char* s) { return s != nullptr ? s : ""; };
    common->Printf("\nGL_VENDOR: %s\n", text(glCaps.vendorText));
    common->Printf("GL_RENDERER: %s\n", text(glCaps.rendererText));
    common->Printf("GL_VERSION: %s\n", text(glCaps.versionText));
    common->Printf("GL_EXTENSIONS: %s\n", text(glCaps.extensionText));
    if (glCaps.platformExtensionText != nullptr) {
        common->Printf("WGL_EXTENSIONS: %s\n", glCaps.platformExtensionText);
    }
    common->Printf("GL_MAX_TEXTURE_SIZE: %d\n", glCaps.textureSizeLimit);
    common->Printf("GL_MAX_TEXTURE_UNITS_ARB: %d\n", glCaps.textureUnits);
    common->Printf("GL_MAX_TEXTURE_COORDS_ARB: %d\n", glCaps.textureCoordUnits);
    common->Printf("GL_MAX_TEXTURE_IMAGE_UNITS_ARB: %d\n", glCaps.textureImageUnits);
    common->Printf("\nPIXELFORMAT: color(%d-bits) Z(%d-bit) stencil(%d-bits)\n", glCaps.colourBitCount,
                   glCaps.depthBitCount, glCaps.stencilBitCount);
    common->Printf("MODE: %d, %d x %d %s", r_mode.GetInteger(), glCaps.windowWidth, glCaps.windowHeight, ModeText());
    if (r_fullscreen.GetBool()) {
        common->Printf(" policy=%s", r_fullscreenDesktop.GetBool() ? "desktop" : "exclusive");
    }
    common->Printf(" hz:");
    // A refresh rate of zero means it isn't known, and is shown as N/A.
    if (glCaps.refreshRate != 0) {
        common->Printf("%d\n", glCaps.refreshRate);
    } else {
        common->Printf("N/A\n");
    }
    common->Printf("CPU: %s\n", sys_cpustring.GetString());
    if (glCaps.arb2Available) {
        common->Printf("ARB2 path ENABLED%s\n", renderSystemLocal.backEndPath == 0 ? " (ACTIVE)" : "");
    } else {
        common->Printf("ARB2 path disabled\n");
    }
    common->Printf("-------\n");
    common->Printf(r_finish.GetBool() ? "Forcing glFinish\n" : "glFinish not forced\n");
    // The window layer always offers a swap interval.
    if (r_swapInterval.GetInteger() != 0) {
        common->Printf("Forcing swapInterval %i\n", r_swapInterval.GetInteger());
    } else {
        common->Printf("swapInterval not forced\n");
    }
    if (glCaps.hasTwoSidedStencil || glCaps.hasAtiSeparateStencil) {
        common->Printf(r_useTwoSidedStencil.GetBool() ? "Using two sided stencil\n"
                                                      : "Two sided stencil available but disabled\n");
    } else {
        common->Printf("Two sided stencil not available\n");
    }
    common->Printf(vertexCache.UsesVideoMemory() ? "Vertex cache is fast\n" : "Vertex cache is SLOW\n");
}

// Must list the same names that R_AddScreenshotCommands registers; a command missing here would
// stay registered after R_RemoveScreenshotCommands.
const char* const SCREENSHOT_COMMANDS[] = {"sizeUp", "sizeDown", "screenshot", "envshot", "makeAmbientMap", "gfxInfo"};

}  // namespace

// Picks the cvar naming the root directory to write under. A plain substring test on the whole
// path decides, so "viewnote" in a directory name counts as well.
const char* R_ScreenshotBasePath(const char* fileName) {
    return std::strstr(fileName, "viewnote") != nullptr ? "fs_cdpath" : "fs_savepath";
}

// Size of header plus packed 24-bit pixels. The factors are widened before multiplying, so a large
// picture doesn't overflow int.
size_t R_ScreenshotFileBytes(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 3 + TGA_HEADER_BYTES;
}

// Completes a file in place: the caller has already put RGB pixels after the space left for the
// header. Call it once per buffer, since a second pass would swap red and blue back.
void R_FinishScreenshotTGA(uint8_t* file, int width, int height) {
    std::memset(file, 0, TGA_HEADER_BYTES);
    file[2] = TGA_TRUE_COLOUR;
    // Dimensions are stored as 16 bits, low byte first: a width of 1280 (0x500) becomes 0 then 5.
    // Each side must therefore stay below 65536.
    file[12] = static_cast<uint8_t>(width & 0xff);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height & 0xff);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = TGA_RGB_BITS;
    uint8_t* pixels = file + TGA_HEADER_BYTES;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    // TGA stores blue first while the pixels arrive as RGB, so the outer bytes of each triple
    // change places. Rows need no flipping, because the zeroed descriptor byte means bottom-up,
    // which is also OpenGL's row order.
    for (size_t i = 0; i < bytes; i += 3) {
        std::swap(pixels[i], pixels[i + 2]);
    }
}

void R_NextScreenshotName(int* lastNumber, const char* base, zkStr* fileName) {
    const bool restrict = fs_restrict.GetBool();
    // Lifted while the search runs and put back below. The loop leaves only by break, so the
    // restore is always reached.
    fs_restrict.SetBool(false);
    int n = *lastNumber + 1;
    char name[MAX_OSPATH];
    for (;; n++) {
        // The five digits are printed one by one, so 42 becomes 00042.
        const int number = std::min(n, LAST_SCREENSHOT_NUMBER);
        std::snprintf(name, sizeof(name), "%s%i%i%i%i%i.tga", base, number / 10000, number / 1000 % 10,
                      number / 100 % 10, number / 10 % 10, number % 10);
        // Once the last number is reached the search stops without looking for a file. That name
        // is then returned every time, and later shots reuse it.
        if (n >= LAST_SCREENSHOT_NUMBER) {
            n = LAST_SCREENSHOT_NUMBER;
            break;
        }
        // A result below 1 counts as free, so an empty file's name can be taken as well as a
        // missing one's.
        if (fileSystem->ReadFile(name, nullptr) < 1) {
            break;
        }
    }
    *fileName = name;
    *lastNumber = n;
    fs_restrict.SetBool(restrict);
}

// Builds a picture of any size from window-sized frames, column by column. rgb must hold width *
// height * 3 bytes and receives packed rows. The scene is redrawn for every tile, so large shots
// cost one full frame per tile.
void R_ReadPixelsInTiles(int width, int height, uint8_t* rgb, const renderViewParms_t* view) {
    const int w0 = glCaps.windowWidth;
    const int h0 = glCaps.windowHeight;
    // Three spare pixels per row leave room for the row padding. At a width of 1366, a row is 4098
    // bytes padded to 4100, and the buffer allows 4107.
    std::vector<uint8_t> tile((static_cast<size_t>(w0) + 3) * static_cast<size_t>(h0) * 3);
    renderSystemLocal.tileSize[0] = width;
    renderSystemLocal.tileSize[1] = height;
    r_useScissor.SetBool(false);
    for (int x0 = 0; x0 < width; x0 += w0) {
        for (int y0 = 0; y0 < height; y0 += h0) {
            // Negative offsets slide the full picture so that the wanted part falls inside the
            // window. For 2000 pixels across an 800-pixel window, the offsets are 0, -800 and
            // -1600, and the last tile is clipped to 400.
            renderSystemLocal.tileOffset[0] = -x0;
            renderSystemLocal.tileOffset[1] = -y0;
            const int w = std::min(w0, width - x0);
            const int h = std::min(h0, height - y0);
            // Must be set before the frame is drawn, so the request is already pending if the
            // redraw swaps buffers. The explicit read after it covers a redraw that didn't swap.
            backEndContext.readback = {tile.data(), w, h};
            RenderTile(view, w0, h0);
            // A redraw that swapped nothing leaves its picture in the back buffer.
            RB_ReadPendingPixels(GL_BACK);
            CopyTile(tile.data(), w, h, rgb, width, x0, y0);
        }
    }
    r_useScissor.SetBool(true);
    // Zero offset and size put ordinary, untiled rendering back.
    renderSystemLocal.tileOffset[0] = renderSystemLocal.tileOffset[1] = 0;
    renderSystemLocal.tileSize[0] = renderSystemLocal.tileSize[1] = 0;
    glCaps.windowWidth = w0;
    glCaps.windowHeight = h0;
}

// Nearest-pixel lookup without filtering. dir needn't be unit length, because the division by f
// cancels its scale, but it must not be zero. The faces must be square RGBA images of the given
// size, in cubeFaces order.
void R_SampleCubeFaces(const zkVec3& dir, int size, uint8_t* const faces[6], uint8_t rgba[4]) {
    const float ax = std::fabs(dir.x);
    const float ay = std::fabs(dir.y);
    const float az = std::fabs(dir.z);
    int face;
    // The axis with the largest magnitude chooses the face. Ties go to the earlier test, so (1, 1,
    // 0) lands on face 0.
    if (dir.x >= ay && dir.x >= az) {
        face = 0;
    } else if (-dir.x >= ay && -dir.x >= az) {
        face = 1;
    } else if (dir.y >= ax && dir.y >= az) {
        face = 2;
    } else if (-dir.y >= ax && -dir.y >= az) {
        face = 3;
    } else if (dir.z >= ax && dir.z >= ay) {
        face = 4;
    } else {
        face = 5;
    }
    const zkMat3& axis = cubeFaces[face].axis;
    const float f = dir * axis[0];
    // Dividing by f projects the direction onto the face plane, from -1 to 1. For (1, 0, 0.5) and
    // size 32, u is (1 - 0.5) * 16 = 8 and v is 16. The clamp matters at the far edge, where the
    // formula yields size itself.
    const int u = std::clamp(static_cast<int>((1.0f - (dir * axis[1]) / f) * size * 0.5f), 0, size - 1);
    const int v = std::clamp(static_cast<int>((1.0f - (dir * axis[2]) / f) * size * 0.5f), 0, size - 1);
    std::memcpy(rgba, faces[face] + (static_cast<size_t>(u) + static_cast<size_t>(size) * v) * 4, 4);
}

// Shared by the console commands and the render system's method. Returns true only when the whole
// file was written. Both refusals come before any state is changed, so they have nothing to undo.
bool R_TakeScreenshot(int width, int height, const char* fileName, int blends, const renderViewParms_t* view) {
    if (!glCaps.glRunning) {
        common->Warning("no renderer is running: no screenshot taken");
        return false;
    }
    if (!ValidScreenshotSize(width, height)) {
        common->Warning("screenshot size %i x %i is outside 1 .. %i", width, height, MAX_SCREENSHOT_SIZE);
        return false;
    }
    // Stays set through rendering and writing, and is cleared on the way out.
    renderSystemLocal.capturingScreenshot = true;
    std::vector<uint8_t> file(R_ScreenshotFileBytes(width, height), 0);
    uint8_t* pixels = file.data() + TGA_HEADER_BYTES;
    const size_t pixelBytes = file.size() - TGA_HEADER_BYTES;
    if (blends > 1) {
        // 32-bit sums: 16 bits overflow past 257 blends of white.
        std::vector<uint32_t> sums(pixelBytes, 0);
        // Jitter varies the passes, so averaging them smooths edges; identical frames would
        // average to the same picture.
        r_jitter.SetBool(true);
        for (int i = 0; i < blends; i++) {
            R_ReadPixelsInTiles(width, height, pixels, view);
            for (size_t j = 0; j < pixelBytes; j++) {
                sums[j] += pixels[j];
            }
        }
        for (size_t j = 0; j < pixelBytes; j++) {
            // Integer division drops the remainder: 10, 11 and 11 over three blends give 10.
            pixels[j] = static_cast<uint8_t>(sums[j] / static_cast<uint32_t>(blends));
        }
        r_jitter.SetBool(false);
    } else {
        R_ReadPixelsInTiles(width, height, pixels, view);
    }
    R_FinishScreenshotTGA(file.data(), width, height);
    const int written =
        fileSystem->WriteFile(fileName, file.data(), static_cast<int>(file.size()), R_ScreenshotBasePath(fileName));
    renderSystemLocal.capturingScreenshot = false;
    return written == static_cast<int>(file.size());
}

// view must be null or point to a renderViewParms_t, since the cast can't check it. The result is
// dropped, so callers don't learn of a failure from here.
void zkRenderSystemLocal::TakeScreenshot(int width, int height, const char* fileName, int blends, void* view) {
    R_TakeScreenshot(width, height, fileName, blends, static_cast<const renderViewParms_t*>(view));
}

// Each name added here also needs an entry in SCREENSHOT_COMMANDS, which drives the removal.
void R_AddScreenshotCommands() {
    cmdSystem->AddCommand("sizeUp", SizeUp_f, CMD_FL_RENDERER, "makes the rendered view larger");
    cmdSystem->AddCommand("sizeDown", SizeDown_f, CMD_FL_RENDERER, "makes the rendered view smaller");
    cmdSystem->AddCommand("screenshot", Screenshot_f, CMD_FL_RENDERER, "takes a screenshot");
    cmdSystem->AddCommand("envshot", EnvShot_f, CMD_FL_RENDERER, "takes an environment shot");
    cmdSystem->AddCommand("makeAmbientMap", AmbientMap_f, CMD_FL_RENDERER | CMD_FL_CHEAT, "makes an ambient map");
    cmdSystem->AddCommand("gfxInfo", GfxInfo_f, CMD_FL_RENDERER, "show graphics info");
}

void R_RemoveScreenshotCommands() {
    for (const char* name : SCREENSHOT_COMMANDS) {
        cmdSystem->RemoveCommand(name);
    }
}
