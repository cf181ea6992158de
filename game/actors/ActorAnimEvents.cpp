// The actor's animation channels: which animation a channel name finds,
// how idle channels follow the busier ones, and the script events that play,
// cycle, idle, override and query the torso, legs and head.

#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/anim/AnimTypes.h"
#include "game/script/Thread.h"

// ---- set-up and per-frame update ----

void zkActor::SetupBody() {
    // Joint handles, eye offset and channel states are all taken from the animators below, so this
    // has to run again after the model or the head entity changes. The eye joints are looked up on
    // the head entity's animator when there is one, otherwise on the body's.
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.ClearAllJoints();
    zkAFAttachment* headEnt = GetHeadEntity();
    wqAnimator& headAnimator = headEnt != nullptr ? headEnt->animator : animator;
    leftEyeJoint = headAnimator.GetJointHandle(spawnArgs.GetString("bone_leftEye"));
    rightEyeJoint = headAnimator.GetJointHandle(spawnArgs.GetString("bone_rightEye"));

    const zkDictPair* eyeHeight = spawnArgs.FindKey("eye_height");
    const int idleAnim = headAnimator.GetAnim("idle");
    // The eye offset comes from the first source that is available: the "eye_height" key, then the
    // left eye joint in the "idle" pose, then the physics bounds. The key and the bounds set only
    // z, so x and y keep their earlier values.
    if (eyeHeight != nullptr) {
        eyeOffset.z = spawnArgs.GetFloat("eye_height");
    } else if (idleAnim != 0 && leftEyeJoint >= 0) {
        zkVec3 eyePos = vec3Zero;
        zkMat3 eyeAxis;
        // The idle animation is played only to pose the skeleton for measuring. The joint must be
        // read before the animations are cleared again, and the forced update keeps the measuring
        // pose from staying behind in the animator.
        headAnimator.PlayAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, 0);
        headAnimator.GetJointTransform(leftEyeJoint, gameLocal.time, eyePos, eyeAxis);
        headAnimator.ClearAllAnims(gameLocal.time, 0);
        headAnimator.ForceUpdate();
        eyeOffset = eyePos + modelOffset;
        // A joint of a separate head is measured from the head's own origin, so the distance
        // between the two physics origins is added to make the offset relative to the body.
        if (headEnt != nullptr) {
            eyeOffset += headEnt->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin();
        }
    } else {
        // With bounds whose top is at z = 74, the eyes end up at 74 - 6 = 68.
        eyeOffset.z = GetPhysics()->GetBounds().max.z - EYE_BELOW_BOUNDS_TOP;
    }

    // The head state drives a different animator and channel depending on whether a head entity
    // exists. Code that touches head blends directly has to make the same distinction.
    if (headEnt != nullptr) {
        headAnim.Init(this, &headEnt->animator, HEAD_ENTITY_CHANNEL);
    } else {
        headAnim.Init(this, &animator, ANIMCHANNEL_HEAD);
    }
    // An empty wait state makes WaitState() return null, so no script action is pending after
    // set-up.
    waitState = "";
    torsoAnim.Init(this, &animator, ANIMCHANNEL_TORSO);
    legsAnim.Init(this, &animator, ANIMCHANNEL_LEGS);
}

void zkActor::UpdateAnimState() {
    headAnim.UpdateState();
    torsoAnim.UpdateState();
    legsAnim.UpdateState();
}

// ---- finding animations and syncing channels ----

zkAnimator* zkActor::ChannelLookupAnimator(int channel) {
    // Every channel except the head is looked up on the body. The head channel has no animator to
    // look in without a head entity, and the null makes GetAnim report every head animation as
    // missing.
    if (channel != ANIMCHANNEL_HEAD) {
        return &animator;
    }
    zkAFAttachment* headEnt = GetHeadEntity();
    return headEnt != nullptr ? &headEnt->animator : nullptr;
}

// Resolves a name to an animation number of the channel's lookup animator, 0 for none. The
// prefixed name wins and the plain one is the fallback: with prefix "pistol", "fire" tries
// "pistol_fire" and then "fire". The number is only meaningful on the animator it came from.
int zkActor::GetAnim(int channel, const char* name) {
    const zkAnimator* lookup = ChannelLookupAnimator(channel);
    if (lookup == nullptr) {
        return 0;
    }
    if (animPrefix.Length() > 0) {
        const int prefixed = lookup->GetAnim(FormatTemp("%s_%s", animPrefix.c_str(), name));
        if (prefixed != 0) {
            return prefixed;
        }
    }
    return lookup->GetAnim(name);
}

namespace {

// The target blend continues the source's pass: same cycle count, same start.
void TakeOverTiming(zkAnimBlend* target, const zkAnimBlend* source) {
    target->SetCycleCount(source->GetCycleCount());
    target->SetStartTime(source->GetStartTime());
}

}  // namespace

// Makes one channel follow another. Between two body channels the animator does the whole job.
// When the head is on either side, two animators are involved, so the animation is matched by name
// and its timing copied by hand. Without a head entity, any request involving the head does
// nothing.
void zkActor::SyncAnimChannels(int channel, int syncToChannel, int blendFrames) {
    const int blendTime = FramesToMs(blendFrames);
    zkAFAttachment* headEnt = GetHeadEntity();
    if (channel == ANIMCHANNEL_HEAD) {
        if (headEnt == nullptr) {
            return;
        }
        const zkAnimBlend* source = animator.CurrentAnim(syncToChannel);
        // The full name is tried first so that the head plays the very same variant as the body.
        // Only if the head lacks it does the general name do.
        int anim = headEnt->animator.GetAnim(source->AnimFullName());
        if (anim == 0) {
            anim = headEnt->animator.GetAnim(source->AnimName());
        }
        // A head without a matching animation goes to its own idle instead of holding on to the
        // previous one.
        if (anim == 0) {
            headEnt->PlayIdleAnim(blendTime);
            return;
        }
        headEnt->animator.PlayAnim(HEAD_ENTITY_CHANNEL, anim, gameLocal.time, blendTime);
        // The timing is copied after PlayAnim because only then is the current blend the new one.
        // It replaces the start time PlayAnim was given: if the source began 300 ms ago, the head
        // also joins 300 ms into the animation.
        TakeOverTiming(headEnt->animator.CurrentAnim(HEAD_ENTITY_CHANNEL), source);
    } else if (syncToChannel == ANIMCHANNEL_HEAD) {
        if (headEnt == nullptr) {
            return;
        }
        const zkAnimBlend* source = headEnt->animator.CurrentAnim(HEAD_ENTITY_CHANNEL);
        int anim = GetAnim(channel, source->AnimFullName());
        if (anim == 0) {
            anim = GetAnim(channel, source->AnimName());
        }
        // A body channel without a matching animation is left playing what it had; there is no
        // idle fallback as for the head.
        if (anim != 0) {
            animator.PlayAnim(channel, anim, gameLocal.time, blendTime);
            TakeOverTiming(animator.CurrentAnim(channel), source);
        }
    } else {
        animator.SyncToChannel(channel, syncToChannel, gameLocal.time, blendTime);
    }
}

bool zkActor::Prevented(const zkAnimState& channel) {
    return (channel.GetAnimFlags() & ANIMFLAG_PREVENT_IDLE_OVERRIDE) != 0;
}

// Only head, torso and legs have a state. The default case has no value to return, so it depends
// on Error not coming back.
zkAnimState& zkActor::ChannelState(int channel) {
    switch (channel) {
        case ANIMCHANNEL_HEAD:
            return headAnim;
        case ANIMCHANNEL_TORSO:
            return torsoAnim;
        case ANIMCHANNEL_LEGS:
            return legsAnim;
        default:
            gameLocal.Error("Unknown anim group");
    }
}

// The function is checked before anything is changed, so an unknown name leaves the channels as
// they were. Setting a torso or legs state also enables the other of the two, which ends an
// override made by Event_OverrideAnim, and allows pain again even if a script had disabled it. A
// head state leaves both the pain setting and the other channels alone.
void zkActor::SetAnimState(int channel, const char* name, int blendFrames) {
    if (scriptObject.GetFunction(name) == nullptr) {
        gameLocal.Error("Can't find function '%s' in object '%s'", name, scriptObject.GetTypeName());
    }
    switch (channel) {
        case ANIMCHANNEL_TORSO:
            torsoAnim.SetState(name, blendFrames);
            legsAnim.Enable(blendFrames);
            allowPain = true;
            allowEyeFocus = true;
            break;
        case ANIMCHANNEL_LEGS:
            legsAnim.SetState(name, blendFrames);
            torsoAnim.Enable(blendFrames);
            allowPain = true;
            allowEyeFocus = true;
            break;
        case ANIMCHANNEL_HEAD:
            headAnim.SetState(name, blendFrames);
            allowEyeFocus = true;
            break;
        default:
            gameLocal.Error("zkActor::SetAnimState: Unknown anim group");
    }
}

// The returned text belongs to the channel's state name, so it should be used or copied before
// that state changes.
const char* zkActor::GetAnimState(int channel) const {
    switch (channel) {
        case ANIMCHANNEL_TORSO:
            return torsoAnim.stateName.c_str();
        case ANIMCHANNEL_LEGS:
            return legsAnim.stateName.c_str();
        case ANIMCHANNEL_HEAD:
            return headAnim.stateName.c_str();
        default:
            gameLocal.Error("zkActor::GetAnimState: Unknown anim group");
    }
}

void zkActor::SyncLegsAnim() {
    if (legsAnim.IsIdle() && torsoAnim.IsIdle()) {
        animator.SyncToChannel(ANIMCHANNEL_LEGS, ANIMCHANNEL_TORSO, gameLocal.time,
                               FramesToMs(torsoAnim.lastAnimBlendFrames));
    }
}

// ---- playing on one channel, the idle ones following ----

void zkActor::ReportMissingAnim(int channel, const char* animName) const {
    const char* source = channel == ANIMCHANNEL_HEAD && GetHeadEntity() != nullptr
                             ? spawnArgs.GetString("model_head")
                             : GetEntityDefName();
    gameLocal.DPrintf("missing '%s' animation on '%s' (%s)\n", animName, GetName(), source);
}

// The torso leads: an idle head and idle legs each follow it, independently of one another. An
// animation flagged against idle override keeps both of them on what they were playing. The
// followers take over the torso's blend length so that the body parts change together.
void zkActor::SyncAfterTorsoPlay() {
    if (Prevented(torsoAnim)) {
        return;
    }
    const int blend = torsoAnim.lastAnimBlendFrames;
    if (headAnim.IsIdle()) {
        headAnim.animBlendFrames = blend;
        SyncAnimChannels(ANIMCHANNEL_HEAD, ANIMCHANNEL_TORSO, blend);
    }
    if (legsAnim.IsIdle()) {
        legsAnim.animBlendFrames = blend;
        SyncAnimChannels(ANIMCHANNEL_LEGS, ANIMCHANNEL_TORSO, blend);
    }
}

// The legs rank below the torso. If the torso is busy, nothing follows the legs, not even an idle
// head, since that head belongs to the torso's animation.
void zkActor::SyncAfterLegsPlay() {
    if (Prevented(legsAnim) || !torsoAnim.IsIdle()) {
        return;
    }
    const int blend = legsAnim.lastAnimBlendFrames;
    torsoAnim.animBlendFrames = blend;
    SyncAnimChannels(ANIMCHANNEL_TORSO, ANIMCHANNEL_LEGS, blend);
    if (headAnim.IsIdle()) {
        headAnim.animBlendFrames = blend;
        SyncAnimChannels(ANIMCHANNEL_HEAD, ANIMCHANNEL_LEGS, blend);
    }
}

// As with the legs, a busy torso stops the spread altogether, so idle legs follow the head only
// when the torso does too.
void zkActor::SyncAfterHeadPlay() {
    if (Prevented(headAnim) || !torsoAnim.IsIdle()) {
        return;
    }
    const int blend = headAnim.lastAnimBlendFrames;
    torsoAnim.animBlendFrames = blend;
    SyncAnimChannels(ANIMCHANNEL_TORSO, ANIMCHANNEL_HEAD, blend);
    if (legsAnim.IsIdle()) {
        legsAnim.animBlendFrames = blend;
        SyncAnimChannels(ANIMCHANNEL_LEGS, ANIMCHANNEL_HEAD, blend);
    }
}

// skipMs < 0 plays from now; otherwise the start is set back by skipMs.
bool zkActor::StartChannelAnim(int channel, const char* animName, int skipMs) {
    const int anim = GetAnim(channel, animName);
    if (anim == 0) {
        ReportMissingAnim(channel, animName);
        return false;
    }
    zkAnimState& played = ChannelState(channel);
    // The idle flag is cleared only once the animation has been found, so a missing one leaves the
    // channel as it was.
    played.idleAnim = false;
    if (skipMs < 0) {
        played.PlayAnim(anim);
    } else {
        played.PlayAnimSkip(anim, skipMs);
    }
    if (channel == ANIMCHANNEL_TORSO) {
        SyncAfterTorsoPlay();
    } else if (channel == ANIMCHANNEL_LEGS) {
        // ChannelState has already rejected unknown channels, so what remains here is the head.
        SyncAfterLegsPlay();
    } else {
        SyncAfterHeadPlay();
    }
    return true;
}

void zkActor::Event_PlayAnim(int channel, const char* animName) {
    zkThread::ReturnInt(StartChannelAnim(channel, animName, -1) ? 1 : 0);
}

bool zkActor::PlayAnimSkip(int channel, const char* animName, float skipSeconds) {
    int skipMs = SecondsToMs(skipSeconds);
    // 0.5 seconds becomes a skip of 500 ms. A negative time is raised to 0 because
    // StartChannelAnim takes a negative skip to mean a plain play.
    if (skipMs < 0) {
        gameLocal.DPrintf("negative delays not allowed '%s' (%s)\n", animName, GetName());
        skipMs = 0;
    }
    return StartChannelAnim(channel, animName, skipMs);
}

void zkActor::Event_PlayAnimSkip(int channel, const char* animName, float skipSeconds) {
    zkThread::ReturnInt(PlayAnimSkip(channel, animName, skipSeconds) ? 1 : 0);
}

void zkActor::Event_PlayCycle(int channel, const char* animName) {
    const int anim = GetAnim(channel, animName);
    if (anim == 0) {
        ReportMissingAnim(channel, animName);
        zkThread::ReturnInt(0);
        return;
    }
    zkAnimState& played = ChannelState(channel);
    played.idleAnim = false;
    played.CycleAnim(anim);
    if (channel == ANIMCHANNEL_TORSO) {
        SyncAfterTorsoPlay();
    } else if (channel == ANIMCHANNEL_LEGS) {
        // A cycling head is stricter than a head animation played once: torso and legs must both
        // be idle before either follows, whereas SyncAfterHeadPlay moves an idle torso even when
        // the legs are busy.
        SyncAfterLegsPlay();
    } else if (!Prevented(headAnim) && torsoAnim.IsIdle() && legsAnim.IsIdle()) {
        const int blend = headAnim.lastAnimBlendFrames;
        torsoAnim.animBlendFrames = blend;
        SyncAnimChannels(ANIMCHANNEL_TORSO, ANIMCHANNEL_HEAD, blend);
        legsAnim.animBlendFrames = blend;
        SyncAnimChannels(ANIMCHANNEL_LEGS, ANIMCHANNEL_HEAD, blend);
    }
    zkThread::ReturnInt(1);
}

// Hands a channel back to idling. It becomes idle before the lookup result is tested, so even a
// missing animation, reported with 0, leaves the channel free to follow others.
void zkActor::Event_IdleAnim(int channel, const char* animName) {
    const int anim = GetAnim(channel, animName);
    zkAnimState& idle = ChannelState(channel);
    idle.BecomeIdle();
    if (anim == 0) {
        ReportMissingAnim(channel, animName);
        zkThread::ReturnInt(0);
        return;
    }
    if (channel == ANIMCHANNEL_TORSO) {
        // Flagged legs may not be copied, so the torso cycles its own idle. If both are idle, the
        // torso cycles and the legs follow it. If the legs are busy, the torso follows them, and
        // the requested animation only had to exist; it is not played.
        if (Prevented(legsAnim)) {
            torsoAnim.CycleAnim(anim);
        } else if (legsAnim.IsIdle()) {
            torsoAnim.CycleAnim(anim);
            legsAnim.animBlendFrames = torsoAnim.lastAnimBlendFrames;
            SyncAnimChannels(ANIMCHANNEL_LEGS, ANIMCHANNEL_TORSO, torsoAnim.lastAnimBlendFrames);
        } else {
            SyncAnimChannels(ANIMCHANNEL_TORSO, ANIMCHANNEL_LEGS, torsoAnim.animBlendFrames);
        }
        if (headAnim.IsIdle()) {
            SyncAnimChannels(ANIMCHANNEL_HEAD, ANIMCHANNEL_TORSO, torsoAnim.lastAnimBlendFrames);
        }
    } else if (channel == ANIMCHANNEL_LEGS) {
        // The mirror of the torso case, except that the head is synced only when torso and legs
        // are both idle. In the other two cases it stays as it is.
        if (Prevented(torsoAnim)) {
            legsAnim.CycleAnim(anim);
        } else if (torsoAnim.IsIdle()) {
            legsAnim.CycleAnim(anim);
            torsoAnim.animBlendFrames = legsAnim.lastAnimBlendFrames;
            SyncAnimChannels(ANIMCHANNEL_TORSO, ANIMCHANNEL_LEGS, legsAnim.lastAnimBlendFrames);
            if (headAnim.IsIdle()) {
                SyncAnimChannels(ANIMCHANNEL_HEAD, ANIMCHANNEL_LEGS, legsAnim.lastAnimBlendFrames);
            }
        } else {
            SyncAnimChannels(ANIMCHANNEL_LEGS, ANIMCHANNEL_TORSO, legsAnim.animBlendFrames);
        }
    } else {
        IdleHead(anim);
    }
    zkThread::ReturnInt(1);
}

// Chooses whom an idling head goes with. A flagged torso leaves the head to cycle alone; with
// torso and legs idle, the head leads both; with only the torso idle, head and torso follow the
// legs; with a busy torso, the head follows the torso. The given animation is played in the first
// two cases only.
void zkActor::IdleHead(int anim) {
    const int blend = headAnim.lastAnimBlendFrames;
    if (Prevented(torsoAnim)) {
        headAnim.CycleAnim(anim);
    } else if (torsoAnim.IsIdle() && legsAnim.IsIdle()) {
        headAnim.CycleAnim(anim);
        torsoAnim.animBlendFrames = blend;
        SyncAnimChannels(ANIMCHANNEL_TORSO, ANIMCHANNEL_HEAD, blend);
        legsAnim.animBlendFrames = blend;
        SyncAnimChannels(ANIMCHANNEL_LEGS, ANIMCHANNEL_HEAD, blend);
    } else if (torsoAnim.IsIdle()) {
        SyncAnimChannels(ANIMCHANNEL_HEAD, ANIMCHANNEL_LEGS, headAnim.animBlendFrames);
        torsoAnim.animBlendFrames = blend;
        SyncAnimChannels(ANIMCHANNEL_TORSO, ANIMCHANNEL_LEGS, blend);
    } else {
        SyncAnimChannels(ANIMCHANNEL_HEAD, ANIMCHANNEL_TORSO, headAnim.animBlendFrames);
    }
}

// Takes a channel away from its own state and lets it follow another until Event_EnableAnim or a
// new animation state enables it.
void zkActor::Event_OverrideAnim(int channel) {
    switch (channel) {
        case ANIMCHANNEL_TORSO:
            torsoAnim.Disable();
            SyncAnimChannels(ANIMCHANNEL_TORSO, ANIMCHANNEL_LEGS, legsAnim.lastAnimBlendFrames);
            // The head is synced after the torso, so it picks up the animation the torso has just
            // taken from the legs.
            if (headAnim.IsIdle()) {
                SyncAnimChannels(ANIMCHANNEL_HEAD, ANIMCHANNEL_TORSO, torsoAnim.lastAnimBlendFrames);
            }
            break;
        case ANIMCHANNEL_LEGS:
            legsAnim.Disable();
            SyncAnimChannels(ANIMCHANNEL_LEGS, ANIMCHANNEL_TORSO, torsoAnim.lastAnimBlendFrames);
            break;
        case ANIMCHANNEL_HEAD:
            headAnim.Disable();
            // An idle torso has no animation of its own to offer, so the overridden head goes to
            // the legs instead.
            if (torsoAnim.IsIdle()) {
                SyncAnimChannels(ANIMCHANNEL_HEAD, ANIMCHANNEL_LEGS, legsAnim.lastAnimBlendFrames);
            } else {
                SyncAnimChannels(ANIMCHANNEL_HEAD, ANIMCHANNEL_TORSO, torsoAnim.lastAnimBlendFrames);
            }
            break;
        default:
            gameLocal.Error("Unknown anim group");
    }
}

void zkActor::Event_SetSyncedAnimWeight(int channel, int anim, float weight) {
    const bool hasHead = GetHeadEntity() != nullptr;
    auto setWeight = [&](int animChannel) { animator.CurrentAnim(animChannel)->SetSyncedAnimWeight(anim, weight); };
    switch (channel) {
        case ANIMCHANNEL_TORSO:
            setWeight(ANIMCHANNEL_TORSO);
            // Idle legs play a copy of the torso's animation in a blend of their own, so the
            // weight has to be set there as well or the two halves would mix differently.
            if (legsAnim.IsIdle()) {
                setWeight(ANIMCHANNEL_LEGS);
            }
            if (hasHead && headAnim.IsIdle()) {
                setWeight(ANIMCHANNEL_ALL);
            }
            break;
        case ANIMCHANNEL_LEGS:
            setWeight(ANIMCHANNEL_LEGS);
            // The weight reaches the torso only if it is idle; a busy torso is playing something
            // else.
            if (torsoAnim.IsIdle()) {
                setWeight(ANIMCHANNEL_TORSO);
                if (hasHead && headAnim.IsIdle()) {
                    setWeight(ANIMCHANNEL_ALL);
                }
            }
            break;
        case ANIMCHANNEL_HEAD:
            setWeight(hasHead ? ANIMCHANNEL_ALL : ANIMCHANNEL_HEAD);
            if (torsoAnim.IsIdle()) {
                setWeight(ANIMCHANNEL_TORSO);
                if (legsAnim.IsIdle()) {
                    setWeight(ANIMCHANNEL_LEGS);
                }
            }
            break;
        default:
            gameLocal.Error("Unknown anim group");
    }
}

// ---- channel settings and queries ----

void zkActor::Event_StopAnim(int channel, int frames) { ChannelState(channel).StopAnim(frames); }

void zkActor::Event_SetBlendFrames(int channel, int blendFrames) { ChannelState(channel).SetBlendFrames(blendFrames); }

void zkActor::Event_GetBlendFrames(int channel) { zkThread::ReturnInt(ChannelState(channel).animBlendFrames); }

void zkActor::Event_AnimState(int channel, const char* statename, int blendFrames) {
    SetAnimState(channel, statename, blendFrames);
}

void zkActor::Event_GetAnimState(int channel) { zkThread::ReturnString(GetAnimState(channel)); }

void zkActor::Event_InAnimState(int channel, const char* statename) {
    // Tested here so that the error names this query; ChannelState would stop on the same channels
    // with a general message.
    if (!AnimStateChannel(channel)) {
        gameLocal.Error("zkActor::InAnimState: Unknown anim group");
    }
    zkThread::ReturnInt(ChannelState(channel).stateName == statename ? 1 : 0);
}

void zkActor::Event_AnimDone(int channel, int blendFrames) {
    zkThread::ReturnInt(ChannelState(channel).AnimDone(blendFrames) ? 1 : 0);
}

void zkActor::Event_EnableAnim(int channel, int blendFrames) { ChannelState(channel).Enable(blendFrames); }

// Unlike the play events, this query prints nothing for a missing animation, so scripts can use it
// to probe for optional ones.
void zkActor::Event_HasAnim(int channel, const char* animName) {
    zkThread::ReturnFloat(GetAnim(channel, animName) != 0 ? 1.0f : 0.0f);
}

// For scripts that cannot go on without the animation: a missing one is an error, not a return
// value. With a prefix set, the message shows the prefixed name, although the plain name was tried
// too.
void zkActor::Event_CheckAnim(int channel, const char* animName) {
    if (GetAnim(channel, animName) != 0) {
        return;
    }
    if (animPrefix.Length() == 0) {
        gameLocal.Error("Can't find anim '%s' for '%s'", animName, GetName());
    }
    gameLocal.Error("Can't find anim '%s_%s' for '%s'", animPrefix.c_str(), animName, GetName());
}

void zkActor::Event_ChooseAnim(int channel, const char* animName) {
    const int anim = GetAnim(channel, animName);
    // The lookup animator cannot be null once an animation was found, because GetAnim searched
    // that same animator. The length and distance events rely on this as well. The returned full
    // name tells the script which variant was picked.
    zkThread::ReturnString(anim != 0 ? ChannelLookupAnimator(channel)->AnimFullName(anim) : "");
}

void zkActor::Event_AnimLength(int channel, const char* animName) {
    const int anim = GetAnim(channel, animName);
    // The animator counts in milliseconds and scripts in seconds, so 1500 becomes 1.5. A missing
    // animation gives 0.
    zkThread::ReturnFloat(anim != 0 ? ChannelLookupAnimator(channel)->AnimLength(anim) * MS_TO_SECONDS : 0.0f);
}

void zkActor::Event_AnimDistance(int channel, const char* animName) {
    const int anim = GetAnim(channel, animName);
    // This is the straight distance from start to end, not the path walked: a total movement of
    // (3, 4, 0) gives 5, and an animation that returns to its start gives 0.
    zkThread::ReturnFloat(anim != 0 ? ChannelLookupAnimator(channel)->TotalMovementDelta(anim).Length() : 0.0f);
}
