#ifndef RENDERER_SCREENSHOT_H
#define RENDERER_SCREENSHOT_H

// Screenshots of any size: the picture is rendered in window-sized tiles,
// optionally averaged over several jittered renders, and written as an
// uncompressed 24-bit TGA. Also the cube-face table of environment shots.

#include <cstddef>
#include <cstdint>

#include "baselib/math/Matrix.h"
#include "baselib/text/Str.h"
#include "renderer/TgaWriter.h"

struct renderViewParms_t;

// Larger sizes would overrun the 16-bit TGA header and the pixel rectangles.
constexpr int MAX_SCREENSHOT_SIZE = 16384;
constexpr int MAX_SCREENSHOT_BLENDS = 256;
// Automatic names stop counting here.
constexpr int LAST_SCREENSHOT_NUMBER = 99999;

struct cubeFace_t {
    const char* suffix;
    zkMat3 axis;    // rows forward, left, up
};
extern const cubeFace_t cubeFaces[6];

// Bytes of a width x height screenshot file, header included (64-bit).
size_t R_ScreenshotFileBytes(int width, int height);
// View notes go beside the game's files, every other picture into the save folder.
const char* R_ScreenshotBasePath(const char* fileName);
// Fills the header of a TGA whose RGB pixels follow it and turns them into BGR.
void R_FinishScreenshotTGA(uint8_t* file, int width, int height);
// The first name base%05i.tga after *lastNumber that no file has; stores its number.
void R_NextScreenshotName(int* lastNumber, const char* base, zkStr* fileName);
// The process-wide number of the last automatic screenshot name.
extern int screenshotCounter;
// Renders (or, without a view, lets the session redraw) width x height pixels
// in tiles of the window's size and reads them back into rgb, bottom row first.
void R_ReadPixelsInTiles(int width, int height, uint8_t* rgb, const renderViewParms_t* view);
// Renders, reads back and writes the picture (see TakeScreenshot); false,
// with a warning, when no renderer runs, the size is out of range or the
// file could not be written.
bool R_TakeScreenshot(int width, int height, const char* fileName, int blends, const renderViewParms_t* view);
// The colour of the cube map made of six size x size RGBA faces in direction dir.
void R_SampleCubeFaces(const zkVec3& dir, int size, uint8_t* const faces[6], uint8_t rgba[4]);
// Registers the screenshot, environment-shot, view-size and report commands.
void R_AddScreenshotCommands();
void R_RemoveScreenshotCommands();

#endif
