/*
 * Runs a prop that plays animations on request and can turn into a ragdoll when triggered or
 * killed. Scripts pick an animation, which activates the prop, and then poll animDone, cleared at
 * the start of a sequence and raised at its end. Posing, returning to the default animation and
 * the ragdoll after death go through events posted with no delay, so they run from the event queue
 * and not inside the call that asked for them.
 */
#include "game/specific/props/AnimatedProp.h"

#include "baselib/math/Rotation.h"
#include "game/GameLocal.h"
#include "game/anim/AnimTypes.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/props/PropKeys.h"

extern const zkEventDef EV_Activate;
extern const zkEventDef EV_WqIsAnimDone;
extern const zkEventDef EV_WqPositionDefaultPose;
extern const zkEventDef EV_WqSetAnim;
extern const zkEventDef EV_WqStartDefaultAnim;

namespace {
const zkEventDef EV_PropFootstep("footstep");
const zkEventDef EV_PropLeftFoot("leftFoot");
const zkEventDef EV_PropRightFoot("rightFoot");

}  // namespace

// The three footstep events share one handler, so left and right feet sound the same.
ZK_CLASS_DECLARATION(zkAnimated, wqAnimated)
    ZK_EVENT(EV_Activate, wqAnimated::ForwardActivate)
    ZK_EVENT(EV_WqSetAnim, wqAnimated::Event_SetAnim)
    ZK_EVENT(EV_WqIsAnimDone, wqAnimated::Event_IsAnimDone)
    ZK_EVENT(EV_AnimDone, wqAnimated::ForwardAnimDone)
    ZK_EVENT(EV_AnimatedStart, wqAnimated::Event_Start)
    ZK_EVENT(EV_WqPositionDefaultPose, wqAnimated::Event_PositionDefaultPose)
    ZK_EVENT(EV_WqStartDefaultAnim, wqAnimated::Event_StartDefaultAnim)
    ZK_EVENT(EV_PropFootstep, wqAnimated::Event_Footstep)
    ZK_EVENT(EV_PropLeftFoot, wqAnimated::Event_Footstep)
    ZK_EVENT(EV_PropRightFoot, wqAnimated::Event_Footstep)
ZK_END_CLASS

void wqAnimated::Spawn() {
    // Only a prop given health can be damaged.
    entityFlags.takedamage = health > 0;
    // Nothing plays yet, so a script that waits before the first animation is not held up.
    animDone = true;
    if (spawnArgs.GetString("start_anim")[0] == '\0') {
        // Posted rather than called, so the pose is set after spawning is complete.
        PostEventMS(&EV_WqPositionDefaultPose, 0);
    }
}

void wqAnimated::Save(zkSaveGame* savefile) const { savefile->WriteBool(animDone); }

void wqAnimated::Restore(zkRestoreGame* savefile) { savefile->ReadBool(animDone); }

void wqAnimated::Event_SetAnim(const char* animName) {
    SetAnim(animator.GetAnim(animName));
    // Choosing the animation does not start it; the prop activates itself, as its own activator,
    // to do that.
    ProcessEvent(&EV_Activate, this);
}

void wqAnimated::Event_IsAnimDone(int /*unused*/) { zkThread::ReturnInt(animDone ? 1 : 0); }

void wqAnimated::Event_Start() {
    StartSequence();
    // From here a polling script gets 0 until Event_AnimDone raises the flag.
    animDone = false;
}

void wqAnimated::Event_PositionDefaultPose() {
    const char* pose = spawnArgs.GetString("defaultPose");
    if (pose[0] == '\0') {
        return;
    }
    // Freezes the prop on one frame of the pose, frame 1 unless "pose_frame" says otherwise, with
    // no blend time. The forced update makes the joints take it at once.
    animator.SetFrame(ANIMCHANNEL_ALL, animator.GetAnim(pose), spawnArgs.GetInt("pose_frame", "1"), gameLocal.time,
                      0);
    animator.ForceUpdate();
    UpdateVisuals();
    UpdateAnimation();
}

void wqAnimated::Event_StartDefaultAnim() {
    if (spawnArgs.GetString("start_anim")[0] != '\0') {
        return;
    }
    animator.ClearAllAnims(gameLocal.time, 0);
    // Multiplying before the integer division keeps precision: 4 frames at 24 a second give 4000 /
    // 24 = 166 ms, where dividing first would give 164.
    const int blendMs = GetBlendFrames() * static_cast<int>(MS_PER_SECOND) / ANIM_FRAME_RATE;
    animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim(""), gameLocal.time, blendMs, nullptr);
}

void wqAnimated::Event_Footstep() { StartSound("snd_footstep", SOUND_CHANNEL_BODY3, 0, false, nullptr); }

void wqAnimated::Event_Activate(zkEntity* activator) {
    // For such a prop a trigger means collapse, so the normal activation with its animation is
    // skipped.
    if (PropBool(spawnArgs, "ragdollOnTrigger", "0")) {
        StartRagdoll();
        return;
    }
    zkAnimated::Event_Activate(activator);
}

void wqAnimated::Event_AnimDone(int animIndex) {
    FinishAnim(animIndex);
    if (PropBool(spawnArgs, "resetDefaultAnim", "0")) {
        PostEventMS(&EV_WqStartDefaultAnim, 0);
    } else {
        // Raised only when no default animation is to follow.
        animDone = true;
    }
}

bool wqAnimated::StartRagdoll() {
    // Returns false when there is no articulated figure. One already active answers true and is
    // left alone, so a second trigger cannot throw it back to its starting place.
    if (!af.IsLoaded()) {
        return false;
    }
    if (af.IsActive()) {
        return true;
    }
    zkPhysics_AF* figure = af.GetPhysics();
    // Rotation comes before translation because it turns about the world origin. For a prop at
    // (100, 0, 0) facing 90 degrees left, the reverse order would carry the figure to (0, 100, 0).
    figure->Rotate(GetPhysics()->GetAxis().ToRotation());
    figure->Translate(GetPhysics()->GetOrigin());
    const bool started = zkAnimated::Event_StartRagdoll();
    const float now = static_cast<float>(gameLocal.time) / MS_PER_SECOND;
    // The ramp is in absolute seconds and by default begins in the past: at 10 s it runs from 8.4
    // to 10.8, so two thirds have passed when the ragdoll starts.
    figure->SetTimeScaleRamp(now + spawnArgs.GetFloat("ragdoll_slomoStart", "-1.6"),
                             now + spawnArgs.GetFloat("ragdoll_slomoEnd", "0.8"));
    // Resting first clears old motion, and activating then wakes the figure; the other way round
    // it would be left asleep.
    figure->PutToRest();
    figure->Activate();
    // The animator takes its pose from the figure before the frame is built, so the first ragdoll
    // frame already shows the figure's joints.
    af.UpdateAnimatorPose();
    animator.CreateFrame(gameLocal.time, true);
    UpdateVisuals();
    return started;
}

void wqAnimated::Killed(zkEntity* /*inflictor*/, zkEntity* /*attacker*/, int /*damage*/, const zkVec3& /*dir*/,
                        int /*location*/) {
    // Animations are cleared so that they do not compete with the ragdoll; one already running is
    // not started again.
    animator.ClearAllAnims(gameLocal.time, 0);
    if (!af.IsActive()) {
        PostEventMS(&EV_StartRagdoll, 0);
    }
}

bool wqAnimated::UpdateJointControllers() {
    const bool changed = zkAFEntity_Base::UpdateJointControllers();
    // The jaw is moved on every call, after the figure's joints, whether or not those changed.
    UpdateJawFlap(&animator);
    return changed;
}

void wqAnimated::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                        float damageScale, int location) {
    // A hit that gibs the prop ends here, so ordinary damage is not applied as well.
    if (DamageCanGib(inflictor, attacker, dir, damageDefName)) {
        return;
    }
    zkAFEntity_Gibbable::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}
