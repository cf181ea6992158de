#ifndef GAME_SPECIFIC_PLAYER_PLAYER_H
#define GAME_SPECIFIC_PLAYER_PLAYER_H

// The player entity the game spawns for each client. It keeps the base
// player's input, inventory, weapon, HUD, view and network machinery and adds
// the game's own: a view in a gravity frame of its own, spirit walk and the
// death walk, possession, a hand-held lighter, scripted weapon locks,
// cinematics and dialogs, graded fall damage and the game's weapon cycling.
//
// Some members and operations go by two names in the game's design notes;
// this class uses the second of each pair, keeping the first's place in the
// list of virtual operations:
//   guiLockEntity / guiLockConsole        spiritWalkBlockedUntil / spiritLockoutEndTime
//   lastAttackerExpire / attackerCreditEndTime
//   lighterHandle / lighterLight          lighterLight (parameters) / lighterLightParams
//   viewInterpolator / cameraInterpolator spiritWalkSound... / spiritSounds, deathWalkSounds, wallWalkSounds
//   WasWallWalking / GetSpecialStateByte  GetWorldViewAngles / GetViewAngles
//   IsInViewCone / IsPositionNearEye
//   ApplyBobUpOffset / ApplyViewShake     FilterLockedInput / RouteInputToGuiLock
//   UpdateOrientationFromPhysics / ReturnToSavedPlacement
//
// The base code this layer refines is game/player/Player.h.

#include "game/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/physics/motion/Interpolate.h"
#include "game/specific/world/SoundEntity.h"
#include "game/specific/player/CameraInterpolator.h"
#include "game/specific/player/WeaponHandState.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/material/ContentsFlags.h"

class zkClipModel;
class wqBindController;
class wqSpiritProxy;
class wqDeathWalkProxy;
class wqWeaponZoomable;
class wqWeaponSpiritBow;

extern const zkEventDef EV_Player_PlayWeaponAnim;
extern const zkEventDef EV_Player_RechargeHealth;
extern const zkEventDef EV_Player_RechargeRifleAmmo;
extern const zkEventDef EV_Player_Cinematic;
extern const zkEventDef EV_Player_DialogStart;
extern const zkEventDef EV_Player_DialogStop;
extern const zkEventDef EV_Player_RidoTunnelMode;
extern const zkEventDef EV_Player_DrainSpiritPower;
extern const zkEventDef EV_Player_SpawnDeathWraith;
extern const zkEventDef EV_Player_PrepareToResurrect;
extern const zkEventDef EV_Player_ResurrectScreenFade;
extern const zkEventDef EV_Player_Resurrect;
extern const zkEventDef EV_Player_EnterDeathWorld;
extern const zkEventDef EV_Player_PrepareForDeathWorld;
extern const zkEventDef EV_Player_AdjustSpiritPowerDeathWalk;
extern const zkEventDef EV_Player_ShouldRemainAlignedToAxial;
extern const zkEventDef EV_Player_OrientToGravity;
extern const zkEventDef EV_Player_SetOverlayMaterial;
extern const zkEventDef EV_Player_SetOverlayTime;
extern const zkEventDef EV_Player_SetOverlayColor;
extern const zkEventDef EV_Player_DDAHeartBeat;
extern const zkEventDef EV_Player_StartHudTranslation;
extern const zkEventDef EV_Player_Unfreeze;
extern const zkEventDef EV_Player_GetSpiritPower;
extern const zkEventDef EV_Player_SetSpiritPower;
extern const zkEventDef EV_Player_OnGround;
extern const zkEventDef EV_Player_LockWeapon;
extern const zkEventDef EV_Player_UnlockWeapon;
extern const zkEventDef EV_Player_SetPrivateCameraView;
extern const zkEventDef EV_Player_SetCinematicFOV;
extern const zkEventDef EV_Player_StopSpiritWalk;
extern const zkEventDef EV_Player_DamagePlayer;
extern const zkEventDef EV_Player_GetSpiritProxy;
extern const zkEventDef EV_Player_IsSpiritWalking;
extern const zkEventDef EV_Player_IsDeathWalking;
extern const zkEventDef EV_Player_GetDDAValue;
extern const zkEventDef EV_Player_AllowLighter;
extern const zkEventDef EV_Player_DisableSpirit;
extern const zkEventDef EV_Player_EnableSpirit;
extern const zkEventDef EV_Player_UpdateDDA;
extern const zkEventDef EV_Player_AllowDamage;
extern const zkEventDef EV_Player_IgnoreDamage;
extern const zkEventDef EV_Player_RespawnCleanup;
extern const zkEventDef EV_Player_ReturnToWeapon;
extern const zkEventDef EV_Player_CanAnimateTorso;
extern const zkEventDef EV_Player_BindUnfroze;
extern const zkEventDef EV_Player_MPCorpseRemove;
extern const zkEventDef EV_Player_ProxyOrientToGravity;
extern const zkEventDef EV_Player_SpawnEffect;

class wqPlayer : public zkPlayer {
    ZK_CLASS_PROTOTYPE(wqPlayer)

public:
    // Fire information of one weapon number: what its fire uses and holds.
    struct fireInfo_t {
        int ammoType = 0;
        int lowAmmo = 0;
        int maxAmmo = 0;
        int ammoRequired = 0;
    };
    // The tables hold weapon numbers 0..14; weapon 15 has no row.
    static constexpr int FIRE_INFO_SLOTS = 15;
    // The low-health heartbeat loops here, past the entity channels.
    static constexpr int SOUND_CHANNEL_LOW_HEALTH = 8;
    // The lighter's key; a piloted vehicle takes it for its headlight.
    static constexpr int IMPULSE_LIGHTER = 16;
    // The key that leaves the body or comes back to it.
    static constexpr int IMPULSE_SPIRIT_WALK = 54;
    // The spirit-walk and death-walk sound pairs (start sound, then its loop) share the body channels.
    static constexpr int SOUND_CHANNEL_SPIRIT = SOUND_CHANNEL_BODY;
    static constexpr int SOUND_CHANNEL_SPIRIT_LOOP = SOUND_CHANNEL_BODY2;
    // The wall-walk start sound and its loop.
    static constexpr int SOUND_CHANNEL_WALLWALK = 12;
    static constexpr int SOUND_CHANNEL_WALLWALK_LOOP = 13;
    // Out of the body the player passes force fields but stands on spirit bridges.
    static constexpr int CLIP_MASK_OUT_OF_BODY =
        CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_BODY | CONTENTS_SPIRITBRIDGE;
    static constexpr int NO_LIGHT = -1;
    // The shader parameter set while the player walks as a spirit; the lighter's light copies it.
    static constexpr int SPIRIT_SHADER_PARM = 4;
    // The definition's key of the skin the player's body wears while he walks as a spirit.
    static constexpr const char* SPIRIT_SKIN_KEY = "skin_Spiritwalk";
    // A confirmed hit shades the victim by its health in one shader parm and starts its flash time in another.
    static constexpr int HIT_SHADE_PARM = 3;
    static constexpr int HIT_TIME_PARM = 5;
    // The shade a confirmed hit marks: none above full health, darker the less the victim has left.
    static constexpr float HitShade(int health) {
        return health > 100 ? 0.0f : health > 75 ? 0.25f : health > 25 ? 0.5f : 0.75f;
    }
    // A player who died in a network game sheds the effects bound to it this long after (the respawn clean-up).
    static constexpr int RESPAWN_CLEANUP_MS = 32;
    // The window after a final death in a network game: respawn no sooner than the first, at the latest the second.
    static constexpr int MP_RESPAWN_MIN_MS = 500;
    static constexpr int MP_RESPAWN_MAX_MS = 10500;
    // The player's own entity events to its clients, numbered on from zkPlayer's.
    static constexpr int EVENT_HIT_CONFIRM = 12;
    static constexpr int EVENT_PORTAL_PASSED = 13;
    static constexpr int EVENT_ACTOR_NOTICE = 14;
    // Movement types of the player physics.
    static constexpr int MOVE_NORMAL = 0;
    static constexpr int MOVE_DEAD = 1;
    static constexpr int MOVE_SPECTATOR = 2;
    static constexpr int MOVE_FROZEN = 3;
    static constexpr int MOVE_NOCLIP = 4;

    wqPlayer();
    ~wqPlayer() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- replaced operations of the entity, the actor and the base player ----
    void GetDebugInfo(zkDict& info, int kind) override;
    // The hawk left behind snaps home. A client starts its view's smoothing afresh; the server names the
    // portal to every client, which does the same with a live one.
    void ReleaseTrackingReferences(zkEntity* portal) override;
    int GetMaxHealth() const override { return inventory.maxHealth; }
    void GetAimPosition(zkVec3& out) override { out = GetEyePosition(); }
    // The drawn model hangs from the view's smoothed place in the gravity frame.
    void ComputeRenderTransform(zkVec3& origin, zkMat3& axis) override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;
    // The eye is the first-person view's: its smoothed place raised along its up by its smoothed eye height,
    // so aim and sight start where the player sees from. The height last set (the wanted one) stays the actor's.
    float GetEyeHeight() const override { return cameraInterpolator.GetCurrentEyeHeight(); }
    zkVec3 GetEyeOffset() const override { return cameraInterpolator.GetEyeOffset(); }
    zkVec3 GetEyePosition() const override { return cameraInterpolator.GetEyePosition(); }
    void ResetGravity() override;
    void Think() override;
    void PresentRenderEntity() override;
    void Show() override;
    void ProjectOverlay(const zkVec3& origin, const zkVec3& dir, float size, const char* material) override;
    bool UpdateJointControllers() override;
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) override;
    void ClientPredictionThink() override;
    bool ServerReceiveEvent(int event, int time, zkBitMsg& msg) override;
    // Hit confirmations, portal crossings and the actor notice; the rest is the base player's.
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;
    // Every player's state in each snapshot, then its lag and chat bits for the icons.
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    // The owner's share: the base player's, then the view, the scope and zoom, and the sensitivity.
    void WritePlayerStateToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadPlayerStateFromSnapshot(zkBitMsgDelta& msg) override;
    void UpdateFromPhysics(bool moveBack) override;
    void SetEyeHeight(float height) override;
    // The box keeps upright under a rotating pusher while the physics says so.
    bool ActorQuery157() const override { return ShouldRemainAlignedToAxial(); }
    bool GiveStat(const char* statName, const char* value) override;
    void SpawnPossessedVersion() override;
    void ActorHook161() override { ClearPossession(); }
    bool CanBePossessed() const override;
    void Footstep() override;
    void EnterVehicle(zkEntity* newVehicle) override;
    void ExitVehicle(zkEntity* oldVehicle) override;
    void ActorHook171(userCommand_t& cmd, zkAngles& angles) override;
    void ActorHook173() override;
    void ActorHook174() override;
    void PlayPainSound() override;
    void Init() override;
    void LinkScriptVariables() override;
    void InitExtraState() override;
    void SpawnToPoint(const zkVec3& origin, const zkAngles& angles) override;
    void RestorePersistentInfo() override;
    void PerformImpulse(int impulse) override;
    bool IsDead() const override { return health <= 0 && !deathWalking; }
    void UpdateViewAngles() override;
    // The bob from the physics' velocity less what pushers gave it since its last evaluation.
    void UpdateViewBob() override;
    // Also places the local view, so the next command keeps the angles in the player's gravity frame.
    void SetViewAngles(const zkAngles& angles) override;
    void UpdateHudAttackIndicators(zkUserInterface* hudGui) override;
    void UpdateHudWeapon(bool flash) override;
    void UpdateHudStats(zkUserInterface* hudGui) override;
    void UpdateHudAmmo(zkUserInterface* hudGui) override;
    void UpdateHudLocation() override;
    // Writes the inventory's pickup notices into the HUD's item slots.
    void UpdateInventoryNotices() override;
    void GetEyeTransform(zkVec3& origin, zkMat3& axis) const override;
    void GetOriginViewAxis(zkVec3& origin, zkMat3& axis) const override;
    zkVec3 AdjustVector(const zkVec3& vector, float scale) const override {
        return AdjustVectorScaled(vector, scale);
    }
    void OffsetThirdPersonView(float angle, float range, float height, bool clip) override;
    float CalcPlayerFov(bool honorZoom) override;
    void UpdateLegsAndAim() override;
    // Out of body the view is the spirit view: the renderer swaps what only spirits see.
    void CalculateRenderView() override;
    void Move() override;

    // ---- the game's own virtual operations, in their fixed order ----
    // Teleports into a new gravity frame: axis is the physics axis, forward the body's facing and angles
    // the new local view; every camera blend ends. A source catches what the arrival overlaps.
    virtual void TeleportFromEntity(const zkVec3& origin, const zkMat3& axis, const zkVec3& forward,
                                    const zkAngles& angles, zkEntity* source);
    virtual void TeleportWithAxis(const zkVec3& origin, const zkMat3& axis, const zkVec3& forward,
                                  const zkAngles& angles);
    virtual void TeleportKeepView(const zkVec3& origin, const zkMat3& axis);
    // The local view angles for the command (mouse-look, centring, pitch and bound limits); updates the
    // delta angles and the logged view. With mouse-look the converted command angles go to commandAngles.
    virtual zkAngles CalcViewAngles(const userCommand_t& cmd, zkAngles& commandAngles);
    // While piloting the vehicle draws its own HUD through the pilot interface.
    virtual void DrawVehicleHud(zkUserInterface* hudGui) { vehicleInterfaceLocal.DrawHud(hudGui); }
    virtual int HasAmmo(int ammoType, int amount) { return inventory.HasAmmo(ammoType, amount); }
    virtual bool UseAmmo(int ammoType, int amount) { return inventory.UseAmmo(ammoType, amount); }
    // The wall-walk flag Move kept from the previous frame.
    virtual bool GetSpecialStateByte() const { return wasWallWalking; }
    virtual float GetStepSize() const;
    // The first weapon number 1..15 whose "def_weapon%d" is the name, ignoring case; 0 when none is.
    virtual int GetWeaponNumForDef(const char* defName) const;
    // The "def_weapon%d" value ("" when missing) for 1..15; null for other numbers.
    virtual const char* GetWeaponDefName(int weaponNum) const;
    virtual void SetLocalViewAngles(const zkAngles& angles) { localViewAngles = angles; }
    virtual void SetLocalViewAxis(const zkMat3& axis) { localViewAxis = axis; }
    virtual const zkAngles& GetLocalViewAngles() const { return localViewAngles; }
    virtual const zkMat3& GetLocalViewAxis() const { return localViewAxis; }
    virtual const zkAngles& GetViewAngles() const { return viewAngles; }
    // Starts turning the view to the frame; the frame already aimed at starts nothing.
    virtual void SetOrientation(const zkMat3& axis);
    virtual zkMat3 GetOrientation() const { return cameraInterpolator.GetCurrentAxis(); }
    virtual zkMat3 GetPhysicsOrientation() const { return cameraInterpolator.GetTargetAxis(); }
    virtual zkVec3 GetOrientationVector() const { return cameraInterpolator.GetCurrentUp(); }
    // Whether the position lies within the actor's field of view around the view direction.
    virtual bool IsPositionNearEye(const zkVec3& position) const;
    // As IsPositionNearEye with the heights of the direction and the view forward left out.
    virtual bool IsInViewConeFlat(const zkVec3& position) const;
    virtual zkAngles OrientAngles(const zkAngles& angles) const;
    virtual zkMat3 OrientAxis(const zkMat3& axis) const { return axis * GetOrientation(); }
    // The point carried from the view's gravity frame into the world, from the view position.
    virtual zkVec3 OrientPoint(const zkVec3& point) const;
    // The same in the frame and at the position the physics already has.
    virtual zkVec3 OrientPhysicsPoint(const zkVec3& point) const;
    virtual void ForceCrouch() { physicsObj.ForceCrouch(); }
    virtual bool IsWeaponChangePending() const { return currentWeapon != idealWeapon; }
    // The vector lowered by the bob height, which fades out over 3 s once the player stops.
    virtual zkVec3 ApplyViewShake(const zkVec3& vector);
    // A player going spectator leaves nothing behind: its spirit walk ends (the body goes back)
    // and its hands are taken away at once.
    void ReleaseForSpectating();
    virtual bool IsSpiritOrDeathWalking() const { return spiritWalking || deathWalking; }
    virtual bool IsSpiritWalking() const { return spiritWalking && !deathWalking; }
    virtual bool IsDeathWalking() const { return deathWalking; }
    // The mode out of ordinary play that spirit walking and possession do not cover: the death walk.
    bool IsSpecialModeActive() const { return deathWalking; }
    virtual bool IsPossessed() const { return possessed; }
    virtual bool IsHandUsable() const;
    // A console holding the player takes its commands (alternate attack lets go); while locked or in a
    // cinematic the command keeps only its view angles and harmless buttons.
    virtual void RouteInputToGuiLock(userCommand_t& cmd);
    // The cursor GUI's crosshair keys.
    virtual void UpdateCrosshair();
    // Takes the entity as the held weapon; its number (by class name) becomes current and ideal.
    virtual void SetHeldEntity(zkEntity* held);
    // Spawns the weapon of that number at once and makes it current and ideal; the definition is unused.
    virtual void ForceWeapon(int weaponNum, const zkDict* def);
    // Puts the player back where it entered the death world: place, view, orientation and a forced crouch.
    virtual void ReturnToSavedPlacement();
    virtual void FireWeaponSecondary();
    // Spirit power: the count of the ammunition "ammo_spiritpower".
    virtual void Event_GetSpiritPower();
    virtual void Event_SetSpiritPower(float amount);

    // Marks a confirmed hit on this player: the shade of his health and the start of its flash.
    void ShowHitMark();
    // ---- spawn and respawn ----
    void BuildFireInfo();
    void ParseMapWeaponRestrictions();
    // The view kick's spring and damping from the definition's "kickSpring" and "kickDamping" (0 when missing).
    void ReadViewKick();
    void RemoveCompanions();
    // Posts the removal of the hand, hawk, spirit body and possessed body this player owns.
    void RemoveCompanionEntities();
    void GiveHawk();
    void PlayHawkAttackComment();
    void SetSpiritPower(int amount);
    int GetSpiritPower() const;
    int SpiritPowerAmmoType() const;
    // The inventory's limit of spirit power.
    int MaxSpiritPower() const;
    // Whether the weapon number may be selected under `unlockedWeapons`.
    bool WeaponUnlocked(int weaponNum) const;
    // The weapon's fire-information row; null for numbers without one (15 and beyond).
    const fireInfo_t* FireInfoFor(int weaponNum, bool alternate) const;
    void SetViewSensitivity(float value);
    void SetOverlayGui(const char* guiName);

    // ---- weapon selection, the weapon update and weapon handling ----
    void NextWeapon() override;
    void PrevWeapon() override;
    void SelectWeapon(int weaponNum, bool force) override;
    void SelectBestWeapon() override;
    void UpdateWeapon() override;
    void FireWeapon() override;
    // The weapon part of the frame: selection, the two-step switch, reload and fire buttons.
    void UpdateWeaponAndFocus();
    // Spawns the definition at the eye, owned by and bound to the player, and sets it up; null when it fails.
    wqWeapon* CreateWeaponEntity(const char* defName);
    void StopFiringAndZoomOut();
    wqWeaponZoomable* ZoomStepWeapon() const;
    // -1 locks every weapon; numbers outside 1..15 are game errors.
    void LockWeapon(int weaponNum);
    // -1 unlocks every weapon; a newly unlocked weapon becomes the ideal one.
    void UnlockWeapon(int weaponNum);
    void QuickCrawlerThrow();
    zkStr weaponDefName;          // the current weapon's definition without "weaponobj_"
    bool weaponCatchup = false;   // a client catching up with the server's weapon

    // ---- the lighter ----
    bool IsLighterOn() const { return lighterLight != NO_LIGHT; }
    void LighterOn();
    void LighterOff();
    // Turns the lighter on or off when the player may hold it.
    void ToggleLighter();
    // The lighter's light origin for the current time.
    zkVec3 LighterOrigin() const;
    // A vector spawn key, zero when missing.
    zkVec3 SpawnVector(const char* key) const;

    // ---- small operations others call ----
    bool IsWallWalking() const { return physicsObj.IsWallWalking(); }
    bool ShouldRemainAlignedToAxial() const { return physicsObj.GetAuxFlag(); }
    void UnlockWeaponAfterGrab();
    // The inventory's requirement bits (ability bits).
    int RequirementFlags() const;
    void Unpossess() { ActorHook161(); }
    void StartDialogMode() { dialogActive = true; }
    // The dialog flags, the sound world's dialog mode and, on request, the weapons put away.
    void DialogStart(bool dialog, bool soundMode, bool lockWeapons);
    // Shows, hides and moves the HUD's progress bar over 500 ms; events only for what changed.
    void SetHudProgressState(bool shown, float value, int state);
    // Keeps the weapons to give back and leaves the player without one.
    void PutWeaponsAway(int weaponToRestore);
    void DrawHUD(zkUserInterface* hudGui) override;
    // "guilockplayer" hands the player's input to the console whose GUI sent it.
    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;
    // A player locked to the console gets its input back (the console's own release is not told).
    void ReleaseGuiLock(const zkEntity* console);
    void EndDialogMode() { dialogActive = false; }
    void PrintHandInfo() const;
    // Leaves the vehicle the player pilots.
    void EjectVehicle();

    // ---- focus GUIs and the GUI hand ----
    // Focuses the GUI under the crosshair within hover reach; run every frame by Think.
    void ScanGuiFocus();
    // The click part of the weapon update; true when it took this frame's weapon update.
    bool UpdateFocusClick();
    void UpdateFocusGui() override;
    void PassInventoryToGui(zkEntity* ent, zkUserInterface* gui);
    // The looking direction the focus scans follow.
    zkVec3 FocusForward() const;
    bool IsPiloting() const { return InVehicle(); }

    // ---- portals: set while a portal watches the player for a crossing (read by the weapon code) ----
    bool nearPortal = false;

    // ---- members (constructor defaults) ----
    int spiritProxy = 0;                 // entity handles, 0 for none
    int hawk = 0;
    int guiLockConsole = 0;
    int lastAttacker = 0;
    int attackerCreditEndTime = 0;
    float deathWalkFlash = 0.0f;
    int deathWalkStartTime = 0;
    int deathWalkPower = 0;
    bool enteringDeathWalk = false;
    bool inCinematic = false;
    bool cinematicLocksWeapons = false;
    bool possessed = false;
    bool spiritWalking = false;
    bool deathWalking = false;
    bool finalDeath = false;
    float deathWalkFov = 0.0f;
    int savedWeapon = 0;
    int savedUnlockedWeapons = 0;
    int weaponBeforeSpirit = 0;
    int lastDamageTime = 0;
    wqPlayerVehicleInterface vehicleInterfaceLocal;
    int deathLookAtEntity = 0;
    zkStr deathLookAtBone;
    zkStr deathCameraBone;
    wqCameraInterpolator cameraInterpolator;
    renderLightParms_t lighterLightParams = {};
    int lighterLight = NO_LIGHT;
    float lighterTemperature = 0.0f;
    wqSoundLeadInController spiritSounds;
    wqSoundLeadInController deathWalkSounds;
    wqSoundLeadInController wallWalkSounds;
    bool progressBarShown = false;
    float progressBarValue = 0.0f;
    int progressBarState = 0;
    zkInterpolate<float> progressBarInterp;
    float kickSpring = 0.0f;
    float kickDamping = 0.0f;
    float bobUp = 0.0f;
    int bobUpTime = 0;
    float fatalFallSpeed = 0.0f;
    float softFallSpeed = 0.0f;
    float jumpFallSpeed = 0.0f;
    int ddaEnemyCount = 0;
    float ddaProbability = 1.0f;
    int ddaSampleCount = 0;
    float ddaSampleSum = 0.0f;
    uint8_t predictedButtons = 0;
    uint8_t* scriptAside = nullptr;
    zkUserInterface* fullscreenGui = nullptr;
    // The third-person camera's box.
    zkBounds cameraClipBox = zkBounds(zkVec3(-4.0f, -8.0f, -8.0f), zkVec3(8.0f, 8.0f, 8.0f));
    int spiritDrainInterval = 150;
    int ddaHeartbeatInterval = 1000;
    int lastSpiritToggleTime = 0;
    bool deathWalkSucceeded = false;
    bool frozen = false;
    int unlockedWeapons = -1;            // bit n-1 set: weapon n may be selected
    int spiritLockoutEndTime = 0;
    zkInterpolateAccelDecelSine<float> cinematicFov;
    bool spiritEnabled = true;
    bool tunnelMode = false;
    zkAngles localViewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkMat3 localViewAxis = mat3Identity;
    int hand = 0;
    int nextHand = 0;
    int possessedBody = 0;
    // Focus GUIs: the hover focus holds until this game time.
    int focusExpireTime = 0;

    fireInfo_t fireInfo[FIRE_INFO_SLOTS];
    fireInfo_t altFireInfo[FIRE_INFO_SLOTS];
    bool hawkActive = false;
    int nextHawkCommentTime = 0;
    zkVec3 spawnEyePosition = vec3Zero;
    int lastResurrectTime = 0;
    int lastRechargeBlockTime = 0;
    int firstHalfCounter = 0;
    float viewSensitivity = 1.0f;
    zkUserInterface* overlayGui = nullptr;
    bool weaponsLocked = false;
    bool leftVehicleOnClient = false;  // the next snapshot's view angles move the logged view along
    bool respawning = false;
    // Set once the spawn steps have run (or a save restored the player): only then may a respawn think.
    bool spawnStepsDone = false;
    // What pushers gave the body before this tic's movement; the movement's evaluation clears the physics' copy.
    zkVec3 movePushVelocity = vec3Zero;
    float viewShakeAmount = 0.0f;
    int viewShakeTime = 0;
    // A rifle's scope is up: the renderer draws the scope view, and the owner's client is told.
    bool scopeView = false;

    // The pulse console commands set the first two, which nothing reads yet; the
    // wall-walk physics reads stateBits.
    bool healthGiven = false;            // the HUD's one-shot health pulse
    bool spiritPowerGiven = false;       // the HUD's one-shot spirit-power pulse
    int stateBits = 1;                   // bit 0: the physics may look for wall-walk ground

    // ---- the gravity-frame view ----
    // Local angles become the view: world angles through the interpolator, the body axis yaw only.
    void ApplyLocalViewAngles(const zkAngles& angles);
    // Moves every logged view angle by the change from the current local angles.
    void ShiftLoggedViewAngles(const zkAngles& newLocalAngles);
    // The placement every teleport shares; the ground is looked for again unless restoring.
    void ApplyTeleport(const zkVec3& origin, const zkMat3& axis, const zkVec3& forward, const zkAngles& angles,
                       bool evaluateGround);
    void RestorePlacement(const zkVec3& origin, const zkMat3& physicsAxis, const zkMat3& savedViewAxis,
                          const zkAngles& angles);
    // Where the player sits, its gravity frame and view turned to the vehicle's axis.
    void PlaceAlongVehicle(const zkMat3& vehicleAxis);
    // The renderer's vehicle view, switched for this machine's own player only.
    void SetLocalShuttleView(bool on) const;
    // The landing dip added along the view's up.
    zkVec3 AdjustVectorScaled(const zkVec3& vector, float scale) const;
    zkAngles KickAngles() const;
    bool IsZoomedWeapon() const;
    bool IsFollowedByLocalSpectator() const;
    // Whether this is this machine's own player (never on a dedicated server, one of many on a listen server).
    bool IsLocalPlayer() const;
    // Whether this machine shows the world through this player: its own player, or one its spectator follows.
    bool IsSeenFromLocalView() const;
    zkVec3 GetEyeOffsetVector() const { return cameraInterpolator.GetEyeOffset(); }
    bool cinematicViewLock = false;      // a cinematic keeps the view where it is
    static constexpr float FULL_BOUND_YAW_LIMIT = 180.0f;
    bool boundViewLimited = false;       // a bind controller limits the yaw around its forward
    float boundYawLimit = FULL_BOUND_YAW_LIMIT;
    float boundPitchLimit = 0.0f;
    int firstSnapshotFrame = 0;          // remote players' angles are smoothed from this frame on

    // ---- HUD state ----
    // Someone who hurt the player lately, shown as a direction on the HUD.
    struct attackerSlot_t {
        int handle = 0;                  // entity handle; 0 for none
        int time = 0;                    // game ms of the last hit
        bool shown = false;              // its indicator event has fired
    };
    static constexpr int ATTACKER_SLOTS = 3;
    // The slot already holding the attacker is refreshed; else a free one, else the oldest hit's.
    void RecordAttacker(zkEntity* actor);
    // The piloted vehicle's HUD; none on foot or when the vehicle has none.
    zkUserInterface* PilotHud() const;
    // The HUD over the view: the vehicle's while piloting one that has a HUD, else the player's own.
    zkUserInterface* ShownHud() const;
    // The piloted vehicle's HUD (or none) while flying, else the player's own.
    zkUserInterface* AttackIndicatorHud() const;
    // The name of the location around the eye, or the language's "no location" text.
    const char* GetLocationName();
    // The same for any point: the name of the location holding it, or the "no location" text.
    static const char* LocationNameAt(const zkVec3& point);
    int AmmoCount(int ammoType) const;
    // Puts the ammunition keys' cycle, which every player shares, back to its start.
    static void ResetHudAmmoCycle();
    attackerSlot_t attackerSlots[ATTACKER_SLOTS];
    bool lowHealthSoundOn = false;
    int aimClientNum = -1;               // the client the player aims at in multiplayer; -1 for none
    zkClipModel* cameraClipModel = nullptr;  // owned; the third-person camera's box
    // ---- spirit walk, possession and the death walk (PlayerSpirit.cpp, PlayerDeathWalk.cpp) ----
    // Where the body was left: the place a death walk returns to.
    struct placement_t {
        zkVec3 origin = vec3Zero;
        zkMat3 axis = mat3Identity;
        zkMat3 viewAxis = mat3Identity;
        zkAngles viewAngles = zkAngles(0.0f, 0.0f, 0.0f);
        zkMat3 orientation = mat3Identity;
        bool crouched = false;
    };
    bool ShouldTouchTrigger(zkEntity* trigger) const override;
    void BlockedByMover(zkEntity* mover) override;
    void StartSpiritWalk(bool possessedProxy, bool force);
    void StopSpiritWalk();
    // Brings a spirit or death walker back to its body; a possessed player keeps its walk, since ending it kills.
    void StopWalkUnlessPossessed();
    // The spirit-walk key: starts or stops the walk, or leaves a death walk early in developer mode.
    void ToggleSpiritWalk();
    void SpawnSpiritProxy(const char* defName, const zkVec3& origin, const zkMat3& axis, const zkMat3& viewAxis,
                          const zkAngles& angles, const zkMat3& orientation);
    void ReturnFromSpirit();
    void DisableSpiritWalkFor(float seconds);
    void DisableSpirit();
    void ClearPossession();
    void EndPossession();
    void EquipSpiritWeapon();
    void RestoreWeaponAfterSpirit();
    bool IsSpiritImmune(const char* damageDefName) const;
    // The out-of-body share of a hit, run first by Damage while spirit or
    // death walking; true when the hit ends there and health is not touched.
    bool SpiritDamage(zkEntity* attacker, const char* damageDefName, float damageScale);
    // The death world's own damage rules, run by Damage after SpiritDamage; true when the hit ends there.
    bool DeathWalkDamage(const char* damageDefName, float damageScale);
    placement_t FindResurrectionPoint(const placement_t& current) const;
    void DeathWalk(const placement_t& placement);
    void DeathWalkWraithDamage(zkEntity* wraith, const char* damageDefName);
    void ReceiveDeathWalkEnergy(bool healthEnergy);
    void RequestDeathWraith();
    wqDeathWalkProxy* FindDeathWalkProxy() const;
    void ResurrectFromDeathWalk();
    void EndScreenOverlay();
    int CountDeathWraiths() const;
    // Every timed step of the death walk still waiting: the white-outs, the entry, the wraiths and the power.
    void CancelDeathWalkEvents();
    wqWeaponHandState weaponHandState;
    placement_t deathPlacement;

    // ---- landing, damage and death (PlayerDamage.cpp) ----
    void CrashLand(const zkVec3& oldOrigin, const zkVec3& oldVelocity) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    // Suicide; without damage it is the base player's move to spectating.
    void Kill(bool delayRespawn, bool noDamage) override;
    // Cocooned: no movement and the weapon down; seconds above 0 end it by themselves.
    void Freeze(float seconds);
    void Unfreeze();
    void SpawnDrops();
    // The player a death credits: the attacker when it is a player, else a player's recent hit.
    zkPlayer* KillCredit(zkEntity* attacker) const;
    // The landing speed along gravity (all of it when bound), less the ground's own speed, slowed by water.
    float LandingImpactSpeed(const zkVec3& oldVelocity) const;
    // Saves before the row order was fixed: the same members, read in their old order.
    void RestoreOldRowOrder(zkRestoreGame* savefile, float (&fov)[6], bool& lighterWasOn);
    // The run of rows both orders share, from the walk sounds to the view shake.
    void SaveSoundsToViewShake(zkSaveGame* savefile) const;
    void RestoreSoundsToViewShake(zkRestoreGame* savefile);
    // The other run both orders share, from the scope view to the tunnel mode.
    void SaveScopeToTunnel(zkSaveGame* savefile) const;
    void RestoreScopeToTunnel(zkRestoreGame* savefile);
    // The death walk's way back, kept after every other row.
    void SaveDeathPlacement(zkSaveGame* savefile) const;
    void RestoreDeathPlacement(zkRestoreGame* savefile);
    // What both readers share once every row is in: the checks, the rebuilt ramps and the lighter.
    void FinishRestore(zkRestoreGame* savefile, const float (&fov)[6], bool lighterWasOn);

    void Event_RechargeHealth();
    void Event_RechargeRifleAmmo();
    void Event_DDAHeartBeat();
    void Event_UpdateDDA();
    void Event_RespawnCleanup();
    void Event_Unfreeze() { Unfreeze(); }

protected:
    // Movement type and contents for this frame, first matching rule.
    void ChooseMovementType(int& contents, int& movementType) const;
    int ClipMaskNow() const;
    float EyeHeightNow() const;
    void UpdateScriptMoveFlags();
    // A player standing on a creature slides off it.
    void SlideOffActor();
    // The entity the player stands on; null in the air.
    const zkEntity* GroundEntity() const;
    void UpdateLighterHeat();
    // Logs a change of the forward or right move against the previous command for the weapon bob.
    void LogMoveChange();
    void ZoomButtonChanged();
    zkAngles SmoothRemoteAngles(const zkAngles& angles);
    // On a client, whether the model is drawn from the view's smoothed place (an unbound player, once
    // smoothing starts; this machine's own only once it smooths itself).
    bool DrawsAtSmoothedView() const;
    void FireHudPulses(zkUserInterface* hudGui);
    void WriteWeaponAmmoKeys(zkUserInterface* hudGui, int weaponNum);
    // False when the current weapon uses no counted ammunition.
    bool WriteCurrentAmmoBars(zkUserInterface* hudGui);
    void AgeItemNotices();
    void ShowItemNotices(zkUserInterface* hudGui) const;
    void UpdateAimTarget(zkUserInterface* hudGui);
    void UpdateLowHealthSound();
    void UpdateAttackerIndicators(zkUserInterface* hudGui);
    void ShowEnemies();
    // Focus GUI steps.
    void UpdateAimClient(const zkVec3& start, const zkVec3& forward);
    bool TalkToAimedAI(const zkVec3& start, const zkVec3& end, bool pressed);
    void TakeClickedFocus(zkEntity* ent, zkUserInterface* gui);
    const char* GuiHandDefName() const;
    void RaiseGuiHand();

private:
    bool wasWallWalking = false;

    // ---- reading the snapshot (PlayerNetwork.cpp) ----
    void ReadViewFromSnapshot(zkBitMsgDelta& msg, bool inVehicle);
    void ApplySnapshotSpiritFlag(bool walking);
    void ApplySnapshotAmmo(int ammoCount, int altAmmoCount);
    void ApplySnapshotVehicle(bool inVehicle, bool wasPiloting);
    void ApplySnapshotWeapon(int weaponHandle);
    void ApplySnapshotHealth(int oldHealth, bool hitch);
    void RespawnSeenOnClient();
    void DeathSeenOnClient(bool hitch);
    void PainSeenOnClient(int oldHealth, bool hitch);
    void EndRagdollOnClient();
    void ReceiveHitConfirmation(zkBitMsg& msg);
    int HeldAmmoType(bool alternate) const;

    // ---- weapon selection helpers ----
    // The weapon entity's class name again from the current weapon's definition, "weaponobj_" stripped.
    void RebuildWeaponDefName();
    bool WeaponCyclable(int weaponNum);
    // Whether cycling one step (+1 forwards, -1 backwards) may not change the weapon now.
    bool WeaponChoiceBlocked(int step) const;
    // The next weapon number in that direction; -2 when no weapon is left.
    int CycleWeapon(int step);
    void TakeCycledWeapon(int chosen);
    void UpdateAsideFlag();
    void UpdateReloadFlag(wqWeapon* held);
    void KeepCurrentWeapon(bool pulse);
    void SwitchWeapon();
    void UpdateFireButtons(wqWeapon* held);
    bool EditModeTookSelection();
    void FollowNextClient();
    // A focused GUI or a console lock takes the attack button from the weapon.
    bool GuiHasFocus() const;

    // ---- spirit walk and the death walk's own steps ----
    void SpawnSpiritFlash();
    void NotifyEnemiesOfSpirit(zkEntity* proxy, bool toSpirit);
    void DeactivateSpiritProxy(wqSpiritProxy* proxy);
    // The master's hold passes from one entity to the other (the player and its body).
    static void HandBindOver(zkEntity* master, zkEntity* from, zkEntity* to);
    static void PassControllerHold(wqBindController* controller, zkEntity* to, wqSpiritProxy* deactivated);
    void ConfirmSpiritHit(zkEntity* attacker);
    // The held spirit bow while its vision is on, else null.
    wqWeaponSpiritBow* HeldBowWithVision() const;
    void StopBowVision();
    bool BowVisionOn() const;
    void PlaceDeathLocation();
    void LeaveDeathWalkEarly();
    void Event_DrainSpiritPower();
    void Event_StopSpiritWalk() { StopSpiritWalk(); }
    void Event_PrepareForDeathWorld();
    void Event_EnterDeathWorld();
    void Event_SpawnDeathWraith();
    void Event_AdjustSpiritPowerDeathWalk();
    void Event_PrepareToResurrect();
    void Event_ResurrectScreenFade();
    void Event_Resurrect() { ResurrectFromDeathWalk(); }

    // ---- landing, damage and death's own steps ----
    bool LandsOnNoDamageSurface() const;
    void LandOnGround(const traceResult_t& ground, const zkVec3& oldVelocity, const zkVec3& direction, float volume,
                      float damageScale);
    void DamageSinglePlayer(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                            const zkDict* damageDef, float damageScale, int location);
    void ConfirmHit(zkEntity* attacker, const char* feedbackSound);
    bool DeathWalkMapPresent() const;
    void LeaveBodyAtDeath();
    void DieFinally(const zkVec3& dir, int damage);
    void LeaveRagdollProxy(const zkVec3& dir, int damage);
    void PlaceDrop(zkEntity* dropped, const zkStr& key);
    bool HuntedBy(zkEntity* ent);

    // ---- script events ----
    void Event_StartHudTranslation() { vehicleInterfaceLocal.StartHudTranslation(); }
    void Event_PlayWeaponAnim(const char* animName, int numTries);
    void Event_Cinematic(int on, int lockWeapons);
    void Event_DialogStart(int dialog, int soundMode, int lockWeapons);
    void Event_DialogStop();
    void Event_RidoTunnelMode(int on);
    void Event_ShouldRemainAlignedToAxial(int keep);
    void Event_OrientToGravity(int on);
    void Event_ResetGravity() { ResetGravity(); }
    void Event_SetOverlayMaterial(const char* material, int fade);
    void Event_SetOverlayTime(float seconds, int fade);
    void Event_SetOverlayColor(float r, float g, float b, float a);
    // The table reaches the two spirit-power handlers through these, so a subclass can replace them.
    void Event_GetSpiritPowerThunk();
    void Event_SetSpiritPowerThunk(float amount);
    void Event_OnGround();
    void Event_LockWeapon(int weaponNum);
    void Event_UnlockWeapon(int weaponNum);
    void Event_SetPrivateCameraView(zkEntity* camera, int noHide);
    void Event_SetCinematicFOV(float fov, float accel, float decel, float duration);
    void Event_DamagePlayer(zkEntity* inflictor, zkEntity* attacker, const zkVec3* dir, const char* damageDef,
                            float scale, int location);
    void Event_GetSpiritProxy();
    void Event_IsSpiritWalking();
    void Event_IsDeathWalking();
    void Event_GetDDAValue();
    void Event_AllowLighter(int allow);
    void Event_DisableSpirit() { DisableSpirit(); }
    void Event_EnableSpirit() { spiritEnabled = true; }
    void Event_AllowDamage() { entityFlags.takedamage = true; }
    void Event_IgnoreDamage() { entityFlags.takedamage = false; }
    void Event_ReturnToWeapon();
    void Event_CanAnimateTorso();
};

#endif
