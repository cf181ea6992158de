/*
 * Turns a trace hit into a joint, point, normal and unit direction, and accepts wound effects
 * without playing them.
 */
#include "game/standins/WoundManager.h"

#include "framework/TraceResult.h"

void wqWoundManagerRenderEntity::GetWoundLocation(const traceResult_t& collision, const zkVec3& velocity,
                                                  int& jointNum, zkVec3& point, zkVec3& normal, zkVec3& dir) const {
    // Contact -1 gives joint 0 and contact -5 gives joint 4; 0 or above gives -1, no joint.
    jointNum = collision.c.contactId < 0 ? -1 - collision.c.contactId : -1;
    point = collision.c.point;
    normal = collision.c.normal;
    dir = velocity;
    dir.Normalize();
}

void wqWoundManagerRenderEntity::ApplyWoundFx(const zkDecl* /*damageDef*/, int /*matterType*/, int /*jointNum*/,
                                              const zkVec3& /*origin*/, const zkVec3& /*normal*/,
                                              const zkVec3& /*dir*/) {}
