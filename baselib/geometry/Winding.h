#ifndef BASELIB_GEOMETRY_WINDING_H
#define BASELIB_GEOMETRY_WINDING_H

// Convex polygons in 3D: the working polygons of the map compiler, the
// collision code, the renderer and the frustum code. Points are zkVec5: a
// position plus texture coordinates s, t that every operation carries along
// (interpolated where new points are made).
//
// Point order: InitFromPlane makes its square clockwise as seen from the
// front side of the plane; clipping and splitting keep the order, and
// GetPlane relies on it.
//
// zkWinding keeps its points on the heap (global new[], capacities rounded up
// to a multiple of 4). zkFixedWinding keeps up to 64 points inside the object
// so temporary polygons need no heap at all; its capacity never changes and
// asking for more prints a warning and fails.
//
// The virtual operations are, in this order: the destructor, Clear and
// Reallocate. Both deliverables call them through the table, so the order is
// part of the contract between the engine and the game module.
//
// Sign tests on distances compare exactly with the caller's epsilon: a point
// is in front when d > epsilon, behind when d < -epsilon and on otherwise.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"

// Capacity of zkFixedWinding.
constexpr int MAX_POINTS_ON_WINDING = 64;
// No world coordinate reaches this far: a winding with a point at or beyond
// it is huge (unclipped), and a map brush reaching it is out of the world.
constexpr float MAX_WORLD_COORD = 131072.0f;

class zkWinding {
public:
    zkWinding();
    // Copies the points (capacity permitting; see operator=).
    zkWinding(const zkWinding& other);
    // Copies the points; when this winding cannot hold them (a fixed winding
    // asked for more than 64) it is left with 0 points.
    zkWinding& operator=(const zkWinding& other);
    virtual ~zkWinding();

    // No points and no storage (the fixed winding only drops its points).
    virtual void Clear();
    // Replaces the storage by one of n points rounded up to a multiple of 4,
    // keeping the points when keep is true (else the winding has 0 points).
    // Does not compare n with the current capacity: callers grow only.
    virtual bool Reallocate(int n, bool keep);

    // A square of four points on the plane normal . p = dist, 262144 units
    // from dist * normal along both in-plane axes, clockwise seen from the
    // front.
    void InitFromPlane(const zkVec3& normal, float dist);

    // Keeps the part in front of the plane. Returns this winding, or deletes
    // it and returns null when nothing remains: call only on windings made
    // with new, and continue with the returned pointer.
    zkWinding* Clip(const zkPlane& plane, float epsilon, bool keepOn);
    // The same clip without deleting: false (with 0 points) when nothing
    // remains. A clip that would need more than numPoints + 4 points, or more
    // than a fixed winding holds, leaves the winding unchanged.
    bool ClipInPlace(const zkPlane& plane, float epsilon, bool keepOn);

    // Splits into new heap windings (either may stay null) and returns the
    // side (PLANESIDE_FRONT, PLANESIDE_BACK or PLANESIDE_CROSS, never on).
    // Split points are interpolated from the front point towards the back
    // point, so the polygons on either side of an edge get identical points.
    int Split(const zkPlane& plane, float epsilon, zkWinding** front, zkWinding** back) const;

    // New heap windings (zkWinding whatever this winding's class is).
    zkWinding* Copy() const;
    zkWinding* ReversedCopy() const;
    void ReverseInPlace();

    // Area of the fan from point 0; 0 for fewer than 3 points.
    float GetArea() const;
    // Cleared bounds for an empty winding.
    void GetBounds(zkBounds& bounds) const;
    // The average of the positions; the origin for an empty winding.
    zkVec3 GetCenter() const;
    // The plane of the points in winding order, with an axial normal snapped
    // exactly; the all-zero plane for fewer than 3 points.
    void GetPlane(zkPlane& plane) const;
    // Some coordinate at or beyond +-131072.
    bool IsHuge() const;
    // Fewer than three edges longer than 0.2.
    bool IsTiny() const;
    // PLANESIDE_*; an empty winding is on.
    int SideOfPlane(const zkPlane& plane, float epsilon) const;
    // Whether the line start + f * dir passes through the polygon; scale is
    // its parameter at windingPlane (0 when the line is parallel). With cull
    // set, only lines that reach the polygon from behind count. An empty
    // winding is never hit.
    bool RayIntersection(const zkPlane& windingPlane, const zkVec3& start, const zkVec3& dir, float& scale,
                         bool cull) const;
    // Grows this convex hull (lying in the plane with the given normal) by
    // the points of winding, one at a time. A null winding does nothing;
    // when the capacity cannot be had the hull stays unchanged.
    void MergeIntoHull(const zkWinding* winding, const zkVec3& normal, float epsilon);
    // Grows this convex hull (in the plane with the given normal) by one
    // point; a point inside, or within epsilon of a point of a hull of fewer
    // than three, changes nothing. When the capacity cannot be had the hull
    // stays unchanged.
    void AddPointToHull(const zkVec3& point, const zkVec3& normal, float epsilon);
    // True unless the point lies more than epsilon outside some edge; an
    // empty winding holds every point.
    bool PointInsideHull(const zkVec3& normal, const zkVec3& point, float epsilon) const;
    // Drops every point closer than distance to its predecessor (point 0's is
    // the last point), keeping the order of the rest.
    void RemoveClosePoints(float distance);

    static float TriangleArea(const zkVec3& a, const zkVec3& b, const zkVec3& c);

    // After the 8-byte table pointer:
    int numPoints;    // 4 bytes (+4 padding): points in use
    zkVec5* p;        // 8 bytes: the points; null when nothing is allocated
    int allocedSize;  // 4 bytes (+4 padding): capacity of p in points

protected:
    // Calls Reallocate only when the capacity is below n.
    bool EnsureCapacity(int n, bool keep);
    // Copies other's points in, or leaves 0 points when they do not fit.
    void AssignPoints(const zkWinding& other);

    // Distances and sides (zkPlaneSide) of every point, the entries of point
    // 0 repeated after the last; counts[] is indexed by side (front, back, on).
    void ClassifyPoints(const zkPlane& plane, float epsilon, float* dists, unsigned char* sides,
                        int counts[3]) const;
    // The point where the edge from `from` to `to` meets the plane: an axial
    // plane gives its exact coordinate, everything else is interpolated with
    // f = fromDist / (fromDist - toDist).
    static zkVec5 PlaneCrossing(const zkVec5& from, const zkVec5& to, float fromDist, float toDist,
                                const zkPlane& plane);

private:
    enum clipResult_t { CLIP_UNCHANGED, CLIP_EMPTY, CLIP_REPLACED };
    clipResult_t ClipPoints(const zkPlane& plane, float epsilon, bool keepOn);
};

class zkFixedWinding : public zkWinding {
public:
    zkFixedWinding();
    zkFixedWinding(const zkFixedWinding& other);
    zkFixedWinding& operator=(const zkFixedWinding& other);
    zkFixedWinding& operator=(const zkWinding& other);
    // Drops p first so the inline store is never freed.
    ~zkFixedWinding() override;

    void Clear() override;
    // True for n up to 64; beyond, prints the overflow warning and fails.
    bool Reallocate(int n, bool keep) override;

    // Clip may delete its winding; fixed windings use ClipInPlace.
    zkWinding* Clip(const zkPlane& plane, float epsilon, bool keepOn) = delete;

    using zkWinding::Split;
    // Splits in place: the front part stays here, the back part goes into
    // back. Returns PLANESIDE_*. When either part would exceed 64 points the
    // split stops with PLANESIDE_FRONT, this winding unchanged and back
    // partly filled.
    int Split(zkFixedWinding* back, const zkPlane& plane, float epsilon);

    zkVec5 data[MAX_POINTS_ON_WINDING];  // 1280 bytes: the inline store
};

// Both deliverables hand windings to each other by reference.
static_assert(sizeof(zkWinding) == 32);
static_assert(sizeof(zkFixedWinding) == 32 + MAX_POINTS_ON_WINDING * sizeof(zkVec5));

#endif
