// The GL side of an image: formats, storage, uploads, parameters, binding
// and screen copies.

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Common.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/image/BinaryImage.h"
#include "renderer/image/Image.h"
#include "renderer/image/RenderTexture.h"

namespace {

// Number of texture units whose bindings are cached. Bind, BindNull and BeginCopy check the
// current unit against it before they index the cache.
constexpr int IMAGE_TEXTURE_UNITS = 8;
constexpr int LOW_RES_COPY_SIZE = 512;
// Stored in place of a cached texture name so that the next Bind of a real texture finds no match
// and issues the GL bind.
constexpr int CACHED_NAME_UNKNOWN = -1;

bool IsDXT(imageFormat_t format) {
    return format == FMT_DXT1 || format == FMT_DXT5;
}

// Needed whenever a texture is deleted: GL drops its bindings and may hand the same name out
// again, and a stale cache entry would then make Bind skip a bind that is required.
void ForgetUnitBindings() {
    for (int unit = 0; unit < IMAGE_TEXTURE_UNITS; unit++) {
        backEndContext.glStateCache.units[unit].current2DMap = CACHED_NAME_UNKNOWN;
        backEndContext.glStateCache.units[unit].currentCubeMap = CACHED_NAME_UNKNOWN;
    }
}


// Framebuffers used only for screen copies, created on first use.
GLuint copyFramebuffers[2];

// Colour and depth copies each keep their own framebuffer, so neither meets the other's attachment
// or buffer settings. Zero marks one not yet created, as GL does not generate that name.
GLuint CopyFramebufferName(bool depth) {
    GLuint& name = copyFramebuffers[depth ? 1 : 0];
    if (name == 0) {
        glApi.GenFramebuffers(1, &name);
    }
    return name;
}

}  // namespace

// False when the cvar system is not up or the cvar is not registered, so copies keep the size the
// caller asked for.
bool R_LowResScreenCopies() {
    const zkCVar* lowRes = cvarSystem != nullptr ? cvarSystem->Find("g_lowresFullscreenFX") : nullptr;
    return lowRes != nullptr && lowRes->GetBool();
}

// The level the user chose ("image_anisotropy", which the machine presets
// set), at least 1 and at most what the driver offers. Always taking the
// driver's maximum ignored the setting, and on a software rasterizer
// sixteen-fold filtering made every lit surface cost several times its area.
float R_MipmapAnisotropy() {
    // The lower bound of 1 keeps the clamp range valid when the driver reports 0. With 16 offered,
    // a setting of 0 gives 1, 8 stays 8 and 32 gives 16.
    const float offered = std::max(1.0f, std::trunc(glCaps.maxAnisotropy));
    return std::clamp(static_cast<float>(cvarSystem->GetInteger("image_anisotropy")), 1.0f, offered);
}

// Looks the format up in a table and fills the three values GL needs to create and fill a texture.
// On false the outputs are left untouched.
bool R_ImageFormatToGL(imageFormat_t format, GLenum& internal, GLenum& pixelFormat, GLenum& type) {
    struct glFormat {
        GLenum internal, pixelFormat, type;
    };
    // Indexed directly by imageFormat_t, so the rows must keep the order of that enum. The zero
    // row stands for FMT_NONE and only keeps the indices aligned.
    static const glFormat table[] = {
        {0, 0, 0},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGB, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE},
        {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
        {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
        {GL_INTENSITY8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
        {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
        {GL_INTENSITY16, GL_LUMINANCE, GL_UNSIGNED_SHORT},
        {GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA, GL_UNSIGNED_SHORT},
        {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    };
    if (format <= FMT_NONE || format > FMT_DEPTH_STENCIL) {
        return false;
    }
    internal = table[format].internal;
    pixelFormat = table[format].pixelFormat;
    type = table[format].type;
    return true;
}

// Depends on the sample count as well as the type, so it must be asked after msaaSamples has its
// final value. A cube map ignores the sample count.
GLenum zkImage::Target() const {
    if (opts.textureType == IT_CUBE) {
        return GL_TEXTURE_CUBE_MAP;
    }
    return opts.msaaSamples > 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
}

// Drops the GL texture but keeps opts, filter and repeat, so the image can be created again from
// them. The pointer test covers a GL table that has not been loaded. The state is reset even when
// there was nothing to delete.
void zkImage::DeleteTexture() {
    if (IsResident() && glApi.DeleteTextures != nullptr) {
        const GLuint textureName = texnum;
        glApi.DeleteTextures(1, &textureName);
    }
    texnum = TEXNUM_NOT_RESIDENT;
    uniformWhite = false;
    ForgetUnitBindings();
}

// Recreates the texture from opts, discarding earlier contents, and leaves it bound on the active
// unit. Size, format, level count, filter and repeat must be set beforehand. The new levels hold
// no image data until SubImageUpload fills them.
void zkImage::AllocTextureStorage() {
    GL_CheckErrors();
    DeleteTexture();
    // The three results are kept in members because SubImageUpload and BlitCopy use them later.
    // They are set even when GL is not running; the image then simply stays not resident.
    if (!R_ImageFormatToGL(opts.format, internalFormat, dataFormat, dataType)) {
        common->Error("Unhandled image format %d in %s\n", opts.format, name.c_str());
    }
    if (!glCaps.glRunning) {
        return;
    }
    GLuint textureName = 0;
    glApi.GenTextures(1, &textureName);
    texnum = textureName;
    // This has to come before Target(), which would otherwise still pick the multisample target
    // for a texture that ends up with ordinary storage.
    if (opts.textureType == IT_2D && opts.msaaSamples > 0 && !glCaps.hasMultisampleTextures && !glCaps.hasGL32) {
        common->Warning("MSAA textures not supported, disabling for %s", name.c_str());
        opts.msaaSamples = 0;
    }
    const GLenum target = Target();
    glApi.BindTexture(target, texnum);
    if (opts.textureType == IT_2D && opts.msaaSamples > 0) {
        GLint maxSamples = 0;
        glApi.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // A reported maximum of 0 is taken as no known limit. A request for 16 samples with a
        // maximum of 8 becomes 8, and opts keeps the reduced count.
        if (maxSamples > 0 && maxSamples < opts.msaaSamples) {
            common->Warning("Requested %d MSAA samples, clamping to %d for %s", opts.msaaSamples, maxSamples,
                            name.c_str());
            opts.msaaSamples = maxSamples;
        }
        // Multisample textures have a single level and accept no filter or wrap state, so the
        // method ends here, before the level loop and SetTexParameters.
        glApi.TexImage2DMultisample(target, opts.msaaSamples, internalFormat, opts.width, opts.height, GL_TRUE);
        return;
    }
    const int faces = opts.textureType == IT_CUBE ? CUBE_FACES : 1;
    for (int face = 0; face < faces; face++) {
        const GLenum faceTarget = opts.textureType == IT_CUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
        int w = opts.width;
        // Cube faces are square, so the height is taken from the width and opts.height is not
        // consulted.
        int h = opts.textureType == IT_CUBE ? opts.width : opts.height;
        for (int level = 0; level < opts.levels; level++) {
            GL_CheckErrors();
            if (IsDXT(opts.format)) {
                const int blockBytes = opts.format == FMT_DXT1 ? 8 : 16;
                // DXT stores blocks of 4 by 4 pixels, so both sides round up to whole blocks. A 10
                // by 6 DXT1 level takes 3 * 2 * 8 = 48 bytes, and a 1 by 1 level still takes one
                // block of 8.
                const int size = ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
                const std::vector<uint8_t> empty(static_cast<size_t>(size), 0);
                glApi.CompressedTexImage2D(faceTarget, level, internalFormat, w, h, 0, size, empty.data());
            } else {
                glApi.TexImage2D(faceTarget, level, static_cast<GLint>(internalFormat), w, h, 0, dataFormat, dataType,
                                 nullptr);
            }
            GL_CheckErrors();
            // Each side halves on its own and stops at 1, as GL expects of a mip chain: 8 by 2 is
            // followed by 4 by 1, 2 by 1 and 1 by 1.
            w = std::max(1, w >> 1);
            h = std::max(1, h >> 1);
        }
    }
    // GL's default maximum level is far above the real count. Without this a mipmapped texture
    // whose chain stops early would be incomplete and could not be sampled.
    glApi.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, opts.levels - 1);
    SetTexParameters();
    GL_CheckErrors();
}

// Works on whatever texture is bound to the target on the active unit and does no binding itself.
// AllocTextureStorage and UploadScratch both bind the image first.
void zkImage::SetTexParameters() {
    GLenum target = GL_TEXTURE_2D;
    if (opts.textureType == IT_2D) {
        target = GL_TEXTURE_2D;
    } else if (opts.textureType == IT_CUBE) {
        target = GL_TEXTURE_CUBE_MAP;
    } else {
        common->FatalError("%s: bad texture type %d", name.c_str(), opts.textureType);
    }
    // Swizzles belong to the texture object. An image that matches none of the cases below gets no
    // call and keeps the mapping its texture already has, which on a new texture is the identity.
    auto swizzle = [target](GLint r, GLint g, GLint b, GLint a) {
        glApi.TexParameteri(target, GL_TEXTURE_SWIZZLE_R, r);
        glApi.TexParameteri(target, GL_TEXTURE_SWIZZLE_G, g);
        glApi.TexParameteri(target, GL_TEXTURE_SWIZZLE_B, b);
        glApi.TexParameteri(target, GL_TEXTURE_SWIZZLE_A, a);
    };
    // Alpha is read from the green channel and colour reads as white. The colour layout is tested
    // before the format, so it wins for an FMT_ALPHA image that also has this layout.
    if (opts.colorFormat == COLOR_GREEN_ALPHA) {
        swizzle(GL_ONE, GL_ONE, GL_ONE, GL_GREEN);
    } else if (opts.format == FMT_ALPHA) {
        swizzle(GL_ONE, GL_ONE, GL_ONE, GL_ALPHA);
    } else if (usage == IU_BUMP && opts.colorFormat != COLOR_NORMAL_AG) {
        // Shaders read a bump map's X from alpha whatever its layout.
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_RED);
    }
    switch (filter) {
        case IF_LINEAR:
            glApi.TexParameterf(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glApi.TexParameterf(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            break;
        case IF_NEAREST:
            glApi.TexParameterf(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glApi.TexParameterf(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            break;
        case IF_MIPMAP:
            glApi.TexParameterf(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glApi.TexParameterf(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            break;
        default:
            common->FatalError("%s: bad texture filter %d", name.c_str(), filter);
    }
    if (glCaps.hasAnisotropy) {
        // Filters without mipmaps set 1 explicitly, so an image switched away from IF_MIPMAP does
        // not keep its former anisotropy.
        const float anisotropy = filter == IF_MIPMAP ? R_MipmapAnisotropy() : 1.0f;
        glApi.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    }
    GLint wrap = GL_REPEAT;
    // The two border modes differ only in alpha: both read black outside the image, one opaque and
    // the other fully transparent. The remaining wrap modes do not sample the border, so they
    // leave its colour alone.
    static const GLfloat zeroOpaque[4] = {0, 0, 0, 1};
    static const GLfloat zeroClear[4] = {0, 0, 0, 0};
    switch (repeat) {
        case IR_REPEAT:
            wrap = GL_REPEAT;
            break;
        case IR_MIRRORED:
            wrap = GL_MIRRORED_REPEAT;
            break;
        case IR_CLAMP:
            wrap = GL_CLAMP_TO_EDGE;
            break;
        case IR_CLAMP_TO_ZERO:
            wrap = GL_CLAMP_TO_BORDER;
            glApi.TexParameterfv(target, GL_TEXTURE_BORDER_COLOR, zeroOpaque);
            break;
        case IR_CLAMP_TO_ZERO_ALPHA:
            wrap = GL_CLAMP_TO_BORDER;
            glApi.TexParameterfv(target, GL_TEXTURE_BORDER_COLOR, zeroClear);
            break;
        default:
            common->FatalError("%s: bad texture repeat %d", name.c_str(), repeat);
    }
    glApi.TexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glApi.TexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
}

// An unchanged size returns early and keeps the contents. A new size replaces the texture, so
// whatever it held is lost and must be drawn or uploaded again.
void zkImage::Resize(int width, int height) {
    if (opts.width == width && opts.height == height) {
        return;
    }
    opts.width = width;
    opts.height = height;
    AllocTextureStorage();
}

// Uploads one rectangle into one level and, for cube maps, one face. A rowLength of 0 means the
// source rows are tightly packed; otherwise it is the source stride in pixels. Storage must exist
// already, or nothing is uploaded.
void zkImage::SubImageUpload(int level, int x, int y, int face, int width, int height, const void* pixels,
                             int rowLength) {
    // New pixels may no longer be white, so the flag falls with every upload. UploadLevels can
    // therefore set it only after its last call to this method.
    uniformWhite = false;
    if (!IsResident()) {
        return;
    }
    int compressedSize = 0;
    if (IsDXT(opts.format)) {
        // Taken before the clipping below, because the data covers whole blocks. A 10 by 6 DXT5
        // rectangle gives 8 * 12 * 8 / 8 = 96 bytes, which is 6 blocks of 16.
        compressedSize = ((height + 3) & ~3) * ((width + 3) & ~3) * R_BitsPerPixel(opts.format) / 8;
        // GL refuses a compressed rectangle that reaches past the image. At level 0 of an image 10
        // wide, data padded to 12 is passed as width 10 while its byte size still counts all three
        // blocks.
        if (x + width > opts.width) {
            width = opts.width - x;
        }
        if (y + height > opts.height) {
            height = opts.height - y;
        }
    }
    const GLenum target = opts.textureType == IT_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glApi.BindTexture(target, texnum);
    const GLenum uploadTarget = opts.textureType == IT_CUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    // Unpack settings are global GL state, not part of the texture. Row length and byte swapping
    // are put back at the end, or later uploads would read their pixels wrongly.
    if (rowLength != 0) {
        glApi.PixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    }
    if (opts.format == FMT_RGB565) {
        // Stored high byte first.
        glApi.PixelStorei(GL_UNPACK_SWAP_BYTES, 1);
    }
    if (IsDXT(opts.format)) {
        glApi.CompressedTexSubImage2D(uploadTarget, level, x, y, width, height, internalFormat, compressedSize,
                                      pixels);
    } else {
        const int rowBytes = width * R_BitsPerPixel(opts.format) / 8;
        // GL assumes rows start on 4-byte boundaries. A tightly packed FMT_LUM8 row of 5 pixels
        // has 5 bytes, where GL would step by 8, so such rows need an alignment of 1. This is set
        // afresh before each uncompressed upload and so is not restored.
        glApi.PixelStorei(GL_UNPACK_ALIGNMENT, rowBytes % 4 != 0 ? 1 : 4);
        glApi.TexSubImage2D(uploadTarget, level, x, y, width, height, dataFormat, dataType, pixels);
    }
    if (opts.format == FMT_RGB565) {
        glApi.PixelStorei(GL_UNPACK_SWAP_BYTES, 0);
    }
    if (rowLength != 0) {
        glApi.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
}

// Replaces all options but keeps the image's usage, from which the format may be chosen. A level
// count of 0 asks for one worked out from the size.
void zkImage::SetOptionsAndAllocate(const imageOptions_t& options, imageFilter_t newFilter, imageRepeat_t newRepeat) {
    repeat = newRepeat;
    filter = newFilter;
    opts = options;
    // The format must be settled before the level count, which takes it as an input.
    R_ChooseFormatForUsage(usage, opts);
    if (opts.levels == 0) {
        opts.levels = filter == IF_MIPMAP ? R_ComputeLevelCount(opts.width, opts.height, filter, opts.format) : 1;
    }
    AllocTextureStorage();
}

// Common start of the Generate methods: drops the old texture, then records the new type, size,
// sampling, format and level count. False means GL is not running; the settings are still recorded
// but nothing should be built or uploaded.
bool zkImage::PrepareGenerated(imageType_t type, int width, int height, imageFilter_t newFilter,
                               imageRepeat_t newRepeat, imageUsage_t newUsage) {
    DeleteTexture();
    filter = newFilter;
    repeat = newRepeat;
    usage = newUsage;
    cubeFiles = type == IT_CUBE ? CF_NATIVE : CF_2D;
    opts.textureType = type;
    opts.width = width;
    opts.height = height;
    // Read before the choice below, which can replace FMT_NONE and so hide that the caller had
    // left the format open.
    const bool chooseFormat = opts.format == FMT_NONE;
    R_ChooseFormatForUsage(usage, opts);
    // A font image whose format was chosen just now keeps the level count already in opts. All
    // others get a count that follows from the filter, with 1 for filters without mipmaps.
    if (!(chooseFormat && usage == IU_FONT)) {
        opts.levels = filter == IF_MIPMAP ? R_ComputeLevelCount(width, height, filter, opts.format) : 1;
    }
    return glCaps.glRunning;
}

// Builds the levels in memory from the caller's pixels and uploads them. No cache file is read or
// written, and the pixels are not freed here.
void zkImage::GenerateFromPixels(const uint8_t* pixels, int width, int height, imageFilter_t newFilter,
                                 imageRepeat_t newRepeat, imageUsage_t newUsage) {
    if (!PrepareGenerated(IT_2D, width, height, newFilter, newRepeat, newUsage)) {
        return;
    }
    zkBinaryImage built(name.c_str());
    built.Build2DFromPixels(pixels, width, height, opts.levels, opts.format, opts.colorFormat, opts.gammaMipmaps);
    UploadLevels(built);
}

// Takes six square faces with sides of `size` pixels. Clamping is fixed, since repeating would
// blend in texels from the opposite edge of the same face.
void zkImage::GenerateCubeFromPixels(const uint8_t* const faces[CUBE_FACES], int size, imageFilter_t newFilter,
                                     imageUsage_t newUsage) {
    if (!PrepareGenerated(IT_CUBE, size, size, newFilter, IR_CLAMP, newUsage)) {
        return;
    }
    zkBinaryImage built(name.c_str());
    built.BuildCubeFromPixels(faces, size, opts.levels, opts.format, opts.gammaMipmaps);
    UploadLevels(built);
}

// Takes RGBA pixels that may change on each call and reuses the texture where it can. Input six
// times as tall as wide is read as a cube map: 64 by 384 is six 64 by 64 faces stacked downwards.
void zkImage::UploadScratch(const uint8_t* pixels, int columns, int rows) {
    const bool cube = rows == CUBE_FACES * columns;
    const imageType_t wantedType = cube ? IT_CUBE : IT_2D;
    const imageRepeat_t wantedRepeat = cube ? IR_CLAMP : IR_REPEAT;
    // An image not yet set up as scratch, or one of the other type, goes through the full generate
    // path. That sets the usage, so later calls can take the shorter path below.
    if (opts.textureType != wantedType || usage != IU_SCRATCH) {
        if (cube) {
            const size_t faceBytes = static_cast<size_t>(columns) * columns * 4;
            const uint8_t* faces[CUBE_FACES];
            for (int face = 0; face < CUBE_FACES; face++) {
                faces[face] = pixels + face * faceBytes;
            }
            GenerateCubeFromPixels(faces, columns, IF_LINEAR, IU_SCRATCH);
        } else {
            GenerateFromPixels(pixels, columns, rows, IF_LINEAR, IR_REPEAT, IU_SCRATCH);
        }
        return;
    }
    const int height = cube ? columns : rows;
    if (opts.width != columns || opts.height != height) {
        opts.width = columns;
        opts.height = height;
        AllocTextureStorage();
    }
    if (filter != IF_LINEAR || repeat != wantedRepeat) {
        filter = IF_LINEAR;
        repeat = wantedRepeat;
        // SetTexParameters acts on the bound texture, and no allocation need have happened in this
        // call, so the image has to be bound first.
        glApi.BindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, texnum);
        SetTexParameters();
    }
    if (cube) {
        // Four bytes per pixel: faces 64 wide start 16384 bytes apart.
        const size_t faceBytes = static_cast<size_t>(columns) * columns * 4;
        for (int face = 0; face < CUBE_FACES; face++) {
            SubImageUpload(0, 0, 0, face, columns, columns, pixels + face * faceBytes);
        }
    } else {
        SubImageUpload(0, 0, 0, 0, columns, rows, pixels);
    }
}

// Binds the image on the current unit, loading it first if it has no texture. The cache lets
// repeated binds cost no GL call. A unit outside the cached range is left alone, though the load
// has already happened by then.
void zkImage::Bind() {
    if (!IsResident()) {
        LoadFromSource();
    }
    glStateCache_t& cache = backEndContext.glStateCache;
    const int unitIndex = cache.currentTexUnit;
    if (unitIndex < 0 || unitIndex >= IMAGE_TEXTURE_UNITS) {
        return;
    }
    textureUnitState_t& unit = cache.units[unitIndex];
    // Keeps at most one of the two texture targets enabled on the unit. From glCaps.textureUnits
    // upwards there is no enable call and the recorded type stays as it was.
    if (unit.textureType != opts.textureType && unitIndex < glCaps.textureUnits) {
        if (unit.textureType == IT_CUBE) {
            glApi.Disable(GL_TEXTURE_CUBE_MAP);
        } else if (unit.textureType == IT_2D) {
            glApi.Disable(GL_TEXTURE_2D);
        }
        glApi.Enable(opts.textureType == IT_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
        unit.textureType = opts.textureType;
    }
    // GL holds a separate binding for each target of a unit, so the 2D and cube names are cached
    // apart and binding one leaves the other valid.
    int* cached;
    GLenum target = GL_TEXTURE_2D;
    if (opts.textureType == IT_2D) {
        cached = &unit.current2DMap;
        target = GL_TEXTURE_2D;
    } else if (opts.textureType == IT_CUBE) {
        cached = &unit.currentCubeMap;
        target = GL_TEXTURE_CUBE_MAP;
    } else {
        return;
    }
    if (*cached == static_cast<int>(texnum)) {
        return;
    }
    *cached = static_cast<int>(texnum);
    glApi.BindMultiTexture(GL_TEXTURE0 + unitIndex, target, texnum);
}

// Disables texturing on the unit without unbinding anything. The cached names stay true; IT_NONE
// makes the next Bind enable its target again, even if the name has not changed.
void zkImage::BindNull() {
    RB_GLLogComment("BindNull()\n");
    glStateCache_t& cache = backEndContext.glStateCache;
    if (cache.currentTexUnit < 0 || cache.currentTexUnit >= IMAGE_TEXTURE_UNITS) {
        return;
    }
    textureUnitState_t& unit = cache.units[cache.currentTexUnit];
    if (unit.textureType == IT_CUBE) {
        glApi.Disable(GL_TEXTURE_CUBE_MAP);
    } else if (unit.textureType == IT_2D) {
        glApi.Disable(GL_TEXTURE_2D);
    }
    unit.textureType = IT_NONE;
}

// Copies through a blit from the current render texture into this image,
// restoring every binding, buffer and the scissor test afterwards.
void zkImage::BlitCopy(int x, int y, int width, int height, bool depth) {
    // Expects BeginCopy to have bound this image to GL_TEXTURE_2D and the caller to have checked
    // that there is a current render texture.
    uniformWhite = false;
    GLint readFramebuffer = 0;
    GLint drawFramebuffer = 0;
    GLint readBuffer = GL_BACK;
    GLint drawBuffer = GL_BACK;
    glApi.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glApi.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    // Read and draw buffers belong to the bound framebuffer, so they are queried before the
    // bindings change and restored only after the old framebuffers are bound again.
    glApi.GetIntegerv(GL_READ_BUFFER, &readBuffer);
    glApi.GetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    const GLuint copyTarget = CopyFramebufferName(depth);
    if (depth) {
        // Level 0 is redefined at the copy's size. Depth reuses the formats set by
        // AllocTextureStorage, because a depth blit needs matching depth formats on both sides;
        // colour is stored as RGBA8.
        glApi.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, dataFormat, dataType,
                         nullptr);
    } else {
        glApi.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    // The copy fills level 0 only, so a filter without mipmaps is needed for the texture to be
    // complete.
    const GLint sampling = depth ? GL_NEAREST : GL_LINEAR;
    glApi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
    glApi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
    glApi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glApi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum attachment = depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    glApi.BindFramebuffer(GL_READ_FRAMEBUFFER, backEndContext.currentRenderTexture->framebuffer);
    glApi.ReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glApi.BindFramebuffer(GL_DRAW_FRAMEBUFFER, copyTarget);
    glApi.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texnum, 0);
    glApi.DrawBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    // A blit is clipped by the scissor test, and the box left from drawing could cut off part of
    // the destination.
    const bool scissor = glApi.IsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    GLint box[4] = {0, 0, 0, 0};
    if (scissor) {
        glApi.GetIntegerv(GL_SCISSOR_BOX, box);
        glApi.Disable(GL_SCISSOR_TEST);
    }
    // Source and destination have the same size, so nothing is scaled, and GL permits only
    // GL_NEAREST for depth.
    glApi.BlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height,
                          depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) {
        glApi.Enable(GL_SCISSOR_TEST);
        glApi.Scissor(box[0], box[1], box[2], box[3]);
    }
    // Detached while the copy framebuffer is still bound for drawing. Left attached, a texture
    // deleted later would be kept alive by it.
    glApi.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glApi.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glApi.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glApi.ReadBuffer(static_cast<GLenum>(readBuffer));
    glApi.DrawBuffer(static_cast<GLenum>(drawBuffer));
}

// Shared start of both copies. The size is passed by reference because the low resolution setting
// replaces it, and callers must go on with the new values.
void zkImage::BeginCopy(int& width, int& height) {
    uniformWhite = false;
    glApi.BindTexture(GL_TEXTURE_2D, texnum);
    // The bind cache must see this bind, or the image bound before the copy
    // would be taken as still current and not bound again.
    glStateCache_t& cache = backEndContext.glStateCache;
    if (cache.currentTexUnit >= 0 && cache.currentTexUnit < IMAGE_TEXTURE_UNITS) {
        cache.units[cache.currentTexUnit].current2DMap = static_cast<int>(texnum);
    }
    if (R_LowResScreenCopies()) {
        width = height = LOW_RES_COPY_SIZE;
    }
    // Keeps opts in step with the storage the copy is about to define, which replaces level 0
    // without going through AllocTextureStorage.
    opts.width = width;
    opts.height = height;
}

// Blits when the current render texture has a colour image and the driver can blit. Otherwise it
// copies from the bound read framebuffer, using the first colour attachment or the window's back
// buffer.
void zkImage::CopyFramebuffer(int x, int y, int width, int height) {
    BeginCopy(width, height);
    const zkRenderTexture* target = backEndContext.currentRenderTexture;
    const bool hasColour = target != nullptr && !target->colorImages.empty();
    if (hasColour && (glCaps.hasFramebufferBlit || glCaps.hasGL30)) {
        BlitCopy(x, y, width, height, false);
        return;
    }
    glApi.ReadBuffer(hasColour ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glApi.CopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, x, y, width, height, 0);
    glApi.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glApi.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glApi.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glApi.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void zkImage::CopyDepthbuffer(int x, int y, int width, int height) {
    BeginCopy(width, height);
    const zkRenderTexture* target = backEndContext.currentRenderTexture;
    const bool hasDepth = target != nullptr && target->depthImage != nullptr;
    // The direct copy needs no ReadBuffer call, as that selects colour buffers only. It also
    // leaves the sampling state alone, while the blit path sets it.
    if (!hasDepth || !(glCaps.hasFramebufferBlit || glCaps.hasGL30)) {
        glApi.CopyTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, x, y, width, height, 0);
        return;
    }
    BlitCopy(x, y, width, height, true);
}
