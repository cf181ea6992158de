/*
 * Runs the creature as a chain of posted events. Activation posts one delayed erupt event; the
 * eruption then posts a damage pulse and a movable burst, which each repost themselves until they
 * are cancelled. UnErupt is the shared way out, reached when the vomit time ends, when the
 * creature is dormant at eruption time and when it dies mid-eruption. The awake and erupting flags
 * together with health decide whether an eruption may start, so a new path into or out of one has
 * to keep them in step. The damage volume and the effect are separate entities held by handle.
 */
#include "game/specific/scenery/Vomiter.h"

#include <vector>

#include "baselib/math/Random.h"
#include "game/entity/EntityFx.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// solid, water, body, corpse and shootable: what the damage volume hurts.
constexpr int DAMAGE_CONTENTS = CONTENTS_MASK_SHOT_BOXES;
// Both the size of the buffer a pulse allocates and the limit given to the touch query; the two
// must stay equal or the query could write past the buffer.
constexpr int MAX_DAMAGED = 4096;
constexpr int IDLE_BLEND_MS = 100;
constexpr int PAIN_BLEND_MS = 200;
// Added on top of the random delay, so a minDelay of 0 still leaves a short gap between waking and
// erupting.
constexpr float WAKE_DELAY_EXTRA_SEC = 0.1f;
constexpr int DAMAGE_LOCATION = 0;

}  // namespace

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqVomiter)
    ZK_EVENT(EV_Activate, wqVomiter::Event_Activate)
    ZK_EVENT(EV_WqErupt, wqVomiter::Event_Erupt)
    ZK_EVENT(EV_WqUnerupt, wqVomiter::UnErupt)
    ZK_EVENT(EV_WqPlayidle, wqVomiter::Event_PlayIdle)
    ZK_EVENT(EV_WqDamagepulse, wqVomiter::Event_DamagePulse)
    ZK_EVENT(EV_WqMovable, wqVomiter::Event_SpawnMovables)
    ZK_EVENT(EV_WqAssignFxErupt, wqVomiter::Event_AssignFxErupt)
ZK_END_CLASS

wqVomiter::~wqVomiter() {
    // The effect is spawned with remove-when-done off, so it would outlive its creature if it were
    // not taken away here. The handle reads as null when the effect is already gone.
    if (zkEntity* fx = GetEruptFx()) {
        fx->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqVomiter::Spawn() {
    damageTrigger = 0;
    minDelay = spawnArgs.GetFloat("minDelay", "3");
    maxDelay = spawnArgs.GetFloat("maxDelay", "7");
    secBetweenDamage = spawnArgs.GetFloat("secBetweenDamage", "0");
    secBetweenMovables = spawnArgs.GetFloat("secBetweenMovables", "0");
    minMovableVel = spawnArgs.GetFloat("minMovableVel", "0");
    maxMovableVel = spawnArgs.GetFloat("maxMovableVel", "0");
    movableRemoveTime = spawnArgs.GetFloat("movableRemoveTime", "0");
    numMovables = spawnArgs.GetInt("numMovables", "0");
    goAwayChance = spawnArgs.GetFloat("GoAwayChance", "0");
    idleAnim = animator.GetAnim("idle");
    painAnim = animator.GetAnim("pain");
    spewAnim = animator.GetAnim("spew");
    deathAnim = animator.GetAnim("death");
    erupting = false;
    idling = false;
    // Contents are set per clip model, so each one has to be visited for the whole creature to be
    // solid.
    for (int i = 0; i < GetPhysics()->GetNumClipModels(); i++) {
        GetPhysics()->SetContents(CONTENTS_SOLID, i);
    }
    SpawnDamageTrigger();
    SpawnEruptFx();
    // A creature without an idle anim gets neither the idle event nor the loop sound, and idling
    // stays false.
    if (idleAnim != 0 && !idling && health > 0) {
        PostEventMS(&EV_WqPlayidle, 0);
        StartSound("snd_idle", SOUND_CHANNEL_IDLE_LOOP, 0, false, nullptr);
        idling = true;
    }
    awake = false;
    entityFlags.takedamage = true;
}

void wqVomiter::SpawnDamageTrigger() {
    const char* defName = spawnArgs.GetString("def_trigger");
    if (defName[0] == '\0') {
        // Spawning an unnamed definition is a game error; without one the pulses simply hurt nobody.
        return;
    }
    zkDict args;
    wqUtils::CopyKeysByPrefix(spawnArgs, args, "triggerpass_");
    // Set after the copied triggerpass_ keys, so these values win if the copy brings in the same
    // key. Binding by name attaches the volume to this creature.
    args.Set("target", GetName());
    args.Set("bind", GetName());
    zkVec3 offset;
    spawnArgs.GetVector("offset_trigger", "0 0 0", offset);
    // The offset is added along the world axes, not turned by the creature's axis, so a creature
    // placed with another rotation needs its own offset_trigger.
    args.Set("origin", (GetPhysics()->GetOrigin() + offset).ToString(2));
    args.Set("rotation", GetPhysics()->GetAxis().ToString(2));
    damageTrigger = gameLocal.HandleOf(gameLocal.SpawnObject(defName, &args));
}

// Prepares one effect for the whole life of the creature: not started, kept when done and waiting
// for a trigger. The spawned entity comes back through EV_WqAssignFxErupt, and until that event
// has run GetEruptFx returns null, which its callers check for.
void wqVomiter::SpawnEruptFx() {
    wqFxInfo info;
    info.SetNormal(GetPhysics()->GetAxis()[2]);
    info.SetStart(false);
    info.SetRemoveWhenDone(false);
    info.SetTriggered(true);
    SpawnFxAndNotify(spawnArgs.GetString("fx_vomit"), GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info,
                     &EV_WqAssignFxErupt, false);
}

// Restore reads these values in exactly this order and with the same types, so a new field has to
// be added at the same place in both. The effect is written as an object, while the damage volume
// is written as its plain handle.
void wqVomiter::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(erupting);
    savefile->WriteBool(idling);
    savefile->WriteBool(awake);
    savefile->WriteFloat(minDelay);
    savefile->WriteFloat(maxDelay);
    savefile->WriteFloat(secBetweenDamage);
    savefile->WriteFloat(secBetweenMovables);
    savefile->WriteInt(idleAnim);
    savefile->WriteInt(painAnim);
    savefile->WriteInt(spewAnim);
    savefile->WriteInt(deathAnim);
    savefile->WriteFloat(minMovableVel);
    savefile->WriteFloat(maxMovableVel);
    savefile->WriteFloat(movableRemoveTime);
    savefile->WriteInt(numMovables);
    savefile->WriteFloat(goAwayChance);
    savefile->WriteObject(GetEruptFx());
    savefile->WriteInt(damageTrigger);
}

void wqVomiter::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(erupting);
    savefile->ReadBool(idling);
    savefile->ReadBool(awake);
    savefile->ReadFloat(minDelay);
    savefile->ReadFloat(maxDelay);
    savefile->ReadFloat(secBetweenDamage);
    savefile->ReadFloat(secBetweenMovables);
    savefile->ReadInt(idleAnim);
    savefile->ReadInt(painAnim);
    savefile->ReadInt(spewAnim);
    savefile->ReadInt(deathAnim);
    savefile->ReadFloat(minMovableVel);
    savefile->ReadFloat(maxMovableVel);
    savefile->ReadFloat(movableRemoveTime);
    savefile->ReadInt(numMovables);
    savefile->ReadFloat(goAwayChance);
    zkEntity* fx = nullptr;
    savefile->ReadObject(fx);
    // The object read back is turned into a handle again, since the member never holds a pointer.
    eruptFx = gameLocal.HandleOf(fx);
    savefile->ReadInt(damageTrigger);
}

zkEntity* wqVomiter::GetEruptFx() const { return gameLocal.EntityForHandle(eruptFx); }

zkEntity* wqVomiter::GetDamageTrigger() const { return gameLocal.EntityForHandle(damageTrigger); }

void wqVomiter::Event_AssignFxErupt(zkEntity* fx) { eruptFx = gameLocal.HandleOf(fx); }

void wqVomiter::Event_PlayIdle() { animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, IDLE_BLEND_MS); }

void wqVomiter::Event_Activate(zkEntity* activator) {
    (void)activator;
    // awake stays set from waking until UnErupt, so repeated activations neither queue a second
    // eruption nor restart the delay.
    if (awake || erupting || health < 1) {
        return;
    }
    StartSound("snd_wakeup", SOUND_CHANNEL_ANY, 0, false, nullptr);
    awake = true;
    // With the defaults of 3 and 7 seconds and a random fraction of 0.5 the eruption comes after 3
    // + 0.1 + 0.5 * 4 = 5.1 seconds. The final 1 only fills the event's unused argument.
    PostEventSec(&EV_WqErupt, minDelay + WAKE_DELAY_EXTRA_SEC + gameLocal.RandomFraction() * (maxDelay - minDelay), 1);
}

void wqVomiter::Event_Erupt(int unused) {
    (void)unused;
    // A dormant creature drops the eruption instead of postponing it. UnErupt clears awake,
    // without which no later activation would get through.
    if (entityFlags.isDormant) {
        UnErupt();
        return;
    }
    if (erupting || health < 1) {
        return;
    }
    erupting = true;
    StartSound("snd_erupt", SOUND_CHANNEL_ANY, 0, false, nullptr);
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.PlayAnim(ANIMCHANNEL_ALL, spewAnim, gameLocal.time, 0);
    // The return to idle follows the length of the spew anim, while the end of the eruption
    // follows vomitTime. The two are independent, so the creature may idle while it still does
    // damage.
    PostEventMS(&EV_WqPlayidle, animator.AnimLength(spewAnim));
    PostEventMS(&EV_WqMovable, 0);
    PostEventMS(&EV_WqDamagepulse, 0);
    if (zkEntity* fx = GetEruptFx()) {
        fx->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
    }
    PostEventSec(&EV_WqUnerupt, spawnArgs.GetFloat("vomitTime", "0"));
}

// Works as an event handler and as a direct call, and may run when nothing is erupting. The pulse
// and burst events repost themselves, so cancelling them here is what ends them. The effect is
// told to stop but its handle is kept for the next eruption.
void wqVomiter::UnErupt() {
    CancelEvents(&EV_WqErupt);
    CancelEvents(&EV_WqDamagepulse);
    CancelEvents(&EV_WqMovable);
    if (erupting) {
        erupting = false;
        if (zkEntity* fx = GetEruptFx()) {
            fx->PostEventMS(&EV_FxKill, 0);
        }
    }
    // Outside the erupting check on purpose of the dormant path, which gets here with awake set
    // and erupting still false.
    awake = false;
}

void wqVomiter::Event_DamagePulse() {
    zkEntity* volume = GetDamageTrigger();
    if (volume != nullptr && volume->GetPhysics()->GetClipModel() != nullptr) {
        // On the heap, because thousands of pointers are a lot to put on the stack for each pulse.
        std::vector<zkEntity*> touching(MAX_DAMAGED);
        const int count = wqUtils::EntitiesTouchingClipmodel(volume->GetPhysics()->GetClipModel(), touching.data(),
                                                             MAX_DAMAGED, DAMAGE_CONTENTS);
        const char* damageDef = spawnArgs.GetString("def_damage");
        for (int i = 0; i < count; i++) {
            // The creature is solid and takes damage itself, so without this check it would be
            // hurt by its own pulse whenever its body reaches into the volume.
            if (touching[i] != this) {
                touching[i]->Damage(this, this, GetPhysics()->GetAxis()[2], damageDef, 1.0f, DAMAGE_LOCATION);
            }
        }
    }
    // Reposted even when there is no volume or nobody was touched; the pulse checks no flag and
    // runs until its event is cancelled.
    PostEventMS(&EV_WqDamagepulse, RepeatDelayMs(secBetweenDamage));
}

void wqVomiter::BurstArgs(zkDict& args) {
    args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
    // Rolled once per burst, so all movables of a burst share the same fate. With a chance of 0.25
    // a roll of 0.1 makes them go away on collision, and a roll of 0.6 gives them
    // movableRemoveTime instead.
    if (goAwayChance > gameLocal.RandomFraction()) {
        args.Set("removeOnCollision", "1");
    } else {
        args.Set("removeTime", FormatTemp("%f", movableRemoveTime));
    }
}

void wqVomiter::ThrowMovable(const char* defName, const zkDict& burstArgs) {
    const zkVec3& up = GetPhysics()->GetAxis()[2];
    // Drawn in separate statements because C++ leaves the evaluation order of arguments open, and
    // a different order would give other directions from the same random seed.
    const float r1 = gameLocal.RandomFraction();
    const float r2 = gameLocal.RandomFraction();
    const float r3 = gameLocal.RandomFraction();
    // Spreads the throw around the creature's up axis by up to 1 on world x and y and lifts it by
    // 0 to 3 on world z. For an up axis of (1, 0, 0) and draws of 0.5, 0.5 and 1 the sum is (1, 0,
    // 3), a steep throw away from the wall.
    zkVec3 direction(up.x + 2.0f * (r1 - 0.5f), up.y + 2.0f * (r2 - 0.5f), up.z + 3.0f * r3);
    direction.Normalize();
    const float speed = minMovableVel + gameLocal.RandomFraction() * (maxMovableVel - minMovableVel);
    // Each spawn gets its own copy, as SpawnObject takes a dictionary it may change and the
    // burst's one is shared.
    zkDict args = burstArgs;
    zkEntity* movable = gameLocal.SpawnObject(defName, &args);
    if (movable != nullptr) {
        movable->GetPhysics()->SetLinearVelocity(direction * speed, 0);
        movable->entityFlags.takedamage = false;
    }
}

void wqVomiter::Event_SpawnMovables() {
    zkRandom random(static_cast<int>(gameLocal.random));
    const zkStr defName = spawnArgs.CollectPrefixedValues("def_movable", random, "");
    // The advanced seed is stored back; otherwise this pick would leave the game's random sequence
    // where it was and the next draws would start from the same seed.
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    if (defName.Length() > 0) {
        zkDict burstArgs;
        BurstArgs(burstArgs);
        for (int i = 0; i < numMovables; i++) {
            ThrowMovable(defName.c_str(), burstArgs);
        }
    }
    PostEventMS(&EV_WqMovable, RepeatDelayMs(secBetweenMovables));
}

bool wqVomiter::Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
    if (painAnim != 0) {
        StartSound("snd_pain", SOUND_CHANNEL_ANY, 0, false, nullptr);
        // Pain replaces the running anim, the spew included, but leaves the eruption's events
        // alone, so pulses and bursts go on.
        animator.ClearAllAnims(gameLocal.time, PAIN_BLEND_MS);
        animator.PlayAnim(ANIMCHANNEL_ALL, painAnim, gameLocal.time, PAIN_BLEND_MS);
        PostEventMS(&EV_WqPlayidle, animator.AnimLength(painAnim));
    }
    return false;
}

void wqVomiter::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)dir;
    (void)location;
    // The damage is added back to see the health before this hit. At health -10 after 50 damage it
    // was 40, so this hit killed; at -60 after 50 it was -10, so the creature was dead already and
    // its targets must not fire again.
    if (health + damage <= 0) {
        return;
    }
    // The health floor can hide an earlier death from the check above; the dead take no more hits.
    entityFlags.takedamage = false;
    // Needed for a creature killed while awake but not yet erupting, since UnErupt is called below
    // only during an eruption.
    CancelEvents(&EV_WqErupt);
    CancelEvents(&EV_WqDamagepulse);
    if (erupting) {
        UnErupt();
    }
    StartSound("snd_die", SOUND_CHANNEL_ANY, 0, false, nullptr);
    const zkMat3& axis = GetPhysics()->GetAxis();
    wqFxInfo info;
    info.SetNormal(axis[2]);
    info.SetRemoveWhenDone(true);
    SpawnFxPrefix("fx_death", GetPhysics()->GetOrigin(), zkMat3(-axis[0], -axis[1], -axis[2]), &info, nullptr,
                  false);
    ActivateTargets(attacker);
    // An idle event left over from a pain or spew anim would otherwise replace the death anim
    // started below.
    CancelEvents(&EV_WqPlayidle);
    StopSound(SOUND_CHANNEL_IDLE_LOOP, false);
    idling = false;
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.PlayAnim(ANIMCHANNEL_ALL, deathAnim, gameLocal.time, 0);
}
