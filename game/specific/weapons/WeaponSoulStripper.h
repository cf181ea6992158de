#ifndef GAME_SPECIFIC_WEAPONS_WEAPONSOULSTRIPPER_H
#define GAME_SPECIFIC_WEAPONS_WEAPONSOULSTRIPPER_H

// The soul stripper: an energy weapon whose primary fire is swapped at run
// time. Its alternate attack leeches an energy node through a beam; held
// long enough, the node hands over an energy, and the weapon replaces its
// primary fire controller by the class that energy's fire-info names. Three
// canisters on the model show the charge with small beams and an effect, the
// model's own GUI shows the charge, the leech and the energy, and the
// animations take a one-letter suffix (A, B, C) by the charge. A light
// shines along the beam while leeching. On a network client the energy
// never changes locally: the server's controller class and fire-info arrive
// by snapshot.

#include "game/specific/weapons/Weapon.h"

class wqBeamSystem;
class wqEnergyNode;

extern const zkEventDef EV_wqWeaponSoulStripper_KillBeam;

class wqWeaponSoulStripper : public wqWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponSoulStripper)

public:
    enum canister_t {
        CAN_TOP_A, CAN_TOP_B, CAN_TOP_C,
        CAN_BOTTOM_A, CAN_BOTTOM_B, CAN_BOTTOM_C,
        CAN_GLOW_A, CAN_GLOW_B, CAN_GLOW_C,
        CAN_FX_A, CAN_FX_B, CAN_FX_C,
        NUM_CANISTER_PARTS
    };
    static constexpr int NUM_CANISTER_BEAMS = CAN_FX_A;
    static constexpr int CLIP_BITS = 12;
    static constexpr int LEECH_NOTHING = 0;
    static constexpr int LEECH_LEECHING = 1;
    static constexpr int LEECH_RECEIVED = 2;
    static constexpr float LIGHT_RADIUS = 115.0f;
    static constexpr float BEAM_OFFSET_LENGTH = 150.0f;
    static constexpr int SUFFIX_BLEND_MS = 166;

    wqWeaponSoulStripper();
    ~wqWeaponSoulStripper() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void Hide() override;
    void Show() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    int GetClipBits() const override { return CLIP_BITS; }
    void UpdateHudAmmo() override;
    void UpdateScript(bool visible) override;
    void ParseDef(const char* declName) override;

    // The client-side twin of SetEnergyType: installs the server's controller class and fire-info.
    virtual void SetEnergyController(int typeNum, int defIndex);

    // Replaces the primary controller by the class the fire-info's "spawnclass" names.
    bool SetEnergyType(const char* fireInfoName, bool fromLeech);
    // The developer command's energy switch: the fire-info by name, as a leech would give it.
    void SwitchFireInfo(const char* fireInfoName) { SetEnergyType(fireInfoName, true); }
    void PostSpawn();
    int Leech();
    int CheckLeechTarget(const traceResult_t& trace);
    void UpdateLeechBeam();
    // "A", "B", "C" by the charge, "" without charge.
    const char* AnimSuffix() const;
    // Owner's ammunition of the primary type over its maximum.
    float ChargeFraction() const;
    // Whether this machine shows the canisters: the local wielder's own, or a spectator following it.
    bool CanistersWanted() const;
    void BuildCanisters();
    void DestroyCanisters();
    // The wielder's frame: the canisters come and go as this machine starts or stops showing them.
    void UpdateCanistersForView();

    wqBeamSystem* GetStripperBeam() const;
    // The node being leeched, or null once it was removed.
    wqEnergyNode* GetLeechTarget() const;
    zkEntity* GetCanisterPart(int part) const;
    bool CanistersBuilt() const { return canistersBuilt; }
    float GetBeamLength() const { return beamLength; }
    int GetEnergyDeclIndex() const { return energyDeclIndex; }
    int GetLeechLightHandle() const { return leechLightHandle; }

protected:
    // The owner's energy as the set-up finds it: chosen here on a server, the server's class on a client.
    // False when the set-up's controller stayed.
    bool InstallOwnersEnergy(const char* fireInfoName);
    void EndCurrentLeech();
    void SetLeechTarget(const zkEntity* ent);
    const zkDict* LeechEnergyDict() const;
    void FreeLeechLight();
    void TakeCanisterNames(const zkDict& fireInfoDict);
    void SetEnergyMaximum(const zkDict& fireInfoDict);
    void SpawnCanisterBeam(int part, const char* declName, const char* startJoint, const char* targetJoint);
    void SpawnCanisterFx(int part, const char* jointName);
    void ShowCanisters(bool on);
    void FadeWorldLights(bool fadeIn, float seconds);

    void Event_PostSpawn() { PostSpawn(); }
    void Event_GetAnimPostfix();
    void Event_Leech();
    void Event_EndLeech();
    void Event_PlayAnim(int channel, const char* animName);
    void Event_PlayCycle(int channel, const char* animName);
    void Event_LightFadeIn(float seconds);
    void Event_LightFadeOut(float seconds);
    void Event_LightFade(float fadeOut, float wait, float fadeIn);
    void Event_GetFireFunction();
    void Event_KillBeam();

    renderLightParms_t leechLight{};
    int leechLightHandle = -1;
    int stripperBeam = 0;  // entity handles, 0 for none
    int canisterParts[NUM_CANISTER_PARTS] = {};
    bool canistersBuilt = false;
    float beamLength = 0.0f;
    float maxBeamLength = 1024.0f;
    int leechTarget = 0;  // entity handle, so a removed node is seen as gone
    int leechStartTime = 0;
    zkStr cycleAnimName;
    char lastAnimSuffix = '\0';
    int energyDeclIndex = 0;
    zkStr canTopName;
    zkStr canBottomName;
    zkStr canGlowName;
    zkStr canFxName;
    bool energyControllerReceived = false;
    bool badControllerWarned = false;
};

#endif
