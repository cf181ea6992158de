#ifndef TESTS_BASELIB_GEOMETRY_GEOMETRYTESTSUPPORT_H
#define TESTS_BASELIB_GEOMETRY_GEOMETRYTESTSUPPORT_H

// Seeded random shapes and double-precision reference computations for the
// geometry tests. The references are written independently of the code under
// test (slabs, clipping in double, separating axes), so that a sign or corner
// order mistake in the single-precision code shows up as a disagreement.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "baselib/geometry/Box.h"
#include "baselib/geometry/Frustum.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

inline uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A double-precision 3-vector for the reference computations.
struct dvec3 {
    double x, y, z;

    dvec3() : x(0), y(0), z(0) {}
    dvec3(double x, double y, double z) : x(x), y(y), z(z) {}
    explicit dvec3(const zkVec3& v) : x(v.x), y(v.y), z(v.z) {}

    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    dvec3 operator+(const dvec3& a) const { return dvec3(x + a.x, y + a.y, z + a.z); }
    dvec3 operator-(const dvec3& a) const { return dvec3(x - a.x, y - a.y, z - a.z); }
    dvec3 operator*(double s) const { return dvec3(x * s, y * s, z * s); }
    double Dot(const dvec3& a) const { return x * a.x + y * a.y + z * a.z; }
    dvec3 Cross(const dvec3& a) const { return dvec3(y * a.z - z * a.y, z * a.x - x * a.z, x * a.y - y * a.x); }
    double Length() const { return std::sqrt(Dot(*this)); }
    zkVec3 ToVec3() const { return zkVec3(float(x), float(y), float(z)); }
};

class GeometryRandom {
public:
    explicit GeometryRandom(uint32_t seed) : engine(seed) {}

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }

    zkVec3 Point(double range) {
        return zkVec3(float(Uniform(-range, range)), float(Uniform(-range, range)), float(Uniform(-range, range)));
    }

    dvec3 UnitVector() {
        for (;;) {
            const dvec3 v(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
            const double len = v.Length();
            if (len > 0.1 && len <= 1.0) {
                return v * (1.0 / len);
            }
        }
    }

    // A random right-handed orthonormal frame, rows forward, left, up.
    zkMat3 Rotation() {
        const dvec3 forward = UnitVector();
        dvec3 left = UnitVector();
        left = left - forward * left.Dot(forward);
        left = left * (1.0 / left.Length());
        const dvec3 up = forward.Cross(left);
        return zkMat3(forward.ToVec3(), left.ToVec3(), up.ToVec3());
    }

    zkBox Box(double centerRange, double minExtent, double maxExtent) {
        const zkVec3 extents(float(Uniform(minExtent, maxExtent)), float(Uniform(minExtent, maxExtent)),
                             float(Uniform(minExtent, maxExtent)));
        return zkBox(Point(centerRange), extents, Rotation());
    }

    zkFrustum Frustum(double originRange) {
        zkFrustum f;
        f.origin = Point(originRange);
        f.axis = Rotation();
        f.farDist = float(Uniform(20, 200));
        f.nearDist = Int(0, 3) == 0 ? 0.0f : float(Uniform(0.5, 10));
        f.farLeft = f.farDist * float(Uniform(0.1, 1.5));
        f.farUp = f.farDist * float(Uniform(0.1, 1.5));
        f.invFarDist = 1.0f / f.farDist;
        return f;
    }

private:
    std::mt19937 engine;
};

// The frustum every example uses: origin 0, identity axis, near 1, far 100,
// far half width 50 and half height 25.
inline zkFrustum ExampleFrustum() {
    zkFrustum f;
    f.origin = zkVec3(0.0f, 0.0f, 0.0f);
    f.axis = mat3Identity;
    f.nearDist = 1.0f;
    f.farDist = 100.0f;
    f.farLeft = 50.0f;
    f.farUp = 25.0f;
    f.invFarDist = 1.0f / 100.0f;
    return f;
}

inline zkFrustum MakeFrustum(const zkVec3& origin, const zkMat3& axis, float nearDist, float farDist, float farLeft,
                             float farUp) {
    zkFrustum f;
    f.origin = origin;
    f.axis = axis;
    f.nearDist = nearDist;
    f.farDist = farDist;
    f.farLeft = farLeft;
    f.farUp = farUp;
    f.invFarDist = 1.0f / farDist;
    return f;
}

// A plane n . p + d >= 0 on the inside, in double.
struct dplane {
    dvec3 normal;
    double d;
    double Distance(const dvec3& p) const { return normal.Dot(p) + d; }
};

// Local coordinates of a world point in a frustum's frame, in double.
inline dvec3 FrustumLocal(const zkFrustum& f, const dvec3& world) {
    const dvec3 rel = world - dvec3(f.origin);
    return dvec3(rel.Dot(dvec3(f.axis[0])), rel.Dot(dvec3(f.axis[1])), rel.Dot(dvec3(f.axis[2])));
}

inline dvec3 FrustumWorld(const zkFrustum& f, const dvec3& local) {
    return dvec3(f.origin) + dvec3(f.axis[0]) * local.x + dvec3(f.axis[1]) * local.y + dvec3(f.axis[2]) * local.z;
}

// The six bounding planes of a frustum in its local space, facing inwards.
// Without a near plane the apex side is closed by x >= 0.
inline std::vector<dplane> FrustumLocalPlanes(const zkFrustum& f, bool sidesOnly = false) {
    const double fd = f.farDist, fl = f.farLeft, fu = f.farUp;
    std::vector<dplane> planes = {
        {dvec3(fl, -fd, 0), 0},  // left
        {dvec3(fl, fd, 0), 0},   // right
        {dvec3(fu, 0, -fd), 0},  // up
        {dvec3(fu, 0, fd), 0},   // down
    };
    if (!sidesOnly) {
        planes.push_back({dvec3(1, 0, 0), -double(f.nearDist)});
        planes.push_back({dvec3(-1, 0, 0), fd});
    }
    return planes;
}

// The parameter range [t0, t1] of the segment or line p + t * d inside the
// convex set given by planes (Cyrus-Beck in double). Returns false when empty.
inline bool ClipLineToPlanes(const std::vector<dplane>& planes, const dvec3& p, const dvec3& d, double& t0,
                             double& t1) {
    for (const dplane& plane : planes) {
        const double num = plane.Distance(p);
        const double den = plane.normal.Dot(d);
        if (den == 0.0) {
            if (num < 0.0) {
                return false;
            }
            continue;
        }
        const double t = -num / den;
        if (den > 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

// Smallest signed distance of a local point to the frustum's planes
// (normalised): positive inside, negative outside.
inline double FrustumMargin(const zkFrustum& f, const dvec3& local) {
    double margin = 1e300;
    for (const dplane& plane : FrustumLocalPlanes(f)) {
        margin = std::min(margin, plane.Distance(local) / plane.normal.Length());
    }
    return margin;
}

// The eight world corners of a frustum in double (near corners at nearDist).
inline std::array<dvec3, 8> FrustumCornersDouble(const zkFrustum& f) {
    std::array<dvec3, 8> corners;
    const double fd = f.farDist;
    int n = 0;
    for (int far = 0; far < 2; far++) {
        const double depth = far ? fd : double(f.nearDist);
        for (int sy = -1; sy <= 1; sy += 2) {
            for (int sz = -1; sz <= 1; sz += 2) {
                const dvec3 local(depth, sy * f.farLeft * depth / fd, sz * f.farUp * depth / fd);
                corners[n++] = FrustumWorld(f, local);
            }
        }
    }
    return corners;
}

inline std::array<dvec3, 8> BoxCornersDouble(const zkBox& box) {
    std::array<dvec3, 8> corners;
    int n = 0;
    for (int sx = -1; sx <= 1; sx += 2) {
        for (int sy = -1; sy <= 1; sy += 2) {
            for (int sz = -1; sz <= 1; sz += 2) {
                corners[n++] = dvec3(box.center) + dvec3(box.axis[0]) * (sx * double(box.extents.x)) +
                               dvec3(box.axis[1]) * (sy * double(box.extents.y)) +
                               dvec3(box.axis[2]) * (sz * double(box.extents.z));
            }
        }
    }
    return corners;
}

// A point of the box from coordinates in [-1, 1] along its axes.
inline dvec3 BoxPoint(const zkBox& box, double u, double v, double w) {
    return dvec3(box.center) + dvec3(box.axis[0]) * (u * box.extents.x) + dvec3(box.axis[1]) * (v * box.extents.y) +
           dvec3(box.axis[2]) * (w * box.extents.z);
}

// A convex polygon clipped to the inside (distance >= 0) of a plane, in double.
inline std::vector<dvec3> ClipPolygon(const std::vector<dvec3>& polygon, const dplane& plane) {
    std::vector<dvec3> result;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; i++) {
        const dvec3& a = polygon[i];
        const dvec3& b = polygon[(i + 1) % n];
        const double da = plane.Distance(a), db = plane.Distance(b);
        if (da >= 0) {
            result.push_back(a);
        }
        if ((da >= 0) != (db >= 0)) {
            result.push_back(a + (b - a) * (da / (da - db)));
        }
    }
    return result;
}

// A local-space plane of a frustum expressed in world space.
inline dplane FrustumPlaneToWorld(const zkFrustum& f, const dplane& local) {
    const dvec3 n = dvec3(f.axis[0]) * local.normal.x + dvec3(f.axis[1]) * local.normal.y +
                    dvec3(f.axis[2]) * local.normal.z;
    return {n, local.d - n.Dot(dvec3(f.origin))};
}

// The faces of a box and of a frustum as world-space polygons.
inline std::vector<std::vector<dvec3>> BoxFaces(const zkBox& box) {
    const std::array<dvec3, 8> c = BoxCornersDouble(box);  // index bits: 4 x, 2 y, 1 z
    return {{c[0], c[1], c[3], c[2]}, {c[4], c[5], c[7], c[6]}, {c[0], c[1], c[5], c[4]},
            {c[2], c[3], c[7], c[6]}, {c[0], c[2], c[6], c[4]}, {c[1], c[3], c[7], c[5]}};
}

inline std::vector<std::vector<dvec3>> FrustumFaces(const zkFrustum& f) {
    const std::array<dvec3, 8> c = FrustumCornersDouble(f);  // index order
    return {{c[0], c[1], c[3], c[2]}, {c[4], c[5], c[7], c[6]}, {c[0], c[1], c[5], c[4]},
            {c[2], c[3], c[7], c[6]}, {c[0], c[2], c[6], c[4]}, {c[1], c[3], c[7], c[5]}};
}

// The inward planes of a box in world space.
inline std::vector<dplane> BoxPlanes(const zkBox& box) {
    std::vector<dplane> planes;
    for (int k = 0; k < 3; k++) {
        const dvec3 n(box.axis[k]);
        const double c = n.Dot(dvec3(box.center));
        planes.push_back({n, double(box.extents[k]) - c});
        planes.push_back({n * -1.0, double(box.extents[k]) + c});
    }
    return planes;
}

inline std::vector<dplane> FrustumWorldPlanes(const zkFrustum& f, bool sidesOnly) {
    std::vector<dplane> planes;
    for (const dplane& p : FrustumLocalPlanes(f, sidesOnly)) {
        planes.push_back(FrustumPlaneToWorld(f, p));
    }
    return planes;
}

// Exact projection bounds, in double, of the convex polytope bounded by
// `faces` and `planes` (the faces already lie inside the planes' other
// constraints or are clipped by them), inside the side pyramid of f.
// False when nothing of the polytope lies clearly in front of f's apex.
inline bool ExactProjection(const zkFrustum& f, const std::vector<std::vector<dvec3>>& faces,
                            const std::vector<dplane>& planes, dvec3& lo, dvec3& hi) {
    std::vector<dplane> clip = planes;
    for (const dplane& p : FrustumWorldPlanes(f, true)) {
        clip.push_back(p);
    }
    lo = dvec3(1e300, 1e300, 1e300);
    hi = dvec3(-1e300, -1e300, -1e300);
    bool any = false;
    for (std::vector<dvec3> polygon : faces) {
        for (const dplane& p : clip) {
            polygon = ClipPolygon(polygon, p);
        }
        for (const dvec3& v : polygon) {
            const dvec3 local = FrustumLocal(f, v);
            if (local.x <= 1e-9 * f.farDist) {
                continue;
            }
            const dvec3 q(local.x, f.farDist * local.y / (f.farLeft * local.x), f.farDist * local.z / (f.farUp * local.x));
            lo = dvec3(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
            hi = dvec3(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
            any = true;
        }
    }
    return any;
}

#endif
