#ifndef RENDERER_IMAGE_IMAGETYPES_H
#define RENDERER_IMAGE_IMAGETYPES_H

// The image enumerations and the options record shared by the image
// manager, the level builder, the cache file and the GL side. Every
// enumeration is stored as a 32-bit signed integer (the cache file keeps
// them verbatim).

#include <cstdint>

enum imageType_t : int32_t {
    IT_NONE = 0,  // only the per-unit "nothing enabled" state
    IT_2D = 1,
    IT_CUBE = 2,
};

enum imageFormat_t : int32_t {
    FMT_NONE = 0,
    FMT_RGBA8 = 1,
    FMT_XRGB8 = 2,
    FMT_ALPHA = 3,
    FMT_L8A8 = 4,
    FMT_LUM8 = 5,
    FMT_INT8 = 6,
    FMT_DXT1 = 7,
    FMT_DXT5 = 8,
    FMT_DEPTH = 9,
    FMT_X16 = 10,
    FMT_Y16_X16 = 11,
    FMT_RGB565 = 12,
    FMT_DEPTH_STENCIL = 13,
};

// How colour is arranged before packing.
enum imageColorLayout_t : int32_t {
    COLOR_DEFAULT = 0,
    COLOR_NORMAL_AG = 1,    // normal map: X in alpha, Y in green
    COLOR_YCOCG = 2,        // Co, Cg, 0, Y
    COLOR_GREEN_ALPHA = 3,  // fonts: the coverage moved to green
};

// What an image is for; chooses format, levels and mip rule.
enum imageUsage_t : int32_t {
    IU_SPECULAR = 0,
    IU_DIFFUSE = 1,
    IU_DEFAULT = 2,
    IU_BUMP = 3,
    IU_FONT = 4,
    IU_LIGHT = 5,
    IU_INTENSITY_TABLE = 6,
    IU_ALPHA_TABLE = 7,
    IU_COLOR_TABLE = 8,
    IU_SCRATCH = 9,
    // 10 is unassigned and behaves like the default case.
    IU_DEPTH = 11,
};

enum imageFilter_t : int32_t {
    IF_LINEAR = 0,
    IF_NEAREST = 1,
    IF_MIPMAP = 2,  // trilinear; the default
};

enum imageRepeat_t : int32_t {
    IR_REPEAT = 0,
    IR_MIRRORED = 1,
    IR_CLAMP = 2,
    // 3 is not a valid value.
    IR_CLAMP_TO_ZERO = 4,
    IR_CLAMP_TO_ZERO_ALPHA = 5,
};

enum cubeFiles_t : int32_t {
    CF_2D = 0,
    CF_NATIVE = 1,  // faces "_px", "_nx", "_py", "_ny", "_pz", "_nz"
    CF_CAMERA = 2,  // faces "_forward", "_back", "_left", "_right", "_up", "_down"
};

struct imageOptions_t {
    imageType_t textureType = IT_2D;
    imageFormat_t format = FMT_NONE;             // 0: the load path chooses it from the usage
    imageColorLayout_t colorFormat = COLOR_DEFAULT;
    int32_t width = 0;                           // pixels of level 0
    int32_t height = 0;
    int32_t levels = 0;                          // 0: the load path computes them
    bool gammaMipmaps = false;                   // levels averaged in linear light
    int32_t msaaSamples = 0;                     // above 0: a multisampled 2D image
    bool persistent = false;                     // storage survives purges; reloads reallocate
};

constexpr uint32_t TEXNUM_NOT_RESIDENT = 0xFFFFFFFF;
constexpr int CUBE_FACES = 6;

// Bits per pixel of a format, used for all size arithmetic; 0 for FMT_NONE
// and values outside the enumeration.
int R_BitsPerPixel(imageFormat_t format);

// The name listImages prints, or null for a format without one.
const char* R_ImageFormatName(imageFormat_t format);

#endif
