// The game player's HUD state: every value the HUD GUI reads and the named
// events it reacts to, the crosshair choice, the location display and the
// damage-direction indicators with their three attacker slots.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/Common.h"
#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/PlayerStart.h"
#include "game/specific/hands/Hand.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/weapons/Weapon.h"
#include "ui/UserInterface.h"

namespace {
// Types 0 and 1 are not real supplies: with type 0 a bar is hidden, with type 1 as the primary
// type both are. Only types from 2 up can report a weapon as empty.
constexpr int AMMO_NONE = 0;
constexpr int AMMO_UNCOUNTED = 1;
// The cycle runs from 0 to 9 and writes nothing at 0, so each weapon's keys are refreshed once in
// ten updates.
constexpr int AMMO_WEAPON_CYCLE = 9;
constexpr int HIGHEST_FIRE_INFO_WEAPON = wqPlayer::FIRE_INFO_SLOTS - 1;
constexpr int ITEM_NOTICE_SLOTS = 10;
// Notices age by this fixed step on each call, not by the game clock, so their timing depends on
// how often AgeItemNotices runs.
constexpr int NOTICE_STEP_MS = 16;
constexpr float NOTICE_FADE_IN_MS = 500.0f;
constexpr float NOTICE_SHOW_MS = 1750.0f;
constexpr float NOTICE_END_MS = 2000.0f;
constexpr int ATTACKER_MEMORY_MS = 1100;
constexpr int ABILITY_SPIRIT_POWER = 0x02;
constexpr int LOW_HEALTH = 25;
// Shown above 100 health (a raised maximum): a blue bar instead of the red one.
const zkVec3 HEALTH_RED(0.6f, 0.0f, 0.0f);
const zkVec3 HEALTH_BLUE(0.75f, 0.85f, 1.0f);

// One ammunition counter for every player: each HUD update refreshes the next weapon's keys.
int ammoKeyCycle = 0;

// A maximum of 0 gives an empty bar instead of a division by zero; 30 of 120 gives 0.25. Nothing
// is clamped, so a part above the whole exceeds 1.
float Ratio(int part, int whole) { return whole != 0 ? static_cast<float>(part) / static_cast<float>(whole) : 0.0f; }
}  // namespace

// A type outside the table counts as 0. A stored negative count is passed through, and
// WriteCurrentAmmoBars shows it as blank text.
int wqPlayer::AmmoCount(int ammoType) const {
    return ammoType >= 0 && ammoType < zkInventory::MAX_AMMO_TYPES ? inventory.ammo[ammoType] : 0;
}

// After a reset the next HUD update begins again with weapon 1.
void wqPlayer::ResetHudAmmoCycle() { ammoKeyCycle = 0; }

void wqPlayer::UpdateHudStats(zkUserInterface* hudGui) {
    if (hudGui == nullptr) {
        return;
    }
    const int spirit = GetSpiritPower();
    const int maxHealth = GetMaxHealth();
    // Bit 0 of the unlocked weapons gates the health display as well. The progress display below
    // ignores that bit but is also withheld during death walking.
    const bool hideHealth = tunnelMode || privateCameraView != nullptr || (unlockedWeapons & 1) == 0;
    const bool allowProgress = !tunnelMode && privateCameraView == nullptr && !IsDeathWalking();
    hudGui->SetStateBool("invehicle", InVehicle());
    hudGui->SetStateBool("deathwalking", IsDeathWalking());
    hudGui->SetStateBool("spiritwalking", IsSpiritWalking());
    hudGui->SetStateBool("lighter", IsLighterOn());
    hudGui->SetStateBool("showhealth", !hideHealth);
    hudGui->SetStateBool("allowprogress", allowProgress);
    bool showSpirit = false;
    // Spirit power needs a visible health display and no vehicle. Beyond that either the ability
    // flag or death walking is enough.
    if (!hideHealth && !InVehicle()) {
        showSpirit = (inventory.requirementFlags & ABILITY_SPIRIT_POWER) != 0 || IsDeathWalking();
    }
    hudGui->SetStateBool("showspiritpower", showSpirit);
    hudGui->SetStateFloat("lightertemp", lighterTemperature);
    hudGui->SetStateFloat("player_spiritpercent", Ratio(spirit, MaxSpiritPower()));
    hudGui->SetStateFloat("player_healthpercent", Ratio(health, maxHealth));
    // A maximum of exactly 100 still gets the red bar; 101 gets the blue one. The pulse colour
    // follows the same choice, pure red or white.
    const bool raisedMaximum = maxHealth > 100;
    const zkVec3& bar = raisedMaximum ? HEALTH_BLUE : HEALTH_RED;
    hudGui->SetStateFloat("player_healthR", bar.x);
    hudGui->SetStateFloat("player_healthG", bar.y);
    hudGui->SetStateFloat("player_healthB", bar.z);
    hudGui->SetStateFloat("player_healthPulseR", 1.0f);
    hudGui->SetStateFloat("player_healthPulseG", raisedMaximum ? 1.0f : 0.0f);
    hudGui->SetStateFloat("player_healthPulseB", raisedMaximum ? 1.0f : 0.0f);
    hudGui->SetStateInt("player_health", health);
    hudGui->SetStateInt("player_maxhealth", maxHealth);
    hudGui->SetStateString("player_spirit", spirit < 0 ? "0" : FormatTemp("%d", spirit));
    hudGui->SetStateFloat("progress", progressBarInterp.ValueAt(static_cast<float>(gameLocal.time)));
    // The health and spirit values are written before the pulses fire, so a GUI event that reads
    // them sees this update's numbers.
    FireHudPulses(hudGui);
    UpdateHudAmmo(hudGui);
    ShowItemNotices(hudGui);
}

void wqPlayer::UpdateInventoryNotices() {
    if (hud != nullptr) {
        ShowItemNotices(hud);
    }
}

void wqPlayer::ShowItemNotices(zkUserInterface* hudGui) const {
    // All ten slots are written each time and unused ones are blanked. Otherwise the last icon
    // would remain when a notice leaves and the others move up.
    for (int i = 0; i < ITEM_NOTICE_SLOTS; i++) {
        const zkPickupItemName* notice = i < inventory.pickupItemNames.Num() ? &inventory.pickupItemNames[i] : nullptr;
        hudGui->SetStateString(FormatTemp("itemicon%i", i), notice != nullptr ? notice->icon.c_str() : "");
        // The name beside the icon: an icon alone seldom tells what was taken.
        hudGui->SetStateString(FormatTemp("itemname%i", i), notice != nullptr ? notice->name.c_str() : "");
        hudGui->SetStateFloat(FormatTemp("itemalpha%i", i), notice != nullptr ? notice->fade : 0.0f);
        hudGui->SetStateBool(FormatTemp("itemwide%i", i), notice != nullptr && notice->isWeapon);
    }
}

void wqPlayer::FireHudPulses(zkUserInterface* hudGui) {
    // Each pulse flag is a one-shot request: it is cleared once played, so only the first HUD
    // updated after it was set gets the event.
    if (healthPulse) {
        hudGui->HandleNamedEvent("healthPulse");
        StartSound("snd_healthpulse", SOUND_CHANNEL_ITEM, 0, false, nullptr);
        healthPulse = false;
    }
    if (spiritPulse) {
        hudGui->HandleNamedEvent("spiritPulse");
        StartSound("snd_spiritpulse", SOUND_CHANNEL_ITEM, 0, false, nullptr);
        spiritPulse = false;
    }
    if (inventory.ammoPulse) {
        hudGui->HandleNamedEvent("ammoPulse");
        inventory.ammoPulse = false;
    }
    if (inventory.weaponPulse) {
        // The weapon numbers are refreshed before the pulse. UpdateHudWeapon picks its own target,
        // which may not be the HUD passed in here.
        UpdateHudWeapon(true);
        hudGui->HandleNamedEvent("weaponPulse");
        inventory.weaponPulse = false;
    }
}

void wqPlayer::UpdateHudAmmo(zkUserInterface* hudGui) {
    if (hudGui == nullptr) {
        return;
    }
    // Advances before writing, so from 0 the next update handles weapon 1, and after 9 the counter
    // wraps to 0.
    ammoKeyCycle++;
    if (ammoKeyCycle > AMMO_WEAPON_CYCLE) {
        ammoKeyCycle = 0;
    }
    if (ammoKeyCycle != 0) {
        WriteWeaponAmmoKeys(hudGui, ammoKeyCycle);
    }
    const zkEntity* carried = GetWeaponEntity();
    const bool showBars = !tunnelMode && privateCameraView == nullptr && idealWeapon > 0 &&
                          WeaponUnlocked(idealWeapon) && carried != nullptr && carried->scriptObject.HasObject() &&
                          currentWeapon != -1;
    // WriteCurrentAmmoBars returns false for uncounted ammunition without having written anything,
    // so that case also falls through to hiding both bars.
    if (showBars && WriteCurrentAmmoBars(hudGui)) {
        return;
    }
    hudGui->SetStateBool("player_ammobar", false);
    hudGui->SetStateBool("player_altammobar", false);
}

void wqPlayer::WriteWeaponAmmoKeys(zkUserInterface* hudGui, int weaponNum) {
    // The number indexes both tables directly, so it must stay below FIRE_INFO_SLOTS.
    const fireInfo_t& fire = fireInfo[weaponNum];
    const fireInfo_t& alt = altFireInfo[weaponNum];
    const int n = AmmoCount(fire.ammoType);
    const int m = AmmoCount(alt.ammoType);
    bool held = false;
    bool low = false;
    bool altLow = false;
    float fraction = 0.0f;
    float altFraction = 0.0f;
    // Weapon 3 is bit 3, value 8. For a weapon not carried the fractions and low flags stay zero,
    // even if the player has ammunition for it.
    if ((inventory.weapons & (1 << weaponNum)) != 0) {
        held = true;
        // Low excludes empty: with a limit of 10, counts from 1 to 10 are low, while 0 is left to
        // the ammoempty key.
        low = n > 0 && n <= fire.lowAmmo;
        altLow = m > 0 && m <= alt.lowAmmo;
        fraction = Ratio(n, fire.maxAmmo);
        altFraction = Ratio(m, alt.maxAmmo);
    }
    // A second bar would be meaningless with uncounted primary fire or no alternate supply, and
    // would repeat the first bar when both modes draw on one supply.
    if (fire.ammoType == AMMO_UNCOUNTED || alt.ammoType == AMMO_NONE || fire.ammoType == alt.ammoType) {
        altFraction = 0.0f;
    }
    hudGui->SetStateBool(FormatTemp("weapon%d_held", weaponNum), held);
    hudGui->SetStateBool(FormatTemp("weapon%d_ammolow", weaponNum), low);
    hudGui->SetStateBool(FormatTemp("weapon%d_altammolow", weaponNum), altLow);
    hudGui->SetStateFloat(FormatTemp("weapon%d_ammo", weaponNum), fraction);
    hudGui->SetStateFloat(FormatTemp("weapon%d_altammo", weaponNum), altFraction);
    hudGui->SetStateBool(FormatTemp("weapon%d_ammoempty", weaponNum), fire.ammoType >= 2 && n == 0 && m == 0);
}

bool wqPlayer::WriteCurrentAmmoBars(zkUserInterface* hudGui) {
    fireInfo_t fire;
    fireInfo_t alt;
    // Copies are used so that a weapon number outside the table keeps the default fire info
    // instead of reading past the end.
    if (currentWeapon >= 0 && currentWeapon <= HIGHEST_FIRE_INFO_WEAPON) {
        fire = fireInfo[currentWeapon];
        alt = altFireInfo[currentWeapon];
    }
    if (fire.ammoType == AMMO_UNCOUNTED) {
        return false;
    }
    const int n = AmmoCount(fire.ammoType);
    const int m = AmmoCount(alt.ammoType);
    hudGui->SetStateBool("player_ammobar", fire.ammoType != AMMO_NONE);
    hudGui->SetStateBool("player_altammobar", alt.ammoType != AMMO_NONE && alt.ammoType != fire.ammoType);
    hudGui->SetStateFloat("player_ammopercent", Ratio(n, fire.maxAmmo));
    hudGui->SetStateFloat("player_altammopercent", Ratio(m, alt.maxAmmo));
    // Zero is shown as "0", while a negative count gives no text at all.
    hudGui->SetStateString("player_ammoamounttext", n < 0 ? "" : FormatTemp("%d", n));
    hudGui->SetStateString("player_altammoamounttext", m < 0 ? "" : FormatTemp("%d", m));
    hudGui->SetStateBool("player_ammolow", n > 0 && n <= fire.lowAmmo);
    hudGui->SetStateBool("player_altammolow", m > 0 && m <= alt.lowAmmo);
    return true;
}

void wqPlayer::UpdateHudWeapon(bool flash) {
    zkUserInterface* target = hud;
    // When the local player is spectating this one, the weapon change belongs on the spectator's
    // HUD, since that is the one on screen.
    if (IsFollowedByLocalSpectator()) {
        target = gameLocal.GetLocalPlayer()->hud;
    }
    if (target == nullptr) {
        return;
    }
    target->SetStateInt("currentweapon", currentWeapon);
    target->SetStateInt("idealweapon", idealWeapon);
    // The numbers are written in any case; the event is sent only for a requested flash and an
    // unlocked weapon above 0.
    if (flash && idealWeapon > 0 && WeaponUnlocked(idealWeapon)) {
        target->HandleNamedEvent("weaponChange");
    }
}

// ---- damage indicators ----

zkUserInterface* wqPlayer::PilotHud() const {
    // Being in a vehicle is not enough: the pilot interface must be the player's kind before the
    // cast is valid, as only that type is asked for a HUD here.
    if (const wqPilotVehicleInterface* pilot = GetVehicleInterface();
        InVehicle() && pilot != nullptr && pilot->IsType(wqPlayerVehicleInterface::Type)) {
        return static_cast<const wqPlayerVehicleInterface*>(pilot)->GetHud();
    }
    return nullptr;
}

// Falls back to the player's own HUD when the vehicle has none. AttackIndicatorHud below returns
// null in that case, which UpdateHudAttackIndicators accepts by doing nothing.
zkUserInterface* wqPlayer::ShownHud() const {
    zkUserInterface* pilotHud = PilotHud();
    return pilotHud != nullptr ? pilotHud : hud;
}

zkUserInterface* wqPlayer::AttackIndicatorHud() const { return InVehicle() ? PilotHud() : hud; }

void wqPlayer::UpdateHudAttackIndicators(zkUserInterface* hudGui) {
    if (hudGui == nullptr || !IsLocalPlayer()) {
        return;
    }
    // This must run once per update of the local player's HUD, because each call moves the notices
    // on by a step.
    AgeItemNotices();
    if (gameLocal.isMultiplayer) {
        UpdateAimTarget(hudGui);
    }
    // The sound is switched only on new client frames, so frames predicted again do not start or
    // stop it.
    if (gameLocal.isNewClientFrame) {
        UpdateLowHealthSound();
    }
    UpdateAttackerIndicators(hudGui);
    if (gameLocal.isMultiplayer) {
        hudGui->SetStateBool("hudLag", isLagged && IsLocalPlayer());
    } else {
        hudGui->SetStateBool("ismultiplayer", false);
    }
}

void wqPlayer::AgeItemNotices() {
    zkList<zkPickupItemName>& notices = inventory.pickupItemNames;
    const int count = notices.Num();
    if (count == 0) {
        return;
    }
    for (int i = 0; i < count; i++) {
        zkPickupItemName& notice = notices[i];
        notice.age += NOTICE_STEP_MS;
        const float age = static_cast<float>(notice.age);
        // A negative age keeps a notice invisible until it reaches zero, which allows a delayed
        // start. From there it fades in over 500 ms, so at age 240 the fade is 0.48.
        notice.fade = notice.age < 0 ? 0.0f : (age < NOTICE_FADE_IN_MS ? age / NOTICE_FADE_IN_MS : 1.0f);
    }
    // More notices waiting make the first leave sooner.
    zkPickupItemName& first = notices[0];
    first.slideTime += NOTICE_STEP_MS;
    // One notice alone gives 1.0: full until 1750 ms and gone at 2000. With four the divisor is 3
    // / 9 * 6 + 1 = 3, so the first is full until 583 ms and gone at 666.
    const float crowding = 1.0f / (static_cast<float>(count - 1) / 9.0f * 6.0f + 1.0f);
    const int fullUntil = static_cast<int>(crowding * NOTICE_SHOW_MS);
    const int goneAt = static_cast<int>(crowding * NOTICE_END_MS);
    // This overrides the fade-in for the first notice, which is shown in full at once. In the case
    // of four, a slide time of 624 gives 1 - 41 / 83, about 0.51.
    if (first.slideTime < fullUntil) {
        first.fade = 1.0f;
    } else if (first.slideTime < goneAt && goneAt > fullUntil) {
        first.fade = 1.0f - static_cast<float>(first.slideTime - fullUntil) / static_cast<float>(goneAt - fullUntil);
    } else {
        first.fade = 0.0f;
    }
    // Only the front notice collects slide time, so the next one starts its own count after this
    // removal. The reference to the first must not be used once it is removed.
    if (first.slideTime > goneAt) {
        notices.RemoveIndex(0);
    }
}

void wqPlayer::UpdateAimTarget(zkUserInterface* hudGui) {
    const zkEntity* aimed = aimClientNum >= 0 && aimClientNum < MAX_CLIENTS ? gameLocal.entities[aimClientNum] : nullptr;
    // The slot may be empty or its player gone since the last scan, so the name and health are
    // cleared instead of leaving the previous target's on screen.
    if (aimed == nullptr || !aimed->IsType(zkPlayer::Type)) {
        hudGui->SetStateString("aim_text", "");
        hudGui->SetStateInt("aim_health", 0);
        return;
    }
    const auto* target = static_cast<const zkPlayer*>(aimed);
    hudGui->SetStateString("aim_text", target->GetUserInfo().GetString("ui_name", ""));
    const zkVec3& colour = target->GetPlayerColor();
    hudGui->SetStateFloat("aim_R", colour.x);
    hudGui->SetStateFloat("aim_G", colour.y);
    hudGui->SetStateFloat("aim_B", colour.z);
    if (g_showAimHealth.GetBool()) {
        hudGui->SetStateInt("aim_health", target->health);
    }
}

void wqPlayer::UpdateLowHealthSound() {
    // The sound belongs to health from 1 to 24 outside the spirit states. The flag remembers that
    // it is playing, so it is started and stopped once per spell instead of on each frame.
    if (health < 1 || health >= LOW_HEALTH || IsSpiritOrDeathWalking()) {
        if (lowHealthSoundOn) {
            StopSound(SOUND_CHANNEL_LOW_HEALTH, false);
            lowHealthSoundOn = false;
        }
    } else if (!lowHealthSoundOn) {
        StartSound("snd_lowhealth", SOUND_CHANNEL_LOW_HEALTH, 0, false, nullptr);
        lowHealthSoundOn = true;
    }
}

void wqPlayer::UpdateAttackerIndicators(zkUserInterface* hudGui) {
    bool anyLive = false;
    // A slot cleared now, or one whose attacker was removed before its time ran out: either may have been the
    // last one the indicators showed.
    bool anyGone = false;
    for (int i = 0; i < ATTACKER_SLOTS; i++) {
        attackerSlot_t& slot = attackerSlots[i];
        const zkEntity* attacker = gameLocal.EntityForHandle(slot.handle);
        if (attacker == nullptr) {
            // A nonzero handle that no longer resolves belongs to a removed attacker; a zero
            // handle is merely an empty slot and changes nothing.
            anyGone = anyGone || slot.handle != 0;
            continue;
        }
        // RecordAttacker clears the shown flag on each new hit, so the event plays again even when
        // the same attacker strikes twice.
        if (!slot.shown) {
            hudGui->HandleNamedEvent(FormatTemp("Attacked%i", i));
            hudGui->SetStateBool("displayDamageIndicators", true);
            slot.shown = true;
        }
        zkVec3 toAttacker = attacker->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin();
        const zkMat3& axis = GetPhysics()->GetAxis();
        // Removes the part along the player's own up axis, leaving a direction in the plane the
        // player stands on. With up at (0, 0, 1), an offset of (30, 40, 50) becomes (30, 40, 0).
        toAttacker -= axis[2] * (toAttacker * axis[2]);
        // In the player's own axis, its view turned by its physics: on a wall the two do not commute.
        const zkVec3 local = toAttacker * GetLocalAxisInWorld().Transpose();
        // Angles above 180 are folded to the negative side, so 270 becomes -90 and the sign tells
        // the GUI which side the attacker is on.
        hudGui->SetStateFloat(FormatTemp("yawToEnemy%i", i), local.ToYaw() > 180.0f ? local.ToYaw() - 360.0f
                                                                                      : local.ToYaw());
        // A hit recorded at 5000 stays live up to and including 6100. The angle was written just
        // above, so the slot is still correct in its last update.
        if (slot.time + ATTACKER_MEMORY_MS < gameLocal.time) {
            slot.handle = 0;
            anyGone = true;
        } else {
            anyLive = true;
        }
    }
    // The display is turned off only when a slot went away and none is live, so one attacker
    // expiring does not hide the others.
    if (anyGone && !anyLive) {
        hudGui->SetStateBool("displayDamageIndicators", false);
    }
}

void wqPlayer::RecordAttacker(zkEntity* actor) {
    if (actor == nullptr) {
        return;
    }
    // A handle is stored instead of a pointer, so an attacker removed later resolves to null
    // rather than leaving a dangling reference.
    const int handle = gameLocal.HandleOf(actor);
    // The player's own client draws the damage indicators, so it learns the attacker too.
    if (gameLocal.isServer && gameLocal.GetLocalPlayer() != this) {
        zkBitMsg msg;
        uint8_t buffer[8];
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(handle, HANDLE_BITS);
        ServerSendEvent(EVENT_ACTOR_NOTICE, &msg, false, -1, entityNumber, false);
    }
    // A known attacker reuses its slot, so repeated hits from one enemy do not fill the
    // indicators. Expired slots met on the way are freed for the search below.
    for (attackerSlot_t& slot : attackerSlots) {
        if (slot.handle == handle) {
            slot.time = gameLocal.time;
            slot.shown = false;
            return;
        }
        if (slot.time + ATTACKER_MEMORY_MS < gameLocal.time) {
            slot.handle = 0;
        }
    }
    attackerSlot_t* chosen = nullptr;
    for (attackerSlot_t& slot : attackerSlots) {
        // This accepts cleared slots as well as those whose attacker no longer exists.
        if (gameLocal.EntityForHandle(slot.handle) == nullptr) {
            chosen = &slot;
            break;
        }
    }
    // With every slot live, the oldest gives way: with times 900, 400 and 700 the second slot is
    // replaced.
    if (chosen == nullptr) {
        chosen = &attackerSlots[0];
        for (attackerSlot_t& slot : attackerSlots) {
            if (slot.time < chosen->time) {
                chosen = &slot;
            }
        }
    }
    *chosen = attackerSlot_t{handle, gameLocal.time, false};
}

// ---- crosshair and location ----

void wqPlayer::UpdateCrosshair() {
    if (cursor == nullptr) {
        return;
    }
    // A hand that is up, or still coming up or going down, hides the crosshair.
    const zkEntity* heldHand = gameLocal.EntityForHandle(hand);
    // STATE_LOWERED is the only hand state that lets the crosshair back.
    const bool handRaised = heldHand != nullptr && heldHand->IsType(wqHand::Type) &&
                            static_cast<const wqHand*>(heldHand)->GetState() != wqHand::STATE_LOWERED;
    bool combat = false;
    bool active = false;
    int crosshair = 0;
    zkEntity* held = GetWeaponEntity();
    // If any condition fails the crosshair number stays 0 and both combat flags stay false, and
    // these are still written below, so an earlier crosshair does not linger.
    if (privateCameraView == nullptr && idealWeapon > 0 && WeaponUnlocked(idealWeapon) && !handRaised &&
        !inCinematic && held != nullptr && g_crosshair.GetInteger() != 0) {
        // A held entity of another type has no crosshair info to give, but the chosen crosshair is
        // still shown with it.
        if (held->IsType(wqWeapon::Type)) {
            static_cast<wqWeapon*>(held)->GetCrosshairInfo(combat, active);
        }
        crosshair = g_crosshair.GetInteger();
    }
    // The two cursor states exclude each other: when a weapon reports both, the active one wins.
    cursor->SetStateBool("combatcursor", combat && !active);
    cursor->SetStateBool("activecombatcursor", active);
    cursor->SetStateInt("crosshair", crosshair);
}

void wqPlayer::UpdateHudLocation() {
    if (hud == nullptr) {
        return;
    }
    // The flag is written even when developer mode is off, so the display disappears as soon as
    // the mode is switched off; the location lookups are then skipped.
    hud->SetStateBool("showlocations", developer.GetBool());
    if (!developer.GetBool()) {
        return;
    }
    hud->SetStateString("location", GetLocationName());
    // Without a render world there are no areas to look up, and -1 stands for none.
    hud->SetStateInt("areanum", gameRenderWorld != nullptr ? RenderWorldPointInArea(gameRenderWorld, GetEyePosition()) : -1);
}

const char* wqPlayer::GetLocationName() { return LocationNameAt(GetEyePosition()); }

// A point outside any named location gets a text from the language dictionary, so the result
// follows the chosen language.
const char* wqPlayer::LocationNameAt(const zkVec3& point) {
    const zkLocationEntity* location = gameLocal.LocationForPoint(point);
    if (location != nullptr) {
        return location->GetLocation();
    }
    return common->GetLanguageDict().GetString("#str_02911");
}
