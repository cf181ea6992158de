// Mass properties of the solid bounded by the polygons: the volume
// integrals are reduced to integrals over the faces, and those to integrals
// over the faces' projections on a coordinate plane, walked edge by edge
// (Mirtich, "Fast and Accurate Computation of Polyhedral Mass Properties").

#include <cmath>

#include "baselib/geometry/TraceModel.h"

namespace {

// A polygon counts as a prism of this thickness.
constexpr float POLYGON_MASS_THICKNESS = 1.0f;

// Integrals over the projected polygon of 1, a, b and their products up to third degree; Paab is
// that of a * a * b. A counter-clockwise walk in the (a, b) plane makes the area positive.
struct ProjectionIntegrals {
    double P1 = 0, Pa = 0, Pb = 0, Paa = 0, Pab = 0, Pbb = 0, Paaa = 0, Paab = 0, Pabb = 0, Pbbb = 0;
};

// Sums over the faces: volume, first moments, second moments, and the products xy, yz and zx. T1,
// T2 and TP become true integrals only once GetMassProperties has applied their factors 1/2, 1/3
// and 1/2.
struct VolumeIntegrals {
    double T0 = 0;
    double T1[3] = {};
    double T2[3] = {};
    double TP[3] = {};
};

// Turns the area integrals into sums over the edges by Green's theorem. For the unit square walked
// counter-clockwise, only the edge at a = 1 adds to P1 (db = 1, C1 = 2), and the factor 0.5 makes
// the area 1.
ProjectionIntegrals ProjectPolygon(const zkTraceModel& trm, const zkTraceModelPolygon& poly, int a, int b) {
    ProjectionIntegrals p;
    for (int i = 0; i < poly.numEdges; i++) {
        const zkVec3& start = trm.verts[trm.StartVertex(poly.edges[i])];
        const zkVec3& end = trm.verts[trm.EndVertex(poly.edges[i])];
        const double a0 = start[a], b0 = start[b], a1 = end[a], b1 = end[b];
        const double da = a1 - a0, db = b1 - b0;
        const double a0_2 = a0 * a0, a0_3 = a0_2 * a0, a0_4 = a0_3 * a0;
        const double b0_2 = b0 * b0, b0_3 = b0_2 * b0, b0_4 = b0_3 * b0;
        const double a1_2 = a1 * a1, a1_3 = a1_2 * a1;
        const double b1_2 = b1 * b1, b1_3 = b1_2 * b1;

        const double C1 = a1 + a0;
        const double Ca = a1 * C1 + a0_2, Caa = a1 * Ca + a0_3, Caaa = a1 * Caa + a0_4;
        const double Cb = b1 * (b1 + b0) + b0_2, Cbb = b1 * Cb + b0_3, Cbbb = b1 * Cbb + b0_4;
        const double Cab = 3 * a1_2 + 2 * a1 * a0 + a0_2, Kab = a1_2 + 2 * a1 * a0 + 3 * a0_2;
        const double Caab = a0 * Cab + 4 * a1_3, Kaab = a1 * Kab + 4 * a0_3;
        const double Cabb = 4 * b1_3 + 3 * b1_2 * b0 + 2 * b1 * b0_2 + b0_3;
        const double Kabb = b1_3 + 2 * b1_2 * b0 + 3 * b1 * b0_2 + 4 * b0_3;

        p.P1 += db * C1;
        p.Pa += db * Ca;
        p.Paa += db * Caa;
        p.Paaa += db * Caaa;
        p.Pb += da * Cb;
        p.Pbb += da * Cbb;
        p.Pbbb += da * Cbbb;
        p.Pab += db * (b1 * Cab + b0 * Kab);
        p.Paab += db * (b1 * Caab + b0 * Kaab);
        p.Pabb += da * (a1 * Cabb + a0 * Kabb);
    }
    p.P1 *= 0.5;
    p.Pa *= 1.0 / 6.0;
    p.Paa *= 1.0 / 12.0;
    p.Paaa *= 1.0 / 20.0;
    // The sums taken along da instead of db have the opposite sign in Green's theorem.
    p.Pb *= -1.0 / 6.0;
    p.Pbb *= -1.0 / 12.0;
    p.Pbbb *= -1.0 / 20.0;
    p.Pab *= 1.0 / 24.0;
    p.Paab *= 1.0 / 60.0;
    p.Pabb *= -1.0 / 60.0;
    return p;
}

// The axis the polygon is projected along: its normal's largest component.
int ProjectionAxis(const zkVec3& n) {
    const float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
    // Ties fall to y or z. The largest component of a unit normal is at least 0.577, which bounds
    // the 1 / nC in AddPolygon.
    if (x > y && x > z) {
        return 0;
    }
    return y > z ? 1 : 2;
}

void AddPolygon(const zkTraceModel& trm, const zkTraceModelPolygon& poly, VolumeIntegrals& v) {
    // A degenerate face keeps a zero normal; it encloses no area, and its
    // projection would divide by the zero normal component.
    if (poly.normal.x == 0.0f && poly.normal.y == 0.0f && poly.normal.z == 0.0f) {
        return;
    }
    const int C = ProjectionAxis(poly.normal);
    // A, B and C stay in cyclic order so that the projection keeps its orientation. When nC is
    // negative the projected walk turns clockwise, and the sign change cancels against the
    // negative k1.
    const int A = (C + 1) % 3;
    const int B = (A + 1) % 3;
    const ProjectionIntegrals p = ProjectPolygon(trm, poly, A, B);
    const double nA = poly.normal[A], nB = poly.normal[B], nC = poly.normal[C];
    // The plane reads nA * a + nB * b + nC * c + w = 0, so the F terms can replace c by a function
    // of a and b.
    const double w = -poly.dist;
    const double k1 = 1.0 / nC, k2 = k1 * k1, k3 = k2 * k1, k4 = k3 * k1;

    const double Fa = k1 * p.Pa;
    const double Fb = k1 * p.Pb;
    const double Fc = -k2 * (nA * p.Pa + nB * p.Pb + w * p.P1);
    const double Faa = k1 * p.Paa;
    const double Fbb = k1 * p.Pbb;
    const double Fcc = k3 * (nA * nA * p.Paa + 2 * nA * nB * p.Pab + nB * nB * p.Pbb +
                             w * (2 * (nA * p.Pa + nB * p.Pb) + w * p.P1));
    const double Faaa = k1 * p.Paaa;
    const double Fbbb = k1 * p.Pbbb;
    const double Fccc = -k4 * (nA * nA * nA * p.Paaa + 3 * nA * nA * nB * p.Paab + 3 * nA * nB * nB * p.Pabb +
                               nB * nB * nB * p.Pbbb +
                               3 * w * (nA * nA * p.Paa + 2 * nA * nB * p.Pab + nB * nB * p.Pbb) +
                               w * w * (3 * (nA * p.Pa + nB * p.Pb) + w * p.P1));
    const double Faab = k1 * p.Paab;
    const double Fbbc = -k2 * (nA * p.Pabb + nB * p.Pbbb + w * p.Pbb);
    const double Fcca = k3 * (nA * nA * p.Paaa + 2 * nA * nB * p.Paab + nB * nB * p.Pabb +
                              w * (2 * (nA * p.Paa + nB * p.Pab) + w * p.Pa));

    // The volume takes just the x part of the divergence theorem, with x being whichever of A, B
    // and C is axis 0.
    v.T0 += poly.normal.x * (A == 0 ? Fa : (B == 0 ? Fb : Fc));
    v.T1[A] += nA * Faa;
    v.T1[B] += nB * Fbb;
    v.T1[C] += nC * Fcc;
    v.T2[A] += nA * Faaa;
    v.T2[B] += nB * Fbbb;
    v.T2[C] += nC * Fccc;
    v.TP[A] += nA * Faab;
    v.TP[B] += nB * Fbbc;
    v.TP[C] += nC * Fcca;
}

}  // namespace

void zkTraceModel::GetMassProperties(float density, float& mass, zkVec3& centerOfMass, zkMat3& inertiaTensor) const {
    if (type == TRM_POLYGON) {
        // The two faces of a flat polygon cancel to no volume, so a prism stands in. Its type is
        // TRM_POLYGONVOLUME, which ends the recursion after one step.
        zkTraceModel volume;
        MakePolygonVolume(volume, POLYGON_MASS_THICKNESS);
        volume.GetMassProperties(density, mass, centerOfMass, inertiaTensor);
        return;
    }
    VolumeIntegrals v;
    for (int i = 0; i < numPolys; i++) {
        AddPolygon(*this, polys[i], v);
    }
    for (int i = 0; i < 3; i++) {
        v.T1[i] *= 0.5;
        v.T2[i] *= 1.0 / 3.0;
        v.TP[i] *= 0.5;
    }
    // A shape without volume gets mass 1 and the identity tensor whatever the density, which
    // avoids dividing by zero below. A volume too small for a float counts as none.
    if (static_cast<float>(v.T0) == 0.0f) {
        mass = 1.0f;
        centerOfMass.Zero();
        inertiaTensor.Identity();
        return;
    }
    const double rho = density;
    const double m = rho * v.T0;
    const double c[3] = {v.T1[0] / v.T0, v.T1[1] / v.T0, v.T1[2] / v.T0};
    // Moves the moments from the origin to the centre of mass. A unit cube with a corner at the
    // origin and density 1 has T2 = 1/3 and c = 0.5 per axis, so xx = 2/3 - 1/2 = 1/6.
    const double xx = rho * (v.T2[1] + v.T2[2]) - m * (c[1] * c[1] + c[2] * c[2]);
    const double yy = rho * (v.T2[2] + v.T2[0]) - m * (c[0] * c[0] + c[2] * c[2]);
    const double zz = rho * (v.T2[0] + v.T2[1]) - m * (c[0] * c[0] + c[1] * c[1]);
    // Products of inertia enter the tensor negated, so here the shift to the centre is added.
    const double xy = -rho * v.TP[0] + m * c[0] * c[1];
    const double yz = -rho * v.TP[1] + m * c[1] * c[2];
    const double zx = -rho * v.TP[2] + m * c[2] * c[0];
    mass = static_cast<float>(m);
    centerOfMass.Set(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
    inertiaTensor = zkMat3(static_cast<float>(xx), static_cast<float>(xy), static_cast<float>(zx),
                           static_cast<float>(xy), static_cast<float>(yy), static_cast<float>(yz),
                           static_cast<float>(zx), static_cast<float>(yz), static_cast<float>(zz));
}
