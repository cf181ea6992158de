/*
 * Keeps an earlier layout of the player's save step alive, so that a test can write a save in it
 * through the ordinary save path. One class spells out the rows in their old order; the other
 * swaps that function into the save entry of wqPlayer's type record and puts the former one back
 * when it is destroyed. A save written while the writer exists takes the old layout, and one
 * written after it is gone takes the current layout. The build number in the save is not touched
 * here, so a test has to lower it itself before loading.
 */
#ifndef TESTS_GAME_SPECIFIC_PLAYER_PLAYEROLDLAYOUT_H
#define TESTS_GAME_SPECIFIC_PLAYER_PLAYEROLDLAYOUT_H

// The game player's save step as builds before the fixed row order wrote
// it, for tests that make saves of those builds.

#include "game/world/Target.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"

namespace playertest {

// The player's step as the build before the fixed row order wrote it.
class OldLayoutPlayer : public wqPlayer {
public:
    // The order and type of each write are the format itself: nothing here writes a tag or a name
    // beside a value, so a moved or added line makes bytes that no longer stand for the old
    // layout. The GUI overlay, the camera clip model, firstHalfCounter and deathPlacement are left
    // out on purpose.
    void SaveOldLayout(zkSaveGame* savefile) const {
        savefile->WriteBool(spiritWalking);
        savefile->WriteInt(stateBits);
        savefile->WriteFloat(GetEyeHeight());
        playerView.SaveEffects(savefile);
        cameraInterpolator.Save(savefile);
        savefile->WriteAngles(localViewAngles);
        savefile->WriteMat3(localViewAxis);
        savefile->WriteBool(inCinematic);
        savefile->WriteBool(cinematicLocksWeapons);
        savefile->WriteInt(savedWeapon);
        savefile->WriteInt(savedUnlockedWeapons);
        savefile->WriteInt(guiLockConsole);
        savefile->WriteEmbeddedObject(vehicleInterfaceLocal);
        // Gives the same bytes as three WriteFloat calls in list order. A braced list needs one
        // element type, so neighbouring rows are grouped by type.
        for (float value : {fatalFallSpeed, softFallSpeed, jumpFallSpeed}) {
            savefile->WriteFloat(value);
        }
        for (int value : {lastDamageTime, lastAttacker, attackerCreditEndTime}) {
            savefile->WriteInt(value);
        }
        savefile->WriteBool(frozen);
        savefile->WriteBool(finalDeath);
        savefile->WriteInt(deathLookAtEntity);
        savefile->WriteString(deathLookAtBone.c_str());
        savefile->WriteString(deathCameraBone.c_str());
        savefile->WriteInt(ddaEnemyCount);
        savefile->WriteFloat(ddaProbability);
        savefile->WriteInt(ddaHeartbeatInterval);
        for (int value : {spiritProxy, possessedBody, weaponBeforeSpirit, lastSpiritToggleTime, spiritLockoutEndTime,
                          spiritDrainInterval, deathWalkStartTime, deathWalkPower, hand, nextHand}) {
            savefile->WriteInt(value);
        }
        for (bool value : {possessed, deathWalking, enteringDeathWalk, deathWalkSucceeded, spiritEnabled}) {
            savefile->WriteBool(value);
        }
        savefile->WriteFloat(deathWalkFlash);
        savefile->WriteFloat(deathWalkFov);
        weaponHandState.Save(savefile);
        // The whole table goes out as raw memory, so the element's field order and the array's
        // length are part of the layout.
        savefile->Write(fireInfo, sizeof(fireInfo));
        savefile->Write(altFireInfo, sizeof(altFireInfo));
        savefile->WriteFloat(lighterTemperature);
        savefile->WriteRenderLight(lighterLightParams);
        savefile->WriteInt(hawk);
        savefile->WriteInt(nextHawkCommentTime);
        savefile->WriteBool(hawkActive);
        savefile->WriteBool(lowHealthSoundOn);
        savefile->WriteInt(lastRechargeBlockTime);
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
        savefile->WriteVec3(spawnEyePosition);
        savefile->WriteFloat(viewSensitivity);
        savefile->WriteInt(lastResurrectTime);
        savefile->WriteBool(weaponsLocked);
        for (float value : {cinematicFov.GetStartTime(), cinematicFov.GetAccelTime(), cinematicFov.GetDecelTime(),
                            cinematicFov.GetDuration(), cinematicFov.GetStartValue(), cinematicFov.GetEndValue()}) {
            savefile->WriteFloat(value);
        }
        savefile->WriteBool(scopeView);
        savefile->WriteInt(ddaSampleCount);
        savefile->WriteFloat(ddaSampleSum);
        savefile->WriteInt(unlockedWeapons);
        savefile->WriteBool(cinematicViewLock);
        savefile->WriteBool(nearPortal);
        savefile->WriteBool(tunnelMode);
        // No slot count is written, so the length of attackerSlots is fixed by the layout too.
        for (const attackerSlot_t& slot : attackerSlots) {
            savefile->WriteInt(slot.handle);
            savefile->WriteInt(slot.time);
            savefile->WriteBool(slot.shown);
        }
        // Stores whether the lighter is lit, not the handle of its light.
        savefile->WriteBool(IsLighterOn());
    }
};

// Points the player's save step at the old layout for the life of the object.
class OldLayoutWriter {
public:
    // The initialiser reads the current step before the body replaces it. Writers that nest
    // therefore unwind correctly, the inner one putting back what the outer one had set.
    OldLayoutWriter() : kept(wqPlayer::Type.Save) {
        wqPlayer::Type.Save = static_cast<classSaveFunc_t>(&OldLayoutPlayer::SaveOldLayout);
    }
    ~OldLayoutWriter() { wqPlayer::Type.Save = kept; }
    // A copy would restore the step a second time from its own destructor, perhaps while another
    // writer is in force.
    OldLayoutWriter(const OldLayoutWriter&) = delete;
    OldLayoutWriter& operator=(const OldLayoutWriter&) = delete;

private:
    classSaveFunc_t kept;
};

}  // namespace playertest

#endif
