/*
 * Supplies the shared constant answers for physics that never moves: gravity, its direction and an
 * empty contact, each returned by reference to a static object.
 */
#include "game/physics/Physics_StaticBase.h"

#include "game/GameCVars.h"

namespace {
const zkVec3 gravityNormal(0.0f, 0.0f, -1.0f);
}  // namespace

const zkVec3& StaticGravity() {
    static const zkVec3 gravity(0.0f, 0.0f, -g_gravity.GetFloat());
    return gravity;
}

const zkVec3& zkPhysics_StaticBase::GetGravityNormal() const { return gravityNormal; }

const contactPoint_t& zkPhysics_StaticBase::GetContact(int) const {
    static const contactPoint_t none{};
    return none;
}
