#ifndef RENDERER_IMAGE_IMAGEPROCESS_H
#define RENDERER_IMAGE_IMAGEPROCESS_H

// Pixel transforms shared by the loaders, the level builder and the image
// commands. Buffers are RGBA, 4 bytes per pixel, rows top to bottom and
// packed; returned buffers come from R_StaticAlloc and the caller frees them
// with R_StaticFree.

#include <cstdint>

// A width × height RGBA buffer from R_StaticAlloc, or null when the size is
// not positive or does not fit the allocator's byte count (sizes from files
// are untrusted).
uint8_t* R_AllocPixels(int64_t width, int64_t height);

// Point resampling to a new size (no filtering).
uint8_t* R_ResamplePixels(const uint8_t* pixels, int width, int height, int newWidth, int newHeight);

// Half-size images, max(1, w / 2) × max(1, h / 2); null for a 1 by 1 or
// empty input. Box averages 2 by 2 blocks (two neighbours when one side is
// 1); gamma averages in linear light. An odd last column or row is dropped.
uint8_t* R_HalveBox(const uint8_t* pixels, int width, int height);
uint8_t* R_HalveGamma(const uint8_t* pixels, int width, int height);

// In place.
void R_FlipHorizontal(uint8_t* pixels, int width, int height);
void R_FlipVertical(uint8_t* pixels, int width, int height);
void R_TransposeSquare(uint8_t* pixels, int size);

// The smallest power of two not below the value (1 for values up to 1).
int NextPowerOfTwo(int value);

// The linear-light table of R_HalveGamma: (v / 255)^2.2 to six decimals.
double R_GammaToLinear(uint8_t value);

#endif
