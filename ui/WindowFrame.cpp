// A window's border and frame: the outline, the frame of corner, edge and
// side materials, and the mirrored frame of super windows.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/GuiCanvas.h"
#include "ui/GuiMaterialSize.h"
#include "ui/Window.h"

namespace {

constexpr float DEFAULT_CORNER_SIZE = 16.0f;
constexpr float DEFAULT_EDGE_SIZE = 4.0f;

// "w, h" or "w h".
bool ParseSizeText(const char* text, float& w, float& h) {
    // The comma form is tried first; for "8 4" it stops at the missing comma with one value read,
    // and the blank form then reads both. A failed read may already have changed w, which is why
    // the callers put their defaults back when this returns false. A null text fails without
    // touching either.
    return text != nullptr &&
           (std::sscanf(text, "%f , %f", &w, &h) == 2 || std::sscanf(text, "%f %f", &w, &h) == 2);
}

}  // namespace

void zkWindow::DrawBorderAndFrame(const zkRectangle& r) {
    if (dc == nullptr) {
        return;
    }
    if ((flags & WINFLAG_BORDER) != 0 && borderSize != 0.0f && borderColor.Value().w != 0.0f) {
        dc->OutlineRect(r.x, r.y, r.w, r.h, borderSize, borderColor.Value());
    }
    // True comes back only for a super window, which then gets no page separators; an ordinary
    // window gets them even when a frame was just drawn.
    if (DrawFrame(r)) {
        return;
    }
    DrawPageSeparators();
}

bool zkWindow::DrawFrame(const zkRectangle& r) {
    if (!HasFrameMaterials()) {
        return false;
    }
    const zkMaterial* corner = GetMaterialVar("cornermat");
    const zkMaterial* top = GetMaterialVar("topmat");
    const zkMaterial* left = GetMaterialVar("leftmat");
    const zkMaterial* right = GetMaterialVar("rightmat");
    const zkMaterial* bottom = GetMaterialVar("bottommat");
    // A left material serves both sides. If only a top one is set, right stays null, which is fine
    // because the right side is drawn only under the test for left.
    if (right == nullptr && (top != nullptr || left != nullptr)) {
        right = left;
    }
    if (top == nullptr && left == nullptr && right == nullptr && bottom == nullptr && corner == nullptr) {
        return false;
    }
    float cw = DEFAULT_CORNER_SIZE;
    float ch = DEFAULT_CORNER_SIZE;
    const char* cornerSize = VarText("cornersize");
    // A size given in the definition wins over the corner image's own size; a text that does not
    // parse gives 16 by 16 and does not fall back to the image.
    if (cornerSize != nullptr) {
        if (!ParseSizeText(cornerSize, cw, ch)) {
            cw = ch = DEFAULT_CORNER_SIZE;
        }
    } else if (corner != nullptr && !GuiMaterialImageSize(corner, cw, ch)) {
        cw = ch = DEFAULT_CORNER_SIZE;
    }
    float ew = DEFAULT_EDGE_SIZE;
    float eh = DEFAULT_EDGE_SIZE;
    if (!ParseSizeText(VarText("edgesize"), ew, eh)) {
        ew = eh = DEFAULT_EDGE_SIZE;
    }
    if (IsSuperWindow()) {
        DrawSuperWindowFrame(dc, r, corner, left, top, cw, ch, ew, eh);
        return true;
    }
    // Corners may take at most half of the rectangle, so opposite ones do not overlap. With a
    // window 40 wide and a cornersize of "24, 12", cw becomes 20, between becomes 0 and the top
    // and bottom edges are left out.
    cw = std::min(std::fabs(cw), r.w / 2.0f);
    ch = std::min(std::fabs(ch), r.h / 2.0f);
    ew = std::min(std::fabs(ew), r.w);
    eh = std::min(std::fabs(eh), r.h);
    const zkVec4& colour = matColor.Value();
    const float between = r.w - 2.0f * cw;
    if (top != nullptr && eh > 0.0f && between > 0.0f) {
        dc->DrawImage(r.x + cw, r.y, between, eh, top, colour);
        // Without a bottom material the top one is drawn upside down.
        if (bottom != nullptr) {
            dc->DrawImage(r.x + cw, r.y + r.h - eh, between, eh, bottom, colour);
        } else {
            dc->DrawImage(r.x + cw, r.y + r.h - eh, between, -eh, top, colour);
        }
    }
    const float side = r.h - 2.0f * ch;
    if (left != nullptr && ew > 0.0f && side > 0.0f) {
        // The right side is not mirrored, even when it is the left material.
        dc->DrawImage(r.x, r.y + ch, ew, side, left, colour);
        dc->DrawImage(r.x + r.w - ew, r.y + ch, ew, side, right, colour);
    }
    if (corner != nullptr && cw > 0.0f && ch > 0.0f) {
        // A negative width or height mirrors the image, while x and y remain the upper left corner
        // of the area, so one corner image covers all four corners.
        dc->DrawImage(r.x, r.y, cw, ch, corner, colour);
        dc->DrawImage(r.x + r.w - cw, r.y, -cw, ch, corner, colour);
        dc->DrawImage(r.x, r.y + r.h - ch, cw, -ch, corner, colour);
        dc->DrawImage(r.x + r.w - cw, r.y + r.h - ch, -cw, -ch, corner, colour);
    }
    return false;
}

void zkWindow::DrawSuperWindowFrame(zkGuiCanvas* dc, const zkRectangle& r, const zkMaterial* corner,
                                    const zkMaterial* side, const zkMaterial* top, float cornerWidth,
                                    float cornerHeight, float edgeWidth, float edgeHeight) {
    const float cw = std::fabs(cornerWidth);
    const float ch = std::fabs(cornerHeight);
    const float ew = std::fabs(edgeWidth);
    const float eh = std::fabs(edgeHeight);
    const zkVec4& white = zkGuiCanvas::colorWhite;
    // A window lower than its corners shows only its bottom half of the frame.
    const bool showTop = r.h > ch;
    if (corner != nullptr && cw > 0.0f && ch > 0.0f) {
        // With corners 16 high and a window 12 high, only the bottom corners are drawn, starting 4
        // above the window's top; the sides drop out below because their height would be 12 - 32.
        if (showTop) {
            dc->DrawImage(r.x, r.y, cw, ch, corner, white);
            dc->DrawImage(r.x + r.w - cw, r.y, -cw, ch, corner, white);
        }
        dc->DrawImage(r.x, r.y + r.h - ch, cw, -ch, corner, white);
        dc->DrawImage(r.x + r.w - cw, r.y + r.h - ch, -cw, -ch, corner, white);
    }
    const float between = r.w - 2.0f * cw;
    if (top != nullptr && eh > 0.0f && between > 0.0f) {
        if (showTop) {
            dc->DrawImage(r.x + cw, r.y, between, eh, top, white);
        }
        dc->DrawImage(r.x + cw, r.y + r.h - eh, between, -eh, top, white);
    }
    const float height = r.h - 2.0f * ch;
    if (side != nullptr && ew > 0.0f && height > 0.0f) {
        dc->DrawImage(r.x, r.y + ch, ew, height, side, white);
        dc->DrawImage(r.x + r.w - ew, r.y + ch, -ew, height, side, white);
    }
}
