/*
 * Draws a GUI onto a surface of the 3D world. The surface's texture coordinates give an origin and
 * axes, which become a matrix from the 640 x 480 virtual screen to the surface and, through the
 * entity, to the world. The GUI then redraws into the shared 2D batch, whose surfaces join the
 * current view under that matrix. A nesting depth limits GUIs that show views containing further
 * GUIs.
 */
#include "renderer/gui2d/GuiSurface.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Plane.h"
#include "framework/Common.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "ui/UserInterface.h"

namespace {

// How deep GUIs are being drawn onto world surfaces.
int worldGuiDrawing = 0;

// Row-major: axis0 / 640, axis1 / 480, axis2, origin, so the GUI's virtual
// screen covers one unit of s and t.
void GuiSurfaceMatrix(const zkVec3& origin, const zkVec3 axis[3], float matrix[16]) {
    // Screen point 320, 240 thus lands at the origin plus half of axis 0 and half of axis 1.
    const zkVec3 rows[4] = {axis[0] * (1.0f / zkRenderSystem::SCREEN_WIDTH),
                            axis[1] * (1.0f / zkRenderSystem::SCREEN_HEIGHT), axis[2], origin};
    for (int row = 0; row < 4; row++) {
        matrix[row * 4 + 0] = rows[row].x;
        matrix[row * 4 + 1] = rows[row].y;
        matrix[row * 4 + 2] = rows[row].z;
        matrix[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
}

// One GUI redraw onto a world surface, also when an error unwinds out of it.
class zkWorldGuiDrawing {
public:
    explicit zkWorldGuiDrawing(zkRenderSystemLocal& rs) : rs(rs) {
        rs.guiNestingDepth++;
        SetWorldGuiDrawing(true);
    }
    ~zkWorldGuiDrawing() {
        SetWorldGuiDrawing(false);
        rs.guiNestingDepth--;
    }
    // A copy would lower both counters a second time when destroyed.
    zkWorldGuiDrawing(const zkWorldGuiDrawing&) = delete;
    zkWorldGuiDrawing& operator=(const zkWorldGuiDrawing&) = delete;

private:
    zkRenderSystemLocal& rs;
};

}  // namespace

void SetWorldGuiDrawing(bool begin) {
    if (begin) {
        worldGuiDrawing++;
    } else if (worldGuiDrawing > 0) {
        worldGuiDrawing--;
    }
}

int R_WorldGuiDrawingDepth() {
    return worldGuiDrawing;
}

void R_SurfaceTextureAxis(const triSurface_t* tri, zkVec3& origin, zkVec3 axis[3]) {
    axis[0].Set(0.0f, 0.0f, 0.0f);
    axis[1].Set(0.0f, 0.0f, 0.0f);
    axis[2].Set(0.0f, 0.0f, 0.0f);
    if (tri == nullptr || tri->numIndexes < 3 || tri->numVerts < 1) {
        return;
    }
    float minS = 999999.0f, maxS = -999999.0f, minT = 999999.0f, maxT = -999999.0f;
    for (int i = 0; i < tri->numVerts; i++) {
        minS = std::min(minS, tri->verts[i].st.x);
        maxS = std::max(maxS, tri->verts[i].st.x);
        minT = std::min(minT, tri->verts[i].st.y);
        maxT = std::max(maxT, tri->verts[i].st.y);
    }
    // Picks the texture tile that holds the middle of the surface: s from 2 to 3 has its middle at
    // 2.5 and gives 2, so the GUI starts where s is 2.
    const float centreS = std::floor((maxS + minS) * 0.5f);
    const float centreT = std::floor((maxT + minT) * 0.5f);

    const zkDrawVert& a = tri->verts[tri->indexes[0]];
    const zkDrawVert& b = tri->verts[tri->indexes[1]];
    const zkDrawVert& c = tri->verts[tri->indexes[2]];
    const zkVec2 d0 = b.st - a.st;
    const zkVec2 d1 = c.st - a.st;
    // Twice the signed area of the first triangle in texture space. At 0 the coordinates define no
    // directions, so the axes stay zero and the first vertex serves as origin.
    const float area = d1.y * d0.x - d1.x * d0.y;
    if (area == 0.0f) {
        origin = a.xyz;
        return;
    }
    const zkVec3 e0 = b.xyz - a.xyz;
    const zkVec3 e1 = c.xyz - a.xyz;
    const float inverse = 1.0f / area;
    // Solves the two edges for the movement per unit of s and of t. If b lies one s and c one t
    // from a, the area is 1 and the axes are simply e0 and e1.
    axis[0] = (e0 * d1.y - e1 * d0.y) * inverse;
    axis[1] = (e1 * d0.x - e0 * d1.x) * inverse;
    axis[2] = zkPlane::FromPoints(a.xyz, b.xyz, c.xyz).Normal();
    // Walks from vertex a to the tile's corner: with a at s 0.25 and the tile at 0, it steps back
    // a quarter of axis 0.
    origin = a.xyz + axis[0] * (centreS - a.st.x) + axis[1] * (centreT - a.st.y);
}

void R_DrawSurfaceGui(zkUserInterface* gui, viewSurface_t* surf) {
    zkRenderSystemLocal& rs = renderSystemLocal;
    if (gui == nullptr || surf == nullptr || surf->geometry == nullptr || surf->entity == nullptr ||
        rs.currentView == nullptr || r_skipGuiShaders.GetInteger() == 1 || rs.guiNestingDepth >= MAX_GUI_NESTING) {
        return;
    }
    rs.frameCounters.guiSurfs++;
    zkVec3 origin;
    zkVec3 axis[3];
    R_SurfaceTextureAxis(surf->geometry, origin, axis);
    float surfaceMatrix[16];
    GuiSurfaceMatrix(origin, axis, surfaceMatrix);
    float guiModelMatrix[16];
    // Surface matrix first, entity matrix second: GUI units go to model space and then to the
    // world.
    R_MultiplyMatrix4(surfaceMatrix, surf->entity->modelMatrix, guiModelMatrix);

    // The batch is shared, so anything collected earlier must have been emitted before this call;
    // it would be lost here.
    rs.guiBatch.Clear();
    {
        // The inner scope ends the nesting as soon as Redraw returns or throws, before the batch
        // is emitted.
        const zkWorldGuiDrawing drawing(rs);
        gui->Redraw(rs.currentView->renderView.viewTimeMs);
    }
    rs.guiBatch.EmitIntoCurrentView(guiModelMatrix, surf->entity->weaponDepthRange);
    // Emitting has copied the geometry, so the batch can be emptied at once, and later 2D drawing
    // does not pick up this GUI's surfaces.
    rs.guiBatch.Clear();
}
