#ifndef MAPCOMPILER_DMAPDRAW_H
#define MAPCOMPILER_DMAPDRAW_H

// The compiler's debug pictures ("draw"): immediate-mode drawing of the
// group optimiser's work into the engine's window, in the 2D window of
// dmapGlobals.drawBounds. Drawing never changes the compiler's output.

#include "baselib/math/Vector.h"

// Whether pictures are to be drawn: "draw" was given and a GL window is
// up. Without a window the first call prints one line and drawing is
// switched off for the rest of the run.
bool DmapDrawing();
// Starts a picture: front buffer, 2D state, grey, the drawing window's
// projection, black, no depth test, alpha blending.
void DrawClearWindow();
// A line shaded from colour `from` at a to colour `to` at b.
void DrawShadedLine(const zkVec3& a, const zkVec3& b, const zkVec3& from, const zkVec3& to);
void DrawLine(const zkVec3& a, const zkVec3& b, const zkVec3& colour);
void DrawPoint(const zkVec3& p, float size, const zkVec3& colour);
// Filled in `fill`, outlined in white.
void DrawTriangle(const zkVec3& a, const zkVec3& b, const zkVec3& c, const zkVec3& fill);
// Additive blending on, or back to alpha blending.
void DrawAdditive(bool on);
// The next random shade, (128 + 0..126) / 255.
float DrawRandomShade();
// Makes a picture visible.
void DrawFlush();

#endif
