#ifndef GAME_SPECIFIC_VEHICLES_THRUSTER_H
#define GAME_SPECIFIC_VEHICLES_THRUSTER_H

// One thrust direction of a vehicle: shown while the vehicle pushes that way,
// optionally trailing smoke. One thruster per vehicle, the sound master,
// plays the thrust sound, heard near the pilot's eye and shifted against the
// thrust rather than at the thruster itself.

#include "game/entity/Entity.h"

class wqVehicleThruster : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqVehicleThruster)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool GetSoundOrigin(zkVec3& origin, zkMat3& axis) override;
    void ClientPredictionThink() override { Think(); }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void Setup(bool smoke, const zkVec3& newOffset, const zkVec3& newDirection);
    void SetSmoke(bool on);
    void SetActive(bool on);
    void SetThrust(const zkVec3& newThrust);

    void SetOwner(zkEntity* vehicle);
    zkEntity* GetOwner() const;
    zkEntity* GetFx() const;
    bool IsSoundPlaying() const { return soundPlaying; }
    bool IsSoundMaster() const { return soundMaster; }
    const zkVec3& GetThrust() const { return thrust; }

private:
    void ApplySmoke(bool on);
    void MatchFxToVisibility();
    void Event_AssignFx(zkEntity* newFx);

    int owner = 0;   // entity handle
    int fx = 0;      // entity handle
    zkVec3 offset = vec3Zero;
    zkVec3 direction = vec3Zero;
    float soundDistance = 0.0f;
    bool soundPlaying = false;
    bool soundMaster = false;
    zkVec3 thrust = vec3Zero;
};

#endif
