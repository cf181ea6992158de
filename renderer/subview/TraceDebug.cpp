// Drawing the eye trace against each surface of the current view.

#include "renderer/subview/TraceDebug.h"

#include "renderer/BackEnd.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/ViewRecords.h"
#include "renderer/debug/DebugVisualisations.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/image/Image.h"
#include "renderer/trace/LocalTrace.h"

namespace {

// Ends the ray at a finite distance, so surfaces more than 4000 units ahead of the view are
// neither drawn nor boxed.
constexpr float TRACE_LENGTH = 4000.0f;
constexpr float SWEPT_RADIUS = 5.0f;
constexpr float HIT_BOX_HALF_SIZE = 1.0f;
constexpr float FILL_RED[4] = {1.0f, 0.0f, 0.0f, 0.25f};
constexpr float CORNER_BLUE[3] = {0.5f, 0.5f, 1.0f};

const zkVec3& Corner(const triSurface_t* tri, int index) {
    return tri->verts[tri->indexes[index]].xyz;
}

void DrawTriangles(const triSurface_t* tri) {
    glApi.Begin(GL_TRIANGLES);
    for (int i = 0; i < tri->numIndexes; i++) {
        glApi.Vertex3fv(&Corner(tri, i).x);
    }
    glApi.End();
}

// The in-plane normal of the edge from a to b.
zkVec3 EdgeNormal(const zkVec3& a, const zkVec3& b, const zkVec3& normal) {
    // The cross product lies in the triangle's plane and points away from the third corner. With
    // corners (0,0,0), (1,0,0), (0,1,0) the normal is +z, and the first edge gives (1,0,0) x
    // (0,0,1) = (0,-1,0).
    zkVec3 edge = (b - a).Cross(normal);
    edge.Normalize();
    return edge;
}

// Both inputs have unit length, so their normalised sum bisects the angle between them.
zkVec3 HalfWay(const zkVec3& a, const zkVec3& b) {
    zkVec3 middle = a + b;
    middle.Normalize();
    return middle;
}

// Around each corner, an arc at the radius from the normal of one edge
// meeting there to the normal of the other.
void DrawCornerArcs(const zkVec3 corners[3], const zkVec3& normal, float radius) {
    glApi.Color3f(CORNER_BLUE[0], CORNER_BLUE[1], CORNER_BLUE[2]);
    for (int c = 0; c < 3; c++) {
        const zkVec3& previous = corners[(c + 2) % 3];
        const zkVec3& corner = corners[c];
        const zkVec3& next = corners[(c + 1) % 3];
        const zkVec3 first = EdgeNormal(previous, corner, normal);
        const zkVec3 last = EdgeNormal(corner, next, normal);
        const zkVec3 middle = HalfWay(first, last);
        // Bisecting twice approximates the arc with four straight segments. The line loop then
        // closes it with a chord from the last point back to the first.
        const zkVec3 arc[5] = {first, HalfWay(first, middle), middle, HalfWay(middle, last), last};
        glApi.Begin(GL_LINE_LOOP);
        for (const zkVec3& direction : arc) {
            const zkVec3 point = corner + direction * radius;
            glApi.Vertex3fv(&point.x);
        }
        glApi.End();
    }
}

void DrawSweptCorners(const triSurface_t* tri, const zkVec3& start, float radius) {
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        const zkVec3 corners[3] = {Corner(tri, i), Corner(tri, i + 1), Corner(tri, i + 2)};
        zkVec3 normal = (corners[0] - corners[1]).Cross(corners[1] - corners[2]);
        // Only the sign matters here, so the normal is still unnormalised. Triangles whose corners
        // run counterclockwise as seen from the start are skipped.
        if (normal * (start - corners[0]) > 0.0f) {
            continue;
        }
        normal.Normalize();
        DrawCornerArcs(corners, normal, radius);
    }
}

void DrawSurfaceTrace(const viewSurface_t* surface, const zkVec3& start, const zkVec3& end, float radius) {
    // The trace takes a mutable surface because it may derive face planes and create, build or
    // drop the triangle tree. Drawing this view therefore also counts towards the surface's tree.
    auto* tri = const_cast<triSurface_t*>(surface->geometry);
    zkVec3 localStart;
    zkVec3 localEnd;
    // Vertices, bounds and the trace all work in the surface's own space, so both ends of the ray
    // move there first. The radius is used as it is, without scaling.
    R_WorldPointToLocal(surface->entity->modelMatrix, start, localStart);
    R_WorldPointToLocal(surface->entity->modelMatrix, end, localEnd);
    zkBounds reach = tri->bounds;
    reach.min -= zkVec3(radius, radius, radius);
    reach.max += zkVec3(radius, radius, radius);
    // Cheap rejection against a widened copy of the bounds. The radius is added on every side so
    // that a sweep passing just outside the surface still counts.
    if (!reach.LineIntersection(localStart, localEnd)) {
        return;
    }
    glApi.LoadMatrixf(surface->entity->modelViewMatrix);
    // The depth test always passes and depth is not written, so the fill shows through nearer
    // geometry and leaves the depth buffer as it was.
    GL_State(RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA | RSB_NO_DEPTH_WRITE | RSB_DEPTH_ALWAYS);
    glApi.Color4f(FILL_RED[0], FILL_RED[1], FILL_RED[2], FILL_RED[3]);
    DrawTriangles(tri);
    GL_State(RSB_WIREFRAME | RSB_NO_DEPTH_WRITE | RSB_DEPTH_ALWAYS);
    glApi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawTriangles(tri);
    if (radius > 0.0f) {
        DrawSweptCorners(tri, localStart, radius);
    }
    const localTrace_t hit = R_TraceLocalSurface(localStart, localEnd, radius, tri);
    // The fraction stays 1 on a miss. The hit point is in local space, which suits the model-view
    // matrix still loaded, and each surface that is hit gets its own box.
    if (hit.fraction < 1.0f) {
        glApi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        const zkVec3 half(HIT_BOX_HALF_SIZE, HIT_BOX_HALF_SIZE, HIT_BOX_HALF_SIZE);
        RB_DrawBoxLines(zkBounds(hit.point - half, hit.point + half));
    }
}

}  // namespace

void RB_DrawTraceDebug(viewSurface_t* const* surfaces, int count) {
    const int mode = r_showTrace.GetInteger();
    const frameView_t* view = backEndContext.view;
    if (mode == 0 || view == nullptr) {
        return;
    }
    // Mode 2 sweeps the ray with a radius; other nonzero modes trace a thin ray and draw no corner
    // arcs.
    const float radius = mode == 2 ? SWEPT_RADIUS : 0.0f;
    const zkVec3& start = view->renderView.viewOrigin;
    const zkVec3 end = start + view->renderView.viewAxis[0] * TRACE_LENGTH;
    GL_SelectTexture(0);
    zkImage::BindNull();
    for (int i = 0; i < count; i++) {
        const viewSurface_t* surface = surfaces[i];
        const triSurface_t* tri = surface->geometry;
        // DrawSurfaceTrace reads the geometry and the entity without checking them, so surfaces
        // lacking either must be dropped here.
        if (tri == nullptr || tri->verts == nullptr || tri->numVerts == 0 || surface->entity == nullptr) {
            continue;
        }
        DrawSurfaceTrace(surface, start, end, radius);
    }
}
