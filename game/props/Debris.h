#ifndef GAME_DEBRIS_H
#define GAME_DEBRIS_H

// A short-lived physical fragment: ejected cases, pieces thrown off by
// explosions. It flies on its own rigid body from its definition's keys,
// bounces with a sound on rotating channels, trails smoke, goes out on its
// fuse (explosion, fizzle or plain removal) and pushes itself out of solid
// geometry it was thrown into.

#include "game/entity/Entity.h"
#include "game/physics/Physics_RigidBody.h"
#include "renderer/material/ContentsFlags.h"

class zkDecl;
class zkSoundShader;

class zkDebris : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkDebris)

public:
    static constexpr int MAX_STUCK_CHECKS = 10;
    static constexpr int STUCK_CHECK_INTERVAL_MS = 100;
    static constexpr float STUCK_PUSH_OUT = 8.0f;

    zkDebris();
    ~zkDebris() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Create(zkEntity* newOwner, const zkVec3& start, const zkMat3& axis);
    void Launch();

    void Think() override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void Explode();
    void Fizzle();
    void Event_CheckClip();

    zkEntity* GetOwner() const;
    const zkPhysics_RigidBody& GetRigidBody() const { return rigidBody; }
    const zkDecl* GetFlySmoke() const { return flySmoke; }
    int GetFlySmokeTime() const { return flySmokeTime; }
    float GetCollideSpeedMax() const { return collideSpeedMax; }
    float GetCollideSpeedMin() const { return collideSpeedMin; }
    int GetBounceChannel() const { return bounceChannel; }
    int GetStuckChecks() const { return stuckChecks; }

private:
    zkClipModel* NewClipModel() const;
    void SetUpBody(float mass, const zkVec3& gravityDir);
    void SetVelocities(const zkMat3& axis);
    void LightFuse();
    void StartFlySmoke();
    // Takes the particle of the key as the current smoke and emits it once; nothing for an empty key.
    void PuffSmoke(const char* key);
    void StopBody();
    bool RunsFuseHere() const;

    int owner;
    zkPhysics_RigidBody rigidBody;
    const zkDecl* flySmoke;
    int flySmokeTime;
    const zkSoundShader* bounceSound;
    float collideSpeedMax;
    float collideSpeedMin;
    int bounceChannel;
    int stuckChecks;
};

#endif
