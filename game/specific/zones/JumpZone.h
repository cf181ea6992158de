#ifndef GAME_SPECIFIC_ZONES_JUMPZONE_H
#define GAME_SPECIFIC_ZONES_JUMPZONE_H

// A trigger volume that launches whatever touches it. Without a target it
// gives a fixed velocity; with one it aims at the target's yaw at the given
// pitch, with the speed that carries a body there under standard gravity
// (the distance in the formula is the straight-line one, which maps are
// built for). A launched player gets the slope check of its physics for the
// jump, cleared again 200 ms later if it is then inside an inward gravity
// zone.

#include "game/specific/triggers/GameTrigger.h"

class wqJumpZone : public wqTrigger {
    ZK_CLASS_PROTOTYPE(wqJumpZone)

public:
    static constexpr int RESET_SLOPE_CHECK_MS = 200;
    static constexpr int MAX_RESET_TOUCHES = 100;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Event_Enable() override;
    void Event_Disable() override;
    void Event_Touch(zkEntity* other, traceResult_t* trace) override;

    // The velocity a toucher is given now; zero when the target cannot be reached at the pitch.
    zkVec3 GetLaunchVelocity() const;
    // The launch speed toward a target at the offset; 0 where no real speed reaches it.
    static float LaunchSpeed(const zkVec3& offset, float pitchDegrees);

    const zkVec3& GetVelocity() const { return velocity; }
    float GetJumpPitch() const { return jumpPitch; }

private:
    void Event_ResetSlopeCheck(int entityNumber);

    zkVec3 velocity = vec3Zero;
    float jumpPitch = 0.0f;
};

#endif
