// Rotation feature tests: a trace-model vertex turning into a model polygon,
// a model vertex turning backwards into a trace-model polygon, and a
// trace-model edge turning across a model polygon's edges.

#include "collision/CollisionRotateFeatures.h"

#include <algorithm>
#include <cmath>

#include "collision/CollisionRotateMath.h"

namespace {

// A turning point stops this far in front of a plane; an edge tested inside
// the epsilon uses a slightly larger copy so the two cases meet.
constexpr float ROTATION_CLIP_EPSILON = 0.25f;
constexpr float ROTATION_EDGE_INSIDE_EPSILON = 0.2501f;
// A point this close to the moved plane counts as touching it.
constexpr float PLANE_TOUCH_EPSILON = 0.0001f;

// Directions closer than this (as the sine of the angle, compared squared)
// to square with the axis, or to along it, count as such.
constexpr float SQUARE_WITH_AXIS_SQR = 1e-10f;

bool SquareWithAxis(const zkVec3& direction, const zkVec3& axis) {
    const float along = direction * axis;
    return along * along <= SQUARE_WITH_AXIS_SQR * direction.LengthSqr();
}

bool AlongAxis(const zkVec3& unitDirection, const zkVec3& axis) {
    return unitDirection.Cross(axis).LengthSqr() <= SQUARE_WITH_AXIS_SQR;
}

bool SolvePointPlaneRotation(const sweepWork_t& tw, const zkVec3& x, const zkPlane& plane, float angle, float minTan,
                             float& tan) {
    const zkVec3 xf = FrameCoords(tw, x - tw.origin);
    const zkVec3 n = plane.Normal();
    const zkVec3 nf = FrameCoords(tw, n);
    const double a = static_cast<double>(nf.x) * xf.y - static_cast<double>(nf.y) * xf.x;
    const double b = static_cast<double>(nf.x) * xf.x + static_cast<double>(nf.y) * xf.y;
    const double k = static_cast<double>(nf.z) * xf.z + static_cast<double>(n * tw.origin) + plane.d;
    return SolveCrossing(k, b, a, angle, minTan, tw.maxTan, tan);
}

bool PointPlaneTurningAngle(const sweepWork_t& tw, const zkVec3& x, const zkVec3& n, float angle, float& tan,
                            double& s) {
    const zkVec3 xf = FrameCoords(tw, x - tw.origin);
    const zkVec3 nf = FrameCoords(tw, n);
    const double b = static_cast<double>(nf.x) * xf.x + static_cast<double>(nf.y) * xf.y;
    const double a = static_cast<double>(nf.x) * xf.y - static_cast<double>(nf.y) * xf.x;
    s = angle < 0.0f ? -a : a;
    return SolveTurning(a, b, s, angle, tan);
}

cmLine_t FrameLine(const sweepWork_t& tw, const zkVec3& w1, const zkVec3& w2) {
    return cmLine_t::FromPoints(FrameCoords(tw, w1 - tw.origin), FrameCoords(tw, w2 - tw.origin));
}

bool SolveEdgeEdgeRotations(const sweepWork_t& tw, const cmLine_t& p, const zkVec3& w1, const zkVec3& w2,
                            float minTan, float tans[2], int& count) {
    double k, b, a;
    EdgeEdgeCoefficients(p, FrameLine(tw, w1, w2), k, b, a);
    return SolveCrossings(k, b, a, tw.angle, minTan, tw.maxTan, tans, count);
}

bool EdgeEdgeTurningAngle(const sweepWork_t& tw, const cmLine_t& p, const zkVec3& w1, const zkVec3& w2, float& tan,
                          double& s) {
    double k, b, a;
    EdgeEdgeCoefficients(p, FrameLine(tw, w1, w2), k, b, a);
    s = a;
    if ((tw.angle <= 0.0f && k + b > 0.0) || (tw.angle > 0.0f && k + b <= 0.0)) {
        s = -s;
    }
    return SolveTurning(a, b, s, tw.angle, tan);
}

zkVec3 MotionDirection(const sweepWork_t& tw, const zkVec3& x, const zkVec3& axisPoint, float angle) {
    const zkVec3 m = (x - axisPoint).Cross(tw.axis);
    return angle < 0.0f ? -m : m;
}

// When x, turning by angle, comes within the epsilon of the plane; the
// contact point and the motion there.
bool RotatePointAgainstPlane(const sweepWork_t& tw, const zkVec3& x, const zkVec3& xEnd, const zkPlane& plane,
                             float angle, const zkVec3& axisPoint, float& tan, zkVec3& point, zkVec3& dir) {
    const zkVec3 n = plane.Normal();
    // A turn keeps every point at its height along the axis, so no turn
    // brings a point nearer a plane whose normal lies along the axis.
    if (AlongAxis(n, tw.axis)) {
        return false;
    }
    const zkPlane moved(n, plane.d - ROTATION_CLIP_EPSILON);
    const float axisDist = moved.Distance(axisPoint);
    // A point whose circle stays short of the moved plane never reaches it,
    // unless it starts between the two planes: it may still turn into the
    // plane itself.
    const bool withinEpsilon = moved.Distance(x) <= 0.0f && plane.Distance(x) > 0.0f;
    if (!withinEpsilon && (x - axisPoint).LengthSqr() < axisDist * axisDist) {
        return false;
    }
    if (MotionDirection(tw, x, axisPoint, angle) * n >= 0.0f) {
        if (moved.Distance(xEnd) >= 0.0f || MotionDirection(tw, xEnd, axisPoint, angle) * n > 0.0f) {
            return false;
        }
    }
    if (moved.Distance(x) > PLANE_TOUCH_EPSILON) {
        if (!SolvePointPlaneRotation(tw, x, moved, angle, 0.0f, tan)) {
            return false;
        }
    } else {
        float t0;
        double s;
        if (!PointPlaneTurningAngle(tw, x, n, angle, t0, s)) {
            return false;
        }
        if (s > 0.0) {
            if (tw.maxTan <= std::fabs(t0)) {
                return false;
            }
            if (!SolvePointPlaneRotation(tw, x, moved, angle, std::fabs(t0), tan)) {
                tan = t0;
            }
        } else {
            tan = 0.0f;
        }
    }
    point = tan == 0.0f ? x : TurnByHalfTangent(x, tan, tw.origin, tw.axis);
    dir = MotionDirection(tw, point, axisPoint, angle);
    return true;
}

// Whether the edges s1-e1 and w1-w2, seen along d, cross; where on s1-e1 and
// the normal of their plane when they do.
bool EdgesCrossAlong(const zkVec3& s1, const zkVec3& e1, const zkVec3& w1, const zkVec3& w2, const zkVec3& d,
                     zkVec3& point, zkVec3& normal) {
    const cmLine_t edgeLine = cmLine_t::FromPoints(s1, e1);
    const float x1 = cmLine_t::FromRay(w1, d).PermutedInnerProduct(edgeLine);
    const float x2 = cmLine_t::FromRay(w2, d).PermutedInnerProduct(edgeLine);
    if ((x1 > 0.0f && x2 > 0.0f) || (x1 < 0.0f && x2 < 0.0f)) {
        return false;
    }
    const cmLine_t modelLine = cmLine_t::FromPoints(w1, w2);
    const float y1 = cmLine_t::FromRay(s1, d).PermutedInnerProduct(modelLine);
    const float y2 = cmLine_t::FromRay(e1, d).PermutedInnerProduct(modelLine);
    if ((y1 > 0.0f && y2 > 0.0f) || (y1 < 0.0f && y2 < 0.0f)) {
        return false;
    }
    const zkVec3 m = (w2 - w1).Cross(d);
    const float a1 = m * s1 - m * w1;
    const float a2 = m * e1 - m * w1;
    if (a1 == a2) {
        return false;
    }
    point = s1 + a1 / (a1 - a2) * (e1 - s1);
    normal = (e1 - s1).Cross(w2 - w1);
    return true;
}

// At the turn t the edges are the epsilon apart. They touch when they cross
// seen along the motion, or along their common normal: on an arc the motion
// is only the tangent, and at a grazing turn it can miss an edge the arc
// meets.
bool RotationEdgeContact(const sweepWork_t& tw, const zkVec3& s, const zkVec3& e, const zkVec3& w1, const zkVec3& w2,
                         float t, zkVec3& point, zkVec3& normal) {
    const zkVec3 s1 = t == 0.0f ? s : TurnByHalfTangent(s, t, tw.origin, tw.axis);
    const zkVec3 e1 = t == 0.0f ? e : TurnByHalfTangent(e, t, tw.origin, tw.axis);
    const zkVec3 ds = (s1 - tw.origin).Cross(tw.axis);
    const zkVec3 de = (e1 - tw.origin).Cross(tw.axis);
    zkVec3 d = ds.LengthSqr() > de.LengthSqr() ? ds : de;
    if (tw.angle < 0.0f) {
        d = -d;
    }
    if (EdgesCrossAlong(s1, e1, w1, w2, d, point, normal)) {
        return true;
    }
    const zkVec3 common = (e1 - s1).Cross(w2 - w1);
    return common.LengthSqr() > 0.0f && EdgesCrossAlong(s1, e1, w1, w2, common, point, normal);
}

// The turns at which a trace-model edge may meet a model edge, nearest
// first. The infinite lines cross twice in a turn; where the first crossing
// lies beyond either edge's ends, the second can still be the contact, so
// both are returned for the caller to try in order.
// modelEdgeLine and insideLine run from the edge's first vertex to its
// second, the second moved inside by the epsilon; w1 to w2 follows the polygon.
int EdgeEdgeCandidates(const sweepWork_t& tw, const sweepEdge_t& t, const cmLine_t& modelEdgeLine,
                       const cmLine_t& insideLine, const zkVec3& w1, const zkVec3& w2, const zkVec3& edgeNormal,
                       float tans[2]) {
    const zkVec3 inside = ROTATION_EDGE_INSIDE_EPSILON * edgeNormal;
    const zkVec3 out = ROTATION_CLIP_EPSILON * edgeNormal;
    const float x1 = t.pl.PermutedInnerProduct(modelEdgeLine);
    const float x2 = t.pl.PermutedInnerProduct(insideLine);
    int count = 0;
    if ((x1 < 0.0f && x2 > 0.0f) || (x1 > 0.0f && x2 < 0.0f)) {
        // Already within the epsilon: a contact at once unless they part.
        float t0;
        double s;
        if (!EdgeEdgeTurningAngle(tw, t.plzaxis, w1, w2, t0, s)) {
            return 0;
        }
        if (s <= 0.0) {
            tans[0] = 0.0f;
            return 1;
        }
        if (tw.maxTan <= std::fabs(t0)) {
            return 0;
        }
        if (!SolveEdgeEdgeRotations(tw, t.plzaxis, w1 + inside, w2 + inside, std::fabs(t0), tans, count)) {
            tans[0] = t0;
            return 1;
        }
        return count;
    }
    if (!SolveEdgeEdgeRotations(tw, t.plzaxis, w1 + out, w2 + out, 0.0f, tans, count)) {
        return 0;
    }
    return count;
}

// The points of the segments a-b and c-d nearest each other.
void NearestSegmentPoints(const zkVec3& a, const zkVec3& b, const zkVec3& c, const zkVec3& d, zkVec3& onAB,
                          zkVec3& onCD) {
    const zkVec3 u = b - a;
    const zkVec3 v = d - c;
    const zkVec3 w = a - c;
    const float uu = u * u;
    const float uv = u * v;
    const float vv = v * v;
    const float uw = u * w;
    const float vw = v * w;
    const float denominator = uu * vv - uv * uv;
    float s = denominator > 0.0f ? std::clamp((uv * vw - vv * uw) / denominator, 0.0f, 1.0f) : 0.0f;
    float t = vv > 0.0f ? (uv * s + vw) / vv : 0.0f;
    if (t < 0.0f || t > 1.0f) {
        t = std::clamp(t, 0.0f, 1.0f);
        s = uu > 0.0f ? std::clamp((uv * t - uw) / uu, 0.0f, 1.0f) : 0.0f;
    }
    onAB = a + s * u;
    onCD = c + t * v;
}

// Halvings of the turn that find where a trace-model edge meeting a model
// edge was last the epsilon away from it.
constexpr int EDGE_APPROACH_HALVINGS = 24;

// The edges themselves meet within both edges before the limit, though the
// epsilon copy of the model edge was met beside them or not at all: the
// trace-model edge came past the model edge along one of its faces, not
// along its normal. The contact is a turn before that meeting at which the
// edges lie the epsilon apart (the start when they lie closer there); its
// point is the trace-model edge's point nearest the model edge.
bool EdgesMeetPastTheirEpsilon(const sweepWork_t& tw, const sweepEdge_t& t, const zkVec3& w1, const zkVec3& w2,
                               float& tan, zkVec3& point, zkVec3& normal) {
    float meetings[2];
    int count = 0;
    if (!SolveEdgeEdgeRotations(tw, t.plzaxis, w1, w2, 0.0f, meetings, count)) {
        return false;
    }
    for (int r = 0; r < count; r++) {
        zkVec3 meetPoint, meetNormal;
        if (!RotationEdgeContact(tw, t.start, t.end, w1, w2, meetings[r], meetPoint, meetNormal)) {
            continue;
        }
        const auto apartAt = [&](float turn, zkVec3& onEdge, zkVec3& across) {
            const zkVec3 s = turn == 0.0f ? t.start : TurnByHalfTangent(t.start, turn, tw.origin, tw.axis);
            const zkVec3 e = turn == 0.0f ? t.end : TurnByHalfTangent(t.end, turn, tw.origin, tw.axis);
            zkVec3 onModel;
            NearestSegmentPoints(s, e, w1, w2, onEdge, onModel);
            across = (e - s).Cross(w2 - w1);
            return (onEdge - onModel).LengthSqr() >= ROTATION_CLIP_EPSILON * ROTATION_CLIP_EPSILON;
        };
        float apart = 0.0f;
        float close = meetings[r];
        if (apartAt(apart, point, normal)) {
            for (int i = 0; i < EDGE_APPROACH_HALVINGS; i++) {
                const float middle = 0.5f * (apart + close);
                zkVec3 middlePoint, middleNormal;
                if (apartAt(middle, middlePoint, middleNormal)) {
                    apart = middle;
                } else {
                    close = middle;
                }
            }
            apartAt(apart, point, normal);
        }
        tan = apart;
        return true;
    }
    return false;
}

// Lines square with the axis that lie this far apart along it never meet.
constexpr float APART_ALONG_AXIS = 0.0001f;

// A turn keeps every point at its height along the axis. Two edges square
// with the axis at different heights lie their height apart, the length of
// their common normal, at every turn: the turn neither closes nor opens them.
// Their line products still change as the edges turn towards or away from
// lying parallel, which the solvers would read as an approach.
bool NeverCloser(const sweepWork_t& tw, bool trmEdgeSquare, const zkVec3& trmPoint, const zkVec3& w1,
                 const zkVec3& w2) {
    return trmEdgeSquare && std::fabs((trmPoint - w1) * tw.axis) > APART_ALONG_AXIS && SquareWithAxis(w2 - w1, tw.axis);
}

bool OutsideEdge(int edgeNum, float x) { return (edgeNum >= 0 && x < 0.0f) || (edgeNum < 0 && x > 0.0f); }

// Where the arc of x, past its contact (tangent t, point contact, in front
// of the plane), enters the plane itself within this piece; false when it
// does not.
bool ArcPlaneCrossing(const sweepWork_t& tw, const zkVec3& x, const zkPlane& plane, float angle, float t,
                      const zkVec3& contact, zkVec3& crossing) {
    float tan;
    if (!(plane.Distance(contact) > 0.0f) || !SolvePointPlaneRotation(tw, x, plane, angle, std::fabs(t), tan) ||
        !(std::fabs(tan) < tw.maxTan)) {
        return false;
    }
    crossing = TurnByHalfTangent(x, tan, tw.origin, tw.axis);
    return true;
}

}  // namespace

void RotateTrmVertexAgainstPolygon(sweepWork_t& tw, const cmPolygon_t* poly, const sweepVertex_t& v, int k) {
    // A shape turning about an axis through itself that already reaches
    // behind the polygon would be held at the start by that vertex; the
    // edges around it still meet the polygon's edges. Clear of the polygon,
    // the vertex may swing round in front of it and turn into it.
    const bool behind = tw.trmConvex && tw.axisIntersectsTrm && v.polygonSide == 1;
    if (behind && TrmReachesPolygonAtStart(tw, poly)) {
        return;
    }
    if (!BoundsOverlap(v.rotationBounds, poly->bounds) ||
        v.rotationBounds.PlaneSide(poly->plane, CM_BOX_EPSILON) != PLANESIDE_CROSS) {
        return;
    }
    float t;
    zkVec3 point, dir;
    if (!RotatePointAgainstPlane(tw, v.p, v.endp, poly->plane, tw.angle, v.rotationOrigin, t, point, dir) ||
        !(std::fabs(t) < tw.maxTan) || (behind && !(poly->plane.Distance(point) > 0.0f))) {
        return;
    }
    // The contact is a quarter unit off the face: inside it along the
    // motion's tangent, or straight below it (at a grazing turn the tangent
    // runs off the face the arc still meets), or where the arc reaches the
    // face (turning in past an edge, both lie off the face).
    const auto inside = [&](const zkVec3& from, const zkVec3& direction) {
        const cmLine_t path = cmLine_t::FromRay(from, direction);
        for (int i = 0; i < poly->numEdges; i++) {
            if (OutsideEdge(poly->edges[i], tw.polygonEdgeLines[i].PermutedInnerProduct(path))) {
                return false;
            }
        }
        return true;
    };
    const zkVec3 down = -poly->plane.Normal();
    zkVec3 crossing;
    if (!inside(point, dir) && !inside(point, down) &&
        !(ArcPlaneCrossing(tw, v.p, poly->plane, tw.angle, t, point, crossing) && inside(crossing, down))) {
        return;
    }
    tw.maxTan = std::fabs(t);
    contactPoint_t& c = tw.trace.c;
    c.normal = poly->plane.Normal();
    c.dist = -poly->plane.d;
    c.contents = poly->contents;
    c.material = poly->material;
    c.point = point;
    c.type = CT_TRM_VERTEX;
    c.modelFeature = poly->featureIndex;
    c.trmFeature = k;
}

void RotateModelVertexAgainstTrmPolygon(sweepWork_t& tw, const sweepPolygon_t& trmPoly, int trmPolyNum,
                                        const cmPolygon_t* poly, int vertexNum, const zkVec3& axisPoint) {
    const zkVec3& v = tw.model->vertices[vertexNum].p;
    // As for a trace-model vertex: behind the face's plane, the vertex is
    // passed over only where the shape already reaches its polygon.
    const bool behind = tw.trmConvex && tw.axisIntersectsTrm && trmPoly.plane.Distance(v) < 0.0f;
    if (behind && TrmReachesPolygonAtStart(tw, poly)) {
        return;
    }
    if (!PointInBounds(v, trmPoly.rotationBounds) || (v - axisPoint).LengthSqr() < CM_AXIS_EPSILON_SQR) {
        return;
    }
    const zkMat3& back = tw.modelVertexRotation.ToMat3();
    const zkVec3 vEnd = tw.origin + (v - tw.origin) * back;
    float t;
    zkVec3 point, dir;
    if (!RotatePointAgainstPlane(tw, v, vEnd, trmPoly.plane, -tw.angle, axisPoint, t, point, dir) ||
        !(std::fabs(t) < tw.maxTan) || (behind && !(trmPoly.plane.Distance(point) > 0.0f))) {
        return;
    }
    // Inside along the motion's tangent or straight below, as for a trace-model vertex.
    const auto inside = [&](const zkVec3& direction) {
        const cmLine_t path = cmLine_t::FromRay(point, direction);
        for (int i = 0; i < trmPoly.numEdges; i++) {
            const int te = trmPoly.edges[i];
            if (OutsideEdge(te, tw.edges[std::abs(te)].pl.PermutedInnerProduct(path))) {
                return false;
            }
        }
        return true;
    };
    if (!inside(dir) && !inside(-trmPoly.plane.Normal())) {
        return;
    }
    tw.maxTan = std::fabs(t);
    contactPoint_t& c = tw.trace.c;
    c.normal = -trmPoly.plane.Normal();
    c.dist = c.normal * v;
    c.contents = poly->contents;
    c.material = poly->material;
    c.type = CT_MODEL_VERTEX;
    c.modelFeature = vertexNum;
    c.trmFeature = trmPolyNum;
    c.point = v;
}

bool TrmReachesPolygonAtStart(const sweepWork_t& tw, const cmPolygon_t* poly) {
    zkBounds start;
    start.Clear();
    for (int i = 0; i < tw.numVerts; i++) {
        AddSweepPoint(start, tw.verts[i].p);
    }
    return BoundsOverlap(start, poly->bounds);
}

// An edge starting wholly behind the polygon is passed by only where the
// shape already reaches the polygon: clear of it, the edge may rise in front
// outside the polygon and come down across one of its edges.
void RotateTrmEdgeAgainstPolygon(sweepWork_t& tw, const cmPolygon_t* poly, const sweepEdge_t& t, int edgeNum) {
    if (tw.trmConvex && tw.axisIntersectsTrm && tw.verts[t.vertexNum[0]].polygonSide == 1 &&
        tw.verts[t.vertexNum[1]].polygonSide == 1 && TrmReachesPolygonAtStart(tw, poly)) {
        return;
    }
    if (!BoundsOverlap(t.rotationBounds, poly->bounds) ||
        t.rotationBounds.PlaneSide(poly->plane, CM_BOX_EPSILON) != PLANESIDE_CROSS) {
        return;
    }
    const zkCollisionModelLocal& model = *tw.model;
    const bool trmEdgeSquare = SquareWithAxis(t.end - t.start, tw.axis);
    for (int i = 0; i < poly->numEdges; i++) {
        const int e = poly->edges[i];
        const cmEdge_t& edge = model.edges[std::abs(e)];
        if (edge.isInternal) {
            continue;
        }
        const zkVec3& w1 = model.vertices[edge.vertexNum[e < 0 ? 1 : 0]].p;
        const zkVec3& w2 = model.vertices[edge.vertexNum[e < 0 ? 0 : 1]].p;
        zkBounds span;
        span.Clear();
        AddSweepPoint(span, w1);
        AddSweepPoint(span, w2);
        if (!BoundsOverlap(span, t.rotationBounds) || NeverCloser(tw, trmEdgeSquare, t.start, w1, w2)) {
            continue;
        }
        const zkVec3 inside = ROTATION_EDGE_INSIDE_EPSILON * edge.normal;
        const zkVec3& e0 = model.vertices[edge.vertexNum[0]].p;
        const zkVec3& e1 = model.vertices[edge.vertexNum[1]].p;
        const cmLine_t insideLine = cmLine_t::FromPoints(e0 + inside, e1 + inside);
        float tans[2];
        const int count = EdgeEdgeCandidates(tw, t, tw.polygonEdgeLines[i], insideLine, w1, w2, edge.normal, tans);
        float tan = 0.0f;
        zkVec3 point, normal;
        bool touching = false;
        for (int r = 0; r < count && !touching; r++) {
            tan = tans[r];
            touching = std::fabs(tan) < tw.maxTan &&
                       RotationEdgeContact(tw, t.start, t.end, w1, w2, tan, point, normal) &&
                       (point - NearestAxisPoint(point, tw.origin, tw.axis)).LengthSqr() >= CM_AXIS_EPSILON_SQR;
        }
        if (!touching) {
            touching = EdgesMeetPastTheirEpsilon(tw, t, w1, w2, tan, point, normal) &&
                       (point - NearestAxisPoint(point, tw.origin, tw.axis)).LengthSqr() >= CM_AXIS_EPSILON_SQR;
        }
        if (!touching) {
            continue;
        }
        tw.maxTan = std::fabs(tan);
        contactPoint_t& c = tw.trace.c;
        c.normal = normal;
        c.normal.Normalize();
        c.dist = c.normal * w1;
        if (c.normal * t.start - c.dist < 0.0f) {
            c.normal = -c.normal;
            c.dist = -c.dist;
        }
        c.contents = poly->contents;
        c.material = poly->material;
        c.point = point;
        c.type = CT_EDGE;
        c.modelFeature = e;
        c.trmFeature = edgeNum;
        if (tan == 0.0f) {
            return;
        }
    }
}
