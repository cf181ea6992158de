#ifndef RENDERER_IMAGE_IMAGEPROGRAM_H
#define RENDERER_IMAGE_IMAGEPROGRAM_H

// Image programs: an image name written as a small expression that combines
// and converts source files at load time ("addnormals( a_local,
// heightmap( a_h, 4))"). A plain file name is the simplest program. The
// material parser asks for the canonical text (no file is touched), which
// becomes the image's name; the load path runs the same text with pixels.
//
// Unlike a forgiving parser that would run an operator over missing
// pixels, every operator here fails when its operand failed, so a missing
// or broken file always reaches the load path's fallbacks.

#include <cstdint>

#include "renderer/image/ImageTypes.h"

class zkLexer;

// Runs the program text; pixels (R_StaticAlloc, caller frees) when asked.
// The timestamp, when asked, starts at 0 and becomes the newest of the
// files read.
void ImageProgram_Load(const char* program, uint8_t** pic, int* width, int* height, long long* timestamp,
                       imageUsage_t* usage);

// Parses one expression from the caller's lexer without loading anything;
// the text stays valid until the next parse.
const char* ImageProgram_CanonicalText(zkLexer& lexer);

bool ImageProgram_Parse(zkLexer& lexer, uint8_t** pic, int* width, int* height, long long* timestamp,
                        imageUsage_t* usage);

// The operators, in place on the first operand; second operands are
// resampled to the first one's size when they differ (and stay the caller's).
void ImageProgram_HeightMap(uint8_t* pixels, int width, int height, float scale);
void ImageProgram_AddNormals(uint8_t* pixels, int width, int height, const uint8_t* other, int otherWidth,
                             int otherHeight);
void ImageProgram_SmoothNormals(uint8_t* pixels, int width, int height);
void ImageProgram_Add(uint8_t* pixels, int width, int height, const uint8_t* other, int otherWidth,
                      int otherHeight);

// The low 8 bits of trunc(value), as pixel bytes are stored. A float of size
// 2^31 or more is a multiple of 256, so its low 8 bits are 0; such values
// (and those that are no number) give 0 without an int conversion that
// would be undefined.
uint8_t ImageProgram_LowByte(float value);

#endif
