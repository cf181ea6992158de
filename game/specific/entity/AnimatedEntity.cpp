// The base code this layer refines is game/entity/AnimatedEntity.cpp.

#include "game/specific/entity/AnimatedEntity.h"

#include <algorithm>
#include <cstring>

#include "baselib/math/Angles.h"
#include "game/actors/Actor.h"
#include "game/actors/AFEntity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/entity/WoundManager.h"

// Spawns effects at skeleton joints, moves a jaw with the loudness of speech and wakes a script
// thread when the voice channel falls silent. The effect methods resolve a joint name to a world
// transform first and spawn nothing where that fails. StartSoundShader keeps the time at which the
// latest voice sound ends, and the silence callback counts its delay from that time. The jaw table
// is built from the spawn arguments the first time UpdateJawFlap needs it; Spawn and Restore only
// mark it as not ready.
ZK_CLASS_DECLARATION(zkAnimatedEntity, wqAnimatedEntity)
ZK_EVENT(EV_CheckCycleRotate, wqAnimatedEntity::Event_CheckCycleRotate)
ZK_EVENT(EV_WqCheckThaw, wqAnimatedEntity::Event_CheckThaw)
ZK_EVENT(EV_WqSpawnFXAlongBone, wqAnimatedEntity::Event_SpawnFxAlongBone)
ZK_EVENT(EV_Thread_SetSilenceCallback, wqAnimatedEntity::Event_SetSilenceCallback)
ZK_EVENT(EV_WqSilent, wqAnimatedEntity::Event_Silent)
ZK_END_CLASS

namespace {
constexpr int JAW_JOINT_GRANULARITY = 16;
constexpr const char* JAW_KEY_PREFIX = "jawbone_";
constexpr const char* BIND_WORD = "noremovewhenunbound";

// The key without its leading prefix, and without a trailing repeat of it.
// The key matched the prefix without regard to case, so the prefix's length
// is cut off as it is written in the key, and only once.
zkStr KeySuffix(const char* key, const char* prefix) {
    // For "jawbone_lower" the key has 13 characters and the prefix 8, so the last 5 remain:
    // "lower". BuildJawJoints appends that to its other prefixes and reads, for example,
    // "jawflapR_lower".
    const zkStr whole = key;
    zkStr suffix = whole.Right(whole.Length() - static_cast<int>(std::strlen(prefix)));
    suffix.TrimTrailingText(prefix);
    return suffix;
}

// Only the part of the amplitude above the minimum counts: a scale of 10, an amplitude of 0.5 and
// a minimum of 0.2 give 3. At or below the minimum the result is zero, never a negative movement.
zkVec3 ScaledAbove(const zkVec3& scale, float amplitude, float minimum) {
    return amplitude > minimum ? scale * (amplitude - minimum) : vec3Zero;
}
}  // namespace

wqAnimatedEntity::wqAnimatedEntity() { jawJoints.SetGranularity(JAW_JOINT_GRANULARITY); }

wqAnimatedEntity::~wqAnimatedEntity() {
    // A thread still registered for the silence must be released now, since EV_WqSilent can no
    // longer reach this entity.
    WakeSilenceThread();
    jawJoints.Clear();
}

void wqAnimatedEntity::Spawn() {
    jawJointsReady = false;
    const int initAnim = animator.GetAnim("init");
    // An anim number of 0 means that the model has no "init" anim; the entity then keeps the pose
    // it has.
    if (animator.ModelDef() == nullptr || initAnim == 0) {
        return;
    }
    animator.PlayAnim(ANIMCHANNEL_ALL, initAnim, gameLocal.time, 0);
    animator.ForceUpdate();
    UpdateVisuals();
}

zkClipModel* wqAnimatedEntity::GetCombatModel() const {
    // The qualified call bypasses virtual dispatch. The cast drops the const of the returned
    // pointer because this interface hands out a modifiable clip model.
    return const_cast<zkClipModel*>(wqRenderEntity::GetCombatModel());
}

bool wqAnimatedEntity::GetJointWorldTransform(int joint, zkVec3& origin, zkMat3& axis) {
    return GetJointWorldTransformAt(joint, gameLocal.time, origin, axis);
}

bool wqAnimatedEntity::GetJointWorldTransformByName(const char* jointName, zkVec3& origin, zkMat3& axis) {
    const int joint = animator.GetJointHandle(jointName);
    return joint != -1 && GetJointWorldTransform(joint, origin, axis);
}

void wqAnimatedEntity::SpawnFxAtJoint(bool bindFlag, const char* fxName, const char* jointName, const wqFxInfo* info,
                                      const zkEventDef* event, bool broadcast) {
    if (fxName == nullptr || fxName[0] == '\0' || jointName == nullptr || jointName[0] == '\0') {
        return;
    }
    // The bind data goes into a copy, so the caller's information stays unchanged. The pointer may
    // be null, as it is when Event_SpawnFxAlongBone calls.
    wqFxInfo copy(info);
    zkVec3 origin;
    zkMat3 axis;
    if (!GetJointWorldTransformByName(jointName, origin, axis)) {
        return;
    }
    copy.SetNormal(axis[0]);
    copy.SetBindEntity(this);
    copy.SetBindFlag(bindFlag);
    copy.SetBindJoint(jointName);
    SpawnFxAndNotify(fxName, origin, axis, &copy, event, broadcast);
}

void wqAnimatedEntity::SpawnFxAtJointSimple(const char* fxName, const char* jointName, const wqFxInfo* info,
                                            const zkEventDef* event, bool broadcast) {
    SpawnFxAtJoint(false, fxName, jointName, info, event, broadcast);
}

namespace {

// Walks the dictionary's joint keys up to the first empty value and hands each
// joint found on the entity to the spawn, with a copy of the effect
// information bound to that joint and facing along the joint's first axis.
template <typename SpawnAtJoint>
void ForEachKeyedJoint(wqAnimatedEntity& entity, const zkDict* dict, const char* fxPrefix, const char* jointPrefix,
                       const wqFxInfo* info, SpawnAtJoint spawn) {
    if (dict == nullptr || fxPrefix == nullptr || fxPrefix[0] == '\0' || jointPrefix == nullptr ||
        jointPrefix[0] == '\0') {
        return;
    }
    wqFxInfo copy(info);
    copy.SetBindEntity(&entity);
    // This overrides what the caller's information says: effects spawned through this walk are
    // marked for removal when done.
    copy.SetRemoveWhenDone(true);
    for (const zkDictPair* key = dict->MatchPrefix(jointPrefix); key != nullptr && key->GetValue()[0] != '\0';
         key = dict->MatchPrefix(jointPrefix, key)) {
        zkVec3 origin;
        zkMat3 axis;
        if (!entity.GetJointWorldTransformByName(key->GetValue(), origin, axis)) {
            continue;
        }
        zkVec3 normal = axis[0];
        // A zero-length axis has no direction to normalise and is passed on as it is.
        if (normal.LengthSqr() != 0.0f) {
            normal.Normalize();
        }
        copy.SetNormal(normal);
        copy.SetBindJoint(key->GetValue());
        spawn(key, origin, axis, &copy);
    }
}

}  // namespace

void wqAnimatedEntity::SpawnFxOnJointsFromKeys(const zkDict* dict, const char* fxPrefix, const char* jointPrefix,
                                               const wqFxInfo* info, const zkEventDef* event, bool broadcast) {
    ForEachKeyedJoint(*this, dict, fxPrefix, jointPrefix, info,
                      [&](const zkDictPair*, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* copy) {
                          // Each joint gets the same effect prefix. SpawnFxOnJointsByPrefix
                          // differs in that it pairs an effect with a joint by the rest of the
                          // key.
                          SpawnFxPrefix(fxPrefix, origin, axis, copy, event, broadcast);
                      });
}

void wqAnimatedEntity::SpawnFxOnJointsByPrefix(const zkDict* dict, const char* fxPrefix, const char* jointPrefix,
                                               const wqFxInfo* info, const zkEventDef* event, bool broadcast) {
    ForEachKeyedJoint(*this, dict, fxPrefix, jointPrefix, info,
                      [&](const zkDictPair* key, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* copy) {
                          // With the prefixes "fx_" and "joint_", the key "joint_head" leads to
                          // "fx_head". That effect key is looked up in this entity's own spawn
                          // arguments, even when the joint keys come from another dictionary.
                          zkStr fxKey = fxPrefix;
                          fxKey += key->GetKey() + std::strlen(jointPrefix);
                          SpawnFxAndNotify(spawnArgs.GetString(fxKey.c_str(), ""), origin, axis, copy, event,
                                           broadcast);
                      });
}

void wqAnimatedEntity::SpawnDictFxAtJoints(const zkDict& dict, const char* fxPrefix, const char* jointPrefix,
                                           const wqFxInfo* info, const zkEventDef* event) {
    for (const zkDictPair* key = dict.MatchPrefix(jointPrefix); key != nullptr;
         key = dict.MatchPrefix(jointPrefix, key)) {
        zkVec3 origin;
        zkMat3 axis;
        // An empty value or an unknown joint skips just this key and the walk goes on, whereas
        // ForEachKeyedJoint ends at the first empty value.
        if (key->GetValue()[0] == '\0' || !GetJointWorldTransformByName(key->GetValue(), origin, axis)) {
            continue;
        }
        SpawnFxFromDictPrefix(dict, fxPrefix, origin, axis, info, event);
    }
}

// An actor's separate head is asked first, as the voice may play there. If it is silent, has no
// emitter or does not exist, the loudness of the entity's own emitter counts.
float wqAnimatedEntity::VoiceAmplitude() const {
    float amplitude = 0.0f;
    if (IsType(zkActor::Type)) {
        const zkEntity* head = static_cast<const zkActor*>(this)->GetHeadEntity();
        if (head != nullptr && head->GetSoundEmitter() != nullptr) {
            amplitude = head->GetSoundEmitter()->CurrentJawFlapAmplitude(VOICE_CHANNEL);
        }
    }
    if (amplitude == 0.0f && GetSoundEmitter() != nullptr) {
        amplitude = GetSoundEmitter()->CurrentJawFlapAmplitude(VOICE_CHANNEL);
    }
    return amplitude;
}

void wqAnimatedEntity::BuildJawJoints(const zkAnimator& jawAnimator) {
    jawJoints.Clear();
    for (const zkDictPair* key = spawnArgs.MatchPrefix(JAW_KEY_PREFIX); key != nullptr && key->GetValue()[0] != '\0';
         key = spawnArgs.MatchPrefix(JAW_KEY_PREFIX, key)) {
        // The joint numbers belong to the skeleton of this animator and are kept in the table, so
        // later UpdateJawFlap calls must pass an animator with the same joint numbering.
        const int joint = jawAnimator.GetJointHandle(key->GetValue());
        if (joint == -1) {
            continue;
        }
        const zkStr suffix = KeySuffix(key->GetKey(), JAW_KEY_PREFIX);
        wqJawJoint record;
        record.joint = joint;
        spawnArgs.GetVector(("jawflapR_" + suffix).c_str(), "0 0 0", record.rotationScale);
        spawnArgs.GetVector(("jawflapT_" + suffix).c_str(), "0 0 0", record.translationScale);
        record.rotationMin = spawnArgs.GetFloat(("jawflapRMin_" + suffix).c_str(), "0");
        record.translationMin = spawnArgs.GetFloat(("jawflapTMin_" + suffix).c_str(), "0");
        jawJoints.Append(record);
    }
    // Set even when no joint was found, so that an entity without jaw keys is not searched again
    // on each update.
    jawJointsReady = true;
}

void wqAnimatedEntity::UpdateJawFlap(zkAnimator* jawAnimator) {
    if (entityFlags.noJawFlap || !g_jawflap.GetBool() || jawAnimator == nullptr) {
        return;
    }
    const float amplitude = VoiceAmplitude();
    // The previous amplitude is checked too, so that the jaw gets one more update after speech
    // ends. For amplitudes of 0.4, 0 and 0 the first two calls write the joints, the second one
    // putting them back to rest when the minimums are 0, and the third returns here.
    if (amplitude == 0.0f && lastJawAmplitude == 0.0f) {
        return;
    }
    if (!jawJointsReady) {
        BuildJawJoints(*jawAnimator);
    }
    lastJawAmplitude = amplitude;
    for (int i = 0; i < jawJoints.Num(); i++) {
        const wqJawJoint& jaw = jawJoints[i];
        const zkVec3 rotation = ScaledAbove(jaw.rotationScale, amplitude, jaw.rotationMin);
        jawAnimator->SetJointAxis(jaw.joint, JMOD_WORLD, zkAngles(rotation.x, rotation.y, rotation.z).ToMat3());
        jawAnimator->SetJointPos(jaw.joint, JMOD_WORLD,
                                 ScaledAbove(jaw.translationScale, amplitude, jaw.translationMin));
    }
}

bool wqAnimatedEntity::StartSoundShader(const zkSoundShader* shader, int channel, int soundShaderFlags,
                                        bool broadcast, int* length) {
    // The length is needed here even if the caller passes no pointer for it, hence the local
    // variable.
    int started = 0;
    const bool result = zkEntity::StartSoundShader(shader, channel, soundShaderFlags, broadcast, &started);
    // Only a sound that outlasts the current end moves it. A 500 ms sound started at 1000 sets
    // 1500; a 200 ms one started at 1100 would end at 1300 and changes nothing.
    if (channel == VOICE_CHANNEL && started > 0 && gameLocal.time + started > voiceEndTime) {
        voiceEndTime = gameLocal.time + started;
        if (silenceThread != 0) {
            // The wake-up is counted from now, so the sound's length is added to the delay. The
            // lower limit of 1 covers a negative delay: -300 with a 200 ms sound gives -100 and
            // becomes 1.
            ScheduleSilence(std::max(silenceDelay + started, 1));
        }
    }
    if (length != nullptr) {
        *length = started;
    }
    return result;
}

void wqAnimatedEntity::ScheduleSilence(int delayMs) {
    // Dropping the earlier event first keeps a single wake-up pending; otherwise the thread would
    // be woken at the end of an earlier sound.
    CancelEvents(&EV_WqSilent);
    PostEventMS(&EV_WqSilent, delayMs);
}

void wqAnimatedEntity::WakeSilenceThread() {
    if (silenceThread == 0) {
        return;
    }
    zkThread::ObjectMoveDone(silenceThread, this);
    // Clearing the number makes a second wake-up do nothing and frees the slot for the next
    // callback.
    silenceThread = 0;
}

void wqAnimatedEntity::Think() {
    zkAnimatedEntity::Think();
    PostThinkHook();
}

// One animator serves all channels at this level, so the channel number is ignored.
zkAnimator* wqAnimatedEntity::GetChannelAnimator(int /*channel*/) { return GetAnimator(); }

wqWoundManagerRenderEntity* wqAnimatedEntity::CreateWoundManager() const {
    auto* self = const_cast<wqAnimatedEntity*>(this);
    // Only an entity with a model definition has joints to attach wounds to, so others get the
    // plain render entity manager. The caller receives a newly allocated object in both cases.
    if (animator.ModelDef() != nullptr) {
        return new wqWoundManagerAnimatedEntity(self);
    }
    return new wqWoundManagerRenderEntity(self);
}

void wqAnimatedEntity::GetDebugInfo(zkDict& info, int kind) {
    if (kind == DEBUG_INFO_GENERAL) {
        char count[16];
        zkStr::snPrintf(count, sizeof(count), "%i", animator.NumAnims());
        info.Set("anims", count);
    }
    zkAnimatedEntity::GetDebugInfo(info, kind);
}

void wqAnimatedEntity::Event_CheckCycleRotate() { animator.CheckCycleRotate(); }

void wqAnimatedEntity::Event_CheckThaw() { animator.CheckThaw(); }

void wqAnimatedEntity::Event_SpawnFxAlongBone(int wordCount) {
    const zkList<zkStr>* words = wqAnim::RunningEventWords();
    // The event brings only the number of words; the words themselves are those of the frame
    // command now running. A count that does not match means that the list belongs to something
    // else, so nothing is spawned.
    if (words == nullptr || words->Num() != wordCount || wordCount < 2) {
        return;
    }
    bool bindFlag = false;
    if (wordCount == 3) {
        bindFlag = zkStr::CompareNoCase((*words)[2].c_str(), BIND_WORD) == 0;
        // An unknown third word only causes the warning; the effect is still spawned, unbound.
        if (!bindFlag) {
            gameLocal.Warning("unrecognized 3rd paramater on frame command for SpawnFXAlongBone on entity '%s'",
                              GetName());
        }
    }
    // The first word is a spawn argument key, not an effect name. If the key is missing, the empty
    // name makes SpawnFxAtJoint return without spawning.
    SpawnFxAtJoint(bindFlag, spawnArgs.GetString((*words)[0].c_str(), ""), (*words)[1].c_str(), nullptr, nullptr,
                   true);
}

void wqAnimatedEntity::Event_SetSilenceCallback(float delaySeconds) {
    // There is room for one waiting thread. A second request gets 0 and leaves the first in place,
    // while a successful one gets 1.
    if (silenceThread != 0) {
        zkThread::ReturnInt(0);
        return;
    }
    silenceThread = zkThread::CurrentThreadNum();
    silenceDelay = SecondsToMs(delaySeconds);
    // With a voice end at 5000, a delay of 500 and the time at 4200, the wake-up comes in 1300 ms.
    // If nothing is being spoken, no event is posted here and the thread waits for the next voice
    // sound, whose start schedules it.
    if (voiceEndTime > gameLocal.time) {
        ScheduleSilence(std::max(voiceEndTime + silenceDelay - gameLocal.time, 1));
    }
    zkThread::ReturnInt(1);
}

void wqAnimatedEntity::Event_Silent() { WakeSilenceThread(); }

// The jaw table is left out because it can be rebuilt from the spawn arguments. The order of the
// values must match Restore.
void wqAnimatedEntity::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(silenceThread);
    savefile->WriteInt(silenceDelay);
    savefile->WriteInt(voiceEndTime);
    savefile->WriteFloat(lastJawAmplitude);
}

void wqAnimatedEntity::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(silenceThread);
    savefile->ReadInt(silenceDelay);
    savefile->ReadInt(voiceEndTime);
    savefile->ReadFloat(lastJawAmplitude);
    // Forces UpdateJawFlap to look the joints up again, since their numbers were not saved.
    jawJointsReady = false;
}
