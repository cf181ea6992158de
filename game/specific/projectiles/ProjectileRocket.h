#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILEROCKET_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILEROCKET_H

// Three shots with small differences from the base:
// - the rocket flies with an animated model proxy bound to it that carries
//   its flight and blood effects on joints; chaff stops it;
// - the shuttle shot explodes on every surface;
// - chaff slows down over a time window, never reacts to what it hits
//   itself and instead tells that entity through "<collidedWithChaff>".

#include "game/specific/projectiles/Projectile.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_Rocket_SpawnModelProxyLocal;

class wqProjectileRocketLauncher : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileRocketLauncher)

public:
    ~wqProjectileRocketLauncher() override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Hide() override;
    void Show() override;
    void ClientPredictionThink() override;
    void Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity, float timeSinceFire,
                float launchPower, float damagePower) override;
    void RemoveProjectile(int delayMs) override;

    zkEntity* GetModelProxy() const;

    void Event_SpawnModelProxyLocal();
    void Event_SpawnFxFlyLocal(const char* fxName);
    void Event_ExplodeOnImpact(traceResult_t* trace, const zkVec3* velocity);

private:
    int modelProxy = 0;  // entity handle
};

class wqProjectileShuttle : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileShuttle)

public:
    ~wqProjectileShuttle() override;

    void Event_ExplodeOnImpact(traceResult_t* trace, const zkVec3* velocity);
};

class wqProjectileChaff : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileChaff)

public:
    static constexpr int CHAFF_CONTENTS = CONTENTS_BLOCK_RADIUSDAMAGE | CONTENTS_SHOOTABLE | CONTENTS_OWNER_TO_OWNER;
    static constexpr int CHAFF_CLIP_MASK =
        CONTENTS_SOLID | CONTENTS_WATER | CONTENTS_SHOTCLIP | CONTENTS_CORPSE | CONTENTS_RENDERMODEL |
        CONTENTS_FORCEFIELD;

    ~wqProjectileChaff() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity, float timeSinceFire,
                float launchPower, float damagePower) override;
    int GetProjectileContents() const override { return CHAFF_CONTENTS; }
    int GetProjectileClipMask() const override { return CHAFF_CLIP_MASK; }

    void Event_Touch(zkEntity* other, traceResult_t* trace);

private:
    int decelStartTime = 0;  // game ms
    int decelEndTime = 0;
    zkVec3 launchVelocity = vec3Zero;
};

#endif
