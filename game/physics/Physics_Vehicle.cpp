/*
 * Replaces the rigid body's collision step with a slide: CheckForCollisions hands the wanted
 * displacement to SlideTranslation and, after a hit, overwrites the next state with the place the
 * slide reached.
 */
#include "game/physics/Physics_Vehicle.h"

#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"

ZK_CLASS_DECLARATION(wqPhysics_RigidBodySimple, wqPhysics_Vehicle)
ZK_END_CLASS

namespace {
// Off the hit plane by a hair, so the next sub-move does not start touching it.
constexpr float SLIDE_OVERBOUNCE = 1.001f;
}  // namespace

void wqPhysics_Vehicle::WriteToSnapshot(zkBitMsgDelta& msg) const { zkPhysics_RigidBody::WriteToSnapshot(msg); }

void wqPhysics_Vehicle::ReadFromSnapshot(zkBitMsgDelta& msg) { zkPhysics_RigidBody::ReadFromSnapshot(msg); }

void wqPhysics_Vehicle::SetFrictionDirect(float linear, float angular, float contact) {
    linearFriction = linear;
    angularFriction = angular;
    contactFriction = contact;
}

void wqPhysics_Vehicle::SlideTranslation(const zkVec3& move, traceResult_t& collision) {
    zkVec3 start = current.i.position;
    const zkMat3& axis = current.i.orientation;
    zkVec3 delta = move;
    collision = traceResult_t{};
    collision.fraction = 1.0f;
    for (int i = 0; i < MAX_SLIDE_MOVES; i++) {
        traceResult_t trace;
        gameLocal.clip.Translation(trace, start, start + delta, clipModel, axis, clipMask, self);
        start = trace.endpos;
        // Keeps the contact with the smallest fraction, each measured along its own sub-move, so a
        // later sub-move stopped sooner replaces an earlier contact.
        if (trace.fraction < collision.fraction) {
            collision.fraction = trace.fraction;
            collision.c = trace.c;
        }
        if (trace.fraction == 1.0f) {
            break;
        }
        const float remaining = 1.0f - trace.fraction;
        const zkVec3& normal = trace.c.normal;
        float d = remaining * (delta * normal);
        // Removes the part of the leftover move that runs into the plane. A move of (10, 10, 0)
        // stopped halfway by normal (-1, 0, 0) gives d = -5.005 and leaves (-0.005, 5, 0). What
        // remains after the last sub-move is dropped.
        d = d < 0.0f ? d * SLIDE_OVERBOUNCE : d / SLIDE_OVERBOUNCE;
        delta = remaining * delta - normal * d;
    }
    collision.endpos = start;
    collision.endAxis = axis;
}

bool wqPhysics_Vehicle::CheckForCollisions(float, rbState_t& next, traceResult_t& collision) {
    SlideTranslation(next.i.position - current.i.position, collision);
    // On a clear path next stays untouched.
    if (collision.fraction < 1.0f) {
        next.i.position = collision.endpos;
        next.i.orientation = collision.endAxis;
        return true;
    }
    return false;
}
