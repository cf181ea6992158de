#ifndef RENDERER_BACKEND_H
#define RENDERER_BACKEND_H

// The back end: executes the frame's command list and keeps a cache of the
// GL state so that every state change that is already in effect costs no GL
// call. All back-end code changes blending, depth, colour writes, polygon
// mode, alpha test, culling, the active texture unit and the texture
// environment through the helpers below.

#include <cstdint>

#include "renderer/PixelRect.h"
#include "renderer/RenderCommands.h"

struct visibleEntity_t;
struct visibleLight_t;

// The state word. 0 (RSB_DEFAULT): blend one/zero, depth writes on, every
// colour channel written, filled polygons, depth test less-or-equal, no alpha test.
enum renderStateBits_t : int {
    RSB_DEFAULT = 0,
    RSB_SRC_ONE = 0x0,
    RSB_SRC_ZERO = 0x1,
    RSB_SRC_DST_COLOR = 0x3,
    RSB_SRC_INV_DST_COLOR = 0x4,
    RSB_SRC_SRC_ALPHA = 0x5,
    RSB_SRC_INV_SRC_ALPHA = 0x6,
    RSB_SRC_DST_ALPHA = 0x7,
    RSB_SRC_INV_DST_ALPHA = 0x8,
    RSB_SRC_ALPHA_SATURATE = 0x9,
    RSB_SRC_SRC_COLOR = 0xA,
    RSB_SRC_INV_SRC_COLOR = 0xB,
    RSB_SRC_MASK = 0xF,
    RSB_DST_ZERO = 0x00,
    RSB_DST_ONE = 0x20,
    RSB_DST_SRC_COLOR = 0x30,
    RSB_DST_INV_SRC_COLOR = 0x40,
    RSB_DST_SRC_ALPHA = 0x50,
    RSB_DST_INV_SRC_ALPHA = 0x60,
    RSB_DST_DST_ALPHA = 0x70,
    RSB_DST_INV_DST_ALPHA = 0x80,
    RSB_DST_MASK = 0xF0,
    RSB_NO_DEPTH_WRITE = 0x100,    // depth writes off
    RSB_NO_RED = 0x200,            // red channel not written
    RSB_NO_GREEN = 0x400,
    RSB_NO_BLUE = 0x800,
    RSB_NO_ALPHA = 0x1000,
    RSB_NO_COLOR = 0x1E00,         // the four channel bits together
    RSB_WIREFRAME = 0x2000,        // polygons drawn as lines
    RSB_DEPTH_ALWAYS = 0x10000,    // depth test always passes
    RSB_DEPTH_EQUAL = 0x20000,     // passes on equal depth; wins over RSB_DEPTH_ALWAYS
    RSB_DEPTH_LEQUAL = 0,
    RSB_ALPHA_EQ_ONE = 0x10000000,
    RSB_ALPHA_LT_HALF = 0x20000000,
    RSB_ALPHA_GE_HALF = 0x40000000,
    RSB_ALPHA_MASK = 0x70000000,
};

enum cullMode_t {
    CULLMODE_FRONT_SIDED,    // the material default
    CULLMODE_BACK_SIDED,     // "backSided"
    CULLMODE_TWO_SIDED       // "twoSided": no culling
};

// Entries of the texture-unit cache: one per unit the capability record
// reports, so no unit's state lives outside the cache.
constexpr int MAX_TEXTURE_UNIT_CACHE = 16;

// The stencil reference of pixels no shadow volume has marked.
constexpr int STENCIL_UNSHADOWED = 128;

struct textureUnitState_t {
    int current2DMap;      // GL texture names, -1 = unknown
    int current3DMap;
    int currentCubeMap;
    int texEnv;
    int textureType;
};

struct glStateCache_t {
    textureUnitState_t units[MAX_TEXTURE_UNIT_CACHE];
    int currentTexUnit;
    int faceCulling;       // cullMode_t; -1 forces the next request through
    int stateBits;
    bool forceState;       // the next GL_State issues every group
};

// The back end's draw counters, by their place in backEndStats_t; the
// places between the named ones are counters no drawing path changes.
enum backEndCounter_t : int {
    BC_DRAW_SURFACES = 0,
    BC_DRAWS = 5,
    BC_INDEXES,
    BC_VERTEXES,
    BC_SHARED_INDEXES,   // indexes of a surface that shares its source surface's
    BC_SHARED_VERTEXES,  // vertexes of a surface that shares its source surface's
    BC_SHADOW_DRAWS,
    BC_SHADOW_INDEXES,
    BC_SHADOW_VERTEXES,
    BC_BUFFER_INDEXES,  // indexes drawn from index buffers
    NUM_BACK_END_COUNTERS = 15
};

struct backEndStats_t {
    int counters[NUM_BACK_END_COUNTERS];
    float frameMaxLight;
    int msec;
};

class zkRenderTexture;

// Pixels the next swap reads from the buffer it is about to show. Reading
// the front buffer after the swap gives whatever the driver left there
// (black on Mesa), so screenshots ask the swap itself.
struct pendingReadback_t {
    uint8_t* pixels;    // rows padded to four bytes, bottom row first; null when nothing is asked
    int width;
    int height;
};

struct backEndContext_t {
    int frameSerial;
    const frameView_t* view;
    backEndStats_t stats;
    zkRenderTexture* currentRenderTexture;
    const visibleEntity_t* activeEntity;
    zkPixelRect activeScissor;
    const visibleLight_t* currentLight;
    int depthFuncBits;
    float lightStageTexMatrix[16];
    float lightColor[4];
    float lightScale;
    float overBrightFactor;
    bool screenCopyValid;
    glStateCache_t glStateCache;
    int copyFrameBufferCount;
    pendingReadback_t readback;
};

extern backEndContext_t backEndContext;

void RB_ExecuteBackEndCommands(const renderCommandHeader_t* list);
void GL_State(int stateBits);
void GL_SetCullMode(int cullMode);
void GL_SelectTexture(int unit);
void GL_TexEnv(int env);
void R_SetDefaultGLState();
void RB_Begin2D();
// The same 2D set-up for tools that draw into the window outside a frame.
void RB_Set2DState();
void GL_CheckErrors();
void RB_GLLogComment(const char* format, ...);
void R_BindDefaultFramebuffer();
// Answers a pending read-back from the buffer (GL_BACK or GL_FRONT) and clears it.
void RB_ReadPendingPixels(unsigned int buffer);
// What the stencil buffer is cleared to: its top bit, so shadow volumes can
// step below and above it (8 bits assumed when the context reports none).
int RB_StencilClearValue();

#endif
