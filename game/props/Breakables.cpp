/*
 * Runs four map entities that are set up by spawn keys and driven by the activate event. The
 * activator and the phantom thrower use THINK_GENERAL as their on switch: activation toggles it,
 * and Think does their work while it is set. The damageable ends in BecomeBroken from both death
 * and activation, with a wait time guarding that path, and one that hides comes back through a
 * delayed event. The thrower plans its throw times when activated, then waits, shakes or throws
 * object by object. Deadlines are kept as absolute game time in milliseconds, while the spawn keys
 * behind them are in seconds.
 */
#include "game/props/Breakables.h"

#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/props/Moveable.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/actors/Actor.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"
#include "game/ai/AI.h"

const zkEventDef EV_RestoreDamagable("<RestoreDamagable>");

ZK_CLASS_DECLARATION(zkEntity, zkActivator)
    ZK_EVENT(EV_Activate, zkActivator::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkDamagable)
    ZK_EVENT(EV_Activate, zkDamagable::Event_Activate)
    ZK_EVENT(EV_RestoreDamagable, zkDamagable::Event_RestoreDamagable)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkExplodable)
    ZK_EVENT(EV_Activate, zkExplodable::Event_Explode)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkPhantomObjects)
    ZK_EVENT(EV_Activate, zkPhantomObjects::Event_Activate)
ZK_END_CLASS

namespace {

constexpr int CONTENTS_NONE = 0;
constexpr int BUILD_WITHOUT_TARGET_POSITIONS = 1262;
constexpr float ACTIVATOR_HALF_SIZE = 4.0f;
constexpr int TRAJECTORY_DRAW_MS = 1;

// Minus the game time in seconds, for shader parm 4: at 2500 ms it is -2.5. A material that adds
// it to a clock running with the game time counts from zero at this moment.
float TimeOffset() { return -(static_cast<float>(gameLocal.time) / 1000.0f); }

}  // namespace

// ---- activator ----

void zkActivator::Spawn() {
    stay_on = spawnArgs.GetInt("stay_on") != 0;
    const bool startOff = spawnArgs.GetInt("start_off") != 0;
    const zkVec3 half(ACTIVATOR_HALF_SIZE, ACTIVATOR_HALF_SIZE, ACTIVATOR_HALF_SIZE);
    GetPhysics()->SetClipBox(zkBounds(-half, half), 1.0f);
    GetPhysics()->SetContents(CONTENTS_NONE);
    if (!startOff) {
        BecomeActive(THINK_GENERAL);
    }
}

void zkActivator::Save(zkSaveGame* savefile) const { savefile->WriteBool(stay_on); }

void zkActivator::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(stay_on);
    if (stay_on) {
        BecomeActive(THINK_GENERAL);
    }
}

// One pass in which TouchTriggers reports a hit switches the box off, unless stay_on is set. The
// flag is tested first, so no triggers are touched while the box is off.
void zkActivator::Think() {
    RunPhysics();
    if ((thinkFlags & THINK_GENERAL) != 0 && TouchTriggers() && !stay_on) {
        BecomeInactive(THINK_GENERAL);
    }
    PresentRenderEntity();
}

void zkActivator::Event_Activate(zkEntity*) {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        BecomeInactive(THINK_GENERAL);
    } else {
        BecomeActive(THINK_GENERAL);
    }
}

// ---- damageable ----

void zkDamagable::Spawn() {
    health = spawnArgs.GetInt("health", "5");
    count = spawnArgs.GetInt("count", "1");
    nextTriggerTime = 0;
    const char* broken = spawnArgs.GetString("broken", "");
    if (broken[0] != '\0' && CheckRenderModel(broken) == nullptr) {
        gameLocal.Error("zkDamagable '%s' at (%s): cannot load broken model '%s'", GetName(),
                        GetPhysics()->GetOrigin().ToString(0), broken);
    }
    entityFlags.takedamage = true;
    GetPhysics()->SetContents(CONTENTS_SOLID);
}

void zkDamagable::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(count);
    savefile->WriteInt(nextTriggerTime);
}

void zkDamagable::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(count);
    savefile->ReadInt(nextTriggerTime);
}

// Within the wait time it cannot break again, so the damage is given back: if a hit of 20 took
// health from 5 to -15, it returns to 5.
void zkDamagable::Killed(zkEntity*, zkEntity* attacker, int damage, const zkVec3&, int) {
    if (gameLocal.time < nextTriggerTime) {
        health += damage;
        return;
    }
    BecomeBroken(attacker);
}

void zkDamagable::Event_Activate(zkEntity* activator) { BecomeBroken(activator); }

// Gives the value for shader parm 7. Cycling adds one to the current parm and wraps to 0 once past
// numstates: with numstates 2 it runs 0, 1, 2, 0. Without cycling a non-zero forcestate wins, and
// failing that a random state from 1 to numstates.
float zkDamagable::NextState() const {
    const int numStates = spawnArgs.GetInt("numstates", "1");
    if (spawnArgs.GetInt("cycle", "0") != 0) {
        const float next = renderEntity.materialParms[7] + 1.0f;
        return next > static_cast<float>(numStates) ? 0.0f : next;
    }
    const float forced = spawnArgs.GetFloat("forcestate", "0");
    if (forced != 0.0f) {
        return forced;
    }
    return numStates > 0 ? static_cast<float>(gameLocal.RandomInt() % numStates + 1) : 1.0f;
}

void zkDamagable::BecomeBroken(zkEntity* activator) {
    if (gameLocal.time < nextTriggerTime) {
        return;
    }
    nextTriggerTime = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("wait", "0.1"));
    // A count of 3 allows three breaks: the first two refill the health, the third turns damage
    // off. A count that spawns at zero or below is not counted down, so damage stays on.
    if (count > 0) {
        count--;
        if (count == 0) {
            entityFlags.takedamage = false;
        } else {
            health = spawnArgs.GetInt("health", "5");
        }
    }
    const char* broken = spawnArgs.GetString("broken", "");
    if (broken[0] != '\0') {
        SetModel(broken);
    }
    SetShaderParm(4, TimeOffset());
    SetShaderParm(7, NextState());
    SetShaderParm(4, TimeOffset());
    ActivateTargets(activator);
    if (spawnArgs.GetInt("nonSolidWhenBroken") != 0) {
        GetPhysics()->SetContents(CONTENTS_NONE);
    }
    if (spawnArgs.GetInt("hideWhenBroken") != 0) {
        Hide();
        // The delay equals the wait set above, so the entity reappears at the moment it can break
        // again.
        PostEventMS(&EV_RestoreDamagable, nextTriggerTime - gameLocal.time);
        BecomeActive(THINK_GENERAL);
    }
}

// Leaves count and takedamage alone, so after the last counted break the entity comes back solid
// but takes no damage.
void zkDamagable::Event_RestoreDamagable() {
    health = spawnArgs.GetInt("health", "5");
    GetPhysics()->SetContents(CONTENTS_SOLID);
    Show();
}

// ---- explodable ----

void zkExplodable::Spawn() { Hide(); }

// Hidden since Spawn, the entity is shown for REMOVE_DELAY_MS and then removed by the posted
// event. Without a def_damage key it hurts nothing.
void zkExplodable::Event_Explode(zkEntity* activator) {
    if (spawnArgs.FindKey("def_damage") != nullptr) {
        gameLocal.RadiusDamage(GetPhysics()->GetOrigin(), activator, activator, this, this,
                               spawnArgs.GetString("def_damage", ""), 1.0f);
    }
    StartSound("snd_explode", SOUND_CHANNEL_ANY, 0, false, nullptr);
    for (int parm = 0; parm < 4; parm++) {
        SetShaderParm(parm, 1.0f);
    }
    SetShaderParm(5, 0.0f);
    SetShaderParm(4, TimeOffset());
    Show();
    PostEventMS(&EV_ImmediateRemove, REMOVE_DELAY_MS);
    ActivateTargets(activator);
}

// ---- phantom objects ----

zkPhantomObjects::zkPhantomObjects() { entityFlags.neverDormant = false; }

void zkPhantomObjects::Spawn() {
    throw_time = spawnArgs.GetFloat("time", "5");
    speed = spawnArgs.GetFloat("speed", "1200");
    shake_time = spawnArgs.GetFloat("shake_time", "1");
    // The time key covers shaking and throwing together: the defaults 5 and 1 leave 4 seconds to
    // spread the throws over. A shake longer than the time leaves 0, which makes all objects due
    // together once the shake is over.
    throw_time = std::max(throw_time - shake_time, 0.0f);
    min_wait = SecondsToMs(spawnArgs.GetFloat("min_wait", "1"));
    max_wait = SecondsToMs(spawnArgs.GetFloat("max_wait", "3"));
    shake_ang = zkVec3(65.0f, 65.0f, 65.0f);
    spawnArgs.GetVector("shake_ang", "65 65 65", shake_ang);
    Hide();
    GetPhysics()->SetContents(CONTENTS_NONE);
}

// A second activation while it runs stops it. To start, it needs a target object and an actor to
// aim at: the activator if it is one, else the local player.
void zkPhantomObjects::Event_Activate(zkEntity* activator) {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        BecomeInactive(THINK_GENERAL);
        return;
    }
    RemoveNullTargets();
    if (targets.Num() == 0) {
        return;
    }
    zkActor* actor = activator != nullptr && activator->IsType(zkActor::Type)
                         ? static_cast<zkActor*>(activator)
                         : static_cast<zkActor*>(gameLocal.GetLocalPlayer());
    if (actor == nullptr) {
        return;
    }
    target = gameLocal.HandleOf(actor);
    // Without an end time each object is thrown once; with one they are re-thrown until it passes.
    // (An absent key taken as an end time of now would stop the throwing after the first frame,
    // so only an object due in that frame would ever fly: with any shake time, none would.)
    const int endMs = SecondsToMs(spawnArgs.GetFloat("end_time", "0"));
    end_time = endMs > 0 ? gameLocal.time + endMs : 0;

    const int n = targets.Num();
    const zkVec3 eye = actor->GetEyePosition();
    throwTimes.Clear();
    targetPositions.Clear();
    float sum = 0.0f;
    // First pass, unscaled: a gap is a random factor times a share that shrinks with i, plus 0.1,
    // so throws tend to come faster towards the end. The 0.1 also keeps sum above zero for the
    // division below. With two objects and random fractions of 0.5 the times are 0 and 850 ms, and
    // the sum is 1.325.
    for (int i = 0; i < n; i++) {
        throwTimes.Append(SecondsToMs(sum));
        targetPositions.Append(eye);
        const float left = 1.0f - static_cast<float>(i) / static_cast<float>(n);
        sum += (gameLocal.RandomFraction() + 1.0f) * 0.5f * left + 0.1f;
    }
    // Stretches the plan to throw_time: 4 seconds over a sum of 1.325 is about 3.02, so the second
    // object flies about 2.57 seconds after the first. The shake time is added in front, so the
    // first object gets its full shake too.
    const float scale = throw_time / sum;
    for (int i = 0; i < n; i++) {
        throwTimes[i] = SecondsToMs(shake_time) + gameLocal.time + PeriodMs(static_cast<float>(throwTimes[i]) * scale);
    }
    BecomeActive(THINK_GENERAL);
}

// An end_time of 0 means no end; without that test, a game time above 0 would stop the thrower at
// once.
bool zkPhantomObjects::ShouldStop(const zkActor* actor) const {
    return actor->health <= 0 || (end_time != 0 && gameLocal.time > end_time) || gameLocal.cinematicActive;
}

// Throw times are absolute and run on while the entity is dormant, so an object that came due
// meanwhile is thrown in the next full pass.
void zkPhantomObjects::Think() {
    if (CheckDormant()) {
        return;
    }
    if ((thinkFlags & THINK_GENERAL) == 0) {
        BecomeInactive(thinkFlags & ~THINK_GENERAL);
        return;
    }
    zkEntity* targetEntity = gameLocal.EntityForHandle(target);
    if (targetEntity == nullptr || !targetEntity->IsType(zkActor::Type)) {
        BecomeInactive(THINK_GENERAL);
        return;
    }
    const auto* actor = static_cast<const zkActor*>(targetEntity);
    // Clears the flag but lets this pass finish, so an object already due is still thrown.
    if (ShouldStop(actor)) {
        BecomeInactive(THINK_GENERAL);
    }
    const zkVec3 eye = actor->GetEyePosition();
    int live = 0;
    // Entry i of both lists belongs to targets[i]. Hidden objects and those with throw time 0, the
    // mark of a finished throw, do not count as live; with none live the thrower turns itself off.
    for (int i = 0; i < targets.Num() && i < throwTimes.Num(); i++) {
        zkEntity* object = gameLocal.EntityForHandle(targets[i]);
        if (object != nullptr && !object->IsHidden() && throwTimes[i] != 0 && UpdateObject(i, object, actor, eye)) {
            live++;
        }
    }
    if (live == 0) {
        BecomeInactive(THINK_GENERAL);
    }
}

// Handles one object by the seconds left to its throw. With a shake time of 1 it is left alone at
// 1.5, shaken at 0.5 and thrown at -0.01.
bool zkPhantomObjects::UpdateObject(int index, zkEntity* object, const zkActor* actor, const zkVec3& eye) {
    const float secondsLeft = static_cast<float>(throwTimes[index] - gameLocal.time) / 1000.0f;
    if (secondsLeft > shake_time) {
        return true;
    }
    traceResult_t trace;
    gameLocal.clip.Translation(trace, object->GetPhysics()->GetOrigin(), eye, nullptr, mat3Identity, CONTENTS_OPAQUE,
                               object);
    // The aim point follows the eye while nothing opaque stands between. Otherwise the old point
    // stays, so an actor behind cover is thrown at where it was last in view.
    if (trace.fraction >= 1.0f || gameLocal.GetTraceEntity(trace) == actor) {
        targetPositions[index] = eye;
    }
    if (secondsLeft < 0.0f) {
        ThrowObject(index, object, actor);
    } else {
        ShakeObject(object, secondsLeft);
    }
    return true;
}

void zkPhantomObjects::ThrowObject(int index, zkEntity* object, const zkActor* actor) {
    zkPhysics* physics = object->GetPhysics();
    zkVec3 dir;
    zkAI::SolveProjectileAim(physics->GetOrigin(), targetPositions[index], speed, physics->GetGravity(),
                             physics->GetClipModel(), physics->GetClipMask(), MAX_THROW_HEIGHT, object, actor,
                             ai_debugTrajectory.GetBool() ? TRAJECTORY_DRAW_MS : 0, dir);
    physics->SetLinearVelocity(dir * speed);
    // Without an end time, 0 marks the object as done. With one it gets a new throw: waits of 1000
    // and 3000 ms give a delay from 1000 to 2999 ms. Equal waits skip the modulo, which would
    // divide by zero.
    if (end_time == 0) {
        throwTimes[index] = 0;
    } else {
        const int spread = max_wait - min_wait;
        throwTimes[index] = gameLocal.time + min_wait + (spread != 0 ? gameLocal.RandomInt() % spread : 0);
    }
    if (object->IsType(zkMoveable::Type)) {
        static_cast<zkMoveable*>(object)->EnableDamage(true, THROWN_DAMAGE_SECONDS);
    }
}

// Sets a new random spin on each call, growing towards the throw: with shake_time 1, 0.75 seconds
// left gives a factor of 0.25, and 0.25 left gives 0.75.
void zkPhantomObjects::ShakeObject(zkEntity* object, float secondsLeft) {
    // With no shaking time there is no shaking to fade.
    const float factor = shake_time > 0.0f ? 1.0f - secondsLeft / shake_time : 0.0f;
    const float roll = gameLocal.RandomCentred();
    const float yaw = gameLocal.RandomCentred();
    const float pitch = gameLocal.RandomCentred();
    const zkVec3 spin(pitch * shake_ang.x, yaw * shake_ang.y, roll * shake_ang.z);
    object->GetPhysics()->SetAngularVelocity(spin * factor);
}

// One count serves both lists, because they are filled together and must stay equally long.
void zkPhantomObjects::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(end_time);
    savefile->WriteFloat(throw_time);
    savefile->WriteFloat(shake_time);
    savefile->WriteVec3(shake_ang);
    savefile->WriteFloat(speed);
    savefile->WriteInt(min_wait);
    savefile->WriteInt(max_wait);
    savefile->WriteInt(target);
    savefile->WriteInt(throwTimes.Num());
    for (int i = 0; i < throwTimes.Num(); i++) {
        savefile->WriteInt(throwTimes[i]);
    }
    for (int i = 0; i < targetPositions.Num(); i++) {
        savefile->WriteVec3(targetPositions[i]);
    }
}

void zkPhantomObjects::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(end_time);
    savefile->ReadFloat(throw_time);
    savefile->ReadFloat(shake_time);
    savefile->ReadVec3(shake_ang);
    savefile->ReadFloat(speed);
    savefile->ReadInt(min_wait);
    savefile->ReadInt(max_wait);
    savefile->ReadInt(target);
    int num = 0;
    savefile->ReadInt(num);
    // One throw time per target entity: more than the entity slots is no save this game wrote.
    if (num < 0 || num > MAX_GENTITIES) {
        savefile->Error("phantom objects '%s' have %d throw times", GetName(), num);
    }
    throwTimes.Clear();
    targetPositions.Clear();
    throwTimes.SetGranularity(1);
    targetPositions.SetGranularity(1);
    for (int i = 0; i < num; i++) {
        int throwTime = 0;
        savefile->ReadInt(throwTime);
        throwTimes.Append(throwTime);
    }
    // Positions missing from such a save start at zero; UpdateObject replaces them once the object
    // has a clear line to the eye.
    const bool withPositions = savefile->GetBuildNumber() != BUILD_WITHOUT_TARGET_POSITIONS;
    for (int i = 0; i < num; i++) {
        zkVec3 position = vec3Zero;
        if (withPositions) {
            savefile->ReadVec3(position);
        }
        targetPositions.Append(position);
    }
}
