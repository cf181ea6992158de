/*
 * Runs a model entity that plays a single animation or a numbered sequence when activated, can
 * turn into a ragdoll, and can fire volleys of projectiles from its joints. Spawn reads the
 * settings and sets the first pose; activation then starts an animation and posts a delayed done
 * event, whose handler fires the targets and may advance, remove or rearm the entity. A sequence
 * is tracked by currentAnimIndex against numAnims, while a single animation relies on the
 * activated flag. A volley keeps itself going by posting its next shot. Restored numbers are
 * checked against the model before use.
 */
#include "game/world/Animated.h"

#include <algorithm>

#include "game/actors/ActorAnimState.h"
#include "game/anim/AnimTypes.h"
#include "game/commands/SpawnCommands.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/projectiles/Projectile.h"

namespace {

// The actor's footstep events, which animation frame commands send; a
// definition of the same name shares the actor's event number.
const zkEventDef EV_Footstep("footstep");
// Left, right and plain footsteps end in one handler and play the same sound.
const zkEventDef EV_FootstepLeft("leftFoot");
const zkEventDef EV_FootstepRight("rightFoot");

}  // namespace

const zkEventDef EV_AnimatedStart("<start>");
const zkEventDef EV_StartRagdoll("startRagdoll");
const zkEventDef EV_AnimDone("<AnimDone>", "d");
// Four strings, an int and a float: projectile, sound, launch joint, target joint, number of shots
// and frame delay.
const zkEventDef EV_LaunchMissiles("launchMissiles", "ssssdf");
// Carries the state of a running volley as four ints: launch joint, target joint, shots left and
// frame delay.
const zkEventDef EV_LaunchMissilesUpdate("<launchMissiles>", "dddd");

ZK_CLASS_DECLARATION(zkAFEntity_Gibbable, zkAnimated)
    ZK_EVENT(EV_Activate, zkAnimated::ForwardActivate)
    ZK_EVENT(EV_AnimatedStart, zkAnimated::Event_Start)
    ZK_EVENT(EV_StartRagdoll, zkAnimated::ForwardStartRagdoll)
    ZK_EVENT(EV_AnimDone, zkAnimated::Event_AnimDone)
    ZK_EVENT(EV_Footstep, zkAnimated::Event_Footstep)
    ZK_EVENT(EV_FootstepLeft, zkAnimated::Event_Footstep)
    ZK_EVENT(EV_FootstepRight, zkAnimated::Event_Footstep)
    ZK_EVENT(EV_LaunchMissiles, zkAnimated::Event_LaunchMissiles)
    ZK_EVENT(EV_LaunchMissilesUpdate, zkAnimated::Event_LaunchMissilesUpdate)
ZK_END_CLASS

const char* zkAnimated::Place() const { return GetPhysics()->GetOrigin().ToString(0); }

void zkAnimated::Spawn() {
    const char* soundJointName = spawnArgs.GetString("sound_bone", "origin");
    soundJoint = animator.GetJointHandle(soundJointName);
    // -1 means the joint was not found. That is worth a warning only when there is a model to look
    // in, and the entity spawns either way.
    if (soundJoint == -1 && animator.ModelDef() != nullptr) {
        gameLocal.Warning("zkAnimated '%s' at (%s): cannot find joint '%s' for sound playback", GetName(), Place(),
                          soundJointName);
    }
    LoadAF();
    if (spawnArgs.GetInt("combatModel") != 0) {
        combatModel = new zkClipModel(modelDefHandle);
    }
    if (spawnArgs.GetInt("takeDamage") != 0) {
        entityFlags.takedamage = true;
    }
    blendFrames = 0;
    currentAnimIndex = 0;
    numAnims = spawnArgs.GetInt("num_anims", "0");
    blendFrames = spawnArgs.GetInt("blend_in");
    // A sequence starts from "anim1"; without num_anims the single key "anim" is used. An empty
    // name leaves anim at 0, which means no animation.
    const char* animName = spawnArgs.GetString(numAnims != 0 ? "anim1" : "anim");
    anim = 0;
    if (animName[0] != '\0') {
        anim = animator.GetAnim(animName);
        if (anim == 0) {
            gameLocal.Error("zkAnimated '%s' at (%s): cannot find anim '%s'", GetName(), Place(), animName);
        }
    }
    if (spawnArgs.GetInt("hide") != 0) {
        Hide();
        // A single animation on a hidden entity starts without a blend, as there is no visible
        // pose to blend from. A sequence keeps its blend for the steps between animations.
        if (numAnims == 0) {
            blendFrames = 0;
        }
    } else if (spawnArgs.FindKey("start_anim") != nullptr) {
        const char* startName = spawnArgs.GetString("start_anim");
        const int startAnim = animator.GetAnim(startName);
        if (startAnim == 0) {
            gameLocal.Error("zkAnimated '%s' at (%s): cannot find start_anim '%s'", GetName(), Place(), startName);
        }
        // This plays in the meantime; anim still holds the one from "anim" or "anim1", and
        // blendFrames is kept so that activation can blend over from here.
        animator.CycleAnim(ANIMCHANNEL_ALL, startAnim, gameLocal.time, 0);
    } else if (anim != 0) {
        // Holds the entity on the first frame of its animation until it is activated.
        animator.SetFrame(ANIMCHANNEL_ALL, anim, 1, gameLocal.time, 0);
        if (numAnims == 0) {
            blendFrames = 0;
        }
    }
    // Without the key the value is -1 and nothing is posted. A wait of 0 does count and posts the
    // activation with no delay.
    const float wait = spawnArgs.GetFloat("wait", "-1");
    if (wait >= 0.0f) {
        // The entity is its own activator here, and so it is also the one passed on to its
        // targets.
        PostEventSec(&EV_Activate, wait, static_cast<zkEntity*>(this));
    }
}

bool zkAnimated::LoadAF() {
    // Having no ragdoll is normal, so this returns false without a warning, and Event_StartRagdoll
    // later finds nothing loaded.
    if (spawnArgs.FindKey("ragdoll") == nullptr) {
        return false;
    }
    af.SetAnimator(GetAnimator());
    return af.Load(this, spawnArgs.GetString("ragdoll"));
}

// The activator is kept as a handle and looked up on each use, which also lets Save write it as a
// plain int.
zkEntity* zkAnimated::GetActivator() const { return gameLocal.EntityForHandle(activator); }

void zkAnimated::ForwardActivate(zkEntity* activatedBy) { Event_Activate(activatedBy); }

// The event is declared without a result, so the bool is dropped here; direct callers of
// Event_StartRagdoll can still use it.
void zkAnimated::ForwardStartRagdoll() { Event_StartRagdoll(); }

void zkAnimated::Event_Activate(zkEntity* activatedBy) {
    // In a sequence each activation moves one step on, even while an animation is running; the
    // activated flag is not consulted.
    if (numAnims != 0) {
        PlayNextAnim();
        activator = gameLocal.HandleOf(activatedBy);
        return;
    }
    // A single animation ignores further activations until Event_AnimDone clears the flag.
    if (activated) {
        return;
    }
    activated = true;
    activator = gameLocal.HandleOf(activatedBy);
    ProcessEvent(&EV_AnimatedStart);
}

void zkAnimated::PrintCinematic(const char* what) const {
    if (g_debugCinematic.GetBool()) {
        const char* animName = anim != 0 ? animator.AnimFullName(anim) : "";
        gameLocal.Printf("%d: '%s' %s anim '%s'\n", gameLocal.frameNumber, GetName(), what,
                         animName != nullptr ? animName : "");
    }
}

// Needs anim to be a valid, nonzero number. The index is carried in the done event, so the handler
// knows which step ended even if currentAnimIndex has moved on since.
void zkAnimated::CycleWithDone(int cycleCount, int doneIndex) {
    animator.CycleAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, FramesToMs(blendFrames), nullptr);
    zkAnimBlend* blend = animator.CurrentAnim(ANIMCHANNEL_ALL);
    // The count has to be set before the length is asked for, because the length depends on the
    // number of cycles.
    blend->SetCycleCount(cycleCount);
    const int length = blend->PlayLength();
    // A negative length stands for an animation without an end. No done event is posted then, so
    // it neither advances the sequence nor fires targets.
    if (length >= 0) {
        PostEventMS(&EV_AnimDone, length, doneIndex);
    }
}

void zkAnimated::ShowNewPose() {
    // Shifts the material's clock so that its effects begin with the animation: at 5000 ms the
    // offset is -5, and material time starts from 0.
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = -static_cast<float>(gameLocal.time) / MS_PER_SECOND;
    animator.ForceUpdate();
    UpdateAnimation();
    UpdateVisuals();
    PresentRenderEntity();
}

void zkAnimated::Event_Start() {
    Show();
    if (numAnims != 0) {
        PlayNextAnim();
        return;
    }
    if (anim != 0) {
        PrintCinematic("start");
        // Index 1 with numAnims at 0 passes the "last animation" test in Event_AnimDone, so the
        // "remove" key works for a single animation too.
        CycleWithDone(spawnArgs.GetInt("cycle", "1"), 1);
    }
    ShowNewPose();
}

void zkAnimated::PlayNextAnim() {
    // currentAnimIndex counts the steps taken. With num_anims at 3, three calls play anim1 to
    // anim3; the fourth finds 3 >= 3, hides the entity and resets to 0, and the fifth starts again
    // at anim1.
    if (currentAnimIndex >= numAnims) {
        Hide();
        if (spawnArgs.GetInt("remove") != 0) {
            // Removal is posted instead of done on the spot, so the entity still exists while the
            // calling methods finish.
            PostEventMS(&EV_ImmediateRemove, 0);
        } else {
            currentAnimIndex = 0;
        }
        return;
    }
    Show();
    currentAnimIndex++;
    const zkDictPair* animKey = spawnArgs.FindKey(FormatTemp("anim%d", currentAnimIndex));
    // A gap in the numbering uses up a step: the channels are cleared and no done event is posted,
    // so the sequence waits for another activation.
    if (animKey == nullptr) {
        anim = 0;
        animator.Clear(ANIMCHANNEL_ALL, gameLocal.time, FramesToMs(blendFrames));
        return;
    }
    const char* animName = animKey->GetValue();
    anim = animator.GetAnim(animName);
    if (anim == 0) {
        gameLocal.Warning("missing anim '%s' on %s", animName, GetName());
        return;
    }
    PrintCinematic("start");
    int cycleCount = spawnArgs.GetInt("cycle", "1");
    // -1 cycles makes the last animation run without end, which also means that no done event
    // follows it.
    if (currentAnimIndex == numAnims && spawnArgs.GetInt("loop_last_anim") != 0) {
        cycleCount = -1;
    }
    CycleWithDone(cycleCount, currentAnimIndex);
    ShowNewPose();
}

void zkAnimated::Event_AnimDone(int animIndex) {
    PrintCinematic("end");
    // For a sequence this holds after its last animation. Removal takes precedence over advancing.
    if (animIndex >= numAnims && spawnArgs.GetInt("remove") != 0) {
        Hide();
        PostEventMS(&EV_ImmediateRemove, 0);
    } else if (spawnArgs.GetInt("auto_advance") != 0) {
        PlayNextAnim();
    } else {
        // Lets a single animation be activated again.
        activated = false;
    }
    // Targets fire after each finished animation, not just the last, including when the entity has
    // just been hidden for removal. They receive whoever activated this entity.
    ActivateTargets(GetActivator());
}

bool zkAnimated::Event_StartRagdoll() {
    if (!af.IsLoaded()) {
        return false;
    }
    // Starting twice is not an error: a ragdoll already active is left undisturbed and reported as
    // success.
    if (af.IsActive()) {
        return true;
    }
    // The entity's own clipping is switched off before the ragdoll bodies take over from the
    // animated pose.
    GetPhysics()->DisableClip();
    af.StartFromAnimation(spawnArgs.GetInt("velocityTime", "0"));
    return true;
}

void zkAnimated::Event_Footstep() { StartSound("snd_footstep", SOUND_CHANNEL_BODY, 0, false, nullptr); }

bool zkAnimated::GetSoundOrigin(zkVec3& origin, zkMat3& axis) {
    zkVec3 offset = vec3Zero;
    zkMat3 jointAxis;
    // Model space: the entity core turns the offset by the axis and adds the origin itself.
    animator.GetJointTransform(soundJoint, gameLocal.time, offset, jointAxis);
    origin = offset;
    axis = renderEntity.axis;
    return true;
}

void zkAnimated::Event_LaunchMissiles(const char* projectileName, const char* sound, const char* launchJointName,
                                      const char* targetJointName, int numShots, float frameDelay) {
    if (gameLocal.FindEntityDefDict(projectileName, false) == nullptr) {
        gameLocal.Warning("zkAnimated '%s' at (%s): unknown projectile '%s'", GetName(), Place(), projectileName);
        return;
    }
    const int launchJoint = animator.GetJointHandle(launchJointName);
    // A volley needs a place to start, so a missing launch joint is an error. A missing target
    // joint gets only a warning, since VolleyDirection can do without it.
    if (launchJoint == -1) {
        gameLocal.Warning("zkAnimated '%s' at (%s): unknown launch joint '%s'", GetName(), Place(), launchJointName);
        gameLocal.Error("Unknown joint '%s'", launchJointName);
    }
    const int targetJoint = animator.GetJointHandle(targetJointName);
    if (targetJoint == -1) {
        gameLocal.Warning("zkAnimated '%s' at (%s): unknown target joint '%s'", GetName(), Place(), targetJointName);
    }
    // The volley event carries only ints, so the projectile's name is kept in spawnArgs, where
    // each later shot looks it up.
    spawnArgs.Set("projectilename", projectileName);
    spawnArgs.Set("missilesound", sound);
    // A new call replaces a volley still in progress; otherwise both would run on with the new
    // projectile name.
    CancelEvents(&EV_LaunchMissilesUpdate);
    // The first shot is fired at once, hence the count less one: 3 shots pass 2, then 1, then 0,
    // where the chain stops. A count of 0 still fires one. The delay loses its fraction, so 2.9
    // becomes 2.
    ProcessEvent(&EV_LaunchMissilesUpdate, launchJoint, targetJoint, numShots - 1, static_cast<int>(frameDelay));
}

zkVec3 zkAnimated::JointWorldPosition(int joint) {
    zkVec3 offset = vec3Zero;
    zkMat3 axis;
    animator.GetJointTransform(joint, gameLocal.time, offset, axis);
    // The joint's offset is in model space: turned by the entity's axis first, then moved to its
    // origin. An offset of (10, 0, 0) on an entity at (100, 0, 0) facing +Y gives (100, 10, 0).
    return renderEntity.origin + offset * renderEntity.axis;
}

zkVec3 zkAnimated::VolleyDirection(int launchJoint, int targetJoint, const zkVec3& launchPos) {
    zkVec3 dir;
    if (targetJoint != -1) {
        dir = JointWorldPosition(targetJoint) - launchPos;
    } else {
        zkVec3 offset;
        zkMat3 jointAxis = mat3Identity;
        animator.GetJointTransform(launchJoint, gameLocal.time, offset, jointAxis);
        // Without a target the shot follows the launch joint's own forward direction, the first
        // row of its axis once turned into world space.
        dir = (jointAxis * renderEntity.axis)[0];
    }
    // Reduces the vector to a direction, so the distance to the target has no influence on the
    // launch.
    dir.Normalize();
    return dir;
}

void zkAnimated::Event_LaunchMissilesUpdate(int launchJoint, int targetJoint, int shotsLeft, int frameDelay) {
    const char* projectileName = spawnArgs.GetString("projectilename");
    // The definition is looked up anew for each shot; if it cannot be found, the volley ends here
    // because nothing further is posted.
    const zkDict* projectileDef = gameLocal.FindEntityDefDict(projectileName, false);
    if (projectileDef == nullptr) {
        gameLocal.Warning("zkAnimated '%s' at (%s): 'launchMissiles' called with unknown projectile '%s'", GetName(),
                          Place(), projectileName);
        return;
    }
    StartSound("snd_missile", SOUND_CHANNEL_WEAPON, 0, false, nullptr);
    // Worked out per shot from the current pose, so a volley follows the joints as the model
    // moves.
    const zkVec3 launchPos = JointWorldPosition(launchJoint);
    const zkVec3 dir = VolleyDirection(launchJoint, targetJoint, launchPos);
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(*projectileDef, &ent, false);
    // The type must be confirmed before the cast below, which does not check it.
    if (ent == nullptr || !ent->IsType(zkProjectile::Type)) {
        gameLocal.Error("zkAnimated '%s' at (%s): in 'launchMissiles' call '%s' is not an zkProjectile", GetName(),
                        Place(), projectileName);
    }
    auto* projectile = static_cast<zkProjectile*>(ent);
    // Creation sets the owner and must come before the launch; both get the same position and
    // direction.
    projectile->CreateWithDirection(this, launchPos, dir);
    projectile->LaunchWithDirection(launchPos, dir, vec3Zero, 0.0f, 1.0f, 1.0f);
    if (shotsLeft >= 1) {
        // A script's frame delay of 0 would fire the whole volley inside one frame, which a
        // large shot count turns into an event overflow: shots come at least a frame apart.
        PostEventMS(&EV_LaunchMissilesUpdate, std::max(FramesToMs(frameDelay), USERCMD_MSEC), launchJoint, targetJoint,
                    shotsLeft - 1, frameDelay);
    }
}

// Restore reads these seven values in this same order. The posted done and volley events are not
// written here.
void zkAnimated::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(currentAnimIndex);
    savefile->WriteInt(numAnims);
    savefile->WriteInt(anim);
    savefile->WriteInt(blendFrames);
    savefile->WriteInt(soundJoint);
    savefile->WriteInt(activator);
    savefile->WriteBool(activated);
}

void zkAnimated::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(currentAnimIndex);
    savefile->ReadInt(numAnims);
    savefile->ReadInt(anim);
    savefile->ReadInt(blendFrames);
    savefile->ReadInt(soundJoint);
    savefile->ReadInt(activator);
    savefile->ReadBool(activated);
    // Comes last because the checks compare the fields with one another and with the model.
    CheckRestoredState(savefile);
}

// A save is outside data: an animation or joint the model lacks would be used on the next activation or sound.
void zkAnimated::CheckRestoredState(zkRestoreGame* savefile) const {
    // An index equal to numAnims is valid: the last animation has been started and the next step
    // will wrap round.
    if (numAnims < 0 || currentAnimIndex < 0 || currentAnimIndex > numAnims) {
        savefile->Error("zkAnimated '%s': animation %d of %d", GetName(), currentAnimIndex, numAnims);
    }
    // 0 means no animation and is accepted even for a model that has none. Otherwise the number
    // must be below NumAnims(): with 5, that is 1 to 4.
    if (anim < 0 || (anim != 0 && anim >= animator.NumAnims())) {
        savefile->Error("zkAnimated '%s': animation number %d of %d", GetName(), anim, animator.NumAnims());
    }
    // -1 is accepted because Spawn stores it when the sound joint is not found.
    if (soundJoint < -1 || soundJoint >= animator.NumJoints()) {
        savefile->Error("zkAnimated '%s': sound joint %d of %d", GetName(), soundJoint, animator.NumJoints());
    }
    // The frames are converted to a blend time when an animation starts, and a negative one would
    // make no sense there.
    if (blendFrames < 0) {
        savefile->Error("zkAnimated '%s': blend of %d frames", GetName(), blendFrames);
    }
}
