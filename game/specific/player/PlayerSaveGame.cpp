// The game player's own step of a saved game. The rows go in one fixed
// order, which writer and reader share; the members kept beyond them follow.
// Saves of earlier builds wrote the same members in another order and are
// still read in that order.

#include <cmath>

#include "baselib/math/Math.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/world/Target.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Vehicle.h"
#include "ui/UserInterface.h"

namespace {
// The tables come out of a save as raw bytes, so nothing has looked at their numbers before this.
// An ammoType has to be a usable index, 0 to MAX_AMMO_TYPES - 1, and the three amounts may be zero
// but not negative. One bad row refuses the whole table.
bool FireTableValid(const wqPlayer::fireInfo_t (&table)[wqPlayer::FIRE_INFO_SLOTS]) {
    for (const wqPlayer::fireInfo_t& row : table) {
        if (row.ammoType < 0 || row.ammoType >= zkInventory::MAX_AMMO_TYPES || row.ammoRequired < 0 || row.maxAmmo < 0 || row.lowAmmo < 0) {
            return false;
        }
    }
    return true;
}

// Checks the origin, the three view angles and all nine floats of each of the three matrices,
// stopping at the first that is infinite or not a number. The crouched flag is not looked at, and
// nothing here asks whether a matrix is a proper rotation.
bool PlacementFinite(const wqPlayer::placement_t& placement) {
    const zkAngles& view = placement.viewAngles;
    if (!AllFinite({placement.origin.x, placement.origin.y, placement.origin.z, view.pitch, view.yaw, view.roll})) {
        return false;
    }
    for (const zkMat3* matrix : {&placement.axis, &placement.viewAxis, &placement.orientation}) {
        if (!AllFinite(matrix->ToFloatPtr(), 9)) {
            return false;
        }
    }
    return true;
}
}  // namespace

// Restore makes the matching reads in the same order, so a value added, dropped or moved here
// needs the same change there. Saves already on disk also need a build-number test, in the way
// RestoreDeathPlacement has one.
void wqPlayer::Save(zkSaveGame* savefile) const {
    // Both tables go out as plain memory. Their length follows from the layout of fireInfo_t and
    // from FIRE_INFO_SLOTS, so changing either one changes how many bytes Restore and
    // RestoreOldRowOrder ask for.
    savefile->Write(fireInfo, sizeof(fireInfo));
    savefile->Write(altFireInfo, sizeof(altFireInfo));
    savefile->WriteFloat(lighterTemperature);
    savefile->WriteRenderLight(lighterLightParams);
    // The braces fix the order on disk. The proxy and the hawk are entity handles kept as plain
    // numbers, to be looked up again through EntityForHandle after the load.
    for (int value : {spiritProxy, weaponBeforeSpirit, hawk, nextHawkCommentTime}) {
        savefile->WriteInt(value);
    }
    for (bool value : {hawkActive, spiritWalking, deathWalking, finalDeath}) {
        savefile->WriteBool(value);
    }
    savefile->WriteInt(guiLockConsole);
    savefile->WriteFloat(deathWalkFlash);
    savefile->WriteInt(deathWalkStartTime);
    savefile->WriteInt(deathWalkPower);
    for (bool value : {enteringDeathWalk, inCinematic, lowHealthSoundOn, possessed}) {
        savefile->WriteBool(value);
    }
    savefile->WriteFloat(0.0f);  // a view blend row nothing here keeps
    savefile->WriteFloat(deathWalkFov);
    savefile->WriteInt(savedWeapon);
    savefile->WriteInt(savedUnlockedWeapons);
    savefile->WriteInt(lastRechargeBlockTime);
    weaponHandState.Save(savefile);
    for (int value : {hand, nextHand, possessedBody}) {
        savefile->WriteInt(value);
    }
    savefile->WriteEmbeddedObject(vehicleInterfaceLocal);
    // The vehicle is written a second time, next to the interface that holds it, so that Restore
    // can compare the two. The same pointer decides further down whether the vehicle's axis rows
    // are written at all.
    wqVehicle* piloted = vehicleInterfaceLocal.GetVehicle();
    savefile->WriteObject(piloted);
    savefile->WriteInt(deathLookAtEntity);
    savefile->WriteString(deathLookAtBone.c_str());
    savefile->WriteString(deathCameraBone.c_str());
    SaveSoundsToViewShake(savefile);
    savefile->WriteInt(0);  // a shake row nothing here keeps
    savefile->WriteVec3(spawnEyePosition);
    for (float value : {fatalFallSpeed, softFallSpeed, jumpFallSpeed}) {
        savefile->WriteFloat(value);
    }
    // The null test comes first because there may be no overlay; IsUniqued is then not called and
    // the flag goes out as false.
    savefile->WriteUserInterface(overlayGui, overlayGui != nullptr && overlayGui->IsUniqued());
    savefile->WriteClipModel(cameraClipModel);
    savefile->WriteFloat(viewSensitivity);
    for (int value : {lastResurrectTime, spiritDrainInterval, ddaHeartbeatInterval, lastSpiritToggleTime}) {
        savefile->WriteInt(value);
    }
    savefile->WriteBool(deathWalkSucceeded);
    savefile->WriteBool(weaponsLocked);
    savefile->WriteAngles(localViewAngles);
    savefile->WriteMat3(localViewAxis);
    savefile->WriteInt(spiritLockoutEndTime);
    // The interpolation is stored as its six parameters, in the order in which FinishRestore hands
    // them to Init. That makes fov[0] the start time, fov[1] to fov[3] the acceleration,
    // deceleration and duration, and fov[4] and fov[5] the two end values.
    for (float value : {cinematicFov.GetStartTime(), cinematicFov.GetAccelTime(), cinematicFov.GetDecelTime(),
                        cinematicFov.GetDuration(), cinematicFov.GetStartValue(), cinematicFov.GetEndValue()}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteBool(spiritEnabled);
    savefile->WriteInt(attackerCreditEndTime);
    SaveScopeToTunnel(savefile);
    savefile->WriteInt(firstHalfCounter);
    for (const attackerSlot_t& slot : attackerSlots) {
        savefile->WriteInt(slot.handle);
        savefile->WriteInt(slot.time);
        savefile->WriteBool(slot.shown);
    }
    // These rows exist only for a player in a vehicle: nine floats of axis and three of its first
    // row. Restore has to reach the same yes or no, or each later read would be off by twelve
    // floats.
    if (piloted != nullptr) {
        savefile->WriteMat3(piloted->GetPhysics()->GetAxis());
        savefile->WriteVec3(piloted->GetPhysics()->GetAxis()[0]);
    }
    cameraInterpolator.Save(savefile);
    // Only the fact that the lighter burns is kept, not the handle of its light. FinishRestore
    // makes a new light from lighterLightParams when this is true.
    savefile->WriteBool(IsLighterOn());
    // Kept beyond the rows: the physics flags, the eye, the view's effects and the damage bookkeeping.
    savefile->WriteInt(stateBits);
    // The qualified name calls the zkActor version even where a derived class overrides it.
    savefile->WriteFloat(zkActor::GetEyeHeight());
    playerView.SaveEffects(savefile);
    savefile->WriteBool(cinematicLocksWeapons);
    savefile->WriteInt(lastDamageTime);
    savefile->WriteInt(lastAttacker);
    savefile->WriteBool(frozen);
    savefile->WriteInt(ddaEnemyCount);
    savefile->WriteFloat(ddaProbability);
    // This block stays last, because a reader of a save without it simply stops before it.
    SaveDeathPlacement(savefile);
}

// This run of values is identical in both row orders: RestoreOldRowOrder uses the same reader as
// Restore. A change to the block therefore also changes how saves of earlier builds are read.
void wqPlayer::SaveSoundsToViewShake(zkSaveGame* savefile) const {
    spiritSounds.Save(savefile);
    deathWalkSounds.Save(savefile);
    wallWalkSounds.Save(savefile);
    savefile->WriteBool(progressBarShown);
    savefile->WriteFloat(progressBarValue);
    WriteInterpolate(savefile, progressBarInterp);
    savefile->WriteInt(progressBarState);
    savefile->WriteBool(boundViewLimited);
    savefile->WriteFloat(boundYawLimit);
    savefile->WriteFloat(boundPitchLimit);
    savefile->WriteFloat(viewShakeAmount);
    savefile->WriteInt(viewShakeTime);
}

// The values are taken as they come. FinishRestore later tests the progress bar value, both bound
// limits and the shake amount for being finite.
void wqPlayer::RestoreSoundsToViewShake(zkRestoreGame* savefile) {
    spiritSounds.Restore(savefile);
    deathWalkSounds.Restore(savefile);
    wallWalkSounds.Restore(savefile);
    savefile->ReadBool(progressBarShown);
    savefile->ReadFloat(progressBarValue);
    ReadInterpolate(savefile, progressBarInterp);
    savefile->ReadInt(progressBarState);
    savefile->ReadBool(boundViewLimited);
    savefile->ReadFloat(boundYawLimit);
    savefile->ReadFloat(boundPitchLimit);
    savefile->ReadFloat(viewShakeAmount);
    savefile->ReadInt(viewShakeTime);
}

// Also shared by both row orders. The weapon mask travels here, so a loaded game goes on with the
// restrictions it was saved under.
void wqPlayer::SaveScopeToTunnel(zkSaveGame* savefile) const {
    savefile->WriteBool(scopeView);
    savefile->WriteInt(ddaSampleCount);
    savefile->WriteFloat(ddaSampleSum);
    savefile->WriteInt(unlockedWeapons);
    savefile->WriteBool(cinematicViewLock);
    savefile->WriteBool(nearPortal);
    savefile->WriteBool(tunnelMode);
}

// The sample count and sum are only checked afterwards, in FinishRestore, which refuses a negative
// count and a sum that is not finite. A count of zero is valid, since that is what Spawn sets.
void wqPlayer::RestoreScopeToTunnel(zkRestoreGame* savefile) {
    savefile->ReadBool(scopeView);
    savefile->ReadInt(ddaSampleCount);
    savefile->ReadFloat(ddaSampleSum);
    savefile->ReadInt(unlockedWeapons);
    savefile->ReadBool(cinematicViewLock);
    savefile->ReadBool(nearPortal);
    savefile->ReadBool(tunnelMode);
}

void wqPlayer::SaveDeathPlacement(zkSaveGame* savefile) const {
    savefile->WriteVec3(deathPlacement.origin);
    savefile->WriteMat3(deathPlacement.axis);
    savefile->WriteMat3(deathPlacement.viewAxis);
    savefile->WriteAngles(deathPlacement.viewAngles);
    savefile->WriteMat3(deathPlacement.orientation);
    savefile->WriteBool(deathPlacement.crouched);
}

// On the early return the members keep the values they had before the load. FinishRestore runs
// PlacementFinite on them all the same, so the default placement has to be finite too.
void wqPlayer::RestoreDeathPlacement(zkRestoreGame* savefile) {
    // Older builds kept no way back; a walk loaded from one returns to the default placement.
    if (savefile->GetBuildNumber() < BUILD_WITH_DEATH_PLACEMENT) {
        return;
    }
    savefile->ReadVec3(deathPlacement.origin);
    savefile->ReadMat3(deathPlacement.axis);
    savefile->ReadMat3(deathPlacement.viewAxis);
    savefile->ReadAngles(deathPlacement.viewAngles);
    savefile->ReadMat3(deathPlacement.orientation);
    savefile->ReadBool(deathPlacement.crouched);
}

// The build number picks one of two layouts. Either one fills the members and two temporaries, the
// view interpolation's parameters and the lighter flag, and then FinishRestore checks the values
// and rebuilds what a save cannot hold.
void wqPlayer::Restore(zkRestoreGame* savefile) {
    // SpawnToPoint runs the first Think only when this is set. A loaded player counts as fully set
    // up, so its next respawn thinks at once.
    spawnStepsDone = true;
    float fov[6] = {};
    bool lighterWasOn = false;
    // The old layout is read completely inside this branch. Without the return the reads below
    // would go on past the player's data.
    if (savefile->GetBuildNumber() < BUILD_WITH_PLAYER_ROW_ORDER) {
        RestoreOldRowOrder(savefile, fov, lighterWasOn);
        FinishRestore(savefile, fov, lighterWasOn);
        return;
    }
    savefile->Read(fireInfo, sizeof(fireInfo));
    savefile->Read(altFireInfo, sizeof(altFireInfo));
    savefile->ReadFloat(lighterTemperature);
    savefile->ReadRenderLight(lighterLightParams);
    // The list holds addresses so that the loop fills the members themselves; a list of plain
    // values would only fill copies.
    for (int* value : {&spiritProxy, &weaponBeforeSpirit, &hawk, &nextHawkCommentTime}) {
        savefile->ReadInt(*value);
    }
    for (bool* value : {&hawkActive, &spiritWalking, &deathWalking, &finalDeath}) {
        savefile->ReadBool(*value);
    }
    savefile->ReadInt(guiLockConsole);
    savefile->ReadFloat(deathWalkFlash);
    savefile->ReadInt(deathWalkStartTime);
    savefile->ReadInt(deathWalkPower);
    for (bool* value : {&enteringDeathWalk, &inCinematic, &lowHealthSoundOn, &possessed}) {
        savefile->ReadBool(*value);
    }
    // Takes up the constant zero that Save writes in this place. The value is dropped, but without
    // the read every later value would be taken from the wrong position.
    float unusedBlend = 0.0f;
    savefile->ReadFloat(unusedBlend);
    savefile->ReadFloat(deathWalkFov);
    savefile->ReadInt(savedWeapon);
    savefile->ReadInt(savedUnlockedWeapons);
    savefile->ReadInt(lastRechargeBlockTime);
    weaponHandState.Restore(savefile);
    for (int* value : {&hand, &nextHand, &possessedBody}) {
        savefile->ReadInt(*value);
    }
    savefile->ReadEmbeddedObject(vehicleInterfaceLocal);
    zkClass* savedVehicle = nullptr;
    savefile->ReadObject(savedVehicle);
    wqVehicle* piloted = vehicleInterfaceLocal.GetVehicle();
    // Save wrote its optional axis rows according to the vehicle it had, while the test further
    // down asks the vehicle interface. Agreement between the two guarantees that both sides decide
    // alike. For a player on foot both pointers are null and the test passes.
    if (savedVehicle != piloted) {
        savefile->Error("wqPlayer::Restore: the piloted vehicle is not the one the vehicle interface holds");
    }
    savefile->ReadInt(deathLookAtEntity);
    savefile->ReadString(deathLookAtBone);
    savefile->ReadString(deathCameraBone);
    RestoreSoundsToViewShake(savefile);
    int unusedShake = 0;
    savefile->ReadInt(unusedShake);
    savefile->ReadVec3(spawnEyePosition);
    for (float* value : {&fatalFallSpeed, &softFallSpeed, &jumpFallSpeed}) {
        savefile->ReadFloat(*value);
    }
    savefile->ReadUserInterface(overlayGui);
    savefile->ReadClipModel(cameraClipModel);
    // The clip model is tied to this player again after loading; with no model there is nothing to
    // tie.
    if (cameraClipModel != nullptr) {
        cameraClipModel->SetOwner(this);
    }
    savefile->ReadFloat(viewSensitivity);
    for (int* value : {&lastResurrectTime, &spiritDrainInterval, &ddaHeartbeatInterval, &lastSpiritToggleTime}) {
        savefile->ReadInt(*value);
    }
    savefile->ReadBool(deathWalkSucceeded);
    savefile->ReadBool(weaponsLocked);
    savefile->ReadAngles(localViewAngles);
    savefile->ReadMat3(localViewAxis);
    savefile->ReadInt(spiritLockoutEndTime);
    // The six numbers stay in a local array until FinishRestore has checked them, and only then
    // reach cinematicFov.
    for (float& value : fov) {
        savefile->ReadFloat(value);
    }
    savefile->ReadBool(spiritEnabled);
    savefile->ReadInt(attackerCreditEndTime);
    RestoreScopeToTunnel(savefile);
    savefile->ReadInt(firstHalfCounter);
    for (attackerSlot_t& slot : attackerSlots) {
        savefile->ReadInt(slot.handle);
        savefile->ReadInt(slot.time);
        savefile->ReadBool(slot.shown);
    }
    if (piloted != nullptr) {
        // The vehicle's and the player's physics steps already brought their placements back.
        zkMat3 vehicleAxis;
        zkVec3 vehicleForward;
        // Both values are read only to move past them and are dropped at the end of the block.
        savefile->ReadMat3(vehicleAxis);
        savefile->ReadVec3(vehicleForward);
    }
    cameraInterpolator.Restore(savefile);
    savefile->ReadBool(lighterWasOn);
    savefile->ReadInt(stateBits);
    float eyeHeight = 0.0f;
    savefile->ReadFloat(eyeHeight);
    SetEyeHeight(eyeHeight);
    playerView.RestoreEffects(savefile);
    savefile->ReadBool(cinematicLocksWeapons);
    savefile->ReadInt(lastDamageTime);
    savefile->ReadInt(lastAttacker);
    savefile->ReadBool(frozen);
    savefile->ReadInt(ddaEnemyCount);
    savefile->ReadFloat(ddaProbability);
    // Has to come before FinishRestore, which tests the death placement as well.
    RestoreDeathPlacement(savefile);
    FinishRestore(savefile, fov, lighterWasOn);
}

// Save does not write this order, so the sequence is fixed and must not follow changes made there.
// It has no overlay GUI, camera clip model, firstHalfCounter, second vehicle reference, vehicle
// axis or death placement; those members keep what they held before the load. The two placeholder
// rows are absent too.
void wqPlayer::RestoreOldRowOrder(zkRestoreGame* savefile, float (&fov)[6], bool& lighterWasOn) {
    savefile->ReadBool(spiritWalking);
    savefile->ReadInt(stateBits);
    float eyeHeight = 0.0f;
    savefile->ReadFloat(eyeHeight);
    SetEyeHeight(eyeHeight);
    playerView.RestoreEffects(savefile);
    cameraInterpolator.Restore(savefile);
    savefile->ReadAngles(localViewAngles);
    savefile->ReadMat3(localViewAxis);
    savefile->ReadBool(inCinematic);
    savefile->ReadBool(cinematicLocksWeapons);
    savefile->ReadInt(savedWeapon);
    savefile->ReadInt(savedUnlockedWeapons);
    savefile->ReadInt(guiLockConsole);
    // No separate vehicle reference follows here, so there is nothing to compare as Restore does.
    savefile->ReadEmbeddedObject(vehicleInterfaceLocal);
    savefile->ReadFloat(fatalFallSpeed);
    savefile->ReadFloat(softFallSpeed);
    savefile->ReadFloat(jumpFallSpeed);
    savefile->ReadInt(lastDamageTime);
    savefile->ReadInt(lastAttacker);
    savefile->ReadInt(attackerCreditEndTime);
    savefile->ReadBool(frozen);
    savefile->ReadBool(finalDeath);
    savefile->ReadInt(deathLookAtEntity);
    savefile->ReadString(deathLookAtBone);
    savefile->ReadString(deathCameraBone);
    savefile->ReadInt(ddaEnemyCount);
    savefile->ReadFloat(ddaProbability);
    savefile->ReadInt(ddaHeartbeatInterval);
    // The sequence differs from Save's grouping: possessedBody, for example, is second here but
    // comes after hand and nextHand there. Sorting the list to look like the other one would swap
    // values without any error being raised.
    for (int* value : {&spiritProxy, &possessedBody, &weaponBeforeSpirit, &lastSpiritToggleTime,
                       &spiritLockoutEndTime, &spiritDrainInterval, &deathWalkStartTime, &deathWalkPower, &hand,
                       &nextHand}) {
        savefile->ReadInt(*value);
    }
    for (bool* value : {&possessed, &deathWalking, &enteringDeathWalk, &deathWalkSucceeded, &spiritEnabled}) {
        savefile->ReadBool(*value);
    }
    savefile->ReadFloat(deathWalkFlash);
    savefile->ReadFloat(deathWalkFov);
    weaponHandState.Restore(savefile);
    savefile->Read(fireInfo, sizeof(fireInfo));
    savefile->Read(altFireInfo, sizeof(altFireInfo));
    savefile->ReadFloat(lighterTemperature);
    savefile->ReadRenderLight(lighterLightParams);
    savefile->ReadInt(hawk);
    savefile->ReadInt(nextHawkCommentTime);
    savefile->ReadBool(hawkActive);
    savefile->ReadBool(lowHealthSoundOn);
    savefile->ReadInt(lastRechargeBlockTime);
    RestoreSoundsToViewShake(savefile);
    savefile->ReadVec3(spawnEyePosition);
    savefile->ReadFloat(viewSensitivity);
    savefile->ReadInt(lastResurrectTime);
    savefile->ReadBool(weaponsLocked);
    // The same six parameters in the same order as in the newer layout, so FinishRestore can treat
    // both alike.
    for (float& value : fov) {
        savefile->ReadFloat(value);
    }
    RestoreScopeToTunnel(savefile);
    for (attackerSlot_t& slot : attackerSlots) {
        savefile->ReadInt(slot.handle);
        savefile->ReadInt(slot.time);
        savefile->ReadBool(slot.shown);
    }
    savefile->ReadBool(lighterWasOn);
}

// Both layouts end here. All checks come first, so that no loaded number is used for a placement,
// an interpolation or a light before it has been looked at.
void wqPlayer::FinishRestore(zkRestoreGame* savefile, const float (&fov)[6], bool lighterWasOn) {
    // The HUD indexes the ammunition counts by these types every frame.
    if (!FireTableValid(fireInfo) || !FireTableValid(altFireInfo)) {
        savefile->Error("wqPlayer::Restore: a fire table names an ammunition type out of range");
    }
    // A heartbeat of no time would post itself again at once for ever.
    if (ddaHeartbeatInterval <= 0 || ddaEnemyCount < 0 || !std::isfinite(ddaProbability) ||
        !std::isfinite(fatalFallSpeed) || !std::isfinite(softFallSpeed) || !std::isfinite(jumpFallSpeed)) {
        savefile->Error("wqPlayer::Restore: bad landing or difficulty state");
    }
    // A walk with no body to return to could never end: a damaged save is refused here, not on a later frame.
    if ((spiritWalking || deathWalking) && spiritProxy != 0 && gameLocal.EntityForHandle(spiritProxy) == nullptr) {
        savefile->Error("wqPlayer::Restore: the body left behind (%d) is not in the save", spiritProxy);
    }
    // The three lengths, fov[1] to fov[3], may be zero but not negative. The start time and both
    // end values only have to be finite.
    if (!AllFinite({lighterTemperature, progressBarValue, boundYawLimit, boundPitchLimit, viewShakeAmount,
                    viewSensitivity, ddaSampleSum, fov[0], fov[1], fov[2], fov[3], fov[4], fov[5]}) ||
        fov[1] < 0.0f || fov[2] < 0.0f || fov[3] < 0.0f || ddaSampleCount < 0) {
        savefile->Error("wqPlayer::Restore: bad view, lighter or difficulty values");
    }
    // The resurrection teleports to this place.
    if (!PlacementFinite(deathPlacement)) {
        savefile->Error("wqPlayer::Restore: bad death-walk placement");
    }
    // Three cases: a pilot is joined to its vehicle again, a free player is placed anew, and a
    // bound player is left alone. The pilot comes first and so never reaches RestorePlacement.
    if (wqVehicle* piloted = vehicleInterfaceLocal.GetVehicle(); piloted != nullptr) {
        piloted->RestorePilotInterface(&vehicleInterfaceLocal);
        SetLocalShuttleView(true);
    } else if (GetBindMaster() == nullptr) {
        // The player stands again where it was saved, facing its view: the view axes and the camera start afresh
        // from there. A bound player is left as loaded: its master may come later in the save, and its placement
        // read now would put the player at an unloaded master's place.
        RestorePlacement(physicsObj.GetOrigin(), physicsObj.GetAxis(), viewAngles.ToMat3(), localViewAngles);
    }
    // Runs after the checks above, with the arguments in the order in which Save took them apart.
    cinematicFov.Init(fov[0], fov[1], fov[2], fov[3], fov[4], fov[5]);
    // The kick spring and damping are not in the save, so they are read from the spawn arguments
    // again.
    ReadViewKick();
    // The handle is reset first, so that it names no light when the lighter was off or there is no
    // render world.
    lighterLight = NO_LIGHT;
    if (lighterWasOn && gameRenderWorld != nullptr) {
        lighterLight = RenderWorldAddLightDef(gameRenderWorld, &lighterLightParams);
    }
}
