// The render system's 2D operations: all of them land in the frame's GUI
// batch, which the frame sequence emits and clears.

#include "renderer/RenderHooks.h"
#include "renderer/RenderSystemLocal.h"

// Passes the render system's 2D calls on to the frame's GUI batch. Colour and geometry calls add
// to it, R_EmitGuiBatch turns what has gathered into a full-screen view and empties the batch, and
// R_ClearGuiBatch empties it without emitting a view.
void R_EmitGuiBatch() {
    renderSystemLocal.guiBatch.EmitFullScreenView();
    // Clearing has to follow the emit, which works from the gathered geometry; without it the next
    // emit would start with this one's contents still in the batch.
    renderSystemLocal.guiBatch.Clear();
}

void R_ClearGuiBatch() {
    renderSystemLocal.guiBatch.Clear();
}

void zkRenderSystemLocal::SetColor(const float rgba[4]) {
    guiBatch.SetColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void zkRenderSystemLocal::SetColor4(float r, float g, float b, float a) {
    guiBatch.SetColor(r, g, b, a);
}

void zkRenderSystemLocal::DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                                         const zkMaterial* material) {
    guiBatch.DrawStretchPic(x, y, w, h, s1, t1, s2, t2, material);
}

void zkRenderSystemLocal::DrawStretchTri(const zkVec2& p1, const zkVec2& p2, const zkVec2& p3, const zkVec2& t1,
                                         const zkVec2& t2, const zkVec2& t3, const zkMaterial* material) {
    guiBatch.DrawStretchTri(p1, p2, p3, t1, t2, t3, material);
}

void zkRenderSystemLocal::DrawVertexList(const zkDrawVert* verts, const int* indexes, int numVerts, int numIndexes,
                                         const zkMaterial* material, bool clip) {
    guiBatch.DrawVertexList(verts, indexes, numVerts, numIndexes, material, clip);
}
