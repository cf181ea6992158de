#ifndef RENDERER_GLCAPS_H
#define RENDERER_GLCAPS_H

// The GL capability record every renderer part consults, the video mode
// table and the start-up steps that fill them.

#include <cstdint>

struct glCaps_t {
    const char* rendererText;
    const char* vendorText;
    const char* versionText;
    const char* extensionText;             // every capability test searches it
    const char* platformExtensionText;     // the window system's extensions, may be null
    float versionNumber;
    int textureSizeLimit;
    int textureUnits;                      // 16 with GL_ARB_multitexture
    int textureCoordUnits;
    int textureImageUnits;
    float maxAnisotropy;
    int colourBitCount;
    int depthBitCount;
    int stencilBitCount;
    int alphaBitCount;
    bool hasMultitexture;
    bool hasAnisotropy;
    bool hasLodBias;
    bool hasEnvAdd;
    bool hasEnvCombine;
    bool hasRegisterCombiners;
    bool hasCubeMaps;
    bool hasEnvDot3;
    bool has3DTextures;
    bool hasSharedPalette;
    bool hasCompressedTextures;
    bool hasVertexBuffers;
    bool hasVertexPrograms;
    bool hasFragmentPrograms;
    bool hasTwoSidedStencil;
    bool hasNonPowerOfTwo;
    bool hasDepthBounds;
    bool hasGLSL;
    bool hasAtiFragmentShader;
    bool hasAtiSeparateStencil;
    bool hasMultisample;                   // GL_ARB_multisample or OpenGL 1.3
    int windowWidth, windowHeight;
    struct {
        int x, y, width, height;
    } aspectRegion;                        // full-screen 2D region, from the window layer
    int refreshRate;
    bool fullScreen;
    bool arb2Available;
    bool glRunning;
    // Counts the contexts made: a GL object made in an earlier one died with it and is never deleted in this one.
    int contextSerial;
    // Read by the image layer's framebuffer objects (from GLEW).
    bool hasFramebufferObjects;
    bool hasGL30;
    bool hasGL32;
    bool hasMultisampleTextures;
    bool hasFramebufferBlit;
    // Units the fixed-function pipeline offers (GL_MAX_TEXTURE_UNITS): the
    // default state must not touch texture environments above them.
    int fixedFunctionTextureUnits;
};

extern glCaps_t glCaps;

// The unit count reported with GL_ARB_multitexture.
constexpr int MAX_REPORTED_TEXTURE_UNITS = 16;

struct vidMode_t {
    const char* description;
    int width;
    int height;
};
constexpr int NUM_VIDEO_MODES = 11;
extern const vidMode_t videoModes[NUM_VIDEO_MODES];

constexpr int MODE_CUSTOM = -1;
constexpr int MODE_DESKTOP = -2;

// The full-screen size for the current mode cvars (and corrects r_mode).
void R_GetModeInfo(int& width, int& height);
// The windowed size, clamped and written back.
void R_GetWindowedSize(int& width, int& height);
void R_SanitizeModeCvars();
void R_DetectGLExtensions();
// Everything R_InitOpenGL does once the window and context exist: strings,
// framebuffer bits, extensions, programs, vertex cache, back-end path,
// frame memory and gamma. Reads the driver through the GL table only.
void R_InitGLCapsFromDriver();
// Fills gammaTable from r_gamma and r_brightness.
void R_BuildGammaTable(uint16_t gammaTable[256]);

#endif
