// Convex polytopes of boxes and their shadows, clipped against each other
// to find the screen rectangle an interaction's shadow can cover.

#include "renderer/frontend/ShadowBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/world/RenderWorldLocal.h"

namespace {

// Finds the screen rectangle in which an entity can shadow a light's volume.
// R_ShadowIntersectionScissor boxes the light and the entity, extrudes the entity's box away from
// the light, clips the edges of each shape by the faces of the other and projects the surviving
// pieces. Points are homogeneous, so a vertex at infinity goes through the same arithmetic as a
// finite one. Face and edge topology is kept in file-level tables, while positions are filled in
// per call, followed by the planes that depend on them. When no usable piece comes out, the
// light's own rectangle is returned.
constexpr int NUM_FACING_CODES = 64;
constexpr int BOX_FACES = 6;
constexpr float UNSET_MIN = 1e30f;

const zkVec4 LIGHT_COLOUR(1, 0, 0, 1);
const zkVec4 SEGMENT_COLOUR(0, 1, 0, 1);
const zkVec4 ENTITY_COLOUR(0, 0, 1, 1);
const zkVec4 RECT_COLOUR(1, 1, 0, 1);

convexPolytope_t unitCube;
// Indexed by the faces the point sees, one bit per face, hence 2^6 = 64 codes. An entry with
// numEdges == 0 has not been built.
convexPolytope_t extrusionCache[NUM_FACING_CODES];
std::once_flag unitCubeOnce;

// Vertices 0 to 3 ring the top and 4 to 7 lie below them in the same order. Positions are still
// zero, so the planes come out zero as well: the template holds winding and edges, and
// R_PolytopeFromBounds supplies the rest.
void BuildUnitCube() {
    unitCube = convexPolytope_t{};
    R_PolytopeAddQuad(unitCube, 0, 1, 2, 3);
    R_PolytopeAddQuad(unitCube, 7, 6, 5, 4);
    R_PolytopeAddQuad(unitCube, 1, 0, 4, 5);
    R_PolytopeAddQuad(unitCube, 2, 1, 5, 6);
    R_PolytopeAddQuad(unitCube, 3, 2, 6, 7);
    R_PolytopeAddQuad(unitCube, 0, 3, 7, 4);
    R_PolytopeBuildEdges(unitCube);
    unitCube.numVerts = 0;
}

// Positive means outside. For a point at infinity (w = 0) the plane's offset drops out, leaving
// the normal dotted with the direction.
float Distance(const zkVec4& plane, const zkVec4& point) {
    return plane * point;
}

// The point at infinity in the direction from the light through the vertex.
zkVec4 AwayFrom(const zkVec4& v, const zkVec4& light) {
    // With both w at 1 this is v - light. With the light itself at infinity (w = 0) it becomes
    // -light scaled by v.w, so the vertices of a box share one direction.
    const zkVec3 dir = v.ToVec3() * light.w - light.ToVec3() * v.w;
    return zkVec4(dir.x, dir.y, dir.z, 0.0f);
}

// Builds the topology of the box extruded from a point that sees the faces
// of `code`; false when it sees none.
bool BuildExtrusion(convexPolytope_t& entry, const convexPolytope_t& box, const zkVec4& light, int code) {
    entry = box;
    const int n = box.numVerts;
    for (int v = 0; v < n; v++) {
        entry.verts[n + v] = AwayFrom(box.verts[v], light);
    }
    entry.numVerts = 2 * n;
    entry.numFaces = 0;
    for (int f = 0; f < BOX_FACES; f++) {
        if ((code & (1 << f)) != 0) {
            entry.faces[entry.numFaces++] = box.faces[f];
        }
    }
    if (entry.numFaces == 0) {
        entry = convexPolytope_t{};
        return false;
    }
    // This first pass links the lit faces among themselves; an edge left without a neighbour is on
    // the rim of the lit part.
    R_PolytopeBuildEdges(entry);
    // Collected apart from the entry, because the scan below is bounded by entry.numFaces and
    // would otherwise run into the new sides.
    polytopeFace_t sides[MAX_POLYTOPE_FACES];
    int numSides = 0;
    for (int f = 0; f < entry.numFaces; f++) {
        const polytopeFace_t& face = entry.faces[f];
        for (int k = 0; k < face.numVerts; k++) {
            if (face.neighbors[k] != -1) {
                continue;
            }
            // A side runs the rim edge backwards, which winds it outward and lets the second edge
            // pass pair it with the lit face. Three lit faces have a rim of 6 edges, so the entry
            // gets 3 + 6 = 9 faces.
            const int a = face.verts[(k + 1) % face.numVerts];
            const int b = face.verts[k];
            sides[numSides++] = polytopeFace_t{{a, b, b + n, a + n}, POLYTOPE_FACE_VERTS, {-1, -1, -1, -1},
                                               POLYTOPE_FACE_VERTS, zkVec4(0, 0, 0, 0)};
        }
    }
    for (int s = 0; s < numSides; s++) {
        entry.faces[entry.numFaces++] = sides[s];
    }
    R_PolytopeBuildEdges(entry);
    // The entry keeps faces and edges for later calls; vertices belong to a single call.
    entry.numVerts = 0;
    return true;
}

// Appends to `out` without clearing it, so two calls can gather both directions of clipping in one
// list.
void ClipEdges(const convexPolytope_t& edgesOf, const convexPolytope_t& clipper, polytopeSegments_t& out) {
    polytopeSegments_t pieces;
    pieces.numPoints = 0;
    for (int e = 0; e < edgesOf.numEdges; e++) {
        pieces.points[pieces.numPoints++] = edgesOf.verts[edgesOf.edges[e].vert1];
        pieces.points[pieces.numPoints++] = edgesOf.verts[edgesOf.edges[e].vert2];
    }
    R_ClipSegmentsToPolytope(clipper, pieces, out);
}

// The construction drawing is seen through walls: no depth test.
void DrawPolytope(const frameView_t* view, const convexPolytope_t& polytope, const zkVec4& colour) {
    for (int e = 0; e < polytope.numEdges; e++) {
        const zkVec4& a = polytope.verts[polytope.edges[e].vert1];
        const zkVec4& b = polytope.verts[polytope.edges[e].vert2];
        view->renderWorld->DebugLine(colour, a.ToVec3() * (1.0f / a.w), b.ToVec3() * (1.0f / b.w), 0, false);
    }
}

void DrawSegments(const frameView_t* view, const polytopeSegments_t& segments) {
    for (int i = 0; i + 1 < segments.numPoints; i += 2) {
        // Clipping an edge that ran to infinity leaves w below 1, hence the division.
        const zkVec4& a = segments.points[i];
        const zkVec4& b = segments.points[i + 1];
        view->renderWorld->DebugLine(SEGMENT_COLOUR, a.ToVec3() * (1.0f / a.w), b.ToVec3() * (1.0f / b.w), 0, false);
    }
}

zkVec4 TransformHomogeneous(const float m[16], const zkVec4& p) {
    zkVec4 out;
    for (int i = 0; i < 4; i++) {
        // The translation in m[12] to m[14] is scaled by w, so a point at infinity is rotated but
        // not moved.
        out[i] = p.x * m[i] + p.y * m[4 + i] + p.z * m[8 + i] + p.w * m[12 + i];
    }
    return out;
}

}  // namespace

zkVec4 R_PlaneFromHomogeneousPoints(const zkVec4& p0, const zkVec4& p1, const zkVec4& p2, const zkVec4& previous) {
    zkVec4 p[3] = {p0, p1, p2};
    // A point at infinity cannot anchor a plane. Turning the three in a circle brings a finite one
    // to the front and keeps the winding.
    for (int turn = 0; turn < 2 && p[0].w == 0.0f; turn++) {
        const zkVec4 first = p[0];
        p[0] = p[1];
        p[1] = p[2];
        p[2] = first;
    }
    if (p[0].w == 0.0f) {
        return previous;
    }
    const zkVec3 a = p[2].ToVec3() * p[0].w - p[0].ToVec3() * p[2].w;
    const zkVec3 b = p[1].ToVec3() * p[0].w - p[0].ToVec3() * p[1].w;
    zkVec3 normal = b.Cross(a);
    // Points on one line give a zero normal, which must not be divided by its length. The plane is
    // then zero, and clipping by it removes nothing.
    if (normal.Length() != 0.0f) {
        normal.Normalize();
    }
    return zkVec4(normal.x, normal.y, normal.z, -(normal * p[0].ToVec3()) / p[0].w);
}

void R_PolytopeAddQuad(convexPolytope_t& polytope, int a, int b, int c, int d) {
    polytopeFace_t& face = polytope.faces[polytope.numFaces++];
    face = polytopeFace_t{{a, b, c, d}, POLYTOPE_FACE_VERTS, {-1, -1, -1, -1}, POLYTOPE_FACE_VERTS,
                          zkVec4(0, 0, 0, 0)};
    // Uses the first three corners, which must be in place by now; otherwise R_PolytopeFacePlanes
    // has to follow once they are.
    face.plane = R_PlaneFromHomogeneousPoints(polytope.verts[a], polytope.verts[b], polytope.verts[c], face.plane);
}

void R_PolytopeBuildEdges(convexPolytope_t& polytope) {
    polytope.numEdges = 0;
    for (int f = 0; f < polytope.numFaces; f++) {
        // Cleared first, so that a polytope can be passed again after faces were added, as
        // BuildExtrusion does.
        std::fill(polytope.faces[f].neighbors, polytope.faces[f].neighbors + POLYTOPE_FACE_VERTS, -1);
    }
    for (int i = 0; i + 1 < polytope.numFaces; i++) {
        polytopeFace_t& face = polytope.faces[i];
        for (int k = 0; k < face.numVerts; k++) {
            if (face.neighbors[k] != -1) {
                continue;
            }
            const int from = face.verts[k];
            const int to = face.verts[(k + 1) % face.numVerts];
            bool linked = false;
            for (int j = i + 1; j < polytope.numFaces && !linked; j++) {
                polytopeFace_t& other = polytope.faces[j];
                for (int m = 0; m < other.numVerts && !linked; m++) {
                    const int otherFrom = other.verts[m];
                    const int otherTo = other.verts[(m + 1) % other.numVerts];
                    // With consistent winding, two neighbouring faces run their shared edge in
                    // opposite directions; the same direction means one of them is wound the other
                    // way. An edge without a partner keeps -1 and gets no edge record.
                    if (otherFrom == to && otherTo == from) {
                        polytope.edges[polytope.numEdges++] = polytopeEdge_t{from, to, i, j};
                        face.neighbors[k] = j;
                        other.neighbors[m] = i;
                        linked = true;
                    } else if (otherFrom == from && otherTo == to) {
                        std::fputs("why am I here?\n", stderr);
                    }
                }
            }
        }
    }
}

void R_PolytopeFacePlanes(convexPolytope_t& polytope) {
    for (int f = 0; f < polytope.numFaces; f++) {
        polytopeFace_t& face = polytope.faces[f];
        face.plane = R_PlaneFromHomogeneousPoints(polytope.verts[face.verts[0]], polytope.verts[face.verts[1]],
                                                  polytope.verts[face.verts[2]], face.plane);
    }
}

convexPolytope_t R_PolytopeFromBounds(const zkBounds& b) {
    std::call_once(unitCubeOnce, BuildUnitCube);
    convexPolytope_t box = unitCube;
    const zkVec3& lo = b.min;
    const zkVec3& hi = b.max;
    // The order has to match the indices used in BuildUnitCube, or the face planes would point the
    // wrong way.
    const zkVec3 corners[8] = {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
                               {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
    for (int i = 0; i < 8; i++) {
        box.verts[i] = zkVec4(corners[i].x, corners[i].y, corners[i].z, 1.0f);
    }
    box.numVerts = 8;
    R_PolytopeFacePlanes(box);
    return box;
}

convexPolytope_t R_ExtrudePolytopeFromPoint(const convexPolytope_t& box, const zkVec4& point) {
    int code = 0;
    for (int f = 0; f < BOX_FACES; f++) {
        // A point exactly on a face's plane does not see that face. A light above the box and
        // beyond its high x side sees faces 0 and 3, so the code is 1 + 8 = 9.
        if (Distance(box.faces[f].plane, point) > 0.0f) {
            code |= 1 << f;
        }
    }
    convexPolytope_t& entry = extrusionCache[code];
    // Boxes share the template's numbering, so topology built for one fits another with the same
    // code. A point inside the box has code 0 and gets the empty polytope.
    if (entry.numEdges == 0 && !BuildExtrusion(entry, box, point, code)) {
        return convexPolytope_t{};
    }
    convexPolytope_t result = entry;
    const int n = box.numVerts;
    for (int v = 0; v < n; v++) {
        result.verts[v] = box.verts[v];
        result.verts[n + v] = AwayFrom(box.verts[v], point);
    }
    result.numVerts = 2 * n;
    R_PolytopeFacePlanes(result);
    return result;
}

void R_ClipSegmentsToPolytope(const convexPolytope_t& polytope, const polytopeSegments_t& in,
                              polytopeSegments_t& out) {
    for (int i = 0; i + 1 < in.numPoints; i += 2) {
        zkVec4 a = in.points[i];
        zkVec4 b = in.points[i + 1];
        bool kept = true;
        for (int f = 0; f < polytope.numFaces && kept; f++) {
            const zkVec4& plane = polytope.faces[f].plane;
            const float da = Distance(plane, a);
            const float db = Distance(plane, b);
            const int code = (da > 0.0f ? 2 : 0) + (db > 0.0f ? 1 : 0);
            if (code == 3) {
                kept = false;
            } else if (code == 1) {
                // The outside end moves to the crossing. With da = -1 and db = 3, in the branch
                // below, the result is (3a + b) / 4, a quarter of the way from a to b. Blending w
                // too turns an end at infinity into a finite point.
                b = (b * da - a * db) * (1.0f / (da - db));
            } else if (code == 2) {
                a = (b * da - a * db) * (1.0f / (da - db));
            }
        }
        if (kept && out.numPoints + 2 <= MAX_SEGMENT_POINTS) {
            out.points[out.numPoints++] = a;
            out.points[out.numPoints++] = b;
        }
    }
}

zkPixelRect R_ShadowIntersectionScissor(const zkRenderLightLocal* light, const zkRenderEntityLocal* entity,
                                        const frameView_t* view) {
    const bool draw = r_useInteractionScissors.GetInteger() == -2 && view->renderWorld != nullptr;
    // The light's rectangle counts only if it was set for the view now being built; otherwise the
    // view's scissor stands in.
    const zkPixelRect lightScissor =
        light->viewCount == renderSystemLocal.viewSerial && light->viewLight != nullptr ? light->viewLight->scissor
                                                                                         : view->scissor;
    const convexPolytope_t lightBox = R_PolytopeFromBounds(light->frustumTris->bounds);
    convexPolytope_t entityBox = R_PolytopeFromBounds(entity->linkedBounds);
    for (int v = 0; v < entityBox.numVerts; v++) {
        entityBox.verts[v] = TransformHomogeneous(entity->placementMatrix, entityBox.verts[v]);
    }
    // The corners have just been moved by the placement matrix, so the planes made with the box no
    // longer fit them. The extrusion reads these planes.
    R_PolytopeFacePlanes(entityBox);
    if (draw) {
        DrawPolytope(view, lightBox, LIGHT_COLOUR);
        DrawPolytope(view, entityBox, ENTITY_COLOUR);
    }
    const zkVec3& origin = light->globalLightOrigin;
    convexPolytope_t shadow = R_ExtrudePolytopeFromPoint(entityBox, zkVec4(origin.x, origin.y, origin.z, 1.0f));
    if (shadow.numFaces > 0 && shadow.numEdges == 0) {
        R_PolytopeBuildEdges(shadow);
    }
    polytopeSegments_t segments;
    segments.numPoints = 0;
    ClipEdges(shadow, lightBox, segments);
    // Clipping by a polytope without faces keeps whole edges. When the light is inside the entity
    // box the shadow is empty, and the twelve edges of the light's box all survive here and decide
    // the rectangle.
    ClipEdges(lightBox, shadow, segments);
    if (draw) {
        DrawSegments(view, segments);
    }
    // Nothing of the shadow inside the light (the light inside the entity box, say): the light's rectangle.
    if (segments.numPoints == 0) {
        return lightScissor;
    }
    zkVec3 lo(UNSET_MIN, UNSET_MIN, UNSET_MIN);
    zkVec3 hi(-UNSET_MIN, -UNSET_MIN, -UNSET_MIN);
    for (int i = 0; i < segments.numPoints; i++) {
        const zkVec4 eye = TransformHomogeneous(view->worldEntity.modelViewMatrix, segments.points[i]);
        const zkVec4 clip = TransformHomogeneous(view->projectionMatrix, eye);
        // At or behind the eye, dividing by w would mirror the point or blow up, so one such point
        // gives up the tighter rectangle.
        if (clip.w <= 0.0f) {
            return lightScissor;
        }
        const float x = clip.x / clip.w;
        const float y = clip.y / clip.w;
        lo.x = std::min(lo.x, x);
        lo.y = std::min(lo.y, y);
        hi.x = std::max(hi.x, x);
        hi.y = std::max(hi.y, y);
    }
    // Clamped to the screen before the conversion to short. A shadow wholly off one side ends with
    // lo above hi.
    lo.x = std::max(lo.x, -1.0f);
    lo.y = std::max(lo.y, -1.0f);
    hi.x = std::min(hi.x, 1.0f);
    hi.y = std::min(hi.y, 1.0f);
    const zkPixelRect& vp = view->viewport;
    const float halfWidth = static_cast<float>(vp.x2 - vp.x1 + 1) * 0.5f;
    const float halfHeight = static_cast<float>(vp.y2 - vp.y1 + 1) * 0.5f;
    zkPixelRect rect = lightScissor;  // the light's depth range
    // Maps -1..1 to pixels. In a viewport from 0 to 639 halfWidth is 320, so x = -0.5 gives 160
    // and x = 0.25 gives 400. x = 1 gives 640, one past the edge, which the intersection with the
    // light's rectangle can cut back.
    rect.x1 = static_cast<short>(static_cast<int>(lo.x * halfWidth + halfWidth + vp.x1));
    rect.x2 = static_cast<short>(static_cast<int>(hi.x * halfWidth + halfWidth + vp.x1));
    rect.y1 = static_cast<short>(static_cast<int>(lo.y * halfHeight + halfHeight + vp.y1));
    rect.y2 = static_cast<short>(static_cast<int>(hi.y * halfHeight + halfHeight + vp.y1));
    rect.Expand();
    rect.Intersect(lightScissor);
    if (draw && !rect.IsEmpty()) {
        view->renderWorld->DebugScreenRect(RECT_COLOUR, rect, view, 0);
    }
    return rect;
}
