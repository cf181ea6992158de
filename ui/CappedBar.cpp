/*
 * Cuts a bar into start cap, middle and end cap along one axis and draws the pieces that have a
 * length above zero. The start cap takes its share first, the end cap gets what is left up to
 * capLength, and the middle gets the rest, so the three lengths add up to the bar's size.
 */
#include "ui/CappedBar.h"

#include <algorithm>

#include "ui/GuiCanvas.h"

namespace {

// A piece at offset along the bar, of length (negative: mirrored).
void DrawPiece(zkGuiCanvas* dc, const zkRectangle& r, bool vertical, float offset, float length,
               const zkMaterial* image, const zkVec4& colour) {
    if (vertical) {
        dc->DrawImage(r.x, r.y + offset, r.w, length, image, colour);
    } else {
        dc->DrawImage(r.x + offset, r.y, length, r.h, image, colour);
    }
}

}  // namespace

void DrawCappedBar(zkGuiCanvas* dc, const zkRectangle& r, bool vertical, const zkCapImages& images, float capLength,
                   const zkVec4& colour, const zkVec4& fill) {
    const float size = vertical ? r.h : r.w;
    const bool caps = capLength >= 0.0f;
    // With capLength 16, a bar of 100 splits into 16, 68 and 16; a bar of 20 splits into 16, 0 and
    // 4, so the caps never overlap.
    const float start = images.start != nullptr && caps ? std::min(size, capLength) : 0.0f;
    const bool hasEnd = images.end != nullptr || images.start != nullptr;
    const float end = hasEnd && caps ? std::min(size - start, capLength) : 0.0f;
    const float middle = size - start - end;
    if (start > 0.0f) {
        DrawPiece(dc, r, vertical, 0.0f, start, images.start, colour);
    }
    if (middle > 0.0f && images.middle != nullptr) {
        DrawPiece(dc, r, vertical, start, middle, images.middle, colour);
    } else if (middle > 0.0f && fill.w != 0.0f) {
        if (vertical) {
            dc->FillRect(r.x, r.y + start, r.w, middle, fill);
        } else {
            dc->FillRect(r.x + start, r.y, middle, r.h, fill);
        }
    }
    if (end > 0.0f) {
        // Without an end image the start image is drawn mirrored.
        const zkMaterial* image = images.end != nullptr ? images.end : images.start;
        // The negative length asks DrawPiece for the mirrored image; the offset stays size - end
        // in both cases.
        const float length = images.end != nullptr ? end : -end;
        DrawPiece(dc, r, vertical, size - end, length, image, colour);
    }
}
