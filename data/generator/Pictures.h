#ifndef DATA_GENERATOR_PICTURES_H
#define DATA_GENERATOR_PICTURES_H

#include "data/generator/Image.h"
#include "data/generator/Random.h"

// Light shapes: a round spot that is black on its border (for zeroClamp
// projections) and a falloff that is bright in the middle and black at both ends.
zkDataImage MakeLightSpot();
zkDataImage MakeLightFalloff();

// Menu pictures.
zkDataImage MakeWhite();
zkDataImage MakeMenuBackground(zkDataRandom& random);
zkDataImage MakeButtonFrame();
zkDataImage MakeSplash(zkDataRandom& random);
zkDataImage MakeArrowCursor();
zkDataImage MakeHandCursor();
zkDataImage MakeMenuCursor();
zkDataImage MakeScrollbarTrack();
zkDataImage MakeScrollbarThumb();
zkDataImage MakeScrollbarCap();

// Draws text from the glyph table, each glyph pixel as a scale x scale block.
void DrawGlyphText(zkDataImage& image, int x, int y, int scale, const char* text, const zkDataColor& color);

#endif
