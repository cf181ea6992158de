// Position queries: the content bits a placed trace model touches (the
// position test shares the sweep's node walk with a zero-length movement),
// the contents at a point, and contact collection along a short movement.

#include <cmath>

#include "collision/CollisionModelManagerLocal.h"
#include "collision/CollisionSweep.h"
#include "framework/Common.h"

namespace {

// The work area of every position test, kept apart from the sweeps' so that
// a sweep may hand over to a position test; each test sets every field it
// reads, so nothing of it is cleared.
sweepWork_t positionWork;

// Sets or reads a cached bit numbered modulo the cache width.
[[gnu::always_inline]] inline unsigned SideBit(int k) { return 1u << (k % CM_SIDE_BITS); }

// The old bit is cleared before the new one goes in, so a stale answer can't survive. The valid
// word only gains bits here; TestTrmAgainstPolygon zeroes it to forget old answers. Numbers that
// differ by CM_SIDE_BITS share a bit, so answers stay apart only while the numbers in use are
// distinct modulo that width.
[[gnu::always_inline]] inline void SetCachedBit(int& bits, int& valid, int k, bool set) {
    const unsigned bit = SideBit(k);
    bits = static_cast<int>((static_cast<unsigned>(bits) & ~bit) | (set ? bit : 0u));
    valid = static_cast<int>(static_cast<unsigned>(valid) | bit);
}

// Serves both words of a cache: asked of the valid word it tells whether the answer is known,
// asked of the bits word it gives the answer.
[[gnu::always_inline]] inline bool CachedBit(int bits, int k) { return (static_cast<unsigned>(bits) & SideBit(k)) != 0; }

// Fills the one contact of the work area, so a later call replaces an earlier one. The plane is
// passed as normal * x = dist while zkPlane keeps d with the opposite sign: a plane with normal
// (0, 0, 1) and d = -8 gives dist 8. Callers that flip the normal therefore pass plane.d as it
// stands.
void SetContact(sweepWork_t& tw, int type, const zkVec3& normal, float dist, const zkVec3& point, int contents,
                const zkMaterial* material, int modelFeature, int trmFeature) {
    tw.trace.fraction = 0.0f;
    contactPoint_t& c = tw.trace.c;
    c.type = type;
    c.normal = normal;
    c.dist = dist;
    c.point = point;
    c.contents = contents;
    c.material = material;
    c.modelFeature = modelFeature;
    c.trmFeature = trmFeature;
}

}  // namespace

int zkCollisionModelManagerLocal::Contents(const zkVec3& start, const zkTraceModel* trm, const zkMat3& trmAxis,
                                           int contentMask, zkCollisionModel* modelArg, const zkVec3& modelOrigin,
                                           const zkMat3& modelAxis) {
    // Resolved here as well as in ContentsTrm, so that a missing model is reported through this
    // method's own warning flag and name.
    zkCollisionModelLocal* model = ResolveModel(modelArg);
    if (model == nullptr) {
        WarnNoModel(warnedContentsNoModel, "zkCollisionModelManagerLocal::Contents");
        return 0;
    }
    traceResult_t results;
    return ContentsTrm(&results, start, trm, trmAxis, contentMask, model, modelOrigin, modelAxis);
}

// Whichever way this returns, endpos and endAxis are the caller's start and axis, and fraction is
// 0 when some contents were found and 1 when none were. A point trace model takes the short way
// through the node tree and fills only the contents of the contact; the contact's other fields
// stay as they were.
int zkCollisionModelManagerLocal::ContentsTrm(traceResult_t* results, const zkVec3& start, const zkTraceModel* trm,
                                              const zkMat3& trmAxis, int contentMask, zkCollisionModel* modelArg,
                                              const zkVec3& modelOrigin, const zkMat3& modelAxis) {
    zkCollisionModelLocal* model = ResolveModel(modelArg);
    if (model == nullptr) {
        WarnNoModel(warnedContentsTrmNoModel, "zkCollisionModelManagerLocal::ContentsTrm");
        *results = traceResult_t{};
        results->fraction = 1.0f;
        results->endpos = start;
        results->endAxis = trmAxis;
        return 0;
    }
    if (TrmIsPoint(trm)) {
        results->c.contents = TransformedPointContents(start, model, modelOrigin, modelAxis);
        results->fraction = results->c.contents == 0 ? 1.0f : 0.0f;
        results->endpos = start;
        results->endAxis = trmAxis;
        return results->c.contents;
    }
    // Brushes, polygons, edges and vertices stamped with the current count are taken as already
    // handled. Without a new count, those stamped by an earlier query would be skipped here.
    NewCheckCount();
    sweepWork_t& tw = positionWork;
    BeginSweepWork(tw, contentMask, true, false);
    tw.model = model;
    // Start and end are the same point, which makes this a movement of no length, and it is taken
    // relative to the model's origin.
    tw.start = tw.end = start - modelOrigin;
    CopyTraceModel(tw, *trm);
    const bool trmRotated = !IsIdentity(trmAxis);
    const bool rotated = !IsIdentity(modelAxis);
    // Each vertex is turned by the trace model's axis, moved to the start, then turned into the
    // model's axes as a whole. After this loop the vertices can be compared directly with the
    // model's planes and bounds.
    for (int i = 0; i < tw.numVerts; i++) {
        zkVec3& p = tw.verts[i].p;
        p = (trmRotated ? p * trmAxis : p) + tw.start;
        if (rotated) {
            p = modelAxis * p;
        }
    }
    // The offset moves only the reference point that size and bounds are measured from. The
    // vertices were placed with the plain start, so adding it before their loop would shift them
    // as well.
    const zkVec3 offset = trmRotated ? trm->offset * trmAxis : trm->offset;
    tw.start += offset;
    tw.end += offset;
    if (rotated) {
        tw.start = tw.end = modelAxis * tw.start;
    }
    tw.size.Clear();
    for (int i = 0; i < tw.numVerts; i++) {
        AddSweepPoint(tw.size, tw.verts[i].p - tw.start);
    }
    // Edges count from 1, because polygons name them by signed number with the sign giving the
    // direction, and 0 could not carry one. Their lines are built from the placed vertices, so
    // this loop has to follow the vertex loop.
    for (int i = 1; i <= tw.numEdges; i++) {
        sweepEdge_t& edge = tw.edges[i];
        edge.start = tw.verts[edge.vertexNum[0]].p;
        edge.end = tw.verts[edge.vertexNum[1]].p;
        edge.pl = cmLine_t::FromPoints(edge.start, edge.end);
        edge.bitNum = static_cast<short>(i);
    }
    // Only the normal is turned; the distance is worked out anew from a placed vertex, the stored
    // start of the polygon's first edge. With normal (0, 0, 1) and that vertex at z = 24, d
    // becomes -24. The edges must be filled in before this.
    for (int i = 0; i < tw.numPolys; i++) {
        zkVec3 normal = tw.polys[i].plane.Normal();
        normal = trmRotated ? normal * trmAxis : normal;
        normal = rotated ? modelAxis * normal : normal;
        tw.polys[i].plane = zkPlane(normal, -(normal * tw.edges[std::abs(tw.polys[i].edges[0])].start));
    }
    // One unit of margin goes on each side. For start 100 and size -16 to 32 the bounds run from
    // 83 to 133, and the extent is the larger magnitude plus one, 33, so it covers both directions
    // from the start.
    for (int i = 0; i < 3; i++) {
        tw.bounds.min[i] = tw.start[i] + tw.size.min[i] - 1.0f;
        tw.bounds.max[i] = tw.start[i] + tw.size.max[i] + 1.0f;
        tw.extents[i] = std::max(std::fabs(tw.size.min[i]), std::fabs(tw.size.max[i])) + 1.0f;
    }
    SweepModel(tw);
    *results = tw.trace;
    // The fraction follows from the contents alone, and the end position goes back to the caller's
    // start, since the work area's positions are in the model's space.
    results->fraction = results->c.contents == 0 ? 1.0f : 0.0f;
    results->endpos = start;
    results->endAxis = trmAxis;
    if (results->c.contents != 0) {
        // Like every sweep contact, the position test's leaves in world space.
        ContactToWorld(results->c, rotated, modelOrigin, modelAxis);
    }
    return results->c.contents;
}

// Brushes come before polygons and the first hit ends the node, so a vertex inside a brush is
// reported in preference to a crossed polygon. The hit itself is left in tw.trace. Point traces
// stop after the brushes.
void zkCollisionModelManagerLocal::TestNodePosition(sweepWork_t& tw, cmNode_t* node) {
    for (cmBrushRef_t* ref = node->brushes; ref != nullptr; ref = ref->next) {
        if (ref->b != nullptr && TestTrmVerticesInBrush(tw, ref->b)) {
            return;
        }
    }
    if (tw.pointTrace) {
        return;
    }
    for (cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
        if (ref->p != nullptr && TestTrmAgainstPolygon(tw, ref->p)) {
            return;
        }
    }
}

// Looks for the first vertex strictly inside the brush, meaning at a negative distance from every
// plane; a vertex lying exactly on a plane is outside. The contact takes the plane the vertex is
// closest to.
bool zkCollisionModelManagerLocal::TestTrmVerticesInBrush(sweepWork_t& tw, cmBrush_t* brush) {
    if (brush->checkCount == checkCount) {
        return false;
    }
    // Stamped before the contents and bounds are looked at, so a brush listed in several nodes is
    // rejected or tested once per query.
    brush->checkCount = checkCount;
    if ((brush->contents & tw.contents) == 0 || !BoundsOverlap(brush->bounds, tw.bounds)) {
        return false;
    }
    const int numVerts = tw.pointTrace ? 1 : tw.numVerts;
    for (int i = 0; i < numVerts; i++) {
        const zkVec3& p = tw.verts[i].p;
        int nearest = -1;
        float best = 0.0f;
        bool inside = true;
        for (int j = 0; j < brush->numPlanes && inside; j++) {
            const float d = brush->planes[j].Distance(p);
            inside = d < 0.0f;
            // All distances inside are negative, so the nearest plane is the one with the greatest
            // value: of -10, -2 and -7 the plane at -2 is kept. A brush without planes leaves
            // nearest at -1 and gives no hit.
            if (inside && (nearest < 0 || d > best)) {
                best = d;
                nearest = j;
            }
        }
        if (inside && nearest >= 0) {
            const zkPlane& plane = brush->planes[nearest];
            SetContact(tw, CT_TRM_VERTEX, plane.Normal(), -plane.d, p, brush->contents, brush->material, 0, i);
            return true;
        }
    }
    return false;
}

// Runs from the cheap rejections to the costly tests: stamp, contents and bounds, the side of the
// polygon's plane, model vertices inside the trace model, and last the edges of each against the
// faces of the other.
bool zkCollisionModelManagerLocal::TestTrmAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly) {
    if (poly->checkCount == checkCount) {
        return false;
    }
    poly->checkCount = checkCount;
    if ((poly->contents & tw.contents) == 0 || !BoundsOverlap(poly->bounds, tw.bounds)) {
        return false;
    }
    // QUICK_EXIT is passed on as true and so ends the node's polygon loop; another side that is
    // not CROSSING drops just this polygon.
    if (const boundsSide_t side = BoundsSideOfPolygon(tw, poly); side != boundsSide_t::CROSSING) {
        return side == boundsSide_t::QUICK_EXIT;
    }
    // Being behind all the face planes means being inside only for a convex shape. This must run
    // before the loop below, which stamps the polygon's vertices and would make the test skip
    // them.
    if (tw.trmConvex && TestModelVerticesInTrm(tw, poly)) {
        return true;
    }
    zkCollisionModelLocal& model = *tw.model;
    // Prepares the caches both edge tests read. An edge not yet stamped in this query may hold
    // bits of an older one, so its valid word is cleared; a stamped edge keeps its answers for the
    // next polygon that shares it. The lines run in the edge's stored direction, whatever the sign
    // of its number.
    for (int i = 0; i < poly->numEdges; i++) {
        const int e = poly->edges[i];
        cmEdge_t& edge = model.edges[std::abs(e)];
        if (edge.checkCount != checkCount) {
            edge.sideBitsValid = 0;
        }
        tw.polygonEdgeLines[i] =
            cmLine_t::FromPoints(model.vertices[edge.vertexNum[0]].p, model.vertices[edge.vertexNum[1]].p);
        // The vertex the edge starts from in the polygon's direction, so that going round the
        // closed loop of edges reaches each corner once.
        cmVertex_t& v = model.vertices[edge.vertexNum[e < 0 ? 1 : 0]];
        if (v.checkCount != checkCount) {
            v.sideBitsValid = 0;
        }
        v.checkCount = checkCount;
    }
    return TestTrmEdgesThroughPolygon(tw, poly) || TestModelEdgesThroughTrm(tw, poly);
}

// Edges and vertices already stamped were covered with an earlier polygon and are passed over.
// Nothing is stamped here; TestTrmAgainstPolygon does that afterwards.
bool zkCollisionModelManagerLocal::TestModelVerticesInTrm(sweepWork_t& tw, cmPolygon_t* poly) {
    zkCollisionModelLocal& model = *tw.model;
    for (int i = 0; i < poly->numEdges; i++) {
        const cmEdge_t& edge = model.edges[std::abs(poly->edges[i])];
        if (edge.checkCount == checkCount) {
            continue;
        }
        for (int vertexNum : edge.vertexNum) {
            const cmVertex_t& v = model.vertices[vertexNum];
            if (v.checkCount == checkCount) {
                continue;
            }
            int nearest = -1;
            float best = 0.0f;
            bool inside = true;
            for (int k = 0; k < tw.numPolys && inside; k++) {
                const float d = tw.polys[k].plane.Distance(v.p);
                inside = d < 0.0f;
                if (inside && (nearest < 0 || d > best)) {
                    best = d;
                    nearest = k;
                }
            }
            if (inside && nearest >= 0) {
                const zkPlane& plane = tw.polys[nearest].plane;
                // The face's normal is turned round to point into the trace model, and the
                // distance changes sign with it, from -plane.d to plane.d.
                SetContact(tw, CT_MODEL_VERTEX, -plane.Normal(), plane.d, v.p, poly->contents, poly->material,
                           vertexNum, 0);
                return true;
            }
        }
    }
    return false;
}

// An edge goes through when its ends lie on different sides of the polygon's plane and its line
// passes all the polygon's edges on the same side. A vertex exactly on the plane counts as in
// front.
bool zkCollisionModelManagerLocal::TestTrmEdgesThroughPolygon(sweepWork_t& tw, cmPolygon_t* poly) {
    zkCollisionModelLocal& model = *tw.model;
    int vertexSide[MAX_TRACEMODEL_VERTS];
    for (int i = 0; i < tw.numVerts; i++) {
        vertexSide[i] = poly->plane.Distance(tw.verts[i].p) < 0.0f ? -1 : 1;
    }
    for (int k = 1; k <= tw.numEdges; k++) {
        const sweepEdge_t& t = tw.edges[k];
        if (vertexSide[t.vertexNum[0]] == vertexSide[t.vertexNum[1]]) {
            continue;
        }
        const bool s = vertexSide[t.vertexNum[0]] < 0;
        bool through = true;
        for (int i = 0; i < poly->numEdges && through; i++) {
            const int e = poly->edges[i];
            cmEdge_t& edge = model.edges[std::abs(e)];
            // The bit is numbered by the trace model's edge, as in TestModelEdgesThroughTrm, which
            // computes the same product and so reuses what is cached here.
            if (!CachedBit(edge.sideBitsValid, k)) {
                SetCachedBit(edge.sideBits, edge.sideBitsValid, k,
                             FloatSignBit(t.pl.PermutedInnerProduct(tw.polygonEdgeLines[i])) != 0);
            }
            // The cached bit belongs to the edge's stored direction, so a negative number flips
            // it. If the trace model's edge starts behind the plane, edge 5 needs its bit set and
            // edge -5 needs it clear.
            through = (CachedBit(edge.sideBits, k) != (e < 0)) == s;
        }
        if (through) {
            // The contact point is the end of the edge behind the polygon, not the place where the
            // edge crosses it.
            const zkVec3& behind = s ? t.start : t.end;
            SetContact(tw, CT_EDGE, poly->plane.Normal(), -poly->plane.d, behind, poly->contents, poly->material,
                       poly->featureIndex, k);
            return true;
        }
    }
    return false;
}

// The mirror of the test before it: model edges against the faces of the trace model. Vertex bits
// are numbered by face and mean behind its plane; edge bits are numbered by the trace model's
// edge.
bool zkCollisionModelManagerLocal::TestModelEdgesThroughTrm(sweepWork_t& tw, cmPolygon_t* poly) {
    zkCollisionModelLocal& model = *tw.model;
    for (int i = 0; i < poly->numEdges; i++) {
        const int e = poly->edges[i];
        cmEdge_t& edge = model.edges[std::abs(e)];
        if (edge.checkCount == checkCount) {
            continue;
        }
        // Stamping only now lets TestTrmAgainstPolygon clear the edge's cache first. From here on
        // the edge is skipped by later polygons, while its cached bits stay usable.
        edge.checkCount = checkCount;
        cmVertex_t& w0 = model.vertices[edge.vertexNum[0]];
        cmVertex_t& w1 = model.vertices[edge.vertexNum[1]];
        for (int k = 0; k < tw.numPolys; k++) {
            const zkPlane& plane = tw.polys[k].plane;
            for (cmVertex_t* w : {&w0, &w1}) {
                if (!CachedBit(w->sideBitsValid, k)) {
                    SetCachedBit(w->sideBits, w->sideBitsValid, k, plane.Distance(w->p) < 0.0f);
                }
            }
            const bool s = CachedBit(w0.sideBits, k);
            if (s == CachedBit(w1.sideBits, k)) {
                continue;
            }
            bool through = true;
            for (int j = 0; j < tw.polys[k].numEdges && through; j++) {
                const int te = tw.polys[k].edges[j];
                const int t = std::abs(te);
                if (!CachedBit(edge.sideBitsValid, t)) {
                    SetCachedBit(edge.sideBits, edge.sideBitsValid, t,
                                 FloatSignBit(tw.edges[t].pl.PermutedInnerProduct(tw.polygonEdgeLines[i])) != 0);
                }
                through = (CachedBit(edge.sideBits, t) != (te < 0)) == s;
            }
            if (through) {
                const zkVec3& behind = s ? w0.p : w1.p;
                // The model feature is the signed edge number and the trace model feature is the
                // face, whereas TestTrmEdgesThroughPolygon reports the polygon's feature index and
                // the edge number.
                SetContact(tw, CT_EDGE, -plane.Normal(), plane.d, behind, poly->contents, poly->material, e, k);
                return true;
            }
        }
    }
    return false;
}

namespace {

// The contents of the first listed brush holding the point; 0 when none does.
int BrushContentsAt(const cmBrushRef_t* refs, const zkVec3& p) {
    for (const cmBrushRef_t* ref = refs; ref != nullptr; ref = ref->next) {
        const cmBrush_t* brush = ref->b;
        if (brush == nullptr) {
            continue;
        }
        bool inside = true;
        // The bounds include their faces, while a point on a brush plane is outside. A brush
        // without planes is decided by its bounds alone.
        for (int i = 0; i < 3 && inside; i++) {
            inside = p[i] >= brush->bounds.min[i] && p[i] <= brush->bounds.max[i];
        }
        for (int i = 0; i < brush->numPlanes && inside; i++) {
            inside = brush->planes[i].Distance(p) < 0.0f;
        }
        if (inside) {
            return brush->contents;
        }
    }
    return 0;
}

}  // namespace

// Expects the point in the model's own space and returns the whole contents of the brush found,
// with no mask applied. A missing model or an empty tree gives 0.
int zkCollisionModelManagerLocal::PointContents(const zkVec3& p, zkCollisionModel* modelArg) {
    const zkCollisionModelLocal* model = ResolveModel(modelArg);
    if (model == nullptr) {
        WarnNoModel(warnedPointContentsNoModel, "zkCollisionModelManagerLocal::PointContents");
        return 0;
    }
    if (model->node == nullptr) {
        return 0;
    }
    // A brush crossing a split is kept at the inner node above both sides,
    // so every node on the way down may hold the point's brush. The leaf is
    // asked first, so its answer stays what it was.
    const auto below = [&p](const cmNode_t* node) {
        // A point exactly on the split goes to children[1]: with splitDist 64, a coordinate of 64
        // goes there and 64.5 goes to children[0].
        return p[node->splitAxis] > node->splitDist ? node->children[0] : node->children[1];
    };
    const cmNode_t* leaf = model->node;
    while (leaf->splitAxis != -1) {
        leaf = below(leaf);
    }
    if (const int contents = BrushContentsAt(leaf->brushes, p); contents != 0) {
        return contents;
    }
    // Takes the same path down again from the root, stopping short of the leaf already asked. When
    // the root is itself the leaf, nothing runs.
    for (const cmNode_t* node = model->node; node != leaf; node = below(node)) {
        if (const int contents = BrushContentsAt(node->brushes, p); contents != 0) {
            return contents;
        }
    }
    return 0;
}

int zkCollisionModelManagerLocal::TransformedPointContents(const zkVec3& p, zkCollisionModel* model,
                                                           const zkVec3& origin, const zkMat3& axis) {
    // The origin is taken off before turning, because the axis turns about the model's origin.
    const zkVec3 local = IsIdentity(axis) ? p - origin : axis * (p - origin);
    return PointContents(local, model);
}

// Collects through member state: the output array, its size and the getContacts flag are set, an
// ordinary Translation runs, and numContacts is handed back. Since that state belongs to the
// manager, two collections can't overlap.
int zkCollisionModelManagerLocal::Contacts(contactPoint_t* out, int maxOut, const zkVec3& start, const zkVec6& dir,
                                           float depth, const zkTraceModel* trm, const zkMat3& trmAxis,
                                           int contentMask, zkCollisionModel* modelArg, const zkVec3& modelOrigin,
                                           const zkMat3& modelAxis) {
    zkCollisionModelLocal* model = ResolveModel(modelArg);
    if (model == nullptr) {
        WarnNoModel(warnedContactsNoModel, "zkCollisionModelManagerLocal::Contacts");
        return 0;
    }
    contacts = out;
    maxContacts = maxOut;
    getContacts = true;
    numContacts = 0;
    // Only the first three of the six components are used. With direction (0, 0, -1) and depth
    // 0.25 the end lies 0.25 below the start.
    const zkVec3 end = start + depth * zkVec3(dir[0], dir[1], dir[2]);
    traceResult_t results;
    Translation(&results, start, end, trm, trmAxis, contentMask, model, modelOrigin, modelAxis);
    // Must be switched off before returning, or the next Translation would still run as a
    // collection with the caller's array, which may be gone by then.
    getContacts = false;
    maxContacts = 0;
    return numContacts;
}
