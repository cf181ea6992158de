/*
 * Carries out the simple relays: an activation arrives as EV_Activate, and the handler acts on the
 * relay's live targets or on a player. The target relays walk a local list from LiveTargets() and,
 * where a cast is needed, skip entities of the wrong type. Weapon animation, vehicle and rail
 * relays need a wqPlayer as activator and otherwise do nothing, while the overlay relay takes the
 * local player whoever set it off. The skin and pattern relays keep a value read at spawn, so they
 * also save and restore it.
 */
#include "game/specific/targets/GameTargets.h"

#include "game/movers/Door.h"
#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/doors/ModelDoor.h"
#include "game/specific/doors/ProxDoor.h"
#include "game/specific/player/Player.h"
#include "game/specific/props/Passageway.h"
#include "game/specific/rails/RailRide.h"
#include "game/specific/vehicles/Vehicle.h"

// The tables route EV_Activate to each class's private handler. Only wqTarget_PatternRelay binds a
// second event, the one it posts to itself for its beats.
ZK_CLASS_DECLARATION(zkTarget, wqTarget_SetSkin)
    ZK_EVENT(EV_Activate, wqTarget_SetSkin::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_Enable)
    ZK_EVENT(EV_Activate, wqTarget_Enable::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_Disable)
    ZK_EVENT(EV_Activate, wqTarget_Disable::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_PlayWeaponAnim)
    ZK_EVENT(EV_Activate, wqTarget_PlayWeaponAnim::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_ControlVehicle)
    ZK_EVENT(EV_Activate, wqTarget_ControlVehicle::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_AttachToRail)
    ZK_EVENT(EV_Activate, wqTarget_AttachToRail::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_EnableReactions)
    ZK_EVENT(EV_Activate, wqTarget_EnableReactions::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_DisableReactions)
    ZK_EVENT(EV_Activate, wqTarget_DisableReactions::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_EnablePassageway)
    ZK_EVENT(EV_Activate, wqTarget_EnablePassageway::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_DisablePassageway)
    ZK_EVENT(EV_Activate, wqTarget_DisablePassageway::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_PatternRelay)
    ZK_EVENT(EV_Activate, wqTarget_PatternRelay::Event_Activate)
    ZK_EVENT(EV_WqTriggertargets, wqTarget_PatternRelay::Event_TriggerTargets)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_LockDoor)
    ZK_EVENT(EV_Activate, wqTarget_LockDoor::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_DisplayGui)
    ZK_EVENT(EV_Activate, wqTarget_DisplayGui::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_Show)
    ZK_EVENT(EV_Activate, wqTarget_Show::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_Hide)
    ZK_EVENT(EV_Activate, wqTarget_Hide::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_ConsolidatePlayers)
    ZK_EVENT(EV_Activate, wqTarget_ConsolidatePlayers::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_WarpPlayers)
    ZK_EVENT(EV_Activate, wqTarget_WarpPlayers::Event_Activate)
ZK_END_CLASS

namespace {

// The activator as a game player, null for anything else.
wqPlayer* ActivatingPlayer(zkEntity* activator) {
    // The && stops at a null activator before IsType is called on it, and the cast is reached only
    // for a wqPlayer.
    return activator != nullptr && activator->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(activator) : nullptr;
}

// The last live target of the type, null when there is none.
zkEntity* LastTargetOfType(const zkList<zkEntity*>& live, const zkTypeRecord& type) {
    // Walking backwards makes the first match the last in the list: for vehicle, door, vehicle the
    // entry at index 2 is returned. An empty list starts at -1 and skips the loop. The result
    // points to the entity and not into the list, so callers may pass a temporary list.
    for (int i = live.Num() - 1; i >= 0; i--) {
        if (live[i]->IsType(type)) {
            return live[i];
        }
    }
    return nullptr;
}

}  // namespace

// ---- skins ----

void wqTarget_SetSkin::Spawn() { skinName = spawnArgs.GetString("skinName", ""); }

// The name is read from the spawn arguments only in Spawn, so the field itself has to go into the
// save.
void wqTarget_SetSkin::Save(zkSaveGame* savefile) const { savefile->WriteString(skinName); }

void wqTarget_SetSkin::Restore(zkRestoreGame* savefile) { savefile->ReadString(skinName); }

void wqTarget_SetSkin::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        // Decided for each target alone: when one wears a skin and another does not, a single
        // activation swaps the two rather than making them alike.
        if (live[i]->GetSkin() != nullptr) {
            live[i]->SetSkin(nullptr);
        } else {
            live[i]->SetSkinByName(skinName.c_str());
        }
    }
}

// ---- enable, disable, show, hide, reactions, passageways ----

void wqTarget_Enable::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        // Posted and not processed on the spot, so the target handles it from the event queue
        // after this loop and not in the middle of it.
        live[i]->PostEventMS(&EV_Enable, 0);
    }
}

void wqTarget_Disable::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        live[i]->PostEventMS(&EV_Disable, 0);
    }
}

void wqTarget_Show::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        // Called directly, so the change takes effect within the activation, unlike the posted
        // events of the enable and disable relays.
        live[i]->Show();
    }
}

void wqTarget_Hide::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        live[i]->Hide();
    }
}

void wqTarget_EnableReactions::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        // The flag belongs to every entity, so no type test is needed.
        live[i]->entityFlags.refreshReactions = true;
    }
}

void wqTarget_DisableReactions::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        live[i]->entityFlags.refreshReactions = false;
    }
}

void wqTarget_EnablePassageway::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        // The test guards the cast below; targets that are not passageways are passed over without
        // a warning.
        if (live[i]->IsType(wqAIPassageway::Type)) {
            static_cast<wqAIPassageway*>(live[i])->SetEnablePassageway(true);
        }
    }
}

void wqTarget_DisablePassageway::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        if (live[i]->IsType(wqAIPassageway::Type)) {
            static_cast<wqAIPassageway*>(live[i])->SetEnablePassageway(false);
        }
    }
}

void wqTarget_ConsolidatePlayers::Event_Activate(zkEntity*) {}

void wqTarget_WarpPlayers::Event_Activate(zkEntity*) {}

// ---- the activating player ----

void wqTarget_PlayWeaponAnim::Event_Activate(zkEntity* activator) {
    wqPlayer* player = ActivatingPlayer(activator);
    if (player == nullptr) {
        return;
    }
    // The text is held in a local string, so the pointer handed on stays valid while ProcessEvent
    // runs the handler at once.
    const zkStr anim = spawnArgs.GetString("anim", "initialPickup");
    player->ProcessEvent(&EV_Player_PlayWeaponAnim, anim.c_str(), spawnArgs.GetInt("numTries", "0"));
}

void wqTarget_ControlVehicle::Event_Activate(zkEntity* activator) {
    wqPlayer* player = ActivatingPlayer(activator);
    if (player == nullptr) {
        return;
    }
    // Targets that are not vehicles are ignored, and with no vehicle among them the activation has
    // no effect.
    if (zkEntity* vehicle = LastTargetOfType(LiveTargets(), wqVehicle::Type)) {
        player->EnterVehicle(vehicle);
    }
}

void wqTarget_AttachToRail::Event_Activate(zkEntity* activator) {
    wqPlayer* player = ActivatingPlayer(activator);
    if (player == nullptr) {
        return;
    }
    if (zkEntity* ride = LastTargetOfType(LiveTargets(), wqRailRide::Type)) {
        // The handler is called as a plain method, so the player is attached within this
        // activation and not through the event queue.
        static_cast<wqRailRide*>(ride)->Event_BindAttach(player, 0);
    }
}

void wqTarget_DisplayGui::Event_Activate(zkEntity*) {
    zkPlayer* local = gameLocal.GetLocalPlayer();
    // The local player can be absent, and the overlay call exists on wqPlayer, so both are checked
    // before the cast.
    if (local == nullptr || !local->IsType(wqPlayer::Type)) {
        return;
    }
    static_cast<wqPlayer*>(local)->SetOverlayGui(spawnArgs.GetString("gui_overlay", ""));
}

// ---- patterns ----

void wqTarget_PatternRelay::Spawn() { timeStep = spawnArgs.GetFloat("timestep", "1"); }

// Only the step is saved; the pattern is read from the spawn arguments at each activation.
void wqTarget_PatternRelay::Save(zkSaveGame* savefile) const { savefile->WriteFloat(timeStep); }

void wqTarget_PatternRelay::Restore(zkRestoreGame* savefile) { savefile->ReadFloat(timeStep); }

void wqTarget_PatternRelay::Event_Activate(zkEntity*) {
    const zkStr pattern = spawnArgs.GetString("pattern", "xoxoxo");
    float delay = 0.0f;
    // All beats are posted up front. With "xoxoxo" and a step of 1 second, the targets fire after
    // 0, 2 and 4 seconds. A second activation adds its beats to those still pending, as nothing is
    // cancelled here.
    for (int i = 0; i < pattern.Length(); i++) {
        const char beat = pattern[i];
        if (beat == 'x') {
            PostEventSec(&EV_WqTriggertargets, delay);
        } else if (beat != 'o') {
            gameLocal.Warning("unrecognized pattern character: %c", beat);
            // Ends the reading but leaves the earlier beats posted: "xx?x" still fires at 0 and 1
            // step, and the last 'x' is never reached.
            return;
        }
        // Both 'x' and 'o' take up one step; the delay grows after the post, so the first beat has
        // none.
        delay += timeStep;
    }
}

// The relay passes itself as activator, not the entity that started the pattern. A relay behind it
// that needs a player as activator, such as wqTarget_PlayWeaponAnim, therefore does nothing.
void wqTarget_PatternRelay::Event_TriggerTargets() { ActivateTargets(this); }

// ---- doors ----

void wqTarget_LockDoor::Event_Activate(zkEntity*) {
    // The value a door gets when it is unlocked. With "locked" 2, a door at 0 goes to 2 and back
    // to 0 next time; with "locked" 0, both cases give 0 and the relay only unlocks.
    const int lockValue = spawnArgs.GetInt("locked", "1");
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        // The three door classes are tried in turn because each is cast to its own type for its
        // lock calls. Each door flips from its own state, so a mixed group stays mixed. Other
        // targets are ignored.
        if (ent->IsType(zkDoor::Type)) {
            auto* door = static_cast<zkDoor*>(ent);
            door->SetLocked(door->IsLocked() != 0 ? 0 : lockValue);
        } else if (ent->IsType(wqModelDoor::Type)) {
            auto* door = static_cast<wqModelDoor*>(ent);
            door->SetLocked(door->GetLocked() != 0 ? 0 : lockValue);
        } else if (ent->IsType(wqProxDoor::Type)) {
            auto* door = static_cast<wqProxDoor*>(ent);
            door->SetLocked(door->IsLocked() ? 0 : lockValue);
        }
    }
}
