// The particle generator's trigonometry and the sphere lift.

#include "baselib/math/Math.h"
#include "framework/decl/types/ParticleMath.h"

#include <cmath>

// Gives particle code its sine and cosine from one shared folded angle, and the height that lifts
// a flat point onto a curved sheet.
void SinCosPoly(float a, float& sine, float& cosine) {
    if (a < 0.0f || a >= zkMath::TWO_PI) {
        a -= std::floor(a / zkMath::TWO_PI) * zkMath::TWO_PI;
    }
    float sign = 1.0f;
    if (a < zkMath::PI) {
        // Mirroring about pi/2 keeps the sine but flips the cosine: 2.0 becomes about 1.14 with
        // sign -1. The polynomials thus only see angles from -pi/2 to pi/2.
        if (a > zkMath::HALF_PI) {
            a = zkMath::PI - a;
            sign = -1.0f;
        }
    } else if (a > zkMath::PI + zkMath::HALF_PI) {
        a = a - zkMath::TWO_PI;
    } else {
        a = zkMath::PI - a;
        sign = -1.0f;
    }
    const float t = a * a;
    sine = a * (((((-2.39e-08f * t + 2.7526e-06f) * t - 1.98409e-04f) * t + 0.008333332f) * t - 0.16666667f) * t +
                1.0f);
    cosine = sign * (((((-2.605e-07f * t + 2.47609e-05f) * t - 0.0013888397f) * t + 0.04166664f) * t - 0.5f) * t +
                     1.0f);
}

void LiftOntoSphere(zkVec3& point, float radius) {
    const float length = point.Length();
    const float radiusSqr = radius * radius;
    // A point at the centre of a zero sphere would divide zero by zero.
    if (length <= 0.0f) {
        point.z = std::fabs(radius);
    } else if (length < radiusSqr * 0.5f) {
        // Both formulas give radius / sqrt(2) where length is radiusSqr / 2, so the sheet has no
        // step there.
        point.z = std::sqrt(radiusSqr - length);
    } else {
        point.z = radiusSqr / (2.0f * std::sqrt(length));
    }
}
