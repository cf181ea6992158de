#ifndef GAME_PLAYER_H
#define GAME_PLAYER_H

// The actor that stands for one client in the world. Each tic it takes its
// client's user command and turns buttons, impulses, movement bytes and
// view angles into its state (view angles, script flags, stamina, leg turn),
// computes its eye and render view, and keeps its screen effects. The game
// spawns the game's own player, which derives from this class and fills the
// operations left empty here. It carries the inventory, chooses among its
// weapon slots, takes damage, dies and spectates.
//
// The game's own layer over this code is game/specific/player/Player.h.

#include "baselib/math/Angles.h"
#include "framework/input/UsercmdGen.h"
#include "game/actors/AFEntity.h"
#include "game/actors/Actor.h"
#include "game/world/Target.h"
#include "game/edit/DragEntity.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/player/GameInventory.h"
#include "game/player/PlayerIcon.h"
#include "game/specific/player/PlayerTeamIcon.h"
#include "game/specific/player/PlayerView.h"
#include "renderer/RenderWorldRecords.h"

class zkAAS;
class zkDeclSkin;
class zkItem;
class zkUserInterface;
class wqWeapon;

// Player events the level-weapon target sends. The two weapon switches are
// defined with the targets, late in the link order, so that no earlier event
// is renumbered; "selectWeapon" is the player command's.
extern const zkEventDef EV_Player_DisableWeapon;
extern const zkEventDef EV_Player_EnableWeapon;
extern const zkEventDef EV_SelectWeapon;
// Sent by a teleporting player start when the teleport's view effect ends.
extern const zkEventDef EV_Player_ExitTeleporter;
// Fires the level triggers of the current map.
extern const zkEventDef EV_Player_LevelTrigger;
extern const zkEventDef EV_Player_GetButtons;
extern const zkEventDef EV_Player_GetMove;
extern const zkEventDef EV_Player_GetViewAngles;
extern const zkEventDef EV_Player_StopFxFov;
extern const zkEventDef EV_Player_GetCurrentWeapon;
extern const zkEventDef EV_Player_GetPreviousWeapon;
extern const zkEventDef EV_Player_GetWeaponEntity;
extern const zkEventDef EV_Player_HideTip;

class zkPlayer : public zkActor {
    ZK_CLASS_PROTOTYPE(zkPlayer)

public:
    static constexpr int LOGGED_VIEW_ANGLES = 64;
    static constexpr int LOGGED_ACCELERATIONS = 16;
    // The client event that tells the server of an impulse, and the impulse's width in it.
    static constexpr int EVENT_IMPULSE = 6;
    static constexpr int IMPULSE_BITS = 6;
    // The player's entity events to its clients, numbered on from the animated entity's damage effect.
    static constexpr int EVENT_EXIT_TELEPORTER = 7;
    static constexpr int EVENT_END_PRIVATE_CAMERA = 8;
    static constexpr int EVENT_SPECTATE = 10;
    static constexpr int EVENT_PICKUPNAME = 11;
    // The pickup notice flags sent to the player's client in EVENT_PICKUPNAME, the item notice always among them.
    static constexpr int PICKUP_FLAG_BITS = 6;
    static constexpr int PICKUP_HEALTH_PULSE = 1;
    static constexpr int PICKUP_MAX_HEALTH_PULSE = 2;
    static constexpr int PICKUP_SPIRIT_PULSE = 4;
    static constexpr int PICKUP_AMMO_PULSE = 8;
    static constexpr int PICKUP_WEAPON_PULSE = 16;
    static constexpr int PICKUP_ITEM_NOTICE = 32;
    // The impulse that toggles a multiplayer player's ready state; a GUI's "ready" command sends it too.
    static constexpr int IMPULSE_TOGGLE_READY = 17;
    // The impulse that levels the view, and how long the levelling takes.
    static constexpr int IMPULSE_CENTER_VIEW = 18;
    static constexpr int CENTER_VIEW_MS = 200;
    // User commands carry angles in USERCMD_ANGLE_STEPS a turn.
    static constexpr float COMMAND_ANGLE_TO_DEGREES = zkMath::FULL_TURN_DEGREES / USERCMD_ANGLE_STEPS;
    // The field of view is held between these.
    static constexpr float MIN_FOV = 1.0f;
    static constexpr float MAX_FOV = 179.0f;
    // A dead player's eye tilts and rolls.
    static constexpr float DEAD_EYE_PITCH = -15.0f;
    static constexpr float DEAD_EYE_ROLL = 40.0f;
    // A player spawned or spectating at a spawn spot stands this far above it.
    static constexpr float SPAWN_SPOT_RISE = 5.0f;
    // A spectator can switch to the next player this often.
    static constexpr int SPECTATE_CYCLE_MS = 500;
    // The lights the player carries (the lighter, its weapons' flashes and the leech light) take the
    // player's entity number plus this, so the player's own shadow is hidden from them.
    static constexpr int LIGHT_NUMBER_OFFSET = 100;
    // The script object's fields the player writes, in binding order.
    enum scriptFlag_t {
        AI_FORWARD, AI_BACKWARD, AI_STRAFE_LEFT, AI_STRAFE_RIGHT, AI_ATTACK_HELD, AI_WEAPON_FIRED, AI_JUMP,
        AI_DEAD, AI_CROUCH, AI_ONGROUND, AI_ONLADDER, AI_HARDLANDING, AI_SOFTLANDING, AI_RUN, AI_PAIN, AI_RELOAD,
        AI_TELEPORT, AI_TURN_LEFT, AI_TURN_RIGHT, AI_REALLYFALL, NUM_SCRIPT_FLAGS
    };
    static const char* const SCRIPT_FLAG_NAMES[NUM_SCRIPT_FLAGS];

    struct aasLocation_t {
        int areaNum;
        zkVec3 pos;
    };
    struct loggedAccel_t {
        int time;
        zkVec3 dir;
    };

    zkPlayer();
    ~zkPlayer() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- the player's own virtual operations, in their fixed order ----
    virtual void Init();
    virtual void LinkScriptVariables();
    virtual void InitExtraState() {}
    virtual void SpawnToPoint(const zkVec3& origin, const zkAngles& angles) {
        (void)origin;
        (void)angles;
    }
    // Takes what its client carried from the last map into its spawn arguments,
    // its inventory, health and ideal weapon.
    virtual void RestorePersistentInfo();
    // Precaches the definition of every owned slot; an owned slot without a definition loses its bit.
    virtual void CacheWeapons();
    virtual void UpdateMovementFlags();
    virtual void UpdateDeltaViewAngles(const zkAngles& angles);
    // The delta that turns the command's angles into these: a command read before
    // the player takes it (a piloted vehicle's) keeps the delta true to that command.
    void UpdateDeltaViewAnglesFor(const zkAngles& angles, const userCommand_t& cmd);
    // Suicide, or (without damage) a move to spectating that respawns at once.
    virtual void Kill(bool delayRespawn, bool noDamage);
    // After a delayed suicide: no respawn asked for yet, allowed after the whole seconds of "respawn_delay"
    // and forced ten seconds after that.
    void DelayRespawn();
    virtual void CalculateRenderView();
    virtual void DrawHUD(zkUserInterface* hudGui) { (void)hudGui; }
    virtual float CalcPlayerFov(bool honorZoom);
    virtual void OffsetThirdPersonView(float angle, float range, float height, bool clip) {
        (void)angle;
        (void)range;
        (void)height;
        (void)clip;
    }
    // Gives each of the item's inventory attributes as a stat; an item that gives
    // nothing is refused unless its "forcePickup" is set. True when taken.
    virtual bool GiveItem(zkItem* item);
    // Carries a copy of the dictionary as an inventory item; false only for a multiplayer spectator.
    virtual bool GiveInventoryItem(const zkDict* item);
    virtual void Reload();
    // Cycling through the slots is the game's own player's.
    virtual void NextWeapon() {}
    // The highest owned slot of 15-1 marked best that has ammunition, else slot 0 untested.
    virtual void SelectBestWeapon();
    virtual void PrevWeapon() {}
    // Makes the slot the ideal weapon when the player may hold it now.
    virtual void SelectWeapon(int weaponNum, bool force);
    virtual void PerformImpulse(int impulse);
    virtual void UpdateHudAttackIndicators(zkUserInterface* hudGui) { (void)hudGui; }
    virtual void UpdateHudWeapon(bool weaponChanged) { (void)weaponChanged; }
    virtual void UpdateHudStats(zkUserInterface* hudGui) { (void)hudGui; }
    virtual void UpdateHudAmmo(zkUserInterface* hudGui) { (void)hudGui; }
    // The state only the owning client receives: the view bob, the state words and its ammunition.
    virtual void WritePlayerStateToSnapshot(zkBitMsgDelta& msg) const;
    virtual void ReadPlayerStateFromSnapshot(zkBitMsgDelta& msg);
    virtual bool UseThirdPersonDeath() const;
    virtual bool IsDead() const { return health < 1; }
    // The team's colour in team deathmatch, else the one colour every player shares.
    virtual const zkVec3& GetPlayerColor() const;
    // On the server: lagged while the client has sent nothing for longer than it may predict.
    virtual void UpdateLagStatus();
    // Draws the lag or chat icon and the team marker over the head for the local viewer, or hides them.
    virtual void UpdatePlayerIcons();
    virtual void HidePlayerIcons();
    virtual void FireWeapon() {}
    virtual void UpdateInventoryGui() {}
    virtual void UpdateFocusGui() {}
    virtual void UpdateWeapon() {}
    virtual zkVec3 GetWeaponLagAngles();
    virtual zkVec3 GetAccelerationOffset();
    // Records an acceleration of the view at this time for GetAccelerationOffset.
    void LogAcceleration(const zkVec3& dir);
    virtual void CrashLand(const zkVec3& oldOrigin, const zkVec3& oldVelocity) {
        (void)oldOrigin;
        (void)oldVelocity;
    }
    virtual void UpdateViewBob() {}
    virtual void UpdateViewAngles() {}
    virtual void EvaluateControls();
    virtual void UpdateLegsAndAim();
    virtual void Move() {}
    virtual void UpdateInventoryNotices() {}
    virtual void UpdateHudLocation() {}

    // ---- replaced operations of the entity and the actor ----
    // The view from where the player is now: the think builds it each tic, and callers between
    // thinks (commands, the frame's view set-up, a freshly loaded game) get it built again.
    const renderViewParms_t* GetRenderView() override;
    void Think() override {}
    void SetSkin(const zkDeclSkin* skin) override;
    void Hide() override;
    void Show() override {}
    bool GetSoundOrigin(zkVec3& origin, zkMat3& axis) override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) override;
    void ClientPredictionThink() override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;
    void InitActorState() override;
    // The drawn model's place: on a client other players (and this one, once it smooths itself)
    // are drawn where a smoothed origin has got to, once a frame, rather than at each snapshot's jump.
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;
    zkVec3 GetEyePosition() const override;
    void GetEyeTransform(zkVec3& origin, zkMat3& axis) const override;
    void GetAimTargets(const zkVec3& lastSightPos, zkVec3& firstPos, zkVec3& secondPos) override;
    bool GiveStat(const char*, const char*) override { return false; }
    void GetAASLocation(zkAAS* aas, zkVec3& pos, int& areaNum) const override;
    // Gibs need the articulated-figure body: the request is noted.
    void SpawnGibs(const zkVec3&, const char*) override { gibbed = true; }

    // ---- spawning and the body ----
    void SetClipModel();
    void SetPlayerModel(bool keepAnimStates);
    const zkDict& GetUserInfo() const;
    bool IsFemaleModel() const;
    const char* GetModelPortrait(bool thumbnail) const;
    // Starts the effect at the bone, bound to the player; a missing bone is printed.
    void StartFxOnBone(const char* fxName, const char* boneName);
    // Moves the stored navigation locations along when the floor below has changed.
    void UpdateAASLocations();
    bool OnLadder() const { return physicsObj.OnLadder(); }
    zkUserInterface* GetFocusGui() const { return focusGui; }
    void ClearFocus() {
        focusGuiEntity = nullptr;
        focusGui = nullptr;
    }

    // ---- controls ----
    void AdjustSpeed();
    virtual void SetViewAngles(const zkAngles& angles);
    // This frame's user command of the player's client, whether or not the player has thought yet
    // (a vehicle it drives reads it); none outside the client slots.
    userCommand_t CurrentUserCommand() const;
    // Takes this tic's command and masks the buttons held since a mask was set.
    void TakeUserCommand();
    // The script flag's value, 0 when the script object lacks it.
    float ScriptFlag(scriptFlag_t flag) const;
    void SetScriptFlag(scriptFlag_t flag, float value);

    // ---- view ----
    float DefaultFov() const;
    void CalculateFirstPersonView();
    void EnterCinematic();
    void ExitCinematic();
    bool SkipCinematic();
    // How far the death camera stands back now: 20 units half a second before respawning is allowed, 140 from then.
    float DeathCameraRange() const;
    // Consumes the escape key only while a cinematic runs, by asking to skip it.
    bool HandleEscape() { return SkipCinematic(); }
    void SetPrivateCameraView(zkEntity* camera, bool showPlayer);
    // The view through a teleporter's camera until the teleport's exit.
    void SetViewCamera(zkEntity* camera) { privateCameraView = camera; }
    zkEntity* GetWeaponEntity() const;
    zkPlayerView& GetPlayerView() { return playerView; }

    // ---- weapons ----
    // The game's weapon carried, null without one.
    wqWeapon* GetWeapon() const;
    // Marks the shot for the script and kicks the view by the fire dictionary's recoil.
    void WeaponFired(const zkDict* fireDict);
    // Switch the player's script to its raising (lowering) state and run it at once.
    void RaiseWeapon();
    void LowerWeapon();
    // Shots the weapons reported and the last weapon script state asked for, read by the weapons' tests.
    int weaponFirings = 0;
    zkStr weaponScriptState;
    // Takes the victim's current weapon with its ammunition and leaves the victim its fists.
    void StealWeapon(zkPlayer* victim);
    // Throws the weapon as an item holding its ammunition; on death it falls where the player is.
    void DropWeapon(bool died);
    void EndAttack();
    void AddProjectilesFired(int count) { numProjectilesFired += count; }
    void AddProjectileHits(int count) { numProjectileHits += count; }
    bool GetShowWeaponViewModel() const { return showWeaponViewModel; }
    bool IsWeaponHidden() const;

    // ---- damage, death and spectating ----
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void DamageFeedback(zkEntity* victim, zkEntity* inflictor, int& damage) override;
    // The health the hit takes after scaling, self-damage, godmode and team rules; armour takes none.
    void CalcDamagePoints(zkEntity* inflictor, zkEntity* attacker, const zkDict* damageDef, float damageScale,
                          int location, int* healthDamage, int* armorDamage);
    void SetLastHitTime(int time);
    // The dead player's body fades through shader parameter 7 and stops blocking after "deathSkinTime".
    void UpdateDeathSkin(bool doneInstantly);
    void Spectate(bool spectate);
    // The multiplayer rules' way in and out of play: leaving spectating spawns the player at a spawn point.
    void ServerSpectate(bool spectate);
    // Each tic of a multiplayer spectator: follows, flies free on jump, and moves on to the next player on attack.
    void UpdateSpectating();
    // The game's spawn spot for the player, 5 units above it; the spot's skin and targets apply to the player.
    // False when the map has no spot for the player (the outputs are left alone).
    bool SelectInitialSpawnPoint(zkVec3& origin, zkAngles& angles, zkMat3* axis = nullptr);
    // Follows the client `spectator` names, or flies free from a spawn point when there is none to follow.
    void SpectateFreeFly(bool force);
    // Spawns the item owned by this player; the item gives itself to its owner.
    void GiveItemByName(const char* itemName);
    // Drops the first inventory item whose "inv_name" equals the name, ignoring case.
    void RemoveInventoryItem(const char* name);
    int PickupNoticeFlags() const;
    // Whether an icon may show over this player for the local viewer.
    bool NeedsIcon() const;
    // A map restart puts every player into spectating with a respawn pending.
    void PrepareForRestart();
    // What the player carries to the next map and into a save's header: the
    // inventory's share, its health, current weapon and energy limit, and the
    // health a map definition put aside for a later map.
    void SavePersistentInfo(zkDict& info);
    // Applies the client's user info; true when it rewrote any of it.
    bool UserInfoChanged(bool canModify);
    // The team, its colour and model from "ui_team"; team deathmatch hands a team change to the rules.
    void UpdateTeam();
    // Moves the player to the smaller team; true when it did (its "ui_team" is rewritten).
    bool BalanceTeam();
    // A kill box that catches the player mid-teleport leaves the kill to the teleport's end.
    void SetTeleportKiller(int entityNumber) { teleportKiller = entityNumber; }
    // The HUD tip; a second tip while one is up is ignored.
    void ShowTip(const char* keyMaterial, const char* tipText, const char* keyText, const char* topMaterial,
                 bool keyWide, int offsetX, int offsetY);
    void HideTip() { Event_HideTip(); }
    // "addhealth" and "ready"; other words are left for the next handler.
    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;
    // Hands the command's mouse motion since the last tic to the GUI.
    void ForwardMouseToFocusGui(zkUserInterface* gui);
    bool IsTipVisible() const { return tipUp; }
    // Drops from the inventory the weapon the player's own spawn argument of the key names.
    void RemoveWeapon(const char* key);
    // A trigger to fire when the player reaches the map; both names must be given.
    void AddLevelTrigger(const char* levelName, const char* triggerName);
    // The player view's kick angles (pitch, yaw, roll) and the view-model offset as last set.
    void GetDamageKick(zkVec3& out) const { out = damageKick; }
    void GetFocusOffset(zkVec3& out) const { out = focusOffset; }
    // A fade of the view to the colour over the time.
    void StartColorFade(const zkVec4& colour, int timeMs) { playerView.Fade(colour, timeMs); }
    // The body's and the head's shadows: drawn in every view in multiplayer or with "g_showPlayerShadow",
    // else hidden from the player's own view; always hidden from the lights the player carries.
    void UpdateShadowSuppression();

    // ---- members ----
    wqPlayerView playerView;
    wqInventory inventory;
    zkDragEntity dragEntity;
    wqPhysics_Player physicsObj;
    zkList<aasLocation_t> aasLocation;
    zkInterpolate<float> fovInterp;
    zkInterpolate<float> centerView;
    zkPlayerIcon playerIcon;
    wqPlayerTeamIcon teamIcon;
    userCommand_t usercmd = {};
    userCommand_t oldCmd = {};

    bool noclip = false;
    bool godmode = false;
    bool spawnAnglesSet = false;
    zkAngles spawnAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles viewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles cmdAngles = zkAngles(0.0f, 0.0f, 0.0f);
    int buttonMask = 0;
    int oldButtons = 0;
    int oldFlags = 0;
    int lastHitTime = 0;
    int lastSndHitTime = 0;
    uint8_t* scriptFlags[NUM_SCRIPT_FLAGS] = {};
    int weapon = 0;                  // entity handle of the weapon carried, 0 for none
    zkUserInterface* hud = nullptr;
    int weaponFists = -1;
    int lastDmgTime = 0;
    int deathClearContentsTime = 0;
    bool doingDeathSkin = false;
    float stamina = 0.0f;
    bool healthPulse = false;
    bool spiritPulse = false;
    bool weaponToggledOff = false;
    int spectator = 0;
    zkVec3 teamColor = vec3Zero;
    int teamColorIndex = 0;
    bool scoreBoardOpen = false;
    bool forceScoreBoard = false;
    bool forceRespawn = false;
    bool spectating = false;
    bool lastHitToggle = false;
    bool wantSpectate = false;
    bool weaponGone = false;
    bool forcedReady = false;
    bool useInitialSpawns = false;   // read by the game's spawn-spot choice
    int latchedTeam = -1;
    int duelRank = 0;
    int duelLine = 0;
    int duelSpawnTime = 0;
    bool isOut = false;
    int teleportEntity = 0;          // entity handle of the teleporter passed through, 0 for none
    int teleportKiller = -1;
    bool isLagged = false;
    bool isChatting = false;
    int minRespawnTime = 0;
    int maxRespawnTime = 0;
    zkVec3 firstPersonViewOrigin = vec3Zero;
    zkMat3 firstPersonViewAxis = mat3Identity;
    int hipJoint = -1;
    int chestJoint = -1;
    int headJoint = -1;
    int bobFoot = 0;
    float runFraction = 0.0f;
    float bobFrac = 0.0f;
    int bobCycle = 0;
    float xyspeed = 0.0f;
    int playerStateWordA = 0;
    float playerStateWordB = 0.0f;
    float idealLegsYaw = 0.0f;
    float legsYaw = 0.0f;
    bool legsForward = true;
    float oldViewYaw = 0.0f;
    zkAngles viewBobAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkVec3 viewBob = vec3Zero;
    int landChange = 0;
    int landTime = 0;
    int currentWeapon = -1;
    int idealWeapon = -1;
    int previousWeapon = -1;
    int weaponSwitchTime = 0;
    bool weaponEnabled = true;
    bool showWeaponViewModel = true;
    const zkDeclSkin* skin = nullptr;
    int numProjectilesFired = 0;
    int numProjectileHits = 0;
    int airTime = 0;
    bool fxFov = false;
    float fixedFov = 0.0f;
    int influenceActive = 0;
    zkEntity* privateCameraView = nullptr;
    zkAngles loggedViewAngles[LOGGED_VIEW_ANGLES];
    loggedAccel_t loggedAccel[LOGGED_ACCELERATIONS] = {};
    int currentLoggedAccel = 0;
    zkEntity* focusGuiEntity = nullptr;
    zkUserInterface* focusGui = nullptr;
    zkUserInterface* cursor = nullptr;
    int oldMouseX = 0;
    int oldMouseY = 0;
    bool tipUp = false;
    int smoothedFrame = 0;
    bool smoothedOriginUpdated = false;
    zkVec3 smoothedOrigin = vec3Zero;
    zkAngles smoothedAngles = zkAngles(0.0f, 0.0f, 0.0f);
    bool ready = false;
    bool leader = false;
    int spectateCycleTime = 0;
    bool idealWeaponStale = false;
    // The game HUD's inventory-notice timer, cleared when a spirit comes back to its body.
    int hudNoticeIndex = -1;
    bool dialogActive = false;
    bool dialogLocksWeapons = false;
    bool telefragged = false;
    bool selfSmoothing = false;
    bool noWeaponLag = false;

    int lastDamageDefIndex = -1;     // declaration index of the last damage taken
    int lastDamageLocation = 0;
    int lastReadSnapshotSequence = 0;  // the snapshot a client last applied to this player

    // State that other parts of the game note on the player for their callers.
    zkStr tipText;
    int tourneyLine = 0;
    int lastSpawnSpot = 0;           // handle of the spot used last
    int storedHealth = 0;            // health kept aside by a map definition, 0 for none
    int lastSpectateTeleport = 0;    // game time a spectator last passed through a closed door
    zkVec3 damageKick = vec3Zero;
    zkVec3 focusOffset = vec3Zero;
    bool gibbed = false;

private:
    void FindWeaponFists();
    void RestartFovAndEffects();
    void ApplySpawnCVars();
    void ApplySpawnSkin();
    void FindBodyJoints();
    void ResetScriptFlags();
    void InitAASLocations();
    void LoadGuis();
    void PlaceAtSpawnPoint();
    bool FloorPosition(zkVec3& floor) const;
    const char* PlayerModelName() const;
    void PushTouched(zkEntity* ent, const traceResult_t& trace, const zkVec3& velocity);
    void FillOwnView();
    void FillCameraView(zkEntity* camera);
    float ViewYaw() const;
    void TurnLegs(bool blend);
    void BlendAim(float pitch);
    float ViewPitch() const;

    // ---- script events ----
    void Event_GetButtons();
    void Event_GetMove();
    void Event_GetViewAngles();
    void Event_StopFxFov();
    void Event_EnableWeapon();
    void Event_DisableWeapon();
    void Event_GetCurrentWeapon();
    void Event_GetPreviousWeapon();
    // The first owned slot whose definition is the name (case-sensitive).
    void Event_SelectWeapon(const char* weaponName);
    void Event_GetWeaponEntity();
    void Event_ExitTeleporter();
    void Event_HideTip();
    void Event_LevelTrigger();
    void Event_Gibbed() {}
    void SwitchWeapons(bool enable);
    // Places the player at the teleporter's exit, pushed along it, and settles any telefrag.
    void ExitTeleporter(zkEntity* teleporter, float push);
    // Health from a health station's GUI, 10 at a time and up to 100.
    void TakeHealthFromGui(zkEntity* owner);
    bool IsRemoteClientOnServer() const;
    void ClearPickupPulses();
    void SendPickupNotice(const zkItem* item);
    // The client's side of the pickup notice: the item's name and icon, the HUD pulses and sounds.
    void ReceivePickupNotice(zkBitMsg& msg);

    // The spawn value of the slot's "def_weapon%d", "" when missing.
    const char* WeaponDefName(int slot) const;
    bool WeaponSlotKeySet(const char* format, int slot) const;
    bool HasAmmoToSelect(int slot);
    bool MayToggleBackTo(int slot);
    static bool NoWeaponsMap();
    zkVec3 ViewUp() const;
    bool OwnsWeapon(int slot) const { return (inventory.weapons & (1 << slot)) != 0; }
    void UseVehicle();
    // Ready, team, spectate and the two votes, for the local client only.
    void LocalClientImpulse(int impulse);
    // Sets the first "inv_ammo_" key of the dropped item and its "inv_inclip_" twin.
    static void StoreDroppedAmmo(zkEntity* item, int available, int inClip);
    void KnockbackFromDamage(const zkDict& damageDef, zkEntity* attacker, const zkVec3& dir);
    void TakeDamagePoints(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir,
                          const zkDict& damageDef, int location);
    void EnterSpectating();
    void LeaveSpectating();
    // The saved game's share of the player, in its four runs.
    void SaveControls(zkSaveGame* savefile) const;
    void RestoreControls(zkRestoreGame* savefile);
    void SaveWeaponsAndState(zkSaveGame* savefile) const;
    void RestoreWeaponsAndState(zkRestoreGame* savefile);
    void SaveBodyAndView(zkSaveGame* savefile) const;
    void RestoreBodyAndView(zkRestoreGame* savefile);
    void RestoreAASLocations(zkRestoreGame* savefile);
    void SaveFocusAndNetwork(zkSaveGame* savefile) const;
    void RestoreFocusAndNetwork(zkRestoreGame* savefile, float& savedStamina);
    zkPlayer* SpectatedPlayer() const;
    void FlyFromSpawnPoint();
    void FollowPlayer(zkPlayer* followed);
    void CycleSpectatedPlayer();
    void SpawnReturnEffect();
    // Runs the script state when the player's script has it; a script without it keeps its state.
    void SwitchWeaponScriptState(const char* stateName);
    bool ReadyLineWanted(bool nowReady) const;
};

#endif
