// Rotation sweeps: the pieces of a large rotation, the set-up of one piece
// in model space, its walk of the node tree and the result in world space.
//
// The walk follows chords of the arc with extents widened by the sag of a
// 64-unit chord. A piece whose arc at the start radius is longer than that
// is walked as several chords, each at most 64 units of arc, so polygons
// near the middle of a long arc are reached too.

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "collision/CollisionModelManagerLocal.h"
#include "collision/CollisionRotateFeatures.h"
#include "collision/CollisionRotateMath.h"
#include "framework/Common.h"

namespace {

// Degrees per piece when a rotation is split.
constexpr float THIRD_TURN = 120.0f;
// Longest arc walked as one chord, and the squared half of it.
constexpr float MAX_CHORD_ARC = 64.0f;
constexpr float HALF_CHORD_SQR = 1024.0f;
// Twice the degrees per radian, for half-angle tangents back to degrees.
constexpr double HALF_TAN_TO_DEGREES = 114.591552734375;
constexpr double PI = 3.14159265358979323846;

sweepWork_t rotationWork;

// Expects a unit axis. The vector u is perpendicular to it in the xy plane; an axis along z has no
// xy part to divide by, so u stays the x axis. For the axis (0, 0, 1) the result is the identity.
zkMat3 FrameMatrix(const zkVec3& axis) {
    zkVec3 u(1.0f, 0.0f, 0.0f);
    if (axis.x != 0.0f || axis.y != 0.0f) {
        const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y);
        u = zkVec3(-axis.y / len, axis.x / len, 0.0f);
    }
    const zkVec3 w = axis.Cross(u);
    // Columns u, axis x u, axis.
    return zkMat3(u.x, w.x, axis.x, u.y, w.y, axis.y, u.z, w.z, axis.z);
}

// Also right when a is cleared: its first added point sets both corners.
zkBounds Union(const zkBounds& a, const zkBounds& b) {
    zkBounds r = a;
    AddSweepPoint(r, b.min);
    AddSweepPoint(r, b.max);
    return r;
}

// Whether the axis line passes inside every edge of a trace-model polygon
// facing away from the axis direction.
bool AxisIntersectsTrm(sweepWork_t& tw) {
    // The axis runs through the shape's reference point here, which counts as passing through the
    // shape without testing a polygon.
    if (tw.start == tw.origin) {
        return true;
    }
    const cmLine_t axisLine = cmLine_t::FromRay(tw.origin, tw.axis);
    for (int i = 0; i < tw.numPolys; i++) {
        const sweepPolygon_t& poly = tw.polys[i];
        if (poly.plane.Normal() * tw.axis > 0.0f) {
            continue;
        }
        bool inside = true;
        for (int j = 0; j < poly.numEdges && inside; j++) {
            const int te = poly.edges[j];
            sweepEdge_t& edge = tw.edges[std::abs(te)];
            // Zero means not computed yet. The 2 keeps a computed value from being zero, and the
            // low bit holds the side on which the axis line passes the edge, so polygons sharing
            // an edge reuse the result.
            if (edge.bitNum == 0) {
                edge.bitNum = static_cast<short>(2 | FloatSignBit(edge.pl.PermutedInnerProduct(axisLine)));
            }
            // A negative edge number walks the edge backwards, which swaps its sides, so the
            // expected bit is 1 instead of 0.
            inside = (edge.bitNum & 1) == (te < 0 ? 1 : 0);
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Turns below a half turn are swept in one go. Larger ones are cut into pieces, because
// RotationSweep measures progress by the tangent of half the angle, which has no finite value at
// 180 degrees. The pieces run in order and the first one that is blocked ends the rotation.
void zkCollisionModelManagerLocal::Rotation(traceResult_t* results, const zkVec3& start, const zkRotation& rotation,
                                            const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                                            zkCollisionModel* modelArg, const zkVec3& modelOrigin,
                                            const zkMat3& modelAxis) {
    *results = traceResult_t{};
    zkCollisionModelLocal* model = ResolveModel(modelArg);
    if (model == nullptr) {
        WarnNoModel(warnedRotationNoModel, "zkCollisionModelManagerLocal::Rotation");
        results->fraction = 1.0f;
        results->endpos = start;
        results->endAxis = trmAxis;
        return;
    }
    const float angle = rotation.GetAngle();
    // Without a turn there is no arc to sweep and no angle to divide by, so this becomes a
    // contents test at the start.
    if (angle == 0.0f) {
        ContentsTrm(results, start, trm, trmAxis, contentMask, model, modelOrigin, modelAxis);
        return;
    }
    if (std::fabs(angle) < zkMath::HALF_TURN_DEGREES) {
        RotationSweep(results, rotation, 0.0f, angle, start, trm, trmAxis, contentMask, model, modelOrigin, modelAxis);
        return;
    }
    float total = angle;
    float step = angle * 0.5f;
    if (angle >= zkMath::FULL_TURN_DEGREES) {
        total = zkMath::FULL_TURN_DEGREES;
        step = THIRD_TURN;
    } else if (angle <= -zkMath::FULL_TURN_DEGREES) {
        total = -zkMath::FULL_TURN_DEGREES;
        step = -THIRD_TURN;
    }
    // The extra degree lets the last piece run even if the summed steps round slightly past the
    // total. For 270 degrees the step is 135 and the limit 271: pieces start at 0 and 135, and the
    // next would end at 405.
    const float limit = std::fabs(total) + 1.0f;
    for (float pieceStart = 0.0f; std::fabs(pieceStart + step) < limit; pieceStart += step) {
        RotationSweep(results, rotation, pieceStart, pieceStart + step, start, trm, trmAxis, contentMask, model,
                      modelOrigin, modelAxis);
        if (results->fraction < 1.0f) {
            // The piece's fraction is turned into one of the whole angle. A 270 degree turn
            // blocked halfway through its second piece gives (0.5 * 135 + 135) / 270 = 0.75. With
            // a negative angle, step and pieceStart are negative too, so the result stays
            // positive.
            results->fraction = (results->fraction * step + pieceStart) / angle;
            return;
        }
    }
    results->fraction = 1.0f;
}

// Sweeps the shape from startAngle to endAngle, both measured from the unturned start. The work
// record is set up in model space, the chords are walked, and the lowest half-angle tangent found
// is turned back into a fraction. The angle between the two must be nonzero and less than a half
// turn.
void zkCollisionModelManagerLocal::RotationSweep(traceResult_t* results, const zkRotation& rotation, float startAngle,
                                                 float endAngle, const zkVec3& start, const zkTraceModel* trm,
                                                 const zkMat3& trmAxis, int contentMask, zkCollisionModelLocal* model,
                                                 const zkVec3& modelOrigin, const zkMat3& modelAxis) {
    NewCheckCount();
    sweepWork_t& tw = rotationWork;
    BeginSweepWork(tw, contentMask, false, true);
    tw.axisIntersectsTrm = false;
    tw.angle = endAngle - startAngle;
    tw.maxTan = std::fabs(static_cast<float>(std::tan(tw.angle * PI / 360.0)));
    // Kept to tell a free sweep from a blocked one afterwards: a tangent still equal to this value
    // means nothing shortened the turn.
    const float startMaxTan = tw.maxTan;
    tw.model = model;
    const zkVec3 s = start - modelOrigin;
    const zkVec3 o = rotation.GetOrigin() - modelOrigin;
    tw.axis = rotation.GetVec();
    // Slides the origin along the axis to the point nearest the start, so the radius below is the
    // start's distance from the axis. This relies on the axis having unit length.
    tw.origin = o - ((o - s) * tw.axis) * tw.axis;
    tw.radius = (s - tw.origin).Length();
    // The sag is how far an arc bulges beyond a 64-unit chord. At radius 40 it is 40 - sqrt(1600 -
    // 1024) = 16. At 32 or less no such chord fits inside the circle, and the whole radius is
    // used.
    const float sag =
        tw.radius * tw.radius - HALF_CHORD_SQR <= 0.0f ? tw.radius
                                                      : tw.radius - std::sqrt(tw.radius * tw.radius - HALF_CHORD_SQR);
    const bool rotated = !IsIdentity(modelAxis);
    // The radius needs no change, as turning into model space keeps lengths. The start s is passed
    // on unturned, and the set-up functions turn it themselves.
    if (rotated) {
        tw.origin = modelAxis * tw.origin;
        tw.axis = modelAxis * tw.axis;
    }
    tw.matrix = FrameMatrix(tw.axis);
    const bool point = TrmIsPoint(trm);
    if (point) {
        SetupRotationPoint(tw, s, startAngle, endAngle, sag, rotated, modelAxis);
    } else {
        SetupRotationTrm(tw, *trm, s, startAngle, endAngle, sag, trmAxis, rotated, modelAxis);
    }
    WalkRotationChords(tw, startAngle, endAngle);

    *results = tw.trace;
    // Twice the arc tangent in degrees is the angle reached. In a 90 degree piece maxTan starts at
    // 1; a hit at 30 degrees leaves about 0.268, which gives 30 / 90 = 0.333. The absolute value
    // covers negative turns.
    results->fraction = tw.maxTan == startMaxTan
                            ? 1.0f
                            : static_cast<float>(std::fabs(std::atan(static_cast<double>(tw.maxTan)) *
                                                           HALF_TAN_TO_DEGREES / tw.angle));
    const float reached = startAngle + results->fraction * (endAngle - startAngle);
    const zkRotation turn(rotation.GetOrigin(), rotation.GetVec(), reached);
    const zkMat3& r = turn.ToMat3();
    // The end comes from the world-space start and the total angle reached, not from the
    // model-space record, so earlier pieces are included without adding up their rounding.
    results->endpos = rotation.GetOrigin() + (start - rotation.GetOrigin()) * r;
    if (point) {
        results->endAxis.Identity();
    } else {
        results->endAxis = trmAxis * r;
    }
    if (results->fraction < 1.0f) {
        ContactToWorld(results->c, rotated, modelOrigin, modelAxis);
    }
}

// Fills the record with a single moving vertex and no edges or polygons, so that the same walk and
// polygon tests serve a point.
void zkCollisionModelManagerLocal::SetupRotationPoint(sweepWork_t& tw, const zkVec3& s, float startAngle,
                                                      float endAngle, float sag, bool rotated,
                                                      const zkMat3& modelAxis) {
    const zkVec3 local = rotated ? modelAxis * s : s;
    tw.start = startAngle != 0.0f ? TurnByAngle(local, tw.origin, tw.axis, startAngle) : local;
    sweepVertex_t& v = tw.verts[0];
    v.used = 1;
    // Turned from the unturned point by the full end angle, the same way the next piece computes
    // its start, so consecutive pieces meet.
    v.endp = TurnByAngle(local, tw.origin, tw.axis, endAngle);
    v.rotationOrigin = NearestAxisPoint(tw.start, tw.origin, tw.axis);
    v.p = tw.start;
    tw.end = v.endp;
    v.rotationBounds = ArcBounds(v.rotationOrigin, tw.axis, tw.start, tw.end);
    tw.bounds = v.rotationBounds;
    tw.numVerts = 1;
    tw.numPolys = 0;
    tw.numEdges = 0;
    tw.pointTrace = true;
    tw.extents = zkVec3(sag + 1.0f, sag + 1.0f, sag + 1.0f);
    // A turning point stays in the plane through it perpendicular to the axis. Polygons farther
    // than one unit from that plane can be refused early.
    tw.guidePlane1 = zkPlane(tw.axis, -(tw.axis * tw.start));
    tw.maxGuideDist1 = 1.0f;
}

// Places the shape at the start of the piece, in model space. Vertices come first, since edges
// copy their positions, polygon planes need the edges, and the axis test at the end needs both.
void zkCollisionModelManagerLocal::SetupRotationTrm(sweepWork_t& tw, const zkTraceModel& trm, const zkVec3& s,
                                                    float startAngle, float endAngle, float sag,
                                                    const zkMat3& trmAxis, bool rotated, const zkMat3& modelAxis) {
    tw.pointTrace = false;
    tw.trmConvex = trm.isConvex;
    // The invariants are read into locals once: the stores into the work
    // record would otherwise force their reloads.
    const bool trmRotated = !IsIdentity(trmAxis);
    const bool turnToStart = startAngle != 0.0f;
    const zkMat3 shapeAxis = trmAxis;
    const zkMat3 toModel = modelAxis;
    const zkVec3 shapeStart = s;
    const zkVec3 axis = tw.axis;
    const zkVec3 origin = tw.origin;
    const zkMat3 endTurn = TurnMatrix(axis, endAngle);
    const zkMat3 startTurn = turnToStart ? TurnMatrix(axis, startAngle) : mat3Identity;
    zkVec3 start = shapeStart + (trmRotated ? trm.offset * shapeAxis : trm.offset);
    if (rotated) {
        start = toModel * start;
    }
    // The end is taken before start is turned to the beginning of the piece, because endAngle
    // counts from the unturned position. Swapping the two steps would apply startAngle twice. The
    // vertices below follow the same order.
    tw.end = TurnByMatrix(start, origin, endTurn);
    if (turnToStart) {
        start = TurnByMatrix(start, origin, startTurn);
    }
    tw.start = start;
    const zkPlane guidePlane(axis, -(axis * start));
    float maxGuideDist = 0.0f;
    const int numVerts = trm.numVerts;
    tw.numVerts = numVerts;
    for (int i = 0; i < numVerts; i++) {
        sweepVertex_t& v = tw.verts[i];
        zkVec3 p = (trmRotated ? trm.verts[i] * shapeAxis : trm.verts[i]) + shapeStart;
        if (rotated) {
            p = toModel * p;
        }
        const zkVec3 endp = TurnByMatrix(p, origin, endTurn);
        if (turnToStart) {
            p = TurnByMatrix(p, origin, startTurn);
        }
        const zkVec3 rotationOrigin = NearestAxisPoint(p, origin, axis);
        v.p = p;
        v.endp = endp;
        v.rotationOrigin = rotationOrigin;
        v.rotationBounds = ArcBounds(rotationOrigin, axis, p, endp);
        // A vertex practically on the axis does not move, so it is not swept against polygons.
        v.used = (p - rotationOrigin).LengthSqr() > CM_AXIS_EPSILON_SQR ? 1 : 0;
        maxGuideDist = std::max(maxGuideDist, std::fabs(guidePlane.Distance(p)));
    }
    tw.guidePlane1 = guidePlane;
    // Turning leaves a vertex's distance from the guide plane unchanged, so the largest distance,
    // plus one unit of margin, bounds the shape along the axis for the whole sweep.
    tw.maxGuideDist1 = maxGuideDist + 1.0f;
    CopyTraceModelEdges(tw, trm);
    const int numEdges = tw.numEdges;
    // Edges are numbered from 1, because polygons store the direction in the sign of the edge
    // number and 0 has none.
    for (int i = 1; i <= numEdges; i++) {
        sweepEdge_t& edge = tw.edges[i];
        const sweepVertex_t& v0 = tw.verts[edge.vertexNum[0]];
        const sweepVertex_t& v1 = tw.verts[edge.vertexNum[1]];
        // One moving end is enough to make the edge sweep; an edge lying along the axis is left
        // out.
        edge.used = v0.used | v1.used;
        edge.start = v0.p;
        edge.end = v1.p;
        edge.pl = cmLine_t::FromPoints(v0.p, v1.p);
        // Clears the side cached by AxisIntersectsTrm, which would otherwise carry over from the
        // previous piece or shape.
        edge.bitNum = 0;
    }
    // The bounds of every polygon's edges' arcs are those of the arcs of the
    // vertices the polygons reach: the same minima and maxima in another order.
    unsigned polygonVertexBits = 0;
    const int numPolys = trm.numPolys;
    tw.numPolys = numPolys;
    for (int i = 0; i < numPolys; i++) {
        sweepPolygon_t& poly = tw.polys[i];
        const zkTraceModelPolygon& source = trm.polys[i];
        zkVec3 normal = trmRotated ? source.normal * shapeAxis : source.normal;
        normal = rotated ? toModel * normal : normal;
        // The vertices were turned to the piece's start; the normal turns with them.
        if (turnToStart) {
            normal = TurnByMatrix(normal, zkVec3(0.0f, 0.0f, 0.0f), startTurn);
        }
        CopyTraceModelPolygon(poly, source, normal);
        poly.used = 1;
        // Any point of the polygon fixes its plane distance; the first edge's start is one. The
        // edges must already be at the start of the piece.
        poly.plane.d = -(normal * tw.edges[std::abs(poly.edges[0])].start);
        for (int j = 0; j < poly.numEdges; j++) {
            const sweepEdge_t& edge = tw.edges[std::abs(poly.edges[j])];
            // One bit per vertex, so vertex numbers must stay below the bit width of unsigned.
            polygonVertexBits |= (1u << edge.vertexNum[0]) | (1u << edge.vertexNum[1]);
        }
    }
    zkBounds bounds;
    bounds.Clear();
    for (int i = 0; i < numVerts; i++) {
        if ((polygonVertexBits >> i) & 1u) {
            bounds = Union(bounds, tw.verts[i].rotationBounds);
        }
    }
    tw.bounds = bounds;
    // The lines of the previous sweep no longer fit these vertices; RotateAgainstPolygon has them
    // remade when a polygon first gets that far.
    tw.trmLinesReady = false;
    tw.size.min = tw.bounds.min - tw.start;
    tw.size.max = tw.bounds.max - tw.start;
    // The walk moves a point along the chords, so the extents must cover the farther side on each
    // axis. With a size from -10 to 30 and a sag of 16, the extent is 30 + 16 + 1 = 47.
    for (int i = 0; i < 3; i++) {
        tw.extents[i] = std::max(std::fabs(tw.size.min[i]), std::fabs(tw.size.max[i])) + sag + 1.0f;
    }
    tw.axisIntersectsTrm = tw.trmConvex && AxisIntersectsTrm(tw);
    // The negative angle is for the opposite view, in which the shape rests and the model's
    // vertices turn towards it.
    tw.modelVertexRotation = zkRotation(tw.origin, tw.axis, -tw.angle);
}

namespace {

// The edges' lines in the rotation frame and the arc bounds of the edges
// and polygons, made before the first polygon the sweep tests: many
// rotations test none.
void PrepareRotationLines(sweepWork_t& tw) {
    tw.trmLinesReady = true;
    const zkMat3 frame = tw.matrix;
    const zkVec3 origin = tw.origin;
    zkVec3 framed[MAX_TRACEMODEL_VERTS];
    for (int i = 0; i < tw.numVerts; i++) {
        framed[i] = FrameCoords(frame, tw.verts[i].p - origin);
    }
    for (int i = 1; i <= tw.numEdges; i++) {
        sweepEdge_t& edge = tw.edges[i];
        const int n0 = edge.vertexNum[0];
        const int n1 = edge.vertexNum[1];
        edge.plzaxis = cmLine_t::FromPoints(framed[n0], framed[n1]);
        // At every moment an edge lies between its two ends, so the union of their arc bounds
        // contains all it sweeps.
        edge.rotationBounds = Union(tw.verts[n0].rotationBounds, tw.verts[n1].rotationBounds);
    }
    for (int i = 0; i < tw.numPolys; i++) {
        sweepPolygon_t& poly = tw.polys[i];
        zkBounds polyBounds;
        polyBounds.Clear();
        for (int j = 0; j < poly.numEdges; j++) {
            polyBounds = Union(polyBounds, tw.edges[std::abs(poly.edges[j])].rotationBounds);
        }
        poly.rotationBounds = polyBounds;
    }
}

}  // namespace

// One chord per at most 64 units of arc at the start radius, so the sag of
// each stays within the extents.
void zkCollisionModelManagerLocal::WalkRotationChords(sweepWork_t& tw, float startAngle, float endAngle) {
    const double arc = tw.radius * std::fabs(endAngle - startAngle) * PI / 180.0;
    // A radius of 100 turned by 90 degrees gives an arc of about 157 units, hence 3 chords. A
    // start on the axis gives an arc of 0 but still needs one chord, as the shape around it turns.
    const int chords = std::max(1, static_cast<int>(std::ceil(arc / MAX_CHORD_ARC)));
    zkVec3 from = tw.start;
    for (int i = 1; i <= chords && !tw.quickExit; i++) {
        // Each chord end is turned from the piece's start rather than from the previous end, so
        // rounding does not add up, and the last chord ends exactly at tw.end.
        const zkVec3 to =
            i == chords ? tw.end : TurnByAngle(tw.start, tw.origin, tw.axis, (endAngle - startAngle) * i / chords);
        SweepNode(tw, tw.model->node, 0.0f, 1.0f, from, to);
        from = to;
    }
}

// Tests one polygon against the whole arc of the piece, not just the current chord. Cheap refusals
// come before the line set-up and the feature tests. The answer is true when the sweep can stop:
// on a quick exit, or when the turn is blocked at its very start and nothing can shorten it
// further.
bool zkCollisionModelManagerLocal::RotateAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly) {
    // A polygon can be listed in several nodes and met by several chords; the mark lets it be
    // tested once per sweep.
    if (poly->checkCount == checkCount) {
        return false;
    }
    poly->checkCount = checkCount;
    if ((poly->contents & tw.contents) == 0) {
        return false;
    }
    if (!BoundsOverlap(poly->bounds, tw.bounds)) {
        return false;
    }
    // A polygon behind the start with the axis through the shape: a shape
    // reaching through it already turns free of it; one clear of it may
    // still have a part in front that the turn carries onto it.
    if (tw.trmConvex && tw.axisIntersectsTrm && poly->plane.Distance(tw.start) < 0.0f &&
        TrmReachesPolygonAtStart(tw, poly)) {
        return false;
    }
    if (std::fabs(poly->bounds.DistanceToPlane(tw.guidePlane1)) > tw.maxGuideDist1) {
        return false;
    }
    if (const boundsSide_t side = BoundsSideOfPolygon(tw, poly); side != boundsSide_t::CROSSING) {
        return side == boundsSide_t::QUICK_EXIT;
    }
    if (!tw.pointTrace && !tw.trmLinesReady) {
        PrepareRotationLines(tw);
    }
    for (int i = 0; i < tw.numVerts; i++) {
        tw.verts[i].polygonSide = poly->plane.Distance(tw.verts[i].p) < 0.0f ? 1 : 0;
    }
    const zkCollisionModelLocal& model = *tw.model;
    for (int i = 0; i < poly->numEdges; i++) {
        const int e = poly->edges[i];
        const cmEdge_t& edge = model.edges[std::abs(e)];
        // The line keeps the edge's stored direction, while the rotation origin below belongs to
        // the vertex where the polygon's own walk enters the edge.
        tw.polygonEdgeLines[i] =
            cmLine_t::FromPoints(model.vertices[edge.vertexNum[0]].p, model.vertices[edge.vertexNum[1]].p);
        tw.polygonRotationOrigins[i] =
            NearestAxisPoint(model.vertices[edge.vertexNum[e < 0 ? 1 : 0]].p, tw.origin, tw.axis);
    }
    // The first entry is repeated past the end so that i + 1 works for the last edge too. Both
    // arrays therefore need one slot more than the polygon has edges.
    tw.polygonEdgeLines[poly->numEdges] = tw.polygonEdgeLines[0];
    tw.polygonRotationOrigins[poly->numEdges] = tw.polygonRotationOrigins[0];
    if (tw.pointTrace) {
        RotateTrmVertexAgainstPolygon(tw, poly, tw.verts[0], 0);
        return tw.maxTan == 0.0f;
    }
    for (int i = 0; i < tw.numVerts; i++) {
        if (tw.verts[i].used) {
            RotateTrmVertexAgainstPolygon(tw, poly, tw.verts[i], i);
        }
    }
    for (int i = 1; i <= tw.numEdges; i++) {
        if (tw.edges[i].used) {
            RotateTrmEdgeAgainstPolygon(tw, poly, tw.edges[i], i);
        }
    }
    RotateModelVerticesAgainstTrm(tw, poly);
    return tw.maxTan == 0.0f;
}

// Covers the contacts the other tests leave out: a corner of the model polygon meeting a face of
// the shape. Edges and vertices carry the sweep's mark, so those shared by neighbouring polygons
// are handled once.
void zkCollisionModelManagerLocal::RotateModelVerticesAgainstTrm(sweepWork_t& tw, cmPolygon_t* poly) {
    zkCollisionModelLocal& model = *tw.model;
    for (int i = 0; i < poly->numEdges; i++) {
        const int e = poly->edges[i];
        cmEdge_t& edge = model.edges[std::abs(e)];
        if (edge.checkCount == checkCount) {
            continue;
        }
        edge.checkCount = checkCount;
        // Only the edge is marked at this point. Its vertices stay unmarked, so an outer edge that
        // ends in one of them can still bring it up.
        if (edge.isInternal) {
            continue;
        }
        // The ends are put in the polygon's walking order, so entry i + j holds the right origin.
        // For the last edge of a quad, i = 3 and j = 1 give entry 4, the repeated first one.
        const int ends[2] = {edge.vertexNum[e < 0 ? 1 : 0], edge.vertexNum[e < 0 ? 0 : 1]};
        for (int j = 0; j < 2; j++) {
            cmVertex_t& v = model.vertices[ends[j]];
            if (v.checkCount == checkCount) {
                continue;
            }
            // Marking before the bounds test is enough, since tw.bounds does not change during the
            // sweep and a vertex outside would be refused again.
            v.checkCount = checkCount;
            if (!PointInBounds(v.p, tw.bounds)) {
                continue;
            }
            for (int k = 0; k < tw.numPolys; k++) {
                if (tw.polys[k].used) {
                    RotateModelVertexAgainstTrmPolygon(tw, tw.polys[k], k, poly, ends[j],
                                                       tw.polygonRotationOrigins[i + j]);
                }
            }
        }
    }
}
