// Translation sweeps: set-up of the moving shape in model space, the walk
// of the model's node tree and the conversion of the result to world space.

#include <algorithm>
#include <climits>
#include <cmath>

#include "collision/CollisionDebug.h"
#include "collision/CollisionModelManagerLocal.h"
#include "collision/CollisionSweep.h"
#include "framework/Common.h"
#include "renderer/RenderWorld.h"
#include "renderer/material/Material.h"

namespace {

// Trace models may move at most 4096 units in one sweep (compared squared).
constexpr float MAX_TRM_TRANSLATION_SQR = 4096.0f * 4096.0f;
// A refused huge move is shown as a red arrow in the debug world.
const zkVec4 HUGE_TRANSLATION_COLOUR(1.0f, 0.0f, 0.0f, 1.0f);
// Swept bounds are padded by one unit on every side.
constexpr float SWEEP_BOUNDS_PAD = 1.0f;
// Start value for bounds being gathered: the minimum begins at 1e30 and the maximum at -1e30, so
// the first point added replaces both.
constexpr float BOUNDS_EMPTY = 1e30f;

// The one work area of every translation: too large for the stack and never
// used by two queries at once.
sweepWork_t translationWork;

// Model-space direction back to world space.
zkVec3 ToWorld(const zkVec3& v, const zkMat3& axis) { return v * axis; }

// A sweep that hit nothing leaves no material in its result, hence the null test.
const xjDeclMatType* MaterialTypeOf(const zkMaterial* material) {
    return material != nullptr ? material->GetMaterialType() : nullptr;
}

}  // namespace

// In a rotation matrix each row has length 1, so a diagonal of ones leaves nothing, beyond
// rounding, for the other entries; three comparisons are enough.
bool IsIdentity(const zkMat3& m) { return m[0][0] == 1.0f && m[1][1] == 1.0f && m[2][2] == 1.0f; }

// The normal must be turned before dist is moved, as the shift is measured along the world-space
// normal. With normal (0, 0, 1), dist 8 and a model origin at z = 100 the plane ends at 108.
// Turning alone leaves dist unchanged.
void ContactToWorld(contactPoint_t& c, bool rotated, const zkVec3& modelOrigin, const zkMat3& modelAxis) {
    if (rotated) {
        c.normal = ToWorld(c.normal, modelAxis);
        c.point = ToWorld(c.point, modelAxis);
    }
    c.point += modelOrigin;
    c.dist += c.normal * modelOrigin;
}

// Must run before a query fills in its own settings, because it clears the contact list and its
// limits. Model, positions, direction and features are left as the last query had them, so each
// set-up has to write those it uses.
void BeginSweepWork(sweepWork_t& tw, int contentMask, bool positionTest, bool rotation) {
    tw.trace = traceResult_t{};
    tw.trace.fraction = 1.0f;
    tw.contents = contentMask;
    tw.positionTest = positionTest;
    tw.rotation = rotation;
    tw.pointTrace = false;
    // A point has no trace model to take this from; CopyTraceModel and SetupTraceModelSweep
    // overwrite it for a shape.
    tw.trmConvex = true;
    tw.quickExit = false;
    tw.trmLinesReady = false;
    tw.getContacts = false;
    tw.contacts = nullptr;
    tw.maxContacts = 0;
    tw.numContacts = 0;
}

// Copies the features as they stand in the trace model, neither turned nor moved. The polygons'
// planes get distance 0 and need a real one before they are used.
void CopyTraceModel(sweepWork_t& tw, const zkTraceModel& trm) {
    tw.numVerts = trm.numVerts;
    for (int i = 0; i < trm.numVerts; i++) {
        tw.verts[i].p = trm.verts[i];
        tw.verts[i].used = 0;
    }
    CopyTraceModelEdges(tw, trm);
    tw.numPolys = trm.numPolys;
    for (int i = 0; i < trm.numPolys; i++) {
        CopyTraceModelPolygon(tw.polys[i], trm.polys[i], trm.polys[i].normal);
    }
    tw.trmConvex = trm.isConvex;
}

namespace {

// The swept bounds from start to end widened by the shape's size.
zkBounds SweptBounds(const zkVec3& start, const zkVec3& end, const zkBounds& size) {
    // The size is relative to the moving reference point. Moving from x = 0 to 10 with a size of
    // -4 to 4 gives 0 - 4 - 1 = -5 to 10 + 4 + 1 = 15.
    zkBounds b;
    for (int i = 0; i < 3; i++) {
        b.min[i] = std::min(start[i], end[i]) + size.min[i] - SWEEP_BOUNDS_PAD;
        b.max[i] = std::max(start[i], end[i]) + size.max[i] + SWEEP_BOUNDS_PAD;
    }
    return b;
}

}  // namespace

// Hands out a stamp no mark holds yet; a record whose checkCount equals the current stamp has been
// visited already. At INT_MAX the increment would overflow, so the marks are cleared first and
// counting resumes at 1.
int zkCollisionModelManagerLocal::NewCheckCount() {
    if (checkCount == INT_MAX) {
        ResetCheckCounts();
    }
    return ++checkCount;
}

// Once the stamp would wrap, every mark goes back to 0 so no old mark can
// equal a new stamp.
void zkCollisionModelManagerLocal::ResetCheckCounts() {
    for (zkCollisionModelLocal* model : models) {
        if (model == nullptr) {
            continue;
        }
        for (int i = 0; i < model->numVertices; i++) {
            model->vertices[i].checkCount = 0;
        }
        for (int i = 0; i < model->numEdges; i++) {
            model->edges[i].checkCount = 0;
        }
        ResetNodeCheckCounts(model->node);
    }
    checkCount = 0;
}

// Resets polygons and brushes at inner nodes as well as leaves. A record linked from several nodes
// is simply reset again.
void zkCollisionModelManagerLocal::ResetNodeCheckCounts(cmNode_t* node) {
    while (node != nullptr) {
        for (cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            if (ref->p != nullptr) {
                ref->p->checkCount = 0;
            }
        }
        for (cmBrushRef_t* ref = node->brushes; ref != nullptr; ref = ref->next) {
            if (ref->b != nullptr) {
                ref->b->checkCount = 0;
            }
        }
        if (node->splitAxis == -1) {
            return;
        }
        ResetNodeCheckCounts(node->children[1]);
        node = node->children[0];
    }
}

// A null model stands for entry 0 of the table, the world. The result can still be null when
// nothing is loaded, so callers have to test it.
zkCollisionModelLocal* zkCollisionModelManagerLocal::ResolveModel(zkCollisionModel* model) const {
    if (model != nullptr) {
        return static_cast<zkCollisionModelLocal*>(model);
    }
    return models.empty() ? nullptr : models[0];
}

// The caller passes a flag of its own, so each operation warns once and then stays quiet.
void zkCollisionModelManagerLocal::WarnNoModel(bool& warned, const char* operation) {
    if (!warned) {
        warned = true;
        common->Warning("%s: model passed was nullptr and no world model is available", operation);
    }
}

// Builds two perpendicular planes that contain the path of tw.start. A point moving along dir
// keeps its distance from both, so these distances tell how far off the path something lies. For n
// = (0.6, 0.8, 0) normal1 is (-0.8, 0.6, 0) and normal2 (0, 0, -1). tw.start and tw.dir must
// already be in model space.
void zkCollisionModelManagerLocal::SetupGuidePlanes(sweepWork_t& tw) const {
    zkVec3 n = tw.dir;
    n.Normalize();
    // Used for a vertical movement, where the horizontal length is 0 and could not be divided by.
    zkVec3 normal1(1.0f, 0.0f, 0.0f);
    if (n.x != 0.0f || n.y != 0.0f) {
        const float len = std::sqrt(n.x * n.x + n.y * n.y);
        normal1 = zkVec3(-n.y / len, n.x / len, 0.0f);
    }
    const zkVec3 normal2 = normal1.Cross(n);
    tw.guidePlane1 = zkPlane(normal1, -(normal1 * tw.start));
    tw.guidePlane2 = zkPlane(normal2, -(normal2 * tw.start));
}

void zkCollisionModelManagerLocal::SweepModel(sweepWork_t& tw) { SweepNode(tw, tw.model->node, 0.0f, 1.0f, tw.start, tw.end); }

// Walks the part of the movement from p1 to p2, which covers the fractions p1f to p2f of the
// whole. Inner nodes can hold polygons too, so a node's own list is tested before its children.
// The walk ends as soon as a contact is known at or before p1f, since nothing later could be
// nearer.
void zkCollisionModelManagerLocal::SweepNode(sweepWork_t& tw, cmNode_t* node, float p1f, float p2f, const zkVec3& p1,
                                             const zkVec3& p2) {
    while (node != nullptr && !tw.quickExit && tw.trace.fraction > p1f) {
        if (!tw.positionTest) {
            for (cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
                if (ref->p != nullptr &&
                    (tw.rotation ? RotateAgainstPolygon(tw, ref->p) : TranslateAgainstPolygon(tw, ref->p))) {
                    break;
                }
            }
        } else if (tw.trace.fraction != 0.0f) {
            TestNodePosition(tw, node);
        }
        // In a position test fraction 0 means the shape is already known to be blocked, so there
        // is nothing left to find.
        if ((tw.positionTest && tw.trace.fraction == 0.0f) || node->splitAxis == -1) {
            return;
        }
        const int axis = node->splitAxis;
        // Signed distances of both ends from the split plane; child 0 lies on the positive side.
        // With e = 2 a piece running from 5 to 3 enters child 0 alone, and one from -3 to -5 child
        // 1 alone. Anything closer is walked on both sides.
        const float t1 = p1[axis] - node->splitDist;
        const float t2 = p2[axis] - node->splitDist;
        const float e = tw.extents[axis];
        if (t1 >= e && t2 >= e) {
            node = node->children[0];
            continue;
        }
        if (t1 < -e && t2 < -e) {
            node = node->children[1];
            continue;
        }
        int nearSide = 0;
        // Kept when t1 equals t2: the piece runs parallel to the plane within reach of it, so both
        // children get all of it and nothing is divided by 0.
        float f1 = 1.0f;
        float f2 = 0.0f;
        if (t1 > t2) {
            // f1 is where the shape has wholly left the near side, f2 where it first touches the
            // far side. With t1 = 10, t2 = -10 and e = 2 they are 12 / 20 = 0.6 and 8 / 20 = 0.4;
            // the pieces overlap while the shape straddles the plane.
            f1 = (t1 + e) / (t1 - t2);
            f2 = (t1 - e) / (t1 - t2);
        } else if (t1 < t2) {
            nearSide = 1;
            f1 = (t1 - e) / (t1 - t2);
            f2 = (t1 + e) / (t1 - t2);
        }
        // A piece that starts or ends astride the plane gives values outside 0 to 1: t1 = 1, t2 =
        // -9 and e = 2 make f2 = -0.1, which becomes 0, so the far side is walked from the start.
        f1 = std::clamp(f1, 0.0f, 1.0f);
        f2 = std::clamp(f2, 0.0f, 1.0f);
        // The near side goes first so that a contact found there lowers tw.trace.fraction; the far
        // call then returns at once if that contact is not beyond farFraction.
        SweepNode(tw, node->children[nearSide], p1f, p1f + f1 * (p2f - p1f), p1, p1 + f1 * (p2 - p1));
        const float farFraction = p1f + f2 * (p2f - p1f);
        const zkVec3 farPoint = p1 + f2 * (p2 - p1);
        SweepNode(tw, node->children[nearSide ^ 1], farFraction, p2f, farPoint, p2);
        return;
    }
}

// Sorts out the special cases before the tree is walked: no model leaves the movement free to its
// end, a movement of no length becomes a position test, and a shape without extent goes the
// cheaper way of a point. The positions reported are in world space.
void zkCollisionModelManagerLocal::Translation(traceResult_t* results, const zkVec3& start, const zkVec3& end,
                                               const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                                               zkCollisionModel* modelArg, const zkVec3& modelOrigin,
                                               const zkMat3& modelAxis) {
    *results = traceResult_t{};
    zkCollisionModelLocal* model = ResolveModel(modelArg);
    if (model == nullptr) {
        WarnNoModel(warnedTranslationNoModel, "zkCollisionModelManagerLocal::Translation");
        results->fraction = 1.0f;
        results->endpos = end;
        results->endAxis = trmAxis;
        return;
    }
    if (start == end) {
        ContentsTrm(results, start, trm, trmAxis, contentMask, model, modelOrigin, modelAxis);
        return;
    }
    sweepWork_t& tw = translationWork;
    BeginTranslation(tw, model, start, end, contentMask, modelOrigin);
    const bool rotated = !IsIdentity(modelAxis);
    if (TrmIsPoint(trm)) {
        TranslatePoint(tw, results, start, end, rotated, modelOrigin, modelAxis);
        return;
    }
    // A refused movement is reported as blocked at its start, with fraction 0. Points have
    // returned above and have no such limit.
    if (tw.dir.LengthSqr() > MAX_TRM_TRANSLATION_SQR) {
        results->fraction = 0.0f;
        results->endpos = start;
        results->endAxis = trmAxis;
        results->c.point = start;
        if (cm_debugRenderWorld != nullptr) {
            cm_debugRenderWorld->DebugArrow(HUGE_TRANSLATION_COLOUR, start, end, 1, 0);
        }
        common->Printf("zkCollisionModelManagerLocal::Translation: huge translation\n");
        return;
    }
    SetupTraceModelSweep(tw, *trm, trmAxis, rotated, modelAxis);
    SweepModel(tw);
    FinishTranslation(tw, results, start, end, trmAxis, rotated, modelOrigin, modelAxis);
}

// Moves the path into the model's frame by its origin alone; turning it by the model's axis is
// left to TranslatePoint and SetupTraceModelSweep, which place the rest of the shape too.
void zkCollisionModelManagerLocal::BeginTranslation(sweepWork_t& tw, zkCollisionModelLocal* model,
                                                    const zkVec3& start, const zkVec3& end, int contentMask,
                                                    const zkVec3& modelOrigin) {
    // A fresh stamp for this sweep, so that marks left by earlier queries do not count as visited.
    NewCheckCount();
    BeginSweepWork(tw, contentMask, false, false);
    // Set after BeginSweepWork, which has just cleared these fields.
    tw.getContacts = getContacts;
    tw.contacts = contacts;
    tw.maxContacts = maxContacts;
    tw.model = model;
    tw.start = start - modelOrigin;
    tw.end = end - modelOrigin;
    tw.dir = end - start;
}

void zkCollisionModelManagerLocal::TranslatePoint(sweepWork_t& tw, traceResult_t* results, const zkVec3& start,
                                                  const zkVec3& end, bool rotated, const zkVec3& modelOrigin,
                                                  const zkMat3& modelAxis) {
    // axis * v takes a vector into the model's frame, the reverse of v * axis in ToWorld. The
    // origin was taken off before, as the model turns about it.
    if (rotated) {
        tw.start = modelAxis * tw.start;
        tw.end = modelAxis * tw.end;
        tw.dir = modelAxis * tw.dir;
    }
    tw.size.min = tw.size.max = zkVec3(0.0f, 0.0f, 0.0f);
    tw.bounds = SweptBounds(tw.start, tw.end, tw.size);
    // A point has no width; one unit keeps it from slipping past a split plane or a polygon by
    // rounding, like the pad on the swept bounds.
    tw.extents = zkVec3(1.0f, 1.0f, 1.0f);
    SetupGuidePlanes(tw);
    tw.maxGuideDist1 = 1.0f;
    tw.maxGuideDist2 = 1.0f;
    // The point is a shape of one used vertex, with no edges or polygons of its own to test. Its
    // path is made here, as the vertex is placed directly.
    tw.numVerts = 1;
    tw.verts[0].used = 1;
    tw.verts[0].p = tw.start;
    tw.verts[0].endp = tw.start + tw.dir;
    tw.verts[0].pl = cmLine_t::FromRay(tw.start, tw.dir);
    tw.numEdges = 0;
    tw.numPolys = 0;
    tw.pointTrace = true;
    SweepModel(tw);
    *results = tw.trace;
    // Measured along the world-space path, which the fraction applies to equally; nothing has to
    // be turned back.
    results->endpos = start + results->fraction * (end - start);
    results->endAxis.Identity();
    if (results->fraction < 1.0f) {
        ContactToWorld(results->c, rotated, modelOrigin, modelAxis);
    }
    FinishContacts(tw, rotated, modelOrigin, modelAxis);
    results->c.materialType = MaterialTypeOf(results->c.material);
}

// Places the shape in model space and measures it. The order matters: the guide planes need the
// final start and direction, MarkUsedTrmFeatures needs those planes and the inverted size, and the
// swept bounds and extents need the size it gathers.
void zkCollisionModelManagerLocal::SetupTraceModelSweep(sweepWork_t& tw, const zkTraceModel& trm,
                                                        const zkMat3& trmAxis, bool rotated,
                                                        const zkMat3& modelAxis) {
    tw.pointTrace = false;
    tw.size.min = zkVec3(BOUNDS_EMPTY, BOUNDS_EMPTY, BOUNDS_EMPTY);
    tw.size.max = -tw.size.min;
    // The shape is copied and placed in one pass over its features, the
    // axes read into locals once so the stores do not force their reloads.
    const bool trmRotated = !IsIdentity(trmAxis);
    const zkMat3 shapeAxis = trmAxis;
    const zkMat3 toModel = modelAxis;
    // Taken before the offset is added below: the vertices are relative to the shape's own
    // reference point, not to its middle.
    const zkVec3 start = tw.start;
    const int numVerts = trm.numVerts;
    tw.numVerts = numVerts;
    for (int i = 0; i < numVerts; i++) {
        // Turned by the shape's axis about its reference point, then moved, then turned into the
        // model's frame. Any other order would turn the shape about the wrong point.
        zkVec3 p = trmRotated ? ToWorld(trm.verts[i], shapeAxis) : trm.verts[i];
        p += start;
        tw.verts[i].p = rotated ? toModel * p : p;
        tw.verts[i].used = 0;
    }
    CopyTraceModelEdges(tw, trm);
    const int numPolys = trm.numPolys;
    tw.numPolys = numPolys;
    for (int i = 0; i < numPolys; i++) {
        zkVec3 normal = trmRotated ? ToWorld(trm.polys[i].normal, shapeAxis) : trm.polys[i].normal;
        if (rotated) {
            normal = toModel * normal;
        }
        CopyTraceModelPolygon(tw.polys[i], trm.polys[i], normal);
    }
    tw.trmConvex = trm.isConvex;
    // From here the sweep follows the middle of the shape. The offset turns with the shape, and
    // both ends shift alike, so dir and the fractions stay as they were.
    const zkVec3 offset = trmRotated ? ToWorld(trm.offset, trmAxis) : trm.offset;
    tw.start += offset;
    tw.end += offset;
    if (rotated) {
        tw.start = modelAxis * tw.start;
        tw.end = modelAxis * tw.end;
        tw.dir = modelAxis * tw.dir;
    }
    SetupGuidePlanes(tw);
    MarkUsedTrmFeatures(tw);
    tw.bounds = SweptBounds(tw.start, tw.end, tw.size);
    for (int i = 0; i < 3; i++) {
        // The node walk takes one half width per axis, so the larger side counts: a size of -4 to
        // 6 gives 6 + 1 = 7.
        tw.extents[i] = std::max(std::fabs(tw.size.min[i]), std::fabs(tw.size.max[i])) + SWEEP_BOUNDS_PAD;
    }
    // Widened by the same pad as the bounds, so that the guide planes do not reject what those let
    // through.
    tw.maxGuideDist1 += SWEEP_BOUNDS_PAD;
    tw.maxGuideDist2 += SWEEP_BOUNDS_PAD;
}

// Only the polygons facing the movement (and, for a shape that is not
// convex, those parallel to it) can meet anything; their edges and vertices
// are the ones tested. The used vertices also give the shape's size and its
// distances from the guide planes. Their paths and the edges' lines wait
// for the first polygon the sweep tests (PrepareTrmSweepLines): many
// sweeps reach none. The invariants are read into locals once, as the
// stores into the work record would otherwise force their reloads.
//
// Which polygons face the movement depends on how the shape happens to be
// turned, which no branch predictor follows from one sweep to the next: the
// marks are or-ed in, and the used vertices listed without a branch before
// they are measured. The features start unmarked.
void zkCollisionModelManagerLocal::MarkUsedTrmFeatures(sweepWork_t& tw) {
    const zkVec3 dir = tw.dir;
    const bool parallelUsed = !tw.trmConvex;
    for (int i = 0; i < tw.numPolys; i++) {
        sweepPolygon_t& poly = tw.polys[i];
        const float d = dir * poly.plane.Normal();
        const int faces = (d > 0.0f) | (parallelUsed & (d == 0.0f));
        poly.used = faces;
        for (int j = 0; j < poly.numEdges; j++) {
            // Edge numbers carry a sign for the direction a polygon runs along them; the record is
            // the same for both.
            sweepEdge_t& edge = tw.edges[std::abs(poly.edges[j])];
            edge.used |= faces;
            tw.verts[edge.vertexNum[0]].used |= faces;
            tw.verts[edge.vertexNum[1]].used |= faces;
        }
    }
    const zkVec3 start = tw.start;
    const zkPlane guidePlane1 = tw.guidePlane1;
    const zkPlane guidePlane2 = tw.guidePlane2;
    zkBounds size = tw.size;
    float maxGuideDist1 = 0.0f;
    float maxGuideDist2 = 0.0f;
    int usedVerts[MAX_TRACEMODEL_VERTS];
    int numUsed = 0;
    for (int i = 0; i < tw.numVerts; i++) {
        // The number is written every time but the count moves on only for a used vertex, so an
        // unused one is overwritten by the next. Flags 1, 0, 1 leave 0 and 2 in the list. This
        // needs used to be exactly 0 or 1.
        usedVerts[numUsed] = i;
        numUsed += tw.verts[i].used;
    }
    for (int i = 0; i < numUsed; i++) {
        const zkVec3 p = tw.verts[usedVerts[i]].p;
        AddSweepPoint(size, p - start);
        // Largest distance of the used vertices from each guide plane, which stays the same
        // throughout the movement.
        maxGuideDist1 = std::max(maxGuideDist1, std::fabs(guidePlane1.Distance(p)));
        maxGuideDist2 = std::max(maxGuideDist2, std::fabs(guidePlane2.Distance(p)));
    }
    tw.size = size;
    tw.maxGuideDist1 = maxGuideDist1;
    tw.maxGuideDist2 = maxGuideDist2;
    tw.trmLinesReady = false;
}

// Relies on the marks set by MarkUsedTrmFeatures and on vertices already in model space. Features
// not in use keep stale lines from earlier sweeps, so they must not be read without testing used.
void PrepareTrmSweepLines(sweepWork_t& tw) {
    tw.trmLinesReady = true;
    const zkVec3 dir = tw.dir;
    for (int i = 0; i < tw.numVerts; i++) {
        sweepVertex_t& v = tw.verts[i];
        if (v.used) {
            const zkVec3 p = v.p;
            v.endp = p + dir;
            v.pl = cmLine_t::FromRay(p, dir);
        }
    }
    unsigned edgeVertexBits = 0;
    for (int i = 1; i <= tw.numEdges; i++) {
        sweepEdge_t& edge = tw.edges[i];
        if (edge.used) {
            const int v0 = edge.vertexNum[0];
            const int v1 = edge.vertexNum[1];
            // One bit per vertex number, so the numbers have to stay below the 32 bits of the
            // mask.
            edgeVertexBits |= (1u << v0) | (1u << v1);
            const zkVec3 a = tw.verts[v0].p;
            const zkVec3 b = tw.verts[v1].p;
            edge.start = a;
            edge.end = b;
            edge.pl = cmLine_t::FromPoints(a, b);
            edge.cross = (a - b).Cross(dir);
            edge.bitNum = static_cast<short>(i);
        }
    }
    tw.edgeVertexBits = edgeVertexBits;
    for (int i = 0; i < tw.numPolys; i++) {
        sweepPolygon_t& poly = tw.polys[i];
        if (poly.used) {
            // The edges are done by now, and marking a polygon also marked its edges, so this
            // start is up to date. Any point of the polygon would serve: normal (0, 0, 1) and a
            // point at z = 8 give d = -8.
            const zkVec3 p = tw.edges[std::abs(poly.edges[0])].start;
            poly.plane.d = -(poly.plane.Normal() * p);
        }
    }
}

// When contacts are collected, the list is the output and results keeps the cleared record from
// Translation, with no end position. Otherwise the trace is copied out and its contact taken to
// world space.
void zkCollisionModelManagerLocal::FinishTranslation(sweepWork_t& tw, traceResult_t* results, const zkVec3& start,
                                                     const zkVec3& end, const zkMat3& trmAxis, bool rotated,
                                                     const zkVec3& modelOrigin, const zkMat3& modelAxis) {
    if (!tw.getContacts) {
        *results = tw.trace;
        // The fraction is applied to the caller's own start and end, so the model's frame and the
        // shape's offset do not enter into it.
        results->endpos = start + results->fraction * (end - start);
        results->endAxis = trmAxis;
        if (results->fraction < 1.0f) {
            // A contact so close that the end position rounds to the start
            // has not moved at all.
            if (results->fraction > 0.0f && results->endpos == start) {
                results->fraction = 0.0f;
            }
            ContactToWorld(results->c, rotated, modelOrigin, modelAxis);
        }
    }
    FinishContacts(tw, rotated, modelOrigin, modelAxis);
    results->c.materialType = MaterialTypeOf(results->c.material);
}

// Collected contacts leave in world space whatever kind of sweep found them.
void zkCollisionModelManagerLocal::FinishContacts(sweepWork_t& tw, bool rotated, const zkVec3& modelOrigin,
                                                  const zkMat3& modelAxis) {
    // Converted in place in the array the manager was given, so this may run just once per sweep.
    if (tw.getContacts) {
        for (int i = 0; i < tw.numContacts; i++) {
            ContactToWorld(tw.contacts[i], rotated, modelOrigin, modelAxis);
        }
    }
    // Handed back to the manager, which set the list and its limit for the sweep; without
    // collection the count is 0.
    numContacts = tw.numContacts;
}
