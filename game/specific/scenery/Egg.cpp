/*
 * Takes an egg from its laying to its end through posted events, a ticker and one shared exit,
 * Hatch. Spawn queues the egg's own activation, activation starts a ramp, and the ticker feeds
 * that ramp to the shader until it runs out and Hatch is called. Impact and death call Hatch
 * directly, so the hatched flag is what keeps the ending from running twice. A blocked Hatch posts
 * itself again, timed from the first attempt. The spawner half launches eggs and hands them the
 * enemy and targets that SpawnHatchling later passes to the creature.
 */
#include "game/specific/scenery/Egg.h"

#include <algorithm>

#include "framework/DeclManager.h"
#include "framework/decl/DeclTable.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/scenery/SceneryTargets.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_Activate;

ZK_CLASS_DECLARATION(wqMoveable, wqEgg)
    ZK_EVENT(EV_Activate, wqEgg::ForwardActivate)
    ZK_EVENT(EV_WqHatch, wqEgg::Hatch)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqEggSpawner)
    ZK_EVENT(EV_WqPlayidle, wqEggSpawner::Event_PlayIdle)
    ZK_EVENT(EV_Activate, wqEggSpawner::LaunchEgg)
ZK_END_CLASS

namespace {

// The table is the engine's object, whose type the module's sanitizer cannot check.
__attribute__((no_sanitize("vptr"))) float LookupTable(const zkDeclTable* table, float index) {
    return table->Lookup(index);
}
}  // namespace

// ---------------------------------------------------------------------------
// Egg

wqEgg::~wqEgg() = default;

// The egg activates itself after "secondsBeforeHatch". An outside activation may come first; the
// queued one then finds hatching set and does nothing.
void wqEgg::Spawn() {
    hatching = false;
    hatched = false;
    enemy = 0;
    hatchTable = declManager->FindTable(spawnArgs.GetString("table_hatch", ""), true);
    firstAttemptTime = -1.0f;
    PostEventSec(&EV_Activate, spawnArgs.GetFloat("secondsBeforeHatch", "0"), static_cast<zkEntity*>(this));
}

void wqEgg::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(hatching);
    savefile->WriteBool(hatched);
    WriteInterpolate(savefile, hatchRamp);
    savefile->WriteFloat(firstAttemptTime);
    savefile->WriteInt(enemy);
}

// Reads in the order Save writes. The table pointer is not in the save, so it is looked up again
// by its name in the spawn args.
void wqEgg::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(hatching);
    savefile->ReadBool(hatched);
    ReadInterpolate(savefile, hatchRamp);
    savefile->ReadFloat(firstAttemptTime);
    hatchTable = declManager->FindTable(spawnArgs.GetString("table_hatch", ""), true);
    savefile->ReadInt(enemy);
}

// Kept as a handle rather than a pointer because the enemy may be removed while the egg waits;
// SpawnHatchling tests what GetEnemy returns for null.
void wqEgg::SetEnemy(zkEntity* newEnemy) { enemy = gameLocal.HandleOf(newEnemy); }

zkEntity* wqEgg::GetEnemy() const { return gameLocal.EntityForHandle(enemy); }

void wqEgg::Event_Activate(zkEntity* /*activator*/) {
    // Nothing after Spawn clears hatching, so a second activation cannot restart the ramp.
    if (hatching) {
        return;
    }
    hatching = true;
    const int duration = SecondsToMs(spawnArgs.GetFloat("secondsToHatch", "0"));
    hatchRamp.Init(static_cast<float>(gameLocal.time), static_cast<float>(duration), 0.0f, 1.0f);
    BecomeActive(THINK_TICKER);
}

void wqEgg::Ticker() {
    // An impact or death can hatch the egg in the middle of the ramp, and the entity lives on
    // until its queued removal runs.
    if (!hatching || hatched) {
        return;
    }
    const float now = static_cast<float>(gameLocal.time);
    // Testing the end before evaluating the ramp means a "secondsToHatch" of 0 hatches on the
    // first tick without asking a zero-length ramp for a value.
    if (now >= hatchRamp.startTime + hatchRamp.duration) {
        // The ticker makes the first attempt; a blocked hatch is retried by its own timed events.
        BecomeInactive(THINK_TICKER);
        Hatch();
        return;
    }
    SetShaderParm(LOOK_PARM, LOOK_HATCHING);
    const float progress = hatchRamp.ValueAt(now);
    // Without a table the raw progress from 0 to 1 goes to the shader.
    SetShaderParm(PROGRESS_PARM, hatchTable != nullptr ? LookupTable(hatchTable, progress) : progress);
}

bool wqEgg::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    PlayBounceSound(trace, velocity);
    if (!(spawnArgs.GetInt("spawnOnImpact", "0") != 0)) {
        return false;
    }
    // The result is true even when the hatch is blocked and the egg stays whole.
    Hatch();
    return true;
}

void wqEgg::Killed(zkEntity* /*inflictor*/, zkEntity* /*attacker*/, int /*damage*/, const zkVec3& /*dir*/,
                   int /*location*/) {
    Hatch();
}

// Grows by SHAKE_MIN for each 25 ms waited, within the two limits. A wait of 0 gives SHAKE_MIN,
// 250 ms gives ten times that, and from 6400 ms on (256 steps) the force stays at SHAKE_MAX.
float wqEgg::ShakeForce(float waitedMs) {
    return std::clamp(waitedMs / SHAKE_STEP_MS * SHAKE_MIN, SHAKE_MIN, SHAKE_MAX);
}

void wqEgg::Hatch() {
    if (hatched) {
        return;
    }
    const float now = static_cast<float>(gameLocal.time);
    // A negative time means no attempt has been made yet. The time is set once and kept across
    // retries, so both the shaking and the giving up are measured from the first attempt.
    if (firstAttemptTime < 0.0f) {
        firstAttemptTime = now;
    }
    const zkDictPair* hatchling = spawnArgs.FindKey("def_hatchling");
    // An egg without a hatchling def goes straight to Break.
    if (hatchling != nullptr) {
        const zkVec3& origin = GetPhysics()->GetOrigin();
        // The spawn is tried only where the def fits, and a failed spawn is handled just like a
        // lack of room.
        const bool born = wqUtils::DefFitsAt(hatchling->GetValue(), origin, mat3Identity, HATCHLING_CLEAR_MASK, this) &&
                          SpawnHatchling(hatchling->GetValue(), origin);
        if (!born) {
            // Impact, death and the ticker can call Hatch while a retry is already queued.
            // Dropping the queued one first keeps a single chain of retries.
            CancelEvents(&EV_WqHatch);
            const float waited = now - firstAttemptTime;
            // A wait of exactly 10000 ms still earns another try; the first attempt after that
            // gives up.
            if (waited <= GIVE_UP_MS) {
                GetPhysics()->AddForce(0, origin, wqUtils::RandomVector() * ShakeForce(waited));
                PostEventMS(&EV_WqHatch, RETRY_MS);
                return;
            }
            // With no creature to inherit the targets, the egg fires them itself. The debris that
            // stands in for the creature is named by the hatchling's def, not the egg's.
            ActivateTargets(this);
            const zkDict* def = gameLocal.FindEntityDefDict(hatchling->GetValue(), false);
            const char* gibs = def != nullptr ? def->GetString("def_gibdebrisspawner", "") : "";
            if (gibs[0] != '\0') {
                GetPhysics()->SetLinearVelocity(vec3Zero, 0);
                wqUtils::SpawnDebrisMass(gibs, this, wqUtils::NO_POWER);
            }
        }
    }
    Break();
}

// Sets hatched before anything else can call Hatch again. The removal is queued, not immediate, so
// the sound and debris below it can still use the egg.
void wqEgg::Break() {
    firstAttemptTime = -1.0f;
    hatched = true;
    GetPhysics()->SetContents(0);
    PostEventMS(&EV_ImmediateRemove, 0);
    StartSound("snd_hatch", SOUND_CHANNEL_ANY, 0, true, nullptr);
    GetPhysics()->SetLinearVelocity(vec3Zero, 0);
    wqUtils::SpawnDebrisMass(spawnArgs.GetString("def_afterbirth", ""), this, wqUtils::NO_POWER);
}

bool wqEgg::SpawnHatchling(const char* defName, const zkVec3& position) {
    zkDict args;
    args.Set("origin", position.ToString(2));
    // Only the yaw is handed on, so a creature from an egg that has rolled over does not inherit
    // its pitch or roll.
    args.Set("angle", FormatTemp("%f", GetPhysics()->GetAxis().ToAngles().yaw));
    args.Set("trigger_anim", "birth");
    zkEntity* creature = gameLocal.SpawnObject(defName, &args);
    if (creature == nullptr) {
        return false;
    }
    zkEntity* foe = GetEnemy();
    // Both type tests protect the casts below: the enemy must be an actor and the creature an AI.
    if (foe != nullptr && foe->IsType(zkActor::Type) && creature->IsType(zkAI::Type)) {
        static_cast<zkAI*>(creature)->SetEnemy(static_cast<zkActor*>(foe));
    }
    PassTargetsOn(this, creature);
    // Posted rather than called, so the creature already has its enemy and targets when it is
    // activated.
    creature->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
    return true;
}

// ---------------------------------------------------------------------------
// Egg spawner

wqEggSpawner::~wqEggSpawner() = default;

void wqEggSpawner::Spawn() {
    GetPhysics()->SetContents(CONTENTS_SOLID);
    entityFlags.takedamage = true;
    idleAnim = animator.GetAnim("idle");
    launchAnim = animator.GetAnim("launch");
    painAnim = animator.GetAnim("pain");
    PostEventMS(&EV_WqPlayidle, 0);
}

void wqEggSpawner::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(idleAnim);
    savefile->WriteInt(launchAnim);
    savefile->WriteInt(painAnim);
}

void wqEggSpawner::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(idleAnim);
    savefile->ReadInt(launchAnim);
    savefile->ReadInt(painAnim);
}

void wqEggSpawner::Event_PlayIdle() {
    if (idleAnim == 0) {
        return;
    }
    animator.ClearAllAnims(gameLocal.time, IDLE_BLEND_MS);
    animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, IDLE_BLEND_MS);
}

// An anim number of 0 means the model lacks that anim, and the idle is then left running.
// Otherwise the idle is queued to return when the anim's length has passed.
void wqEggSpawner::PlayOnce(int anim) {
    if (anim == 0) {
        return;
    }
    animator.PlayAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, 0);
    PostEventMS(&EV_WqPlayidle, animator.AnimLength(anim));
}

// Answers damage with the pain anim alone and takes nothing from health, so hits do not wear the
// spawner down.
void wqEggSpawner::Damage(zkEntity* /*inflictor*/, zkEntity* /*attacker*/, const zkVec3& /*dir*/,
                          const char* /*damageDefName*/, float /*damageScale*/, int /*location*/) {
    PlayOnce(painAnim);
}

void wqEggSpawner::LaunchEgg(zkEntity* activator) {
    const zkMat3& axis = GetPhysics()->GetAxis();
    zkVec3 offset = vec3Zero;
    spawnArgs.GetVector("offset_spawn", "0 0 0", offset);
    const float power = spawnArgs.GetFloat("power", "0");
    PlayOnce(launchAnim);

    zkDict args;
    // The offset is measured along the spawner's own axes. With "10 0 5" and a yaw of 90 degrees,
    // forward is (0, 1, 0), so the egg appears 10 units along world y and 5 up.
    const zkVec3 origin = GetPhysics()->GetOrigin() + offset.x * axis[0] + offset.y * axis[1] + offset.z * axis[2];
    args.Set("origin", origin.ToString(2));
    zkEntity* egg = gameLocal.SpawnObjectOfKey(this, "def_egg", &args);
    if (egg != nullptr) {
        egg->GetPhysics()->SetLinearVelocity(axis[0] * power, 0);
        // Set after the spawn because wqEgg::Spawn clears the enemy. When something other than an
        // actor activates the spawner, the egg has no enemy.
        if (activator != nullptr && activator->IsType(zkActor::Type) && egg->IsType(wqEgg::Type)) {
            static_cast<wqEgg*>(egg)->SetEnemy(activator);
        }
        PassTargetsOn(this, egg);
    }
    StartSound("snd_spawn", SOUND_CHANNEL_ANY, 0, true, nullptr);
}
