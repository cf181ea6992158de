#ifndef RENDERER_IMAGE_IMAGE_H
#define RENDERER_IMAGE_IMAGE_H

// One texture the renderer samples. The record lives from its first request
// until the manager shuts down; only its GL texture comes and goes, and
// `texnum` TEXNUM_NOT_RESIDENT is the one mark of an image without one.
// Making an image resident reads its cache file or runs its image program
// over the source files, builds the level records (zkBinaryImage, pure) and
// uploads them; without a GL context nothing happens.

#include <cstdint>

#include <GL/glew.h>

#include "baselib/text/Str.h"
#include "renderer/image/ImageTypes.h"

class zkImage;
class zkBinaryImage;
typedef void (*imageGenerator_t)(zkImage* image);

class zkImage {
public:
    explicit zkImage(const char* imageName);

    // --- records and the manager ---
    int StorageSize() const;
    void Print() const;
    void Reload(bool force);
    bool IsResident() const { return texnum != TEXNUM_NOT_RESIDENT; }

    // --- the load path ---
    void LoadFromSource();

    // --- GL storage, uploads and binding ---
    void AllocTextureStorage();
    void DeleteTexture();
    void Resize(int width, int height);
    void SubImageUpload(int level, int x, int y, int face, int width, int height, const void* pixels,
                        int rowLength = 0);
    void SetTexParameters();
    void SetOptionsAndAllocate(const imageOptions_t& options, imageFilter_t filter, imageRepeat_t repeat);
    void GenerateFromPixels(const uint8_t* pixels, int width, int height, imageFilter_t filter, imageRepeat_t repeat,
                            imageUsage_t usage);
    void GenerateCubeFromPixels(const uint8_t* const faces[CUBE_FACES], int size, imageFilter_t filter,
                                imageUsage_t usage);
    void UploadScratch(const uint8_t* pixels, int columns, int rows);
    void Bind();
    static void BindNull();
    void CopyFramebuffer(int x, int y, int width, int height);
    void CopyDepthbuffer(int x, int y, int width, int height);

    zkStr name;
    cubeFiles_t cubeFiles = CF_2D;
    imageGenerator_t generator = nullptr;
    imageUsage_t usage = IU_DEFAULT;
    imageOptions_t opts;
    imageFilter_t filter = IF_MIPMAP;
    imageRepeat_t repeat = IR_REPEAT;
    bool referencedOutsideLevelLoad = false;
    bool levelLoadReferenced = false;
    bool defaulted = false;
    // Every texel of every level is opaque white, stored as plain RGBA bytes:
    // set by an upload of whole built levels, cleared by any other upload,
    // copy, render-target use or deletion.
    bool uniformWhite = false;
    long long sourceFileTime = FILE_NOT_FOUND_STAMP;
    long long binaryFileTime = FILE_NOT_FOUND_STAMP;
    int refCount = 0;
    uint32_t texnum = TEXNUM_NOT_RESIDENT;
    GLenum internalFormat = 0;
    GLenum dataFormat = 0;
    GLenum dataType = 0;

private:
    static constexpr long long FILE_NOT_FOUND_STAMP = 0xFFFFFFFF;

    void ChooseFormatAndLevels(bool resetLevels);
    // The shared start of the pixel generators: drops the old texture, takes
    // the new settings and picks format and level count for the usage. False
    // when there is no GL to upload to.
    bool PrepareGenerated(imageType_t type, int width, int height, imageFilter_t filter, imageRepeat_t repeat,
                          imageUsage_t usage);
    bool ReadSourcePixels(zkBinaryImage& built, const char* cacheName);
    void LoadPlaceholder(const char* cacheName);
    void UploadLevels(const zkBinaryImage& built);
    // The shared start of both buffer copies: binds the texture and records
    // the copy's size, shrunk to the low-resolution size where that is on.
    void BeginCopy(int& width, int& height);
    void BlitCopy(int x, int y, int width, int height, bool depth);
    GLenum Target() const;
};

// Multisample storage and the GL format of each image format.
bool R_ImageFormatToGL(imageFormat_t format, GLenum& internal, GLenum& pixelFormat, GLenum& type);
// The anisotropy of mipmapped pictures: "image_anisotropy" within 1 and the driver's maximum.
float R_MipmapAnisotropy();
// Screen copies are taken at a fixed low size ("g_lowresFullscreenFX"), not at the size asked for.
bool R_LowResScreenCopies();

#endif
