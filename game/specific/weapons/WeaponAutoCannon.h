#ifndef GAME_SPECIFIC_WEAPONS_WEAPONAUTOCANNON_H
#define GAME_SPECIFIC_WEAPONS_WEAPONAUTOCANNON_H

// The autocannon: a weapon with a heat level that its script raises and
// lowers. The heat shows through shader parameter 6 and the model's GUI,
// vents steam from two rear nozzles above a threshold, and the server can
// force every client's copy into its "OverHeated" state. An electric spark
// arcs between two joints of the wielder's own view model while they are
// close enough.

#include "game/specific/weapons/Weapon.h"

class wqBeamSystem;

class wqWeaponAutoCannon : public wqWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponAutoCannon)

public:
    static constexpr int EVENT_OVERHEAT = 7;
    static constexpr int SHADER_PARM_HEAT = 6;
    static constexpr int SHADER_PARM_SPARK = 7;
    static constexpr int OVERHEAT_BLEND_FRAMES = 10;

    ~wqWeaponAutoCannon() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void Hide() override;
    void Show() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;
    void UpdateHudAmmo() override;
    void UpdateScript(bool visible) override;
    void ParseDef(const char* declName) override;

    float GetHeat() const { return heat; }
    wqBeamSystem* GetSparkBeam() const;
    zkEntity* GetRearFx(bool left) const;

protected:
    bool ShowsGun() const;
    float HeatThreshold() const;

    void Event_AdjustHeat(float amount);
    void Event_GetHeatLevel();
    void Event_SpawnRearGasFx();
    void Event_SpawnSparkLocal(const char* beamName);
    void Event_AssignLeftRearFx(zkEntity* fx);
    void Event_AssignRightRearFx(zkEntity* fx);
    void Event_OverHeatNetEvent();

    float heat = 0.0f;
    float sparkGapSize = 0.0f;
    int sparkBeam = 0;  // entity handles, 0 for none
    weaponJointHandle_t sparkJointLeft;
    weaponJointHandle_t sparkJointRight;
    int leftRearFx = 0;
    int rightRearFx = 0;
};

#endif
