#ifndef GAME_STANDINS_PLAYER_H
#define GAME_STANDINS_PLAYER_H

// Stand-in for the player until the player issue builds it: it takes its
// health from its client's persistent information, stands at the spawn spot
// the game object picks for it, and its view renders the game's render
// world from there. The game's player moves by its user commands through
// its player physics; it fights and carries nothing.

#include "baselib/math/Angles.h"
#include "framework/input/UsercmdGen.h"
#include "game/edit/DragEntity.h"
#include "game/physics/Physics_WallWalkPlayer.h"
#include "game/specific/player/CameraInterpolator.h"
#include "game/Actor.h"
#include "game/standins/GameInventory.h"
#include "renderer/RenderWorld.h"

// The HUD's state keys and named events; the HUD GUI comes with the player issue.
class zkItem;

class zkPlayerHud {
public:
    void SetStateString(const char* key, const char* value) { state.Set(key, value); }
    const char* GetStateString(const char* key) const { return state.GetString(key); }
    void HandleNamedEvent(const char* eventName) { events.Append(eventName); }

    zkDict state;
    zkList<zkStr> events;
};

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

class zkItem;

class zkPlayer : public zkActor {
    ZK_CLASS_PROTOTYPE(zkPlayer)

public:
    static constexpr int DEFAULT_HEALTH = 100;
    static constexpr float DEFAULT_FOV = 90.0f;
    // The view covers the whole 640 x 480 virtual screen.
    static constexpr int VIEW_WIDTH = 640;
    static constexpr int VIEW_HEIGHT = 480;

    // Takes its health and goes to its spawn spot; thinks every frame.
    void Spawn();
    // Drags physics objects while g_dragEntity is set; nothing else thinks yet.
    void Think() override;
    const renderViewParms_t* GetRenderView() override;

    bool IsDead() const { return health < 1; }
    void Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) override;
    void SetViewAngles(const zkAngles& angles) { viewAngles = angles; }
    // The eye: the physics origin raised by the eye height, facing along the view angles.
    void GetEyeTransform(zkVec3& origin, zkMat3& axis) const;
    zkVec3 GetEyePosition() const override { return physics->GetOrigin() + physics->GetAxis()[2] * GetEyeHeight(); }
    // The player view is not built: the kick angles (pitch, yaw, roll) and the
    // view-model offset are what was last set, zero at first.
    void GetDamageKick(zkVec3& out) const { out = damageKick; }
    void GetFocusOffset(zkVec3& out) const { out = focusOffset; }
    // Giving an item by name is not built: the name is noted.
    void GiveItemByName(const char* itemName) { givenItems.Append(itemName); }
    // Gives each of the item's inventory attributes as a stat; an item that gives
    // nothing is refused unless its "forcePickup" is set. True when taken.
    virtual bool GiveItem(zkItem* item);
    // Carries a copy of the dictionary as an inventory item; false only for a multiplayer spectator.
    virtual bool GiveInventoryItem(const zkDict* item);
    // Drops the first inventory item whose "inv_name" equals the name, ignoring case.
    void RemoveInventoryItem(const char* name);
    // The pickup notice flags sent to the player's client, the item notice always among them.
    static constexpr int PICKUP_HEALTH_PULSE = 1;
    static constexpr int PICKUP_MAX_HEALTH_PULSE = 2;
    static constexpr int PICKUP_SPIRIT_PULSE = 4;
    static constexpr int PICKUP_AMMO_PULSE = 8;
    static constexpr int PICKUP_WEAPON_PULSE = 16;
    static constexpr int PICKUP_ITEM_NOTICE = 32;
    int PickupNoticeFlags() const;
    // Statistics (health, armour and the like) are not built: none is known.
    bool GiveStat(const char*, const char*) override { return false; }
    void CacheWeapons() { weaponsCached = true; }
    // Respawns at the point with the angles, taking the spawn arguments anew.
    void SpawnToPoint(const zkVec3& origin, const zkAngles& angles);
    // The test of a bone-attached effect; the player has no skeleton yet, so every bone is missing.
    void TestBoneFx(const char* fxName, const char* boneName);
    // Gibs need the articulated-figure body: the request is noted.
    void SpawnGibs(const zkVec3&, const char*) { gibbed = true; }
    // The entity of the current weapon, null without one.
    zkEntity* GetWeaponEntity() const;
    // Consumes the escape key only while a cinematic runs, by asking to skip it.
    bool HandleEscape();
    void EnterCinematic() { inCinematic = true; }
    void ExitCinematic() { inCinematic = false; }
    void PrepareForRestart() {}
    // Re-initialises the player at a spawn spot.
    void InitActorState() override;
    // Renders the player's view of the game's render world.
    void RenderPlayerView();

    // Multiplayer: the state only the followed player's client receives,
    // suicide, weapon drop and spectating.
    void WritePlayerStateToSnapshot(zkBitMsgDelta& msg) const;
    void ReadPlayerStateFromSnapshot(zkBitMsgDelta& msg);
    void Kill(bool delayRespawn, bool noDamage);
    void DropWeapon() { weaponDrops++; }
    void Spectate(bool spectate) { spectating = spectate; }
    // What the player carries to the next map and into a save's header: the
    // inventory's share, its health, current weapon and energy limit, and the
    // health a map definition put aside for a later map.
    void SavePersistentInfo(zkDict& info);
    // Takes what its client carried from the last map into its spawn arguments,
    // its inventory, health and ideal weapon.
    virtual void RestorePersistentInfo();
    // Applies the client's user info; true when it rewrote any of it.
    bool UserInfoChanged(bool canModify);
    // A kill box that catches the player mid-teleport leaves the kill to the teleport's end.
    void SetTelefragKiller(int entityNumber) { telefragKiller = entityNumber; }
    // The view is not built: the player sees through the camera entity until the teleport's exit.
    void SetViewCamera(zkEntity* camera) { viewEntity = camera; }
    // The view is not built: a fade of the view to the colour over the time is only noted.
    void StartColorFade(const zkVec4& colour, int timeMs) {
        fadeColour = colour;
        fadeTime = timeMs;
        fadeStarts++;
    }

    // ---- what targets ask of the player ----
    // The HUD tip is not built: showing notes the tip and marks it shown, hiding clears the mark.
    void ShowTip(const char* keyMaterial, const char* tipText, const char* keyText, const char* topMaterial,
                 bool keyWide, int offsetX, int offsetY);
    void HideTip() { tipShown = false; }
    bool IsTipVisible() const { return tipShown; }
    // Drops from the inventory the weapon the player's own spawn argument of the key names.
    void RemoveWeapon(const char* key);
    // Weapons are not built: a selection notes its number.
    void SelectWeapon(int weaponNum, bool force) { selectedWeapon = force ? weaponNum : selectedWeapon; }
    // ---- what the weapon entity asks of its owner ----
    // The client's user information.
    const zkDict& GetUserInfo() const;
    // Weapons are not built: choosing the best weapon, a weapon's fire
    // feedback, raising, lowering and stealing are only counted or noted.
    void SelectBestWeapon() { bestWeaponSelections++; }
    void WeaponFired(const zkDict* fireDict) { (void)fireDict; weaponFirings++; }
    void RaiseWeapon() { weaponScriptState = "RaiseWeapon"; }
    void LowerWeapon() { weaponScriptState = "LowerWeapon"; }
    void StealWeapon(zkPlayer* victim) { weaponVictims.Append(victim); }
    void AddProjectilesFired(int count) { numProjectilesFired += count; }
    bool GetShowWeaponViewModel() const { return showWeaponViewModel; }
    int bestWeaponSelections = 0;
    int weaponFirings = 0;
    zkStr weaponScriptState;
    zkList<zkPlayer*> weaponVictims;
    int numProjectilesFired = 0;
    int influenceActive = 0;         // non-zero keeps the weapon hidden when it plays animations
    bool showWeaponViewModel = true;
    // A trigger to fire when the player reaches the map; both names must be given.
    void AddLevelTrigger(const char* levelName, const char* triggerName);
    // The player view is not built: its default field of view is the g_fov cvar.
    float DefaultFov() const;
    // This frame's user command of the player's client, whether or not the player has thought yet
    // (a vehicle it drives reads it); none outside the client slots.
    userCommand_t CurrentUserCommand() const;
    // Buttons: the user command of this frame and the button word of the one before, taken at Think.
    userCommand_t usercmd = {};
    int oldButtons = 0;
    zkStr tipText;
    bool tipShown = false;
    int selectedWeapon = -1;
    bool weaponsEnabled = true;
    zkStr weaponAskedFor;

    float stamina = 0.0f;
    bool isLagged = false;
    bool selfSmoothing = false;
    int tourneyLine = 0;
    int weaponDrops = 0;
    int lastDmgTime = 0;
    int lastHitTime = 0;
    bool spectating = false;
    int spectator = -1;             // the client followed while spectating
    bool useInitialSpawns = false;
    int lastSpawnSpot = 0;          // handle of the spot used last
    zkEntity* viewEntity = nullptr;
    bool inCinematic = false;
    int storedHealth = 0;           // health kept aside by a map definition, 0 for none
    int teleportEntityHandle = 0;   // entity handle of the teleport being passed through, 0 for none
    int lastSpectateTeleport = 0;   // game time a spectator last passed through a closed door
    int telefragKiller = -1;        // entity number of the mover that telefragged it mid-teleport
    zkVec4 fadeColour = zkVec4(0.0f, 0.0f, 0.0f, 0.0f);  // the last view fade asked for
    int fadeTime = 0;
    int fadeStarts = 0;

    bool godmode = false;
    bool noclip = false;
    zkAngles viewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkVec3 damageKick = vec3Zero;
    zkVec3 focusOffset = vec3Zero;
    wqInventory inventory;
    bool healthPulse = false;       // pickup notices to flash on the HUD
    bool spiritPulse = false;
    int currentWeapon = -1;         // weapon slots, -1 for none
    int idealWeapon = -1;
    zkList<zkStr> givenItems;
    bool weaponsCached = false;
    int respawns = 0;
    bool gibbed = false;
    int weaponHandle = 0;           // entity handle of the current weapon
    zkPlayerHud* hud = nullptr;      // null when the player has no HUD
    zkPlayerHud ownHud;
    zkDragEntity dragEntity;

private:
    // Player events the level-weapon target sends; weapons are not built, so each only notes.
    void Event_DisableWeapon() { weaponsEnabled = false; }
    void Event_EnableWeapon() { weaponsEnabled = true; }
    void Event_SelectWeapon(const char* weaponName) { weaponAskedFor = weaponName; }
    // Leaving the teleporter is not built beyond ending the view through its camera.
    void Event_ExitTeleporter() { viewEntity = nullptr; }
    void Event_LevelTrigger();
    bool IsRemoteClientOnServer() const;
    void ClearPickupPulses();
    void SendPickupNotice(const zkItem* item);
    void MoveToSpawnSpot();
    renderViewParms_t view{};
};

// The game's player. It moves by its user commands through its player
// physics each tic; its possession, dialog sound, hands and vehicles are not
// built, so their switches are only noted.
class wqPlayer : public zkPlayer {
    ZK_CLASS_PROTOTYPE(wqPlayer)

public:
    // Installs the player physics at the spawn spot with the standing box.
    void Spawn();
    // Drags as zkPlayer does, then turns the view and moves by this tic's user command.
    void Think() override;
    // The box keeps upright under a rotating pusher while the physics says so.
    bool ActorQuery157() const override { return physicsObj.GetAuxFlag(); }
    // Spirit walking is not built: it is on only while the flag is set, and never while possessed.
    bool IsSpiritWalking() const { return spiritWalking && !possessed; }
    // Runs the physics with the command and the view angles for the tic's milliseconds.
    void MoveByCommand(const userCommand_t& cmd, int msec);
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool IsPossessed() const { return possessed; }
    void UnlockWeapon(int weaponNum) { unlockedWeapons = weaponNum; }
    void SpawnPossessedVersion() { possessed = true; }
    void Unpossess() { possessed = false; }
    void StartDialogMode() { dialogMode = true; }
    void EndDialogMode() { dialogMode = false; }
    void PrintHandInfo() const;
    void EnterVehicle(zkEntity* newVehicle) { vehicle = newVehicle; }
    void EjectVehicle() { vehicle = nullptr; }
    bool IsPiloting() const { return vehicle != nullptr; }
    bool InVehicle() const override { return IsPiloting(); }
    // The player does not reorient to gravity yet, so its local view is its view.
    const zkAngles& GetLocalViewAngles() const { return viewAngles; }
    // Whether the position lies within the view cone around the view direction.
    bool IsPositionNearEye(const zkVec3& position) const;

    bool healthGiven = false;        // the HUD's one-shot health pulse
    bool spiritPowerGiven = false;   // the HUD's one-shot spirit-power pulse
    int unlockedWeapons = 0;         // -1 once every weapon is unlocked
    bool possessed = false;
    bool dialogMode = false;
    bool reorientEnabled = false;
    zkVec3 gravity = zkVec3(0.0f, 0.0f, -1066.0f);
    zkEntity* vehicle = nullptr;
    bool spiritWalking = false;
    int stateBits = 1;               // bit 0: the physics may look for wall-walk ground
    float viewConeCosine = 1.0f;     // the cone IsPositionNearEye accepts; 1 accepts every position
    wqCameraInterpolator cameraInterpolator;
    wqPhysics_Player physicsObj;

private:
    // Owner, type and rate, and the view placed at the body with nothing to blend.
    void SetUpCameraInterpolator();
    void UpdateViewAngles(const userCommand_t& cmd);
    int MovementTypeNow() const;
};

// The body a player leaves while spirit walking; stand-in until spirit walking is built.
class wqSpiritProxy : public zkActor {
    ZK_CLASS_PROTOTYPE(wqSpiritProxy)
};

// A player without an engine client behind it, filling a free multiplayer
// slot; prediction never counts it as lagged.
class wqArtificialPlayer : public wqPlayer {
    ZK_CLASS_PROTOTYPE(wqArtificialPlayer)

public:
    // Fills its slot's user info with the defaults and applies it (not modifiable).
    void Spawn();
};

#endif
