// The game player's saved state that the other save steps do not carry:
// fire tables, the lighter, the hawk, the out-of-body sounds, the HUD's
// progress bar, the view's clamps and shakes, the weapon locks, the
// attackers shown on the HUD and the cinematic field of view.

#include <cmath>

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/Target.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"

namespace {
bool FireTableValid(const wqPlayer::fireInfo_t (&table)[wqPlayer::FIRE_INFO_SLOTS]) {
    for (const wqPlayer::fireInfo_t& row : table) {
        if (row.ammoType < 0 || row.ammoType >= zkInventory::MAX_AMMO_TYPES || row.ammoRequired < 0 || row.maxAmmo < 0 || row.lowAmmo < 0) {
            return false;
        }
    }
    return true;
}

bool AllFinite(std::initializer_list<float> values) {
    for (float value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}
}  // namespace

void wqPlayer::SaveGameRows(zkSaveGame* savefile) const {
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
    for (const attackerSlot_t& slot : attackerSlots) {
        savefile->WriteInt(slot.handle);
        savefile->WriteInt(slot.time);
        savefile->WriteBool(slot.shown);
    }
    savefile->WriteBool(IsLighterOn());
}

void wqPlayer::RestoreGameRows(zkRestoreGame* savefile) {
    savefile->Read(fireInfo, sizeof(fireInfo));
    savefile->Read(altFireInfo, sizeof(altFireInfo));
    // The HUD indexes the ammunition counts by these types every frame.
    if (!FireTableValid(fireInfo) || !FireTableValid(altFireInfo)) {
        savefile->Error("wqPlayer::Restore: a fire table names an ammunition type out of range");
    }
    savefile->ReadFloat(lighterTemperature);
    savefile->ReadRenderLight(lighterLightParams);
    savefile->ReadInt(hawk);
    savefile->ReadInt(nextHawkCommentTime);
    savefile->ReadBool(hawkActive);
    savefile->ReadBool(lowHealthSoundOn);
    savefile->ReadInt(lastRechargeBlockTime);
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
    savefile->ReadVec3(spawnEyePosition);
    savefile->ReadFloat(viewSensitivity);
    savefile->ReadInt(lastResurrectTime);
    savefile->ReadBool(weaponsLocked);
    float fov[6] = {};
    for (float& value : fov) {
        savefile->ReadFloat(value);
    }
    savefile->ReadBool(scopeView);
    savefile->ReadInt(ddaSampleCount);
    savefile->ReadFloat(ddaSampleSum);
    savefile->ReadInt(unlockedWeapons);
    savefile->ReadBool(cinematicViewLock);
    savefile->ReadBool(nearPortal);
    savefile->ReadBool(tunnelMode);
    for (attackerSlot_t& slot : attackerSlots) {
        savefile->ReadInt(slot.handle);
        savefile->ReadInt(slot.time);
        savefile->ReadBool(slot.shown);
    }
    bool lighterWasOn = false;
    savefile->ReadBool(lighterWasOn);
    if (!AllFinite({lighterTemperature, progressBarValue, boundYawLimit, boundPitchLimit, viewShakeAmount,
                    viewSensitivity, ddaSampleSum, fov[0], fov[1], fov[2], fov[3], fov[4], fov[5]}) ||
        fov[1] < 0.0f || fov[2] < 0.0f || fov[3] < 0.0f || ddaSampleCount < 0) {
        savefile->Error("wqPlayer::Restore: bad view, lighter or difficulty values");
    }
    cinematicFov.Init(fov[0], fov[1], fov[2], fov[3], fov[4], fov[5]);
    kickSpring = spawnArgs.GetFloat("kickSpring", "0");
    kickDamping = spawnArgs.GetFloat("kickDamping", "0");
    lighterLight = NO_LIGHT;
    if (lighterWasOn && gameRenderWorld != nullptr) {
        lighterLight = RenderWorldAddLightDef(gameRenderWorld, &lighterLightParams);
    }
}
