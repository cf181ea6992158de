#ifndef GAME_SPECIFIC_VEHICLES_VEHICLEFIRECONTROLLER_H
#define GAME_SPECIFIC_VEHICLES_VEHICLEFIRECONTROLLER_H

// A vehicle's gun. The vehicle is the source and owner of the shots, each
// shot is paid with the vehicle's power, the fire rate is kept here, the
// shots step through the muzzle points in turn, are aimed at a point in
// front of the pilot's eyes, and push the vehicle back by its mass.

#include "baselib/containers/List.h"
#include "game/specific/weapons/FireController.h"

class zkActor;
class wqVehicle;

class wqVehicleFireController : public wqFireController {
    ZK_CLASS_PROTOTYPE(wqVehicleFireController)

public:
    // The muzzle index travels in 8 bits.
    static constexpr int MAX_MUZZLES = 256;

    wqVehicleFireController();
    ~wqVehicleFireController() override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Clear() override;
    bool UsesCrosshair() const override { return GetCrosshair(); }
    void UseAmmo() override;
    int AmmoAvailable() override;
    bool Fire(const zkVec3& pushVelocity) override;
    void ApplyRecoil() override;
    zkEntity* GetSourceEntity() override;
    const zkBounds& GetLaunchBounds() override;
    void ComputeLaunchPoint(zkVec3& origin, zkMat3& axis) override;
    void AdjustLaunchAxis(zkMat3& out, const zkVec3& launchPoint, const zkMat3& axis) override;
    zkEntity* GetLaunchEntity() override;
    zkEntity* GetMuzzleEntity() override;
    using wqFireController::Init;
    virtual void Init(const zkDict* newFireInfo, wqVehicle* newVehicle, zkEntity* pilot);
    virtual float GetRecoil() const { return recoil; }

    // What a loaded game's pilot puts back: the fire information of its kind and its yaw spread.
    void SetFireInfo(const zkDict* newFireInfo);
    void SetYawSpread(float value) { yawSpread = value; }
    int GetMuzzleIndex() const { return muzzleOffsets.GetIndex(); }
    // A muzzle index from outside is taken only when it names a muzzle point.
    void SetMuzzleIndex(int index);
    int GetNumMuzzles() const { return muzzleOffsets.Num(); }
    int GetNextFireTime() const { return nextFireTime; }
    wqVehicle* GetVehicle() const;
    zkEntity* GetOwner() const;

private:
    wqCycleList<zkVec3> muzzleOffsets;
    int vehicle = 0;   // entity handle
    int owner = 0;     // entity handle
    float recoil = 0.0f;
    int nextFireTime = 0;
};

#endif
