// What scripts, map entities and GUIs ask of the player: its script events,
// the GUI command words it handles, the HUD tip, the teleporter exit and
// the mouse motion it hands to the GUI in focus.

#include <algorithm>
#include <cstring>

#include "baselib/math/Angles.h"
#include "baselib/message/BitMsg.h"
#include "baselib/parse/Lexer.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/world/WorldSpawn.h"
#include "game/script/Thread.h"
#include "game/specific/weapons/Weapon.h"
#include "sys/Sys.h"
#include "sys/events/SysEvent.h"
#include "ui/UserInterface.h"

// The last argument names the return type and has to agree with the zkThread::Return call in the
// handler: 'd' a number, 'v' a vector, 's' a string, 'e' an entity. Events without it return
// nothing.
const zkEventDef EV_Player_GetButtons("getButtons", nullptr, 'd');
const zkEventDef EV_Player_GetMove("getMove", nullptr, 'v');
const zkEventDef EV_Player_GetViewAngles("getViewAngles", nullptr, 'v');
const zkEventDef EV_Player_StopFxFov("stopFxFov");
const zkEventDef EV_Player_GetCurrentWeapon("getCurrentWeapon", nullptr, 's');
const zkEventDef EV_Player_GetPreviousWeapon("getPreviousWeapon", nullptr, 's');
const zkEventDef EV_Player_GetWeaponEntity("getWeaponEntity", nullptr, 'e');
const zkEventDef EV_Player_HideTip("hideTip");

namespace {
constexpr float TELEPORT_EXIT_RISE = 0.25f;
constexpr int TELEPORT_FLASH_MS = 120;
constexpr int GUI_HEALTH_STEP = 10;
}  // namespace

void zkPlayer::Event_GetButtons() { zkThread::ReturnFloat(static_cast<float>(usercmd.buttons)); }

// Scripts get the raw command values, with forward in x, right in y and up in z.
void zkPlayer::Event_GetMove() {
    zkThread::ReturnVector(zkVec3(usercmd.forwardmove, usercmd.rightmove, usercmd.upmove));
}

void zkPlayer::Event_GetViewAngles() {
    zkThread::ReturnVector(zkVec3(viewAngles.pitch, viewAngles.yaw, viewAngles.roll));
}

void zkPlayer::Event_StopFxFov() { fxFov = false; }

void zkPlayer::Event_EnableWeapon() { SwitchWeapons(true); }

void zkPlayer::Event_DisableWeapon() { SwitchWeapons(false); }

// Also runs when spectating begins and ends, when there may be no weapon, hence the null check.
// Both directions take weaponToggledOff afresh from the map, so an earlier choice by
// Event_SelectWeapon is forgotten.
void zkPlayer::SwitchWeapons(bool enable) {
    weaponEnabled = enable;
    weaponToggledOff = NoWeaponsMap();
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        if (enable) {
            held->ExitCinematic();
        } else {
            held->EnterCinematic();
        }
    }
}

void zkPlayer::Event_GetCurrentWeapon() {
    // A slot of -1 means nothing is held, and the range check keeps it away from the name lookup.
    const bool holding = currentWeapon >= 0 && currentWeapon < zkInventory::MAX_WEAPONS;
    zkThread::ReturnString(holding ? WeaponDefName(currentWeapon) : "");
}

void zkPlayer::Event_GetPreviousWeapon() {
    // Unlike the current weapon, this does not answer with an empty name for want of a slot: with
    // no previous weapon, or on a map without weapons, it names slot 0.
    int slot = 0;
    if (previousWeapon >= 0 && !NoWeaponsMap()) {
        slot = previousWeapon;
    }
    zkThread::ReturnString(WeaponDefName(slot));
}

// Only records the wanted slot in idealWeapon; the change of weapon itself does not happen here.
void zkPlayer::Event_SelectWeapon(const char* weaponName) {
    if (gameLocal.isClient) {
        gameLocal.Warning("Cannot switch weapons from script in multiplayer");
        return;
    }
    // While weapons are toggled off on such a map the requested name is ignored: the fists are
    // chosen and whatever is held is hidden.
    if (weaponToggledOff && NoWeaponsMap()) {
        idealWeapon = weaponFists;
        if (wqWeapon* held = GetWeapon(); held != nullptr) {
            held->HideWeapon();
        }
        return;
    }
    for (int slot = 0; slot < zkInventory::MAX_WEAPONS; slot++) {
        // The name must match exactly, case included, and the slot must be owned. The first match
        // wins; if there is none, only the warning is given and the selection stays.
        if (OwnsWeapon(slot) && std::strcmp(WeaponDefName(slot), weaponName) == 0) {
            weaponToggledOff = false;
            idealWeapon = slot;
            UpdateHudWeapon(true);
            return;
        }
    }
    gameLocal.Warning("%s is not carrying weapon '%s'", GetName(), weaponName);
}

void zkPlayer::Event_GetWeaponEntity() { zkThread::ReturnEntity(GetWeaponEntity()); }

void zkPlayer::Event_HideTip() {
    if (hud != nullptr) {
        hud->HandleNamedEvent("tipWindowDown");
    }
    // Cleared even without a HUD, since ShowTip refuses new tips for as long as this is set.
    tipUp = false;
}

// ---- the HUD tip ----

void zkPlayer::ShowTip(const char* keyMaterial, const char* text, const char* keyText, const char* topMaterial,
                       bool keyWide, int offsetX, int offsetY) {
    // A tip already up is not replaced; it has to be hidden first.
    if (tipUp) {
        return;
    }
    if (hud != nullptr) {
        hud->SetStateBool("keywide", keyWide);
        hud->SetStateString("tip", text);
        // The key text may be null and is then shown as empty.
        hud->SetStateString("key", keyText != nullptr ? keyText : "");
        hud->SetStateString("keyMaterial", keyMaterial);
        hud->SetStateString("topMaterial", topMaterial);
        hud->SetStateInt("tipOffsetX", offsetX);
        hud->SetStateInt("tipOffsetY", offsetY);
        // Sent after the state is filled in, so the window opens with the new tip and not the last
        // one.
        hud->HandleNamedEvent("tipWindowUp");
    }
    tipText = text;
    tipUp = true;
}

// ---- leaving a teleporter ----

void zkPlayer::Event_ExitTeleporter() {
    zkEntity* teleporter = gameLocal.EntityForHandle(teleportEntity);
    // The script may fire this when no teleport is under way; nothing is changed then.
    if (teleporter == nullptr) {
        gameLocal.DPrintf("Event_ExitTeleporter player %d while not being teleported\n", entityNumber);
        return;
    }
    const float push = teleporter->spawnArgs.GetFloat("push", "300");
    if (gameLocal.isServer) {
        // The message has no payload: it says only that the exit happens, not where or how hard.
        ServerSendEvent(EVENT_EXIT_TELEPORTER, nullptr, false, -1, -1, false);
    }
    ExitTeleporter(teleporter, push);
}

// Sets position, view and velocity from the teleporter, then settles who dies at the exit.
// Spectators go through it too but stay hidden.
void zkPlayer::ExitTeleporter(zkEntity* teleporter, float push) {
    privateCameraView = nullptr;
    if (!spectating) {
        Show();
    }
    const zkMat3& exitAxis = teleporter->GetPhysics()->GetAxis();
    const zkAngles angles = exitAxis.ToAngles();
    SetOrigin(teleporter->GetPhysics()->GetOrigin() + zkVec3(0.0f, 0.0f, TELEPORT_EXIT_RISE));
    UpdateDeltaViewAngles(angles);
    viewAngles = angles;
    // Replaces the old velocity instead of adding to it: the player leaves along the teleporter's
    // forward axis, at 300 units per second by default.
    physicsObj.SetLinearVelocity(exitAxis[0] * push);
    // A push from where the player stood before the teleport would bend the exit on the first move.
    physicsObj.ClearPushedVelocity();
    playerView.Flash(TELEPORT_FLASH_MS);
    walkIK.EnableAll();
    UpdateVisuals();
    StartSound("snd_teleport_exit", SOUND_CHANNEL_ANY, 0, false, nullptr);
    // With no killer noted, this player clears the exit of whoever stands in it. Otherwise the
    // player is the one telefragged, and the noted entity is credited.
    if (teleportKiller == -1) {
        gameLocal.KillBox(this, false);
    } else {
        zkEntity* killer = gameLocal.entities[teleportKiller];
        // Reset before the damage is dealt, so the same killer cannot be charged again on a later
        // exit.
        teleportKiller = -1;
        Damage(killer, killer, vec3Zero, "damage_telefrag", 1.0f, -1);
    }
    // Cleared last; until then SpectateFreeFly treats this player as still teleporting and does
    // not follow.
    teleportEntity = 0;
}

// ---- GUI commands ----

bool zkPlayer::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    zkToken token;
    if (!src->ReadToken(&token)) {
        return false;
    }
    // The separator is consumed, but it counts as no command handled.
    if (token.text == ";") {
        return false;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), "addhealth") == 0) {
        TakeHealthFromGui(entityGui);
        return true;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), "ready") == 0) {
        PerformImpulse(IMPULSE_TOGGLE_READY);
        return true;
    }
    // The unknown word is put back so that the caller can read it again.
    src->UnreadToken(&token);
    return false;
}

void zkPlayer::TakeHealthFromGui(zkEntity* owner) {
    // At full health the station keeps its whole store.
    if (owner == nullptr || health >= 100) {
        return;
    }
    const int stored = owner->spawnArgs.GetInt("gui_parm1", "0");
    // A station holding a negative amount gives nothing rather than taking health.
    const int amount = std::clamp(stored, 0, GUI_HEALTH_STEP);
    // The station pays the full step even if the cap below wastes part of it: health 95 and a
    // store of 25 leave 15 in the store and health at 100. A store of 4 gives just 4.
    owner->spawnArgs.Set("gui_parm1", FormatTemp("%i", stored - amount));
    if (zkUserInterface* gui = owner->renderEntity.gui[0]; gui != nullptr) {
        // The GUI keeps its own copy of the number, which has to go down by the same amount to
        // match the station.
        gui->SetStateInt("gui_parm1", gui->GetStateInt("gui_parm1") - amount);
    }
    health = std::min(health + amount, 100);
}

void zkPlayer::ForwardMouseToFocusGui(zkUserInterface* gui) {
    if (usercmd.mouseX == oldMouseX && usercmd.mouseY == oldMouseY) {
        return;
    }
    zkSysEvent event;
    // GUIs get relative motion: a command position going from 100 to 130 is sent as 30.
    sys->MakeMouseMoveEvent(&event, usercmd.mouseX - oldMouseX, usercmd.mouseY - oldMouseY);
    if (gui != nullptr) {
        gui->HandleEvent(&event, gameLocal.time);
    }
    // Updated even when no GUI has focus, so motion made in the meantime does not arrive as one
    // big jump at the next GUI.
    oldMouseX = usercmd.mouseX;
    oldMouseY = usercmd.mouseY;
}
