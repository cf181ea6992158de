// The player's choice among its weapon slots: selection and the best weapon,
// precaching, reloading, the impulses, dropping and stealing weapons, and
// what the weapon entity asks of its owner.
//
// The game's own layer over this code is game/specific/player/PlayerWeapons.cpp.

#include <cstdlib>

#include "baselib/message/BitMsg.h"
#include "game/actors/AFVehicle.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/player/Player.h"
#include "game/player/PlayerImpulses.h"
#include "game/weapons/Weapon.h"
#include "game/world/WorldSpawn.h"
#include "game/specific/weapons/Weapon.h"
#include "renderer/material/ContentsFlags.h"

namespace {
constexpr int BEST_WEAPON_SWITCH_DELAY_MS = 150;
constexpr float VEHICLE_USE_DISTANCE = 80.0f;
// The world, water, corpses, render models and shootables.
constexpr int VEHICLE_USE_MASK = CONTENTS_MASK_SHOT_MODELS;
constexpr float DROP_FORWARD_SPEED = 250.0f;
constexpr float DROP_UP_SPEED = 150.0f;
constexpr int DROP_DELAY_MS = 500;
constexpr int DROP_LIFE_MS = 20000;
constexpr const char* AMMO_KEY_PREFIX = "inv_ammo_";
// "inv_" plus the seven characters that turn an ammunition key into its clip twin.
constexpr int AMMO_KEY_SPLIT = 4;
constexpr const char* CLIP_KEY_INSERT = "inclip_";
}  // namespace

// Null means no weapon or one of another type. Callers must test for it, while GetWeaponEntity
// returns the entity whatever its type.
wqWeapon* zkPlayer::GetWeapon() const {
    zkEntity* carried = GetWeaponEntity();
    if (carried == nullptr || !carried->IsType(wqWeapon::Type)) {
        return nullptr;
    }
    return static_cast<wqWeapon*>(carried);
}

const char* zkPlayer::WeaponDefName(int slot) const { return spawnArgs.GetString(FormatTemp("def_weapon%d", slot)); }

// The format holds one %d for the slot: weapon%d_toggle with slot 3 reads weapon3_toggle. A
// missing key counts as false.
bool zkPlayer::WeaponSlotKeySet(const char* format, int slot) const {
    bool value = false;
    spawnArgs.GetBool(FormatTemp(format, slot), "0", value);
    return value;
}

bool zkPlayer::NoWeaponsMap() {
    return gameLocal.worldEntity != nullptr && gameLocal.worldEntity->spawnArgs.GetInt("no_Weapons", "0") != 0;
}

// Three things allow a selection: ammunition for the main fire, enough for one alternate shot
// where the def names an alternate fire, or the slot's allowempty key.
bool zkPlayer::HasAmmoToSelect(int slot) {
    const char* weaponName = WeaponDefName(slot);
    if (inventory.HasAmmoForWeapon(weaponName) != 0) {
        return true;
    }
    const zkDict* weaponDef = gameLocal.FindEntityDefDict(weaponName, false);
    if (weaponDef != nullptr && weaponDef->GetString("def_altFireInfo")[0] != '\0') {
        int ammoRequired = 0;
        const int altType = inventory.GetWeaponAltAmmoInfo(weaponName, &ammoRequired);
        if (inventory.HasAmmo(altType, ammoRequired) != 0) {
            return true;
        }
    }
    return WeaponSlotKeySet("weapon%d_allowempty", slot);
}

bool zkPlayer::MayToggleBackTo(int slot) {
    // A weapon taken away since it was last held is not handed back by the toggle.
    if (slot >= zkInventory::MAX_WEAPONS || !OwnsWeapon(slot)) {
        return false;
    }
    // Going back takes the previous weapon's own fire: its alternate fire's ammunition does not count.
    return inventory.HasAmmoForWeapon(WeaponDefName(slot)) != 0 || WeaponSlotKeySet("weapon%d_allowempty", slot);
}

// Only records the wanted weapon in idealWeapon; currentWeapon is not changed here. A client
// returns at once, so the choice is made where the game is not running as a client.
void zkPlayer::SelectWeapon(int weaponNum, bool force) {
    if (!weaponEnabled || spectating || gameLocal.cinematicActive || health < 0 || weaponNum < 0 ||
        weaponNum >= zkInventory::MAX_WEAPONS || gameLocal.isClient) {
        return;
    }
    // On a map without weapons each request, whatever its slot, turns into fists and flips
    // weaponToggledOff.
    if (NoWeaponsMap()) {
        weaponNum = weaponFists;
        weaponToggledOff = !weaponToggledOff;
    }
    if (WeaponDefName(weaponNum)[0] == '\0') {
        gameLocal.Printf("Invalid weapon\n");
        return;
    }
    // force skips the ownership test only; the slot must still be defined and pass the ammunition
    // test.
    if (!force && !OwnsWeapon(weaponNum)) {
        return;
    }
    if (!HasAmmoToSelect(weaponNum)) {
        return;
    }
    // Asking again for the weapon already wanted goes back to the one before: with 5 wanted and 2
    // previous, a request for 5 selects 2, if slot 5 has its toggle key. If 2 cannot be taken,
    // nothing changes.
    if (previousWeapon >= 0 && weaponNum == idealWeapon && WeaponSlotKeySet("weapon%d_toggle", weaponNum)) {
        if (!MayToggleBackTo(previousWeapon)) {
            return;
        }
        weaponNum = previousWeapon;
    }
    idealWeapon = weaponNum;
    UpdateHudWeapon(true);
}

void zkPlayer::SelectBestWeapon() {
    if (gameLocal.isClient || !weaponEnabled) {
        return;
    }
    // Slot 0 is the fallback and is not itself checked for ownership or ammunition.
    int best = 0;
    // The highest slot wins, so slot order is the ranking. Alternate-fire ammunition and
    // allowempty do not count here, unlike in HasAmmoToSelect.
    for (int slot = zkInventory::MAX_WEAPONS - 1; slot > 0; slot--) {
        const char* weaponName = WeaponDefName(slot);
        if (weaponName[0] != '\0' && OwnsWeapon(slot) && inventory.HasAmmoForWeapon(weaponName) != 0 &&
            WeaponSlotKeySet("weapon%d_best", slot)) {
            best = slot;
            break;
        }
    }
    idealWeapon = best;
    weaponSwitchTime = gameLocal.time + BEST_WEAPON_SWITCH_DELAY_MS;
    UpdateHudWeapon(true);
}

void zkPlayer::CacheWeapons() {
    if (inventory.weapons == 0) {
        return;
    }
    for (int slot = 0; slot < zkInventory::MAX_WEAPONS; slot++) {
        if (!OwnsWeapon(slot)) {
            continue;
        }
        const char* weaponName = WeaponDefName(slot);
        if (weaponName[0] == '\0') {
            // A weapon bit without a definition is dropped, so the player does not go on owning a
            // slot that names no weapon. Bit n of the mask stands for slot n.
            inventory.weapons &= ~(1 << slot);
            continue;
        }
        zkWeapon::CacheWeapon(weaponName);
    }
}

void zkPlayer::Reload() {
    if (gameLocal.isClient || spectating || gameLocal.cinematicActive || influenceActive != 0) {
        return;
    }
    wqWeapon* held = GetWeapon();
    // Reloading is passed on only to a weapon that has a script object.
    if (held != nullptr && held->scriptObject.HasObject()) {
        held->Reload();
    }
}

void zkPlayer::PerformImpulse(int impulse) {
    // A client sends the impulse on and then handles it here as well. SelectWeapon and Reload do
    // nothing on a client, so for those the message is what counts, while centring the view works
    // on both sides.
    if (gameLocal.isClient) {
        uint8_t bytes[MAX_EVENT_PARAM_SIZE];
        zkBitMsg msg;
        msg.Init(bytes, sizeof(bytes));
        msg.WriteBits(impulse, IMPULSE_BITS);
        ClientSendEvent(EVENT_IMPULSE, &msg);
    }
    if (impulse >= IMPULSE_WEAPON_FIRST && impulse <= IMPULSE_WEAPON_LAST) {
        // Weapon impulses serve directly as slot numbers, so this range must stay in step with the
        // slots.
        SelectWeapon(impulse, false);
        return;
    }
    switch (impulse) {
        case IMPULSE_RELOAD:
            Reload();
            break;
        case IMPULSE_TOGGLE_READY:
        case IMPULSE_TOGGLE_TEAM:
        case IMPULSE_TOGGLE_SPECTATE:
        case IMPULSE_VOTE_YES:
        case IMPULSE_VOTE_NO:
            LocalClientImpulse(impulse);
            break;
        case IMPULSE_CENTER_VIEW:
            // Moves the pitch from its present value to 0 over CENTER_VIEW_MS.
            centerView.Init(static_cast<float>(gameLocal.time), static_cast<float>(CENTER_VIEW_MS), viewAngles.pitch,
                            0.0f);
            break;
        case IMPULSE_USE_VEHICLE:
            UseVehicle();
            break;
        default:
            break;
    }
}

void zkPlayer::LocalClientImpulse(int impulse) {
    // These change the local client's own user info or vote: a server acting on a remote
    // client's impulse would change its own settings instead.
    if (!gameLocal.isClient && entityNumber != gameLocal.localClientNum) {
        return;
    }
    zkMultiplayerGame& rules = gameLocal.multiplayerGame;
    switch (impulse) {
        case IMPULSE_TOGGLE_READY:
            rules.ToggleReady();
            break;
        case IMPULSE_TOGGLE_TEAM:
            rules.ToggleTeam();
            break;
        case IMPULSE_TOGGLE_SPECTATE:
            rules.ToggleSpectate();
            break;
        // PerformImpulse passes five impulses, so only the two votes end up here, and anything
        // other than yes is a no.
        default:
            rules.CastVote(gameLocal.localClientNum, impulse == IMPULSE_VOTE_YES);
            break;
    }
}

void zkPlayer::UseVehicle() {
    // A player already bound to a vehicle uses that one, without looking for another in front. It
    // is shown again before the call, as it was hidden on getting in.
    if (zkEntity* master = GetBindMaster(); master != nullptr && master->IsType(zkAFEntity_Vehicle::Type)) {
        Show();
        static_cast<zkAFEntity_Vehicle*>(master)->Use(this);
        return;
    }
    const zkVec3 start = GetEyePosition();
    const zkVec3 end = start + viewAngles.ToForward() * VEHICLE_USE_DISTANCE;
    traceResult_t trace;
    // The player is passed as the entity to ignore, otherwise the trace from its own eye could hit
    // itself. A fraction of 1 means nothing was hit within the 80 units.
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, VEHICLE_USE_MASK, this);
    if (trace.fraction >= 1.0f) {
        return;
    }
    zkEntity* hit = gameLocal.entities[trace.c.entityNum];
    if (hit != nullptr && hit->IsType(zkAFEntity_Vehicle::Type)) {
        Hide();
        static_cast<zkAFEntity_Vehicle*>(hit)->Use(this);
    }
}

// Puts the real counts on the dropped item in place of the def's. Only the first ammunition key is
// handled; an item without one is left as it is.
void zkPlayer::StoreDroppedAmmo(zkEntity* item, int available, int inClip) {
    const zkDictPair* ammoKey = item->spawnArgs.MatchPrefix(AMMO_KEY_PREFIX);
    if (ammoKey == nullptr) {
        return;
    }
    const zkStr key(ammoKey->GetKey());
    // For inv_ammo_shells this builds inv_ + inclip_ + ammo_shells, that is
    // inv_inclip_ammo_shells.
    zkStr clipKey = key.Left(AMMO_KEY_SPLIT);
    clipKey += CLIP_KEY_INSERT;
    clipKey += key.Right(key.Length() - AMMO_KEY_SPLIT);
    item->spawnArgs.Set(key.c_str(), FormatTemp("%i", available));
    item->spawnArgs.Set(clipKey.c_str(), FormatTemp("%i", inClip));
}

zkVec3 zkPlayer::ViewUp() const {
    zkVec3 up;
    viewAngles.ToVectors(nullptr, nullptr, &up);
    return up;
}

void zkPlayer::DropWeapon(bool died) {
    wqWeapon* held = GetWeapon();
    if (spectating || weaponGone || held == nullptr) {
        return;
    }
    // A living player must hold a ready weapon, while a dying one skips that test. Reloading
    // prevents the drop in both cases.
    if ((!died && !held->IsReady()) || held->IsReloading()) {
        return;
    }
    const int available = held->AmmoAvailable();
    const int inClip = held->AmmoInClip();
    const char* ammoName = zkWeapon::GetAmmoNameForNum(held->GetAmmoType());
    // Grenades in the clip do not count as spare: with 1 available and 1 in the clip, nothing is
    // left to drop.
    if (ammoName != nullptr && zkStr::CompareNoCase(ammoName, "ammo_grenades") == 0 && available - inClip <= 0) {
        return;
    }
    // The available count includes the clip, so 30 with 12 in the clip is valid and 5 with 12 is
    // not. A count of -1 is exempt from the test.
    if (available != -1 && available - inClip < 0) {
        gameLocal.DPrintf("zkPlayer::DropWeapon: bad ammo setup\n");
        return;
    }
    // On death the weapon falls without speed or delay. Thrown by a living player, it goes forward
    // and up along the view, so looking up throws it higher.
    zkEntity* item = died ? held->SpawnDropItem(vec3Zero, 0, DROP_LIFE_MS, false)
                          : held->SpawnDropItem(viewAngles.ToForward() * DROP_FORWARD_SPEED +
                                                    ViewUp() * DROP_UP_SPEED,
                                                DROP_DELAY_MS, DROP_LIFE_MS, false);
    if (item == nullptr) {
        return;
    }
    StoreDroppedAmmo(item, available, inClip);
    // Only a living player loses the weapon from the inventory here. Drop gets the weapon's name
    // and -1 for the slot, where StealWeapon passes a slot and no name.
    if (!died) {
        inventory.Drop(spawnArgs, item->spawnArgs.GetString("inv_weapon"), -1);
        NextWeapon();
        // From now on DropWeapon and StealWeapon refuse to act for this player while the flag
        // stays set.
        weaponGone = true;
    }
}

void zkPlayer::StealWeapon(zkPlayer* victim) {
    wqWeapon* victimWeapon = victim->GetWeapon();
    // weaponGone here is the taker's own flag, not the victim's.
    if (victimWeapon == nullptr || !victimWeapon->HasDropItem() || weaponGone) {
        return;
    }
    const int slot = victim->currentWeapon;
    if (slot < 0 || slot >= zkInventory::MAX_WEAPONS || !victim->OwnsWeapon(slot)) {
        return;
    }
    // The slot number is the victim's but the name comes from this player's def, so both must
    // number their weapons alike.
    const zkStr weaponName = WeaponDefName(slot);
    int available = victimWeapon->AmmoAvailable();
    int inClip = victimWeapon->AmmoInClip();
    if (available != -1 && available - inClip < 0) {
        gameLocal.DPrintf("zkPlayer::StealWeapon: bad ammo setup\n");
        const zkDict* weaponDef = gameLocal.FindEntityDefDict(weaponName.c_str(), false);
        const zkDictPair* ammoKey = weaponDef != nullptr ? weaponDef->MatchPrefix(AMMO_KEY_PREFIX) : nullptr;
        // When the counts contradict each other, the amount in the weapon's def is used instead,
        // or 0 if it names none, and the clip is marked -1.
        available = ammoKey != nullptr ? std::atoi(ammoKey->GetValue()) : 0;
        inClip = -1;
    }
    // The counts were read above because the victim loses the weapon here. The victim is then sent
    // to fists and marked, so that it cannot drop or steal in turn.
    victim->inventory.Drop(victim->spawnArgs, nullptr, slot);
    victim->SelectWeapon(weaponFists, false);
    victim->weaponGone = true;

    GiveStat("weapon", weaponName.c_str());
    // Set directly, so none of SelectWeapon's tests can refuse the stolen weapon.
    idealWeapon = slot;
    const int ammoType = inventory.GetWeaponAmmoInfo(weaponName.c_str(), nullptr);
    // Ammunition is shared by type, so the amount is added to what the player has; the clip
    // belongs to the slot and is replaced.
    inventory.ammo[ammoType] += available;
    inventory.clip[slot] = inClip;
}

void zkPlayer::EndAttack() {
    SetScriptFlag(AI_ATTACK_HELD, 0.0f);
    SetScriptFlag(AI_WEAPON_FIRED, 0.0f);
    SetScriptFlag(AI_RELOAD, 0.0f);
    // The script flags are cleared even when no weapon is held.
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        held->EndAttack();
    }
}

// Called once per shot: each call raises weaponFirings by one. Without a fire def the shot still
// counts but the view gets no recoil.
void zkPlayer::WeaponFired(const zkDict* fireDict) {
    blinkTime = 0;
    SetScriptFlag(AI_WEAPON_FIRED, 1.0f);
    weaponFirings++;
    if (fireDict != nullptr) {
        playerView.ApplyRecoil(fireDict);
    }
}

void zkPlayer::RaiseWeapon() { SwitchWeaponScriptState("RaiseWeapon"); }

void zkPlayer::LowerWeapon() { SwitchWeaponScriptState("LowerWeapon"); }

void zkPlayer::SwitchWeaponScriptState(const char* stateName) {
    // The name is recorded before the test below, so weaponScriptState tells what was asked for
    // even when the script cannot enter it.
    weaponScriptState = stateName;
    // A player script without the state would stop the map through the missing-state error.
    if (scriptThread == nullptr || scriptObject.GetFunction(stateName) == nullptr) {
        return;
    }
    SetState(stateName);
    // Runs the script now, so the new state takes effect within this call.
    UpdateScript();
}

// Having no weapon counts as not hidden. Any carried entity is asked, not only a wqWeapon.
bool zkPlayer::IsWeaponHidden() const {
    const zkEntity* carried = GetWeaponEntity();
    return carried != nullptr && carried->IsHidden();
}
