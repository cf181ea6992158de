#ifndef DATA_GENERATOR_PICTURES_H
#define DATA_GENERATOR_PICTURES_H

#include "data/generator/Image.h"
#include "data/generator/Random.h"

// Light shapes: a round spot that is black on its border (for zeroClamp
// projections) and a falloff that is bright in the middle and black at both ends.
zkDataImage MakeLightSpot();
zkDataImage MakeLightFalloff();
// A beam's cross-section along t: a white core in a blue glow, black at both edges so an
// additive beam fades out at its sides; the same along s.
zkDataImage MakeBeamGlow();

// The sky seen through the world map's skylight: blue, paler downwards, with soft streaks of cloud; its columns
// wrap, so walls side by side join.
zkDataImage MakeSky();
// The sun's corona: a warm white round glow, its strength in alpha, clear at the border.
zkDataImage MakeSunCorona();

// Menu pictures.
zkDataImage MakeWhite();
zkDataImage MakeMenuBackground(zkDataRandom& random);
zkDataImage MakeButtonFrame();
zkDataImage MakeSplash(zkDataRandom& random);
// The bars beside or above and below the splash on screens of another
// shape: the splash's edge tone fading to black outwards.
enum loadingSide_t { LOADING_LEFT, LOADING_RIGHT, LOADING_TOP, LOADING_BOTTOM };
zkDataImage MakeLoadingSide(loadingSide_t side);
zkDataImage MakeArrowCursor();
zkDataImage MakeHandCursor();
zkDataImage MakeMenuCursor();
// The space shooter's crosshair: a ring with four ticks, white on clear.
zkDataImage MakeCrosshair();
zkDataImage MakeScrollbarTrack();
zkDataImage MakeScrollbarThumb();
zkDataImage MakeScrollbarCap();

// The brick game's board: 9 bricks across and 12 rows, a pixel a brick, its colour the brick's; alpha 0 leaves
// the cell empty, 255 makes a plain brick, 1 to 127 a brick that drops a wider paddle, 128 to 254 one that drops
// two more balls.
zkDataImage MakeBrickBoard();

// Draws text from the glyph table, each glyph pixel as a scale x scale block.
void DrawGlyphText(zkDataImage& image, int x, int y, int scale, const char* text, const zkDataColor& color);

#endif
