#ifndef GAME_SPECIFIC_SCENERY_ENTITYSPAWNER_H
#define GAME_SPECIFIC_SCENERY_ENTITYSPAWNER_H

// Two small world pieces. The entity spawner is an invisible spawn point
// that makes one entity of its def per activation or script call, up to a
// limit, handing on its place, rotation, targets and "ent_" keys, and
// refusing while an actor stands where the new one would appear. The
// gibbable is an animated fleshy prop that flinches and fades with damage and
// bursts when killed or activated, then is removed or grows back.

#include "game/entity/Entity.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "renderer/material/ContentsFlags.h"

class wqEntitySpawner : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqEntitySpawner)

public:
    static constexpr int MAX_BLOCKERS = 4096;

    ~wqEntitySpawner() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Event_SpawnEntity();

    int GetSpawnedCount() const { return spawnedCount; }
    int GetMaxSpawn() const { return maxSpawn; }
    const zkDict& GetExtraArgs() const { return extraArgs; }

private:
    void Event_Activate(zkEntity* activator);
    // Whether an actor stands in the box the def's size makes around the spawn point.
    bool BlockedByActor(const zkDict& def) const;

    zkStr defName;
    zkDict extraArgs;
    int maxSpawn = -1;
    int spawnedCount = 0;
};

class wqGibbable : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqGibbable)

public:
    static constexpr int SOLID_CONTENTS = CONTENTS_BODY | CONTENTS_RENDERMODEL;  // body and rendermodel
    static constexpr int MODIFIER_FADE = 2;
    static constexpr int IDLE_DELAY_MS = 1000;
    static constexpr int REMOVE_DELAY_MS = 200;

    ~wqGibbable() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void SetModel(const char* modelName) override;
    bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    void Gib(zkEntity* activator);
    // The unit direction of the bounds' thinnest extent, x before y before z on ties.
    static zkVec3 ThinnestAxis(const zkBounds& bounds);

    bool FadesMaterial() const { return materialFade; }

private:
    void Event_PlayIdle();
    void Event_Respawn();

    int idleAnim = 0;
    int painAnim = 0;
    int idleChannel = 0;
    int painChannel = 0;
    bool materialFade = false;
};

#endif
