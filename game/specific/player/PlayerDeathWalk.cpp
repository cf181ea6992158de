// The player's death walk: leaving the body at death, the white-out into the
// death world, the wraiths sent against the player, the power that brings
// it back, the damage rules there and the resurrection.

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/math/Math.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/commands/SpawnCommands.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/DeathProxies.h"
#include "game/specific/spirit/SafeVolumes.h"
#include "game/specific/monsters/DeathWraith.h"
#include "renderer/material/ContentsFlags.h"
#include "ui/UserInterface.h"

namespace {

constexpr int WHITE_OUT_STEP_MS = 20;
constexpr float WRAITH_SPAWN_RADIUS = 600.0f;
constexpr float WRAITH_SPAWN_DROP = 100.0f;
constexpr float DEATH_LOCATION_LIFT = 64.0f;
// Added to the delay of the first wraith, so the power ticks begin two seconds after it is due.
constexpr int POWER_TICK_START_MS = 2000;
constexpr float RESURRECT_ALLOW_DAMAGE_S = 3.0f;
constexpr int LANDING_DIP = -10;
constexpr int DEATH_LOCATION_REMOVE_MS = 50;
// Both fades start from this field of view and widen it at each step: by default 20 steps of 3
// reach 150 on the way in, 25 steps of 1 reach 115 on the way back.
constexpr float OVERLAY_FOV = 90.0f;
// The white-out steps add up with rounding; the last one lands within this of full white.
constexpr float WHITE_OUT_EPSILON = 1e-4f;

const char* const FIRST_DEATHWALK_FUNCTION = "map_deathwalk::FirstDeathwalk";

// The activation is posted, so it runs from the event queue after the caller has finished its own
// changes. A map without the named entity is passed over silently.
void ActivateNamed(const char* name, zkEntity* activator) {
    if (zkEntity* target = gameLocal.FindEntity(name); target != nullptr) {
        target->PostEventMS(&EV_Activate, 0, activator);
    }
}

}  // namespace

// ---- where the player comes back ----

wqPlayer::placement_t wqPlayer::FindResurrectionPoint(const placement_t& current) const {
    // Sized to the full gather limit up front, because the query writes straight into the vector's
    // storage.
    std::vector<zkEntity*> touched(zkClip::MAX_GATHERED, nullptr);
    const int count = gameLocal.clip.EntitiesTouchingBounds(physicsObj.GetAbsBounds(), CONTENTS_DEATHVOLUME,
                                                             touched.data(), zkClip::MAX_GATHERED);
    // The first safe volume in the gathered list decides; other volumes the body touches are not
    // weighed against it.
    for (int i = 0; i < count; i++) {
        if (touched[i] == nullptr || !touched[i]->IsType(wqSafeResurrectionVolume::Type)) {
            continue;
        }
        // A safe volume replaces the whole pose, not just the position: the view follows the
        // chosen point's axis, and the gravity frame becomes the identity instead of the one the
        // player died in.
        placement_t safe;
        static_cast<wqSafeResurrectionVolume*>(touched[i])->PickRandomPoint(safe.origin, safe.axis);
        safe.viewAxis = safe.axis;
        safe.viewAngles = safe.axis.ToAngles();
        safe.orientation = mat3Identity;
        safe.crouched = current.crouched;
        return safe;
    }
    placement_t same = current;
    same.orientation = GetOrientation();
    return same;
}

// ---- entering ----

void wqPlayer::DeathWalk(const placement_t& placement) {
    // One death world at a time: a death inside it never starts a second walk.
    if (deathWalking) {
        return;
    }
    // The spirit walk has to end before the death walk begins, so the two states never overlap.
    if (IsSpiritWalking()) {
        StopSpiritWalk();
    }
    deathWalking = true;
    deathWalkStartTime = gameLocal.time;
    // Health stays at 0 through the white-out; Event_EnterDeathWorld raises it again.
    health = 0;
    deathWalkPower = spawnArgs.GetInt("deathWalkPowerStart", "0");
    entityFlags.takedamage = false;
    if (hud != nullptr) {
        hud->HandleNamedEvent("SwitchToEthereal");
    }
    enteringDeathWalk = true;
    deathPlacement = placement;
    // Killed does not fill in the stance, so it is read from the physics here, whichever placement
    // was chosen. ReturnToSavedPlacement uses it to crouch the player again.
    deathPlacement.crouched = physicsObj.IsCrouching();
    // The proxy goes to the place of return, which is a safe volume's point rather than the place
    // of death when the body touched such a volume.
    SpawnSpiritProxy(spawnArgs.GetString("def_deathProxy"), placement.origin, placement.axis, placement.viewAxis,
                     placement.viewAngles, placement.orientation);
    Event_SetOverlayColor(1.0f, 1.0f, 1.0f, 1.0f);
    PostEventMS(&EV_Player_SetOverlayMaterial, 1, spawnArgs.GetString("mtr_deathWalk"), 0);
    LowerWeapon();
    ActivateNamed("dw_justdied", this);
    deathWalkSounds.StartSound(SOUND_CHANNEL_SPIRIT, SOUND_CHANNEL_SPIRIT_LOOP, false);
    // Back to zero alpha, the level from which Event_PrepareForDeathWorld builds the white-out up.
    Event_SetOverlayColor(1.0f, 1.0f, 1.0f, 0.0f);
    deathWalkFlash = 0.0f;
    deathWalkFov = OVERLAY_FOV;
    // The two recharge events re-post themselves, so cancelling the pending ones stops
    // regeneration for the whole walk. ResurrectFromDeathWalk starts both loops again.
    CancelEvents(&EV_Player_RechargeHealth);
    CancelEvents(&EV_Player_RechargeRifleAmmo);
    // The flag is still false on a first walk, because Event_EnterDeathWorld sets it later.
    // Setting it any earlier would skip this script.
    if (!gameLocal.isMultiplayer && !inventory.hasDeathwalked) {
        if (const scriptFunction_t* first = gameLocal.program.FindFunction(FIRST_DEATHWALK_FUNCTION);
            first != nullptr) {
            auto* thread = new zkThread(first);
            thread->Start();
        }
    }
    // Reads deathPlacement, so it must come after the placement has been stored above.
    PlaceDeathLocation();
    Hide();
    CancelEvents(&EV_Player_PrepareForDeathWorld);
    PostEventSec(&EV_Player_PrepareForDeathWorld, spawnArgs.GetFloat("prepareForDeathWorldDelay", "1.5"));
}

// Gives the death portal a camera target above the place of return, looking back at it. Nothing is
// done when the map has no portal or a location entity of that name still exists.
void wqPlayer::PlaceDeathLocation() {
    zkEntity* portal = gameLocal.FindEntity("dw_deathPortal");
    if (gameLocal.FindEntity("dw_deathLocation") != nullptr || portal == nullptr) {
        return;
    }
    const zkVec3 start = deathPlacement.origin;
    // The lift follows the placement's own up axis, and the trace shortens it under a low ceiling.
    // With 64 units free above an upright placement, the camera sits 64 up and looks straight
    // down.
    const zkVec3 end = start + deathPlacement.axis[2] * DEATH_LOCATION_LIFT;
    traceResult_t trace;
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, CONTENTS_SOLID, this);
    zkVec3 back = start - trace.endpos;
    back.Normalize();
    const zkAngles look = back.ToAngles();
    zkDict args;
    args.Set("classname", "info_null");
    args.Set("name", "dw_deathLocation");
    args.Set("origin", trace.endpos.ToString());
    args.Set("angles", FormatTemp("%f %f %f", look.pitch, look.yaw, look.roll));
    args.Set("rotation", look.ToMat3().ToString());
    gameLocal.SpawnEntityDef(args);
    // Processed at once rather than posted, and only after the location has been spawned, because
    // the portal's camera target is read just below.
    portal->ProcessEvent(&EV_UpdateCameraTarget);
    portal->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
    // The portal looks through the new camera at once, not only once it is next drawn in view.
    if (portal->cameraTarget != nullptr) {
        // This stores a pointer to the target's view, not a copy, so the portal depends on the
        // target staying alive.
        portal->GetRenderEntity()->remoteCameraView =
            const_cast<renderViewParms_t*>(portal->cameraTarget->GetRenderView());
    }
}

void wqPlayer::Event_PrepareForDeathWorld() {
    deathWalkFlash += spawnArgs.GetFloat("deathWalkFlashChange", "0.05");
    deathWalkFov += spawnArgs.GetFloat("deathWalkFOVChange", "3.0");
    if (deathWalkFlash >= 1.0f - WHITE_OUT_EPSILON) {
        deathWalkFlash = 1.0f;
        Event_SetOverlayColor(1.0f, 1.0f, 1.0f, deathWalkFlash);
        CancelEvents(&EV_Player_EnterDeathWorld);
        PostEventMS(&EV_Player_EnterDeathWorld, 0);
        return;
    }
    Event_SetOverlayColor(1.0f, 1.0f, 1.0f, deathWalkFlash);
    // Cancelling before posting keeps a single step pending. Two queued steps would each re-post
    // and run the fade at double speed. The other self-repeating events here follow the same
    // pattern.
    CancelEvents(&EV_Player_PrepareForDeathWorld);
    PostEventMS(&EV_Player_PrepareForDeathWorld, WHITE_OUT_STEP_MS);
}

void wqPlayer::Event_EnterDeathWorld() {
    Event_SetOverlayColor(1.0f, 1.0f, 1.0f, 0.0f);
    deathWalkFov = 0.0f;
    deathWalkSucceeded = false;
    CancelEvents(&EV_Player_SpawnDeathWraith);
    CancelEvents(&EV_Player_AdjustSpiritPowerDeathWalk);
    // Later walks start the wraith at once and the power after 2000 ms. The first walk holds both
    // back, by default to 15000 and 17000 ms.
    if (inventory.hasDeathwalked) {
        PostEventMS(&EV_Player_SpawnDeathWraith, 0);
        PostEventMS(&EV_Player_AdjustSpiritPowerDeathWalk, POWER_TICK_START_MS);
    } else {
        const int delay = spawnArgs.GetInt("deathWalk_firstTimeDelay", "15000");
        PostEventMS(&EV_Player_SpawnDeathWraith, delay);
        PostEventMS(&EV_Player_AdjustSpiritPowerDeathWalk, delay + POWER_TICK_START_MS);
        inventory.hasDeathwalked = true;
    }
    EquipSpiritWeapon();
    if (zkEntity* marker = gameLocal.FindEntity("dw_floatingBodyMarker"); marker != nullptr) {
        const char* defName = spawnArgs.GetString("def_deathWalkProxy");
        zkEntity* spawned = gameLocal.FindEntityDef(defName, false) != nullptr ? gameLocal.SpawnObject(defName) : nullptr;
        if (spawned == nullptr || !spawned->IsType(wqDeathWalkProxy::Type)) {
            if (spawned != nullptr) {
                spawned->PostEventMS(&EV_Remove, 0);
            }
            gameLocal.Error("wqPlayer::Event_EnterDeathWorld: Could not create wqDeathWalkProxy");
            return;
        }
        zkVec3 anglesKey;
        marker->spawnArgs.GetVector("angles", "0 0 0", anglesKey);
        const zkAngles angles(anglesKey.x, anglesKey.y, anglesKey.z);
        const zkMat3 axis = angles.ToMat3();
        static_cast<wqDeathWalkProxy*>(spawned)->ActivateProxy(this, marker->GetPhysics()->GetOrigin(), axis, axis,
                                                                angles, GetOrientation());
    }
    if (zkEntity* manager = gameLocal.FindEntity("dw_deathWalkPlayerStartManager"); manager != nullptr) {
        if (zkEntity* start = manager->PickRandomTarget(); start != nullptr) {
            // Processed directly, so the chosen start has done its work on the player before Show
            // makes the player visible.
            start->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
        }
    }
    ActivateNamed("dw_DeathWalkEntered", this);
    enteringDeathWalk = false;
    Show();
    // The walk starts with no spirit power; energy taken through ReceiveDeathWalkEnergy can add
    // some.
    SetSpiritPower(0);
    // DeathWalk left health at 0, so this normally gives the minimum, 50 by default. A higher
    // value would be kept.
    health = std::max(spawnArgs.GetInt("minResurrectHealth", "50"), health);
}

// ---- in the death world ----

void wqPlayer::Event_SpawnDeathWraith() {
    // RequestDeathWraith posts this event without checking the state, so the check is made here.
    if (!deathWalking) {
        return;
    }
    // The angle covers half a turn in world axes, whatever way the player looks: a fraction of 0
    // puts the wraith at offset (0, 600), 0.5 at (600, 0) and nearly 1 at (0, -600).
    const float angle = gameLocal.RandomFraction() * 3.1415927f;
    const zkVec3 origin = GetEyePosition() +
                          zkVec3(WRAITH_SPAWN_RADIUS * std::sin(angle), WRAITH_SPAWN_RADIUS * std::cos(angle), 0.0f) -
                          physicsObj.GetAxis()[2] * WRAITH_SPAWN_DROP;
    // Opposite to the player's view. Only its yaw is used below, so looking up or down does not
    // tilt the wraith.
    const zkVec3 facing = -viewAngles.ToMat3()[0];
    zkDict args;
    args.Set("origin", origin.ToString());
    args.Set("rotation", zkAngles(0.0f, facing.ToYaw(), 0.0f).ToMat3().ToString());
    const char* defName = spawnArgs.GetString("def_deathWraith");
    zkEntity* wraith = gameLocal.FindEntityDef(defName, false) != nullptr ? gameLocal.SpawnObject(defName, &args)
                                                                         : nullptr;
    if (wraith != nullptr && wraith->IsType(zkAI::Type)) {
        static_cast<zkAI*>(wraith)->SetEnemy(this);
    }
    // Only a wraith made adds to the count: a definition that makes none, or monsters switched off (which refuse
    // their spawn and go at once), would post this again without end.
    const bool madeWraith = g_monsters.GetBool() && wraith != nullptr && wraith->IsType(wqDeathWraith::Type);
    // Each event makes one wraith and posts the next until the count reaches the maximum. Starting
    // from none with a maximum of 3, the third wraith ends the chain; the default of 0 stops after
    // one.
    if (madeWraith && CountDeathWraiths() < spawnArgs.GetInt("deathWalkMaxWraiths", "0")) {
        CancelEvents(&EV_Player_SpawnDeathWraith);
        PostEventMS(&EV_Player_SpawnDeathWraith, 0);
    }
}

int wqPlayer::CountDeathWraiths() const {
    int count = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        count += ent->IsType(wqDeathWraith::Type) ? 1 : 0;
    }
    return count;
}

// Replaces a spawn already waiting, so a delayed first wraith is brought forward to now. The event
// spawns before it counts, so a request can add a wraith even at the maximum.
void wqPlayer::RequestDeathWraith() {
    CancelEvents(&EV_Player_SpawnDeathWraith);
    PostEventMS(&EV_Player_SpawnDeathWraith, 0);
}

void wqPlayer::DeathWalkWraithDamage(zkEntity* wraith, const char* damageDefName) {
    // The spawn key is passed as the damage scale, not as an amount. If the hit reaches the spirit
    // cost in DeathWalkDamage, a definition with damage 2 costs 20 at the default scale of 10.
    Damage(wraith, wraith, vec3Zero, damageDefName, spawnArgs.GetFloat("deathWalkWraithDamage", "10"), NO_LOCATION);
    RequestDeathWraith();
}

void wqPlayer::ReceiveDeathWalkEnergy(bool healthEnergy) {
    if (healthEnergy) {
        GiveStat("health", spawnArgs.GetString("deathWraithHealthAmount"));
    } else {
        GiveStat("ammo_spiritpower", spawnArgs.GetString("deathWraithSpiritAmount"));
    }
    // Both kinds of energy advance the way back. The total is not tested here but at the next
    // power tick, so reaching the maximum takes effect there.
    deathWalkPower += spawnArgs.GetInt("deathWalkPowerEnergyBoost", "100");
}

void wqPlayer::Event_AdjustSpiritPowerDeathWalk() {
    if (!deathWalking) {
        return;
    }
    deathWalkPower += spawnArgs.GetInt("deathWraithPowerAmount", "0");
    CancelEvents(&EV_Player_AdjustSpiritPowerDeathWalk);
    // With the default maximum of 1000 and boost of 100, ten energies are enough even if the tick
    // itself adds nothing. Once the maximum is reached the event is not posted again, so success
    // is signalled once.
    if (deathWalkPower < spawnArgs.GetInt("deathWalkPowerMax", "1000")) {
        PostEventSec(&EV_Player_AdjustSpiritPowerDeathWalk, SpawnPeriod("deathWalkDeathPowerIncreaseRate", "0"));
        return;
    }
    deathWalkSucceeded = true;
    if (zkEntity* success = gameLocal.FindEntity("dw_deathWalkSuccess"); success != nullptr) {
        success->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
    }
}

// Covers the way in, the ticks inside the death world and the way back; a new timed step of the
// walk belongs in this list. EV_Player_AllowDamage must stay out, since ResurrectFromDeathWalk
// posts it before calling this.
void wqPlayer::CancelDeathWalkEvents() {
    for (const zkEventDef* step :
         {&EV_Player_PrepareForDeathWorld, &EV_Player_EnterDeathWorld, &EV_Player_SpawnDeathWraith,
          &EV_Player_AdjustSpiritPowerDeathWalk, &EV_Player_PrepareToResurrect, &EV_Player_ResurrectScreenFade,
          &EV_Player_Resurrect}) {
        CancelEvents(step);
    }
}

wqDeathWalkProxy* wqPlayer::FindDeathWalkProxy() const {
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(wqDeathWalkProxy::Type)) {
            return static_cast<wqDeathWalkProxy*>(ent);
        }
    }
    return nullptr;
}

bool wqPlayer::DeathWalkDamage(const char* damageDefName, float damageScale) {
    // True tells Damage that the hit is dealt with and it stops there; false lets the hit go on to
    // the ordinary damage code.
    if (IsSpiritImmune(damageDefName)) {
        return true;
    }
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (damageDef == nullptr) {
        return false;
    }
    if (damageDef->GetInt("reallyKill") != 0) {
        spiritWalking = false;
        deathWalking = false;
        // Killed chooses DieFinally by this flag. Without it, Killed could call DeathWalk again
        // instead of ending the life.
        finalDeath = true;
        if (IsLocalPlayer()) {
            gameLocal.SetSoundWorldMode(false);
            gameLocal.SetSoundWorldFlag(false);
        }
        if (hud != nullptr) {
            hud->HandleNamedEvent("SwitchFromEthereal");
        }
        // Nothing the walk still had waiting may bring a player dead for good back (a resurrection on its way).
        CancelDeathWalkEvents();
        // The death that began the walk set the death flag; this final death must not be refused for it.
        SetScriptFlag(AI_DEAD, 0.0f);
        Killed(this, this, damageDef->GetInt("damage", "9999"), vec3Zero, NO_LOCATION);
        return true;
    }
    if (damageDef->GetInt("spiritDamage") != 0) {
        // The cost is cut to a whole number: damage 3 at scale 0.5 costs 1. With 25 power a cost
        // of 25 leaves 0, while with 20 power it leaves 20.
        const int cost = TruncateToInt(damageDef->GetFloat("damage") * damageScale);
        // Unlike a spirit walk, a cost the player cannot pay takes nothing.
        if (const int type = SpiritPowerAmmoType(); type >= 0 && inventory.ammo[type] >= cost) {
            inventory.ammo[type] -= cost;
        }
        return true;
    }
    return false;
}

void wqPlayer::LeaveDeathWalkEarly() {
    // The time counts from the death, not from arrival. The default 4000 ms outlasts the 1.5
    // second wait and the white-out, so the shortcut does not cut into the entry.
    if (!developer.GetBool() ||
        gameLocal.time - deathWalkStartTime < spawnArgs.GetInt("deathWalkMinTime", "4000")) {
        return;
    }
    deathWalkFlash = 0.0f;
    CancelEvents(&EV_Player_PrepareToResurrect);
    PostEventMS(&EV_Player_PrepareToResurrect, 0);
}

// ---- the way back ----

void wqPlayer::Event_PrepareToResurrect() {
    // Both fades share this counter, which the way in left at full white. Without the reset the
    // return fade would finish on its first step.
    deathWalkFlash = 0.0f;
    deathWalkFov = OVERLAY_FOV;
    CancelEvents(&EV_Player_ResurrectScreenFade);
    PostEventMS(&EV_Player_ResurrectScreenFade, 0);
}

void wqPlayer::Event_ResurrectScreenFade() {
    deathWalkFlash += spawnArgs.GetFloat("resurrectFlashChange", "0.04");
    deathWalkFov += spawnArgs.GetFloat("resurrectFOVChange", "1.0");
    if (deathWalkFlash >= 1.0f - WHITE_OUT_EPSILON) {
        deathWalkFlash = 1.0f;
        Event_SetOverlayColor(1.0f, 1.0f, 1.0f, deathWalkFlash);
        CancelEvents(&EV_Player_Resurrect);
        PostEventMS(&EV_Player_Resurrect, 0);
        return;
    }
    Event_SetOverlayColor(1.0f, 1.0f, 1.0f, deathWalkFlash);
    CancelEvents(&EV_Player_ResurrectScreenFade);
    PostEventMS(&EV_Player_ResurrectScreenFade, WHITE_OUT_STEP_MS);
}

// The next rendered frame takes the overlay away: transparent, no time left, the scratch captured.
void wqPlayer::EndScreenOverlay() {
    Event_SetOverlayColor(1.0f, 1.0f, 1.0f, 0.0f);
    playerView.SetOverlay(playerView.OverlayMaterial(), 0, gameLocal.time, true);
}

void wqPlayer::ResurrectFromDeathWalk() {
    // While this is set, Damage sends hits to DeathWalkDamage and DeathWalk refuses to start, so
    // it has to be cleared for ordinary life to resume.
    deathWalking = false;
    // Alive again: a later death must be able to run.
    SetScriptFlag(AI_DEAD, 0.0f);
    deathWalkFov = 0.0f;
    CancelEvents(&EV_Player_AllowDamage);
    // DeathWalk switched damage off; this event follows three seconds after the return, leaving
    // the player a short grace period.
    PostEventSec(&EV_Player_AllowDamage, RESURRECT_ALLOW_DAMAGE_S);
    entityFlags.noknockback = false;
    CancelDeathWalkEvents();
    ReturnFromSpirit();
    EndScreenOverlay();
    ReturnToSavedPlacement();
    deathWalkSounds.StopSound(SOUND_CHANNEL_SPIRIT, SOUND_CHANNEL_SPIRIT_LOOP, false);
    // Run at once, after the walk state is cleared. Each handler posts its own next tick, which
    // restarts the loops DeathWalk cancelled.
    ProcessEvent(&EV_Player_RechargeHealth);
    ProcessEvent(&EV_Player_RechargeRifleAmmo);
    if (hud != nullptr) {
        hud->HandleNamedEvent("SwitchFromEthereal");
    }
    lastResurrectTime = gameLocal.time;
    // Must follow ReturnToSavedPlacement: the blast is centred on the physics origin, which before
    // that is still in the death world.
    gameLocal.RadiusDamage(physicsObj.GetOrigin(), this, this, this, this, spawnArgs.GetString("def_resurrect_damage"),
                           1.0f);
    Show();
    ActivateNamed("dw_DeathWalkExited", this);
    // A fixed dip that imitates a landing, about a third of the 32 units CrashLand gives at a
    // fatal speed.
    landChange = LANDING_DIP;
    landTime = gameLocal.time;
    if (zkEntity* portal = gameLocal.FindEntity("dw_deathPortal"); portal != nullptr && portal->IsActive()) {
        portal->PostEventMS(&EV_Activate, 0, portal);
    }
    if (zkEntity* location = gameLocal.FindEntity("dw_deathLocation"); location != nullptr) {
        // Removed later than the portal's activation, which is posted with no delay, so the portal
        // is handled before its camera target goes.
        location->PostEventMS(&EV_ImmediateRemove, DEATH_LOCATION_REMOVE_MS);
    }
}

void wqPlayer::ReturnToSavedPlacement() {
    // Crouching comes before the move, since a player who died in a low space may not fit there
    // standing.
    if (deathPlacement.crouched) {
        ForceCrouch();
    }
    // The saved view is a world view seen in the saved gravity frame. The frame goes back to the physics
    // and the view is kept relative to it: the camera takes any turn of the physics axis about its up as
    // a turn of the frame, so a saved axis that faces somewhere (a safe volume's target) would turn the
    // view twice.
    const zkMat3& frame = deathPlacement.orientation;
    // The transpose undoes the frame's rotation. A world yaw of 120 in a frame turned by 90
    // becomes a local yaw of 30; with the identity frame of a safe volume the view is unchanged.
    const zkAngles local = (deathPlacement.viewAngles.ToMat3() * frame.Transpose()).ToAngles();
    TeleportFromEntity(deathPlacement.origin, frame, deathPlacement.viewAxis[0], local, nullptr);
}
