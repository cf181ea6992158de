#ifndef GAME_SPECIFIC_WEAPONS_WEAPON_H
#define GAME_SPECIFIC_WEAPONS_WEAPON_H

// The game's first-person weapon: an animated entity whose render model is
// the view model, driven by a script object named in the weapon declaration.
// The script's state functions play animations and call back through the
// weapon's script events; the weapon and its owner talk to the script
// through a fixed set of script fields. Shots go through a primary and an
// alternate fire controller. A second entity, the world model, shows the
// weapon on the owner's body to every other view.
//
// The weapon runs its script thread itself, once per frame, rather than
// through the event queue: the state machine must run after the owner has
// set the request flags for this frame and before the models are presented.
//
// The base code this layer refines is game/weapons/Weapon.h.

#include "baselib/math/Vector.h"
#include "game/physics/Physics_StaticWeapon.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/weapons/WeaponFireController.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/material/ContentsFlags.h"

class zkThread;
class zkMaterial;
class zkDecl;
class zkUserInterface;
class wqPlayer;

extern const zkEventDef EV_wqWeapon_State;
extern const zkEventDef EV_wqWeapon_WeaponRising;
extern const zkEventDef EV_wqWeapon_PlayAnimWhenReady;

class wqWeapon : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqWeapon)

public:
    // The view model's material parameters the weapon sets and its glow copies.
    static constexpr int SHADER_PARM_COUNT = 8;
    // What the script reports of the weapon; other code only reads it.
    enum weaponStatus_t {
        WP_READY = 0,
        WP_OUTOFAMMO = 1,
        WP_RELOAD = 2,
        WP_HOLSTERED = 3,
        WP_RISING = 4,
        WP_ASIDE = 5,
        WP_PUTTINGASIDE = 6,
        WP_UPRIGHTING = 7,
        WP_LOWERING = 8,
    };
    // A state function may hand over to another this many times in one frame after the first run.
    static constexpr int MAX_STATE_REPEATS = 10;
    static constexpr int DEFAULT_ZOOM_FOV = 90;
    static constexpr float EYE_TRACE_LENGTH = 1024.0f;
    // What a shot's box meets, and the game's portals.
    static constexpr int EYE_TRACE_MASK = CONTENTS_MASK_SHOT_BOXES | CONTENTS_GAME_PORTAL;

    wqWeapon();
    ~wqWeapon() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- entity overrides ----
    bool GetMasterPosition(zkVec3& masterOrigin, zkMat3& masterAxis) const override;
    void GetDebugInfo(zkDict& info, int kind) override;
    void CreateGui(const char* key, zkUserInterface** slot) override;
    void Think() override;
    void SetModel(const char* modelName) override;
    void SetSkin(const zkDeclSkin* skin) override;
    void SetShaderParm(int index, float value) override;
    bool GetVisualOffset(zkVec3&, zkMat3&) override { return false; }
    bool WantsScriptObjectAtSpawn() const override { return false; }
    zkThread* RunScriptConstructor() override;
    void RunScriptDestructor() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool GetJointWorldTransformByName(const char* jointName, zkVec3& origin, zkMat3& axis) override;

    // ---- the weapon's own virtual operations, in their fixed order ----
    virtual void Clear();
    virtual void SetupWeapon(const char* declName);
    virtual void SetupWeaponForward(const char* declName) { SetupWeapon(declName); }
    // Only a game player is taken; anything else clears the owner.
    virtual void SetOwner(zkEntity* newOwner);
    virtual void EnterCinematic();
    virtual void ExitCinematic();
    // The clip travels as a signed field of this many bits (the minus marks it signed).
    virtual int GetClipBits() const { return -7; }
    virtual void UpdateHudAmmo();
    virtual void RaiseWeapon();
    virtual void LowerWeapon();
    virtual void Reload();
    virtual void HideWeapon();
    virtual void EndAttack();
    virtual bool IsReady() const;
    virtual bool IsReloading() const { return status == WP_RELOAD; }
    virtual bool IsHolstered() const { return status == WP_HOLSTERED; }
    virtual int GetAnimDoneTime() const { return animDoneTime; }
    virtual void UpdateScript(bool visible);
    virtual void ParseDef(const char* declName);
    virtual void SetScriptObject(const char* typeName);
    virtual wqPlayer* GetOwner() const;
    virtual void GetCrosshairInfo(bool& showCrosshair, bool& aimingAtTarget);
    virtual int GetHandedness() const { return handedness; }
    virtual void BeginAltAttack();
    virtual wqWeaponFireController* CreateFireController();
    virtual wqWeaponFireController* CreateAltFireController() { return CreateFireController(); }
    virtual void Event_FireAltProjectiles();
    virtual void Event_FireProjectiles();

    // ---- requests of the owner and the hands ----
    void BeginAttack();
    void EndAltAttack();
    void PutAside();
    void PutUpright();
    void PutAway();
    void PutUp();
    void ShowWeapon();
    bool IsAside() const { return status == WP_ASIDE; }
    bool IsRising() const { return status == WP_RISING; }
    bool IsLoweredOrLowering() const { return status == WP_HOLSTERED || status == WP_LOWERING; }
    bool IsAltMode() const { return ScriptFlag(WEAPON_ALTMODE); }
    int AmmoAvailable() const;
    int AltAmmoAvailable() const;
    int AmmoInClip() const;
    int GetAmmoType() const;
    int GetAltAmmoType() const;
    int GetZoomFov() const { return zoomFov; }
    void GetWeaponAngleOffsets(int& averages, float& scale, float& max) const;
    void GetWeaponOffsets(float& time, float& scale) const;
    void SetPushVelocity(const zkVec3& velocity) { pushVelocity = velocity; }
    void UpdateDeferredLaunches();
    void RunStateMachine();
    void SetState(const char* stateName, int blendFrames);

    // ---- presentation ----
    void GetJointHandles(const char* jointName, weaponJointHandle_t& handles);
    bool GetJointTransform(const weaponJointHandle_t& handles, zkVec3& origin, zkMat3& axis, bool preferWorld);
    void HideWorldModel();
    void ShowWorldModel();
    void UpdateEyeTrace();
    // True when the trace ended on a portal: an open portal is solid to aim traces, yet it is nothing to aim at.
    static bool EndsOnPortal(const traceResult_t& trace);
    void UpdateNozzleGlow();
    void SetupWorldModel(const zkDict& weaponDict);
    void ApplyMuzzleKick(zkVec3& origin, zkMat3& axis) const;
    bool HasDropItem() const;
    zkEntity* SpawnDropItem(const zkVec3& velocity, int activateDelay, int removeDelay, bool quiet);
    // The entity the owner's aim trace reached, null when it reached none.
    zkEntity* GetAimedEntity() const;

    // The world model: an entity of the class Spawn makes, or none. A handle
    // from a peer or a save that names any other entity (the weapon itself, a
    // player) is no world model: the weapon removes its world model.
    zkAnimatedEntity* GetWorldModel() const;
    wqWeaponFireController* GetFireController() const { return fireController; }
    wqWeaponFireController* GetAltFireController() const { return altFireController; }
    const traceResult_t& GetEyeTrace() const { return eyeTrace; }
    int GetStatus() const { return status; }
    const zkStr& GetState() const { return state; }
    const zkStr& GetIdealState() const { return idealState; }
    const zkDecl* GetWeaponDecl() const { return weaponDecl; }
    const zkDict* GetWeaponDict() const { return weaponDict; }
    zkThread* GetThread() const { return thread; }
    const zkStr& GetIcon() const { return icon; }
    int GetNozzleGlowHandle() const { return nozzleGlowHandle; }
    const renderLightParms_t& GetNozzleGlow() const { return nozzleGlow; }

    // The controllers keep the kick's end on the weapon so both share one kick.
    int muzzleKickEnd = 0;
    int zoomFov = DEFAULT_ZOOM_FOV;
    int weaponAngleOffsetAverages = 10;
    float weaponAngleOffsetScale = 0.0f;
    float weaponAngleOffsetMax = 0.0f;
    float weaponOffsetTime = 0.0f;
    float weaponOffsetScale = 0.0f;

protected:
    static bool IsWorldModel(const zkEntity* ent);
    // The flag's value; false while the script object is not bound.
    static bool ScriptFlag(const uint8_t* field) { return field != nullptr && *field != 0; }
    static void SetScriptFlag(uint8_t* field, bool value) {
        if (field != nullptr) {
            *field = value ? 1 : 0;
        }
    }
    void BindScriptFields();
    void ClearScriptFields();
    void ResetRenderEntity();
    void ResetSound();
    void ReadDeclKeys();
    void SetupClip();
    // A script event's controller call with its answer, 0 without the controller.
    void StartAnimation(int channel, const char* animName, bool cycle);
    void FireThrough(wqWeaponFireController* controller);
    // A save error when a controller just read is the other fire's or another weapon's.
    void RefuseSharedControllers(zkRestoreGame* savefile, const wqWeaponFireController* fire,
                                 const wqWeaponFireController* altFire) const;
    bool LooksThroughOwner() const;
    void UpdateWorldModelViews();
    void PlaceNozzleGlow();
    void FreeNozzleGlow();
    void SetStatus(int newStatus) { status = newStatus; }

    // ---- script events ----
    void Event_PlayAnimWhenReady(const char*) {}
    void Event_SpawnFxAlongBone(int words);
    void Event_EjectAltBrass();
    void Event_HasAmmo();
    void Event_HasAltAmmo();
    void Event_AddToAltClip(float amount);
    void Event_AltAmmoInClip();
    void Event_AltAmmoAvailable();
    void Event_AltClipSize();
    void Event_GetFireDelay();
    void Event_GetAltFireDelay();
    void Event_GetString(const char* key);
    void Event_GetAltString(const char* key);
    void Event_Raise() { RaiseWeapon(); }
    void Event_WeaponAside() { SetStatus(WP_ASIDE); }
    void Event_WeaponPuttingAside() { SetStatus(WP_PUTTINGASIDE); }
    void Event_WeaponUprighting() { SetStatus(WP_UPRIGHTING); }
    void Event_IsAnimPlaying(const char* animName);
    void Event_SetViewAnglesSensitivity(float value);
    void Event_HideWeapon() { HideWeapon(); }
    void Event_ShowWeapon() { ShowWeapon(); }
    void Event_WeaponState(const char* stateName, int blendFrames);
    void Event_WeaponReady();
    void Event_WeaponOutOfAmmo();
    void Event_WeaponReloading() { SetStatus(WP_RELOAD); }
    void Event_WeaponHolstered();
    void Event_WeaponRising();
    void Event_WeaponLowering();
    void Event_AddToClip(int amount);
    void Event_AmmoInClip();
    void Event_AmmoAvailable();
    void Event_ClipSize();
    void Event_PlayAnim(int channel, const char* animName);
    void Event_PlayCycle(int channel, const char* animName);
    void Event_AnimDone(int channel, int blendFrames);
    void Event_NextWeapon();
    void Event_Flashlight(int) {}
    void Event_EjectBrass();
    void Event_GetOwner();
    void Event_UseAmmo(int);
    void Event_UseAltAmmo(int);

    wqWeaponFireController* fireController = nullptr;
    wqWeaponFireController* altFireController = nullptr;
    traceResult_t eyeTrace{};
    zkVec3 visualOffset = vec3Zero;
    wqPhysics_StaticWeapon physicsObj;
    int handedness = 1;
    uint8_t* WEAPON_ALTATTACK = nullptr;
    uint8_t* WEAPON_ASIDEWEAPON = nullptr;
    uint8_t* WEAPON_ALTMODE = nullptr;
    uint8_t* WEAPON_ATTACK = nullptr;
    uint8_t* WEAPON_RELOAD = nullptr;
    uint8_t* WEAPON_RAISEWEAPON = nullptr;
    uint8_t* WEAPON_LOWERWEAPON = nullptr;
    float* nextAttack = nullptr;
    int status = WP_HOLSTERED;
    zkThread* thread = nullptr;
    zkStr state;
    zkStr idealState;
    int animBlendFrames = 0;
    int animDoneTime = 0;  // game ms
    int owner = 0;         // entity handles, 0 for none
    int worldModel = 0;
    zkVec3 pushVelocity = vec3Zero;
    const zkDecl* weaponDecl = nullptr;
    const zkDict* weaponDict = nullptr;
    zkStr icon;
    bool spareFlag = false;
    bool nozzleFx = false;
    weaponJointHandle_t nozzleJoint;
    renderLightParms_t nozzleGlow{};
    int nozzleGlowHandle = -1;
    zkVec3 nozzleGlowColor = vec3Zero;
    const zkMaterial* nozzleGlowMaterial = nullptr;
    float nozzleGlowRadius = 0.0f;
    zkVec3 nozzleGlowOffset = vec3Zero;
};

#endif
