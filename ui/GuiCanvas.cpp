/*
 * Draws rectangles, pictures, the pointer and text for GUI windows, which work in virtual
 * coordinates. A draw call sets the colour, clips in virtual space, converts with ToRenderSpace
 * and hands a four-corner quad to the render system, after turning it if a transform is set. Text
 * goes through DrawTextBlock, which breaks lines, and DrawTextLine, which places glyphs, colours
 * and the caret, both measuring with the face that SelectFontSize picked for the scale. Init has
 * to run before drawing, as it sets the scales, materials and fonts; the font list and the named
 * colours are shared by all canvases.
 */
#include "ui/GuiCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/math/DrawVert.h"
#include "baselib/math/Math.h"
#include "baselib/text/Str.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/common/AsyncTic.h"
#include "renderer/RenderSystem.h"
#include "renderer/geometry/TriSurface.h"
#include "ui/WidgetSupport.h"

namespace {

// Both limits are inclusive and are read at each size selection, so a change takes effect at once.
// With the defaults, 0.10 uses the small face, 0.25 the medium one and 0.61 the large one.
zkCVar gui_smallFontLimit("gui_smallFontLimit", "0.10", CVAR_GUI | CVAR_ARCHIVE,
                          "text scales up to this value use the small face");
zkCVar gui_mediumFontLimit("gui_mediumFontLimit", "0.60", CVAR_GUI | CVAR_ARCHIVE,
                           "text scales up to this value use the medium face");

constexpr float WIDE_ASPECT = 1.3333334f;
constexpr float IDENTITY_EPSILON = 0.000001f;
constexpr float MARGIN_EPSILON = 0.0001f;
constexpr int CLIP_GRANULARITY = 16;
constexpr int FONT_LIST_GRANULARITY = 16;
// Two triangles sharing the diagonal from corner 0 to corner 2. The order relies on the corners
// being stored as top left, top right, bottom right, bottom left.
constexpr int QUAD_INDEX_ORDER[QUAD_INDEXES] = {3, 0, 2, 2, 0, 1};
constexpr int CARET_BLINK_BIT = 16;   // tics on, then as many off
constexpr int TEXT_LINE_GAP = 5;
constexpr int CARET_ESCAPE_FRACTION = 5;
constexpr int SMALL_FACE = 0;
constexpr int MEDIUM_FACE = 1;
constexpr int LARGE_FACE = 2;
// Text measures are whole pixels. A scale or rectangle from outside data can
// be huge or not a number, so a measure is held well inside the int range,
// where sums of measures cannot overflow either.
constexpr float MAX_TEXT_PIXELS = 16777216.0f;

// Truncates toward zero, so 7.9 gives 7. Measuring and layout both round through here and so agree
// with each other.
int TextPixels(float value) {
    return TruncateToInt(std::clamp(value, -MAX_TEXT_PIXELS, MAX_TEXT_PIXELS));
}

constexpr const char* WHITE_MATERIAL = "gfx/guis/white";
constexpr const char* POINTER_MATERIALS[zkGuiCanvas::POINTER_SHAPES] = {
    "guis/assets/guicursor_arrow.tga", "guis/assets/guicursor_hand.tga", "guis/assets/guicursor_menu.tga"};
constexpr const char* SCROLLBAR_MATERIALS[zkGuiCanvas::SCROLLBAR_MATERIALS] = {
    "gfx/guis/scrollbarh",     "gfx/guis/scrollbarv",    "gfx/guis/scrollbar_thumb", "gfx/guis/scrollbar_right",
    "gfx/guis/scrollbar_left", "gfx/guis/scrollbar_up", "gfx/guis/scrollbar_down"};
// Languages whose fonts are the English ones.
constexpr const char* ENGLISH_FONT_LANGUAGES[] = {"french", "german", "spanish", "italian"};

// Multiplies a row vector by the matrix, so each matrix row is the image of one axis.
zkVec3 MultiplyRow(const zkVec3& d, const zkMat3& m) {
    return zkVec3(d.x * m.mat[0].x + d.y * m.mat[1].x + d.z * m.mat[2].x,
                  d.x * m.mat[0].y + d.y * m.mat[1].y + d.z * m.mat[2].y,
                  d.x * m.mat[0].z + d.y * m.mat[1].z + d.z * m.mat[2].z);
}

zkVec4 WithAlpha(const zkVec4& colour, float alpha) {
    return zkVec4(colour.x, colour.y, colour.z, alpha);
}

struct zkPoint {
    float x, y;
};

// Cubic curve from p0 at s = 0 to p3 at s = 1. The four weights add up to 1, and p1 and p2 pull
// the path without lying on it in general.
zkPoint Bezier(const zkPoint& p0, const zkPoint& p1, const zkPoint& p2, const zkPoint& p3, float s) {
    const float q = 1.0f - s;
    const float a = q * q * q;
    const float b = 3.0f * q * q * s;
    const float c = 3.0f * q * s * s;
    const float d = s * s * s;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

}  // namespace

// currentFace points into this list's storage. An append can move that storage, so the face has to
// be selected again afterwards.
zkList<registeredFont_t> zkGuiCanvas::fonts;
zkVec4 zkGuiCanvas::colorPurple, zkGuiCanvas::colorCyan, zkGuiCanvas::colorYellow, zkGuiCanvas::colorBlue,
    zkGuiCanvas::colorGreen, zkGuiCanvas::colorWhite, zkGuiCanvas::colorRed, zkGuiCanvas::colorClear,
    zkGuiCanvas::colorBlack;

// What the glyph scatter needs of the whole line.
struct zkGuiCanvas::zkScatterLine {
    float width;       // v
    float height;      // u
    int glyphs;        // n
    float startX;      // x0
    float baseline;    // y
};

zkGuiCanvas::zkGuiCanvas() {
    clipStack.SetGranularity(CLIP_GRANULARITY);
    fonts.SetGranularity(FONT_LIST_GRANULARITY);
    matrix.Identity();
    origin.Zero();
    currentColour.Set(1.0f, 1.0f, 1.0f, 1.0f);
}

zkGuiCanvas::~zkGuiCanvas() = default;

void zkGuiCanvas::Init() {
    aspectCorrection = true;
    SetVirtualSize(zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT);
    float sw = 0.0f;
    float sh = 0.0f;
    scaleX = scaleY = offsetX = offsetY = 0.0f;
    if (!ScreenSize(sw, sh)) {
        scaleX = scaleY = 1.0f;
    } else {
        // One factor for both axes keeps shapes undistorted: a screen at least as wide as 4:3 is
        // fitted by height, a narrower one by width. The remaining space is split evenly into the
        // offsets.
        const float d = sw / sh >= WIDE_ASPECT ? sh / zkRenderSystem::SCREEN_HEIGHT : sw / zkRenderSystem::SCREEN_WIDTH;
        scaleX = zkRenderSystem::SCREEN_WIDTH / sw * d;
        scaleY = zkRenderSystem::SCREEN_HEIGHT / sh * d;
        offsetX = (sw - d * zkRenderSystem::SCREEN_WIDTH) * 0.5f * (zkRenderSystem::SCREEN_WIDTH / sw);
        offsetY = (sh - d * zkRenderSystem::SCREEN_HEIGHT) * 0.5f * (zkRenderSystem::SCREEN_HEIGHT / sh);
    }
    // Every material the canvas draws with takes the GUI sort, as the windows' own materials do: a GUI drawn on
    // a surface of the world is sorted with the world's surfaces, and a fill of another sort would be drawn
    // after (over) the pictures and text the windows draw on it.
    whiteMaterial = FindGuiMaterial(WHITE_MATERIAL);
    fonts.SetGranularity(1);
    // The language has to be settled before LoadFont, which builds the font folder from it.
    fontLanguage = cvarSystem->GetString("sys_lang");
    for (const char* language : ENGLISH_FONT_LANGUAGES) {
        if (std::strcmp(fontLanguage.c_str(), language) == 0) {
            fontLanguage = "english";
        }
    }
    LoadFont("fonts");
    SelectFont(0);
    colorPurple.Set(1.0f, 0.0f, 1.0f, 1.0f);
    colorCyan.Set(0.0f, 1.0f, 1.0f, 1.0f);
    colorYellow.Set(1.0f, 1.0f, 0.0f, 1.0f);
    colorBlue.Set(0.0f, 0.0f, 1.0f, 1.0f);
    colorGreen.Set(0.0f, 1.0f, 0.0f, 1.0f);
    colorWhite.Set(1.0f, 1.0f, 1.0f, 1.0f);
    colorRed.Set(1.0f, 0.0f, 0.0f, 1.0f);
    colorClear.Set(0.0f, 0.0f, 0.0f, 0.0f);
    colorBlack.Set(0.0f, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < POINTER_SHAPES; i++) {
        pointerMaterials[i] = FindGuiMaterial(POINTER_MATERIALS[i]);
    }
    for (int i = 0; i < SCROLLBAR_MATERIALS; i++) {
        scrollbarMaterials[i] = FindGuiMaterial(::SCROLLBAR_MATERIALS[i]);
    }
    // Drawing state starts from known values: the first pointer shape, clipping on, overtyping on
    // and no transform.
    pointerShape = 0;
    clippingEnabled = true;
    overtypeMode = true;
    matrix.Identity();
    origin.Zero();
    hasTransform = false;
}

void zkGuiCanvas::Shutdown() {
    clipStack.Clear();
    fonts.Clear();
    currentFont = -1;
    // The face pointed into the list cleared above.
    currentFace = nullptr;
    scatterActive = false;
    scatterProgress = 0.0f;
    scatterIntensity = 0;
    aspectCorrection = true;
}

bool zkGuiCanvas::ScreenSize(float& width, float& height) const {
    int w = 0;
    int h = 0;
    if (renderSystem != nullptr) {
        renderSystem->GetRenderSize(w, h);
    }
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    // False also covers a missing render system. Callers divide by the two sizes only after a true
    // result.
    return w > 0 && h > 0;
}

void zkGuiCanvas::SetVirtualSize(float width, float height) {
    virtualWidth = width > 0.0f ? width : zkRenderSystem::SCREEN_WIDTH;
    virtualHeight = height > 0.0f ? height : zkRenderSystem::SCREEN_HEIGHT;
    scaleX = scaleY = offsetX = offsetY = 0.0f;
    // A size of zero or less leaves both scales at 0. GetVisibleBounds and TransformVertex test
    // for that before they divide by a scale.
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    float sw = 0.0f;
    float sh = 0.0f;
    if (!ScreenSize(sw, sh) || !aspectCorrection) {
        // Without a known screen or with correction off, each axis is stretched on its own and
        // there are no offsets.
        scaleX = zkRenderSystem::SCREEN_WIDTH / width;
        scaleY = zkRenderSystem::SCREEN_HEIGHT / height;
        return;
    }
    // Taking SCREEN_WIDTH and SCREEN_HEIGHT as 640 and 480, a 640 by 480 page on a 1920 by 1080
    // screen gives e = 2.25, scaleX = 0.75, scaleY = 1 and offsetX = 80: the page keeps its shape
    // and is centred between side margins.
    const float e = sw / sh >= width / height ? sh / height : sw / width;
    scaleX = zkRenderSystem::SCREEN_WIDTH / sw * e;
    scaleY = zkRenderSystem::SCREEN_HEIGHT / sh * e;
    offsetX = (sw - e * width) * 0.5f * (zkRenderSystem::SCREEN_WIDTH / sw);
    offsetY = (sh - e * height) * 0.5f * (zkRenderSystem::SCREEN_HEIGHT / sh);
}

void zkGuiCanvas::GetVisibleBounds(float* minX, float* maxX, float* minY, float* maxY) const {
    *minX = 0.0f;
    *maxX = virtualWidth;
    *minY = 0.0f;
    *maxY = virtualHeight;
    // Inverts the mapping of ToRenderSpace. With a width of 640, a scale of 0.75 and an offset of
    // 80, the visible range runs from about -106.7 to 746.7, so it includes the margins beside the
    // page.
    if (scaleX != 0.0f) {
        *minX = (0.0f - offsetX) / scaleX;
        *maxX = (virtualWidth - offsetX) / scaleX;
        if (*maxX < *minX) {
            std::swap(*minX, *maxX);
        }
    }
    if (scaleY != 0.0f) {
        *minY = (0.0f - offsetY) / scaleY;
        *maxY = (virtualHeight - offsetY) / scaleY;
        if (*maxY < *minY) {
            std::swap(*minY, *maxY);
        }
    }
}

void zkGuiCanvas::GetAspectMargins(float width, float height, float* marginX, float* marginY) const {
    *marginX = 0.0f;
    *marginY = 0.0f;
    float sw = 0.0f;
    float sh = 0.0f;
    if (!aspectCorrection || width <= 0.0f || height <= 0.0f || !ScreenSize(sw, sh)) {
        return;
    }
    const float c = sw / sh;
    const float e = width / height;
    // For 640 by 480 on a 16:9 screen the ratio c / e is 1.333, which gives 0.333 * 640 / 2, about
    // 106.7 units on each side. The epsilon keeps rounding from producing a sliver of margin when
    // the shapes match.
    if (c > e + MARGIN_EPSILON) {
        *marginX = (c / e - 1.0f) * width * 0.5f;
    } else if (e > c + MARGIN_EPSILON) {
        *marginY = (e / c - 1.0f) * height * 0.5f;
    }
}

void zkGuiCanvas::SetTransform(const zkVec3& newOrigin, const zkMat3& newMatrix) {
    origin = newOrigin;
    matrix = newMatrix;
    // Decided once here instead of for every quad.
    hasTransform = !TransformIsIdentity();
}

void zkGuiCanvas::GetTransform(zkVec3& outOrigin, zkMat3& outMatrix) const {
    outOrigin = origin;
    outMatrix = matrix;
}

void zkGuiCanvas::PushClip(const zkRectangle& rect) {
    clipStack.Append(rect);
}

void zkGuiCanvas::PopClip() {
    // A pop without a matching push is ignored.
    if (clipStack.Num() > 0) {
        clipStack.RemoveIndex(clipStack.Num() - 1);
    }
}

// The bottom entry is the whole screen that the GUI's redraw pushes first;
// it is never applied.
bool zkGuiCanvas::ClipQuad(float* x, float* y, float* w, float* h, float* s1, float* t1, float* s2,
                           float* t2) const {
    // True means that nothing is left to draw. With clipping off or no rectangles the quad passes
    // unchanged.
    if (!clippingEnabled || clipStack.Num() == 0) {
        return false;
    }
    // Runs from the newest rectangle down to entry 1, each cutting what the newer ones left over.
    for (int i = clipStack.Num() - 1; i > 0; i--) {
        // A quad without a positive size is not cut further, which also keeps the divisions by the
        // old width and height valid. Callers turn mirrored quads to positive sizes first for this
        // reason.
        if (*w <= 0.0f || *h <= 0.0f) {
            break;
        }
        const zkRectangle& c = clipStack[i];
        // The size before this cut: the texture coordinates still belong to it and are moved in
        // proportion below.
        const float ox = *x, oy = *y, ow = *w, oh = *h;
        if (*x < c.x) {
            *w -= c.x - *x;
            *x = c.x;
        } else if (*x > c.x + c.w) {
            *x = *y = *w = *h = 0.0f;
        }
        if (*y < c.y) {
            *h -= c.y - *y;
            *y = c.y;
        } else if (*y > c.y + c.h) {
            *x = *y = *w = *h = 0.0f;
        }
        if (*w > c.w) {
            *w = c.w - *x + c.x;
        } else if (*x + *w > c.x + c.w) {
            *w = c.x + c.w - *x;
        }
        if (*h > c.h) {
            *h = c.h - *y + c.y;
        } else if (*y + *h > c.y + c.h) {
            *h = c.y + c.h - *y;
        }
        if (s1 != nullptr && t1 != nullptr && s2 != nullptr && t2 != nullptr && ow > 0.0f) {
            const auto lerp = [](float a, float b, float u) { return a * (1.0f - u) + b * u; };
            // A quad at x = 10 and 20 wide, cut on its left at 15, keeps a width of 15. Its
            // texture range 0 to 1 becomes 0.25 to 1, so the picture is cropped and not squeezed.
            // All four values are computed before any is stored.
            const float ns1 = lerp(*s1, *s2, (*x - ox) / ow);
            const float ns2 = lerp(*s1, *s2, (*x + *w - ox) / ow);
            const float nt1 = lerp(*t1, *t2, (*y - oy) / oh);
            const float nt2 = lerp(*t1, *t2, (*y + *h - oy) / oh);
            *s1 = ns1;
            *s2 = ns2;
            *t1 = nt1;
            *t2 = nt2;
        }
    }
    return *w == 0.0f || *h == 0.0f;
}

void zkGuiCanvas::ToRenderSpace(float& x, float& y, float& w, float& h) const {
    x = scaleX * x + offsetX;
    y = scaleY * y + offsetY;
    // Sizes take the scale but not the offset, which applies to positions.
    w = scaleX * w;
    h = scaleY * h;
}

bool zkGuiCanvas::TransformIsIdentity() const {
    // The origin is not tested: with an identity matrix it is subtracted and added back, so it has
    // no effect.
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            const float identity = row == column ? 1.0f : 0.0f;
            if (std::fabs(matrix.mat[row][column] - identity) > IDENTITY_EPSILON) {
                return false;
            }
        }
    }
    return true;
}

void zkGuiCanvas::TransformVertex(zkVec3& v) const {
    // A scale of 0 cannot be divided out, so the matrix is applied to the coordinates as they are.
    if (scaleX == 0.0f || scaleY == 0.0f) {
        v = MultiplyRow(v - origin, matrix) + origin;
        return;
    }
    // The vertex arrives in render space. It is taken back to virtual space, turned about the
    // origin there and scaled again, because turning it after an uneven scale would skew the
    // shape.
    const zkVec3 d((v.x - offsetX) / scaleX - origin.x, (v.y - offsetY) / scaleY - origin.y, v.z - origin.z);
    const zkVec3 moved = MultiplyRow(d, matrix) + origin;
    v.Set(moved.x * scaleX + offsetX, moved.y * scaleY + offsetY, moved.z);
}

void zkGuiCanvas::EmitQuad(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                           const zkMaterial* material) {
    EmitRotatedQuad(x, y, w, h, s1, t1, s2, t2, material, 0.0f);
}

void zkGuiCanvas::EmitRotatedQuad(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                                  const zkMaterial* material, float angle) {
    zkDrawVert verts[QUAD_VERTS];
    // Vertex fields that are not set below go to the renderer as zeros.
    std::memset(verts, 0, sizeof(verts));
    verts[0].xyz.Set(x, y, 0.0f);
    verts[0].st.Set(s1, t1);
    verts[1].xyz.Set(x + w, y, 0.0f);
    verts[1].st.Set(s2, t1);
    verts[2].xyz.Set(x + w, y + h, 0.0f);
    verts[2].st.Set(s2, t2);
    verts[3].xyz.Set(x, y + h, 0.0f);
    verts[3].st.Set(s1, t2);
    // The whole-quad transform comes before the quad's own angle and is skipped for the common
    // case of an identity matrix.
    const bool transformed = hasTransform;
    if (transformed) {
        for (zkDrawVert& vert : verts) {
            TransformVertex(vert.xyz);
        }
    }
    bool moved = transformed;
    if (angle != 0.0f) {
        const float cx = x + w * 0.5f;
        const float cy = y + h * 0.5f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        for (zkDrawVert& vert : verts) {
            const float dx = vert.xyz.x - cx;
            const float dy = vert.xyz.y - cy;
            // The angle is in radians. As y grows downward, a positive angle moves a point right
            // of the centre upward, which is counter-clockwise on the screen.
            vert.xyz.x = cx + c * dx + s * dy;
            vert.xyz.y = cy - s * dx + c * dy;
        }
        // A turned quad is flagged for its angle alone.
        moved = true;
    }
    if (renderSystem != nullptr) {
        renderSystem->DrawVertexList(verts, QUAD_INDEX_ORDER, QUAD_VERTS, QUAD_INDEXES, material, moved);
    }
}

void zkGuiCanvas::SetRenderColour(const zkVec4& colour) {
    if (renderSystem != nullptr) {
        renderSystem->SetColor4(colour.x, colour.y, colour.z, colour.w);
    }
}

bool zkGuiCanvas::PrepareSolidRect(float& x, float& y, float& w, float& h, const zkVec4& colour) {
    if (colour.w == 0.0f) {
        return false;
    }
    SetRenderColour(colour);
    // Clipping has to come before the conversion, since the clip rectangles are in virtual
    // coordinates.
    if (ClipQuad(&x, &y, &w, &h, nullptr, nullptr, nullptr, nullptr)) {
        return false;
    }
    ToRenderSpace(x, y, w, h);
    return true;
}

void zkGuiCanvas::FillRect(float x, float y, float w, float h, const zkVec4& colour) {
    if (!PrepareSolidRect(x, y, w, h, colour)) {
        return;
    }
    EmitQuad(x, y, w, h, 0.0f, 0.0f, 0.0f, 0.0f, whiteMaterial);
}

void zkGuiCanvas::OutlineRect(float x, float y, float w, float h, float thickness, const zkVec4& colour) {
    if (!PrepareSolidRect(x, y, w, h, colour)) {
        return;
    }
    // Two upright and two level bars laid inside the rectangle, overlapping at the corners. The
    // thickness is added after the conversion, so it is in render units and does not grow with the
    // page's scale.
    EmitQuad(x, y, thickness, h, 0.0f, 0.0f, 0.0f, 0.0f, whiteMaterial);
    EmitQuad(x + w - thickness, y, thickness, h, 0.0f, 0.0f, 0.0f, 0.0f, whiteMaterial);
    EmitQuad(x, y, w, thickness, 0.0f, 0.0f, 0.0f, 0.0f, whiteMaterial);
    EmitQuad(x, y + h - thickness, w, thickness, 0.0f, 0.0f, 0.0f, 0.0f, whiteMaterial);
}

void zkGuiCanvas::DrawImage(float x, float y, float w, float h, const zkMaterial* material, const zkVec4& colour,
                            float texScaleX, float texScaleY) {
    DrawImageRotated(x, y, w, h, material, colour, texScaleX, texScaleY, 0.0f);
}

// A negative size mirrors the picture; the scale repeats the texture.
void zkGuiCanvas::DrawImageRotated(float x, float y, float w, float h, const zkMaterial* material,
                                   const zkVec4& colour, float texScaleX, float texScaleY, float angle) {
    SetRenderColour(colour);
    // A negative texture scale is turned into a negative size, so the mirroring is handled in one
    // place below. Two negatives cancel: a width of -32 with a scale of -1 draws the picture
    // unmirrored.
    if (texScaleX < 0.0f) {
        w = -w;
        texScaleX = -texScaleX;
    }
    if (texScaleY < 0.0f) {
        h = -h;
        texScaleY = -texScaleY;
    }
    float s1 = 0.0f, s2 = texScaleX, t1 = 0.0f, t2 = texScaleY;
    // The size is made positive and the texture ends are exchanged instead, because ClipQuad does
    // not cut a quad of negative size.
    if (w < 0.0f) {
        w = -w;
        s1 = texScaleX;
        s2 = 0.0f;
    }
    if (h < 0.0f) {
        h = -h;
        t1 = texScaleY;
        t2 = 0.0f;
    }
    // A turned picture skips the clip rectangles, which can cut upright quads only.
    if (angle == 0.0f && ClipQuad(&x, &y, &w, &h, &s1, &t1, &s2, &t2)) {
        return;
    }
    ToRenderSpace(x, y, w, h);
    EmitRotatedQuad(x, y, w, h, s1, t1, s2, t2, material, angle);
}

void zkGuiCanvas::DrawImageRegion(float x, float y, float w, float h, const zkMaterial* material,
                                  const zkVec4& colour, float s1, float t1, float s2, float t2) {
    if (material == nullptr) {
        return;
    }
    SetRenderColour(colour);
    if (w < 0.0f) {
        w = -w;
        std::swap(s1, s2);
    }
    if (h < 0.0f) {
        h = -h;
        std::swap(t1, t2);
    }
    // The caller's texture range shrinks with the quad, so a partly clipped region shows the
    // matching part of the image.
    if (ClipQuad(&x, &y, &w, &h, &s1, &t1, &s2, &t2)) {
        return;
    }
    ToRenderSpace(x, y, w, h);
    EmitQuad(x, y, w, h, s1, t1, s2, t2, material);
}

void zkGuiCanvas::SetPointerShape(int shape) {
    pointerShape = shape >= 0 && shape < POINTER_SHAPES ? shape : 0;
}

void zkGuiCanvas::DrawPointer(float* x, float* y, float size) {
    float minX, maxX, minY, maxY;
    // The caller's position is written back clamped, so the pointer cannot drift beyond the
    // visible area, which includes the margins beside the page. The clip rectangles do not apply
    // to the pointer.
    GetVisibleBounds(&minX, &maxX, &minY, &maxY);
    *x = std::clamp(*x, minX, maxX);
    *y = std::clamp(*y, minY, maxY);
    SetRenderColour(colorWhite);
    EmitQuad(scaleX * *x + offsetX, scaleY * *y + offsetY, scaleX * size, scaleY * size, 0.0f, 0.0f, 1.0f, 1.0f,
             pointerMaterials[pointerShape]);
}

int zkGuiCanvas::LoadFont(const char* name) {
    // A font already loaded under this name, whatever its case, is reused and its index returned.
    for (int i = 0; i < fonts.Num(); i++) {
        if (zkStr::CompareNoCase(fonts[i].name, name) == 0) {
            return i;
        }
    }
    zkStr fileName = zkStr::CompareNoCase(name, "fonts") == 0 ? "fonts" : name;
    char folder[FONT_NAME_LENGTH + 16];
    zkStr::snPrintf(folder, sizeof(folder), "fonts/%s", fontLanguage.c_str());
    // Puts the language into the path: with english, "fonts" becomes "fonts/english" and "fonts/x"
    // becomes "fonts/english/x".
    fileName.ReplaceAll("fonts", folder);
    // Large record: built in the list's new slot only once it registered.
    registeredFont_t* font = new registeredFont_t{};
    const bool registered = renderSystem != nullptr && renderSystem->RegisterFont(fileName.c_str(), *font);
    int index = -1;
    if (registered) {
        // Stored under the requested name and not the language path, since that is what the search
        // above compares. A font that failed is not stored, so a later call tries again and this
        // one returns -1.
        zkStr::Copynz(font->name, name, FONT_NAME_LENGTH);
        index = fonts.Append(*font);
    } else {
        common->Printf("Could not register font %s [%s]\n", name, fileName.c_str());
    }
    delete font;
    // The face pointer may have moved with the list's storage.
    if (currentFont >= 0) {
        SelectFont(currentFont);
    }
    return index;
}

void zkGuiCanvas::SelectFont(int index) {
    if (fonts.Num() == 0) {
        currentFont = -1;
        currentFace = nullptr;
        return;
    }
    // An index outside the list falls back to the first font. The small face is a starting choice;
    // text operations pick the face for their scale themselves.
    currentFont = index >= 0 && index < fonts.Num() ? index : 0;
    currentFace = &fonts[currentFont].sizes[SMALL_FACE];
}

// Without a registered font there is nothing to measure or draw: every text
// operation then answers 0 and draws nothing.
const fontPointSize_t* zkGuiCanvas::SelectFontSize(float scale) {
    // A null result also clears currentFace, which DrawTextBlock tests after measuring.
    if (currentFont < 0 || currentFont >= fonts.Num()) {
        currentFace = nullptr;
        return nullptr;
    }
    registeredFont_t& font = fonts[currentFont];
    int face = LARGE_FACE;
    if (scale <= gui_smallFontLimit.GetFloat()) {
        face = SMALL_FACE;
    } else if (scale <= gui_mediumFontLimit.GetFloat()) {
        face = MEDIUM_FACE;
    }
    currentFace = &font.sizes[face];
    // LineHeight and WidestGlyph read these two from the font record, so they select the size
    // first. The values change with the face and are right for the last selected scale.
    font.maxHeight = font.sizeMaxima[face][0];
    font.maxWidth = font.sizeMaxima[face][1];
    return currentFace;
}

int zkGuiCanvas::GlyphAdvance(char c, float scale) {
    if (SelectFontSize(scale) == nullptr) {
        return 0;
    }
    // The cast to unsigned keeps bytes above 127 from becoming negative glyph indexes where char
    // is signed.
    return TextPixels(Glyph(static_cast<unsigned char>(c)).advance * scale * currentFace->glyphScale);
}

int zkGuiCanvas::LineHeight(float scale) {
    if (SelectFontSize(scale) == nullptr) {
        return 0;
    }
    return TextPixels(scale * currentFace->glyphScale * fonts[currentFont].maxHeight);
}

int zkGuiCanvas::WidestGlyph(float scale) {
    if (SelectFontSize(scale) == nullptr) {
        return 0;
    }
    return TextPixels(scale * currentFace->glyphScale * fonts[currentFont].maxWidth);
}

float zkGuiCanvas::LineWidth(const char* text, int length, float scale) {
    float advances = 0.0f;
    // Needs a face selected by the caller. The length counts bytes, including the two of a colour
    // escape, which add no width. Advances are summed unscaled and rounded once, so rounding does
    // not build up along the line.
    for (int i = 0; i < length && text[i] != '\0'; i++) {
        if (zkStr::IsColorEscape(text + i)) {
            i++;
            continue;
        }
        advances += static_cast<float>(Glyph(static_cast<unsigned char>(text[i])).advance);
    }
    return static_cast<float>(TextPixels(scale * currentFace->glyphScale * advances));
}

int zkGuiCanvas::MeasureText(const char* text, float scale, int limit) {
    if (text == nullptr || SelectFontSize(scale) == nullptr) {
        return 0;
    }
    // Any limit below 1 means the whole text, so a caller that wants the width of an empty prefix
    // has to use 0 itself.
    const int length = limit >= 1 ? limit : static_cast<int>(std::strlen(text));
    return TextPixels(LineWidth(text, length, scale));
}

void zkGuiCanvas::DrawGlyph(float x, float y, float width, float height, float scale, float s1, float t1,
                            float s2, float t2, const zkMaterial* material) {
    float w = width * scale;
    float h = height * scale;
    if (ClipQuad(&x, &y, &w, &h, &s1, &t1, &s2, &t2)) {
        return;
    }
    ToRenderSpace(x, y, w, h);
    EmitQuad(x, y, w, h, s1, t1, s2, t2, material);
}

void zkGuiCanvas::DrawGlyphAt(const fontGlyph_t& glyph, float x, float y, float s) {
    DrawGlyph(x, y, static_cast<float>(glyph.imageWidth), static_cast<float>(glyph.imageHeight), s, glyph.s1,
              glyph.t1, glyph.s2, glyph.t2, glyph.material);
}

void zkGuiCanvas::DrawCaret(float x, float y, float scale) {
    // Shown while the tic number's bit 16 is clear: tics 0 to 15 show the caret, 16 to 31 hide it.
    if ((com_ticNumber & CARET_BLINK_BIT) != 0 || SelectFontSize(scale) == nullptr) {
        return;
    }
    const float s = scale * currentFace->glyphScale;
    // The caret's shape tells the mode: an underscore overtypes, a bar inserts. It is placed like
    // any glyph, its top measured up from the baseline y.
    const fontGlyph_t& glyph = Glyph(overtypeMode ? '_' : '|');
    DrawGlyphAt(glyph, x, y - glyph.top * s, s);
}

float zkGuiCanvas::ScatterHash(unsigned int z) {
    // Mixes the bits so that neighbouring seeds give unrelated results. The low 24 bits are scaled
    // to the range from 0 up to but not including 1, and a float holds each of those values
    // exactly.
    z ^= z >> 16;
    z *= 0x7feb352du;
    z ^= z >> 15;
    z *= 0x846ca68bu;
    z ^= z >> 16;
    return static_cast<float>(z & 0xffffffu) * (1.0f / 16777216.0f);
}

// One glyph of a scattered line, flying along a cubic curve from a spot
// near the line to its resting place; a fading ghost trails it early on.
void zkGuiCanvas::DrawScatteredGlyph(const zkScatterLine& line, const fontGlyph_t& glyph, unsigned char c, int k,
                                     float restX, float restY, float s) {
    // The seed depends on the character, its place and the intensity, but not on progress. A glyph
    // therefore gets the same random numbers in each frame and keeps to one path. Each offset
    // passed to r stands for one separate choice.
    const unsigned int seed = c * 911u + static_cast<unsigned int>(k) * 131u +
                              static_cast<unsigned int>(scatterIntensity) * 37u;
    const auto r = [seed](unsigned int j) { return ScatterHash(seed + j); };
    const float intensity = static_cast<float>(scatterIntensity);
    const float u = line.height;
    const float v = line.width;
    // Glyphs start between 0.03 and 0.12 of the progress and all arrive at 1. With a delay of 0.1
    // and a progress of 0.55, t is 0.5 and the smoothed ease is 0.5 as well.
    const float delay = r(17) * 0.09f + 0.03f;
    float span = 1.0f - delay;
    if (!(span > 0.001f)) {
        span = 0.001f;
    }
    const float t = std::clamp((scatterProgress - delay) / span, 0.0f, 1.0f);
    const float ease = t * t * (3.0f - 2.0f * t);
    const float q = 1.0f - ease;
    const float bend = (intensity - 3.0f) * 0.08f + 1.0f;
    const float midY = line.baseline - (0.2f - (2.0f * r(41) - 1.0f) * 0.55f) * u;
    const float midX = (r(35) * 0.08f + 0.66f) * v + line.startX;
    float nx = (0.02f * intensity + 0.3f) * v + 2.25f * u;
    // The sideways reach is held between 1.6 line heights and the line's width plus 4 heights, and
    // the upward reach below between 0.85 and 5 heights, so very short or long lines still scatter
    // sensibly.
    nx = 1.6f * u > nx ? 1.6f * u : std::min(4.0f * u + v, nx);
    float ry = (0.1f * intensity + 1.45f) * u;
    ry = 0.85f * u > ry ? 0.85f * u : std::min(5.0f * u, ry);
    const float spread =
        (0.5f - (line.glyphs < 2 ? 0.5f : static_cast<float>(k) / static_cast<float>(line.glyphs - 1))) * v * 0.28f;
    const zkPoint p0 = {(2.0f * r(49) - 1.0f) * nx + spread + midX, (2.0f * r(55) - 1.0f) * ry + midY};
    const zkPoint p1 = {(2.0f * r(65) - 1.0f) * nx * (0.08f * bend + 0.55f) + midX,
                        (2.0f * r(71) - 1.0f) * ry * (0.05f * bend + 0.55f) + midY};
    // Each offset here carries q, so this control point closes in on the resting place as the
    // flight ends. At ease 1 the curve yields exactly that place.
    const zkPoint p2 = {(2.0f * r(83) - 1.0f) * nx * q * 0.18f + spread * q * 0.35f + restX,
                        (2.0f * r(89) - 1.0f) * ry * q * 0.16f + restY};
    const zkPoint p3 = {restX, restY};
    const zkPoint at = Bezier(p0, p1, p2, p3, ease);
    if (q > 0.12f) {
        const zkPoint ghostP1 = {(2.0f * r(95) - 1.0f) * nx * 0.8f + midX, (2.0f * r(97) - 1.0f) * ry * 0.8f + midY};
        // The ghost's curve ends at the glyph's present position and is followed just over half as
        // far, which makes it trail. It is drawn first, so the glyph covers it.
        const zkPoint ghost = Bezier(p0, ghostP1, p2, at, 0.55f * ease);
        SetRenderColour(WithAlpha(currentColour, q * 0.32f * currentColour.w));
        DrawGlyphAt(glyph, ghost.x, ghost.y, s);
    }
    // Opacity grows from 0.18 of the line's alpha at the start to all of it on arrival.
    SetRenderColour(WithAlpha(currentColour, currentColour.w * std::clamp(std::sqrt(ease) * 0.82f + 0.18f, 0.0f, 1.0f)));
    DrawGlyphAt(glyph, at.x, at.y, s);
    // The plain colour is restored for a caret or glyph that follows.
    SetRenderColour(currentColour);
}

int zkGuiCanvas::DrawTextLine(float x, float y, float scale, zkVec4 colour, const char* text, float adjust,
                              int limit, int, int cursor) {
    // Returns the number of bytes passed over, colour escapes included. y is the baseline, not the
    // top of the text.
    if (text == nullptr || colour.w == 0.0f || SelectFontSize(scale) == nullptr) {
        return 0;
    }
    const float s = scale * currentFace->glyphScale;
    SetRenderColour(colour);
    currentColour = colour;
    int len = static_cast<int>(std::strlen(text));
    if (limit > 0 && len > limit) {
        len = limit;
    }
    zkScatterLine line = {0.0f, 0.0f, 0, x, y};
    // The paths depend on the size of the whole line and its glyph count without escapes, so both
    // are gathered before the first glyph is drawn.
    if (scatterActive) {
        for (int i = 0; i < len; i++) {
            if (zkStr::IsColorEscape(text + i)) {
                i++;
            } else {
                line.glyphs++;
            }
        }
        line.width = LineWidth(text, len, scale);
        line.height = static_cast<float>(LineHeight(scale));
    }
    int visible = 0;
    int count = 0;
    while (text[count] != '\0' && count < len) {
        if (zkStr::IsColorEscape(text + count)) {
            const int code = text[count + 1];
            const float* coded = zkStr::ColorForCode(code);
            // The code 0 returns to the colour the line started with. Other codes change red,
            // green and blue and keep the line's alpha, so faded text stays faded.
            const zkVec4 newColour = code == '0' ? colour : zkVec4(coded[0], coded[1], coded[2], colour.w);
            if (cursor == count || cursor == count + 1) {
                // An escape has no width, so a caret on it is drawn to the left of the next glyph.
                // With a '^' advance of 10, it stands 4 left of x on the first byte and 2 left,
                // already in the new colour, on the second.
                float p = (Glyph('^').advance * s + adjust) / CARET_ESCAPE_FRACTION;
                if (cursor == count) {
                    p *= 2.0f;
                } else {
                    SetRenderColour(newColour);
                }
                DrawCaret(x - p, y, scale);
            }
            SetRenderColour(newColour);
            currentColour = newColour;
            count += 2;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[count]);
        const fontGlyph_t& glyph = Glyph(c);
        const float gy = y - glyph.top * s;
        if (scatterActive && line.glyphs > 0) {
            DrawScatteredGlyph(line, glyph, c, visible, x, gy, s);
        } else {
            DrawGlyphAt(glyph, x, gy, s);
        }
        visible++;
        // Drawn after its glyph, so the caret lies on top.
        if (cursor == count) {
            DrawCaret(x, y, scale);
        }
        x += glyph.advance * s + adjust;
        count++;
    }
    // The position behind the last byte has no glyph of its own and is handled here. A cursor of
    // -1 matches no position at all.
    if (cursor == len) {
        DrawCaret(x, y, scale);
    }
    return count;
}

int zkGuiCanvas::DrawTextBlock(const char* text, float scale, int align, const zkVec4& colour,
                               const zkRectangle& rect, bool wrap, int cursor, bool calcOnly, zkList<int>* breaks,
                               int limit) {
    // The added 1 keeps the division below valid when there is no font and the widest glyph is 0.
    const int charSkip = WidestGlyph(scale) + 1;
    const int lineSkip = LineHeight(scale);
    const int columns = TextPixels(rect.w / static_cast<float>(charSkip));
    if (currentFace == nullptr) {
        return columns;
    }
    if (text == nullptr) {
        text = "";
    }
    // An empty text draws at most a caret. A measuring call goes on instead, so that breaks still
    // receives its first line.
    if (!calcOnly && text[0] == '\0') {
        if (cursor == 0) {
            SetRenderColour(colour);
            DrawCaret(rect.x, rect.y + lineSkip, scale);
        }
        return columns;
    }
    const float s = scale * currentFace->glyphScale;
    float y = rect.y + lineSkip;
    if (breaks != nullptr) {
        breaks->Append(0);
    }
    char buffer[LINE_BUFFER_SIZE];
    buffer[0] = '\0';
    int len = 0;
    // These three describe the best break found so far: the bytes kept in the buffer, the width up
    // to there and, in resume, where the next line starts in the text.
    int newLine = 0;
    int newLineWidth = 0;
    float textWidth = 0.0f;
    int count = 0;
    const char* p = text;
    const char* resume = text;
    while (true) {
        bool lineBreak = false;
        bool wordBreak = false;
        if (*p == '\n' || *p == '\r' || *p == '\0') {
            lineBreak = true;
            // A pair of return and newline in either order counts as one line break.
            if ((p[0] == '\n' && p[1] == '\r') || (p[0] == '\r' && p[1] == '\n')) {
                p++;
            }
        }
        // A line that fills the buffer ends like an overflowing one; the cut
        // keeps a colour escape's two bytes together.
        const bool bufferFull = !lineBreak && len >= LINE_BUFFER_SIZE - 1;
        // In "hello big world" with room up to the first letters of "world", the blank after "big"
        // was noted at 9, so the line is "hello big" and the next starts at 10, past the blank.
        // With no blank noted, the word itself is cut and no byte is skipped.
        if (!lineBreak && len > 0 && (textWidth > rect.w || bufferFull)) {
            if (newLine == 0) {
                const bool splitsEscape = bufferFull && buffer[len - 1] == '^' && len > 1;
                newLine = splitsEscape ? len - 1 : len;
                resume = splitsEscape ? p - 1 : p;
                newLineWidth = TextPixels(textWidth);
            }
            wordBreak = true;
        } else if (lineBreak || (wrap && (*p == ' ' || *p == '\t'))) {
            newLine = len;
            resume = p + 1;
            newLineWidth = TextPixels(textWidth);
        }
        if (wordBreak || lineBreak) {
            float x = rect.x;
            if (align == 2) {
                x = rect.x + rect.w - static_cast<float>(newLineWidth);
            } else if (align == 1) {
                x = rect.x + (rect.w - static_cast<float>(newLineWidth)) * 0.5f;
            }
            if (wrap || newLine > 0) {
                buffer[newLine] = '\0';
                // The step to the next line takes off newLine + 1, counting the blank or newline.
                // A word cut in two has no such byte, so the cursor is raised by one first: a cut
                // at 10 with the cursor at 12 gives 13, then 13 - 11 = 2 on the next line.
                if (wordBreak && cursor >= newLine && newLine == len) {
                    cursor++;
                }
            }
            if (!calcOnly) {
                count += DrawTextLine(x, y, scale, colour, buffer, 0.0f, 0, 0, cursor);
            }
            // The cursor is relative to the current line. Once it has been passed it becomes -1
            // and no later line shows it; otherwise it is made relative to the next line.
            if (cursor < newLine) {
                cursor = -1;
            } else if (cursor >= 0) {
                cursor -= newLine + 1;
            }
            if (!wrap) {
                // Without wrapping a single line is handled, and the result is the number of bytes
                // it kept instead of the column estimate.
                return newLine;
            }
            if ((limit != 0 && count > limit) || *p == '\0') {
                break;
            }
            y += static_cast<float>(lineSkip + TEXT_LINE_GAP);
            // Drawing stops at the first line below the rectangle. Measuring goes on, because
            // breaks has to cover the whole text for scrolling.
            if (!calcOnly && y > rect.y + rect.h) {
                break;
            }
            p = resume;
            if (breaks != nullptr) {
                breaks->Append(static_cast<int>(p - text));
            }
            len = 0;
            newLine = 0;
            newLineWidth = 0;
            textWidth = 0.0f;
            continue;
        }
        buffer[len++] = *p;
        buffer[len] = '\0';
        // Neither a '^' nor the byte after it adds width, so in "^1ab" just the last two letters
        // count toward the edge.
        if (*p != '^' && (len < 2 || buffer[len - 2] != '^')) {
            textWidth += Glyph(static_cast<unsigned char>(*p)).advance * s;
        }
        p++;
    }
    return columns;
}

void zkGuiCanvas::BeginGlyphScatter(float progress, int intensity) {
    // Stays in force for each line drawn until EndGlyphScatter, so the two calls have to enclose
    // exactly the text meant to scatter. Progress runs from 0, scattered, to 1, at rest.
    scatterActive = true;
    scatterProgress = std::clamp(progress, 0.0f, 1.0f);
    scatterIntensity = std::clamp(intensity, MIN_SCATTER_INTENSITY, MAX_SCATTER_INTENSITY);
}

void zkGuiCanvas::EndGlyphScatter() {
    scatterActive = false;
    scatterProgress = 0.0f;
    scatterIntensity = 0;
}
