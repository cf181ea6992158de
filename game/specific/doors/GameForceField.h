#ifndef GAME_SPECIFIC_DOORS_GAMEFORCEFIELD_H
#define GAME_SPECIFIC_DOORS_GAMEFORCEFIELD_H

// Switchable energy barriers. The force field clears its volume before it
// turns solid (pushing what is inside out along its thinnest axis), fades
// in, fades out and hides; hits make it flare and leave an effect, and in
// multiplayer switching on kills what is inside. The shuttle field is the
// lighter kind: a fixed fade, blocking only while fully on, and hits that
// play a sound and trigger its "triggerCollide" targets.

#include "game/entity/Entity.h"
#include "game/world/Target.h"
#include "game/physics/Physics_StaticForceField.h"
#include "renderer/material/ContentsFlags.h"

class wqForceField : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqForceField)

public:
    enum fieldState_t { CLEARING = 0, FADING_IN = 1, ON = 2, FADING_OUT = 3, OFF = 4 };
    static constexpr int SOLID_CONTENTS = CONTENTS_SHOOTABLE | CONTENTS_BLOCK_RADIUSDAMAGE | CONTENTS_FORCEFIELD;
    static constexpr int PUSH_CONTENTS = CONTENTS_MASK_SOLID_AND_FORCEFIELD;
    static constexpr int LOOP_CHANNEL = SOUND_CHANNEL_IDLE_LOOP;
    static constexpr int FADE_PARM = 4;
    static constexpr int GLOW_PARM = 7;
    static constexpr int COLLISION_FX_INTERVAL_MS = 200;

    ~wqForceField() override;

    virtual bool IsActive() const { return state != OFF; }

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void ClientPredictionThink() override { zkEntity::ClientPredictionThink(); }
    void Ticker() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void BeginOn();
    void BeginOff();
    void FinishOn();
    void FinishOff();

    int GetState() const { return state; }
    bool IsFlaring() const { return flaring; }
    float GetGlowLevel() const { return glowLevel; }
    int GetPushTicksLeft() const { return pushTicksLeft; }
    int GetNextCollisionFxTime() const { return nextCollisionFxTime; }
    // The local axis the clearing pushes along: the thinnest, ties keeping the earlier.
    int PushAxis() const;

private:
    // Pushes everything in the volume once; the number pushed.
    int PushOccupants();
    void WakeRestingBodies();
    void ReleaseBoundProjectiles();
    void Event_Activate(zkEntity* activator);

    int state = ON;
    bool flaring = false;
    float activationRate = 0.0f;
    float deactivationRate = 0.0f;
    float glowFadeRate = 0.0f;
    int pushTicksLeft = 0;
    int solidContents = SOLID_CONTENTS;
    float glowLevel = 0.0f;
    int nextCollisionFxTime = 0;
    wqPhysics_StaticForceField physicsObj;
};

class wqShuttleForceField : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqShuttleForceField)

public:
    static constexpr int BLOCKING_CONTENTS = CONTENTS_SOLID | CONTENTS_PLAYERCLIP;
    // The fade and glow parameters and the collision effect's spacing are the force field's.

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void ClientPredictionThink() override { zkEntity::ClientPredictionThink(); }
    void Ticker() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    int GetState() const { return state; }
    const zkInterpolate<float>& GetFade() const { return fade; }

private:
    void Event_Activate(zkEntity* activator);

    int state = wqForceField::ON;
    int nextCollisionFxTime = 0;
    zkInterpolate<float> fade;
};

// Spawns the field's "fx_collide" where a push along the impulse meets contents of
// the mask, and holds the next one back for COLLISION_FX_INTERVAL_MS. False, with
// nothing spawned, without an effect, before nextFxTime, for a push at the field's
// origin or when the push meets nothing.
bool SpawnForceFieldCollisionFx(zkEntity& field, int& nextFxTime, const zkVec3& point, const zkVec3& impulse,
                                int contentMask, const zkEntity* source);

#endif
