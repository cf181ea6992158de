// The game player's weapons: which numbers may be selected, cycling up and
// down, the two-step switch of the per-frame update (lower the old weapon,
// then create and raise the new one), firing, script locks, forcing and
// adopting weapon entities, the quick crawler throw and the weapon events.
//
// The base code this layer refines is game/player/PlayerWeapons.cpp.

#include <cstdlib>
#include <cstring>

#include "framework/input/UsercmdGen.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/weapons/Weapon.h"
#include "game/world/WorldSpawn.h"
#include "game/edit/EditEntities.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/WeaponSoulStripper.h"
#include "game/specific/weapons/Weapon.h"
#include "game/specific/weapons/WeaponRifle.h"
#include "ui/UserInterface.h"

namespace {
constexpr int SWITCH_DELAY_MS = 150;
// Event_PlayWeaponAnim waits this long between tries, so a call with 3 tries gives up waiting
// after 150 ms.
constexpr int WEAPON_ANIM_RETRY_MS = 50;
// The negated value also seeds lastFollowSwitchTime: at time 0 the test 0 < -500 + 500 fails, so
// the first switch goes through.
constexpr int FOLLOW_INTERVAL_MS = 500;
// QuickCrawlerThrow selects this slot when another weapon is held; with the slot below already
// current it fires at once.
constexpr int CRAWLER_WEAPON = 12;
constexpr int CRAWLER_THROW_WEAPON = 3;
// Across all players: a spectator's alternate fire moves on to the next followed client at most this often.
int lastFollowSwitchTime = -FOLLOW_INTERVAL_MS;

// Number 0 is refused here although Owns accepts it, because slot 0 has no bit in unlockedWeapons.
bool ValidWeaponNum(int weaponNum) { return weaponNum >= 1 && weaponNum <= zkInventory::LAST_WEAPON; }

// Ownership uses bit n for weapon n, so weapon 3 is 1 << 3 = 8, while unlockedWeapons uses bit n -
// 1, where weapon 3 is 4. The range test must come before the shift, since a negative shift count
// is undefined.
bool Owns(const zkInventory& inventory, int weaponNum) {
    return weaponNum >= 0 && weaponNum <= zkInventory::LAST_WEAPON && (inventory.weapons & (1 << weaponNum)) != 0;
}
}  // namespace

// ---- names and numbers ----

const char* wqPlayer::GetWeaponDefName(int weaponNum) const {
    // Callers must be ready for null as well as for an empty name: null means the number is
    // outside 1 to LAST_WEAPON, empty means the slot has no definition.
    if (!ValidWeaponNum(weaponNum)) {
        return nullptr;
    }
    return spawnArgs.GetString(FormatTemp("def_weapon%d", weaponNum));
}

int wqPlayer::GetWeaponNumForDef(const char* defName) const {
    // An empty name names no weapon, however many slots are empty.
    if (defName == nullptr || defName[0] == '\0') {
        return 0;
    }
    // The lowest matching slot wins if two slots share a definition. The loop stays within the
    // valid numbers, so GetWeaponDefName cannot return null to the comparison.
    for (int weaponNum = 1; weaponNum <= zkInventory::LAST_WEAPON; weaponNum++) {
        if (zkStr::CompareNoCase(GetWeaponDefName(weaponNum), defName) == 0) {
            return weaponNum;
        }
    }
    return 0;
}

namespace {
// The definition name without a leading or trailing "weaponobj_".
zkStr StrippedWeaponName(const char* defName) {
    // Null arrives here for a number without a slot, such as currentWeapon 0 or -1, and becomes an
    // empty name.
    zkStr name = defName != nullptr ? defName : "";
    name.TrimLeadingText("weaponobj_");
    name.TrimTrailingText("weaponobj_");
    return name;
}
}  // namespace

void wqPlayer::RebuildWeaponDefName() { weaponDefName = StrippedWeaponName(GetWeaponDefName(currentWeapon)); }

bool wqPlayer::WeaponCyclable(int weaponNum) {
    // The key is read directly because CycleWeapon also tries number 0, for which GetWeaponDefName
    // returns null and the test of defName[0] would crash.
    const char* defName = spawnArgs.GetString(FormatTemp("def_weapon%d", weaponNum));
    // These tests decide whether the slot can be taken at all; ammunition is looked at afterwards.
    // Number 0 skips the unlock test, as it has no unlock bit.
    if (spawnArgs.GetInt(FormatTemp("weapon%d_cycle", weaponNum), "0") == 0 || defName[0] == '\0' ||
        !Owns(inventory, weaponNum) || (weaponNum >= 1 && !WeaponUnlocked(weaponNum))) {
        return false;
    }
    const zkDict* weaponDef = gameLocal.FindEntityDefDict(defName, false);
    const bool hasAltFire = weaponDef != nullptr && weaponDef->GetString("def_altFireInfo")[0] != '\0';
    // An empty primary fire does not rule a weapon out: alternate ammunition counts if the
    // definition names an alternate fire, and the allowempty key admits a weapon with neither. Any
    // nonzero ammo result passes, negative ones included.
    return inventory.HasAmmoForWeapon(defName) != 0 || (hasAltFire && inventory.HasAltAmmoForWeapon(defName) != 0) ||
           spawnArgs.GetInt(FormatTemp("weapon%d_allowempty", weaponNum), "0") != 0;
}

// Cycling forwards waits for a raised hand and a frozen player; backwards for a focused GUI and locked weapons.
bool wqPlayer::WeaponChoiceBlocked(int step) const {
    const bool noWeaponsWorld =
        gameLocal.worldEntity != nullptr && gameLocal.worldEntity->spawnArgs.GetInt("no_Weapons", "0") != 0;
    const bool blockedThisWay = step > 0 ? gameLocal.EntityForHandle(hand) != nullptr || frozen
                                         : GuiHasFocus() || weaponsLocked;
    // A client is refused here, so cycling changes idealWeapon only where the game is not running
    // as a client.
    return blockedThisWay || IsSpiritOrDeathWalking() || !weaponEnabled || spectating || noWeaponsWorld ||
           gameLocal.cinematicActive || privateCameraView != nullptr || health < 0 || gameLocal.isClient ||
           inventory.weapons == 0;
}

// Steps from the ideal weapon in one direction until a weapon may be taken; back at the start,
// a locked starting weapon leaves no weapon at all.
int wqPlayer::CycleWeapon(int step) {
    const int start = idealWeapon;
    // Without a weapon the search covers every number in either direction, the highest one included going down.
    // A number outside the table (from a map's keys or a save) would never come round again: it counts as none.
    const bool fromNone = start < 0 || start > zkInventory::LAST_WEAPON;
    // Without a valid start, i begins one step outside the table: the first addition lands on 0
    // going up, or on LAST_WEAPON going down.
    int i = fromNone ? (step > 0 ? -1 : zkInventory::LAST_WEAPON + 1) : start;
    for (;;) {
        i += step;
        if (i < 0 || i > zkInventory::LAST_WEAPON) {
            // There is no starting number to meet again, so running off the far end has to stop
            // the search; otherwise it would loop forever when nothing is cyclable. The result -2
            // means no weapon.
            if (fromNone) {
                return -2;
            }
            // Going down from 1, the walk tries 0, steps to -1, wraps to LAST_WEAPON and continues
            // down until it is back at 1.
            i = i < 0 ? zkInventory::LAST_WEAPON : 0;
        }
        // This comes before the cyclable test, so the starting weapon is kept on its unlock alone,
        // even if it is out of ammunition.
        if (i == start) {
            return WeaponUnlocked(start) ? start : -2;
        }
        if (WeaponCyclable(i)) {
            return i;
        }
    }
}

void wqPlayer::TakeCycledWeapon(int chosen) {
    // Both numbers are cleared together, so the update sees no pending switch and returns early on
    // idealWeapon 0. The weapon entity itself is not touched here.
    if (chosen == -2) {
        currentWeapon = 0;
        idealWeapon = 0;
        return;
    }
    if (chosen == currentWeapon || chosen == idealWeapon) {
        return;
    }
    // Only the wish changes here. currentWeapon follows in SwitchWeapon, once the old weapon has
    // been holstered.
    idealWeapon = chosen;
    weaponSwitchTime = gameLocal.time + SWITCH_DELAY_MS;
    UpdateHudWeapon(true);
}

// A scoped weapon in its alternate mode takes the weapon wheel as its zoom steps.
wqWeaponZoomable* wqPlayer::ZoomStepWeapon() const {
    wqWeapon* held = GetWeapon();
    // The type test has to pass before the cast is valid. Null covers an empty hand, another kind
    // of weapon and a scope that is not in its alternate mode.
    return held != nullptr && held->IsType(wqWeaponZoomable::Type) && held->IsAltMode()
               ? static_cast<wqWeaponZoomable*>(held)
               : nullptr;
}

// Cycling never steps a scope's zoom, so a script lock or the weapon update still moves on from a locked
// weapon held zoomed; only the player's wheel impulses step the zoom.
void wqPlayer::NextWeapon() {
    // weaponsLocked and a focused GUI do not stop this direction, so LockWeapon and
    // UpdateWeaponAndFocus can still move off a locked weapon while either holds.
    if (WeaponChoiceBlocked(1)) {
        return;
    }
    TakeCycledWeapon(CycleWeapon(1));
}

void wqPlayer::PrevWeapon() {
    if (WeaponChoiceBlocked(-1)) {
        return;
    }
    TakeCycledWeapon(CycleWeapon(-1));
}

void wqPlayer::SelectWeapon(int weaponNum, bool force) {
    // These refusals come on top of the base player's own rules, which are consulted only once all
    // of them have passed. The force argument does not override them.
    if (!WeaponUnlocked(weaponNum) || weaponsLocked || GuiHasFocus()) {
        return;
    }
    // A player without a spirit weapon has none to refuse: weapon 0 (the fists) stays selectable.
    const char* spiritWeapon = spawnArgs.GetString("spirit_weapon");
    if (IsSpiritOrDeathWalking() || (spiritWeapon[0] != '\0' && weaponNum == std::atoi(spiritWeapon))) {
        return;
    }
    zkPlayer::SelectWeapon(weaponNum, force);
}

void wqPlayer::SelectBestWeapon() {
    // KeepCurrentWeapon comes here when a holstered weapon has run dry; with a hand entity present
    // or in spirit form the choice is left as it is.
    if (gameLocal.EntityForHandle(hand) != nullptr || IsSpiritOrDeathWalking()) {
        return;
    }
    zkPlayer::SelectBestWeapon();
}

// ---- the per-frame update ----

void wqPlayer::UpdateWeapon() {
    // The order matters: the weapon is set up first, then focus, switching and firing are handled,
    // and the weapon's script runs last so that it sees this frame's result.
    if (IsDead()) {
        return;
    }
    wqWeapon* held = GetWeapon();
    // A client waits until the weapon entity exists and knows its owner before updating anything.
    if (gameLocal.isClient && (held == nullptr || held->GetOwner() == nullptr)) {
        return;
    }
    if (gameLocal.isMultiplayer && gameLocal.isServer && held != nullptr) {
        held->UpdateDeferredLaunches();
    }
    // A weapon entity without a script object is set up late, from the slot of the ideal weapon.
    // The value -1 is excluded because it names no slot.
    if (held != nullptr && !held->scriptObject.HasObject() && idealWeapon != -1) {
        weaponDefName = FormatTemp("def_weapon%d", idealWeapon);
        held->SetupWeapon(spawnArgs.GetString(weaponDefName.c_str()));
        weaponDefName = StrippedWeaponName(weaponDefName.c_str());
    }
    if (held != nullptr && held->IsType(wqWeaponSoulStripper::Type)) {
        static_cast<wqWeaponSoulStripper*>(held)->UpdateCanistersForView();
    }
    // In a vehicle neither focus, switching nor firing is handled, but the weapon's script below
    // still runs.
    if (!InVehicle()) {
        if (g_dragEntity.GetBool()) {
            // Dragging takes over the attack button, so an attack or zoom in progress is ended
            // first. The return also skips the weapon script and the hand.
            StopFiringAndZoomOut();
            dragEntity.Update(this);
            if (held != nullptr) {
                held->FreeModelDef();
            }
            return;
        }
        // With a GUI in focus, the buttons never reach UpdateFireButtons and a pending switch
        // waits.
        if (GuiHasFocus()) {
            UpdateFocusGui();
        } else {
            UpdateWeaponAndFocus();
        }
        UpdateAsideFlag();
    }
    // Fetched again because SwitchWeapon may have removed the entity that held pointed to and
    // created another.
    held = GetWeapon();
    if (held != nullptr) {
        held->UpdateScript(showWeaponViewModel);
    }
    if (zkEntity* heldHand = gameLocal.EntityForHandle(hand); heldHand != nullptr) {
        heldHand->PresentRenderEntity();
    }
}

bool wqPlayer::GuiHasFocus() const {
    // The console is kept as a handle, so one that no longer resolves to an entity does not count
    // as focus.
    return focusGui != nullptr || gameLocal.EntityForHandle(guiLockConsole) != nullptr;
}

void wqPlayer::UpdateAsideFlag() {
    wqWeapon* held = GetWeapon();
    if (held == nullptr || !held->IsAside()) {
        // Clearing the flag rearms the change detection below for the next time the weapon goes
        // aside.
        if (scriptAside != nullptr) {
            *scriptAside = 0;
        }
        return;
    }
    if (scriptAside != nullptr) {
        // The script flag doubles as memory: the state is set when it goes from 0 to 1, and later
        // frames return here. A script without the flag has no such memory and gets the state on
        // every frame.
        if (*scriptAside != 0) {
            return;
        }
        *scriptAside = 1;
    }
    SetState("AsideWeapon");
    UpdateScript();
}

void wqPlayer::UpdateWeaponAndFocus() {
    if (!weaponEnabled || gameLocal.cinematicActive || privateCameraView != nullptr) {
        return;
    }
    // A click on a GUI or a word to an aimed character takes the whole frame's update.
    if (UpdateFocusClick()) {
        return;
    }
    // A negative ideal weapon, or one whose unlock bit was cleared, is moved on from here. 0 means
    // no weapon is wanted and is left alone.
    if (idealWeapon != 0 && !(idealWeapon >= 1 && WeaponUnlocked(idealWeapon))) {
        NextWeapon();
    }
    // Tested after NextWeapon, which may itself have set 0 when no weapon could be taken.
    if (idealWeapon == 0) {
        return;
    }
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        held->PutUpright();
    }
    UpdateReloadFlag(GetWeapon());
    // During the block time the current weapon is kept even if another is wanted; the switch
    // starts once the time has passed. The range test protects the array from values such as the
    // -1 that ForceWeapon stores.
    const bool pulse = gameLocal.isMultiplayer && currentWeapon >= 0 && currentWeapon < zkInventory::MAX_WEAPONS &&
                       gameLocal.time < inventory.weaponSwitchBlockTime[currentWeapon];
    if (idealWeapon == currentWeapon || pulse) {
        KeepCurrentWeapon(pulse);
    } else {
        SwitchWeapon();
    }
    // The earlier pointer may be stale after SwitchWeapon, so the handle is resolved again. The
    // eye trace is updated before the buttons are read, so an attack begins after this frame's
    // trace.
    wqWeapon* held = GetWeapon();
    if (held != nullptr) {
        held->UpdateEyeTrace();
    }
    // Cleared before the buttons are handled, so that a flag raised by this frame's attack is not
    // wiped.
    SetScriptFlag(AI_WEAPON_FIRED, 0.0f);
    UpdateFireButtons(held);
    // The entity's clip and mode are copied back after firing, so the slot keeps them when the
    // entity is removed. While the old weapon is being lowered, currentWeapon still has its number
    // and the values go to the right slot.
    if (held != nullptr && currentWeapon >= 0 && currentWeapon < zkInventory::MAX_WEAPONS) {
        inventory.clip[currentWeapon] = held->AmmoInClip();
        inventory.altMode[currentWeapon] = held->IsAltMode();
    }
}

// Without a weapon entity nothing reloads: a flag left set by a removed weapon is cleared.
void wqPlayer::UpdateReloadFlag(wqWeapon* held) {
    if (held == nullptr || !held->IsReloading()) {
        SetScriptFlag(AI_RELOAD, 0.0f);
        return;
    }
    // As with the aside flag, the reload state is entered once, when the flag goes from 0 to 1. If
    // the script has no such flag, the state is set on each frame of the reload.
    if (scriptFlags[AI_RELOAD] != nullptr) {
        if (ScriptFlag(AI_RELOAD) != 0.0f) {
            return;
        }
        SetScriptFlag(AI_RELOAD, 1.0f);
    }
    SetState("ReloadWeapon");
    UpdateScript();
}

void wqPlayer::KeepCurrentWeapon(bool pulse) {
    if (deathWalking || finalDeath) {
        return;
    }
    // This lets UpdateFireButtons start attacks again, since it ignores presses while weaponGone
    // is set.
    weaponGone = false;
    wqWeapon* held = GetWeapon();
    if (held == nullptr || !held->IsHolstered()) {
        return;
    }
    // Checked before raising, so an empty weapon is swapped for a better one instead of being
    // brought up.
    if (held->AmmoAvailable() == 0) {
        SelectBestWeapon();
        return;
    }
    // In the block time a holstered weapon stays down, and is raised by the first update after it.
    if (pulse) {
        return;
    }
    held->RaiseWeapon();
    // The state is entered only if the script defines it, as not every player script need have
    // this function.
    if (scriptObject.GetFunction("RaiseWeapon") != nullptr) {
        SetState("RaiseWeapon");
    }
}

// Called every frame while the ideal and current numbers differ. The first calls lower the old
// weapon and return; once it is holstered, a later call changes the numbers and raises the new
// one.
void wqPlayer::SwitchWeapon() {
    wqWeapon* held = GetWeapon();
    // In catch-up nothing is lowered or created: the switch waits until the held entity is of the
    // ideal weapon's class, then adopts its number and raises it.
    if (weaponCatchup) {
        weaponDefName = FormatTemp("def_weapon%d", idealWeapon);
        if (held != nullptr && zkStr::Compare(held->spawnArgs.GetString("classname"),
                                              spawnArgs.GetString(weaponDefName.c_str())) == 0) {
            weaponGone = false;
            currentWeapon = idealWeapon;
            held->SetupWeapon(spawnArgs.GetString(weaponDefName.c_str()));
            weaponDefName = StrippedWeaponName(weaponDefName.c_str());
            held->RaiseWeapon();
            weaponCatchup = false;
        }
        return;
    }
    // A weapon already on its way down is neither ready nor rising, so the lowering is not
    // restarted each frame.
    if (held != nullptr && (held->IsReady() || held->IsRising())) {
        held->LowerWeapon();
    }
    // Without a held entity there is nothing to wait for, and the switch goes straight on.
    if ((held != nullptr && !held->IsHolstered()) || deathWalking || finalDeath) {
        return;
    }
    // Weapons marked as toggles are not remembered. Going from 2 to a toggle weapon and then to 4
    // leaves previousWeapon at 2, which is where Event_ReturnToWeapon leads.
    if (currentWeapon > 0 && spawnArgs.GetInt(FormatTemp("weapon%d_toggle", currentWeapon), "0") == 0) {
        previousWeapon = currentWeapon;
    }
    const char* idealDef = GetWeaponDefName(idealWeapon);
    // The local player on a client creates nothing. He keeps coming back here until the held
    // entity has the ideal weapon's class, and only then takes over the number.
    if (gameLocal.isClient && IsLocalPlayer()) {
        if (held != nullptr && idealDef != nullptr &&
            zkStr::Compare(held->spawnArgs.GetString("classname"), idealDef) == 0) {
            currentWeapon = idealWeapon;
            weaponGone = false;
            weaponDefName = StrippedWeaponName(idealDef);
            held->RaiseWeapon();
        }
        return;
    }
    // Set before the entity is created, so a failed creation is not tried again on the next frame:
    // the numbers already agree.
    currentWeapon = idealWeapon;
    weaponGone = false;
    // The full definition name is needed to spawn the entity; it is stripped only after that.
    weaponDefName = idealDef != nullptr ? idealDef : "";
    if (!gameLocal.isClient) {
        if (held != nullptr) {
            // The old entity goes at once, before the new one is spawned, so held must not be used
            // past this point.
            held->ProcessEvent(&EV_ImmediateRemove);
        }
        // A weapon number without a definition leaves the player without a weapon entity.
        zkEntity* created = weaponDefName.Length() > 0 ? CreateWeaponEntity(weaponDefName.c_str()) : nullptr;
        weapon = gameLocal.HandleOf(created);
    }
    weaponDefName = StrippedWeaponName(weaponDefName.c_str());
    // Read back through the handle, which gives null if creation failed, and on a client gives
    // whatever entity the handle already named.
    if (wqWeapon* raised = GetWeapon(); raised != nullptr) {
        raised->RaiseWeapon();
    }
}

// Releasing a button ends the attack even while the weapon is gone.
void wqPlayer::UpdateFireButtons(wqWeapon* held) {
    const bool attack = (usercmd.buttons & BUTTON_ATTACK) != 0;
    const bool altAttack = (usercmd.buttons & BUTTON_ATTACK_ALT) != 0;
    // FireWeapon is called on every frame the button is down, not just on the press. If weaponGone
    // is set while the button stays down, the branch below ends the attack as a release would.
    if (attack && !weaponGone) {
        FireWeapon();
    } else if ((oldButtons & BUTTON_ATTACK) != 0) {
        SetScriptFlag(AI_ATTACK_HELD, 0.0f);
        if (held != nullptr) {
            held->EndAttack();
        }
    }
    if (altAttack && !weaponGone) {
        FireWeaponSecondary();
    } else if ((oldButtons & BUTTON_ATTACK_ALT) != 0) {
        SetScriptFlag(AI_ATTACK_HELD, 0.0f);
        if (held != nullptr) {
            held->EndAltAttack();
        }
    }
}

// Spawns the weapon at the player's eye and returns null if that fails. The player's handle is not
// set here, so the caller has to store the result.
wqWeapon* wqPlayer::CreateWeaponEntity(const char* defName) {
    zkDict args;
    args.Set("origin", GetEyePosition().ToString(2));
    args.Set("rotation", viewAngles.ToMat3().ToString(2));
    zkEntity* ent = gameLocal.SpawnObject(defName, &args);
    // A definition may spawn something other than a weapon. That entity is queued for removal
    // rather than left in the world, and the caller sees a failure.
    if (ent == nullptr || !ent->IsType(wqWeapon::Type)) {
        if (ent != nullptr) {
            gameLocal.Warning("'%s' is not a weapon", defName);
            ent->PostEventMS(&EV_Remove, 0);
        }
        return nullptr;
    }
    auto* created = static_cast<wqWeapon*>(ent);
    // Owner and binding come before SetupWeapon, so the weapon already has its player when its
    // definition is applied.
    created->SetOwner(this);
    created->Bind(this, true);
    created->SetupWeapon(defName);
    return created;
}

void wqPlayer::StopFiringAndZoomOut() {
    SetScriptFlag(AI_ATTACK_HELD, 0.0f);
    SetScriptFlag(AI_WEAPON_FIRED, 0.0f);
    SetScriptFlag(AI_RELOAD, 0.0f);
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        held->EndAttack();
        // Zooming out exists on the rifle type, so the cast is made only after the type test.
        if (held->IsType(wqWeaponRifle::Type)) {
            static_cast<wqWeaponRifle*>(held)->ZoomOut();
        }
    }
}

// ---- firing ----

// In an edit mode the attack button picks the entity along the view; the weapon stays quiet when it does.
bool wqPlayer::EditModeTookSelection() {
    return gameLocal.editEntities != nullptr &&
           gameLocal.editEntities->SelectEntity(GetEyePosition(), viewAngles.ToForward(), this);
}

void wqPlayer::FireWeapon() {
    // The order of the tests matters: EditModeTookSelection selects an entity as a side effect, so
    // it must run only while the edit mode is on.
    if (privateCameraView != nullptr || (g_editEntityMode.GetBool() && EditModeTookSelection())) {
        return;
    }
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        // The flag is raised only with a weapon in hand; UpdateFireButtons lowers it again on
        // release.
        SetScriptFlag(AI_ATTACK_HELD, 1.0f);
        held->BeginAttack();
    }
}

void wqPlayer::FireWeaponSecondary() {
    if (privateCameraView != nullptr || (g_editEntityMode.GetBool() && EditModeTookSelection())) {
        return;
    }
    // Handled before the weapon is looked up, since a spectator needs none to change whom he
    // follows.
    if (gameLocal.isMultiplayer && spectating) {
        FollowNextClient();
        return;
    }
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        SetScriptFlag(AI_ATTACK_HELD, 1.0f);
        held->BeginAltAttack();
        if (hud != nullptr) {
            hud->HandleNamedEvent("closeObjective");
        }
    }
}

void wqPlayer::FollowNextClient() {
    // The second test covers a clock that has started over: with a last switch at 90000 and the
    // time now 100, the first test alone would block following until 90500.
    if (gameLocal.time < lastFollowSwitchTime + FOLLOW_INTERVAL_MS && gameLocal.time >= lastFollowSwitchTime) {
        return;
    }
    // Stamped before the search, so a search that finds nobody also uses up the interval.
    lastFollowSwitchTime = gameLocal.time;
    int candidate = spectator;
    for (int tries = 0; tries < MAX_CLIENTS; tries++) {
        // The walk starts after the followed client and wraps around the client slots. If it finds
        // no one, spectator keeps its value.
        candidate = (candidate + 1) % MAX_CLIENTS;
        if (candidate == entityNumber) {
            break;
        }
        zkEntity* ent = gameLocal.entities[candidate];
        if (ent != nullptr && ent->IsType(zkPlayer::Type) && !static_cast<zkPlayer*>(ent)->spectating) {
            spectator = candidate;
            return;
        }
    }
}

// ---- locks, forcing and adopting ----

void wqPlayer::LockWeapon(int weaponNum) {
    // -1 locks everything: all unlock bits and both weapon numbers are cleared. The held entity is
    // lowered, not removed.
    if (weaponNum == -1) {
        LighterOff();
        if (wqWeapon* held = GetWeapon(); held != nullptr) {
            held->LowerWeapon();
        }
        unlockedWeapons = 0;
        currentWeapon = 0;
        idealWeapon = 0;
        return;
    }
    if (!ValidWeaponNum(weaponNum)) {
        gameLocal.Error("Attempted to unlock unknown weapon '%d'", weaponNum);
    }
    // Weapon 5 clears 1 << 4, that is 16. This has to happen before NextWeapon, or the search
    // could settle on the very weapon being locked.
    unlockedWeapons &= ~(1 << (weaponNum - 1));
    if (weaponNum == idealWeapon) {
        if (wqWeapon* held = GetWeapon(); held != nullptr) {
            held->LowerWeapon();
        }
        NextWeapon();
    }
}

void wqPlayer::UnlockWeapon(int weaponNum) {
    if (weaponNum == -1) {
        // All bits of -1 are set, so every slot is unlocked at once.
        unlockedWeapons = -1;
        // A player left with no weapon wanted gets slot 1, which gives the next update something
        // to switch to.
        if (idealWeapon == 0) {
            idealWeapon = 1;
        }
        return;
    }
    if (!ValidWeaponNum(weaponNum)) {
        gameLocal.Error("Attempted to unlock unknown weapon '%d'", weaponNum);
    }
    const int bit = 1 << (weaponNum - 1);
    // Only a weapon that was locked until now becomes the wanted one, so unlocking it a second
    // time does not disturb the player's choice.
    if ((unlockedWeapons & bit) == 0) {
        unlockedWeapons |= bit;
        idealWeapon = weaponNum;
    }
}

void wqPlayer::ForceWeapon(int weaponNum, const zkDict*) {
    if (spectating) {
        gameLocal.Error("wqPlayer::ForceWeapon called on spectator. (client %i)", entityNumber);
    }
    if (weaponNum == -1) {
        // The current number -1 matches no slot, and with the ideal at 0 UpdateWeaponAndFocus
        // returns before switching or firing.
        currentWeapon = -1;
        idealWeapon = 0;
        return;
    }
    // A number below 1 is only warned about. It has no definition name, so no entity is spawned
    // and the handle ends up naming none.
    if (weaponNum < 1) {
        gameLocal.Warning("Error: Illegal weapon num passed: %d\n", weaponNum);
    }
    const char* defName = GetWeaponDefName(weaponNum);
    zkEntity* spawned = defName != nullptr && defName[0] != '\0' ? CreateWeaponEntity(defName) : nullptr;
    weapon = gameLocal.HandleOf(spawned);
    // Setting both numbers alike skips the two-step switch; the next update goes to
    // KeepCurrentWeapon instead.
    currentWeapon = weaponNum;
    idealWeapon = weaponNum;
    weaponDefName = StrippedWeaponName(defName);
}

void wqPlayer::SetHeldEntity(zkEntity* held) {
    weapon = gameLocal.HandleOf(held);
    // The number is recovered from the entity's class name. No entity, or a class that no slot
    // lists, gives 0, which the update treats as no weapon.
    const int weaponNum = held != nullptr ? GetWeaponNumForDef(held->spawnArgs.GetString("classname")) : 0;
    currentWeapon = weaponNum;
    idealWeapon = weaponNum;
}

// ---- the quick crawler throw ----

void wqPlayer::QuickCrawlerThrow() {
    // No unlocked weapon at all, as after LockWeapon(-1), refuses the throw, as do missing crawler
    // ammunition and an empty hand.
    if (unlockedWeapons == 0 || gameLocal.EntityForHandle(hand) != nullptr || gameLocal.isClient ||
        inventory.HasAmmo(wqInventory::ListedAmmoIndex("ammo_crawler"), 1) == 0 || IsSpiritOrDeathWalking() ||
        IsPiloting() || finalDeath || privateCameraView != nullptr || !weaponEnabled || spectating ||
        gameLocal.cinematicActive || health < 0 || GetWeapon() == nullptr) {
        return;
    }
    // The last condition leaves a switch already under way alone. Holding 5 with no switch
    // pending, the player gets ideal weapon 12 and previous weapon 5, and the update then does the
    // switching.
    if (Owns(inventory, CRAWLER_WEAPON) && currentWeapon != CRAWLER_WEAPON && currentWeapon != CRAWLER_THROW_WEAPON &&
        currentWeapon == idealWeapon) {
        idealWeapon = CRAWLER_WEAPON;
        previousWeapon = currentWeapon;
    }
    if (currentWeapon == CRAWLER_THROW_WEAPON) {
        FireWeapon();
        // The button is set in the command as well, so that UpdateFireButtons, when it reads this
        // command, sees an attack being held and not a release that would end it.
        usercmd.buttons |= BUTTON_ATTACK;
    }
}

// ---- script events ----

void wqPlayer::Event_LockWeapon(int weaponNum) { LockWeapon(weaponNum); }

void wqPlayer::Event_UnlockWeapon(int weaponNum) { UnlockWeapon(weaponNum); }

void wqPlayer::Event_ReturnToWeapon() {
    // The range test keeps the shift in Owns and the key lookup to real slots; 0 is allowed. Each
    // way out of this event returns a number to the calling script.
    if (!weaponEnabled || spectating || gameLocal.cinematicActive || health < 0 || previousWeapon < 0 ||
        previousWeapon > zkInventory::LAST_WEAPON || gameLocal.isClient) {
        zkThread::ReturnInt(0);
        return;
    }
    const char* defName = spawnArgs.GetString(FormatTemp("def_weapon%d", previousWeapon));
    if (defName[0] == '\0') {
        gameLocal.Printf("Invalid weapon\n");
        zkThread::ReturnInt(0);
        return;
    }
    // If the weapon is no longer owned, the wish stays unchanged although the script still gets 1.
    if (Owns(inventory, previousWeapon)) {
        idealWeapon = previousWeapon;
    }
    zkThread::ReturnInt(1);
}

void wqPlayer::Event_PlayWeaponAnim(const char* animName, int numTries) {
    // Drops a retry still waiting from an earlier call, so a new request replaces the old one.
    CancelEvents(&EV_Player_PlayWeaponAnim);
    zkEntity* held = GetWeaponEntity();
    // The animation waits for a finished switch. With 3 tries the event comes back after 50, 100
    // and 150 ms with 2, 1 and 0 left; at 0 it is passed to whatever weapon is held, or dropped if
    // there is none.
    if ((held != nullptr && currentWeapon == idealWeapon) || numTries < 1) {
        if (held != nullptr) {
            held->ProcessEvent(&EV_wqWeapon_PlayAnimWhenReady, animName);
        }
        return;
    }
    PostEventMS(&EV_Player_PlayWeaponAnim, WEAPON_ANIM_RETRY_MS, animName, numTries - 1);
}

void wqPlayer::Event_CanAnimateTorso() {
    if (!gameLocal.isMultiplayer) {
        zkThread::ReturnInt(1);
        return;
    }
    // In multiplayer the answer depends on a weapon entity being present, while single player
    // always gets 1.
    zkThread::ReturnInt(GetWeapon() != nullptr ? 1 : 0);
}
