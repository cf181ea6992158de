#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILESPIRIT_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILESPIRIT_H

// Two shots with a behaviour of their own:
// - the soul cannon shot seeks: once a second it picks a living, visible
//   actor (the first in entity order) and keeps adding thrust toward it, up
//   to a top speed;
// - the spirit arrow sinks a little into what it hits and stays there,
//   bound to it (to the hit joint when there is one) and free of gravity
//   from then on; spirit surfaces stop it and it flies through chaff.

#include "game/specific/projectiles/Projectile.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_SoulCannon_FindSoulEnemy;

class wqProjectileSoulCannon : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileSoulCannon)

public:
    static constexpr int FIRST_SEARCH_MS = 500;
    static constexpr int SEARCH_INTERVAL_MS = 1000;
    static constexpr int SEEK_DIRECTION_BITS = 24;

    ~wqProjectileSoulCannon() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    // The seek direction travels too: a client's copy never searches, but thrusts as the server's shot does.
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    const zkVec3& GetSeekDirection() const { return seekDirection; }

    void Event_FindSoulEnemy();

private:
    float maxVelocity = 400.0f;
    float maxEnemyDist = 4096.0f;
    zkVec3 seekDirection = vec3Zero;
};

class wqProjectileSpiritArrow : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileSpiritArrow)

public:
    static constexpr int ARROW_CLIP_MASK =
        CONTENTS_SOLID | CONTENTS_WATER | CONTENTS_CORPSE | CONTENTS_RENDERMODEL | CONTENTS_SHOOTABLEBYARROW;

    ~wqProjectileSpiritArrow() override;

    int GetProjectileClipMask() const override { return ARROW_CLIP_MASK; }

    void StickToSurface(const traceResult_t& trace);

    void Event_StickCollision(traceResult_t* trace, const zkVec3* velocity);
    void Event_PassChaff(traceResult_t* trace);
};

#endif
