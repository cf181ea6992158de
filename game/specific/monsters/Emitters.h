#ifndef GAME_SPECIFIC_MONSTERS_EMITTERS_H
#define GAME_SPECIFIC_MONSTERS_EMITTERS_H

// Placed particle emitters and the energy a killed death wraith releases.
// An emitter sends its smoke system through the game's smoke particles while
// shown and is switched by "activate". The energy flies from where its
// wraith died to the player's death-walk body, spiralling in, or along a
// smooth spline through the floating-body marker once the death walk has
// succeeded; on arrival it gives the player health or spirit and lights the
// body.

#include "baselib/containers/List.h"
#include "game/world/StaticEntities.h"

class zkDecl;

class wqFuncEmitter : public zkStaticEntity {
    ZK_CLASS_PROTOTYPE(wqFuncEmitter)

public:
    static constexpr int SHADER_PARTICLE_STOP = 8;

    ~wqFuncEmitter() override = default;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void Hide() override;
    void Show() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    const zkDecl* Particle() const { return particle; }
    int ParticleStartTime() const { return particleStartTime; }

protected:
    // The smoke of this tick and the render entity brought to the current origin and axis.
    void EmitAndPlace();

private:
    void Event_Activate(zkEntity* activator);

    const zkDecl* particle = nullptr;
    int particleStartTime = -1;
};

class wqPathEmitter : public wqFuncEmitter {
    ZK_CLASS_PROTOTYPE(wqPathEmitter)
};

class wqDeathWraithEnergy : public wqPathEmitter {
    ZK_CLASS_PROTOTYPE(wqDeathWraithEnergy)

public:
    static constexpr int REMOVE_AFTER_ARRIVAL_MS = 5000;

    wqDeathWraithEnergy();
    ~wqDeathWraithEnergy() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;

    void SetPlayer(zkEntity* player);
    void StartFlight(const zkVec3& destination);

    // Where the energy is at the fraction t of its flight along the spline through its points.
    zkVec3 SplinePosition(float t) const;
    const zkList<zkVec3>& PathPoints() const { return pathPoints; }
    const zkVec3& Destination() const { return destination; }
    float StartRadius() const { return startRadius; }
    float StartAngle() const { return startAngle; }
    float EndAngle() const { return endAngle; }
    float StartHeight() const { return startHeight; }
    zkEntity* Player() const;

private:
    bool DeathWalkSucceeded() const;
    zkVec3 SpiralPosition(float t);
    void Arrive();

    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    zkList<zkVec3> pathPoints;  // granularity 16
    float startTime = 0.0f;
    float duration = 0.0f;
    float startRadius = 0.0f;
    float endRadius = 0.0f;
    float startAngle = 0.0f;
    float endAngle = 0.0f;
    float startHeight = 0.0f;
    float endHeight = 0.0f;
    zkVec3 destination = vec3Zero;
    int player = 0;  // entity handle
};

#endif
