#ifndef GAME_BRITTLEFRACTURE_H
#define GAME_BRITTLEFRACTURE_H

// Breakable glass. At spawn the first surface of the entity's model is cut
// into small convex shards, each with its own clip model in one static
// multi-piece physics object, and the entity draws every shard (and the
// bullet holes on them) through a render model it rebuilds itself when
// something changed. Once its health is gone the pane is broken: impacts,
// touches and forces knock shards loose as rigid bodies that fall, fade and
// are removed, and any group of shards no longer joined to the pane's
// border through its neighbours falls with them. A server sends each decal
// and each shatter to its clients as an entity event; no shard state
// travels in snapshots.
//
// The shard list's index of a shard is its clip model's number, also after
// the shard drops (forces that name it reach its rigid body); only removing
// a shard renumbers the ones after it.
//
// The static physics holds at most zkPhysics_StaticMulti::MAX_PIECES pieces;
// a pane that would cut into more keeps the rest of its surface uncut in
// the last pieces rather than losing glass.

#include <vector>

#include "baselib/geometry/Winding.h"
#include "game/entity/Entity.h"
#include "game/physics/Physics_RigidBody.h"
#include "game/physics/Physics_StaticMulti.h"

class zkRenderModel;

struct fractureShard_t {
    zkClipModel* clipModel = nullptr;    // origin = the shard's centre; number = its index
    zkFixedWinding winding;              // relative to the clip model's origin and axis, with s and t
    zkList<zkFixedWinding*> decals;      // owned
    zkList<bool> edgeShared;             // per edge k (point k to k + 1): another shard shares it
    zkList<fractureShard_t*> neighbours; // attached shards sharing an edge
    zkPhysics_RigidBody physics;         // moves the shard once it dropped
    int dropTime = -1;                   // ms; -1 while attached
    bool touchesBorder = false;          // some edge is shared with no other shard
    int islandId = 0;                    // group number of the last island search
    bool simpleMotion = false;           // dropped and moved by the cheap motion rule

    fractureShard_t();
    ~fractureShard_t();
    fractureShard_t(const fractureShard_t&) = delete;
    fractureShard_t& operator=(const fractureShard_t&) = delete;
    void DeleteDecals();
};

class zkBrittleFracture : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkBrittleFracture)

public:
    // The first two entity event numbers after the entity's own.
    enum { BRITTLE_EVENT_DECAL = EVENT_MAXEVENTS, BRITTLE_EVENT_SHATTER, BRITTLE_EVENT_MAXEVENTS };

    static constexpr int SHARD_LIFE_MS = 5000;
    static constexpr int SHARD_FADE_START_MS = 2000;
    static constexpr int SHARD_FADE_MS = SHARD_LIFE_MS - SHARD_FADE_START_MS;
    static constexpr int SIMPLE_MOTION_ACTIVE_MS = 3000;
    static constexpr const char* MODEL_NAME_PREFIX = "_BrittleFracture_Snapshot_";

    zkBrittleFracture();
    ~zkBrittleFracture() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void PresentRenderEntity() override;
    bool UpdateAnimationFrame(renderEntity_t* ent, const frameView_t* view) override;
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void AddForce(zkEntity* ent, int id, const zkVec3& point, const zkVec3& force) override;
    void AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity, const char* damageDefName,
                         bool broadcast) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void ClientPredictionThink() override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;

    static bool ModelCallback(renderEntity_t* ent, const frameView_t* view);
    // Marks every shard that a decal square centred on the point touches; also the wound code's entry.
    void ProjectDecal(const zkVec3& point, const zkVec3& dir, int time);

    bool IsBroken() const { return !entityFlags.takedamage; }
    int GetNumShards() const { return shards.Num(); }
    const fractureShard_t& GetShard(int index) const { return *shards[index]; }
    int ShardIndex(const fractureShard_t* shard) const { return shards.FindIndex(const_cast<fractureShard_t*>(shard)); }
    float GetMaxShardArea() const { return maxShardArea; }
    const char* GetModelName() const { return modelName; }
    const zkPhysics_StaticMulti& GetStaticPhysics() const { return staticPhysics; }
    const zkBounds& GetShardBounds() const { return shardBounds; }
    // The fade of a shard at a game time: 1 until 2 s after its drop, then linearly to 0 at 5 s.
    static float ShardFade(const fractureShard_t& shard, int time);

    void Event_Activate(zkEntity* activator);
    void Event_Touch(zkEntity* other, traceResult_t* trace);

private:
    static constexpr int MODEL_NAME_LENGTH = 64;

    void ReadSpawnKeys();
    void CreateShards(const zkRenderModel* model);
    void SplitShard(zkFixedWinding& winding);
    void CutShard(zkFixedWinding& winding);
    void WarnPieceLimit();
    void AddShard(zkClipModel* clipModel, const zkFixedWinding& winding);
    void LinkNeighbours();
    void Break();
    void Shatter(const zkVec3& point, const zkVec3& impulse, int time);
    void DropShard(fractureShard_t* shard, const zkVec3& point, const zkVec3& dir, float impulse, int time);
    void DropUnsupportedIslands(const zkVec3& point, const zkVec3& impulse, int time);
    void RemoveShard(int index);
    void SendPointEvent(int eventId, const zkVec3& point, const zkVec3& vector);
    // Shard spin from its distance to the impact: 1 beyond the largest radius, 0 inside the smallest.
    float SpinFactor(float dist) const;
    void MoveSimply(fractureShard_t& shard, int frameMs);
    // Steps dropped shards; true when every one of them is at rest.
    bool StepDroppedShards();
    void RecomputeShardBounds();
    void DeleteShards();
    void RestoreShard(zkRestoreGame* savefile, fractureShard_t& shard, std::vector<int>& neighbours);
    void FindRestoredClipModel(zkRestoreGame* savefile, int index);

    // The render model: made at spawn and restore, refilled by the render callback.
    void CreateRenderModel();
    void RebuildRenderModel();
    void FreeRenderModel();
    // The material's setting, kept out of the game's run-time type checks.
    static bool CreatesBackSides(const zkMaterial* material);

    const zkMaterial* material = nullptr;
    const zkMaterial* decalMaterial = nullptr;
    float decalSize = 0.0f;
    float maxShardArea = 0.0f;
    float maxShatterRadius = 0.0f;
    float minShatterRadius = 0.0f;
    float linearVelocityScale = 0.0f;
    float angularVelocityScale = 0.0f;
    float shardMass = 0.0f;
    float density = 0.0f;
    float friction = 0.0f;
    float bouncyness = 0.0f;
    zkStr fractureFx;
    int cheapShards = 0;
    int lastCheapShardTime = 0;
    zkPhysics_StaticMulti staticPhysics;
    zkList<fractureShard_t*> shards;
    zkBounds shardBounds;
    bool disableFracture = false;
    char modelName[MODEL_NAME_LENGTH] = {};
    int lastModelUpdateTime = -1;
    bool modelChanged = false;

    // Spawn only: pieces promised to windings still waiting to be cut, and whether the limit was reported.
    int reservedPieces = 0;
    // The model made for the pane (null when the manager gave none); the spawn model is not ours to free.
    zkRenderModel* ownModel = nullptr;
    bool warnedPieceLimit = false;
};

#endif
