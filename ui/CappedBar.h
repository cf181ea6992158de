#ifndef UI_CAPPEDBAR_H
#define UI_CAPPEDBAR_H

// A bar drawn from three images: a cap at each end and a stretched middle.
// Button backgrounds and tab buttons share it. The end cap falls back to
// the start cap mirrored, the middle to a plain fill.

#include "baselib/math/Vector.h"
#include "ui/Rectangle.h"

class zkGuiCanvas;
class zkMaterial;

struct zkCapImages {
    const zkMaterial* start = nullptr;   // left, or top in a column
    const zkMaterial* middle = nullptr;
    const zkMaterial* end = nullptr;     // right, or bottom in a column

    bool Any() const { return start != nullptr || middle != nullptr || end != nullptr; }
};

// Splits r along x (or along y with vertical) into caps of at most capLength
// (no caps for a negative length) and draws the images in colour; a middle
// without an image is filled with fill when that is not transparent.
void DrawCappedBar(zkGuiCanvas* dc, const zkRectangle& r, bool vertical, const zkCapImages& images, float capLength,
                   const zkVec4& colour, const zkVec4& fill);

#endif
