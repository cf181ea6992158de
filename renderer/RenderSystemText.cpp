// Text through the render system's 2D drawing: glyph cells of a 16 x 16
// glyph sheet, each drawn as one stretched picture.

#include "baselib/text/Str.h"
#include "renderer/RenderSystem.h"

namespace {

// Draws single characters and whole strings in two sizes. Both string methods run the same
// template loop, which sets the colour, walks the text and calls back into the single-character
// method of its size, and that one ends in DrawGlyph. The draw colour is shared state of the
// render system: a string sets it and leaves it white, while a single character takes whatever is
// current.
constexpr int CHAR_HEIGHT = zkRenderSystem::CHAR_HEIGHT;

void DrawGlyph(zkRenderSystem& system, int x, int y, int ch, int width, const zkMaterial* material) {
    // Keeps the index inside the 256 cells: 321 becomes 65, and -1 becomes 255.
    const int glyph = ch & 255;
    if (glyph == ' ' || y < -CHAR_HEIGHT) {
        return;
    }
    float s = 0.0f;
    float t = 0.0f;
    zkRenderSystem::CharCellCorner(glyph, s, t);
    system.DrawStretchPic(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), CHAR_HEIGHT, s, t,
                          s + zkRenderSystem::CHAR_CELL, t + zkRenderSystem::CHAR_CELL, material);
}

// The text must not be null. Spaces still move x by the advance, though DrawGlyph draws nothing
// for them.
template <class DrawChar>
void DrawText(zkRenderSystem& system, int x, const char* text, const float colour[4], bool forceColour, int advance,
              DrawChar drawChar) {
    system.SetColor4(colour[0], colour[1], colour[2], colour[3]);
    for (const char* c = text; *c != '\0'; c++) {
        if (zkStr::IsColorEscape(c)) {
            // Steps onto the code character; the loop's own increment then passes it, so an escape
            // takes no width.
            c++;
            if (!forceColour) {
                // Code '0' returns to the caller's colour, and alpha stays the caller's for every
                // code.
                const float* code = *c == '0' ? colour : zkStr::ColorForCode(*c);
                system.SetColor4(code[0], code[1], code[2], colour[3]);
            }
            continue;
        }
        drawChar(x, static_cast<unsigned char>(*c));
        x += advance;
    }
    system.SetColor4(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

void zkRenderSystem::DrawSmallChar(int x, int y, int ch, const zkMaterial* material) {
    DrawGlyph(*this, x, y, ch, SMALL_CHAR_WIDTH, material);
}

void zkRenderSystem::DrawBigChar(int x, int y, int ch, const zkMaterial* material) {
    DrawGlyph(*this, x, y, ch, BIG_CHAR_WIDTH, material);
}

void zkRenderSystem::DrawSmallStringExt(int x, int y, const char* text, const float colour[4], bool forceColour,
                                        const zkMaterial* material) {
    DrawText(*this, x, text, colour, forceColour, SMALL_CHAR_WIDTH,
             [&](int at, int ch) { DrawSmallChar(at, y, ch, material); });
}

void zkRenderSystem::DrawBigStringExt(int x, int y, const char* text, const float colour[4], bool forceColour,
                                      const zkMaterial* material) {
    DrawText(*this, x, text, colour, forceColour, BIG_CHAR_WIDTH,
             [&](int at, int ch) { DrawBigChar(at, y, ch, material); });
}
