/*
 * Adds a mine that rolls like a ball, an animated spawner that grows such pods one at a time, and
 * a stationary pod with an energy beam. The spawner creates a pod hidden and bound to a joint,
 * shows it while the spawn animation plays, then unbinds it and lets it fall. From there the pod
 * uses the mine's collision and explosion code, and its removal reports back to the spawner. The
 * fixed pod shares none of this and runs its own sequence of delayed events, from effect and
 * debris to splash damage and removal.
 */
#include "game/specific/scenery/Pod.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "baselib/math/Rotation.h"
#include "game/props/Debris.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/weapons/BeamSystem.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_Activate;
extern const zkEventDef EV_Show;

ZK_CLASS_DECLARATION(wqMine, wqPod)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqMineSpawner, wqPodSpawner)
    ZK_EVENT(EV_WqDropPod, wqPodSpawner::Event_DropPod)
    ZK_EVENT(EV_WqPlayidle, wqPodSpawner::Event_PlayIdle)
    ZK_EVENT(EV_WqDoneSpawning, wqPodSpawner::Event_DoneSpawning)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqFixedPod)
    ZK_EVENT(EV_Activate, wqFixedPod::Explode)
    ZK_EVENT(EV_WqExplodeDamage, wqFixedPod::Event_ExplodeDamage)
    ZK_EVENT(EV_WqExplodedby, wqFixedPod::Explode)
    ZK_EVENT(EV_WqSpawnDebris, wqFixedPod::SpawnDebris)
    ZK_EVENT(EV_AssignFx, wqFixedPod::Event_AssignFx)
ZK_END_CLASS

namespace {
constexpr const char* POD_JOINT = "PodPosition";
constexpr const char* POD_KEY_PREFIX = "spawn_";
// Must equal the number of characters in the prefix, since it is used to skip past it:
// "spawn_health" becomes "health".
constexpr int POD_KEY_PREFIX_LENGTH = 6;
}  // namespace

// ---------------------------------------------------------------------------
// Pod

wqPod::~wqPod() = default;

// Runs on top of the mine's setup. The starting origin is stored so that the first roll step
// measures real movement and not the distance from the world's origin.
void wqPod::Spawn() {
    // Taking the corpse bit out of the clip mask lets pods pass through corpses.
    GetPhysics()->SetClipMask(GetPhysics()->GetClipMask() & ~CONTENTS_CORPSE);
    const zkBounds& bounds = GetPhysics()->GetBounds();
    // The pod is treated as a ball as wide as its bounds along x: from -16 to 16 gives a radius of
    // 16.
    rollRadius = (bounds.max.x - bounds.min.x) * 0.5f;
    lastOrigin = GetPhysics()->GetOrigin();
    rollAxis = mat3Identity;
    BecomeActive(THINK_GENERAL);
}

// Must write in the same order as Restore reads. The roll is saved because it builds up step by
// step and cannot be worked out from the position.
void wqPod::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(rollRadius);
    savefile->WriteVec3(lastOrigin);
    savefile->WriteMat3(rollAxis);
    savefile->WriteBool(hovering);
}

void wqPod::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(rollRadius);
    savefile->ReadVec3(lastOrigin);
    savefile->ReadMat3(rollAxis);
    savefile->ReadBool(hovering);
}

// Neither path goes through wqMine::Think, so the growth steps handled there do not run for a pod.
void wqPod::Think() {
    if (hovering) {
        zkMoveable::Think();
    } else {
        RollThink();
    }
}

void wqPod::ClientPredictionThink() { Think(); }

void wqPod::RollThink() {
    // Read before the physics run, so the last step of a pod that comes to rest is still rolled.
    // If it wakes during this run, the movement is picked up next time, as lastOrigin is left
    // unchanged.
    const bool wasAtRest = GetPhysics()->IsAtRest();
    RunPhysics();
    if (!wasAtRest) {
        const zkVec3& origin = GetPhysics()->GetOrigin();
        const zkVec3 move = origin - lastOrigin;
        const float stepSqr = move.LengthSqr();
        // A pod without width has no circumference to roll over.
        if (stepSqr > 0.0f && stepSqr < MAX_ROLL_STEP_SQR && rollRadius > 0.0f) {
            const float step = std::sqrt(stepSqr);
            // The axis lies at right angles to both gravity and movement, as for a ball on the
            // ground. A move straight along gravity yields a zero axis.
            const zkVec3 turnAxis = GetPhysics()->GetGravityNormal().Cross(move / step);
            // The angle is arc length over radius, turned into degrees: a step of 8 on a radius of
            // 16 is half a radian, about 28.6 degrees.
            const float degrees = step * zkMath::RAD2DEG_FLOAT_PI / rollRadius;
            rollAxis = rollAxis * zkRotation(vec3Zero, turnAxis, degrees).ToMat3();
        }
        // Updated even when the step was skipped, or a jump would be measured again on the next
        // frame.
        lastOrigin = origin;
    }
    PresentRenderEntity();
}

bool wqPod::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    origin = vec3Zero;
    // The transpose of a rotation is its inverse, so multiplying this result by the physics axis
    // cancels that axis and leaves the accumulated roll as what is seen.
    axis = rollAxis * GetPhysics()->GetAxis(0).Transpose();
    return true;
}

bool wqPod::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    PlayBounceSound(trace, velocity);
    return MineCollide(trace, velocity);
}

bool wqPod::Pain(zkEntity* /*inflictor*/, zkEntity* /*attacker*/, int /*damage*/, const zkVec3& /*dir*/,
                 int /*location*/) {
    StartSound("snd_pain", SOUND_CHANNEL_ANY, 0, false, nullptr);
    const int spawnHealth = spawnArgs.GetInt("health", "0");
    // Without a spawn health there is nothing to measure against: fully swollen.
    const float fraction = spawnHealth > 0 ? static_cast<float>(health) / static_cast<float>(spawnHealth) : 0.0f;
    // The swelling grows as health falls: at full health 0.5 is taken off SWELL_MAX, at 50 of 100
    // only 0.25, at zero nothing. The clamp covers health below zero or above the spawn value.
    SetShaderParm(SWELL_PARM, std::clamp(SWELL_MAX - 0.5f * fraction, SWELL_MIN, SWELL_MAX));
    return false;
}

void wqPod::Event_HoverTo(const zkVec3& position) {
    hovering = true;
    wqMoveable::Event_HoverTo(position);
}

void wqPod::Event_Unhover() {
    // Arms the pod, so the next contact after hovering sets it off. No proximity trigger is
    // created here.
    SetDetonateOnCollision(true);
    hovering = false;
    wqMoveable::Event_Unhover();
}

// Turns a held pod into a free body. Missing velocity keys read as zero, which leaves the fall to
// gravity alone.
void wqPod::Drop() {
    zkVec3 velocity = vec3Zero;
    zkVec3 spin = vec3Zero;
    spawnArgs.GetVector("init_velocity", "0 0 0", velocity);
    spawnArgs.GetVector("init_avelocity", "0 0 0", spin);
    GetRigidBody().EnableImpact();
    GetPhysics()->Activate();
    GetPhysics()->SetLinearVelocity(velocity, 0);
    GetPhysics()->SetAngularVelocity(spin, 0);
    ApplyModifier(MODIFIER_DROP, spawnArgs.GetFloat("deformParm1", "0"), spawnArgs.GetFloat("deformParm2", "0"));
}

// ---------------------------------------------------------------------------
// Pod spawner

wqPodSpawner::~wqPodSpawner() = default;

void wqPodSpawner::Spawn() {
    entityFlags.takedamage = false;
    // Overrides the empty contents given by wqMineSpawner::Spawn, so that this spawner can be hit
    // and show pain.
    GetPhysics()->SetContents(CONTENTS_BODY);
    pod = 0;
    busy = false;
    idleAnim = animator.GetAnim("idle");
    painAnim = animator.GetAnim("pain");
    spawnAnim = animator.GetAnim("spawn");
    PostEventMS(&EV_WqPlayidle, 0);
}

void wqPodSpawner::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(idleAnim);
    savefile->WriteInt(painAnim);
    savefile->WriteInt(spawnAnim);
    savefile->WriteBool(busy);
    savefile->WriteObject(GetPod());
}

void wqPodSpawner::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(idleAnim);
    savefile->ReadInt(painAnim);
    savefile->ReadInt(spawnAnim);
    savefile->ReadBool(busy);
    // The handle is rebuilt from the object read, as a saved handle number would not be reliable
    // after loading.
    wqPod* grown = nullptr;
    savefile->ReadObject(grown);
    pod = gameLocal.HandleOf(grown);
}

wqPod* wqPodSpawner::GetPod() const { return static_cast<wqPod*>(gameLocal.EntityForHandle(pod)); }

void wqPodSpawner::Event_PlayIdle() {
    if (idleAnim == 0) {
        return;
    }
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, 0);
}

// Hits only show: no health is taken here. The idle loop returns once the pain animation has run
// its length. Pending drop and completion events go by time, so a hit during growth changes the
// look but not the sequence.
void wqPodSpawner::Damage(zkEntity* /*inflictor*/, zkEntity* /*attacker*/, const zkVec3& /*dir*/,
                          const char* /*damageDefName*/, float /*damageScale*/, int /*location*/) {
    if (painAnim == 0) {
        return;
    }
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.PlayAnim(ANIMCHANNEL_ALL, painAnim, gameLocal.time, PAIN_BLEND_MS);
    PostEventMS(&EV_WqPlayidle, animator.AnimLength(painAnim));
    StartSound("snd_pain", SOUND_CHANNEL_ANY, 0, false, nullptr);
}

// Replaces the mine spawner's version and is reached through the same event, because the handler
// there forwards to this virtual method. It makes no search for a free spot, since the pod always
// starts at the joint.
void wqPodSpawner::Event_SpawnMine() {
    // The busy flag limits growth to one pod at a time, so the single handle is not overwritten
    // while a pod is still attached. Event_DoneSpawning clears it.
    if (busy || health < 0 || entityFlags.isDormant) {
        return;
    }
    mineCount++;
    busy = true;

    zkDict args;
    args.Set("origin", (GetPhysics()->GetOrigin() - zkVec3(0.0f, 0.0f, POD_DROP_HEIGHT)).ToString(2));
    // Silences the zero gravity warning in wqMine::Spawn.
    args.Set("nodrop", "1");
    args.Set("deformType", "0");
    // Copies the prefixed keys to the pod without their prefix: "spawn_health" "50" arrives as
    // "health" "50". The loop comes after the fixed settings above, so a prefixed key can override
    // them.
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(POD_KEY_PREFIX); kv != nullptr;
         kv = spawnArgs.MatchPrefix(POD_KEY_PREFIX, kv)) {
        args.Set(kv->GetKey() + POD_KEY_PREFIX_LENGTH, kv->GetValue());
    }
    const char* defName = spawnArgs.GetString("def_pod", "");
    zkEntity* ent = gameLocal.SpawnObjectOfKey(this, "def_pod", &args);
    if (ent != nullptr && !ent->IsType(wqPod::Type)) {
        // Only a pod can be dropped and report its removal back.
        gameLocal.Warning("wqPodSpawner '%s': def_pod '%s' is not a wqPod", GetName(), defName);
        ent->PostEventMS(&EV_ImmediateRemove, 0);
        ent = nullptr;
    }
    if (ent != nullptr) {
        auto* grown = static_cast<wqPod*>(ent);
        pod = gameLocal.HandleOf(grown);
        // The pod has to be placed and aligned before it is bound, as binding fixes its position
        // relative to the joint.
        grown->Event_MoveToJoint(this, POD_JOINT);
        grown->AlignToJoint(this, POD_JOINT);
        grown->BindToJoint(this, POD_JOINT, true);
        // Invulnerable while attached; Event_DropPod turns damage on.
        grown->entityFlags.takedamage = false;
        grown->SetSpawner(this);
        // Hidden during the start of the animation. While hidden it cannot go off either, as
        // Explode ignores a hidden mine.
        grown->Hide();
        grown->PostEventMS(&EV_Show, POD_SHOW_DELAY_MS);
    }
    if (spawnAnim == 0) {
        return;
    }
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.PlayAnim(ANIMCHANNEL_ALL, spawnAnim, gameLocal.time, SPAWN_BLEND_MS);
    const int length = animator.AnimLength(spawnAnim);
    PostEventMS(&EV_WqPlayidle, length);
    PostEventMS(&EV_WqDropPod, DROP_DELAY_MS);
    // The spawner stays busy until the animation ends, whatever the moment of the drop. Only then
    // is the population compared again.
    PostEventMS(&EV_WqDoneSpawning, length);
    StartSound("snd_spawn", SOUND_CHANNEL_ANY, 0, false, nullptr);
}

void wqPodSpawner::Event_DropPod() {
    wqPod* grown = GetPod();
    // The pod may have been removed between growth and drop, in which case there is nothing to
    // release.
    if (grown == nullptr) {
        return;
    }
    // Unbound first, so that the velocities set by Drop act on a free body.
    grown->Unbind();
    grown->entityFlags.takedamage = true;
    grown->Drop();
}

void wqPodSpawner::Event_DoneSpawning() {
    busy = false;
    ScheduleNextSpawn();
}

// ---------------------------------------------------------------------------
// Fixed pod

wqFixedPod::~wqFixedPod() = default;

void wqFixedPod::Spawn() {
    entityFlags.takedamage = true;
    GetPhysics()->SetContents(CONTENTS_SOLID);
    // The "force_bind" key makes beam and effect follow a pod that is not bound at spawn time.
    const bool bindToPod = IsBound() || (spawnArgs.GetInt("force_bind", "0") != 0);
    SpawnEnergyBeam(bindToPod);

    wqFxInfo info;
    if (bindToPod) {
        info.SetBindEntity(this);
    }
    info.SetRemoveWhenDone(false);
    info.SetBindFlag(true);
    // The effect is handed back through EV_AssignFx, whose handler stores its handle. Explode
    // needs that handle, because this effect is set not to remove itself.
    SpawnFxAndNotify(spawnArgs.GetString("fx_energybeam", ""), GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(),
                     &info, &EV_AssignFx, true);
    StartSound("snd_idle", SOUND_CHANNEL_IDLE_LOOP, 0, true, nullptr);
}

void wqFixedPod::SpawnEnergyBeam(bool bindToPod) {
    wqBeamSystem* beam =
        wqBeamSystem::SpawnBeam(GetPhysics()->GetOrigin(), spawnArgs.GetString("beam", ""), mat3Identity, false);
    if (beam == nullptr) {
        return;
    }
    const zkMat3& axis = GetPhysics()->GetAxis();
    beam->SetOrigin(GetPhysics()->GetOrigin() - axis[2] * BEAM_DROP);
    beam->SetAxis(axis);
    if (bindToPod) {
        beam->Bind(this, false);
    }
    // Measured from the beam's origin, already lowered by BEAM_DROP, so the far end lies
    // BEAM_LENGTH minus BEAM_DROP from the pod's origin along its up axis.
    beam->SetTargetLocation(beam->GetPhysics()->GetOrigin() + axis[2] * BEAM_LENGTH);
}

void wqFixedPod::Save(zkSaveGame* savefile) const { savefile->WriteObject(GetEnergyFx()); }

void wqFixedPod::Restore(zkRestoreGame* savefile) {
    // Older saves kept nothing of the pod: its effect then stays behind after the explosion.
    zkEntity* fx = nullptr;
    // Reading an object that was never written would consume the data of whatever follows in the
    // save.
    if (savefile->GetBuildNumber() >= BUILD_WITH_FIXED_POD_FX) {
        savefile->ReadObject(fx);
    }
    energyFx = gameLocal.HandleOf(fx);
}

zkEntity* wqFixedPod::GetEnergyFx() const { return gameLocal.EntityForHandle(energyFx); }

void wqFixedPod::Event_AssignFx(zkEntity* fx) { energyFx = gameLocal.HandleOf(fx); }

// Targets fire here and not in Explode, so a pod set off by a trigger fires none. Damage and
// contents go off at once, ahead of the posted explosion.
void wqFixedPod::Killed(zkEntity* /*inflictor*/, zkEntity* attacker, int /*damage*/, const zkVec3& /*dir*/,
                        int /*location*/) {
    entityFlags.takedamage = false;
    ActivateTargets(attacker);
    GetPhysics()->SetContents(0);
    PostEventMS(&EV_WqExplodedby, 0, attacker);
}

void wqFixedPod::Explode(zkEntity* activator) {
    if (zkEntity* fx = GetEnergyFx()) {
        fx->Hide();
        fx->PostEventMS(&EV_ImmediateRemove, 0);
    }
    StopSound(SOUND_CHANNEL_IDLE_LOOP, true);
    StartSound("snd_explode", SOUND_CHANNEL_ANY, 0, true, nullptr);
    wqFxInfo info;
    info.SetNormal(zkVec3(0.0f, 0.0f, 1.0f));
    info.SetRemoveWhenDone(true);
    SpawnFxPrefix("fx_detonate", GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, nullptr, true);
    Hide();
    // All three events need the entity alive, so the removal delay must stay longer than the other
    // two. The activator is passed on as the attacker for the splash damage.
    PostEventMS(&EV_WqSpawnDebris, DEBRIS_DELAY_MS);
    PostEventMS(&EV_WqExplodeDamage, DAMAGE_DELAY_MS, activator);
    PostEventMS(&EV_ImmediateRemove, REMOVE_DELAY_MS);
}

void wqFixedPod::Event_ExplodeDamage(zkEntity* attacker) {
    gameLocal.RadiusDamage(GetPhysics()->GetOrigin(), this, attacker, this, this,
                           spawnArgs.GetString("def_explodedamage", ""), 1.0f);
}

void wqFixedPod::SpawnDebris() {
    const int maxPieces = spawnArgs.GetInt("debris_count", "0");
    if (maxPieces == 0) {
        return;
    }
    const char* prefix = "def_debris";
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(prefix); kv != nullptr; kv = spawnArgs.MatchPrefix(prefix, kv)) {
        if (kv->GetValue()[0] == '\0' || gameLocal.FindEntityDefDict(kv->GetValue(), false) == nullptr) {
            continue;
        }
        // With a "debris_count" of 4 the remainder runs from 0 to 3 and the minimum lifts 0 to 1,
        // giving 1 to 3 pieces for each definition. The early return on 0 also prevents a division
        // by zero here.
        const int pieces = std::max(1, gameLocal.RandomInt() % maxPieces);
        for (int i = 0; i < pieces; i++) {
            zkVec3 dir = wqUtils::RandomVector();
            if (dir.LengthSqr() != 0.0f) {
                dir.Normalize();
            }
            zkDict args;
            args.Set("classname", kv->GetValue());
            zkEntity* ent = nullptr;
            gameLocal.SpawnEntityDef(args, &ent);
            if (ent == nullptr || !ent->IsType(zkDebris::Type)) {
                // The cast below depends on Error not returning.
                gameLocal.Error("'%s' is not an zkDebris", kv->GetValue());
            }
            auto* debris = static_cast<zkDebris*>(ent);
            debris->Create(this, GetPhysics()->GetOrigin(), dir.ToMat3());
            debris->Launch();
        }
    }
}
