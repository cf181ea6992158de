// The player in a saved game, after the actor's share. The stream keeps a
// place for every value it has ever carried, so older saves still line up:
// values this class no longer keeps are written as their fixed defaults and
// skipped when read.

#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "baselib/text/LangDict.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/actors/AFVehicle.h"
#include "game/player/Player.h"
#include "game/ai/AAS.h"
#include "framework/decl/types/DeclSkin.h"
#include "game/gamesys/SaveGame.h"
#include "ui/UserInterface.h"

namespace {
// Writes the player as one ordered run of values and reads it back. Save and Restore each call
// four parts in the same order, and every Save part has a Restore part that must read the same
// types in the same sequence; a field added, dropped or moved on one side shifts all that follows.
// Restore also checks the saved numbers that later serve as indexes, resets state the stream does
// not carry, and finishes with steps that need the whole player read: spawn cvars, stamina, combat
// model and vehicle.
constexpr int UNUSED_INT = 0;
// Fills the one integer place in SaveFocusAndNetwork that held a time; SkipInt drops it on load.
constexpr int UNUSED_TIME = -9999;
constexpr float UNUSED_FLOAT = 0.0f;
constexpr bool UNUSED_FLAG = false;

// The skip helpers read into a local and drop it. The helper must match the type written at that
// place, since it is the read that moves the stream on.
void SkipInt(zkRestoreGame* savefile) {
    int unused = 0;
    savefile->ReadInt(unused);
}

void SkipFloat(zkRestoreGame* savefile) {
    float unused = 0.0f;
    savefile->ReadFloat(unused);
}

void SkipBool(zkRestoreGame* savefile) {
    bool unused = false;
    savefile->ReadBool(unused);
}
}  // namespace

// The order of the four parts is the save format, and Restore calls their counterparts in the same
// order.
void zkPlayer::Save(zkSaveGame* savefile) const {
    SaveControls(savefile);
    SaveWeaponsAndState(savefile);
    SaveBodyAndView(savefile);
    SaveFocusAndNetwork(savefile);
    if (hud != nullptr) {
        // The HUD was already written by SaveWeaponsAndState, so the message set here is shown to
        // the player but stays out of the save.
        hud->SetStateString("message", common->GetLanguageDict().GetString("#str_02916"));
        hud->HandleNamedEvent("Message");
    }
}

// Reads the four parts first and only then runs the steps that act on the restored player.
void zkPlayer::Restore(zkRestoreGame* savefile) {
    RestoreControls(savefile);
    // Carries the cvar's saved value from the last part of the stream past ApplySpawnCVars.
    float savedStamina = 0.0f;
    RestoreWeaponsAndState(savefile);
    RestoreBodyAndView(savefile);
    RestoreFocusAndNetwork(savefile, savedStamina);
    ApplySpawnCVars();
    // Set after ApplySpawnCVars so that the saved value is the one that stands, whatever that call
    // does to the cvar.
    pm_stamina.SetFloat(savedStamina);
    SetCombatModel();
    // Saved at the wheel, he is restored bound to the vehicle, which does not save its driver.
    if (zkEntity* master = GetBindMaster(); master != nullptr && master->IsType(zkAFEntity_Vehicle::Type)) {
        static_cast<zkAFEntity_Vehicle*>(master)->TakeBackDriver(this);
    }
}

void zkPlayer::SaveControls(zkSaveGame* savefile) const {
    savefile->WriteUsercmd(usercmd);
    playerView.Save(savefile);
    savefile->WriteBool(noclip);
    savefile->WriteBool(godmode);
    savefile->WriteAngles(spawnAngles);
    // Stored the other way round: true means on foot. RestoreControls reads it as notInVehicle, so
    // both sides must keep the inverted sense.
    savefile->WriteBool(!InVehicle());
    savefile->WriteAngles(viewAngles);
    savefile->WriteAngles(cmdAngles);
    savefile->WriteInt(buttonMask);
    savefile->WriteInt(oldButtons);
    savefile->WriteInt(oldFlags);
    savefile->WriteInt(lastHitTime);
    savefile->WriteInt(lastSndHitTime);
    savefile->WriteInt(UNUSED_INT);
}

void zkPlayer::RestoreControls(zkRestoreGame* savefile) {
    savefile->ReadUsercmd(usercmd);
    playerView.Restore(savefile);
    savefile->ReadBool(noclip);
    savefile->ReadBool(godmode);
    savefile->ReadAngles(spawnAngles);
    // Starts as true, the on-foot case, and is then replaced by the saved flag.
    bool notInVehicle = true;
    savefile->ReadBool(notInVehicle);
    savefile->ReadAngles(viewAngles);
    savefile->ReadAngles(cmdAngles);
    // The view angles of the saved command are dropped before the delta angles are worked out, so
    // the restored view rests on viewAngles and not on old input.
    usercmd.viewAngles[0] = usercmd.viewAngles[1] = usercmd.viewAngles[2] = 0;
    // A vehicle keeps the delta angles it set; recomputing them would turn the driver's view.
    if (notInVehicle) {
        UpdateDeltaViewAngles(viewAngles);
    }
    // Not in the stream; the saved angles count as already set.
    spawnAnglesSet = true;
    savefile->ReadInt(buttonMask);
    savefile->ReadInt(oldButtons);
    // Read only to keep the stream in step; the value is overwritten with 0 just below.
    savefile->ReadInt(oldFlags);
    // A restored player starts with no impulse sequence: the first tic fires none.
    usercmd.flags = 0;
    oldFlags = 0;
    savefile->ReadInt(lastHitTime);
    savefile->ReadInt(lastSndHitTime);
    SkipInt(savefile);
    // The links to script variables are not part of this stream, so they are made again on each
    // load.
    LinkScriptVariables();
}

void zkPlayer::SaveWeaponsAndState(zkSaveGame* savefile) const {
    inventory.Save(savefile);
    savefile->WriteInt(weapon);
    // The HUD is written here, in the middle of the part, and must be read at the same point,
    // between the weapon and the fists.
    savefile->WriteUserInterface(hud, false);
    savefile->WriteInt(weaponFists);
    savefile->WriteInt(lastDmgTime);
    savefile->WriteInt(deathClearContentsTime);
    savefile->WriteBool(doingDeathSkin);
    savefile->WriteFloat(stamina);
    // Two places in a row with no member behind them, a float and then an integer;
    // RestoreWeaponsAndState skips them in that order.
    savefile->WriteFloat(UNUSED_FLOAT);
    savefile->WriteInt(UNUSED_INT);
    savefile->WriteBool(healthPulse);
    savefile->WriteBool(spiritPulse);
    savefile->WriteInt(UNUSED_INT);
    savefile->WriteBool(UNUSED_FLAG);
    savefile->WriteBool(weaponToggledOff);
    savefile->WriteInt(spectator);
    // The colour and its index are both stored, so a load brings back the pair without going
    // through UpdateTeam.
    savefile->WriteVec3(teamColor);
    savefile->WriteInt(teamColorIndex);
    savefile->WriteBool(scoreBoardOpen);
    savefile->WriteBool(forceScoreBoard);
    savefile->WriteBool(forceRespawn);
    savefile->WriteBool(spectating);
    savefile->WriteInt(UNUSED_INT);
    savefile->WriteBool(lastHitToggle);
    savefile->WriteBool(forcedReady);
    savefile->WriteBool(wantSpectate);
    savefile->WriteBool(weaponGone);
    savefile->WriteBool(useInitialSpawns);
    savefile->WriteInt(latchedTeam);
    savefile->WriteInt(duelRank);
    savefile->WriteInt(duelLine);
    savefile->WriteInt(teleportEntity);
    // A plain entity slot number, which is why the reading side checks its range.
    savefile->WriteInt(teleportKiller);
    savefile->WriteInt(minRespawnTime);
    savefile->WriteInt(maxRespawnTime);
}

// Mirrors SaveWeaponsAndState line for line; the skips stand exactly where that method writes its
// unused constants.
void zkPlayer::RestoreWeaponsAndState(zkRestoreGame* savefile) {
    inventory.Restore(savefile);
    savefile->ReadInt(weapon);
    savefile->ReadUserInterface(hud);
    savefile->ReadInt(weaponFists);
    savefile->ReadInt(lastDmgTime);
    savefile->ReadInt(deathClearContentsTime);
    savefile->ReadBool(doingDeathSkin);
    savefile->ReadFloat(stamina);
    // Matches the unused float and integer written after stamina.
    SkipFloat(savefile);
    SkipInt(savefile);
    savefile->ReadBool(healthPulse);
    savefile->ReadBool(spiritPulse);
    SkipInt(savefile);
    SkipBool(savefile);
    savefile->ReadBool(weaponToggledOff);
    savefile->ReadInt(spectator);
    savefile->ReadVec3(teamColor);
    savefile->ReadInt(teamColorIndex);
    savefile->ReadBool(scoreBoardOpen);
    savefile->ReadBool(forceScoreBoard);
    savefile->ReadBool(forceRespawn);
    savefile->ReadBool(spectating);
    SkipInt(savefile);
    savefile->ReadBool(lastHitToggle);
    savefile->ReadBool(forcedReady);
    savefile->ReadBool(wantSpectate);
    savefile->ReadBool(weaponGone);
    savefile->ReadBool(useInitialSpawns);
    savefile->ReadInt(latchedTeam);
    savefile->ReadInt(duelRank);
    savefile->ReadInt(duelLine);
    savefile->ReadInt(teleportEntity);
    savefile->ReadInt(teleportKiller);
    // The teleport's exit damages the player from this entity's slot: a damaged save must not name one past the end.
    if (teleportKiller < -1 || teleportKiller >= MAX_GENTITIES) {
        // -1 passes the test, and so does each slot from 0 to MAX_GENTITIES - 1; -2 or
        // MAX_GENTITIES itself is reported as an error.
        gameLocal.Error("zkPlayer::Restore: bad teleport killer %d", teleportKiller);
    }
    savefile->ReadInt(minRespawnTime);
    savefile->ReadInt(maxRespawnTime);
}

void zkPlayer::SaveBodyAndView(zkSaveGame* savefile) const {
    savefile->WriteVec3(firstPersonViewOrigin);
    savefile->WriteMat3(firstPersonViewAxis);
    savefile->WriteInt(hipJoint);
    savefile->WriteInt(chestJoint);
    savefile->WriteInt(headJoint);
    savefile->WriteEmbeddedObject(physicsObj);
    // The count goes ahead of the entries so the reader knows how many area and position pairs
    // follow.
    savefile->WriteInt(aasLocation.Num());
    for (int i = 0; i < aasLocation.Num(); i++) {
        savefile->WriteInt(aasLocation[i].areaNum);
        savefile->WriteVec3(aasLocation[i].pos);
    }
    savefile->WriteInt(bobFoot);
    savefile->WriteFloat(runFraction);
    savefile->WriteFloat(bobFrac);
    savefile->WriteInt(bobCycle);
    savefile->WriteFloat(xyspeed);
    savefile->WriteInt(playerStateWordA);
    savefile->WriteFloat(playerStateWordB);
    savefile->WriteFloat(idealLegsYaw);
    savefile->WriteFloat(legsYaw);
    savefile->WriteBool(legsForward);
    savefile->WriteFloat(oldViewYaw);
    savefile->WriteAngles(viewBobAngles);
    savefile->WriteVec3(viewBob);
    savefile->WriteInt(landChange);
    savefile->WriteInt(landTime);
    savefile->WriteInt(currentWeapon);
    savefile->WriteInt(idealWeapon);
    savefile->WriteInt(previousWeapon);
    savefile->WriteInt(weaponSwitchTime);
    savefile->WriteBool(weaponEnabled);
    savefile->WriteBool(showWeaponViewModel);
    savefile->WriteDecl(skin);
    // Keeps the place of a string; the reader takes it into a local that is then dropped.
    savefile->WriteString("");
    savefile->WriteInt(numProjectilesFired);
    savefile->WriteInt(numProjectileHits);
    savefile->WriteBool(UNUSED_FLAG);
    savefile->WriteInt(airTime);
    savefile->WriteInt(UNUSED_INT);
    savefile->WriteBool(UNUSED_FLAG);
    savefile->WriteBool(UNUSED_FLAG);
    savefile->WriteVec3(vec3Zero);
    WriteInterpolate(savefile, fovInterp);
    WriteInterpolate(savefile, centerView);
    savefile->WriteBool(fxFov);
    savefile->WriteFloat(fixedFov);
    savefile->WriteInt(influenceActive);
    savefile->WriteFloat(UNUSED_FLOAT);
    // Three empty references of different kinds, an object, a material and a declaration. Each
    // needs its own matching read, so they cannot be merged or reordered.
    savefile->WriteObject(nullptr);
    savefile->WriteMaterial(nullptr);
    savefile->WriteDecl(nullptr);
    savefile->WriteObject(privateCameraView);
    // No count is written for either log, so their lengths are part of the format: changing one
    // would shift everything after it, starting with currentLoggedAccel.
    for (const zkAngles& angles : loggedViewAngles) {
        savefile->WriteAngles(angles);
    }
    for (const loggedAccel_t& accel : loggedAccel) {
        savefile->WriteInt(accel.time);
        savefile->WriteVec3(accel.dir);
    }
    savefile->WriteInt(currentLoggedAccel);
}

void zkPlayer::RestoreBodyAndView(zkRestoreGame* savefile) {
    savefile->ReadVec3(firstPersonViewOrigin);
    savefile->ReadMat3(firstPersonViewAxis);
    // What the player was dragging is not saved, so a load starts with nothing held.
    dragEntity.Clear();
    savefile->ReadInt(hipJoint);
    savefile->ReadInt(chestJoint);
    savefile->ReadInt(headJoint);
    savefile->ReadEmbeddedObject(physicsObj);
    // Made current only after the embedded object has been read, so the player runs on its own
    // physics object with the saved state in it.
    SetPhysics(&physicsObj);
    // Reads the count and entries that SaveBodyAndView writes at this point, checking them on the
    // way.
    RestoreAASLocations(savefile);
    savefile->ReadInt(bobFoot);
    savefile->ReadFloat(runFraction);
    savefile->ReadFloat(bobFrac);
    savefile->ReadInt(bobCycle);
    savefile->ReadFloat(xyspeed);
    savefile->ReadInt(playerStateWordA);
    savefile->ReadFloat(playerStateWordB);
    savefile->ReadFloat(idealLegsYaw);
    savefile->ReadFloat(legsYaw);
    savefile->ReadBool(legsForward);
    savefile->ReadFloat(oldViewYaw);
    savefile->ReadAngles(viewBobAngles);
    savefile->ReadVec3(viewBob);
    savefile->ReadInt(landChange);
    savefile->ReadInt(landTime);
    savefile->ReadInt(currentWeapon);
    savefile->ReadInt(idealWeapon);
    savefile->ReadInt(previousWeapon);
    savefile->ReadInt(weaponSwitchTime);
    savefile->ReadBool(weaponEnabled);
    savefile->ReadBool(showWeaponViewModel);
    // Pairs with WriteDecl on the saving side.
    savefile->ReadSkin(skin);
    zkStr unusedText;
    savefile->ReadString(unusedText);
    savefile->ReadInt(numProjectilesFired);
    savefile->ReadInt(numProjectileHits);
    SkipBool(savefile);
    savefile->ReadInt(airTime);
    SkipInt(savefile);
    SkipBool(savefile);
    SkipBool(savefile);
    zkVec3 unusedVector;
    savefile->ReadVec3(unusedVector);
    ReadInterpolate(savefile, fovInterp);
    ReadInterpolate(savefile, centerView);
    savefile->ReadBool(fxFov);
    savefile->ReadFloat(fixedFov);
    savefile->ReadInt(influenceActive);
    SkipFloat(savefile);
    // These locals take the three empty references; no member is touched by them.
    zkClass* unusedObject = nullptr;
    savefile->ReadObject(unusedObject);
    const zkMaterial* unusedMaterial = nullptr;
    savefile->ReadMaterial(unusedMaterial);
    const zkDeclSkin* unusedSkin = nullptr;
    savefile->ReadSkin(unusedSkin);
    savefile->ReadObject(privateCameraView);
    // Fills the logs in place and relies on their lengths being the same as when the game was
    // saved.
    for (zkAngles& angles : loggedViewAngles) {
        savefile->ReadAngles(angles);
    }
    for (loggedAccel_t& accel : loggedAccel) {
        savefile->ReadInt(accel.time);
        savefile->ReadVec3(accel.dir);
    }
    savefile->ReadInt(currentLoggedAccel);
}

// Reads the list with its limits checked before the loop: the count is bounded by the map's
// navigation files, and each area is tested against the file at the same index.
void zkPlayer::RestoreAASLocations(zkRestoreGame* savefile) {
    int count = 0;
    savefile->ReadInt(count);
    // One location per navigation file of the map; any other count is a
    // damaged save, not a reason to allocate without end.
    if (count < 0 || count > gameLocal.NumNavigationAreas()) {
        // With three navigation files, counts 0 to 3 pass, while -1 or 4 is an error.
        gameLocal.Error("zkPlayer::Restore: bad navigation location count %d", count);
    }
    // Emptied first so that entry i lines up with navigation file i; leftovers would push the
    // appended entries to higher indexes.
    aasLocation.Clear();
    for (int i = 0; i < count; i++) {
        aasLocation_t location{0, vec3Zero};
        savefile->ReadInt(location.areaNum);
        savefile->ReadVec3(location.pos);
        // Monsters chasing the player route to this area through the same navigation object.
        const zkAAS* aas = gameLocal.GetAAS(i);
        // Where no navigation object is loaded for the index, the area is kept unchecked.
        if (aas != nullptr && !IsAreaOrNone(*aas, location.areaNum)) {
            gameLocal.Error("zkPlayer::Restore: bad navigation area %d", location.areaNum);
        }
        aasLocation.Append(location);
    }
}

void zkPlayer::SaveFocusAndNetwork(zkSaveGame* savefile) const {
    // Only the entity is saved, not the GUI pointer that goes with it.
    savefile->WriteObject(focusGuiEntity);
    savefile->WriteInt(UNUSED_INT);
    savefile->WriteUserInterface(cursor, false);
    savefile->WriteInt(oldMouseX);
    savefile->WriteInt(oldMouseY);
    savefile->WriteBool(tipUp);
    savefile->WriteInt(lastDamageDefIndex);
    savefile->WriteVec3(lastDamageDir);
    savefile->WriteInt(lastDamageLocation);
    savefile->WriteInt(smoothedFrame);
    savefile->WriteBool(smoothedOriginUpdated);
    savefile->WriteVec3(smoothedOrigin);
    savefile->WriteAngles(smoothedAngles);
    savefile->WriteBool(ready);
    savefile->WriteBool(UNUSED_FLAG);
    savefile->WriteBool(leader);
    savefile->WriteInt(spectateCycleTime);
    // A filler of the integer kind, read back by SkipInt.
    savefile->WriteInt(UNUSED_TIME);
    savefile->WriteBool(dialogActive);
    savefile->WriteBool(dialogLocksWeapons);
    // This is the cvar's value; the player's own stamina member is stored earlier, in
    // SaveWeaponsAndState.
    savefile->WriteFloat(pm_stamina.GetFloat());
}

// Hands the cvar's value back through savedStamina and does not set it here, because
// ApplySpawnCVars has yet to run.
void zkPlayer::RestoreFocusAndNetwork(zkRestoreGame* savefile, float& savedStamina) {
    savefile->ReadObject(focusGuiEntity);
    // The GUI pointer is not in the stream, so it is cleared and none from before the load is kept
    // beside the restored entity.
    focusGui = nullptr;
    SkipInt(savefile);
    savefile->ReadUserInterface(cursor);
    savefile->ReadInt(oldMouseX);
    savefile->ReadInt(oldMouseY);
    savefile->ReadBool(tipUp);
    savefile->ReadInt(lastDamageDefIndex);
    savefile->ReadVec3(lastDamageDir);
    savefile->ReadInt(lastDamageLocation);
    savefile->ReadInt(smoothedFrame);
    savefile->ReadBool(smoothedOriginUpdated);
    savefile->ReadVec3(smoothedOrigin);
    savefile->ReadAngles(smoothedAngles);
    savefile->ReadBool(ready);
    SkipBool(savefile);
    savefile->ReadBool(leader);
    savefile->ReadInt(spectateCycleTime);
    SkipInt(savefile);
    savefile->ReadBool(dialogActive);
    savefile->ReadBool(dialogLocksWeapons);
    savefile->ReadFloat(savedStamina);
}
