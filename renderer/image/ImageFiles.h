#ifndef RENDERER_IMAGE_IMAGEFILES_H
#define RENDERER_IMAGE_IMAGEFILES_H

// Image file readers (TGA, JPEG, DDS), the dispatcher that falls back from
// ".tga" to ".jpg" to ".dds", and the cube-map face loader. Readers return
// RGBA pixels from R_StaticAlloc (the caller frees them), rows top to
// bottom, with the file's timestamp; without a pixel request they only fetch
// the timestamp.
//
// Every size read from a file is treated as untrusted: byte counts are
// computed in 64 bits and checked against the file before anything is
// allocated or copied.

#include <cstdint>

#include "renderer/image/ImageTypes.h"

void R_LoadImageFile(const char* name, uint8_t** pic, int* width, int* height, long long* timestamp);

void LoadTGA(const char* name, uint8_t** pic, int* width, int* height, long long* timestamp);
void LoadJPG(const char* name, uint8_t** pic, int* width, int* height, long long* timestamp);
void LoadDDS(const char* name, uint8_t** pic, int* width, int* height, long long* timestamp);

// Pure decoders over a file's bytes, shared by the readers and the fuzz
// targets. False (no pixels, width and height left alone) for data they
// cannot decode; TGA format errors are warnings with `name` in the text.
bool R_DecodeTGA(const char* name, const uint8_t* data, int64_t size, uint8_t** pic, int* width, int* height);
bool R_DecodeJPG(const char* name, const uint8_t* data, int64_t size, uint8_t** pic, int* width, int* height);
bool R_DecodeDDS(const uint8_t* data, int64_t size, uint8_t** pic, int* width, int* height);

// The suffixes of a native cube map's six faces, in face order; environment shots are written under them.
inline constexpr const char* CUBE_NATIVE_SUFFIXES[CUBE_FACES] = {"_px.tga", "_nx.tga", "_py.tga",
                                                                 "_ny.tga", "_pz.tga", "_nz.tga"};

// Six faces named by the cube kind's suffixes; with `pics` the faces' pixels
// (camera faces turned into cube-map orientation). False when a face is
// missing or the faces are not equal squares.
bool R_LoadCubeImages(const char* baseName, cubeFiles_t extensions, uint8_t* pics[CUBE_FACES], int* size,
                      long long* timestamp);

#endif
