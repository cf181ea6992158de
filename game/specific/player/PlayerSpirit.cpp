// The player leaving its body: starting and stopping spirit walk, the body
// left behind and the return to it, possession, the spirit weapon, the
// spirit-power drain and accessors, the toggle key, what triggers and movers
// do to a spirit, and the cost of damage taken out of body.

#include <cstring>

#include "baselib/math/Math.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/ai/AI.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/hands/Hand.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/monsters/PossessedVider.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "game/specific/weapons/WeaponSpiritBow.h"
#include "ui/UserInterface.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// Put back by ReturnFromSpirit. While out of body the player clips with CLIP_MASK_OUT_OF_BODY
// instead, so the two masks must be swapped in pairs.
constexpr int CLIP_MASK_BODY = CONTENTS_MASK_PLAYER_SOLID;
// Measured from lastSpiritToggleTime: with a toggle at 1000 ms, a key press at 1200 is ignored and
// one at 1250 goes through.
constexpr int TOGGLE_DEBOUNCE_MS = 250;
// Both pushes run along the player's physics axes and are added to the velocity it already has.
// Standing still with an identity axis, it leaves at (-200, 0, 50).
constexpr float POSSESSED_PUSH_BACK = -200.0f;
constexpr float POSSESSED_PUSH_UP = 50.0f;
constexpr int POSSESSED_KNOCKBACK_MS = 100;

const char* const SPIRIT_FLASH_PREFIX = "fx_spiritWalkFlash";
const char* const BIND_WARNING = "Handle this: spiritwalking while bound to non-rail";

// Posts "activate" with the player to the named map entity, when the map has it.
void ActivateNamed(const char* name, zkEntity* activator) {
    if (zkEntity* target = gameLocal.FindEntity(name); target != nullptr) {
        target->PostEventMS(&EV_Activate, 0, activator);
    }
}

}  // namespace

// ---- starting and stopping ----

void wqPlayer::StartSpiritWalk(bool possessedProxy, bool force) {
    // Walks start and stop outside clients only; StopSpiritWalk, SpawnSpiritProxy and
    // ReturnFromSpirit hold the same guard.
    if (gameLocal.isClient) {
        return;
    }
    if (finalDeath) {
        if (force) {
            gameLocal.Error("Attempted to force spirit walk when dead.\n");
        }
        return;
    }
    if (!spiritEnabled) {
        StartSound("snd_spiritWalkDenied", SOUND_CHANNEL_ANY, 0, false, nullptr);
        return;
    }
    // Stamped before the power and lockout checks, so an attempt they deny also starts the
    // debounce, while one denied by spiritEnabled above does not.
    lastSpiritToggleTime = gameLocal.time;
    // Force does not get past this check or the spiritEnabled one; it only overrides the lockout
    // below.
    if (gameLocal.isMultiplayer && GetSpiritPower() <= 0) {
        StartSound("snd_spiritWalkDenied", SOUND_CHANNEL_ANY, 0, true, nullptr);
        return;
    }
    if (!force && spiritLockoutEndTime > gameLocal.time) {
        StartSound("snd_spiritWalkDenied", SOUND_CHANNEL_ANY, 0, false, nullptr);
        return;
    }
    if (IsSpiritOrDeathWalking()) {
        return;
    }
    // Starts the drain chain: Event_DrainSpiritPower posts itself again after each interval until
    // it declines to or StopSpiritWalk cancels it.
    PostEventMS(&EV_Player_DrainSpiritPower, spiritDrainInterval);
    const char* defName = spawnArgs.GetString(possessedProxy ? "def_possessedProxy" : "def_spiritProxy");
    // The body keeps the player's own view axis (a turn about the body's up only): the look's pitch
    // would lean the body left standing.
    SpawnSpiritProxy(defName, physicsObj.GetOrigin(), physicsObj.GetAxis(), viewAxis, viewAngles, GetOrientation());
    // Comes after SpawnSpiritProxy, which has lowered the body's own weapon by then; this call
    // remembers that weapon and archives the hand state for the return.
    EquipSpiritWeapon();
    spiritSounds.StartSound(SOUND_CHANNEL_SPIRIT, SOUND_CHANNEL_SPIRIT_LOOP, false);
    if (hud != nullptr) {
        hud->HandleNamedEvent("SwitchToEthereal");
    }
    SetSkinByName(spawnArgs.GetString(SPIRIT_SKIN_KEY));
    SetShaderParm(SPIRIT_SHADER_PARM, 1.0f);
    SpawnSpiritFlash();
    if (possessedProxy) {
        const zkMat3& axis = physicsObj.GetAxis();
        physicsObj.SetLinearVelocity(physicsObj.GetLinearVelocity() + axis[0] * POSSESSED_PUSH_BACK +
                                     axis[2] * POSSESSED_PUSH_UP);
        physicsObj.SetKnockBack(POSSESSED_KNOCKBACK_MS);
    }
    ActivateNamed("sw_spiritWalkEntered", this);
}

// Ends the walk, then goes through the live hands and removes those owned by this player. Hands of
// other players, and handles that no longer resolve to a hand, are passed over.
void wqPlayer::ReleaseForSpectating() {
    StopSpiritWalk();
    const zkList<int> live = wqHand::LiveHands();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = gameLocal.EntityForHandle(live[i]);
        if (ent == nullptr || !ent->IsType(wqHand::Type) || static_cast<wqHand*>(ent)->GetOwner() != this) {
            continue;
        }
        // The removal is only posted, so the hand outlives this call for a while; clearing its
        // owner first means it no longer refers to a player who has gone to spectate.
        static_cast<wqHand*>(ent)->ClearOwner();
        ent->PostEventMS(&EV_Remove, 0);
    }
    hand = 0;
    nextHand = 0;
}

// Leaves a spirit walk or a death walk. During possession it also removes the possessed body and
// kills the player, so callers that must not kill use StopWalkUnlessPossessed.
void wqPlayer::StopSpiritWalk() {
    if (gameLocal.isClient) {
        return;
    }
    if (possessed) {
        if (zkEntity* body = gameLocal.EntityForHandle(possessedBody); body != nullptr) {
            body->PostEventMS(&EV_ImmediateRemove, 0);
        }
        // Must precede the nested call: with possessed still set, that call would enter this
        // branch again and never end. The second pass takes the ordinary way back, and the kill
        // follows once the player has returned.
        ClearPossession();
        StopSpiritWalk();
        Kill(false, false);
        return;
    }
    // Stamped even when no walk is running, so any stop request holds off the toggle key for the
    // debounce time.
    lastSpiritToggleTime = gameLocal.time;
    if (finalDeath) {
        return;
    }
    // Done before the walking test, so a pending overlay change is dropped even if there is no
    // walk to leave.
    CancelEvents(&EV_Player_SetOverlayMaterial);
    if (!IsSpiritOrDeathWalking()) {
        return;
    }
    CancelEvents(&EV_Player_DrainSpiritPower);
    // Has to run before ReturnFromSpirit, which raises or puts away the held weapon and restores
    // the archived hand state; the bow is found through the held weapon.
    StopBowVision();
    ReturnFromSpirit();
    spiritSounds.StopSound(SOUND_CHANNEL_SPIRIT, SOUND_CHANNEL_SPIRIT_LOOP, false);
    SetSkin(nullptr);
    ActivateNamed("sw_spiritWalkExited", this);
    if (hud != nullptr) {
        hud->HandleNamedEvent("SwitchFromEthereal");
    }
    buttonMask |= BUTTON_ATTACK;
    SpawnSpiritFlash();
}

void wqPlayer::StopWalkUnlessPossessed() {
    if (IsSpiritOrDeathWalking() && !possessed) {
        StopSpiritWalk();
    }
}

// Used on both entering and leaving. The flash is placed at the eye, turned with the view and
// bound to the player's "origin" joint.
void wqPlayer::SpawnSpiritFlash() {
    wqFxInfo info;
    info.SetBindEntity(this);
    info.SetBindJoint("origin");
    SpawnFxPrefix(SPIRIT_FLASH_PREFIX, GetEyePosition(), viewAngles.ToMat3(), &info, nullptr, false);
}

// The order of the tests matters: a death walk is left whatever the inventory says, and possession
// is refused before the debounce is looked at, so the key can never end a possession.
void wqPlayer::ToggleSpiritWalk() {
    if (deathWalking) {
        LeaveDeathWalkEarly();
        return;
    }
    if ((RequirementFlags() & wqInventory::REQUIRES_SPIRITWALK) == 0 || spectating) {
        return;
    }
    if (possessed) {
        StartSound("snd_spiritWalkDenied", SOUND_CHANNEL_ANY, 0, false, nullptr);
        return;
    }
    if (gameLocal.time - lastSpiritToggleTime < TOGGLE_DEBOUNCE_MS) {
        return;
    }
    if (IsSpiritOrDeathWalking()) {
        StopSpiritWalk();
    } else {
        StartSpiritWalk(false, false);
    }
}

void wqPlayer::DisableSpiritWalkFor(float seconds) {
    // Set before the stop. A call with 3 seconds at 10000 ms blocks unforced starts until 13000,
    // when they are allowed again; a later call replaces the end time rather than adding to it.
    spiritLockoutEndTime = gameLocal.time + SecondsToMs(seconds);
    StopSpiritWalk();
}

// Lasts until spiritEnabled is set again, and unlike the timed lockout it also denies forced
// starts.
void wqPlayer::DisableSpirit() {
    if (IsSpiritWalking()) {
        StopSpiritWalk();
    }
    spiritEnabled = false;
}

// ---- the body left behind ----

// The monsters' handlers take the player first and the body second.
void wqPlayer::NotifyEnemiesOfSpirit(zkEntity* proxy, bool toSpirit) {
    // On leaving the body, monsters hunting the player are told of the proxy. On return, those
    // hunting the proxy get the player and that proxy, while those still hunting the player get a
    // null body. Other monsters hear nothing.
    zkEntity* self = this;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (!ent->IsType(zkAI::Type)) {
            continue;
        }
        const zkEntity* enemy = static_cast<zkAI*>(ent)->GetEnemy();
        if (toSpirit && enemy == this) {
            ent->ProcessEvent(&EV_MonsterAI_EnemyIsSpirit, self, proxy);
        } else if (!toSpirit && proxy != nullptr && enemy == proxy) {
            ent->ProcessEvent(&EV_MonsterAI_EnemyIsPhysical, self, proxy);
        } else if (!toSpirit && enemy == this) {
            ent->ProcessEvent(&EV_MonsterAI_EnemyIsPhysical, self, static_cast<zkEntity*>(nullptr));
        }
    }
}

// Splits the player in two: the proxy stands in for the body and takes over its bind, while the
// player gets the spirit's clip mask and stops taking wounds and splats. ReturnFromSpirit undoes
// each of these, so a state added here needs its counterpart there.
void wqPlayer::SpawnSpiritProxy(const char* defName, const zkVec3& origin, const zkMat3& axis,
                                const zkMat3& viewAxis, const zkAngles& angles, const zkMat3& orientation) {
    if (gameLocal.isClient) {
        return;
    }
    if (IsLocalPlayer()) {
        gameLocal.SetSoundWorldMode(true);
    }
    wqSpiritProxy* proxy = wqSpiritProxy::CreateProxy(defName, this, origin, axis, viewAxis, angles, orientation);
    // Kept as a handle, not a pointer, so that a proxy removed during the walk is noticed when
    // ReturnFromSpirit looks it up.
    spiritProxy = gameLocal.HandleOf(proxy);
    physicsObj.SetClipMask(CLIP_MASK_OUT_OF_BODY);
    entityFlags.acceptsWounds = false;
    spawnArgs.Set("produces_splats", "0");
    NotifyEnemiesOfSpirit(proxy, true);
    // A bound player would be carried along by its master as a spirit; the bind goes to the body
    // instead.
    if (zkEntity* master = GetBindMaster(); master != nullptr && proxy != nullptr) {
        HandBindOver(master, this, proxy);
    }
    LowerWeapon();
    LighterOff();  // with its "snd_lighter_off" when it was on
    spiritWalking = true;
}

// A bind controller (a rail) lets go of the one and holds the other in the same
// mode, so its drop later frees whoever it holds; a proxy given is deactivated
// in between, once it is let go.
void wqPlayer::PassControllerHold(wqBindController* controller, zkEntity* to, wqSpiritProxy* deactivated) {
    // Read while the old hold still stands, so that Attach can repeat the same mode for the new
    // one.
    const bool tractor = controller->IsTractorMode();
    controller->Detach();
    if (deactivated != nullptr) {
        deactivated->DeactivateProxy();
    }
    controller->Attach(to, tractor, 0, vec3Zero);
}

// Any master other than a bind controller changes places between the two.
void wqPlayer::HandBindOver(zkEntity* master, zkEntity* from, zkEntity* to) {
    if (master->IsType(wqBindController::Type)) {
        PassControllerHold(static_cast<wqBindController*>(master), to, nullptr);
        return;
    }
    gameLocal.Warning("%s", BIND_WARNING);
    // Saved before Unbind, so the new bind turns with the master exactly when the old one did.
    const bool oriented = from->entityFlags.bindOriented;
    from->Unbind();
    to->Bind(master, oriented);
}

// Retires the body and settles its bind by the kind of master. With no master or a monster it is
// just deactivated and the player stays free; a bind controller or any other master gets the
// player in its place.
void wqPlayer::DeactivateSpiritProxy(wqSpiritProxy* proxy) {
    zkEntity* master = proxy->GetBindMaster();
    if (master == nullptr) {
        proxy->DeactivateProxy();
        return;
    }
    if (master->IsType(zkAI::Type)) {
        // A mismatch is only reported; the proxy is deactivated either way.
        if (static_cast<zkAI*>(master)->GetEnemy() != proxy) {
            gameLocal.Warning("Monster has spirit proxy bound to it but spirit proxy is not it's enemy!\n");
        }
        proxy->DeactivateProxy();
        return;
    }
    if (master->IsType(wqBindController::Type)) {
        PassControllerHold(static_cast<wqBindController*>(master), this, proxy);
        return;
    }
    gameLocal.Warning("%s", BIND_WARNING);
    const bool oriented = proxy->entityFlags.bindOriented;
    proxy->DeactivateProxy();
    proxy->Unbind();
    Bind(master, oriented);
}

// The way back shared by StopSpiritWalk and SpawnPossessedVersion. It restores the body's state
// but leaves the drain event, the skin, the spirit sound and the HUD to the caller.
void wqPlayer::ReturnFromSpirit() {
    if (gameLocal.isClient) {
        return;
    }
    spiritWalking = false;
    // Filled with the player's own origin and axis first, so the effect still has a place if the
    // joint lookup leaves them untouched.
    zkVec3 waist = physicsObj.GetOrigin();
    zkMat3 waistAxis = physicsObj.GetAxis();
    GetJointWorldTransformByName("waist", waist, waistAxis);
    // Removed once it has run: every return would otherwise leave a spent effect entity behind for good.
    wqFxInfo returnInfo;
    returnInfo.SetRemoveWhenDone(true);
    SpawnFx(spawnArgs.GetString("fx_spiritReturn"), waist, physicsObj.GetAxis(), &returnInfo, false);
    // The handle may be stale or name another kind of entity; proxy is then null, and the weapon,
    // mask, wounds and monsters are still put right.
    zkEntity* proxyEnt = gameLocal.EntityForHandle(spiritProxy);
    auto* proxy = proxyEnt != nullptr && proxyEnt->IsType(wqSpiritProxy::Type) ? static_cast<wqSpiritProxy*>(proxyEnt)
                                                                                 : nullptr;
    if (proxy != nullptr) {
        DeactivateSpiritProxy(proxy);
    }
    RestoreWeaponAfterSpirit();
    physicsObj.SetClipMask(CLIP_MASK_BODY);
    entityFlags.acceptsWounds = true;
    spawnArgs.Set("produces_splats", "1");
    if (IsLocalPlayer()) {
        gameLocal.SetSoundWorldMode(false);
    }
    // Uses the proxy pointer after its deactivation, both to compare enemies and to pass to the
    // handlers, so DeactivateProxy must not delete the entity on the spot.
    NotifyEnemiesOfSpirit(proxy, false);
    hudNoticeIndex = -1;
    UpdateInventoryNotices();
    spiritProxy = 0;
}

// ---- possession ----

void wqPlayer::SpawnPossessedVersion() {
    possessed = true;
    if (IsSpiritOrDeathWalking()) {
        // Called directly because StopSpiritWalk would now see possessed set and kill the player.
        ReturnFromSpirit();
    }
    // Has to come before the vider is set up, as it spawns the proxy that SetBody is given below.
    // Forced, so a running lockout does not prevent it.
    StartSpiritWalk(true, true);
    // The def is looked up first, so without it nothing is spawned and the possession goes on with
    // no body to remove later.
    zkEntity* body = gameLocal.FindEntityDef("monster_possessed_vider", false) != nullptr
                         ? gameLocal.SpawnObject("monster_possessed_vider")
                         : nullptr;
    possessedBody = gameLocal.HandleOf(body);
    if (body != nullptr) {
        // The player's axis is its view axis: the body faces the way the player faced.
        body->SetOrigin(physicsObj.GetOrigin());
        body->SetAxis(GetAxis());
        if (body->IsType(wqPossessedVider::Type)) {
            static_cast<wqPossessedVider*>(body)->SetBody(gameLocal.EntityForHandle(spiritProxy));
        }
    }
}

// Only forgets the possession. Callers post the body's removal beforehand, since its handle is
// lost here.
void wqPlayer::ClearPossession() {
    possessed = false;
    possessedBody = 0;
}

void wqPlayer::EndPossession() {
    if (zkEntity* body = gameLocal.EntityForHandle(possessedBody); body != nullptr) {
        body->PostEventMS(&EV_ImmediateRemove, 0);
    }
    // Cleared before StopSpiritWalk so that it takes the ordinary return; otherwise its possession
    // branch would kill the player and the Kill below would do so again.
    ClearPossession();
    StopSpiritWalk();
    Kill(false, false);
}

// ---- the spirit weapon ----

void wqPlayer::EquipSpiritWeapon() {
    // With no weapon in hand the earlier value is kept, so zero never replaces a remembered
    // weapon.
    if (currentWeapon != 0) {
        weaponBeforeSpirit = currentWeapon;
    }
    weaponHandState.SetPlayer(this);
    if (!gameLocal.isClient) {
        const int spiritWeapon = spawnArgs.GetInt("spirit_weapon", "0");
        // The range test guards the shift. A spirit_weapon of 3 tests bit 8 of inventory.weapons;
        // a number outside 0 to 31 counts as not owned.
        const bool owned = spiritWeapon >= 0 && spiritWeapon < 32 && (inventory.weapons & (1 << spiritWeapon)) != 0;
        // A death walker gets the spirit weapon whether it owns it or not; a spirit that does not
        // own it is given an empty weapon name.
        const char* weaponDef = deathWalking || owned ? GetWeaponDefName(spiritWeapon) : "";
        weaponHandState.Archive(weaponDef, false, IsHandUsable() ? "guihand_normal" : "", false);
    }
    if (zkEntity* carried = GetWeaponEntity(); carried != nullptr) {
        // Game time in seconds: 12500 ms is passed as 12.5.
        const float now = (static_cast<float>(gameLocal.time) * 0.001f);
        carried->SetShaderParm(7, now);
        carried->SetShaderParm(6, 1.0f);
        carried->SetShaderParm(5, now);
    }
}

// The held weapon itself is raised or put away; the player's own script states stay as they are.
void wqPlayer::RestoreWeaponAfterSpirit() {
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        if (currentWeapon == weaponBeforeSpirit) {
            held->RaiseWeapon();
        } else {
            held->PutAway();
        }
    }
    // Undoes the Archive made by EquipSpiritWeapon. It comes last, so the raise or put-away above
    // reaches the weapon held during the walk.
    weaponHandState.RestoreFromArchive();
}

// Null unless the weapon in hand is a spirit bow whose vision is on, so callers need no type or
// state check of their own.
wqWeaponSpiritBow* wqPlayer::HeldBowWithVision() const {
    wqWeapon* held = GetWeapon();
    if (held == nullptr || !held->IsType(wqWeaponSpiritBow::Type)) {
        return nullptr;
    }
    auto* bow = static_cast<wqWeaponSpiritBow*>(held);
    return bow->VisionEnabled() ? bow : nullptr;
}

void wqPlayer::StopBowVision() {
    if (wqWeaponSpiritBow* bow = HeldBowWithVision(); bow != nullptr) {
        bow->StopBowVision();
    }
}

bool wqPlayer::BowVisionOn() const { return HeldBowWithVision() != nullptr; }

// ---- spirit power ----

void wqPlayer::Event_DrainSpiritPower() {
    // Returning without posting ends the chain, so godmode stops the drain until the next start
    // posts it anew.
    if (godmode) {
        return;
    }
    const int type = SpiritPowerAmmoType();
    // In multiplayer each interval costs one unit, and a player who cannot pay is returned to the
    // body. In single player the walk itself is free.
    if (gameLocal.isMultiplayer) {
        if (type < 0 || !inventory.UseAmmo(type, 1)) {
            StopSpiritWalk();
            return;
        }
    }
    // Bow vision costs a unit of its own: with it on, an interval takes 2 in multiplayer and 1 in
    // single player; with it off, 1 and 0.
    if (BowVisionOn() && (type < 0 || !inventory.UseAmmo(type, 1))) {
        return;
    }
    PostEventMS(&EV_Player_DrainSpiritPower, spiritDrainInterval);
}

bool wqPlayer::IsSpiritImmune(const char* damageDefName) const {
    // Any number of keys may share the prefix; each value names one damage def, compared without
    // regard to case.
    for (const zkDictPair* pair = spawnArgs.MatchPrefix("immunityspirit"); pair != nullptr;
         pair = spawnArgs.MatchPrefix("immunityspirit", pair)) {
        if (zkStr::CompareNoCase(pair->GetValue(), damageDefName) == 0) {
            return true;
        }
    }
    return false;
}

// Takes damage out of spirit power instead of health. True tells the caller the hit is dealt with;
// immunity gives true at once, before any cost, time or attacker is recorded.
bool wqPlayer::SpiritDamage(zkEntity* attacker, const char* damageDefName, float damageScale) {
    if (IsSpiritImmune(damageDefName)) {
        return true;
    }
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (IsSpiritWalking() && damageDef != nullptr) {
        // Spares a hit from another player of the same team in team deathmatch with si_teamDamage
        // off, unless the def sets noTeam. Only the cost is waived: the attacker and the hit are
        // still recorded.
        const bool teamSpared = gameLocal.gameType == zkMultiplayerGame::GAME_TDM && gameLocal.serverInfo.GetInt("si_teamDamage") == 0 &&
                                damageDef->GetInt("noTeam") == 0 && attacker != nullptr && attacker != this &&
                                attacker->IsType(zkPlayer::Type) && static_cast<zkPlayer*>(attacker)->GetTeam() == team;
        if (!teamSpared) {
            // The def's two amounts are whole numbers; only the scales are fractions (a script's may be huge).
            int amount = TruncateToInt(static_cast<float>(damageDef->GetInt("damage", "1")) *
                                           spawnArgs.GetFloat("damageScaleInSpirit") * damageScale +
                                       static_cast<float>(damageDef->GetInt("damageWhenSpirit")));
            // With damage 20, damageScaleInSpirit 0.5, a scale of 1 and damageWhenSpirit 5 the
            // cost is 15. A result of 0.25 truncates to 0 and is raised to 1, so a hit with a
            // positive scale costs something.
            if (amount < 1 && damageScale > 0.0f) {
                amount = 1;
            }
            const int type = SpiritPowerAmmoType();
            // A cost that UseAmmo turns down empties the pool: 10 units left against a cost of 15
            // ends at 0.
            if (type >= 0 && !inventory.UseAmmo(type, amount)) {
                inventory.ammo[type] = 0;
            }
        }
    }
    lastDamageTime = gameLocal.time;
    if (!gameLocal.isClient) {
        RecordAttacker(attacker);
    }
    if (gameLocal.isMultiplayer && gameLocal.isServer) {
        ConfirmSpiritHit(attacker);
    }
    // A spirit's wounds end here; a death walk goes on to its own rules.
    return IsSpiritWalking();
}

void wqPlayer::ConfirmSpiritHit(zkEntity* attacker) { ConfirmHit(attacker, "snd_hitSpiritFeedback"); }

// ---- triggers and movers ----

bool wqPlayer::ShouldTouchTrigger(zkEntity* trigger) const {
    if (trigger == nullptr) {
        return false;
    }
    // Tested first, so it outranks allowSpiritWalkTouch: a trigger with both flags set still
    // ignores a player in the body.
    if (trigger->entityFlags.onlySpiritWalkTouch) {
        return IsSpiritWalking();
    }
    if (IsSpiritOrDeathWalking()) {
        return trigger->entityFlags.allowSpiritWalkTouch;
    }
    return true;
}

void wqPlayer::BlockedByMover(zkEntity* mover) {
    zkPlayer::BlockedByMover(mover);
    // The base handling comes first, then a spirit in a mover's way is sent back to its body; a
    // player in its body gets the base handling alone.
    if (mover != this && IsSpiritWalking()) {
        StopSpiritWalk();
    }
}
