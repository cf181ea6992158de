// Debug drawing of a collision model: its polygons and edges become arrows
// and polygons in the render world that collision debugging draws into, for
// the current frame only. Polygons and edges are stamped with the manager's
// check count so shared ones are drawn once; the drawing never advances the
// count itself.

#include <cstdio>

#include "collision/CollisionDebug.h"
#include "collision/CollisionModelLocal.h"
#include "collision/CollisionModelManagerLocal.h"
#include "collision/ContentNames.h"
#include "framework/CVar.h"
#include "renderer/RenderWorld.h"

extern zkCVar cm_backFaceCull;
extern zkCVar cm_drawColor;
extern zkCVar cm_drawFilled;
extern zkCVar cm_drawInternal;
extern zkCVar cm_drawMask;
extern zkCVar cm_drawNormals;

zkRenderWorld* cm_debugRenderWorld = nullptr;

namespace {

const zkVec4 INTERNAL_EDGE_COLOUR(0.0f, 1.0f, 0.0f, 1.0f);
const zkVec4 SHARED_EDGE_COLOUR(0.0f, 0.0f, 1.0f, 1.0f);
const zkVec4 POLYGON_NORMAL_COLOUR(1.0f, 0.0f, 1.0f, 1.0f);
const zkVec4 EDGE_NORMAL_COLOUR(0.0f, 1.0f, 1.0f, 1.0f);
constexpr int DEBUG_ARROW_SIZE = 1;
constexpr float NORMAL_LENGTH = 5.0f;
// Edges shared by more polygons than this are drawn in their own colour.
constexpr int SHARED_EDGE_USES = 2;

// Holds the last colour read from cm_drawColor, and this one until the variable is first read.
// DrawModel parses the string only after a change.
zkVec4 drawColour(1.0f, 0.0f, 0.0f, 0.5f);

// Looks at the diagonal alone. That is enough for axes of unit length, where a 1 on the diagonal
// leaves nothing for the rest of the row.
bool IsIdentity(const zkMat3& axis) {
    return axis[0][0] == 1.0f && axis[1][1] == 1.0f && axis[2][2] == 1.0f;
}

// The point as a row vector times axis, moved by origin.
zkVec3 Place(const zkVec3& p, const zkVec3& origin, const zkMat3& axis) {
    return axis[0] * p.x + axis[1] * p.y + axis[2] * p.z + origin;
}

zkVec3 PlaceUnlessIdentity(const zkVec3& p, const zkVec3& origin, const zkMat3& axis) {
    return IsIdentity(axis) ? p + origin : Place(p, origin, axis);
}

// For directions such as normals, which turn with the model but must not be moved by its origin.
zkVec3 Rotate(const zkVec3& v, const zkMat3& axis) {
    return IsIdentity(axis) ? v : axis[0] * v.x + axis[1] * v.y + axis[2] * v.z;
}

void Arrow(const zkVec4& colour, const zkVec3& start, const zkVec3& end) {
    if (cm_debugRenderWorld != nullptr) {
        cm_debugRenderWorld->DebugArrow(colour, start, end, DEBUG_ARROW_SIZE, 0);
    }
}

// The bits of the selected row of the content names; rows outside the table draw nothing.
int DrawMaskBits() {
    const int row = cm_drawMask.GetInteger();
    if (row < 0 || row >= NUM_CONTENT_NAMES) {
        return 0;
    }
    return contentNameTable[row].contents;
}

// Compares the bounds with a cube around the view, axis by axis, and not with a ball. With the
// view at 0 and radius 100, bounds starting at 101 are outside and bounds starting at 100 are not.
bool OutsideRadius(const zkBounds& bounds, const zkVec3& viewOrigin, float radius) {
    for (int i = 0; i < 3; i++) {
        if (bounds.min[i] > viewOrigin[i] + radius || viewOrigin[i] - radius > bounds.max[i]) {
            return true;
        }
    }
    return false;
}

}  // namespace

void zkCollisionModelLocal::DrawModel(const zkVec3& origin, const zkMat3& axis, const zkVec3& viewOrigin,
                                      float radius) {
    if (cm_drawColor.IsModified()) {
        std::sscanf(cm_drawColor.GetString(), "%f %f %f %f", &drawColour.x, &drawColour.y, &drawColour.z,
                    &drawColour.w);
        cm_drawColor.ClearModified();
    }
    // Takes the view into the model's space by projecting it on each axis, which undoes Place for
    // unit axes at right angles. Culling then works on the stored planes and bounds, and only what
    // is drawn gets placed in the world.
    const zkVec3 relative = viewOrigin - origin;
    const zkVec3 modelView(relative * axis[0], relative * axis[1], relative * axis[2]);
    DrawNodePolygons(node, origin, axis, modelView, radius);
}

// Goes down children[0] in the loop and calls itself only for children[1], and only where both
// sides are needed. A radius of 0 turns off culling by distance.
void zkCollisionModelLocal::DrawNodePolygons(cmNode_t* start, const zkVec3& origin, const zkMat3& axis,
                                             const zkVec3& viewOrigin, float radius) {
    const int checkCount = collisionModelManagerLocal.CheckCount();
    const int mask = DrawMaskBits();
    cmNode_t* n = start;
    while (n != nullptr) {
        for (cmPolygonRef_t* ref = n->polygons; ref != nullptr; ref = ref->next) {
            cmPolygon_t* p = ref->p;
            if (p == nullptr || (radius != 0.0f && OutsideRadius(p->bounds, viewOrigin, radius)) ||
                p->checkCount == checkCount) {
                continue;
            }
            if ((p->contents & mask) != 0) {
                DrawPolygon(p, origin, axis, viewOrigin);
                // Stamped once handed to DrawPolygon, even if that culls it as a back face, so
                // other nodes listing it pass it over.
                p->checkCount = checkCount;
            }
        }
        if (n->splitAxis == -1) {
            return;
        }
        // With splitDist 128 and radius 64, a view at 200 is beyond 192 and needs children[0]
        // alone; one at 150 needs both sides.
        if (radius != 0.0f && viewOrigin[n->splitAxis] > n->splitDist + radius) {
            n = n->children[0];
        } else if (radius != 0.0f && viewOrigin[n->splitAxis] < n->splitDist - radius) {
            n = n->children[1];
        } else {
            DrawNodePolygons(n->children[1], origin, axis, viewOrigin, radius);
            n = n->children[0];
        }
    }
}

void zkCollisionModelLocal::DrawPolygon(cmPolygon_t* p, const zkVec3& origin, const zkMat3& axis,
                                        const zkVec3& viewOrigin) {
    // A negative edge number means the edge is walked backwards, so its start is the second stored
    // vertex.
    auto startVertex = [&](int edgeNum) -> const zkVec3& {
        const cmEdge_t& edge = edges[edgeNum < 0 ? -edgeNum : edgeNum];
        return vertices[edge.vertexNum[edgeNum < 0 ? 1 : 0]].p;
    };
    if (cm_backFaceCull.GetBool()) {
        const cmEdge_t& first = edges[p->edges[0] < 0 ? -p->edges[0] : p->edges[0]];
        // Any vertex of the polygon would do, since all lie in its plane. With normal (0, 0, 1), a
        // vertex at z = 0 and the view at z = -10, the product is 10: the view is behind and the
        // polygon is skipped.
        if ((vertices[first.vertexNum[0]].p - viewOrigin) * p->plane.Normal() > 0.0f) {
            return;
        }
    }
    if (cm_drawNormals.GetBool()) {
        zkVec3 centre(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < p->numEdges; i++) {
            centre += startVertex(p->edges[i]);
        }
        centre *= 1.0f / static_cast<float>(p->numEdges);
        const zkVec3 placed = PlaceUnlessIdentity(centre, origin, axis);
        Arrow(POLYGON_NORMAL_COLOUR, placed, placed + Rotate(p->plane.Normal(), axis) * NORMAL_LENGTH);
    }
    // Filled polygons take their corners in reverse order, and corners beyond the winding's
    // capacity are dropped. Returning here means that their edges are neither drawn nor stamped.
    if (cm_drawFilled.GetBool()) {
        zkFixedWinding winding;
        for (int i = p->numEdges - 1; i >= 0 && winding.numPoints < MAX_POINTS_ON_WINDING; i--) {
            const zkVec3 placed = Place(startVertex(p->edges[i]), origin, axis);
            winding.p[winding.numPoints++] = zkVec5(placed, zkVec2(0.0f, 0.0f));
        }
        if (cm_debugRenderWorld != nullptr) {
            cm_debugRenderWorld->DebugPolygon(drawColour, winding, 0, false);
        }
        return;
    }
    const int checkCount = collisionModelManagerLocal.CheckCount();
    for (int i = 0; i < p->numEdges; i++) {
        cmEdge_t& edge = edges[p->edges[i] < 0 ? -p->edges[i] : p->edges[i]];
        if (edge.checkCount == checkCount) {
            continue;
        }
        // The first polygon to reach a shared edge draws it, so the arrow points in that polygon's
        // direction.
        edge.checkCount = checkCount;
        DrawEdge(p->edges[i], origin, axis);
    }
}

void zkCollisionModelLocal::DrawEdge(int edgeNum, const zkVec3& origin, const zkMat3& axis) {
    const int side = edgeNum < 0 ? 1 : 0;
    const cmEdge_t& edge = edges[edgeNum < 0 ? -edgeNum : edgeNum];
    const zkVec3 start = PlaceUnlessIdentity(vertices[edge.vertexNum[side]].p, origin, axis);
    const zkVec3 end = PlaceUnlessIdentity(vertices[edge.vertexNum[1 - side]].p, origin, axis);
    // An internal edge is drawn only on request, but its normal below depends on cm_drawNormals
    // alone and can appear without the edge.
    if (edge.isInternal != 0) {
        if (cm_drawInternal.GetBool()) {
            Arrow(INTERNAL_EDGE_COLOUR, start, end);
        }
    } else {
        // With the limit at 2, an edge used by two polygons keeps the plain colour and one used by
        // three gets the shared colour.
        Arrow(edge.useCount > SHARED_EDGE_USES ? SHARED_EDGE_COLOUR : drawColour, start, end);
    }
    if (cm_drawNormals.GetBool()) {
        const zkVec3 mid = (start + end) * 0.5f;
        Arrow(EDGE_NORMAL_COLOUR, mid, mid + Rotate(edge.normal, axis) * NORMAL_LENGTH);
    }
}
