// The test model entity: spawning with its own physics and optional head,
// applying the animate mode, copying joints onto the head, turning, and
// the per-frame display. The console commands are in TestModelCommands.cpp.

#include "game/anim/TestModel.h"

#include <cstring>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "baselib/math/Vector.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/anim/DeclModelDef.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SpawnRefusal.h"
#include "game/specific/entity/AnimatedEntity.h"

namespace {

const zkVec4 DEBUG_BOUNDS_COLOUR(1.0f, 0.0f, 1.0f, 1.0f);

// The footstep frame commands send these; the characters that own them declare the same events.
const zkEventDef EV_LeftFoot("leftFoot");
const zkEventDef EV_RightFoot("rightFoot");

// Removes the prefix (compared ignoring case, as spawn keys are) and says whether it was there.
bool StripPrefixNoCase(zkStr& text, const char* prefix) {
    const int length = static_cast<int>(std::strlen(prefix));
    if (zkStr::CompareNoCaseN(text.c_str(), prefix, length) != 0) {
        return false;
    }
    // Text is changed only on a match: "copy_joint_world Head" without "copy_joint_world " leaves
    // "Head".
    text = text.Substring(length, text.Length() - length);
    return true;
}

// The cvar counts animation frames and the result is in milliseconds. Multiplying first keeps the
// integer division's loss below one millisecond: at a rate of 24, 5 frames give 5000 / 24 = 208.
int BlendTimeFromCVar() { return g_testModelBlend.GetInteger() * MSEC_PER_SECOND / ANIM_FRAME_RATE; }

}  // namespace

ZK_CLASS_DECLARATION(zkAnimatedEntity, zkTestModel)
    ZK_EVENT(EV_LeftFoot, zkTestModel::Event_Footstep)
    ZK_EVENT(EV_RightFoot, zkTestModel::Event_Footstep)
ZK_END_CLASS

zkTestModel::~zkTestModel() {
    StopSound(SOUND_CHANNEL_ANY, false);
    if (renderEntity.hModel != nullptr) {
        gameLocal.Printf("Removing testmodel %s\n", RenderModelName(renderEntity.hModel));
    } else {
        gameLocal.Printf("Removing testmodel\n");
    }
    // Cleared only when it still points here, so removing an older test model does not drop a
    // newer one.
    if (gameLocal.testModelEntity == this) {
        gameLocal.testModelEntity = nullptr;
    }
    // The head is an entity of its own and would outlive the body, so its removal is queued here.
    if (zkEntity* headEntity = GetHead(); headEntity != nullptr) {
        headEntity->StopSound(SOUND_CHANNEL_ANY, false);
        headEntity->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

// The field holds a spawn id, with 0 for no head, and is resolved anew on each call. Callers must
// test the result for null.
zkEntity* zkTestModel::GetHead() const { return head != 0 ? gameLocal.EntityForHandle(head) : nullptr; }

zkAnimator* zkTestModel::HeadAnimator() const {
    zkEntity* headEntity = GetHead();
    return headEntity != nullptr ? headEntity->GetAnimator() : nullptr;
}

void zkTestModel::Spawn() {
    // A defaulted render model alone is no reason to refuse; the spawn fails only when the
    // animator has no model definition either.
    if (renderEntity.hModel != nullptr && RenderModelIsDefault(renderEntity.hModel) &&
        animator.ModelDef() == nullptr) {
        gameLocal.Warning("Unable to create testmodel for '%s' : model defaulted", spawnArgs.GetString("model"));
        RefuseSpawn(*this);
        return;
    }
    // Records the mode in force, so Think acts only when the cvar later moves away from it.
    mode = g_testModelAnimate.GetInteger();
    animator.SetOptionFlag(mode == ANIMATE_CYCLE_FIXED_ORIGIN);
    // Must run before SetPhysics below, because it copies origin and axis from the physics object
    // the entity still has. SpawnHead in turn needs physicsObj already placed.
    SpawnPhysics();

    zkVec3 modelOffset;
    spawnArgs.GetVector("offsetModel", "0 0 0", modelOffset);
    if (spawnArgs.GetString("model_head")[0] != '\0') {
        SpawnHead(modelOffset);
    }

    // Storing the negative spawn time lets material time count from the spawn: at 2500 ms the
    // value is -2.5, and adding the current 2.5 seconds gives 0.
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = -static_cast<float>(gameLocal.time) * MS_TO_SECONDS;
    SetPhysics(&physicsObj);
    const zkAngles angles = physicsObj.GetAxis().ToAngles();
    gameLocal.Printf("Added testmodel at origin = '%s',  angles = '%s'\n", physicsObj.GetOrigin().ToString(2),
                     zkVec3(angles.pitch, angles.yaw, angles.roll).ToString(2));
    BecomeActive(THINK_GENERAL);
}

void zkTestModel::SpawnPhysics() {
    physicsObj.SetSelf(this);
    physicsObj.SetOrigin(GetPhysics()->GetOrigin());
    // Zero means "not set" here, so the cvar cannot force a pitch of exactly 0; the entity's own
    // axis is then kept.
    if (g_testModelPitch.GetFloat() != 0.0f) {
        zkAngles angles = GetPhysics()->GetAxis().ToAngles();
        angles.pitch = g_testModelPitch.GetFloat();
        physicsObj.SetAxis(angles.ToMat3());
    } else {
        physicsObj.SetAxis(GetPhysics()->GetAxis());
    }

    zkBounds bounds;
    // Explicit "mins" and "maxs" win over "size". A size of "32 32 72" gives a box from (-16, -16,
    // 0) to (16, 16, 72), with the origin at the centre of its base. With neither, no clip box is
    // set.
    if (spawnArgs.FindKey("mins") != nullptr) {
        spawnArgs.GetVector("mins", nullptr, bounds.min);
        spawnArgs.GetVector("maxs", nullptr, bounds.max);
    } else if (zkVec3 size; spawnArgs.GetVector("size", nullptr, size)) {
        bounds = zkBounds(zkVec3(-size.x * 0.5f, -size.y * 0.5f, 0.0f), zkVec3(size.x * 0.5f, size.y * 0.5f, size.z));
    } else {
        return;
    }
    physicsObj.SetClipBox(bounds, 1.0f);
    physicsObj.SetContents(0);
}

void zkTestModel::SpawnHead(const zkVec3& modelOffset) {
    const char* headJointName = spawnArgs.GetString("head_joint");
    const int joint = animator.GetJointHandle(headJointName);
    if (joint == -1) {
        gameLocal.Warning("Joint '%s' not found for 'head_joint'", headJointName);
        return;
    }
    // The body's "snd_" keys are passed on so that the head has the same sound entries when its
    // animation asks for them.
    zkDict headArgs;
    for (const zkDictPair* pair = spawnArgs.MatchPrefix("snd_"); pair != nullptr;
         pair = spawnArgs.MatchPrefix("snd_", pair)) {
        headArgs.Set(pair->GetKey(), pair->GetValue());
    }
    zkEntity* headEntity = gameLocal.SpawnEntityType(wqAnimatedEntity::Type, &headArgs);
    if (headEntity == nullptr) {
        return;
    }
    // Stored before ReadCopyJoints, which finds the head through this id.
    head = gameLocal.GetSpawnId(headEntity);

    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    animator.GetJointTransform(joint, gameLocal.time, jointOrigin, jointAxis);
    zkVec3 headOffset;
    spawnArgs.GetVector("head_offset", "0 0 0", headOffset);
    // The joint origin and both offsets are in the body's model space, so their sum is turned by
    // the body's axis before the world origin is added. With an unturned body at (100, 0, 0), a
    // joint at (0, 0, 60) and a head offset of (0, 0, 4), the head lands at (100, 0, 64).
    const zkVec3 headOrigin =
        physicsObj.GetOrigin() + (jointOrigin + modelOffset + headOffset) * physicsObj.GetAxis();
    headEntity->SetModel(spawnArgs.GetString("model_head"));
    headEntity->SetOrigin(headOrigin);
    headEntity->SetAxis(physicsObj.GetAxis());
    headEntity->BindToJoint(this, headJointName, true);
    // Comes after SetModel because the joint names are looked up on the head's skeleton too.
    ReadCopyJoints();
}

void zkTestModel::ReadCopyJoints() {
    const zkAnimator* headAnimator = HeadAnimator();
    if (headAnimator == nullptr) {
        return;
    }
    // The shorter prefix matches both kinds of key. The joint's name is part of the key, and the
    // value is not used.
    for (const zkDictPair* pair = spawnArgs.MatchPrefix("copy_joint"); pair != nullptr;
         pair = spawnArgs.MatchPrefix("copy_joint", pair)) {
        zkStr jointName = pair->GetKey();
        copyJoints_t copy{};
        // The trailing space tells the two forms apart: "copy_joint_world Head" copies Head in
        // world space, "copy_joint jaw" copies jaw in local space.
        if (StripPrefixNoCase(jointName, "copy_joint_world ")) {
            copy.mod = JMOD_WORLD_OVERRIDE;
        } else {
            StripPrefixNoCase(jointName, "copy_joint ");
            copy.mod = JMOD_LOCAL_OVERRIDE;
        }
        // The same name must exist on both skeletons. A pair missing on either side is reported
        // and dropped, so CopyJointsToHead can use the stored handles without checking them.
        copy.from = animator.GetJointHandle(jointName.c_str());
        if (copy.from == -1) {
            gameLocal.Warning("Unknown copy_joint '%s'", jointName.c_str());
            continue;
        }
        copy.to = headAnimator->GetJointHandle(jointName.c_str());
        if (copy.to == -1) {
            gameLocal.Warning("Unknown copy_joint '%s' on head", jointName.c_str());
            continue;
        }
        copyJoints.Append(copy);
    }
}

// The tool does not outlive a load. It is hidden at once, not only removed
// with the next events: the present pass after the load then draws it no
// more, so the entities after it take the render handles they take in a
// world without it, and their next save writes the same.
void zkTestModel::Restore(zkRestoreGame*) {
    Hide();
    PostEventMS(&EV_ImmediateRemove, 0);
}

void zkTestModel::Event_Footstep() { StartSound("snd_footstep", SOUND_CHANNEL_BODY, 0, false, nullptr); }

void zkTestModel::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        // Only the current test model with an anim chosen follows the cvar; others keep the mode
        // they have.
        if (anim != 0 && gameLocal.testModelEntity == this && g_testModelAnimate.GetInteger() != mode) {
            StopBodyAndHeadSounds();
            ApplyAnimateMode(g_testModelAnimate.GetInteger());
        }
        // This mode plays single passes and restarts them here. With starttime 1000 and animtime
        // 800, the first think at or after 1800 begins the next pass, and its own time becomes the
        // new starttime.
        if (mode == ANIMATE_CYCLE_ORIGIN_RESET && gameLocal.time >= starttime + animtime) {
            starttime = gameLocal.time;
            StopSound(SOUND_CHANNEL_ANY, false);
            PlayOnce(BlendTimeFromCVar());
        }
        CopyJointsToHead();
        RunPhysics();
        TurnAndLinkClip();
    }
    // Outside the test above, so the model is still animated and drawn when THINK_GENERAL is off.
    UpdateAnimation();
    PresentRenderEntity();
    if (ai_debugMove.GetBool() && gameRenderWorld != nullptr) {
        const zkBounds& bounds = physicsObj.GetBounds();
        const zkVec3& origin = physicsObj.GetOrigin();
        // The physics bounds are relative to the origin, so both corners are moved into the world.
        // The box is not turned with the model.
        RenderWorldDebugBounds(gameRenderWorld, DEBUG_BOUNDS_COLOUR,
                               zkBounds(bounds.min + origin, bounds.max + origin));
    }
    if (gameLocal.testModelEntity == this && g_showTestModelFrame.GetBool() && anim != 0) {
        ShowFrame();
    }
}

void zkTestModel::StopBodyAndHeadSounds() {
    StopSound(SOUND_CHANNEL_ANY, false);
    if (zkEntity* headEntity = GetHead(); headEntity != nullptr) {
        headEntity->StopSound(SOUND_CHANNEL_ANY, false);
    }
}

void zkTestModel::ApplyAnimateMode(int newMode) {
    const int blendTime = BlendTimeFromCVar();
    const int now = gameLocal.time;
    // Stays null when no head anim is chosen, and each case then drives the body alone.
    zkAnimator* headAnimator = headAnim != 0 ? HeadAnimator() : nullptr;
    switch (newMode) {
        case ANIMATE_CYCLE_FIXED_ORIGIN:
        case ANIMATE_CYCLE_CONTINUOUS:
            animator.CycleAnim(ANIMCHANNEL_ALL, anim, now, blendTime, nullptr);
            // Every case writes this flag, so a fixed origin from the previous mode cannot linger.
            animator.SetOptionFlag(newMode == ANIMATE_CYCLE_FIXED_ORIGIN);
            if (headAnimator != nullptr) {
                headAnimator->CycleAnim(ANIMCHANNEL_ALL, headAnim, now, blendTime);
            }
            break;
        case ANIMATE_FRAME_BY_FRAME:
        case ANIMATE_FRAME_FIXED_ORIGIN:
            // Holds the pose at the frame field instead of letting time advance it; the head is
            // given the same frame number.
            animator.SetFrame(ANIMCHANNEL_ALL, anim, frame, now, blendTime);
            animator.SetOptionFlag(newMode == ANIMATE_FRAME_FIXED_ORIGIN);
            if (headAnimator != nullptr) {
                headAnimator->SetFrame(ANIMCHANNEL_ALL, headAnim, frame, now, blendTime);
            }
            break;
        case ANIMATE_PLAY_ONCE:
            animator.PlayAnim(ANIMCHANNEL_ALL, anim, now, blendTime);
            animator.SetOptionFlag(false);
            if (headAnimator != nullptr) {
                headAnimator->PlayAnim(ANIMCHANNEL_ALL, headAnim, now, blendTime);
            }
            break;
        default:
            // Modes without a case of their own, the origin reset among them, end up here. An anim
            // of one frame has nothing to play through, so it is cycled instead.
            if (animator.NumFrames(anim) > 1) {
                PlayOnce(blendTime);
            } else {
                animator.CycleAnim(ANIMCHANNEL_ALL, anim, now, blendTime, nullptr);
                if (headAnimator != nullptr) {
                    headAnimator->CycleAnim(ANIMCHANNEL_ALL, headAnim, now, blendTime);
                }
            }
            animator.SetOptionFlag(false);
            break;
    }
    // Takes the cvar's value, the one Think compares with, so the change is not applied again next
    // frame.
    mode = g_testModelAnimate.GetInteger();
}

void zkTestModel::PlayOnce(int blendTime) {
    const int now = gameLocal.time;
    animator.PlayAnim(ANIMCHANNEL_ALL, anim, now, blendTime);
    zkAnimator* headAnimator = headAnim != 0 ? HeadAnimator() : nullptr;
    if (headAnimator == nullptr) {
        return;
    }
    headAnimator->PlayAnim(ANIMCHANNEL_ALL, headAnim, now, blendTime);
    // The body keeps moving while the longer head anim plays on.
    if (animator.AnimLength(anim) < headAnimator->AnimLength(headAnim)) {
        // Has to follow PlayAnim, which starts the blend changed here. For a body anim of 800 ms
        // and a head anim of 2000 ms, the count of -1 lets the body repeat instead of stopping
        // after one pass.
        animator.CurrentAnim(ANIMCHANNEL_ALL)->SetCycleCount(-1);
    }
}

void zkTestModel::CopyJointsToHead() {
    zkAnimator* headAnimator = HeadAnimator();
    if (headAnimator == nullptr) {
        return;
    }
    const zkEntity* headEntity = GetHead();
    const zkVec3& headOrigin = headEntity->GetPhysics()->GetOrigin();
    // For a pure rotation the transpose is the inverse, so multiplying by it turns world
    // directions into the head's space.
    const zkMat3 headAxisTranspose = headEntity->GetPhysics()->GetAxis().Transpose();
    for (int i = 0; i < copyJoints.Num(); i++) {
        const copyJoints_t& copy = copyJoints[i];
        zkVec3 position;
        zkMat3 axis;
        if (copy.mod == JMOD_WORLD_OVERRIDE) {
            GetJointWorldTransformAt(copy.from, gameLocal.time, position, axis);
            // Moves the joint from the world into the head's space: with an unturned head at (100,
            // 0, 64), a joint at (100, 2, 70) becomes (0, 2, 6). Local copies need no such step.
            position = (position - headOrigin) * headAxisTranspose;
            axis = axis * headAxisTranspose;
        } else {
            animator.GetJointLocalTransform(copy.from, gameLocal.time, position, axis);
        }
        headAnimator->SetJointPos(copy.to, copy.mod, position);
        headAnimator->SetJointAxis(copy.to, copy.mod, axis);
    }
}

void zkTestModel::TurnAndLinkClip() {
    zkAngles angles;
    physicsObj.GetAngles(angles);
    // The cvar is in turns per minute and the physics wants degrees per second: 10 gives 10 * 360
    // / 60 = 60.
    const float yawSpeed = g_testModelRotate.GetFloat() * zkMath::FULL_TURN_DEGREES / SECONDS_PER_MINUTE;
    // Restarted every frame from the present angles and time, so a changed speed takes effect
    // without a jump. EXTRAP_NO_STOP keeps the turn going despite the duration of 0.
    physicsObj.SetAngularExtrapolation(EXTRAP_LINEAR | EXTRAP_NO_STOP, gameLocal.time, 0, angles,
                                       zkAngles(0.0f, yawSpeed, 0.0f), zkAngles(0.0f, 0.0f, 0.0f));

    zkClipModel* clipModel = physicsObj.GetClipModel();
    const zkDeclModelDef* modelDef = animator.ModelDef();
    if (clipModel == nullptr || modelDef == nullptr) {
        return;
    }
    // Zeroed so that the link position stays defined even if the lookup below writes nothing.
    zkVec3 jointOrigin = vec3Zero;
    zkMat3 jointAxis;
    animator.GetJointTransform(animator.GetJointHandle("origin"), gameLocal.time, jointOrigin, jointAxis);
    // The clip box follows the "origin" joint, so it stays with an animation that moves away from
    // the entity. The visual offset is taken off in model space, before the turn into the world;
    // the physics origin itself is not moved.
    const zkVec3 linkOrigin =
        (jointOrigin - modelDef->GetVisualOffset()) * physicsObj.GetAxis() + physicsObj.GetOrigin();
    clipModel->Link(gameLocal.clip, this, 0, linkOrigin, clipModel->GetAxis());
}

// Think calls this every frame, and only with an anim chosen.
void zkTestModel::ShowFrame() {
    const zkAnimBlend* body = animator.CurrentAnim(ANIMCHANNEL_ALL);
    gameLocal.Printf("^5 Anim: ^7%s  ^5Frame: ^7%d/%d  Time: %.3f\n", animator.AnimFullName(anim),
                     body->GetFrameNumber(gameLocal.time), body->NumFrames(),
                     static_cast<double>(gameLocal.time - body->GetStartTime()) * MS_TO_SECONDS);
    zkAnimator* headAnimator = headAnim != 0 ? HeadAnimator() : nullptr;
    if (headAnimator == nullptr) {
        // Makes up for the missing head line, so the output takes three line ends with or without
        // a head and keeps its height.
        gameLocal.Printf("\n\n");
        return;
    }
    // The head's frame and time come from its own blend, since its anim may differ in length and
    // start from the body's.
    const zkAnimBlend* headBlend = headAnimator->CurrentAnim(ANIMCHANNEL_ALL);
    gameLocal.Printf("^5 Head: ^7%s  ^5Frame: ^7%d/%d  Time: %.3f\n\n", headAnimator->AnimFullName(headAnim),
                     headBlend->GetFrameNumber(gameLocal.time), headBlend->NumFrames(),
                     static_cast<double>(gameLocal.time - headBlend->GetStartTime()) * MS_TO_SECONDS);
}
