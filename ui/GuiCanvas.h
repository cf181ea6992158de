#ifndef UI_GUICANVAS_H
#define UI_GUICANVAS_H

// The GUI device context: the one 2D drawing surface of every window and
// widget. It maps a GUI's virtual screen (640 x 480 unless the GUI forces
// another size) onto the render system's 640 x 480 2D space, with optional
// bars that keep the virtual screen's aspect; clips quads against a stack
// of rectangles; applies the window transform; and draws text from the
// registered fonts, optionally with the glyph scatter effect.
//
// The current font is kept as an index into the font list, not a pointer:
// registering a font may move the list's entries.

#include "baselib/containers/List.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "renderer/RegisteredFont.h"
#include "renderer/RenderSystem.h"
#include "ui/Rectangle.h"

class zkMaterial;

class zkGuiCanvas {
public:
    static constexpr int LINE_BUFFER_SIZE = 1024;
    static constexpr int POINTER_SHAPES = 3;
    static constexpr int SCROLLBAR_MATERIALS = 7;
    static constexpr int MIN_SCATTER_INTENSITY = 3;
    static constexpr int MAX_SCATTER_INTENSITY = 100;

    // Colours window drawing reads; set by Init.
    static zkVec4 colorPurple, colorCyan, colorYellow, colorBlue, colorGreen, colorWhite, colorRed, colorClear,
        colorBlack;

    zkGuiCanvas();
    ~zkGuiCanvas();

    void Init();
    void Shutdown();

    void SetVirtualSize(float width, float height);
    void SetAspectCorrection(bool on) { aspectCorrection = on; }
    void GetVisibleBounds(float* minX, float* maxX, float* minY, float* maxY) const;
    void GetAspectMargins(float width, float height, float* marginX, float* marginY) const;
    void SetTransform(const zkVec3& origin, const zkMat3& matrix);
    void GetTransform(zkVec3& origin, zkMat3& matrix) const;

    void PushClip(const zkRectangle& rect);
    void PopClip();
    // True when nothing is left to draw; texture pointers may be null.
    bool ClipQuad(float* x, float* y, float* w, float* h, float* s1, float* t1, float* s2, float* t2) const;

    // Render-space quads.
    void EmitQuad(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                  const zkMaterial* material);
    void EmitRotatedQuad(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                         const zkMaterial* material, float angle);

    void FillRect(float x, float y, float w, float h, const zkVec4& colour);
    void OutlineRect(float x, float y, float w, float h, float thickness, const zkVec4& colour);
    void DrawImage(float x, float y, float w, float h, const zkMaterial* material, const zkVec4& colour,
                   float texScaleX = 1.0f, float texScaleY = 1.0f);
    void DrawImageRotated(float x, float y, float w, float h, const zkMaterial* material, const zkVec4& colour,
                          float texScaleX, float texScaleY, float angle);
    void DrawImageRegion(float x, float y, float w, float h, const zkMaterial* material, const zkVec4& colour,
                         float s1, float t1, float s2, float t2);
    void SetPointerShape(int shape);
    int GetPointerShape() const { return pointerShape; }
    // Scrollbar pieces for the widgets, in the order of SCROLLBAR_MATERIALS.
    const zkMaterial* GetScrollbarMaterial(int index) const { return scrollbarMaterials[index]; }
    void DrawPointer(float* x, float* y, float size);

    int LoadFont(const char* name);
    void SelectFont(int index);
    int GetFontCount() const { return fonts.Num(); }
    // Index of the current font; -1 without fonts.
    int GetCurrentFont() const { return currentFont; }
    const fontPointSize_t* SelectFontSize(float scale);
    int GlyphAdvance(char c, float scale);
    int LineHeight(float scale);
    int WidestGlyph(float scale);
    int MeasureText(const char* text, float scale, int limit);

    void DrawGlyph(float x, float y, float width, float height, float scale, float s1, float t1, float s2, float t2,
                   const zkMaterial* material);
    void DrawCaret(float x, float y, float scale);
    int DrawTextLine(float x, float y, float scale, zkVec4 colour, const char* text, float adjust, int limit,
                     int style, int cursor);
    int DrawTextBlock(const char* text, float scale, int align, const zkVec4& colour, const zkRectangle& rect,
                      bool wrap, int cursor = -1, bool calcOnly = false, zkList<int>* breaks = nullptr,
                      int limit = 0);

    void BeginGlyphScatter(float progress, int intensity);
    void EndGlyphScatter();
    bool IsGlyphScatterActive() const { return scatterActive; }

    float GetScaleX() const { return scaleX; }
    float GetScaleY() const { return scaleY; }
    float GetOffsetX() const { return offsetX; }
    float GetOffsetY() const { return offsetY; }
    float GetVirtualWidth() const { return virtualWidth; }
    float GetVirtualHeight() const { return virtualHeight; }
    int GetClipDepth() const { return clipStack.Num(); }

    // Read and written directly by window drawing and the edit window.
    bool clippingEnabled = false;
    bool overtypeMode = false;

    // The glyph scatter's hash: a pure function of its seed, in 0..1.
    static float ScatterHash(unsigned int z);

private:
    struct zkScatterLine;

    // The screen size the mapping uses; false when it is not positive.
    bool ScreenSize(float& width, float& height) const;
    void ToRenderSpace(float& x, float& y, float& w, float& h) const;
    bool TransformIsIdentity() const;
    void TransformVertex(zkVec3& v) const;
    void SetRenderColour(const zkVec4& colour);
    // Readies a solid rectangle: sets the colour, clips, maps into render
    // space; false when nothing of it is drawn.
    bool PrepareSolidRect(float& x, float& y, float& w, float& h, const zkVec4& colour);
    const fontGlyph_t& Glyph(unsigned char c) const { return currentFace->glyphs[c]; }
    float LineWidth(const char* text, int length, float scale);
    void DrawScatteredGlyph(const zkScatterLine& line, const fontGlyph_t& glyph, unsigned char c, int k, float restX,
                            float restY, float s);
    void DrawGlyphAt(const fontGlyph_t& glyph, float x, float y, float s);

    const zkMaterial* pointerMaterials[POINTER_SHAPES] = {};
    const zkMaterial* scrollbarMaterials[SCROLLBAR_MATERIALS] = {};
    const zkMaterial* whiteMaterial = nullptr;
    int currentFont = -1;
    const fontPointSize_t* currentFace = nullptr;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float virtualHeight = zkRenderSystem::SCREEN_HEIGHT;
    float virtualWidth = zkRenderSystem::SCREEN_WIDTH;
    int pointerShape = 0;
    zkList<zkRectangle> clipStack;
    zkStr fontLanguage;
    zkMat3 matrix;
    zkVec3 origin;
    bool hasTransform = false;   // the matrix differs from the identity
    bool aspectCorrection = true;
    bool scatterActive = false;
    float scatterProgress = 0.0f;
    int scatterIntensity = 0;
    zkVec4 currentColour;

    // One list for the whole program: a font's index is the number windows store.
    static zkList<registeredFont_t> fonts;
};

#endif
