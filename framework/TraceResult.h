#ifndef FRAMEWORK_TRACERESULT_H
#define FRAMEWORK_TRACERESULT_H

// The result of a collision sweep and its contact. Both deliverables pass
// these records by pointer across the module boundary (the game copies them
// field by field and queues them in event arguments), so the layout below
// is fixed and checked.

#include <cstddef>

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkMaterial;
class xjDeclMatType;

enum contactType_t : int {
    CT_NONE,          // no contact
    CT_EDGE,          // a trace-model edge met a model edge
    CT_MODEL_VERTEX,  // a model vertex met a trace-model polygon
    CT_TRM_VERTEX     // a trace-model vertex (or the swept point) met a model polygon
};

struct contactPoint_t {
    int type;                          // 0: contactType_t
    zkVec3 point;                      // 4
    zkVec3 normal;                     // 16: towards the moving shape
    float dist;                        // 28: plane distance along the normal
    int contents;                      // 32 (+4 padding)
    const zkMaterial* material;        // 40: null when the surface has none
    int modelFeature;                  // 48
    int trmFeature;                    // 52
    int entityNum;                     // 56: filled by the game module
    int contactId;                     // 60: filled by the game module
    const xjDeclMatType* materialType; // 64
};
static_assert(offsetof(contactPoint_t, material) == 40);
static_assert(offsetof(contactPoint_t, materialType) == 64);
static_assert(sizeof(contactPoint_t) == 72);

struct traceResult_t {
    float fraction;    // 0: 1 when nothing was hit
    zkVec3 endpos;     // 4
    zkMat3 endAxis;    // 16 (+4 padding)
    contactPoint_t c;  // 56: meaningful only when fraction < 1
};
static_assert(offsetof(traceResult_t, endAxis) == 16);
static_assert(offsetof(traceResult_t, c) == 56);
static_assert(sizeof(traceResult_t) == 128);

#endif
