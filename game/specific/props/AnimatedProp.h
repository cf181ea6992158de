#ifndef GAME_SPECIFIC_PROPS_ANIMATEDPROP_H
#define GAME_SPECIFIC_PROPS_ANIMATEDPROP_H

// The game's animated prop: a default pose, an anim scripts can set and an
// anim-done flag they can poll, a ragdoll on trigger that starts in slow
// motion, a jaw that follows speech and footsteps on their own channel.
// Hits may gib it before they hurt it.

#include "game/entity/EntityChannels.h"
#include "game/world/Animated.h"

class wqAnimated : public zkAnimated {
    ZK_CLASS_PROTOTYPE(wqAnimated)

public:

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void Event_AnimDone(int animIndex);

    bool Event_StartRagdoll() override { return StartRagdoll(); }
    void Event_Activate(zkEntity* activator) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    bool UpdateJointControllers() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

    bool StartRagdoll();
    bool IsAnimDone() const { return animDone; }

private:
    void ForwardAnimDone(int animIndex) { Event_AnimDone(animIndex); }
    void ForwardActivate(zkEntity* activator) { Event_Activate(activator); }
    void Event_SetAnim(const char* animName);
    void Event_IsAnimDone(int unused);
    void Event_Start();
    void Event_PositionDefaultPose();
    void Event_StartDefaultAnim();
    void Event_Footstep();

    bool animDone = true;
};

#endif
