/*
 * Runs animated props that react to touch, triggers and damage, timing their changes with posted
 * events. A sphere part idles and breaks off for a pulse, trigger or pain anim, then returns to
 * idle through an event posted for that anim's length. Cilia build on it with a retracted flag
 * that gates touch, damage and stinging; pulling in also posts an event that makes neighbours do
 * the same, so the reaction spreads. A generic part instead serves an owner held by handle, to
 * which it can pass its damage and under which it reports its combat model.
 */
#include "game/specific/anim/AnimatedParts.h"

#include <vector>

#include "baselib/message/BitMsgDelta.h"
#include "game/actors/AFEntity.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// solid, water, body, corpse, rendermodel, shootable: what a cilium's sting reaches.
constexpr int STING_CONTENTS =
    CONTENTS_SOLID | CONTENTS_WATER | CONTENTS_BODY | CONTENTS_CORPSE | CONTENTS_RENDERMODEL | CONTENTS_SHOOTABLE;
// With all bits set, -1 matches every kind of contents.
constexpr int ALL_CONTENTS = -1;
constexpr int IDLE_BLEND_MS = 100;
constexpr int ONE_SHOT_BLEND_MS = 500;
constexpr int CILIA_IDLE_BLEND_MS = 200;
constexpr int STICKOUT_IDLE_DELAY_MS = 100;
constexpr float STICKOUT_DELAY_SEC = 5.0f;
constexpr float NEARBY_DELAY_SEC = 0.2f;
constexpr float NEARBY_DELAY_RANDOM_SEC = 0.1f;
constexpr float STING_FX_FORWARD = 16.0f;

// A boolean spawn argument, the default text when the key is missing.
bool SpawnFlagOf(const zkDict& args, const char* key, const char* defaultText) {
    bool value = false;
    args.GetBool(key, defaultText, value);
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sphere part

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqSpherePart)
    ZK_EVENT(EV_WqPulse, wqSpherePart::Event_Pulse)
    ZK_EVENT(EV_Activate, wqSpherePart::Event_Activate)
    ZK_EVENT(EV_WqPlayidle, wqSpherePart::Event_PlayIdle)
ZK_END_CLASS

void wqSpherePart::Spawn() {
    GetPhysics()->SetContents(CONTENTS_BODY);
    entityFlags.takedamage = true;
    // A pulse time of 0 never pulses; any other is a period, and the spread only lengthens it.
    pulseTime = spawnArgs.GetFloat("pulsetime", "10");
    if (pulseTime != 0.0f) {
        pulseTime = SpawnPeriod("pulsetime", "10");
    }
    pulseRandom = SpawnFloatAtLeast("pulserandom", "5", 0.0f);
    // GetAnim gives 0 for an anim the model lacks; the handlers below test for that, so each of
    // these anims is optional.
    idleAnim = animator.GetAnim("idle");
    painAnim = animator.GetAnim("pain");
    pulseAnim = animator.GetAnim("pulse");
    triggerAnim = animator.GetAnim("trigger");
    BecomeActive(THINK_GENERAL);
    if (idleAnim != 0) {
        animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, IDLE_BLEND_MS);
    }
    StartSound("snd_idle", SOUND_CHANNEL_ANY, 0, false, nullptr);
    if (pulseAnim != 0 && pulseTime != 0.0f) {
        PostNextPulse();
    }
}

// Restore must read these values in the same order.
void wqSpherePart::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(pulseTime);
    savefile->WriteFloat(pulseRandom);
    savefile->WriteInt(idleAnim);
    savefile->WriteInt(painAnim);
    savefile->WriteInt(pulseAnim);
    savefile->WriteInt(triggerAnim);
}

void wqSpherePart::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(pulseTime);
    savefile->ReadFloat(pulseRandom);
    savefile->ReadInt(idleAnim);
    savefile->ReadInt(painAnim);
    savefile->ReadInt(pulseAnim);
    savefile->ReadInt(triggerAnim);
}

// The wait is the period plus a random share of the spread: with 10 and 5, a draw of 0.4 gives 12
// seconds, and the result stays below 15.
void wqSpherePart::PostNextPulse() { PostEventSec(&EV_WqPulse, pulseTime + gameLocal.RandomFraction() * pulseRandom); }

// The return to idle is timed from the start of the anim by its full length; the blend adds
// nothing to it. Callers make sure the anim is not 0.
void wqSpherePart::PlayOneShot(int anim, int blendMs) {
    animator.ClearAllAnims(gameLocal.time, blendMs);
    animator.PlayAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, blendMs);
    PostEventMS(&EV_WqPlayidle, animator.AnimLength(anim));
}

void wqSpherePart::Event_Pulse() {
    // Checked again since the event can arrive without Spawn having posted it; with a period of 0
    // the reposting below would leave just the random spread between pulses.
    if (pulseAnim == 0 || pulseTime == 0.0f) {
        return;
    }
    StartSound("snd_pulse", SOUND_CHANNEL_ANY, 0, false, nullptr);
    PlayOneShot(pulseAnim, ONE_SHOT_BLEND_MS);
    // Posted as the pulse starts, so the period runs from start to start and includes the pulse
    // anim itself.
    PostNextPulse();
}

void wqSpherePart::Event_Activate(zkEntity* activator) {
    (void)activator;
    if (triggerAnim != 0) {
        PlayOneShot(triggerAnim, ONE_SHOT_BLEND_MS);
    }
}

void wqSpherePart::Event_PlayIdle() {
    // Each one-shot queues its own return to idle; the first to arrive drops those still waiting,
    // so the idle cycle is not restarted by them.
    CancelEvents(&EV_WqPlayidle);
    // Clearing comes before the test, so a part without an idle anim still stops its one-shot.
    animator.ClearAllAnims(gameLocal.time, IDLE_BLEND_MS);
    if (idleAnim != 0) {
        animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, IDLE_BLEND_MS);
    }
}

// Any hurt does the same, whoever gave it and however much.
void wqSpherePart::Damage(zkEntity*, zkEntity*, const zkVec3&, const char*, float, int) {
    // Hits during the pain anim are ignored, so rapid damage neither restarts it nor piles up
    // sounds. The base class's Damage is not called, so a hit costs no health here.
    if (painAnim == 0 || animator.IsAnimPlaying(animator.GetAnimPtr(painAnim))) {
        return;
    }
    StartSound("snd_pain", SOUND_CHANNEL_ANY, 0, false, nullptr);
    animator.ClearAllAnims(gameLocal.time, IDLE_BLEND_MS);
    animator.PlayAnim(ANIMCHANNEL_ALL, painAnim, gameLocal.time, IDLE_BLEND_MS);
    const zkAnimBlend* current = animator.CurrentAnim(ANIMCHANNEL_ALL);
    // The length is that of the anim the channel reports as current, with painAnim as the fallback
    // when it reports none.
    PostEventMS(&EV_WqPlayidle, animator.AnimLength(current != nullptr ? current->AnimNum() : painAnim));
}

// ---------------------------------------------------------------------------
// Cilia

ZK_CLASS_DECLARATION(wqSpherePart, wqSphereCilia)
    ZK_EVENT(EV_Activate, wqSphereCilia::PullIn)
    ZK_EVENT(EV_Touch, wqSphereCilia::Event_Touch)
    ZK_EVENT(EV_WqTriggernearby, wqSphereCilia::Event_TriggerNearby)
    ZK_EVENT(EV_WqStickout, wqSphereCilia::Event_Stickout)
    ZK_EVENT(EV_WqIdle, wqSphereCilia::Event_Idle)
ZK_END_CLASS

void wqSphereCilia::Spawn() {
    entityFlags.takedamage = true;
    entityFlags.allowSpiritWalkTouch = true;
    retracted = false;
    GetPhysics()->SetContents(OUT_CONTENTS);
    idleAnim = animator.GetAnim("idle");
    pullinAnim = animator.GetAnim("pullin");
    stickoutAnim = animator.GetAnim("stickout");
    nearbySize = spawnArgs.GetFloat("nearbySize", "128");
    idleDelay = spawnArgs.GetFloat("idleDelay", "-1");
    // A negative delay, the default, asks for a random one below a second; an explicit 0 is kept.
    // The chosen value also lengthens the wait before sticking out again.
    if (idleDelay < 0.0f) {
        idleDelay = gameLocal.RandomFraction();
    }
    animator.ClearAllAnims(gameLocal.time, 0);
    if (idleAnim != 0) {
        // Neighbours start their sway at different moments, so a field of cilia never moves in step.
        animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time + SecondsToMs(idleDelay),
                           IDLE_BLEND_MS);
    }
}

// The idle anim's number is missing here because it is the base class's field and
// wqSpherePart::Save writes it.
void wqSphereCilia::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(pullinAnim);
    savefile->WriteInt(stickoutAnim);
    savefile->WriteFloat(nearbySize);
    savefile->WriteFloat(idleDelay);
    savefile->WriteBool(retracted);
    savefile->WriteBool(targetsFired);
}

void wqSphereCilia::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(pullinAnim);
    savefile->ReadInt(stickoutAnim);
    savefile->ReadFloat(nearbySize);
    savefile->ReadFloat(idleDelay);
    savefile->ReadBool(retracted);
    savefile->ReadBool(targetsFired);
}

void wqSphereCilia::Event_Touch(zkEntity* other, traceResult_t* trace) {
    (void)trace;
    PullIn(other);
}

void wqSphereCilia::PostTriggerNearby() {
    // Gives 0.2 to 0.3 seconds, so neighbours follow with a visible lag and not all at the same
    // moment.
    PostEventSec(&EV_WqTriggernearby, NEARBY_DELAY_SEC + NEARBY_DELAY_RANDOM_SEC * gameLocal.RandomFraction());
}

// Shared by touch, activation and the neighbours' event. A null entity is refused because it
// serves as the activator of the targets.
void wqSphereCilia::PullIn(zkEntity* ent) {
    if (retracted || ent == nullptr) {
        return;
    }
    // Set before targets fire and damage is dealt, so that a call coming back to this cilium from
    // either one returns at once.
    retracted = true;
    GetPhysics()->SetContents(0);
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.PlayAnim(ANIMCHANNEL_ALL, pullinAnim, gameLocal.time, IDLE_BLEND_MS);
    StartSound("snd_in", SOUND_CHANNEL_ANY, 0, true, nullptr);
    PostTriggerNearby();
    // With an idle delay of 0.4 the first try to come out is 5.4 seconds away. Damage is refused
    // while retracted, so a broken cilium has no such event waiting.
    PostEventSec(&EV_WqStickout, idleDelay + STICKOUT_DELAY_SEC);
    // Targets fire on the first pull-in alone; the flag is not reset when the cilium comes out
    // again, and it is saved.
    if (!targetsFired) {
        ActivateTargets(ent);
        targetsFired = true;
    }
    Sting();
}

void wqSphereCilia::Sting() {
    const zkMat3& axis = GetPhysics()->GetAxis();
    wqFxInfo info;
    info.SetNormal(axis[0]);
    info.SetRemoveWhenDone(true);
    SpawnFxPrefix("fx_explode", GetPhysics()->GetOrigin() + STING_FX_FORWARD * axis[0], axis, &info, nullptr, true);

    std::vector<zkEntity*> touching(zkClip::MAX_GATHERED);
    const int count = gameLocal.clip.EntitiesTouchingBounds(GetPhysics()->GetAbsBounds(), STING_CONTENTS,
                                                            touching.data(), zkClip::MAX_GATHERED);
    const char* damageDef = spawnArgs.GetString("damageType", "damage_cilia");
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i];
        // Other cilia are passed over because Damage would break them for good; they are meant to
        // pull in through the nearby event instead.
        if (ent == this || ent->IsType(wqSphereCilia::Type) || ent->IsType(zkAFAttachment::Type)) {
            continue;
        }
        ent->Damage(this, this, vec3Zero, damageDef, 1.0f, -1);
    }
}

void wqSphereCilia::Event_TriggerNearby() {
    const zkVec3& origin = GetPhysics()->GetOrigin();
    // nearbySize is half the edge, so 128 gives a cube 256 units wide. The test is a box and not a
    // radius: a neighbour near a corner can be about 221 units away and still react.
    const zkBounds cube(origin - zkVec3(nearbySize, nearbySize, nearbySize),
                        origin + zkVec3(nearbySize, nearbySize, nearbySize));
    std::vector<zkEntity*> touching(zkClip::MAX_GATHERED);
    const int count = gameLocal.clip.EntitiesTouchingBounds(cube, ALL_CONTENTS, touching.data(), zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i];
        // This skips the sender too, which is already retracted. Each neighbour pulled in posts
        // its own nearby event, so the wave travels on until it finds no cilium that is still out.
        if (ent->IsType(wqSphereCilia::Type) && !static_cast<wqSphereCilia*>(ent)->retracted) {
            static_cast<wqSphereCilia*>(ent)->PullIn(this);
        }
    }
}

void wqSphereCilia::Event_Stickout() {
    // The full list: a shorter one would stop the game when more things crowd the cilium than it holds.
    std::vector<zkEntity*> blockers(zkClip::MAX_GATHERED);
    const int count = gameLocal.clip.EntitiesTouchingBounds(GetPhysics()->GetAbsBounds(), ALL_CONTENTS,
                                                            blockers.data(), zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        // Anything else within the bounds, whatever its contents, puts the attempt off by another
        // 5 seconds; until then the cilium stays retracted and without contents.
        if (blockers[i] != this) {
            PostEventSec(&EV_WqStickout, STICKOUT_DELAY_SEC);
            return;
        }
    }
    GetPhysics()->SetContents(OUT_CONTENTS);
    animator.PlayAnim(ANIMCHANNEL_ALL, stickoutAnim, gameLocal.time, IDLE_BLEND_MS);
    PostEventMS(&EV_WqIdle, STICKOUT_IDLE_DELAY_MS);
    StartSound("snd_out", SOUND_CHANNEL_ANY, 0, true, nullptr);
    // From here on touch and damage act on the cilium again.
    retracted = false;
}

void wqSphereCilia::Event_Idle() {
    if (idleAnim != 0) {
        animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, CILIA_IDLE_BLEND_MS);
    }
}

// Any hurt does the same, whoever gave it and however much.
void wqSphereCilia::Damage(zkEntity*, zkEntity*, const zkVec3&, const char*, float, int) {
    if (retracted) {
        return;
    }
    // Breaking reuses the retracted flag but posts no stick-out, so the cilium stays that way and
    // later touches do nothing. Its neighbours just pull in, and its targets are not fired.
    retracted = true;
    GetPhysics()->SetContents(0);
    SetModel(spawnArgs.GetString("model_broken"));
    StartSound("snd_explode", SOUND_CHANNEL_ANY, 0, true, nullptr);
    entityFlags.takedamage = false;
    entityFlags.applyDamageEffects = false;
    PostTriggerNearby();
    Sting();
}

// ---------------------------------------------------------------------------
// Owned part

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqGenericAnimatedPart)
    ZK_EVENT(EV_PostSpawn, wqGenericAnimatedPart::Event_PostSpawn)
ZK_END_CLASS

void wqGenericAnimatedPart::Spawn() {
    if (SpawnFlagOf(spawnArgs, "solid", "1")) {
        entityFlags.takedamage = true;
        GetPhysics()->SetContents(CONTENTS_SOLID);
    } else {
        entityFlags.takedamage = false;
        GetPhysics()->SetContents(0);
        GetPhysics()->UnlinkClip();
    }
    entityFlags.networkSync = true;
    // The owner is looked up by an event and not here, because the entity it names may not have
    // been spawned yet.
    PostEventMS(&EV_PostSpawn, 0);
}

void wqGenericAnimatedPart::Save(zkSaveGame* savefile) const { savefile->WriteInt(owner); }

void wqGenericAnimatedPart::Restore(zkRestoreGame* savefile) { savefile->ReadInt(owner); }

zkEntity* wqGenericAnimatedPart::GetOwner() const { return gameLocal.EntityForHandle(owner); }

void wqGenericAnimatedPart::SetOwner(zkEntity* ent) { owner = gameLocal.HandleOf(ent); }

void wqGenericAnimatedPart::Event_PostSpawn() {
    const char* ownerName = spawnArgs.GetString("owner");
    // Without an "owner" key, an owner already given through SetOwner is kept.
    if (ownerName[0] != '\0') {
        owner = gameLocal.HandleOf(gameLocal.FindEntity(ownerName));
    }
}

// Returns the milliseconds until the anim ends, or 0 when the name is unknown: started at 2000 and
// ending at 2750, it gives 750. Whatever was playing is cleared even for an unknown name.
int wqGenericAnimatedPart::PlayAnimByName(const char* name, int channel) {
    animator.ClearAllAnims(gameLocal.time, 0);
    const int anim = animator.GetAnim(name);
    if (anim == 0) {
        return 0;
    }
    animator.PlayAnim(channel, anim, gameLocal.time, 0);
    const zkAnimBlend* played = animator.CurrentAnim(channel);
    return played != nullptr ? played->GetEndTime() - gameLocal.time : 0;
}

void wqGenericAnimatedPart::CycleAnimByName(const char* name, int channel) {
    animator.ClearAllAnims(gameLocal.time, 0);
    const int anim = animator.GetAnim(name);
    if (anim != 0) {
        animator.CycleAnim(channel, anim, gameLocal.time, 0);
    }
}

void wqGenericAnimatedPart::ClearAnims() { animator.ClearAllAnims(gameLocal.time, 0); }

void wqGenericAnimatedPart::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                                   const char* damageDefName, float damageScale, int location) {
    zkEntity* ownerEnt = GetOwner();
    // Forwarded damage reaches the owner with its arguments unchanged and does not touch the part.
    // If the owner no longer exists, the part takes the damage itself, even with the transfer on.
    if (ownerEnt != nullptr && SpawnFlagOf(spawnArgs, "transferDamage", "0")) {
        ownerEnt->Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
        return;
    }
    zkEntity::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

void wqGenericAnimatedPart::ClientPredictionThink() { Think(); }

// ReadFromSnapshot must take the same fields in this order and width: physics first, then the
// owner's handle in 32 bits.
void wqGenericAnimatedPart::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    msg.WriteBits(owner, 32);
}

void wqGenericAnimatedPart::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    const int received = msg.ReadBits(32);
    // A handle that finds no entity on this side yet is dropped and the old owner kept; the next
    // snapshot carrying it is tried again, since it still differs.
    if (received != owner && gameLocal.EntityForHandle(received) != nullptr) {
        owner = received;
    }
}

void wqGenericAnimatedPart::UpdateCombatModel(zkEntity* reported, int handle) {
    (void)reported;
    zkEntity* ownerEnt = GetOwner();
    // The entity passed in is ignored: the model goes under the owner, or under the part itself
    // when it has none.
    wqAnimatedEntity::UpdateCombatModel(ownerEnt != nullptr ? ownerEnt : this, handle);
}
