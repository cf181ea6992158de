/*
 * Drives one animation channel of an actor by running a script function on a thread kept for that
 * channel. Init binds the actor, animator and channel and must come before SetState, which picks
 * the function; UpdateState then executes the thread on each call while the state is enabled. The
 * blend frames set along with a state are spent by the next play or cycle call, while
 * lastAnimBlendFrames keeps the count.
 */
#include "game/actors/ActorAnimState.h"

#include "game/actors/Actor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/anim/Animator.h"

bool IsLiveThread(const zkThread* thread) {
    return zkThread::IsListed(thread);
}

zkAnimState::~zkAnimState() { Shutdown(); }

// A live thread from an earlier Init is ended and reused. Cancelling its pending execute event
// leaves the running to UpdateState.
void zkAnimState::Init(zkActor* actor, wqAnimator* channelAnimator, int animChannel) {
    owner = actor;
    animator = channelAnimator;
    channel = animChannel;
    if (!IsLiveThread(thread)) {
        thread = new zkThread();
        thread->DisableAutoRemove();
    }
    thread->End();
    thread->ownerDriven = true;
    thread->CancelEvents(&EV_Thread_Execute);
}

// The thread goes at the next event service rather than now: a restore that
// fails deletes every object it created, this state's thread among them.
void zkAnimState::Shutdown() {
    if (!IsLiveThread(thread)) {
        thread = nullptr;
        return;
    }
    thread->End();
    thread->PostEventMS(&EV_Remove, 0);
    thread = nullptr;
}

// The name must be a function of the actor's script object; an unknown one raises an error before
// any field changes.
void zkAnimState::SetState(const char* name, int blendFrames) {
    const zkScriptFunction* func = owner->scriptObject.GetFunction(name);
    if (func == nullptr) {
        gameLocal.Error("Can't find function '%s' in object '%s'", name, owner->scriptObject.GetTypeName());
    }
    stateName = name;
    disabled = false;
    animBlendFrames = blendFrames;
    lastAnimBlendFrames = blendFrames;
    thread->CallFunction(owner, func, true);
    idleAnim = false;
    if (ai_debugScript.GetInteger() == owner->entityNumber) {
        gameLocal.Printf("%d: %s: Animstate: %s\n", gameLocal.time, owner->GetName(), stateName.c_str());
    }
}

void zkAnimState::StopAnim(int frames) {
    animBlendFrames = 0;
    animator->Clear(channel, gameLocal.time, FramesToMs(frames));
}

// Anim 0 starts nothing but still uses up the pending blend, so a later animation cannot inherit
// it.
void zkAnimState::PlayAnim(int anim) {
    if (anim != 0) {
        animator->PlayAnim(channel, anim, gameLocal.time, FramesToMs(animBlendFrames));
    }
    animBlendFrames = 0;
}

// Backdates the start: at time 5000 with skipMs 200 the animation counts as begun at 4800 and
// enters 200 ms in.
void zkAnimState::PlayAnimSkip(int anim, int skipMs) {
    if (anim != 0) {
        animator->PlayAnim(channel, anim, gameLocal.time - skipMs, FramesToMs(animBlendFrames));
    }
    animBlendFrames = 0;
}

void zkAnimState::CycleAnim(int anim) {
    if (anim != 0) {
        animator->CycleAnim(channel, anim, gameLocal.time, FramesToMs(animBlendFrames), &EV_SyncLegsAnim);
    }
    animBlendFrames = 0;
}

bool zkAnimState::UpdateState() {
    if (disabled) {
        return false;
    }
    thread->GetInterpreter().debug = ai_debugScript.GetInteger() == owner->entityNumber;
    thread->Execute();
    return true;
}

// Calls the remembered state function again through SetState; with no name stored yet, only the
// flag and blend counts change.
void zkAnimState::Enable(int blendFrames) {
    if (!disabled) {
        return;
    }
    disabled = false;
    animBlendFrames = blendFrames;
    lastAnimBlendFrames = blendFrames;
    if (stateName.Length() > 0) {
        SetState(stateName.c_str(), blendFrames);
    }
}

void zkAnimState::Disable() {
    disabled = true;
    idleAnim = false;
}

// True already blendFrames before the end, leaving time to blend out: with an end time of 5000 and
// 4 frames (166 ms) it holds from 4834. A negative end time never counts as done.
bool zkAnimState::AnimDone(int blendFrames) const {
    const int endTime = animator->CurrentAnim(channel)->GetEndTime();
    if (endTime < 0) {
        return false;
    }
    return gameLocal.time >= endTime - FramesToMs(blendFrames);
}

int zkAnimState::GetAnimFlags() const {
    if (disabled || AnimDone(0)) {
        return 0;
    }
    return animator->GetAnimFlags(animator->CurrentAnim(channel)->AnimNum());
}

void zkAnimState::Save(zkSaveGame* savefile) const {
    savefile->WriteObject(owner);
    // The animator is stored as its entity, from which Restore takes the pointer again.
    savefile->WriteObject(animator != nullptr ? animator->GetEntity() : nullptr);
    savefile->WriteObject(thread);
    savefile->WriteString(stateName.c_str());
    savefile->WriteInt(animBlendFrames);
    savefile->WriteInt(lastAnimBlendFrames);
    savefile->WriteInt(channel);
    savefile->WriteBool(idleAnim);
    savefile->WriteBool(disabled);
}

// Reads must keep the order of the writes in Save.
void zkAnimState::Restore(zkRestoreGame* savefile) {
    zkAnimatedEntity* animatorOwner = nullptr;
    savefile->ReadObject(owner);
    savefile->ReadObject(animatorOwner);
    animator = animatorOwner != nullptr ? &animatorOwner->animator : nullptr;
    savefile->ReadObject(thread);
    savefile->ReadString(stateName);
    savefile->ReadInt(animBlendFrames);
    savefile->ReadInt(lastAnimBlendFrames);
    savefile->ReadInt(channel);
    savefile->ReadBool(idleAnim);
    savefile->ReadBool(disabled);
    if (owner == nullptr || animator == nullptr || thread == nullptr || channel < ANIMCHANNEL_ALL ||
        channel > ANIMCHANNEL_HEAD) {
        savefile->Error("zkAnimState::Restore: a channel state without its actor, animator, thread or channel");
    }
}
