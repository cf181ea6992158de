#ifndef RENDERER_FRONTEND_SHADOWBOUNDS_H
#define RENDERER_FRONTEND_SHADOWBOUNDS_H

// The exact screen rectangle of the part of a light volume an entity's
// shadow can reach: the light volume and the entity box as convex
// polytopes in homogeneous coordinates (w = 0 at infinity), the entity box
// extruded away from the light to infinity, each polytope's edges clipped by
// the other's faces, and the surviving pieces projected to the screen.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Vector.h"
#include "renderer/PixelRect.h"

class zkRenderEntityLocal;
class zkRenderLightLocal;
struct frameView_t;

// Enough for a box extruded from a point that sees three of its faces.
constexpr int MAX_POLYTOPE_VERTS = 16;
constexpr int MAX_POLYTOPE_FACES = 9;
constexpr int MAX_POLYTOPE_EDGES = 15;
constexpr int POLYTOPE_FACE_VERTS = 4;
// Every edge of a full shadow polytope and of a box, each kept as one piece:
// the list can never overflow.
constexpr int MAX_SEGMENT_POINTS = 2 * (MAX_POLYTOPE_EDGES + 12);

struct polytopeFace_t {
    int verts[POLYTOPE_FACE_VERTS];      // counter-clockwise seen from outside
    int numVerts;
    int neighbors[POLYTOPE_FACE_VERTS];  // face across verts[k]..verts[k + 1], -1 when none
    int numNeighbors;
    zkVec4 plane;                        // pointing out
};

struct polytopeEdge_t {
    int vert1, vert2;  // in face1's winding
    int face1, face2;
};

struct convexPolytope_t {
    zkVec4 verts[MAX_POLYTOPE_VERTS];
    int numVerts;
    polytopeFace_t faces[MAX_POLYTOPE_FACES];
    int numFaces;
    polytopeEdge_t edges[MAX_POLYTOPE_EDGES];
    int numEdges;
};

struct polytopeSegments_t {
    zkVec4 points[MAX_SEGMENT_POINTS];  // pairs: start and end
    int numPoints;
};

zkVec4 R_PlaneFromHomogeneousPoints(const zkVec4& p0, const zkVec4& p1, const zkVec4& p2, const zkVec4& previous);
void R_PolytopeAddQuad(convexPolytope_t& polytope, int a, int b, int c, int d);
void R_PolytopeBuildEdges(convexPolytope_t& polytope);
void R_PolytopeFacePlanes(convexPolytope_t& polytope);
convexPolytope_t R_PolytopeFromBounds(const zkBounds& bounds);
// Empty (no vertices, faces or edges) when the point sees no face of the box.
convexPolytope_t R_ExtrudePolytopeFromPoint(const convexPolytope_t& box, const zkVec4& point);
void R_ClipSegmentsToPolytope(const convexPolytope_t& polytope, const polytopeSegments_t& in,
                              polytopeSegments_t& out);
zkPixelRect R_ShadowIntersectionScissor(const zkRenderLightLocal* light, const zkRenderEntityLocal* entity,
                                        const frameView_t* view);

#endif
