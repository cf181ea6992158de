// Laying out a window's rectangles: the drawing rectangle with its screen
// alignment, the client rectangle inside the border, the text rectangle and
// the rotation centre.

#include "ui/GuiCanvas.h"
#include "ui/Window.h"

namespace {

// Text keeps this distance from the client rectangle's left and top edges.
constexpr float TEXT_INSET = 2.0f;

// The move that an alignment gives a window in a gap of p on each side.
float AlignmentShift(int alignment, float p) {
    if (p <= 0.0f) {
        return 0.0f;
    }
    return alignment == zkWindow::ALIGN_NEAR ? -p : (alignment == zkWindow::ALIGN_FAR ? p : 0.0f);
}

}  // namespace

void zkWindow::CalcClientRect(float xOffset, float yOffset) {
    const zkRectangle& r = rect.Value();
    drawRect = r;
    if ((flags & WINFLAG_INVERTRECT) != 0) {
        drawRect.x = r.x - r.w;
        drawRect.y = r.y - r.h;
    }
    drawRect.x += xOffset;
    drawRect.y += yOffset;

    // A window inside an aligned window moves with it, not again.
    const bool topLevel = parent == nullptr || (parent->flags & WINFLAG_DESKTOP) != 0;
    const bool alignX = topLevel || parent->screenAlignX == 0;
    const bool alignY = topLevel || parent->screenAlignY == 0;
    if (dc != nullptr && (alignX || alignY)) {
        float gapX = 0.0f;
        float gapY = 0.0f;
        dc->GetAspectMargins(forceAspectWidth, forceAspectHeight, &gapX, &gapY);
        drawRect.x += alignX ? AlignmentShift(screenAlignX, gapX) : 0.0f;
        drawRect.y += alignY ? AlignmentShift(screenAlignY, gapY) : 0.0f;
    }

    clientRect = drawRect;
    if (r.w > 0.0f && r.h > 0.0f) {
        if ((flags & WINFLAG_BORDER) != 0 && borderSize != 0.0f) {
            clientRect.x += borderSize;
            clientRect.y += borderSize;
            clientRect.w -= borderSize;
            clientRect.h -= borderSize;
        }
        textRect = clientRect;
        textRect.x += TEXT_INSET + textAlignX;
        textRect.y += TEXT_INSET + textAlignY;
        textRect.w -= TEXT_INSET;
        textRect.h -= TEXT_INSET;
    }
    origin[0] = r.x + r.w / 2.0f;
    origin[1] = r.y + r.h / 2.0f;
}

void zkWindow::UpdateActualPositions(float x, float y) {
    CalcClientRect(0.0f, 0.0f);
    drawRect.x += x;
    drawRect.y += y;
    clientRect.x += x;
    clientRect.y += y;
    actualX = drawRect.x;
    actualY = drawRect.y;
    for (int i = 0; i < drawWindows.Num(); i++) {
        drawWindows[i]->UpdateActualPositions(clientRect.x + xOffset, clientRect.y + yOffset);
    }
    drawRect.x -= x;
    drawRect.y -= y;
    clientRect.x -= x;
    clientRect.y -= y;
}
