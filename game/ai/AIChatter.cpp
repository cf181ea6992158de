// Three small behaviours that give a monster life without script work:
// random chatter with idle and combat sets, particle emitters fixed to
// joints, and cinematic sequences that play one animation per step.

#include <string>

#include "framework/DeclManager.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/SmokeParticles.h"
#include "game/ai/AI.h"
#include "game/gamesys/Event.h"
#include "game/specific/player/Player.h"

namespace {

// A smoke key's value: "particle-joint", or one name for both when there is no dash after the first character.
void SplitParticleJoint(const zkStr& value, zkStr& particle, zkStr& joint) {
    particle = value;
    joint = value;
    const int dash = zkStr::FindChar(value.c_str(), '-', 0);
    // The test is above zero, so a leading dash does not split: "-spark" stays whole as both
    // names. Only the first dash counts, so "fire-arm-left" gives particle "fire" and joint
    // "arm-left".
    if (dash > 0) {
        particle = value.Left(dash);
        joint = value.Substring(dash + 1, value.Length());
    }
}

}  // namespace

// ---- chatter ----

bool zkAI::CanPlayChatterSounds() const {
    // Death and hiding rule out chatter even with an enemy. The "no_idle_chatter" key is consulted
    // only when there is no enemy, so it never mutes combat chatter.
    if (AI_DEAD.Get() || IsHidden()) {
        return false;
    }
    if (GetEnemy() != nullptr) {
        return true;
    }
    return !DictBool(spawnArgs, "no_idle_chatter", "0");
}

// Picks the combat or idle set from whether an enemy is held right now, so it has to run again
// when that changes. Hide and Show both call it. A null chatterSound is the off state that
// UpdateChatter tests, and every path that finds nothing to play sets it.
void zkAI::SelectChatterSound() {
    if (IsHidden()) {
        chatterSound = nullptr;
        return;
    }
    const char* soundName = nullptr;
    if (GetEnemy() != nullptr) {
        soundName = spawnArgs.GetString("snd_chatter_combat", "");
        // The keys are in seconds and the fields in milliseconds, to match gameLocal.time.
        chatterMin = SecondsToMs(spawnArgs.GetFloat("chatter_combat_min", "5"));
        chatterMax = SecondsToMs(spawnArgs.GetFloat("chatter_combat_max", "10"));
    } else if (DictBool(spawnArgs, "no_idle_chatter", "0")) {
        chatterSound = nullptr;
        return;
    } else {
        soundName = spawnArgs.GetString("snd_chatter", "");
        chatterMin = SecondsToMs(spawnArgs.GetFloat("chatter_min", "5"));
        chatterMax = SecondsToMs(spawnArgs.GetFloat("chatter_max", "10"));
    }
    if (soundName[0] == '\0') {
        chatterSound = nullptr;
        return;
    }
    chatterSound = declManager->FindSoundShader(soundName);
    // A new choice also draws a new delay, so a fresh set does not speak at once unless the delay
    // comes out as zero.
    ScheduleChatter();
}

// The delay is chatterMin plus a random share of the span up to chatterMax. With 5000 and 10000
// and a draw of 0.5, the next sound is due 7500 ms from now.
void zkAI::ScheduleChatter() {
    const float draw = gameLocal.RandomFraction();
    nextChatterTime =
        gameLocal.time + chatterMin + static_cast<int>(draw * static_cast<float>(chatterMax - chatterMin));
}

// There is no test for hiding here, because SelectChatterSound has already cleared chatterSound
// for a hidden monster. The new time drawn after each sound keeps it from starting again on the
// next call.
void zkAI::UpdateChatter() {
    if (AI_DEAD.Get() || chatterSound == nullptr || gameLocal.time < nextChatterTime) {
        return;
    }
    StartSoundShader(chatterSound, SOUND_CHANNEL_VOICE, 0, false, nullptr);
    ScheduleChatter();
}

// ---- joint particles ----

void zkAI::SpawnJointParticles(const char* keyPrefix) {
    // Passing the previous pair back in resumes the search after it, so several keys with the same
    // prefix each get an emitter. Keys with an empty value are skipped and leave no entry.
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(keyPrefix); kv != nullptr;
         kv = spawnArgs.MatchPrefix(keyPrefix, kv)) {
        if (kv->GetValue()[0] == '\0') {
            continue;
        }
        zkStr particleName;
        zkStr jointName;
        SplitParticleJoint(zkStr(kv->GetValue()), particleName, jointName);
        aiParticleEmitter_t emitter;
        const int joint = animator.GetJointHandle(jointName.c_str());
        if (joint == -1) {
            gameLocal.Warning("Unknown particleJoint '%s' on '%s'", jointName.c_str(), GetName());
            // The emitter is appended without particle, time or joint being filled in, so the list
            // still has one entry for each non-empty key.
            particles.Append(emitter);
            continue;
        }
        zkVec3 origin;
        zkMat3 axis;
        animator.GetJointTransform(joint, gameLocal.time, origin, axis);
        // The joint transform is relative to the model. It is turned by the render axis and then
        // moved by the render origin to reach world space.
        origin = renderEntity.origin + origin * renderEntity.axis;
        axis = axis * renderEntity.axis;
        BecomeActive(THINK_PARTICLES);
        // Zero marks an emitter as stopped in EmitJointParticles, so one started at game time 0 is
        // stamped 1 instead.
        emitter.time = gameLocal.time != 0 ? gameLocal.time : 1;
        emitter.particle = declManager->FindType(DECL_PARTICLE, particleName.c_str(), true);
        emitter.joint = joint;
        if (gameLocal.smokeParticles != nullptr) {
            const float diversity = gameLocal.RandomCentred();
            gameLocal.smokeParticles->EmitSmoke(emitter.particle, emitter.time, diversity, origin, axis);
        }
        particles.Append(emitter);
    }
}

// Keeps the started emitters going and turns THINK_PARTICLES off once none is left running. While
// hidden it returns before touching anything, so the flag and the emitter times survive until the
// monster is shown.
void zkAI::EmitJointParticles() {
    if ((thinkFlags & THINK_PARTICLES) == 0 || IsHidden()) {
        return;
    }
    bool emitting = false;
    for (int i = 0; i < particles.Num(); i++) {
        aiParticleEmitter_t& emitter = particles[i];
        if (emitter.particle == nullptr || emitter.time == 0) {
            continue;
        }
        zkVec3 origin = physicsObj.GetOrigin();
        zkMat3 axis = mat3Identity;
        // While the articulated figure is active, the animated joint pose is not used. The smoke
        // then comes from the physics origin with an unrotated axis.
        if (!af.IsActive()) {
            zkVec3 jointOrigin;
            zkMat3 jointAxis;
            animator.GetJointTransform(emitter.joint, gameLocal.time, jointOrigin, jointAxis);
            axis = jointAxis * renderEntity.axis;
            origin = physicsObj.GetOrigin() + (jointOrigin + modelOffset) * (viewAxis * physicsObj.GetAxis());
        }
        bool running = false;
        if (gameLocal.smokeParticles != nullptr) {
            const float diversity = gameLocal.RandomCentred();
            running = gameLocal.smokeParticles->EmitSmoke(emitter.particle, emitter.time, diversity, origin, axis);
        }
        // A finished run either begins again from the current time or is stopped with zero,
        // depending on particlesRestart. FinishDeath clears that field, so after death a run plays
        // out and does not repeat.
        if (!running) {
            emitter.time = particlesRestart ? gameLocal.time : 0;
        }
        emitting = emitting || emitter.time != 0;
    }
    if (!emitting) {
        BecomeInactive(THINK_PARTICLES);
    }
}

// Restarts every emitter on the named joint, including those that had stopped. The flag must be
// raised again because EmitJointParticles drops it when all are idle.
void zkAI::TriggerParticles(const char* jointName) {
    const int joint = animator.GetJointHandle(jointName);
    for (int i = 0; i < particles.Num(); i++) {
        if (particles[i].joint == joint) {
            particles[i].time = gameLocal.time;
            BecomeActive(THINK_PARTICLES);
        }
    }
}

// ---- cinematics ----

void zkAI::AdvanceCinematic() {
    // The counter holds the number of steps already begun, and the keys count from 1. With
    // numCinematics at 3, the first three calls use "anim1" to "anim3" and the fourth ends the
    // sequence.
    if (currentCinematic >= numCinematics) {
        EndCinematic();
        return;
    }
    Show();
    currentCinematic++;
    jointControlEnabled = false;
    allowEyeFocus = false;
    const std::string key = "anim" + std::to_string(currentCinematic);
    const char* animName = spawnArgs.GetString(key.c_str(), "");
    if (animName[0] == '\0') {
        gameLocal.Warning("missing 'anim%d' key on %s", currentCinematic, GetName());
        // The counter has already moved on, so a missing key costs one step and the next call
        // tries the following one.
        return;
    }
    if (g_debugCinematic.GetBool()) {
        gameLocal.Printf("%d: '%s' start '%s'\n", gameLocal.frameNumber, GetName(), animName);
    }
    PlayCinematicAnim(animName);
}

void zkAI::PlayCinematicAnim(const char* animName) {
    static const zkEventDef* const playAnim = zkEventDef::FindEvent("playAnim");
    // Zero blend frames on all three channels make the change a hard cut, with no blend from the
    // previous step's pose.
    headAnim.SetBlendFrames(0);
    headAnim.BecomeIdle();
    legsAnim.SetBlendFrames(0);
    legsAnim.BecomeIdle();
    torsoAnim.SetBlendFrames(0);
    ProcessEvent(playAnim, ANIMCHANNEL_TORSO, animName);
    // The new pose is computed and presented within this call instead of being left to a later
    // update. The head is a separate entity with its own animator, so it needs the same sequence
    // after the body's.
    animator.ForceUpdate();
    UpdateAnimation();
    RefreshVisuals();
    PresentRenderEntity();
    if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr) {
        RunPhysics();
        headEnt->animator.ForceUpdate();
        headEnt->UpdateAnimation();
        headEnt->RefreshVisuals();
        headEnt->PresentRenderEntity();
    }
    entityFlags.neverDormant = true;
}

void zkAI::EndCinematic() {
    if (g_debugCinematic.GetBool()) {
        gameLocal.Printf("%d: '%s' stop\n", gameLocal.frameNumber, GetName());
    }
    if (!DictBool(spawnArgs, "cinematic_no_hide", "0")) {
        Hide();
    }
    // The counter is reset before the targets fire, so a target that advances this monster again
    // starts from "anim1".
    currentCinematic = 0;
    ActivateTargets(gameLocal.GetLocalPlayer());
    entityFlags.neverDormant = false;
}
