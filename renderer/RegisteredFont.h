#ifndef RENDERER_REGISTEREDFONT_H
#define RENDERER_REGISTEREDFONT_H

// The font record that `zkRenderSystem::RegisterFont` fills and the GUI's
// device context keeps and draws from: three point sizes of 256 glyphs each.

class zkMaterial;

constexpr int FONT_GLYPH_COUNT = 256;
constexpr int FONT_SIZE_COUNT = 3;   // small, medium, large (12, 24, 48 points)
constexpr int FONT_NAME_LENGTH = 64;
constexpr int FONT_GLYPH_NAME_LENGTH = 32;

struct fontGlyph_t {
    int height;          // glyph height in pixels
    int top;             // baseline up to the glyph's top
    int bottom;          // top minus height
    int pitch;           // row length of the glyph image
    int advance;         // horizontal step to the next glyph
    int imageWidth;      // width of the glyph's image rectangle
    int imageHeight;     // height of the glyph's image rectangle
    float s1, t1, s2, t2;   // texture rectangle in the material's image
    const zkMaterial* material;
    char imageName[FONT_GLYPH_NAME_LENGTH];
};

struct fontPointSize_t {
    fontGlyph_t glyphs[FONT_GLYPH_COUNT];   // indexed by the unsigned byte value
    float glyphScale;                       // this size's units to the 48-point design size
    char name[FONT_NAME_LENGTH];            // the file tried or read for this size
};

struct registeredFont_t {
    fontPointSize_t sizes[FONT_SIZE_COUNT];
    int maxHeight;                          // of the size the GUI last selected
    int maxWidth;
    int sizeMaxima[FONT_SIZE_COUNT][2];     // per size: largest height, largest advance
    char name[FONT_NAME_LENGTH];            // the name the GUI knows the font by
};

#endif
