#include "baselib/math/Plane.h"

int zkPlane::Type() const {
    if (a == 0.0f) {
        if (b == 0.0f) {
            return c > 0.0f ? PLANETYPE_Z : PLANETYPE_NEGZ;
        }
        if (c == 0.0f) {
            return b > 0.0f ? PLANETYPE_Y : PLANETYPE_NEGY;
        }
        return PLANETYPE_ZEROX;
    }
    if (b == 0.0f) {
        if (c == 0.0f) {
            return a > 0.0f ? PLANETYPE_X : PLANETYPE_NEGX;
        }
        return PLANETYPE_ZEROY;
    }
    if (c == 0.0f) {
        return PLANETYPE_ZEROZ;
    }
    return PLANETYPE_NONAXIAL;
}
