#ifndef GAME_STANDINS_ACTOR_H
#define GAME_STANDINS_ACTOR_H

// Stand-in for actors until their issue builds them: an actor is a gibbable
// articulated figure (active while it is a ragdoll) that knows its eye
// height, its view axis and view turn, and whether it pilots a vehicle.

#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "game/AFEntity.h"

class zkActor : public zkAFEntity_Gibbable {
    ZK_CLASS_PROTOTYPE(zkActor)

public:
    float GetEyeHeight() const { return eyeHeight; }
    // The view sits at the eyes.
    float GetViewHeight() const { return eyeHeight; }
    // The eyes: the eye height above the physics origin, against gravity.
    virtual zkVec3 GetEyePosition() const;
    // The orientation the view is built on; a game-specific physics turns it to a new up.
    zkMat3& GetOriginViewAxis() { return viewAxis; }
    // Whether a rotating pusher straightens this actor; the game's player asks its physics.
    virtual bool ActorQuery157() const { return false; }
    // Vehicles are not built: only the game's player can be marked as piloting one.
    virtual bool InVehicle() const { return false; }
    // Damage effects on a material without a surface type show flesh.
    int GetDefaultSurfaceType(int jointNum, const zkVec3& localOrigin, const zkVec3& localNormal) const override {
        (void)jointNum;
        (void)localOrigin;
        (void)localNormal;
        return ACTOR_SURFACE_TYPE;
    }
    static constexpr int ACTOR_SURFACE_TYPE = 3;

    float eyeHeight = 68.0f;

    // The turn added to the view by what carries the actor (a rotating platform).
    const zkAngles& GetDeltaViewAngles() const { return deltaViewAngles; }
    void SetDeltaViewAngles(const zkAngles& angles) { deltaViewAngles = angles; }

    zkAngles deltaViewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkMat3 viewAxis = mat3Identity;
};

// The body an attachment hangs from (null when it hangs from none) stands for
// it; any other entity, or null, is itself.
zkEntity* AttachmentBodyOrSelf(zkEntity* ent);

#endif
