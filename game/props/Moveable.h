#ifndef GAME_MOVEABLE_H
#define GAME_MOVEABLE_H

// A loose physical object (crate, barrel, prop) on a rigid body made from
// its model's collision model. It bounces with a sound, hurts what it hits
// once it moves fast enough, starts impact effects, and when activated can
// follow a short spline path before it moves freely again. Clients see it
// through the body's snapshot alone.
//
// The game's own layer over this code is game/specific/props/Moveable.h.

#include "baselib/math/Curve.h"
#include "game/entity/Entity.h"
#include "game/physics/Physics_RigidBody.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_BecomeNonSolid;
extern const zkEventDef EV_EnableDamage;
extern const zkEventDef EV_IsAtRest;
extern const zkEventDef EV_SetOwnerFromSpawnArgs;

class zkTraceModel;

// Shrinks the trace model by the margin and bounds it anew: a shrunk model
// must not keep the bounds it had, by which the clip models' trace-model
// cache would take it for the model before the shrink.
void ShrinkTraceModel(zkTraceModel& trm, float margin);

class zkMoveable : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkMoveable)

public:
    static constexpr int CONTENTS_NONSOLID = CONTENTS_CORPSE | CONTENTS_RENDERMODEL;      // corpse, render model
    static constexpr int CLIP_MASK_NONSOLID =
        CONTENTS_SOLID | CONTENTS_MOVEABLECLIP | CONTENTS_CORPSE | CONTENTS_FORCEFIELD;
    static constexpr float BOUNCE_SOUND_SPEED = 80.0f;
    static constexpr float FULL_VOLUME_SPEED = 200.0f;
    static constexpr int BOUNCE_SOUND_INTERVAL_MS = 500;
    static constexpr int DAMAGE_INTERVAL_MS = 1000;
    static constexpr int COLLIDE_FX_INTERVAL_MS = 3500;
    // The spline follow reaches each point within one 1/60 s frame.
    static constexpr float FOLLOW_RATE = 60.0f;

    zkMoveable();
    ~zkMoveable() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void Event_Activate(zkEntity* activator);

    void Think() override;
    void Hide() override;
    void Show() override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void EnableDamage(bool enable, float seconds);
    bool FollowStartSpline();
    void InitStartSpline(int startTime);

    // The arc cosine to 16 bits of precision, in radians: pi at or below -1, 0 at or above 1.
    static float AcosPolynomial(float a);

    const zkPhysics_RigidBody& GetRigidBody() const { return physics; }
    zkPhysics_RigidBody& GetRigidBody() { return physics; }
    bool IsDamageEnabled() const { return damageEnabled; }
    bool UnbindsOnDeath() const { return unbindOnDeath; }
    bool AllowsStep() const { return allowStep; }
    const zkCurve_Spline<zkVec3>* GetStartSpline() const { return startSpline; }
    const zkVec3& GetStartSplineDirection() const { return startSplineDirection; }

    // The game's moveable runs its own collision step on these.
    const zkStr& GetDamageDefName() const { return damageDefName; }
    void SetDamageDefName(const char* name) { damageDefName = name; }
    const zkStr& GetCollideFx() const { return collideFx; }
    int GetCollideFxReadyTime() const { return collideFxReadyTime; }
    void SetCollideFxReadyTime(int time) { collideFxReadyTime = time; }

    void Event_BecomeNonSolid();
    void Event_SetOwnerFromSpawnArgs();
    void Event_IsAtRest();
    void Event_EnableDamage(float enable);

private:
    void CreateBody();
    void BounceSound(float speed);
    void ImpactDamage(const traceResult_t& trace, const zkVec3& velocity, float speed);
    void SetInitialVelocities();

    zkPhysics_RigidBody physics;
    zkStr damageDefName;
    zkStr collideFx;
    int collideFxReadyTime;
    float minDamageVelocity;
    float maxDamageVelocity;
    zkCurve_Spline<zkVec3>* startSpline;
    zkVec3 startSplineDirection;
    bool unbindOnDeath;
    bool allowStep;
    bool damageEnabled;
    int damageReadyTime;
    int bounceSoundReadyTime;
};

#endif
