#ifndef GAME_SPECIFIC_SPIRIT_DEATHPROXIES_H
#define GAME_SPECIFIC_SPIRIT_DEATHPROXIES_H

// The other bodies a player leaves behind: the body of a death that leads
// into the death world (a ragdoll that ignores damage), the body that floats
// in the death world and sinks once the walk succeeds, the multiplayer
// corpse (synchronised to clients and removed after a while) and the
// invisible, non-solid body of a possessed player.

#include "baselib/math/Quat.h"
#include "game/specific/spirit/SpiritProxy.h"

class wqDeathProxy : public wqSpiritProxy {
    ZK_CLASS_PROTOTYPE(wqDeathProxy)

public:
    void Spawn();

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis, const zkMat3& newViewAxis,
                       const zkAngles& newViewAngles, const zkMat3& newOrientation) override;
    void StartProxyAnim() override;

    const zkVec3& GetDeathOrigin() const { return deathOrigin; }
    const zkMat3& GetDeathAxis() const { return deathAxis; }

protected:
    zkVec3 deathOrigin = vec3Zero;
    zkMat3 deathAxis = mat3Identity;

private:
    void Event_SpawnEffect() {}
    void Event_Activate(zkEntity* activator);
};

class wqDeathWalkProxy : public wqSpiritProxy {
    ZK_CLASS_PROTOTYPE(wqDeathWalkProxy)

public:
    // The body moves this share of the way to its target each frame, and more slowly once sinking.
    static constexpr float FLOAT_RATE = 0.05f;
    static constexpr float SINK_RATE = 0.02f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis, const zkMat3& newViewAxis,
                       const zkAngles& newViewAngles, const zkMat3& newOrientation) override;
    void StartProxyAnim() override;

    const zkVec3& GetBodyOrigin() const { return bodyOrigin; }
    int GetBodyDropTime() const { return bodyDropTime; }

private:
    zkVec3 bodyOrigin = vec3Zero;
    float bodyMoveScale = 512.0f;
    int bodyDropTime = 0;
};

class wqMPDeathProxy : public wqDeathProxy {
    ZK_CLASS_PROTOTYPE(wqMPDeathProxy)

public:
    // The death velocity given to clients' corpses is a force of this many times the velocity.
    static constexpr float CLIENT_FORCE_SCALE = 65536.0f;

    void Spawn();

    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis, const zkMat3& newViewAxis,
                       const zkAngles& newViewAngles, const zkMat3& newOrientation) override;
    void RemoveCorpse();
    void SetDeathVelocity(const zkVec3& velocity) { netVelocity = velocity; }

    bool IsNetStateSet() const { return netStateSet; }
    bool IsImpulseApplied() const { return impulseApplied; }
    const zkVec3& GetNetOrigin() const { return netOrigin; }

private:
    void PlaceFromNetState();
    void Event_MPCorpseRemove() { RemoveCorpse(); }

    bool netStateSet = false;
    bool impulseApplied = false;
    zkVec3 netOrigin = vec3Zero;
    zkCQuat netRotation = {};
    zkVec3 netVelocity = vec3Zero;
};

class wqPossessedProxy : public wqSpiritProxy {
    ZK_CLASS_PROTOTYPE(wqPossessedProxy)

public:
    void ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis, const zkMat3& newViewAxis,
                       const zkAngles& newViewAngles, const zkMat3& newOrientation) override;
};

#endif
