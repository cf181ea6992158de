// The targets that act on players: items, tips, weapons, level triggers,
// stamina, the field-of-view ramp and the wait for a button press.

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/Item.h"
#include "game/world/Target.h"
#include "game/world/WorldSpawn.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"

// Sent by zkTarget_EnableLevelWeapons to the entity in each occupied client slot, through
// ProcessEvent, so the change takes effect before the loop moves on.
const zkEventDef EV_Player_DisableWeapon("disableWeapon", nullptr);
const zkEventDef EV_Player_EnableWeapon("enableWeapon", nullptr);

ZK_CLASS_DECLARATION(zkTarget, zkTarget_WaitForButton)
    ZK_EVENT(EV_Activate, zkTarget_WaitForButton::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_Give)
    ZK_EVENT(EV_Activate, zkTarget_Give::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_SetFov)
    ZK_EVENT(EV_Activate, zkTarget_SetFov::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_EnableLevelWeapons)
    ZK_EVENT(EV_Activate, zkTarget_EnableLevelWeapons::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_Tip)
    ZK_EVENT(EV_Activate, zkTarget_Tip::Event_Activate)
    ZK_EVENT(EV_CheckPlayerPos, zkTarget_Tip::Event_CheckPlayerPos)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_RemoveWeapons)
    ZK_EVENT(EV_Activate, zkTarget_RemoveWeapons::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_LevelTrigger)
    ZK_EVENT(EV_Activate, zkTarget_LevelTrigger::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_EnableStamina)
    ZK_EVENT(EV_Activate, zkTarget_EnableStamina::Event_Activate)
ZK_END_CLASS

namespace {

// Giving at spawn goes through the event queue because Event_Activate hands out nothing while
// there is no local player.
constexpr int GIVE_ON_SPAWN_DELAY_MS = 50;
// Leaves time between the immediate enable event and the queued weapon selection.
constexpr float SELECT_WEAPON_DELAY_SECONDS = 0.5f;
constexpr const char* FISTS_WEAPON = "weapon_fists";

}  // namespace

// Shared by all give targets, so that two of them never hand out the same "givenitem_" number
// while the program runs.
int zkTarget_Give::givenItemCount = 0;

// Collects the players found in entity slots 0 to numClients - 1. Empty slots and entities of
// another type are skipped, so the list may be shorter than numClients or empty, and callers can
// use its elements without a null check.
zkList<zkPlayer*> PlayersInClientSlots() {
    zkList<zkPlayer*> players;
    for (int i = 0; i < gameLocal.numClients; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr && ent->IsType(zkPlayer::Type)) {
            players.Append(static_cast<zkPlayer*>(ent));
        }
    }
    return players;
}

// --- waiting for the attack button ---

void zkTarget_WaitForButton::Event_Activate(zkEntity*) {
    // A second activation while the wait is running cancels it, and the targets are not activated.
    if ((thinkFlags & THINK_GENERAL) != 0) {
        BecomeInactive(THINK_GENERAL);
        return;
    }
    cinematic = true;
    BecomeActive(THINK_GENERAL);
}

void zkTarget_WaitForButton::Think() {
    // Without the general flag there is nothing to wait for, so whatever other think flags are set
    // get cleared too, and the entity stops thinking.
    if ((thinkFlags & THINK_GENERAL) == 0) {
        BecomeInactive(thinkFlags);
        return;
    }
    zkPlayer* player = gameLocal.GetLocalPlayer();
    // Only a fresh press counts: any button already down in oldButtons blocks it. A player still
    // holding attack from before the wait must let go and press again.
    if (player == nullptr || player->oldButtons != 0 || (player->usercmd.buttons & BUTTON_ATTACK) == 0) {
        return;
    }
    // The press is consumed, so code that reads this command later does not also see an attack.
    player->usercmd.buttons &= ~BUTTON_ATTACK;
    // The wait ends before the targets run. If one of them activates this entity again,
    // Event_Activate then starts a new wait instead of cancelling the old one.
    BecomeInactive(THINK_GENERAL);
    ActivateTargets(player);
}

// --- items ---

void zkTarget_Give::Spawn() {
    // The event carries a null activator, which is fine here because Event_Activate ignores its
    // argument and gives to the local player.
    if (spawnArgs.GetInt("onSpawn") != 0) {
        PostEventMS(&EV_Activate, GIVE_ON_SPAWN_DELAY_MS, static_cast<zkEntity*>(nullptr));
    }
}

void zkTarget_Give::Event_Activate(zkEntity*) {
    // A target marked "development" gives nothing unless the developer cvar is non-zero.
    if (spawnArgs.GetInt("development") != 0 && developer.GetInteger() == 0) {
        return;
    }
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    // Each key that begins with "item" names one entity definition, so a single target can give
    // several items. An unknown definition is skipped and the remaining keys are still handled.
    for (const zkDictPair* kv = spawnArgs.MatchPrefix("item"); kv != nullptr; kv = spawnArgs.MatchPrefix("item", kv)) {
        const zkDict* def = gameLocal.FindEntityDefDict(kv->GetValue(), false);
        if (def == nullptr) {
            continue;
        }
        // The definition is copied because the name is set per spawned item and the shared
        // definition must stay unchanged.
        zkDict args = *def;
        // The counter advances before the spawn is tried, so a failed spawn leaves a gap in the
        // numbers but never a repeated name.
        args.Set("name", FormatTemp("givenitem_%i", givenItemCount++));
        zkEntity* ent = nullptr;
        // The type check guards the cast below: an "item" key can name a definition that spawns
        // something other than a zkItem.
        if (gameLocal.SpawnEntityDef(args, &ent) && ent != nullptr && ent->IsType(zkItem::Type)) {
            // The item's own giving: a carried item (a key, a card) goes into the inventory.
            static_cast<zkItem*>(ent)->GiveToPlayer(player);
        }
    }
}

// --- field of view ---

void zkTarget_SetFov::Event_Activate(zkEntity*) {
    cinematic = true;
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    // Without a local player the ramp starts from the g_fov cvar.
    const float startFov = player != nullptr ? player->DefaultFov() : g_fov.GetFloat();
    const float now = static_cast<float>(gameLocal.time);
    // Times are in milliseconds and both angles lose their fraction: a "time" of 2 and a "fov" of
    // 60.7 give a ramp of 2000 ms that ends at 60.
    fovRamp.Init(now, static_cast<float>(SecondsToMs(spawnArgs.GetFloat("time"))),
                 static_cast<int>(startFov), static_cast<int>(spawnArgs.GetFloat("fov")));
}

void zkTarget_SetFov::Save(zkSaveGame* savefile) const {
    WriteInterpolate(savefile, fovRamp);
}

void zkTarget_SetFov::Restore(zkRestoreGame* savefile) {
    ReadInterpolate(savefile, fovRamp);
    fovRamp.ValueAt(static_cast<float>(gameLocal.time));
}

// --- weapons ---

void zkTarget_EnableLevelWeapons::Event_Activate(zkEntity*) {
    const bool disable = spawnArgs.GetInt("disable") != 0;
    if (gameLocal.worldEntity != nullptr) {
        // The setting is also written to the world entity's spawn args, so code that looks up
        // "no_Weapons" later finds the current state and not the one the map began with.
        gameLocal.worldEntity->spawnArgs.Set("no_Weapons", FormatTemp("%i", disable ? 1 : 0));
    }
    const zkStr weapon = spawnArgs.GetString("weapon");
    for (int i = 0; i < gameLocal.numClients; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr) {
            continue;
        }
        // Disabling ignores the "weapon" key; a selection is queued only on the enabling path.
        if (disable) {
            ent->ProcessEvent(&EV_Player_DisableWeapon);
            continue;
        }
        ent->ProcessEvent(&EV_Player_EnableWeapon);
        if (weapon.Length() > 0) {
            // The enable event has already been processed at this point, so the selection always
            // follows it.
            ent->PostEventSec(&EV_SelectWeapon, SELECT_WEAPON_DELAY_SECONDS, weapon.c_str());
        }
    }
}

void zkTarget_RemoveWeapons::Event_Activate(zkEntity*) {
    const zkList<zkPlayer*> players = PlayersInClientSlots();
    for (int i = 0; i < players.Num(); i++) {
        zkPlayer* player = players[i];
        // Every key starting with "weapon" names one weapon to take away, and the whole list is
        // applied to each player in turn.
        for (const zkDictPair* kv = spawnArgs.MatchPrefix("weapon"); kv != nullptr;
             kv = spawnArgs.MatchPrefix("weapon", kv)) {
            player->RemoveWeapon(kv->GetValue());
        }
        // After the removal the player is moved to the first slot whose definition is the fists,
        // compared without case. If no "def_weapon" key names them, the selection is left alone.
        for (int n = 0; n < zkInventory::MAX_WEAPONS; n++) {
            if (zkStr::CompareNoCase(player->spawnArgs.GetString(FormatTemp("def_weapon%d", n)), FISTS_WEAPON) == 0) {
                player->SelectWeapon(n, true);
                break;
            }
        }
    }
}

// --- level triggers and stamina ---

void zkTarget_LevelTrigger::Event_Activate(zkEntity*) {
    const zkStr levelName = spawnArgs.GetString("levelName");
    const zkStr triggerName = spawnArgs.GetString("triggerName");
    // Both names are needed; with either one empty no player's list is touched.
    if (levelName.Length() == 0 || triggerName.Length() == 0) {
        return;
    }
    const zkList<zkPlayer*> players = PlayersInClientSlots();
    for (int i = 0; i < players.Num(); i++) {
        zkPlayer* player = players[i];
        player->AddLevelTrigger(levelName.c_str(), triggerName.c_str());
    }
}

void zkTarget_EnableStamina::Event_Activate(zkEntity*) {
    const bool enable = spawnArgs.GetInt("enable") != 0;
    const zkList<zkPlayer*> players = PlayersInClientSlots();
    for (int i = 0; i < players.Num(); i++) {
        zkPlayer* player = players[i];
        // The value comes from the player's own "pm_stamina" key, so enabling returns to the
        // definition's amount and disabling sets zero. With no player in a slot the cvar keeps its
        // value.
        pm_stamina.SetFloat(enable ? player->spawnArgs.GetFloat("pm_stamina") : 0.0f);
    }
}

// --- tips ---

void zkTarget_Tip::Save(zkSaveGame* savefile) const { savefile->WriteBool(retired); }

// Restoring the flag keeps a tip that was retired before the save from showing again after the
// load.
void zkTarget_Tip::Restore(zkRestoreGame* savefile) { savefile->ReadBool(retired); }

void zkTarget_Tip::Event_Activate(zkEntity*) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    const bool tipsAllowed = g_tips.GetBool();
    // Switching tips off also clears one that is already on screen, even when this activation
    // would show nothing itself.
    if (!tipsAllowed) {
        player->HideTip();
    }
    // A target with "tip_remove" never shows a tip of its own; it acts on the tips it targets.
    if (spawnArgs.GetInt("tip_remove") != 0) {
        RemoveTips(player);
        return;
    }
    // With tips switched off a tip is not shown at all, not even until the next distance check hides it.
    if (tipsAllowed && !retired && !player->IsTipVisible()) {
        ShowTip(player);
    }
}

void zkTarget_Tip::RemoveTips(zkPlayer* player) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        if (!ent->IsType(zkTarget_Tip::Type)) {
            continue;
        }
        // The pending distance check is dropped because the tip is hidden below; left in the
        // queue, it could later hide a different tip.
        ent->CancelEvents(&EV_CheckPlayerPos);
        // Only tips without "tip_repeatable" are retired. A repeatable one can be shown again by
        // its next activation.
        if (ent->spawnArgs.GetInt("tip_repeatable") == 0) {
            static_cast<zkTarget_Tip*>(ent)->retired = true;
        }
    }
    player->HideTip();
}

void zkTarget_Tip::ShowTip(zkPlayer* player) {
    zkStr keyMaterial;
    zkStr keyText;
    bool keyWide = false;
    // An explicit material wins over the key binding, and in that case keyText stays empty and
    // keyWide false.
    if (spawnArgs.FindKey("mtr_override") != nullptr) {
        keyMaterial = spawnArgs.GetString("mtr_override");
    } else if (const char* binding = spawnArgs.GetString("tip_key"); binding[0] != '\0') {
        gameLocal.GetKeyTip(binding, keyMaterial, keyText, keyWide);
    }
    // Without a material nothing is shown, and no distance check is started either.
    if (keyMaterial.Length() == 0) {
        return;
    }
    player->ShowTip(keyMaterial.c_str(), spawnArgs.GetString("text_tip"), keyText.c_str(),
                    spawnArgs.GetString("mtr_top"), keyWide, spawnArgs.GetInt("tipOffsetX"),
                    spawnArgs.GetInt("tipOffsetY"));
    // Starts the chain of checks that hides the tip once the player walks away.
    PostEventMS(&EV_CheckPlayerPos, CHECK_INTERVAL_MS);
}

void zkTarget_Tip::Event_CheckPlayerPos() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    const float distance = (player->GetOrigin() - GetOrigin()).Length();
    // The chain goes on only while the player is within "tip_distance" and tips are enabled. Once
    // the tip is hidden no further check is posted, so the next one must come from ShowTip.
    if (distance > spawnArgs.GetFloat("tip_distance") || !g_tips.GetBool()) {
        player->HideTip();
    } else {
        PostEventMS(&EV_CheckPlayerPos, CHECK_INTERVAL_MS);
    }
}
