#ifndef GAME_WEAPON_H
#define GAME_WEAPON_H

// The generic script-driven weapon: an animated view model carried by a
// player, with a third-person world model beside it. Its script object,
// run on a private thread the weapon executes itself, decides what the
// weapon does; the entity keeps the state the script reports, plays
// animations on both models, fires projectiles, brass and melee strikes,
// lights the muzzle flash and keeps the rounds in the clip. The static
// helpers (the ammunition-type table and the weapon precache) serve the
// players and inventories without a weapon.
//
// The game's own layer over this code is game/specific/weapons/Weapon.h.

#include "baselib/math/Angles.h"
#include "game/entity/AnimatedEntity.h"
#include "renderer/RenderWorldRecords.h"

class zkPlayer;
class zkThread;
class zkSoundShader;
class zkMaterial;
class zkDecl;

extern const zkEventDef EV_Weapon_Clear;
extern const zkEventDef EV_Weapon_EjectBrass;

class zkWeapon : public zkAnimatedEntity {
    ZK_CLASS_PROTOTYPE(zkWeapon)

public:
    // What the script reports of the weapon.
    enum weaponStatus_t {
        WP_READY = 0,
        WP_OUTOFAMMO = 1,
        WP_RELOAD = 2,
        WP_HOLSTERED = 3,
        WP_RISING = 4,
        WP_LOWERING = 8,
    };

    // Client events, numbered after the entity's own.
    static constexpr int EVENT_RELOAD = 6;
    static constexpr int EVENT_ENDRELOAD = 7;
    static constexpr int EVENT_CHANGESKIN = 8;

    zkWeapon();
    ~zkWeapon() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override {}
    void SetModel(const char* modelName) override;
    bool WantsScriptObjectAtSpawn() const override { return false; }
    zkThread* RunScriptConstructor() override;
    void RunScriptDestructor() override;
    void ClientPredictionThink() override { UpdateAnimation(); }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;

    // The clip travels as a signed field of this many bits (the minus marks it signed).
    virtual int GetClipBits() const { return -7; }
    virtual void RaiseWeapon();
    virtual void LowerWeapon();
    virtual void Reload();
    virtual void HideWeapon();
    virtual bool IsReady() const;
    virtual bool IsReloading() const { return status == WP_RELOAD; }
    virtual bool IsHolstered() const { return status == WP_HOLSTERED; }
    virtual int AmmoAvailable() const;
    virtual int AmmoInClip() const { return ammoClip; }
    virtual int ClipSize() const { return clipSize; }
    virtual int LowAmmo() const { return lowAmmo; }
    virtual int AmmoRequired() const { return ammoRequired; }

    // A joint's transform on the view model or on the world model; false
    // (with the view model's placement) when the joint cannot be found.
    bool GetGlobalJointTransform(bool viewModel, int jointHandle, zkVec3& origin, zkMat3& axis);
    void MuzzleFlashLight();
    void UpdateFlashPosition();
    void Clear();

    // The ammunition-type table is the entity definition "ammo_types": each
    // key names a type, its value is the type number 0-15. A missing table,
    // an unknown name or a number out of range stops the game; an empty name is 0.
    static int GetAmmoNumForName(const char* ammoName);
    // The first key of the table whose value is the number in decimal; null when none.
    static const char* GetAmmoNameForNum(int num);
    // Loads what the weapon definition will need: its brass's collision model and its GUI.
    static void CacheWeapon(const char* weaponName);

    // The carrying player; none once it has gone.
    zkPlayer* GetOwner() const;
    // The world model: an entity of the class Spawn makes, or none. A handle
    // from a peer or a save that names any other entity (the weapon itself, a
    // player) is no world model: the weapon deletes its world model.
    zkEntity* GetWorldModel() const;
    int GetStatus() const { return status; }
    bool IsFiring() const { return isFiring; }
    bool IsLightOn() const { return lightOn; }
    const zkDecl* GetWeaponDef() const { return weaponDef; }

protected:
    // The weapon definition's share: the definition itself, its melee
    // definition and copies of its projectile and brass definitions. A
    // missing definition stops the game ("weaponDef not found:  %s\n").
    void SetWeaponDef(const char* defName);
    // Binds the script fields the weapon writes; a missing one stops the game.
    void LinkScriptVariables();
    // The name a save writes for the definition: the weapon definition, else
    // the entity definition the weapon was spawned from.
    const char* SavedDefName() const;
    void SetOwner(zkPlayer* player);
    // The projectile made in advance; none once it has gone.
    zkEntity* PendingProjectile() const;

    // Script links: the fields of the script object the weapon writes.
    uint8_t* WEAPON_ATTACK = nullptr;
    uint8_t* WEAPON_RELOAD = nullptr;
    uint8_t* WEAPON_NETRELOAD = nullptr;
    uint8_t* WEAPON_NETENDRELOAD = nullptr;
    uint8_t* WEAPON_NETFIRING = nullptr;
    uint8_t* WEAPON_RAISEWEAPON = nullptr;
    uint8_t* WEAPON_LOWERWEAPON = nullptr;
    float* nextAttack = nullptr;

    int status = WP_HOLSTERED;
    zkThread* thread = nullptr;
    zkStr currentState;
    zkStr idealState;
    int animBlendFrames = 0;
    int animDoneTime = 0;
    bool scriptLinked = false;
    // The projectile made in advance and the owner are held by entity handle,
    // so that either may go before the weapon without leaving it a dangling pointer.
    int projectileEnt = 0;
    int owner = 0;
    int worldModel = 0;
    int lowerTime = 0;
    float lowerDistance = 0.0f;
    int lowerStartTime = 0;
    float lowerStart = 0.0f;
    float lowerEnd = 0.0f;
    float lowerOffset = 0.0f;
    bool lowered = false;
    bool disabled = false;
    int weaponLevel = 2;
    zkVec3 playerViewOrigin;
    zkMat3 playerViewAxis;
    zkVec3 viewWeaponOrigin;
    zkMat3 viewWeaponAxis;
    zkVec3 muzzleOrigin;
    zkMat3 muzzleAxis;
    zkVec3 pushVelocity;
    const zkDecl* weaponDef = nullptr;
    const zkDecl* meleeDef = nullptr;
    zkDict projectileDict;
    float meleeDistance = 0.0f;
    zkStr meleeDefName;
    zkDict brassDict;
    int brassDelay = 0;
    zkStr iconName;
    renderLightParms_t guiLight{};
    int guiLightHandle = -1;
    renderLightParms_t muzzleFlash{};
    int muzzleFlashHandle = -1;
    renderLightParms_t worldMuzzleFlash{};
    int worldMuzzleFlashHandle = -1;
    zkVec3 flashColor;
    int muzzleFlashEnd = 0;
    int flashTime = 0;
    bool lightOn = false;
    bool silentFire = false;
    bool allowDrop = true;
    bool lowerResetFlag = false;
    int kickEndTime = 0;
    int muzzleKickTime = 0;
    int muzzleKickMaxTime = 0;
    zkAngles muzzleKickAngles;
    zkVec3 muzzleKickOffset;
    int ammoType = 0;
    int ammoRequired = 0;
    int clipSize = 0;
    int ammoClip = 0;
    int lowAmmo = 0;
    bool powerAmmo = false;
    bool isFiring = false;
    int zoomFov = 0;
    int barrelJointView = -1;
    int flashJointView = -1;
    int ejectJointView = -1;
    int auxJointView1 = -1;
    int auxJointView2 = -1;
    int flashJointWorld = -1;
    int auxJointWorld1 = -1;
    int auxJointWorld2 = -1;
    const zkSoundShader* readySound = nullptr;
    const zkDecl* launchParticle = nullptr;
    int launchTime = 0;
    bool launchParticleFlag = false;
    const zkDecl* strikeParticle = nullptr;
    int strikeTime = 0;
    zkVec3 strikePos;
    zkMat3 strikeAxis;
    int nextStrikeTime = 0;
    bool nozzleFx = false;
    int nozzleFxFade = 0;
    int nozzleFxTime = 0;
    renderLightParms_t nozzleGlow{};
    int nozzleGlowHandle = -1;
    zkVec3 nozzleGlowColor;
    const zkMaterial* nozzleGlowShader = nullptr;
    float nozzleGlowRadius = 0.0f;
    int weaponAngleOffsetAverages = 0;
    float weaponAngleOffsetScale = 0.0f;
    float weaponAngleOffsetMax = 0.0f;
    float weaponOffsetTime = 0.0f;
    float weaponOffsetScale = 0.0f;

private:
    static bool IsWorldModel(const zkEntity* ent);
    void ClearScriptLinks();
    void FreeLights();
    void ResetRenderEntity();
    void ResetSound();
    // Writes the value into the script field when the weapon is linked and the field exists.
    void SetScriptFlag(uint8_t* field, bool value) const;
    void SetStatus(int newStatus);
    // Plays (or loops) the named animation on the view model and, when it has one of that name, the world model.
    void StartAnimation(int channel, const char* animName, bool cycle);
    void ApplySkin(const zkDeclSkin* skin);
    // The skin declaration of that index, none for -1 or an index past the skins.
    static const zkDeclSkin* SkinByIndex(int index);
    void SetFlashLightParm(int index, float value);
    // Fires the shots on a server or in single player; on a client predicts instant hits.
    void LaunchFromServer(int count, float spread, float fuseOffset, float launchPower, float damagePower);
    void PredictInstantHits(int count);
    // Whether the launch may go ahead, taking its ammunition; the damage power may shrink to the clip.
    bool TakeLaunchAmmo(float& damagePower);
    zkEntity* NextProjectile();
    zkVec3 SafeLaunchPoint(zkEntity* projectile) const;
    // The hit sound of a melee strike on the entity the trace reached, with its decal and strike record.
    const char* StrikeSound(zkEntity* ent, const traceResult_t& trace, const zkVec3& impulse);
    const zkDict* WeaponDefDict() const;
    // The weapon definition's value of the key, "" without a definition.
    const char* WeaponDefString(const char* key) const;
    // The dictionary the owner's fire feedback reads: the weapon definition, else the spawn arguments.
    const zkDict* FireDict() const;
    // In multiplayer a stealing weapon takes the struck player's weapon, unless both play on one team without team
    // damage.
    void StealFrom(zkEntity* ent);
    const zkDict* MeleeDefDict() const;
    // Whether the owner is there; a developer line naming the event when not.
    bool HasOwnerFor(const char* eventName) const;

    // Script events.
    void Event_Clear() { Clear(); }
    void Event_GetOwner();
    void Event_WeaponState(const char* stateName, int blendFrames);
    void Event_WeaponReady();
    void Event_WeaponOutOfAmmo();
    void Event_WeaponReloading();
    void Event_WeaponHolstered();
    void Event_WeaponRising();
    void Event_WeaponLowering();
    void Event_UseAmmo(int amount);
    void Event_AddToClip(int amount);
    void Event_AmmoInClip();
    void Event_AmmoAvailable();
    void Event_TotalAmmoCount();
    void Event_ClipSize();
    void Event_PlayAnim(int channel, const char* animName);
    void Event_PlayCycle(int channel, const char* animName);
    void Event_SetBlendFrames(int channel, int blendFrames);
    void Event_GetBlendFrames(int channel);
    void Event_AnimDone(int channel, int blendFrames);
    void Event_NextWeapon();
    void Event_SetSkin(int skinIndex);
    void Event_Flashlight(int enable);
    void Event_GetLightParm(int index);
    void Event_SetLightParm(int index, float value);
    void Event_SetLightParms(float parm0, float parm1, float parm2, float parm3);
    void Event_LaunchProjectiles(int count, float spread, float fuseOffset, float launchPower, float damagePower);
    void Event_CreateProjectile();
    void Event_EjectBrass();
    void Event_Melee();
    void Event_GetWorldModel();
    void Event_AllowDrop(int allow);
    void Event_AutoReload();
    void Event_NetReload();
    void Event_IsInvisible();
    void Event_NetEndReload();
};

#endif
