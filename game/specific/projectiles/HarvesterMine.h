#ifndef GAME_SPECIFIC_WEAPONS_HARVESTERMINE_H
#define GAME_SPECIFIC_WEAPONS_HARVESTERMINE_H

// The mine a monster launches: a small rigid body that flies, bounces and
// then lies in wait with two triggers bound to it. The detonation trigger
// sets it off when someone enters; the attraction trigger keeps pulling it
// toward whoever stands inside, so it rolls toward its victim. Its owner
// neither sets it off nor pulls it. On explosion it plays a sound, shows a
// fading light, spawns its effect and debris and deals splash damage on
// behalf of its owner.

#include "game/entity/EntityChannels.h"
#include "game/physics/Physics_RigidBodySimple.h"
#include "game/specific/entity/RenderEntity.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_Mine_ApplyAttractionTowards;

class wqHarvesterMine : public wqRenderEntity {
    ZK_CLASS_PROTOTYPE(wqHarvesterMine)

public:
    enum mineState_t { PLACED = 1, FLYING = 2, DONE = 3, EXPLODED = 4 };
    static constexpr int MINE_CLIP_MASK = CONTENTS_MASK_SHOT_MODELS;
    static constexpr int MINE_STATE_BITS = 3;

    wqHarvesterMine();
    ~wqHarvesterMine() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void SetGravity(const zkVec3& newGravity) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    virtual void Create(zkEntity* newOwner, const zkVec3& origin, const zkMat3& axis);
    virtual void Launch(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity);
    virtual void SpawnDebris(const zkVec3& direction);
    virtual void RemoveAfter(int ms);
    virtual zkEntity* GetCollisionOwner();
    virtual void SpawnDetonationFx(const traceResult_t& collision, const char* fxKey);
    virtual void Explode(const traceResult_t& collision);
    virtual int GetPhysicsContents() const { return CONTENTS_SOLID; }
    virtual void SetupPhysics(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity);

    zkEntity* GetOwner() const;
    zkEntity* GetDetonateTrigger() const;
    zkEntity* GetAttractionTrigger() const;
    int GetMineState() const { return mineState; }
    const renderLightParms_t& GetLight() const { return light; }
    int GetLightHandle() const { return lightHandle; }
    const wqPhysics_RigidBodySimple& GetMinePhysics() const { return physicsObj; }

    void Event_Activate(zkEntity* activator);
    void Event_ApplyAttractionTowards(zkEntity* ent);
    void Event_Explode();

private:
    zkEntity* SpawnTrigger(const char* defKey, const char* minsKey, const char* minsDefault, const char* maxsKey,
                           const char* maxsDefault, bool attraction);
    // A contact at the mine's place against the entity with the normal.
    traceResult_t CollisionHere(int entityNum, const zkVec3& normal) const;
    // On a client, once the server's mine has gone off: deletes the client's copies of its triggers.
    void DeleteClientTriggers();
    // Adds, moves, fades or frees the light from the stored description.
    void PresentLight();
    void FreeLight();

    int detonateTrigger = 0;  // entity handles
    int attractionTrigger = 0;
    wqPhysics_RigidBodySimple physicsObj;
    int owner = 0;
    renderLightParms_t light{};
    zkVec3 lightOffset = vec3Zero;
    int lightFadeStart = 0;  // game ms
    int lightFadeEnd = 0;
    zkVec3 explodeLightColor = vec3Zero;
    int mineState = 0;
    int lightHandle = -1;
};

#endif
