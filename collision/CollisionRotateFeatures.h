#ifndef COLLISION_COLLISIONROTATEFEATURES_H
#define COLLISION_COLLISIONROTATEFEATURES_H

// The feature tests of a rotation sweep against one model polygon. Each
// lowers tw.maxTan and fills tw.trace.c when it finds a nearer contact.

#include "collision/CollisionSweep.h"

// Features within 1/16 unit of the axis (compared squared) do not move.
constexpr float CM_AXIS_EPSILON_SQR = 0.00390625f;

// v in the rotation frame of matrix m (tw.matrix): its columns' components.
inline zkVec3 FrameCoords(const zkMat3& m, const zkVec3& v) {
    return zkVec3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                  v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
}
inline zkVec3 FrameCoords(const sweepWork_t& tw, const zkVec3& v) { return FrameCoords(tw.matrix, v); }
// Whether the shape, where the piece starts, already reaches the polygon's
// bounds (touching counts): a shape turning about an axis through itself
// that reaches through a polygon from behind turns free of it.
bool TrmReachesPolygonAtStart(const sweepWork_t& tw, const cmPolygon_t* poly);
void RotateTrmVertexAgainstPolygon(sweepWork_t& tw, const cmPolygon_t* poly, const sweepVertex_t& v, int k);
void RotateModelVertexAgainstTrmPolygon(sweepWork_t& tw, const sweepPolygon_t& trmPoly, int trmPolyNum,
                                        const cmPolygon_t* poly, int vertexNum, const zkVec3& axisPoint);
// Every edge of the polygon is tried, also one a neighbouring polygon
// shares: that polygon may have passed this trace-model edge over.
void RotateTrmEdgeAgainstPolygon(sweepWork_t& tw, const cmPolygon_t* poly, const sweepEdge_t& t, int edgeNum);

#endif
