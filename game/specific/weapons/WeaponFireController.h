#ifndef GAME_SPECIFIC_WEAPONS_WEAPONFIRECONTROLLER_H
#define GAME_SPECIFIC_WEAPONS_WEAPONFIRECONTROLLER_H

// The fire controller of hand-held weapons: ammunition comes from the
// owner's inventory by ammo type, an optional clip counts shots, shots leave
// from the weapon model's barrel joints in turn, brass leaves from its eject
// joints, every shot kicks the view model back for a while, and the launch
// axis bends toward what the owner looks at (not at all nearer than the near
// aim distance, fully beyond the far one).

#include "baselib/containers/List.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Vector.h"
#include "game/specific/weapons/FireController.h"
#include "renderer/material/ContentsFlags.h"

class zkBitMsgDelta;
class wqPlayer;
class wqWeapon;

// A joint on the weapon's view model and the same-named joint on its world model; -1 where a model lacks it.
struct weaponJointHandle_t {
    int view = -1;
    int world = -1;
};

class wqWeaponFireController : public wqFireController {
    ZK_CLASS_PROTOTYPE(wqWeaponFireController)

public:
    static constexpr float AIM_TRACE_LENGTH = 4096.0f;
    // What a shot meets of render models, and the game's portals.
    static constexpr int AIM_TRACE_MASK = CONTENTS_MASK_SHOT_MODELS | CONTENTS_GAME_PORTAL;

    wqWeaponFireController();

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Clear() override;
    bool UsesCrosshair() const override;
    bool HasAmmo() override;
    void UseAmmo() override;
    int AmmoAvailable() override;
    bool Fire(const zkVec3& pushVelocity) override;
    void ApplyRecoil() override;
    bool GetJointLaunchPosition(zkVec3& origin, zkMat3& axis) override;
    zkEntity* GetSourceEntity() override;
    const zkBounds& GetLaunchBounds() override;
    void ComputeLaunchPoint(zkVec3& origin, zkMat3& axis) override;
    void AdjustLaunchAxis(zkMat3& out, const zkVec3& launchPoint, const zkMat3& axis) override;
    zkEntity* GetLaunchEntity() override;
    zkEntity* GetMuzzleEntity() override;

    virtual void Init(const zkDict* newFireInfo, wqWeapon* newWeapon, wqPlayer* newOwner);
    virtual void EjectBrass();
    virtual bool GetEjectTransform(const weaponJointHandle_t& joint, zkVec3& origin, zkMat3& axis);

    // clip + amount, held to the clip size and then to the ammunition available (when that is limited).
    void AddToClip(int amount);
    // An unknown declaration warns and leaves no brass.
    void SetBrass(const char* declName);
    // Looks the barrel and eject joints up again (after the weapon's world model changed).
    void FindJoints();
    void AddMuzzleKick();
    void ApplyMuzzleKick(zkVec3& origin, zkMat3& axis) const;
    void WriteToSnapshot(zkBitMsgDelta& msg) const;
    void ReadFromSnapshot(zkBitMsgDelta& msg);
    // The clip a snapshot brought, taken over by a controller that replaces the one it was read into.
    void TakeSentClip(int rounds) { ammoInClip = rounds; }

    wqWeapon* GetWeapon() const;
    wqPlayer* GetOwner() const;
    int GetAmmoType() const { return ammoType; }
    int GetClipSize() const { return clipSize; }
    int GetAmmoInClip() const { return ammoInClip; }
    int GetLowAmmo() const { return lowAmmo; }
    int GetMuzzleKickTime() const { return muzzleKickTime; }
    int GetMuzzleKickMaxTime() const { return muzzleKickMaxTime; }
    const zkVec2& GetAimDist() const { return aimDist; }
    const zkStr& GetScriptFunction() const { return scriptFunction; }
    const zkDict* GetBrassDict() const { return brassDict; }
    const wqCycleList<weaponJointHandle_t>& GetBarrelJoints() const { return barrelJoints; }
    const wqCycleList<weaponJointHandle_t>& GetEjectJoints() const { return ejectJoints; }

protected:
    void ReadAmmoType();
    void AppendJoints(wqCycleList<weaponJointHandle_t>& list, const char* prefix);

    int weapon = 0;  // entity handles, 0 for none
    int owner = 0;
    zkStr scriptFunction;
    zkStr brassDefName;
    const zkDict* brassDict = nullptr;
    int spare = -1;
    int ammoType = 0;
    int clipSize = 0;
    int ammoInClip = 0;
    int lowAmmo = 0;
    int muzzleKickTime = 0;     // ms
    int muzzleKickMaxTime = 0;  // ms
    zkAngles muzzleKickAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkVec3 muzzleKickOffset = vec3Zero;
    zkVec2 aimDist = zkVec2(0.0f, 0.0f);
    wqCycleList<weaponJointHandle_t> barrelJoints;
    wqCycleList<weaponJointHandle_t> ejectJoints;
};

#endif
