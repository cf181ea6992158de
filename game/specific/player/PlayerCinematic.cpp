// Scripts and map entities taking control of the game player: cinematics
// and dialogs (which put the weapons away and give them back), a console
// that captures the player's input, screen overlays, the HUD progress bar,
// a private camera and the HUD drawing itself.

#include <cstdint>

#include "baselib/math/Math.h"
#include "baselib/parse/Lexer.h"
#include "framework/CVarSystem.h"
#include "framework/DeclManager.h"
#include "game/cameras/Camera.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "game/specific/consoles/Console.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "sound/SoundWorld.h"
#include "sys/events/SysEvent.h"
#include "ui/UserInterface.h"

namespace {
constexpr int PROGRESS_BLEND_MS = 500;
// Where the full-screen GUI's cursor is parked: outside every window, so nothing shows hover.
constexpr int PARKED_CURSOR = -2000;
const char* const PROGRESS_EVENTS[] = {"ProgressNone", "ProgressVictory", "ProgressFailure"};
// Buttons a locked player or a cinematic keeps from the game.
constexpr int LOCKED_BUTTONS = BUTTON_ATTACK | BUTTON_ZOOM | BUTTON_ATTACK_ALT;
}  // namespace

// ---- cinematics and dialogs ----

void wqPlayer::PutWeaponsAway(int weaponToRestore) {
    savedUnlockedWeapons = unlockedWeapons;
    savedWeapon = weaponToRestore;
    LighterOff();
    LowerWeapon();
    unlockedWeapons = 0;
    currentWeapon = 0;
    idealWeapon = 0;
}

void wqPlayer::Event_Cinematic(int on, int lockWeapons) {
    if (on != 0) {
        inCinematic = true;
        playerView.SetLetterbox(true);
        // Possession is left first: stopping a possessed walk would kill the player.
        // Then the spirit comes back to its body at once.
        Unpossess();
        if (IsSpiritOrDeathWalking()) {
            StopSpiritWalk();
        }
        PutWeaponsAway(currentWeapon);
        entityFlags.takedamage = false;
        cinematicLocksWeapons = lockWeapons != 0;
        return;
    }
    inCinematic = false;
    playerView.SetLetterbox(false);
    entityFlags.takedamage = true;
    unlockedWeapons = savedUnlockedWeapons;
    cinematicLocksWeapons = false;
    SelectWeapon(savedWeapon, true);
}

void wqPlayer::Event_DialogStart(int dialog, int soundMode, int lockWeapons) {
    DialogStart(dialog != 0, soundMode != 0, lockWeapons != 0);
}

void wqPlayer::DialogStart(bool dialog, bool soundMode, bool lockWeapons) {
    dialogActive = dialog;
    dialogLocksWeapons = lockWeapons;
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->SetDialogMode(soundMode);
    }
    if (lockWeapons) {
        PutWeaponsAway(idealWeapon);
    }
}

void wqPlayer::Event_DialogStop() {
    dialogActive = false;
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->SetDialogMode(false);
    }
    if (dialogLocksWeapons) {
        unlockedWeapons = savedUnlockedWeapons;
        SelectWeapon(savedWeapon, true);
        dialogLocksWeapons = false;
    }
}

// ---- overlays, private camera, progress bar ----

void wqPlayer::Event_SetOverlayMaterial(const char* material, int flag) {
    const bool none = material == nullptr || material[0] == '\0';
    const zkMaterial* found = none ? nullptr : declManager->FindMaterial(material);
    playerView.SetOverlay(found, -1, gameLocal.time - 1, none ? false : flag != 0);
}

// A script's length may lie beyond the millisecond clock's range: it and the end time stop at the range's end.
void wqPlayer::Event_SetOverlayTime(float milliseconds, int flag) {
    const int duration = TruncateToInt(milliseconds);
    const int endTime = ClampToInt(static_cast<int64_t>(gameLocal.time) + duration);
    playerView.SetOverlay(playerView.OverlayMaterial(), duration, endTime, flag != 0);
}

void wqPlayer::Event_SetOverlayColor(float r, float g, float b, float a) {
    playerView.SetOverlayColor(zkVec4(r, g, b, a));
}

void wqPlayer::Event_SetPrivateCameraView(zkEntity* camera, int noHide) {
    if (camera == nullptr || !camera->IsType(zkCamera::Type)) {
        SetPrivateCameraView(nullptr, false);
        return;
    }
    SetPrivateCameraView(camera, noHide != 0);
}

void wqPlayer::SetHudProgressState(bool shown, float value, int state) {
    zkUserInterface* gui = ShownHud();
    if (gui != nullptr) {
        if (shown && !progressBarShown) {
            gui->HandleNamedEvent("ShowProgressBar");
        } else if (!shown && progressBarShown) {
            gui->HandleNamedEvent("HideProgressBar");
        }
        if (state != progressBarState && state >= 0 && state < 3) {
            gui->HandleNamedEvent(PROGRESS_EVENTS[state]);
        }
    }
    const float now = static_cast<float>(gameLocal.time);
    progressBarInterp.Init(now, static_cast<float>(PROGRESS_BLEND_MS), progressBarInterp.ValueAt(now), value);
    progressBarShown = shown;
    progressBarState = state;
    progressBarValue = value;
}

// ---- HUD drawing ----

void wqPlayer::DrawHUD(zkUserInterface* hudGui) {
    if (fullscreenGui != nullptr) {
        fullscreenGui->Redraw(gameLocal.time);
        zkSysEvent parked = {};
        parked.type = SE_MOUSE;
        parked.value = PARKED_CURSOR;
        parked.value2 = PARKED_CURSOR;
        fullscreenGui->HandleEvent(&parked, gameLocal.time);
        return;
    }
    if (gameLocal.GetCamera() != nullptr || hudGui == nullptr || !g_showHud.GetBool() || pm_thirdPerson.GetBool()) {
        return;
    }
    UpdateHudStats(hudGui);
    // The weapon's own displays (the rifle's zoom overlay) are drawn here, over the view.
    if (wqWeapon* held = GetWeapon(); held != nullptr && IsSeenFromLocalView()) {
        held->UpdateHudAmmo();
    }
    hudGui->SetStateInt("s_debug", cvarSystem->GetInteger("s_showLevelMeter"));
    if (IsPiloting()) {
        DrawVehicleHud(hudGui);
    } else {
        hudGui->Redraw(gameLocal.time);
    }
    if (cursor != nullptr) {
        UpdateCrosshair();
        cursor->Redraw(gameLocal.time);
    }
}

// ---- console lock ----

bool wqPlayer::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    zkToken token;
    if (!src->ReadToken(&token) || token.text == ";") {
        return false;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), "guilockplayer") != 0) {
        src->UnreadToken(&token);
        return zkPlayer::HandleSingleGuiCommand(entityGui, src);
    }
    if (entityGui != nullptr && entityGui->IsType(wqConsole::Type)) {
        guiLockConsole = gameLocal.HandleOf(entityGui);
    }
    return true;
}

void wqPlayer::ReleaseGuiLock(const zkEntity* console) {
    if (console != nullptr && guiLockConsole != 0 && guiLockConsole == gameLocal.HandleOf(console)) {
        guiLockConsole = 0;
    }
}

void wqPlayer::RouteInputToGuiLock(userCommand_t& cmd) {
    zkEntity* locked = gameLocal.EntityForHandle(guiLockConsole);
    if (locked != nullptr && !locked->IsType(wqConsole::Type)) {
        locked = nullptr;
        guiLockConsole = 0;
    }
    if (locked != nullptr) {
        if ((cmd.buttons & BUTTON_ATTACK_ALT) != 0) {
            locked->FocusReleased(this);
            guiLockConsole = 0;
        } else {
            static_cast<wqConsole*>(locked)->HandleLockedInput(cmd);
        }
    }
    if (locked != nullptr || inCinematic) {
        cmd.buttons &= static_cast<uint8_t>(~LOCKED_BUTTONS);
        cmd.impulse = 0;
        cmd.upmove = 0;
        cmd.forwardmove = 0;
        cmd.rightmove = 0;
    }
}
