/*
 * Runs a flying monster that attacks with a pool of beams bound to it at spawn and with a charged
 * projectile. The static beam works as a cycle of delayed events: the start aims burst beam 0 at a
 * nearby marked entity, and the end clears the target and schedules the next start. Bursts fire
 * the whole pool in random directions, while pain and death fire it along the direction of the
 * damage. Think re-aims active beams and grows the projectile while it is held. Beams, target and
 * projectile are kept as integer handles, looked up at each use and tested for null.
 */
#include "game/specific/monsters/Droid.h"

#include <algorithm>
#include <vector>

#include "game/actors/AFEntity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/ai/MonsterParts.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/projectiles/ProjectileTracking.h"

using monsterparts::Beam;
using monsterparts::Entity;

const zkEventDef EV_Droid_StartStaticBeam("startStaticBeam");
const zkEventDef EV_Droid_EndStaticBeam("endStaticBeam");
const zkEventDef EV_Droid_StartBurst("startBurst");
const zkEventDef EV_Droid_EndBurst("endBurst");
const zkEventDef EV_Droid_StartChargeShot("startChargeShot");
const zkEventDef EV_Droid_EndChargeShot("endChargeShot");
const zkEventDef EV_Droid_StartPathing("startPathing");
const zkEventDef EV_Droid_EndPathing("endPathing");
const zkEventDef EV_Droid_EndZipBeams("<endZipBeams>");
const zkEventDef EV_Droid_HealerReset("<healerReset>");

ZK_CLASS_DECLARATION(wqMonsterAI, wqDroid)
    ZK_EVENT(EV_Droid_StartStaticBeam, wqDroid::Event_StartStaticBeam)
    ZK_EVENT(EV_Droid_EndStaticBeam, wqDroid::Event_EndStaticBeam)
    ZK_EVENT(EV_Droid_StartBurst, wqDroid::Event_StartBurst)
    ZK_EVENT(EV_Droid_EndBurst, wqDroid::Event_EndBurst)
    ZK_EVENT(EV_Droid_StartChargeShot, wqDroid::Event_StartChargeShot)
    ZK_EVENT(EV_Droid_EndChargeShot, wqDroid::Event_EndChargeShot)
    ZK_EVENT(EV_Droid_StartPathing, wqDroid::Event_StartPathing)
    ZK_EVENT(EV_Droid_EndPathing, wqDroid::Event_EndPathing)
    ZK_EVENT(EV_Droid_EndZipBeams, wqDroid::Event_EndZipBeams)
    ZK_EVENT(EV_Droid_HealerReset, wqDroid::Event_HealerReset)
ZK_END_CLASS

wqDroid::wqDroid() { burstBeams.SetGranularity(BURST_LIST_GRANULARITY); }

// The zip beam and the charge projectile are left to themselves.
wqDroid::~wqDroid() {
    // The list holds handles, so clearing it would leave the beam entities in the world; they have
    // to be removed first. The second bound keeps the loop inside the list if the count is larger.
    for (int i = 0; i < numBurstBeams && i < burstBeams.Num(); i++) {
        monsterparts::Remove(burstBeams[i]);
    }
    burstBeams.Clear();
}

// An index outside the list gives null, so callers can ask for beam 0 even when the droid was set
// up with no beams.
wqBeamSystem* wqDroid::BurstBeam(int index) const {
    return index >= 0 && index < burstBeams.Num() ? Beam(burstBeams[index]) : nullptr;
}
wqBeamSystem* wqDroid::ZipBeam() const { return Beam(zipBeam); }
zkEntity* wqDroid::StaticTarget() const { return Entity(staticTarget); }
zkEntity* wqDroid::ChargeShot() const { return Entity(chargeShot); }

// ---- set-up and persistence ----

void wqDroid::Spawn() {
    SetMoveType(MOVEMODE_FLY);
    lives = spawnArgs.GetInt("lives", "3");
    // A negative count makes no beams and keeps the list's length in step with it.
    const int wanted = spawnArgs.GetInt("numBurstBeams", "5");
    numBurstBeams = wanted > 0 ? wanted : 0;
    burstLength = spawnArgs.GetFloat("burstLength", "250");
    staticDuration = spawnArgs.GetFloat("staticDuration", "2.0");
    burstDuration = spawnArgs.GetFloat("burstDuration", "2.0");
    beamOffset = DictVector(spawnArgs, "beamOffset", "0 0 0");
    burstSpread = spawnArgs.GetFloat("burstSpread", "1.0");
    enemyRange = spawnArgs.GetFloat("enemy_range", "3000");
    flyDampening = spawnArgs.GetFloat("fly_dampening", "0.01");
    healer = spawnArgs.GetInt("healer", "0") != 0;
    // The offset is added in world axes, without the droid's rotation. Each beam is placed before
    // it is bound, so that the binding keeps this offset as the droid moves.
    const zkVec3 beamOrigin = physicsObj.GetOrigin() + beamOffset;
    zipBeam = monsterparts::SpawnBeam(spawnArgs.GetString("def_beamZip", ""));
    if (wqBeamSystem* beam = Beam(zipBeam); beam != nullptr) {
        beam->Activate(false);
        beam->SetOrigin(beamOrigin);
        beam->Bind(this, false);
    }
    for (int i = 0; i < numBurstBeams; i++) {
        // The kind is drawn anew for each beam, so one droid usually carries a mix of both.
        const char* key = gameLocal.RandomFraction() > 0.5f ? "def_beamBurst1" : "def_beamBurst2";
        const int handle = monsterparts::SpawnBeam(spawnArgs.GetString(key, ""));
        // The handle is appended even if no beam came of it. This keeps the list as long as
        // numBurstBeams, and the users of the list skip entries that resolve to null.
        burstBeams.Append(handle);
        if (wqBeamSystem* beam = Beam(handle); beam != nullptr) {
            beam->Activate(false);
            beam->SetOrigin(beamOrigin);
            beam->Bind(this, false);
        }
    }
    ScheduleStaticBeam();
}

void wqDroid::Save(zkSaveGame* savefile) const {
    // Restore reads by position. The order inside the two braced lists counts as much as the order
    // of the calls, so a new field has to go into the same place in both methods.
    monsterparts::WriteHandles(savefile, burstBeams);
    savefile->WriteInt(staticTarget);
    savefile->WriteInt(chargeShot);
    savefile->WriteInt(zipBeam);
    savefile->WriteVec3(spareVector);
    for (const float value : {chargeSize, burstLength, burstSpread, burstDuration, staticDuration, spareFloat}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteInt(numBurstBeams);
    savefile->WriteVec3(beamOffset);
    for (const float value : {savedFlyBobStrength, enemyRange, flyDampening, spinAngle}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteBool(healer);
    savefile->WriteInt(lives);
}

void wqDroid::Restore(zkRestoreGame* savefile) {
    monsterparts::ReadHandles(savefile, burstBeams, "wqDroid::Restore: burst beam");
    savefile->ReadInt(staticTarget);
    savefile->ReadInt(chargeShot);
    savefile->ReadInt(zipBeam);
    savefile->ReadVec3(spareVector);
    // The list holds addresses because the values are written to; a list of plain floats would
    // only fill copies.
    for (float* value : {&chargeSize, &burstLength, &burstSpread, &burstDuration, &staticDuration, &spareFloat}) {
        savefile->ReadFloat(*value);
    }
    savefile->ReadInt(numBurstBeams);
    // The destructor removes the first numBurstBeams entries of the list.
    if (numBurstBeams < 0 || numBurstBeams > burstBeams.Num()) {
        savefile->Error("wqDroid::Restore: %d burst beams for a list of %d", numBurstBeams, burstBeams.Num());
    }
    savefile->ReadVec3(beamOffset);
    for (float* value : {&savedFlyBobStrength, &enemyRange, &flyDampening, &spinAngle}) {
        savefile->ReadFloat(*value);
    }
    savefile->ReadBool(healer);
    savefile->ReadInt(lives);
}

// ---- the frame ----

void wqDroid::Think() {
    if (ai_skipThink.GetBool()) {
        return;
    }
    wqMonsterAI::Think();
    // Active beams get a new random direction in each think, which makes them flicker about. This
    // includes beams fired by LashOut, whose direction along the damage therefore lasts only until
    // the next pass.
    for (int i = 0; i < burstBeams.Num(); i++) {
        wqBeamSystem* beam = Beam(burstBeams[i]);
        if (beam != nullptr && beam->IsActivated()) {
            monsterparts::FireAlong(beam, wqUtils::RandomVector().ToMat3(), burstSpread, burstLength);
        }
    }
    // This has to follow the loop, which has just given beam 0 a random aim if it is active.
    // Setting the end point last makes the static beam stay on its target.
    zkEntity* target = StaticTarget();
    if (wqBeamSystem* first = BurstBeam(0); target != nullptr && first != nullptr) {
        first->SetTargetLocation(target->GetPhysics()->GetOrigin());
    }
    if (zkEntity* charge = ChargeShot(); charge != nullptr) {
        // The size is shown before it grows, so the first frame has the starting size. Growth is
        // per think, not per second: from 1.0 with a delta of 0.1 the size is 2.0 after ten
        // thinks.
        charge->SetShaderParm(CHARGE_ON_PARM, 1.0f);
        charge->SetShaderParm(CHARGE_SIZE_PARM, chargeSize);
        chargeSize += spawnArgs.GetFloat("chargeSizeDelta", "0");
        // Clipping is switched off again in each think for as long as the handle is set, so the
        // held shot does not collide with things around the droid.
        charge->GetPhysics()->DisableClip();
    }
}

// ---- bursts ----

void wqDroid::FireBurst(const zkMat3* axis) {
    // A given axis is shared by the whole pool, while null makes each beam draw a random direction
    // of its own.
    for (int i = 0; i < burstBeams.Num(); i++) {
        if (wqBeamSystem* beam = Beam(burstBeams[i]); beam != nullptr) {
            monsterparts::FireAlong(beam, axis != nullptr ? *axis : wqUtils::RandomVector().ToMat3(), burstSpread,
                                    burstLength);
        }
    }
}

// The radius damage is dealt once, at the start, and not again while the beams stay on for
// burstDuration.
void wqDroid::Event_StartBurst() {
    gameLocal.RadiusDamage(physicsObj.GetOrigin(), this, this, this, this, spawnArgs.GetString("def_burstdamage", ""),
                           1.0f);
    FireBurst(nullptr);
    PostEventSec(&EV_Droid_EndBurst, burstDuration);
}

void wqDroid::Event_EndBurst() {
    // The whole pool goes dark, including beam 0, which the static beam shares. Ends already
    // posted are not cancelled, so the earliest one decides how long overlapping bursts last.
    for (int i = 0; i < burstBeams.Num(); i++) {
        if (wqBeamSystem* beam = Beam(burstBeams[i]); beam != nullptr) {
            beam->Activate(false);
        }
    }
}

// Each fired beam posts its own end; the first end switches them all off.
void wqDroid::LashOut(const zkVec3& dir) {
    // The axis has its forward direction along the damage, and the beams share it. They stay on
    // for staticDuration, not for the burstDuration of an ordinary burst.
    const zkMat3 axis = dir.ToMat3();
    for (int i = 0; i < burstBeams.Num(); i++) {
        if (wqBeamSystem* beam = Beam(burstBeams[i]); beam != nullptr) {
            monsterparts::FireAlong(beam, axis, burstSpread, burstLength);
            PostEventSec(&EV_Droid_EndBurst, staticDuration);
        }
    }
}

bool wqDroid::Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    // Calls zkAI directly and passes over any pain handling in wqMonsterAI. The droid lashes out
    // only if the pain was accepted.
    if (!zkAI::Pain(inflictor, attacker, damage, dir, location)) {
        return false;
    }
    LashOut(dir);
    return true;
}

void wqDroid::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    // A healer spends a life per killing blow. With 3 lives the first two blows refill its health
    // and the third goes on to the real death.
    if (healer) {
        lives--;
        if (lives <= 0) {
            wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
            return;
        }
        const char* painFx = spawnArgs.GetString("fx_pain", "");
        if (painFx[0] != '\0') {
            wqFxInfo info;
            info.SetRemoveWhenDone(true);
            if (zkEntity* fx = SpawnFx(painFx, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, false);
                fx != nullptr) {
                fx->Bind(this, true);
            }
        }
        health = spawnArgs.GetInt("health", "0");
        // The droid takes no damage until Event_HealerReset runs, so the hits that follow closely
        // on a killing blow cannot cost it another life.
        entityFlags.takedamage = false;
        PostEventSec(&EV_Droid_HealerReset, spawnArgs.GetFloat("reset_delay", "0.8"));
        return;
    }
    // A further blow to a dead droid only reports damage; the death handling and the lash are not
    // run a second time.
    if (AI_DEAD.Get()) {
        AI_DAMAGE.Set(true);
        return;
    }
    wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
    LashOut(dir);
}

void wqDroid::Event_HealerReset() { entityFlags.takedamage = true; }

// ---- the static beam ----

// At least a frame away: with no "staticDuration" the beam would otherwise start and end again inside
// one frame until the event queue gave up on the map.
void wqDroid::ScheduleStaticBeam() {
    // With the default "staticFreq" a random fraction of 0.4 gives a wait of 1 second, and a
    // fraction of 0 is raised to one frame.
    const float delay = gameLocal.RandomFraction() * spawnArgs.GetFloat("staticFreq", "2.5");
    PostEventSec(&EV_Droid_StartStaticBeam, std::max(delay, GAME_FRAME_SECONDS));
}

zkEntity* wqDroid::FindStaticTarget() const {
    const float range = spawnArgs.GetFloat("staticRange", "0");
    const zkVec3& centre = physicsObj.GetOrigin();
    // The range is half the edge of a cube, not a radius: at 100 a corner lies about 173 units
    // from the centre.
    const zkBounds box(centre - zkVec3(range, range, range), centre + zkVec3(range, range, range));
    std::vector<zkEntity*> touching(MAX_STATIC_CANDIDATES);
    const int count = gameLocal.clip.EntitiesTouchingBounds(box, -1, touching.data(), MAX_STATIC_CANDIDATES);
    for (int i = 0; i < count; i++) {
        // The first marked entity in the list is taken, which need not be the nearest. The mask of
        // -1 above has all bits set, so contents do not narrow the search.
        if (touching[i]->spawnArgs.GetInt("droidBeam", "0") != 0) {
            return touching[i];
        }
    }
    return nullptr;
}

void wqDroid::Event_StartStaticBeam() {
    // Returning here posts no end event, and it is the end event that schedules the next beam. The
    // cycle thus rests while the droid is hidden, and Show starts it again.
    if (IsHidden() || AI_DEAD.Get()) {
        return;
    }
    if (zkEntity* found = FindStaticTarget(); found != nullptr) {
        staticTarget = gameLocal.HandleOf(found);
    }
    zkEntity* target = StaticTarget();
    wqBeamSystem* first = BurstBeam(0);
    if (target == nullptr || first == nullptr) {
        return;
    }
    StartSound("snd_staticBeam", STATIC_SOUND_CHANNEL, 0, true, nullptr);
    first->Activate(true);
    // The random end point only serves until the next think, which moves it to the target.
    first->SetTargetLocation(first->GetPhysics()->GetOrigin() + wqUtils::RandomVector() * burstLength);
    // The entity that was hit sets off its own targets, once per static beam, with the droid as
    // the activator.
    target->ActivateTargets(this);
    PostEventSec(&EV_Droid_EndStaticBeam, staticDuration);
}

void wqDroid::Event_EndStaticBeam() {
    if (wqBeamSystem* first = BurstBeam(0); first != nullptr) {
        first->Activate(false);
    }
    // Clearing the handle stops Think from steering beam 0 and makes the next cycle depend on a
    // new search.
    staticTarget = 0;
    if (!IsHidden() && !AI_DEAD.Get()) {
        ScheduleStaticBeam();
    }
}

void wqDroid::Show() {
    wqMonsterAI::Show();
    ScheduleStaticBeam();
}

// ---- the charge shot ----

void wqDroid::Event_StartChargeShot() {
    const zkDict* def = gameLocal.FindEntityDefDict(spawnArgs.GetString("def_chargeshot", ""), false);
    if (def == nullptr) {
        return;
    }
    zkEntity* spawned = nullptr;
    gameLocal.SpawnEntityDef(*def, &spawned);
    chargeShot = gameLocal.HandleOf(spawned);
    if (spawned == nullptr) {
        return;
    }
    chargeSize = spawnArgs.GetFloat("chargeSizeStart", "1.0");
    const zkMat3& axis = renderEntity.axis;
    // Multiplying by the axis turns the offset from the droid's space into the world's, so the
    // default puts the shot 15 units ahead of the drawn model, whichever way it faces.
    const zkVec3 at = physicsObj.GetOrigin() + DictVector(spawnArgs, "chargeOffset", "15 0 0") * axis;
    if (spawned->IsType(zkProjectile::Type)) {
        auto* projectile = static_cast<zkProjectile*>(spawned);
        // Create comes first because Launch is given the origin and axis that the projectile has
        // after it.
        projectile->Create(this, at, axis);
        projectile->Launch(projectile->GetPhysics()->GetOrigin(), projectile->GetPhysics()->GetAxis(), vec3Zero, 0.0f,
                           1.0f, 1.0f);
    }
    // Once bound, the shot travels and turns with the droid until Event_EndChargeShot lets it go.
    spawned->Bind(this, true);
}

void wqDroid::Event_EndChargeShot() {
    zkEntity* charge = ChargeShot();
    if (charge == nullptr) {
        return;
    }
    // The shot is unbound before tracking starts, since a bound entity follows the droid instead
    // of its own course.
    charge->Unbind();
    if (charge->IsType(wqProjectileTracking::Type)) {
        charge->ProcessEvent(&EV_Tracking_StartTracking);
    }
    // With the handle cleared, Think no longer grows the shot or switches off its clipping.
    chargeShot = 0;
}

// ---- where the model is drawn ----

// Through the current physics: the spawn draws the model before the droid's own physics is in place.
void wqDroid::UpdateModelTransform() {
    zkVec3 offsetOrigin;
    zkMat3 offsetAxis;
    if (!GetVisualOffset(offsetOrigin, offsetAxis)) {
        renderEntity.axis = GetPhysics()->GetAxis();
        renderEntity.origin = GetPhysics()->GetOrigin();
        return;
    }
    renderEntity.axis = offsetAxis * GetPhysics()->GetAxis();
    // The origin is worked out with the axis before the spin is added. The spin below therefore
    // turns the model about its own origin and does not swing it around the offset.
    renderEntity.origin = GetPhysics()->GetOrigin() + offsetOrigin * renderEntity.axis;
    if (healer) {
        // The third angle is roll, so a healer turns about its forward axis. The angle advances
        // once per call and only when there is a visual offset, as the early return above skips
        // it.
        renderEntity.axis = zkAngles(0.0f, 0.0f, spinAngle).ToMat3() * renderEntity.axis;
        spinAngle += SPIN_STEP;
        // Going past 360 restarts at 0 and drops the excess: 364 becomes 0, not 4.
        if (spinAngle > 360.0f) {
            spinAngle = 0.0f;
        }
    }
}

void wqDroid::ComputeRenderTransform(zkVec3& origin, zkMat3& axis) {
    // Adds the same roll on top of the base result but leaves spinAngle alone, so calling this
    // several times in a frame does not speed up the spin.
    wqMonsterAI::ComputeRenderTransform(origin, axis);
    if (healer) {
        axis = zkAngles(0.0f, 0.0f, spinAngle).ToMat3() * axis;
    }
}
