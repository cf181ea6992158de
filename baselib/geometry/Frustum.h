#ifndef BASELIB_GEOMETRY_FRUSTUM_H
#define BASELIB_GEOMETRY_FRUSTUM_H

// A pyramid with its apex at `origin`, looking along axis[0] and cut by a
// near and a far plane perpendicular to that direction. The renderer builds
// one per light and shadow: to enclose a box as seen from a light, to bound
// a far plane by a volume, and to find how much of the screen and depth
// range a box, a polygon or another frustum covers (the projection bounds).
//
// Local space: a world point p has local coordinates
//   (x, y, z) = ((p - origin) . axis[0], (p - origin) . axis[1], (p - origin) . axis[2])
// and is inside when nearDist <= x <= farDist, |y| <= x * farLeft / farDist
// and |z| <= x * farUp / farDist.
//
// Everything is single precision with exact tests: a value is negative when
// its sign bit is set (so -0 is negative), and extreme corners are chosen from
// sign bits instead of by comparing all eight corners. Callers keep the
// invariants: orthonormal axis rows, farDist > 0, farLeft > 0, farUp > 0,
// 0 <= nearDist < farDist and invFarDist = 1 / farDist.
//
// Corner orders:
//   index order: index = 4 * far + 2 * (y > 0) + (z > 0); corner vectors in
//                the order (-y,-z), (-y,+z), (+y,-z), (+y,+z).
//   loop order:  0 = (+y,+z), 1 = (-y,+z), 2 = (-y,-z), 3 = (+y,-z) on the
//                near plane, 4-7 the same on the far plane; consecutive
//                corners share an edge.

#include <type_traits>

#include "baselib/geometry/Bounds.h"
#include "baselib/geometry/Box.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"

class zkWinding;

// Side bits of a local point against the four side planes (the cull code).
enum zkFrustumCull : int {
    FRUSTUM_CULL_LEFT = 1,   // farLeft * x - farDist * y < 0: beyond the left (+y) plane
    FRUSTUM_CULL_RIGHT = 2,  // farLeft * x + farDist * y < 0: beyond the right (-y) plane
    FRUSTUM_CULL_UP = 4,     // farUp * x - farDist * z < 0: beyond the up (+z) plane
    FRUSTUM_CULL_DOWN = 8,   // farUp * x + farDist * z < 0: beyond the down (-z) plane
};

// The four side planes in the order every operation visits them; plane k has
// the cull bit 1 << k.
enum zkFrustumSidePlane : int {
    FRUSTUM_PLANE_LEFT = 0,
    FRUSTUM_PLANE_RIGHT = 1,
    FRUSTUM_PLANE_UP = 2,
    FRUSTUM_PLANE_DOWN = 3,
};

class zkFrustum {
public:
    zkVec3 origin;     // 12 bytes: apex
    zkMat3 axis;       // 36 bytes: rows forward (view direction), left, up
    float nearDist;    // 4 bytes: 0 means no near plane
    float farDist;     // 4 bytes
    float farLeft;     // 4 bytes: half width of the far plane along axis[1]
    float farUp;       // 4 bytes: half height of the far plane along axis[2]
    float invFarDist;  // 4 bytes: 1 / farDist, kept by every operation that changes farDist

    // Shape and corners.

    // World corners in loop order.
    void ToPoints(zkVec3 points[8]) const;
    // World corners in index order and the four world corner vectors
    // farDist * axis[0] +- farLeft * axis[1] +- farUp * axis[2].
    void IndexedCornerPoints(zkVec3 points[8], zkVec3 cornerVecs[4]) const;
    // Near corners in loop order; far corner 4 + i at origin + fractions[i]
    // times the corner vector of loop corner i.
    void ClippedCornerPoints(const float fractions[4], zkVec3 points[8]) const;
    // Builds the frustum from projectionOrigin that encloses the box, its
    // near plane at the box's nearest corner. False (nearDist, farDist and
    // invFarDist 0: do not use the frustum) when the box centre is the
    // projection origin or a box corner is within 1 unit of depth.
    bool FromBoxProjection(const zkBox& box, const zkVec3& projectionOrigin, float farDist);
    // Moves the far plane to the deepest point of the volume, keeping the
    // angles. When that is not beyond the near plane the far plane goes to
    // nearDist + 1 and the result is false.
    bool FitFarToBounds(const zkBounds& bounds);
    bool FitFarToBox(const zkBox& box);

    // Tests.

    bool PointInside(const zkVec3& point) const;
    // PLANESIDE_FRONT, PLANESIDE_BACK or PLANESIDE_CROSS; both tests compare
    // with epsilon itself (not with -epsilon).
    int PlaneSide(const zkPlane& plane, float epsilon) const;
    bool TouchesFrustum(const zkFrustum& other) const;

    // Helpers on geometry already in this frustum's local space.

    // Whether the segment touches the frustum (faces inclusive).
    bool LocalSegmentTouches(const zkVec3& start, const zkVec3& end) const;
    // The smallest and largest parameter at which the line start + f * dir
    // crosses a face of the frustum inside it; scale1 = 1e30, scale2 = -1e30
    // when it crosses none. Callers judge by scale1 <= scale2 and scale1 >= 0.
    void LocalLineScales(const zkVec3& start, const zkVec3& dir, float& scale1, float& scale2) const;
    // Whether the frustum `local` (in this frustum's space, with its
    // index-order points and corner vectors) lies wholly beyond one plane.
    bool LocalFrustumOutside(const zkFrustum& local, const zkVec3 indexPoints[8], const zkVec3 cornerVecs[4]) const;
    // Whether an edge of the frustum with these loop-order points touches
    // this frustum: side edges, near cap edges when testNearCap, far cap edges.
    bool LocalFrustumEdgesTouch(const zkVec3 loopPoints[8], bool testNearCap) const;

    // Projection bounds: local depth x and the normalised side coordinates
    // y' = farDist * y / (farLeft * x), z' = farDist * z / (farUp * x), which
    // are +1 on the left and up planes and -1 on the right and down planes.
    // False means the object lies wholly beyond one side plane and the
    // bounds must not be used.

    bool ProjectBox(const zkBox& box, zkBounds& projection) const;
    bool ProjectWinding(const zkWinding& winding, zkBounds& projection) const;
    // The part of `frustum` inside clipBox, projected into this frustum.
    bool ProjectClippedFrustum(const zkFrustum& frustum, const zkBox& clipBox, zkBounds& projection) const;

    // Adds the local segment's part inside the side planes (its ends when
    // inside, its crossings of the side planes) and returns both ends' cull
    // codes. The depth minimum also reaches the ends' depths (not below 0)
    // where they lie outside.
    void AddSegmentToProjection(const zkVec3& start, const zkVec3& end, int& startCull, int& endCull,
                                zkBounds& projection) const;
    // Adds only the crossings of the planes whose cull bits differ between
    // the known end codes.
    void AddCulledSegmentToProjection(const zkVec3& start, const zkVec3& end, int startCull, int endCull,
                                      zkBounds& projection) const;
    // Where the loop-order corner rays leave the box: fractions of the
    // corner vectors (never below (nearDist + 1) / farDist) and the box face
    // bit of each exit.
    void ClipRaysToBox(const zkBox& box, float fractions[4], int planes[4]) const;
    // Clips the segment from localPoints[startIndex] to localPoints[endIndex]
    // (this frustum's space) to the pyramid of the side planes, returning the
    // clipped ends taken from `points` (the same points in the caller's
    // space) and the side plane that cut each end (-1 when uncut). False
    // when the segment misses the pyramid.
    bool ClipSegment(const zkVec3 localPoints[], const zkVec3 points[], int startIndex, int endIndex, zkVec3& start,
                     zkVec3& end, int& startPlane, int& endPlane) const;

private:
    // This frustum expressed in the frame (frameOrigin, frameAxis).
    zkFrustum InFrame(const zkVec3& frameOrigin, const zkMat3& frameAxis) const;
    // Local coordinates of a world point.
    zkVec3 ToLocal(const zkVec3& point) const;
    // World corner vector for the signs (+-1) of y and z.
    zkVec3 CornerVector(float signY, float signZ) const;
    // Sets the far distance, scaling farLeft and farUp so the angles stay;
    // `deepest` is the volume's largest depth.
    bool FitFar(float deepest);
    // Value of side plane k (zkFrustumSidePlane) at a local point; its sign
    // bit is set beyond the plane.
    float SidePlaneValue(int plane, const zkVec3& localPoint) const;
    // Adds the crossing of side plane k between two local points when it lies
    // in front of the origin and on the face.
    void AddSidePlaneCrossing(int plane, const zkVec3& start, const zkVec3& end, float d1, float d2,
                              zkBounds& projection) const;
    // Adds (depth, y', z') of a local point.
    void AddProjectedPoint(const zkVec3& localPoint, zkBounds& projection) const;
    // The box part of ProjectClippedFrustum: adds the box edges clipped to
    // `frustum` and returns the OR of their cull codes.
    int AddClippedBoxEdges(const zkFrustum& frustum, const zkBox& clipBox, int usedPlanes,
                           const zkVec3 clippedCorners[8], const int clippedCulls[8], zkBounds& projection) const;

    // Half the depth range of a box along a unit direction.
    static float BoxDepthExtent(const zkBox& box, const zkVec3& dir);
    // Index-order corners of a frustum (axis frustumAxis, corner vectors
    // cornerVecs) lowest and highest along dir, chosen from sign bits.
    static void ExtremeCornerIndices(const zkVec3& dir, const zkMat3& frustumAxis, const zkVec3 cornerVecs[4],
                                     int& lowest, int& highest);
};

static_assert(sizeof(zkFrustum) == 68);
static_assert(std::is_trivially_copyable_v<zkFrustum> && std::is_standard_layout_v<zkFrustum>);

#endif
