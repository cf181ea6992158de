// Translation tests of the moving shape against one model polygon: cheap
// rejections first, then the exact feature tests (trace-model vertices
// against the polygon, trace-model edges against its edges, its vertices
// moving backwards against the trace model's polygons).

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "collision/CollisionModelManagerLocal.h"
#include "collision/CollisionSweep.h"

namespace {

// Fraction at which a moves CM_CLIP_EPSILON in front of the plane on its way
// to b; negative when a already lies closer, 1 when it never gets there.
[[gnu::always_inline]] inline float PlaneContactFraction(const zkPlane& plane, const zkVec3& a, const zkVec3& b) {
    const float db = plane.Distance(b);
    const float da = plane.Distance(a);
    // The sign bit test lets a start exactly on the plane (+0) through and turns away one behind
    // it, so a move that begins at the back of a plane has no contact with it. The last condition
    // keeps the divisor positive. With da = 8 and db = -2 the result is (8 - CM_CLIP_EPSILON) /
    // 10, a little under 0.8.
    if (db - CM_CLIP_EPSILON < 0.0f && FloatSignBit(da) == 0 && da - db > 0.0f) {
        return (da - CM_CLIP_EPSILON) / (da - db);
    }
    return 1.0f;
}

[[gnu::always_inline]] inline void SetPolygonContact(contactPoint_t& c, const cmPolygon_t& poly) {
    c.contents = poly.contents;
    c.material = poly.material;
}

// The i-th vertex of a polygon in winding order.
[[gnu::always_inline]] inline int PolygonVertex(const zkCollisionModelLocal& model, int edgeNum) {
    // A negative edge number means the polygon runs along the edge from vertexNum[1] to
    // vertexNum[0], so its first vertex is then vertexNum[1].
    return model.edges[std::abs(edgeNum)].vertexNum[edgeNum < 0 ? 1 : 0];
}

// Reads, computing it once per query, a model edge's side bit for
// trace-model vertex k.
[[gnu::always_inline]] inline int EdgeSideBit(cmEdge_t& edge, const cmLine_t& edgeLine, const sweepVertex_t& v, int k) {
    // TranslateTrmAgainstPolygon clears the valid bits while the edge does not yet carry the
    // query's check count. The line runs in the edge's stored direction, not the polygon's, so a
    // bit computed for one polygon also holds for the neighbour that shares the edge.
    const unsigned bit = 1u << (k % CM_SIDE_BITS);
    if ((edge.sideBitsValid & bit) == 0) {
        const int side = FloatSignBit(edgeLine.PermutedInnerProduct(v.pl));
        edge.sideBits = static_cast<int>((edge.sideBits & ~bit) | (side ? bit : 0u));
        edge.sideBitsValid = static_cast<int>(edge.sideBitsValid | bit);
    }
    return (edge.sideBits & bit) != 0 ? 1 : 0;
}

// A model vertex's side bit against a trace-model edge line (the permuted
// product is symmetric, so the order of the two lines does not matter).
[[gnu::always_inline]] inline int VertexSideBit(cmVertex_t& vertex, const cmLine_t& backLine, const sweepEdge_t& edge) {
    // The bit depends on the vertex, the sweep direction and the trace-model edge but not on the
    // model polygon, so the edge tests and the model vertex tests can share it.
    const unsigned bit = 1u << (edge.bitNum % CM_SIDE_BITS);
    if ((vertex.sideBitsValid & bit) == 0) {
        const int side = FloatSignBit(edge.pl.PermutedInnerProduct(backLine));
        vertex.sideBits = static_cast<int>((vertex.sideBits & ~bit) | (side ? bit : 0u));
        vertex.sideBitsValid = static_cast<int>(vertex.sideBitsValid | bit);
    }
    return (vertex.sideBits & bit) != 0 ? 1 : 0;
}

}  // namespace

// Stores a contact found by a feature test. In collection mode the contact
// is appended while there is room and the sweep goes on from fraction 1.
void zkCollisionModelManagerLocal::RecordContact(sweepWork_t& tw, sweepVertex_t* vertex) {
    if (!tw.getContacts) {
        return;
    }
    if (tw.numContacts < tw.maxContacts) {
        // Setting the fraction back to 1 lets contacts farther along the move still pass the f <
        // fraction tests. Once the list is full the fraction stays where the last contact put it,
        // and from then on only nearer ones get through.
        tw.contacts[tw.numContacts++] = tw.trace.c;
        tw.trace.fraction = 1.0f;
    }
    // A trace-model vertex that gave a contact is retired, so TranslateTrmAgainstPolygon does not
    // test it against the polygons that follow. Edge and model vertex contacts pass null and
    // retire nothing.
    if (vertex != nullptr) {
        vertex->used = 0;
    }
}

// Returns true when the search can end: the fraction has come down to 0, or BoundsSideOfPolygon
// reported a quick exit. False covers both a miss and a contact at a later fraction.
bool zkCollisionModelManagerLocal::TranslateAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly) {
    if (poly->checkCount == checkCount) {
        return false;
    }
    // A polygon can be linked at several tree nodes. It is stamped before the rejections, so one
    // that is turned away is not looked at again in the same query either.
    poly->checkCount = checkCount;
    // A move along the polygon's normal leaves its front side and cannot hit it. A move exactly
    // parallel to the plane gives 0 and is kept.
    if ((poly->contents & tw.contents) == 0 || !BoundsOverlap(poly->bounds, tw.bounds) ||
        tw.dir * poly->plane.Normal() > 0.0f) {
        return false;
    }
    if (std::fabs(poly->bounds.DistanceToPlane(tw.guidePlane1)) > tw.maxGuideDist1 ||
        std::fabs(poly->bounds.DistanceToPlane(tw.guidePlane2)) > tw.maxGuideDist2) {
        return false;
    }
    const float startFraction = tw.trace.fraction;
    if (tw.pointTrace) {
        TranslatePointAgainstPolygon(tw, poly, tw.verts[0]);
    } else {
        // A polygon whose plane the swept bounds do not cross needs none of the exact tests below.
        if (const boundsSide_t side = BoundsSideOfPolygon(tw, poly); side != boundsSide_t::CROSSING) {
            return side == boundsSide_t::QUICK_EXIT;
        }
        // The lines of the moving shape are prepared for the first polygon that gets this far, so
        // a sweep that meets none does not pay for them.
        if (!tw.trmLinesReady) {
            PrepareTrmSweepLines(tw);
        }
        TranslateTrmAgainstPolygon(tw, poly);
    }
    // The search bounds shrink to the part of the move that is left, with a margin of 1 unit. With
    // start 0, dir 100 and size -16 to 16 on an axis, a contact at 0.25 gives -17 to 42. Contact
    // collection needs the whole move, so its bounds stay.
    if (tw.trace.fraction < startFraction && !tw.getContacts) {
        const zkVec3 reached = tw.start + tw.trace.fraction * tw.dir;
        for (int i = 0; i < 3; i++) {
            tw.bounds.min[i] = std::min(tw.start[i], reached[i]) + tw.size.min[i] - 1.0f;
            tw.bounds.max[i] = std::max(tw.start[i], reached[i]) + tw.size.max[i] + 1.0f;
        }
    }
    // The exact comparison works because the contact code clamps negative fractions to 0.
    return tw.trace.fraction == 0.0f;
}

void zkCollisionModelManagerLocal::TranslateTrmAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly) {
    zkCollisionModelLocal& model = *tw.model;
    // The line caches hold one entry per edge plus the repeated first one.
    assert(poly->numEdges <= MAX_POLYGON_EDGES);
    // Stale side bits have to be cleared before the first feature test reads them. The check
    // counts are only compared here, not set: the edge tests skip stamped edges, so the stamps
    // follow after them.
    for (int i = 0; i < poly->numEdges; i++) {
        const int e = poly->edges[i];
        cmEdge_t& edge = model.edges[std::abs(e)];
        if (edge.checkCount != checkCount) {
            edge.sideBitsValid = 0;
        }
        tw.polygonEdgeLines[i] =
            cmLine_t::FromPoints(model.vertices[edge.vertexNum[0]].p, model.vertices[edge.vertexNum[1]].p);
        cmVertex_t& v = model.vertices[PolygonVertex(model, e)];
        if (v.checkCount != checkCount) {
            v.sideBitsValid = 0;
        }
        // The line runs from the vertex against the move, the path the vertex takes as seen from
        // the moving shape.
        tw.polygonVertexLines[i] = cmLine_t::FromRay(v.p, -tw.dir);
    }
    // The repeated entry lets line i + 1 serve as the end vertex of edge i, for the last edge too.
    tw.polygonVertexLines[poly->numEdges] = tw.polygonVertexLines[0];
    for (int i = 0; i < tw.numVerts; i++) {
        if (tw.verts[i].used) {
            TranslateTrmVertexAgainstPolygon(tw, poly, tw.verts[i], i);
        }
    }
    TranslateTrmEdgesAgainstPolygon(tw, poly);
    for (int i = 0; i < poly->numEdges; i++) {
        const int e = poly->edges[i];
        cmEdge_t& edge = model.edges[std::abs(e)];
        // An edge stamped by an earlier polygon of this query has had its ends tested already.
        if (edge.checkCount == checkCount) {
            continue;
        }
        edge.checkCount = checkCount;
        if (edge.isInternal) {
            continue;
        }
        const int first = edge.vertexNum[e < 0 ? 1 : 0];
        const int second = edge.vertexNum[e < 0 ? 0 : 1];
        TranslateModelVertex(tw, poly, first, tw.polygonVertexLines[i]);
        TranslateModelVertex(tw, poly, second, tw.polygonVertexLines[i + 1]);
    }
}

void zkCollisionModelManagerLocal::TranslateModelVertex(sweepWork_t& tw, cmPolygon_t* poly, int vertexNum,
                                                        const cmLine_t& backLine) {
    cmVertex_t& v = tw.model->vertices[vertexNum];
    // Several edges meet at a vertex, and the stamp keeps it to one pass per query.
    if (v.checkCount == checkCount) {
        return;
    }
    v.checkCount = checkCount;
    if (!PointInBounds(v.p, tw.bounds)) {
        return;
    }
    // Moving the vertex back by the whole move is the same as moving the shape forward, so the
    // fractions of both kinds of test can be compared directly.
    const zkVec3 endp = v.p - tw.dir;
    for (int j = 0; j < tw.numPolys; j++) {
        if (tw.polys[j].used) {
            TranslateModelVertexAgainstTrmPolygon(tw, tw.polys[j], j, poly, vertexNum, endp, backLine);
        }
    }
}

void zkCollisionModelManagerLocal::TranslatePointAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly,
                                                                sweepVertex_t& v) {
    const float f = PlaneContactFraction(poly->plane, v.p, v.endp);
    // Only a strictly nearer contact counts, so the first of two equal ones stays. In this negated
    // form a NaN is rejected as well.
    if (!(f < tw.trace.fraction)) {
        return;
    }
    zkCollisionModelLocal& model = *tw.model;
    for (int i = 0; i < poly->numEdges; i++) {
        const int e = poly->edges[i];
        cmEdge_t& edge = model.edges[std::abs(e)];
        if (edge.checkCount != checkCount) {
            edge.checkCount = checkCount;
            const cmLine_t line =
                cmLine_t::FromPoints(model.vertices[edge.vertexNum[0]].p, model.vertices[edge.vertexNum[1]].p);
            // A point trace has one vertex, so sideBits holds the bare 0 or 1 and the check count
            // alone tells whether it is current.
            edge.sideBits = FloatSignBit(v.pl.PermutedInnerProduct(line));
        }
        // The point has to pass on the inner side of the edges. Edge 5 needs bit 0 and edge -5
        // needs bit 1, since the second polygon runs along the same line the other way.
        if (edge.sideBits != (e < 0 ? 1 : 0)) {
            return;
        }
    }
    SetTrmVertexContact(tw, poly, v, 0, f);
}

void zkCollisionModelManagerLocal::TranslateTrmVertexAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly,
                                                                    sweepVertex_t& v, int k) {
    const float f = PlaneContactFraction(poly->plane, v.p, v.endp);
    if (!(f < tw.trace.fraction)) {
        return;
    }
    for (int i = 0; i < poly->numEdges; i++) {
        const int e = poly->edges[i];
        cmEdge_t& edge = tw.model->edges[std::abs(e)];
        if (EdgeSideBit(edge, tw.polygonEdgeLines[i], v, k) != (e < 0 ? 1 : 0)) {
            return;
        }
    }
    SetTrmVertexContact(tw, poly, v, k, f);
}

void zkCollisionModelManagerLocal::SetTrmVertexContact(sweepWork_t& tw, cmPolygon_t* poly, sweepVertex_t& v, int k,
                                                       float f) {
    // f is negative when the vertex starts closer than the clip epsilon. Such a contact holds the
    // shape at its start instead of pushing it back.
    tw.trace.fraction = std::max(f, 0.0f);
    contactPoint_t& c = tw.trace.c;
    c.normal = poly->plane.Normal();
    // A contact plane is kept as normal * x = dist, the polygon's as normal * x + d = 0, hence the
    // sign. A floor at height 64 has d = -64 and dist = 64.
    c.dist = -poly->plane.d;
    SetPolygonContact(c, *poly);
    c.type = CT_TRM_VERTEX;
    c.modelFeature = poly->featureIndex;
    c.trmFeature = k;
    c.point = v.p + tw.trace.fraction * (v.endp - v.p);
    RecordContact(tw, &v);
}

void zkCollisionModelManagerLocal::TranslateTrmEdgesAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly) {
    static_assert(MAX_POLYGON_EDGES <= 64, "one bit per polygon edge");
    zkCollisionModelLocal& model = *tw.model;
    // Which model edges the trace-model edges can cross, and for each end of
    // those edges the model edges it passes on the negative side of: found
    // once here (the bits are the cached ones, so every test reads the same),
    // so that the pairs below are only the ones whose ends pass on different
    // sides, taken in the order of the edges.
    uint64_t open = 0;
    // Only the entries named in edgeVertexBits are set up, so that mask has to contain both ends
    // of every used trace-model edge.
    uint64_t vertexSides[MAX_TRACEMODEL_VERTS];
    for (unsigned rest = tw.edgeVertexBits; rest != 0; rest &= rest - 1) {
        vertexSides[std::countr_zero(rest)] = 0;
    }
    for (int i = 0; i < poly->numEdges; i++) {
        cmEdge_t& edge = model.edges[std::abs(poly->edges[i])];
        if (edge.checkCount == checkCount || edge.isInternal) {
            continue;
        }
        open |= uint64_t{1} << i;
        for (unsigned rest = tw.edgeVertexBits; rest != 0; rest &= rest - 1) {
            const int k = std::countr_zero(rest);
            vertexSides[k] |= static_cast<uint64_t>(EdgeSideBit(edge, tw.polygonEdgeLines[i], tw.verts[k], k)) << i;
        }
    }
    if (open == 0) {
        return;
    }
    // Edge numbers carry their direction in the sign, which 0 could not, so the edges start at 1.
    for (int j = 1; j <= tw.numEdges; j++) {
        const sweepEdge_t& t = tw.edges[j];
        if (!t.used) {
            continue;
        }
        // Sides 0110 and 0011 give 0101 after the exclusive or: the two ends pass on different
        // sides of model edges 0 and 2, and the other pairs need no work.
        for (uint64_t crossing = (vertexSides[t.vertexNum[0]] ^ vertexSides[t.vertexNum[1]]) & open; crossing != 0;
             crossing &= crossing - 1) {
            const int i = std::countr_zero(crossing);
            const int e = poly->edges[i];
            cmVertex_t& v1 = model.vertices[PolygonVertex(model, e)];
            cmVertex_t& v2 = model.vertices[PolygonVertex(model, poly->edges[(i + 1) % poly->numEdges])];
            // This is the other half of the crossing test: the ends of the model edge also have to
            // pass on different sides of the trace-model edge.
            if (VertexSideBit(v1, tw.polygonVertexLines[i], t) ==
                VertexSideBit(v2, tw.polygonVertexLines[i + 1], t)) {
                continue;
            }
            TranslateTrmEdgeAgainstModelEdge(tw, poly, t, e);
        }
    }
}

void zkCollisionModelManagerLocal::TranslateTrmEdgeAgainstModelEdge(sweepWork_t& tw, cmPolygon_t* poly,
                                                                    const sweepEdge_t& t, int e) {
    const cmEdge_t& edge = tw.model->edges[std::abs(e)];
    const zkVec3& w0 = tw.model->vertices[edge.vertexNum[0]].p;
    const zkVec3& w1 = tw.model->vertices[edge.vertexNum[1]].p;
    const zkVec3& n = t.cross;
    const float a = n * (w0 - w1);
    if (a == 0.0f) {
        return;
    }
    // Rounding can leave `a` tiny for an edge parallel to the swept plane while both of its ends measure the
    // same distance from it: such an edge crosses the plane nowhere, and its contact point would be 0 / 0.
    const float d0 = n * w0 - n * t.start;
    const float d1 = n * w1 - n * t.start;
    if (d0 == d1) {
        return;
    }
    // The product of the two lines changes linearly as the edge moves, by `a` over the whole move,
    // so it is zero, and the lines touch, at -pa / a.
    const float pa = t.pl.PermutedInnerProduct(cmLine_t::FromPoints(w0, w1));
    const float f1 = pa == 0.0f ? 0.0f : -pa / a;
    if (f1 < 0.0f) {
        return;
    }
    // The same equation is solved again for the model edge pushed out along its normal. f2 is thus
    // the fraction that stops short of the edge. If f2 lies behind f1, the shape would meet the
    // real edge before the pushed one, and there is no contact.
    const zkVec3 w0out = w0 + CM_CLIP_EPSILON * edge.normal;
    const zkVec3 w1out = w1 + CM_CLIP_EPSILON * edge.normal;
    const float b = n * (w0out - w1out);
    if (b == 0.0f) {
        return;
    }
    const float pb = t.pl.PermutedInnerProduct(cmLine_t::FromPoints(w0out, w1out));
    const float f2 = pb == 0.0f ? 0.0f : -pb / b;
    if (f2 > 1.0f || f2 > f1) {
        return;
    }
    const float fraction = std::max(f2, 0.0f);
    if (!(fraction < tw.trace.fraction)) {
        return;
    }
    tw.trace.fraction = fraction;
    contactPoint_t& c = tw.trace.c;
    c.normal = (w1 - w0).Cross(t.end - t.start);
    c.normal.Normalize();
    c.dist = c.normal * w0;
    // The cross product can point either way, so it is turned until the trace-model edge at its
    // start lies in front.
    if (c.normal * t.start - c.dist < 0.0f) {
        c.normal = -c.normal;
        c.dist = -c.dist;
    }
    SetPolygonContact(c, *poly);
    c.modelFeature = e;
    c.type = CT_EDGE;
    c.trmFeature = t.bitNum;
    // The distances of both ends from the swept plane give the crossing point. With d0 = 3 and d1
    // = -1 it lies 0.75 of the way from w0 to w1.
    c.point = w0 + (d0 / (d0 - d1)) * (w1 - w0);
    RecordContact(tw, nullptr);
}

void zkCollisionModelManagerLocal::TranslateModelVertexAgainstTrmPolygon(sweepWork_t& tw, const sweepPolygon_t& trmPoly,
                                                                         int trmPolyNum, cmPolygon_t* poly,
                                                                         int vertexNum, const zkVec3& endp,
                                                                         const cmLine_t& backLine) {
    cmVertex_t& v = tw.model->vertices[vertexNum];
    // The roles are swapped here: the model vertex travels backwards towards a plane of the shape
    // at its start position.
    const float f = PlaneContactFraction(trmPoly.plane, v.p, endp);
    if (!(f < tw.trace.fraction)) {
        return;
    }
    for (int i = 0; i < trmPoly.numEdges; i++) {
        const int e = trmPoly.edges[i];
        if (VertexSideBit(v, backLine, tw.edges[std::abs(e)]) != (e < 0 ? 1 : 0)) {
            return;
        }
    }
    tw.trace.fraction = std::max(f, 0.0f);
    contactPoint_t& c = tw.trace.c;
    // The normal is negated to point from the model towards the shape. Negating normal * x + d = 0
    // gives -normal * x = d, so d is taken over without a change of sign.
    c.normal = -trmPoly.plane.Normal();
    c.dist = trmPoly.plane.d;
    SetPolygonContact(c, *poly);
    c.type = CT_MODEL_VERTEX;
    c.modelFeature = vertexNum;
    c.trmFeature = trmPolyNum;
    c.point = v.p + tw.trace.fraction * (endp - v.p);
    RecordContact(tw, nullptr);
}
