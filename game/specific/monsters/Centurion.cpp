/*
 * Implements the events through which the centurion's script drives it, and the flags it reads
 * back. Two entity handles carry the longer sequences: `tunnel`, set by playerInBox, gates the
 * forcefield events, and `obstruction`, set by the pillar checks, is what the move, face, close
 * and destroy events act on. Both are looked up again at each use and checked for null. Losing the
 * arm sets a flag that blocks shots from the severed joints and further tunnel events. Results go
 * back to the script through zkThread return calls.
 */
#include "game/specific/monsters/Centurion.h"

#include <cmath>

#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "game/actors/AFEntity.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/ai/PathPrediction.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/projectiles/Projectile.h"

extern const zkEventDef EV_Activate;
extern const zkEventDef EV_Touch;
extern const zkEventDef EV_ImmediateRemove;

// The format string lists the argument types and the character after it gives the return type.
// checkForObstructions, for example, takes an int and returns one, so its handler must finish by
// returning a value to the thread.
const zkEventDef EV_Centurion_Fire("centurionFire", "d");
const zkEventDef EV_Centurion_Roar("centurionRoar");
const zkEventDef EV_Centurion_ArmChop("centurionArmChop");
const zkEventDef EV_Centurion_LooseArm("centurionLooseArm");
const zkEventDef EV_Centurion_PlayerInBox("playerInBox", "dE");
const zkEventDef EV_Centurion_ReachedTunnel("reachedTunnel");
const zkEventDef EV_Centurion_MoveToTunnel("moveToTunnel", nullptr, 'd');
const zkEventDef EV_Centurion_PreForcefieldNotify("preForcefieldNotify");
const zkEventDef EV_Centurion_ForcefieldToggle("forcefieldToggle", "d");
const zkEventDef EV_Centurion_CheckForObstructions("checkForObstructions", "d", 'd');
const zkEventDef EV_Centurion_MoveToObstruction("moveToObstruction");
const zkEventDef EV_Centurion_DestroyObstruction("destroyObstruction");
const zkEventDef EV_Centurion_ReachedObstruction("reachedObstruction");
const zkEventDef EV_Centurion_CloseToObstruction("closeToObstruction", nullptr, 'd');
// Posted by AttackMelee with the victim as its argument, so that the push is applied after the
// blow has been dealt.
const zkEventDef EV_Centurion_BackhandImpulse("<backhandImpulse>", "e");
const zkEventDef EV_Centurion_EnemyCloseToObstruction("enemyCloseToObstruction", nullptr, 'd');
const zkEventDef EV_Centurion_TakeDamage("takeDamage", "d");
const zkEventDef EV_Centurion_FindNearbyEnemy("findNearbyEnemy", "f", 'e');

ZK_CLASS_DECLARATION(wqMonsterAI, wqCenturion)
    ZK_EVENT(EV_Centurion_Fire, wqCenturion::Event_CenturionFire)
    ZK_EVENT(EV_Centurion_Roar, wqCenturion::Event_CenturionRoar)
    ZK_EVENT(EV_Centurion_ArmChop, wqCenturion::Event_CenturionArmChop)
    ZK_EVENT(EV_Centurion_LooseArm, wqCenturion::Event_CenturionLooseArm)
    ZK_EVENT(EV_Centurion_PlayerInBox, wqCenturion::Event_PlayerInBox)
    ZK_EVENT(EV_Centurion_ReachedTunnel, wqCenturion::Event_ReachedTunnel)
    ZK_EVENT(EV_Centurion_MoveToTunnel, wqCenturion::Event_MoveToTunnel)
    ZK_EVENT(EV_Centurion_PreForcefieldNotify, wqCenturion::Event_PreForcefieldNotify)
    ZK_EVENT(EV_Centurion_ForcefieldToggle, wqCenturion::Event_ForcefieldToggle)
    ZK_EVENT(EV_Centurion_CheckForObstructions, wqCenturion::Event_CheckForObstructions)
    ZK_EVENT(EV_Centurion_MoveToObstruction, wqCenturion::Event_MoveToObstruction)
    ZK_EVENT(EV_Centurion_DestroyObstruction, wqCenturion::Event_DestroyObstruction)
    ZK_EVENT(EV_Centurion_ReachedObstruction, wqCenturion::Event_ReachedObstruction)
    ZK_EVENT(EV_Centurion_CloseToObstruction, wqCenturion::Event_CloseToObstruction)
    ZK_EVENT(EV_Centurion_BackhandImpulse, wqCenturion::Event_BackhandImpulse)
    ZK_EVENT(EV_Centurion_EnemyCloseToObstruction, wqCenturion::Event_EnemyCloseToObstruction)
    ZK_EVENT(EV_Centurion_TakeDamage, wqCenturion::Event_TakeDamage)
    ZK_EVENT(EV_Centurion_FindNearbyEnemy, wqCenturion::Event_FindNearbyEnemy)
ZK_END_CLASS

namespace {

// A mode other than these two fires along the joint without aiming.
constexpr int MODE_AIMED = 1;
constexpr int MODE_SOMETIMES_AIMED = 2;
constexpr int AIM_CHANCE_PERCENT = 50;
constexpr float MOVE_AREA_HEIGHT = 2.0f;
constexpr int PREDICT_MS = 1000;
constexpr int STOP_FLYING = 1;
constexpr int STOP_WALKING = 7;
constexpr const char* ARM_CHOP_STATE = "state_ScriptedArmChop";
constexpr float DEBUG_TEXT_SCALE = 0.75f;
constexpr float DEBUG_TEXT_STEP = 20.0f;

// Overlap on every axis, touching included.
bool BoundsMeet(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace

wqCenturion::wqCenturion() = default;
wqCenturion::~wqCenturion() = default;

zkEntity* wqCenturion::GetTunnel() const { return gameLocal.EntityForHandle(tunnel); }
zkEntity* wqCenturion::GetObstruction() const { return gameLocal.EntityForHandle(obstruction); }

void wqCenturion::Spawn() {
    // Clear the shared flags so that the script starts with the arm in place and no roar or
    // forcefield wait pending.
    for (const zkScriptFlag* flag : {&AI_CENTURION_ARM_MISSING, &AI_CENTURION_REQUIRE_ROAR, &AI_CENTURION_ARM_TUNNEL,
                                     &AI_CENTURION_FORCEFIELD_WAIT}) {
        flag->Set(false);
    }
    // These are numbers, not flags. Zero matters for the roar: Event_CenturionRoar refuses to run
    // once the value is above it.
    AI_CENTURION_SCRIPTED_ROAR.Set(0.0f);
    AI_CENTURION_SCRIPTED_TUNNEL.Set(0.0f);
}

void wqCenturion::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(tunnel);
    savefile->WriteInt(obstruction);
}

void wqCenturion::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(tunnel);
    savefile->ReadInt(obstruction);
}

// The base class binds its own variables first. Each row then fills either the flag pointer or the
// number pointer and leaves the other null, according to the type of the member.
void wqCenturion::LinkScriptVariables() {
    wqMonsterAI::LinkScriptVariables();
    const scriptBinding_t bindings[] = {
        {"AI_CENTURION_ARM_MISSING", &AI_CENTURION_ARM_MISSING, nullptr},
        {"AI_CENTURION_REQUIRE_ROAR", &AI_CENTURION_REQUIRE_ROAR, nullptr},
        {"AI_CENTURION_ARM_TUNNEL", &AI_CENTURION_ARM_TUNNEL, nullptr},
        {"AI_CENTURION_FORCEFIELD_WAIT", &AI_CENTURION_FORCEFIELD_WAIT, nullptr},
        {"AI_CENTURION_SCRIPTED_ROAR", nullptr, &AI_CENTURION_SCRIPTED_ROAR},
        {"AI_CENTURION_SCRIPTED_TUNNEL", nullptr, &AI_CENTURION_SCRIPTED_TUNNEL},
    };
    BindScriptVariables(bindings, sizeof(bindings) / sizeof(bindings[0]));
}

void wqCenturion::Event_PostSpawn() { wqMonsterAI::Event_PostSpawn(); }

void wqCenturion::Think() {
    if (ai_skipThink.GetBool()) {
        return;
    }
    wqMonsterAI::Think();
    // DrawDebugTexts reads state->name without a check of its own, so the null test here is its
    // precondition.
    if (ai_debugBrain.GetInteger() > 0 && state != nullptr) {
        DrawDebugTexts();
    }
}

void wqCenturion::DrawDebugTexts() const {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    // The local player's view axes turn the text towards the viewer; without a local player it is
    // drawn unrotated.
    const zkMat3 view = player != nullptr ? player->viewAngles.ToMat3() : mat3Identity;
    const zkVec3 eye = GetEyePosition();
    const zkVec3 above(0.0f, 0.0f, DEBUG_TEXT_STEP * 2.0f);
    const zkEntity* foe = GetEnemy();
    if (foe != nullptr && foe->health > 0) {
        const float distance = (foe->GetPhysics()->GetOrigin() - physicsObj.GetOrigin()).Length();
        RenderWorldDebugText(gameRenderWorld, FormatTemp("%f", distance), eye + above, DEBUG_TEXT_SCALE, DEBUG_YELLOW,
                             view);
    }
    RenderWorldDebugText(gameRenderWorld, state->name.c_str(), eye + above, DEBUG_TEXT_SCALE, DEBUG_YELLOW, view);
    // Rows are 20 units apart: the state name stands 40 above the eyes, the torso state 20 above
    // and the legs state at eye height.
    RenderWorldDebugText(gameRenderWorld, torsoAnim.stateName.c_str(), eye + zkVec3(0.0f, 0.0f, DEBUG_TEXT_STEP),
                         DEBUG_TEXT_SCALE, DEBUG_YELLOW, view);
    RenderWorldDebugText(gameRenderWorld, legsAnim.stateName.c_str(), eye, DEBUG_TEXT_SCALE, DEBUG_YELLOW, view);
}

// ---- firing from the arm joints ----

void wqCenturion::Event_CenturionFire(int /*argCount*/) { FireFromFrameCommand(wqAnim::RunningEventWords()); }

// Words are read by position, so a list that is null or not exactly five long is dropped with a
// warning before anything is indexed. The order is joint, projectile, sound, effect key, mode.
void wqCenturion::FireFromFrameCommand(const zkList<zkStr>* words) {
    if (words == nullptr || words->Num() != FIRE_ARG_COUNT) {
        gameLocal.Warning("Incorrect paramater number");
        return;
    }
    const char* jointName = (*words)[0].c_str();
    // Leaving here suppresses the sound and the effect along with the shot, so a missing arm does
    // nothing at all.
    if (JointIsSevered(jointName)) {
        return;
    }
    const zkDict* projectileDef = gameLocal.FindEntityDefDict((*words)[1].c_str(), false);
    FireAimedOrAlongJoint(jointName, projectileDef, atoi((*words)[4].c_str()));
    PlayFireSound((*words)[2].c_str());
    // The fourth word is a spawn argument key, not an effect name. The lookup lets each entity
    // definition choose its own effect, and a missing key yields an empty name, which
    // SpawnJointEffect ignores.
    SpawnJointEffect(spawnArgs.GetString((*words)[3].c_str(), ""), jointName);
}

// While the arm is attached no joint counts as severed. Afterwards the two joints named in the
// spawn arguments do, compared without regard to case.
bool wqCenturion::JointIsSevered(const char* jointName) const {
    if (!AI_CENTURION_ARM_MISSING.Get()) {
        return false;
    }
    return zkStr::CompareNoCase(jointName, spawnArgs.GetString("severed_jointA", "")) == 0 ||
           zkStr::CompareNoCase(jointName, spawnArgs.GetString("severed_jointB", "")) == 0;
}

// Chooses between a shot launched at a target and one sent along the joint. Aiming must pass each
// test in turn: the mode, a torso animation that is not blending, facing the enemy within
// AIM_FACING_DEGREES, and a target that is not too near. Failing one of them still fires, just
// without aim.
void wqCenturion::FireAimedOrAlongJoint(const char* jointName, const zkDict* projectileDef, int mode) {
    bool aimed = mode == MODE_AIMED;
    if (mode == MODE_SOMETIMES_AIMED) {
        // The remainder runs from 0 to 99, so 0 to 49 aims and 50 to 99 does not: an even chance
        // for each shot.
        aimed = gameLocal.RandomInt() % 100 < AIM_CHANCE_PERCENT;
    }
    aimed = aimed && torsoAnim.animBlendFrames == 0 && FacingEnemy(AIM_FACING_DEGREES);
    // An explicit shoot target takes precedence over the current enemy. The facing test above
    // still concerns the enemy.
    zkEntity* target = gameLocal.EntityForHandle(shootTarget);
    if (target == nullptr) {
        target = GetEnemy();
    }
    if (aimed && target != nullptr) {
        const zkVec3 delta = target->GetPhysics()->GetOrigin() - physicsObj.GetOrigin();
        // The near zone is a square around the monster, not a circle, and height is ignored. A
        // target offset by (200, -100) lies inside it and gets an unaimed shot; one at (300, 0) is
        // aimed at, because a single axis reaching 256 is enough.
        aimed = std::fabs(delta.x) >= AIM_SQUARE_HALF || std::fabs(delta.y) >= AIM_SQUARE_HALF;
    }
    if (aimed && target != nullptr) {
        LaunchProjectile(jointName, target, true, projectileDef);
    } else {
        AttackMissile(jointName, projectileDef, 1);
    }
}

void wqCenturion::PlayFireSound(const char* sound) {
    // A word starting with "snd_" is a sound key of this entity; other words are taken as the name
    // of a sound shader. The two are looked up and reported differently.
    if (zkStr::CompareN(sound, "snd_", 4) == 0) {
        if (!StartSound(sound, FIRE_SOUND_CHANNEL, 0, false, nullptr)) {
            gameLocal.Warning("Framecommand 'centurionFire' on entity '%s' could not find sound '%s'", GetName(),
                              sound);
        }
        return;
    }
    const zkSoundShader* shader = declManager->FindSoundShader(sound, true);
    if (shader == nullptr || SoundShaderIsDefaulted(shader)) {
        gameLocal.Warning("Sound '%s' not found", sound);
    }
    StartSoundShader(shader, FIRE_SOUND_CHANNEL, 0, false, nullptr);
}

void wqCenturion::SpawnJointEffect(const char* fxName, const char* jointName) {
    if (fxName[0] == '\0') {
        return;
    }
    zkVec3 offset;
    zkMat3 axis;
    // The transform comes out relative to the model. Rotating the offset by the entity's axis and
    // adding its origin places it in the world, and the joint axis is rotated in the same way.
    animator.GetJointTransform(animator.GetJointHandle(jointName), gameLocal.time, offset, axis);
    wqFxInfo info;
    // Binding to the joint makes the effect follow the arm as the animation moves it.
    info.SetBindEntity(this);
    info.SetBindJoint(jointName);
    info.SetRemoveWhenDone(true);
    SpawnFx(fxName, renderEntity.origin + offset * renderEntity.axis, axis * renderEntity.axis, &info, false);
}

// ---- losing the arm ----

void wqCenturion::Event_CenturionLooseArm() { SeverArm(); }

// Leaves a pickup where the arm was, changes the skin and plays the effect at the cut. The cut is
// computed once from the sever joint and used for both the pickup and the effect, so that they
// coincide.
void wqCenturion::SeverArm() {
    zkVec3 offset = vec3Zero;
    zkMat3 jointAxis;
    animator.GetJointTransform(animator.GetJointHandle(spawnArgs.GetString("arm_severjoint", "")), gameLocal.time,
                               offset, jointAxis);
    const zkVec3 cut = renderEntity.origin + offset * renderEntity.axis;
    zkDict args;
    // Spawn arguments are text, so the position and rotation are written as strings with two
    // decimals.
    args.Set("origin", cut.ToString(2));
    args.Set("rotation", renderEntity.axis.ToString(2));
    args.Set("spin", "0");
    args.Set("triggersize", "48.000000");
    args.Set("enablePickup", "1");
    args.Set("respawn", "0.000000");
    gameLocal.SpawnObject(spawnArgs.GetString("def_arm_weaponclass", ""), &args);
    SetSkinByName(spawnArgs.GetString("skin_arm_gone", ""));
    wqFxInfo info;
    info.SetBindEntity(this);
    info.SetRemoveWhenDone(true);
    SpawnFx(spawnArgs.GetString("fx_armchop", ""), cut, mat3Identity, &info, false);
    RemoveStuckProjectiles();
    // From here on JointIsSevered can match and Event_PlayerInBox ignores its calls.
    AI_CENTURION_ARM_MISSING.Set(true);
}

// Projectiles stuck in the body fall away with the arm; the team chain changes on
// every unbind, so the walk starts over after each one.
void wqCenturion::RemoveStuckProjectiles() {
    // Each pass unbinds at most one projectile, and the loop ends after a pass that finds none.
    // With three stuck projectiles the chain is walked four times.
    bool removed = true;
    while (removed) {
        removed = false;
        for (zkEntity* ent = GetNextTeamEntity(); ent != nullptr; ent = ent->GetNextTeamEntity()) {
            // The team chain can also hold entities bound to something else, so the bind master is
            // checked: just the projectiles attached directly to this body are dropped.
            if (ent->GetBindMaster() == this && ent->IsType(wqProjectile::Type)) {
                ent->Unbind();
                ent->Hide();
                // The projectile is hidden at once, but the entity stays for another five seconds
                // before removal.
                ent->PostEventMS(&EV_ImmediateRemove, STUCK_PROJECTILE_REMOVE_MS);
                removed = true;
                break;
            }
        }
    }
}

// ---- scripted sequence ----

void wqCenturion::Event_CenturionRoar() {
    // The number acts as a latch: the first call raises it from 0 to 1, and a later call warns and
    // changes nothing while it is still above 0.
    if (AI_CENTURION_SCRIPTED_ROAR.Get() > 0.0f) {
        gameLocal.Warning("centurionRoar() called more than once!\n");
        return;
    }
    AI_CENTURION_SCRIPTED_ROAR.Set(1.0f);
}

void wqCenturion::Event_CenturionArmChop() { SwitchToArmChopState(); }

// Shared by the armChop event and the forcefield toggle. If the script object lacks the state, the
// current state is kept and a warning is printed.
void wqCenturion::SwitchToArmChopState() {
    const zkScriptFunction* func = GetScriptFunction(ARM_CHOP_STATE);
    if (func == nullptr) {
        gameLocal.Warning("Unable to find 'state_ScriptedArmChop' on centurion");
        return;
    }
    SetStateFunction(func);
}

// Starts or cancels the tunnel sequence. Flag 0 forgets the tunnel, which also turns the later
// tunnel and forcefield events into no-ops. Another value needs an entity to walk to; without one
// the earlier tunnel is kept. Once the arm is gone both kinds of call are ignored.
void wqCenturion::Event_PlayerInBox(int flag, zkEntity* ent) {
    if (AI_CENTURION_ARM_MISSING.Get()) {
        return;
    }
    if (flag == 0) {
        tunnel = 0;
        AI_CENTURION_SCRIPTED_TUNNEL.Set(0.0f);
        return;
    }
    if (ent == nullptr) {
        gameLocal.DWarning("entity needs to be present for tunnel event");
        return;
    }
    tunnel = gameLocal.HandleOf(ent);
    // Tells the script that a tunnel is recorded, so it is set after the handle.
    AI_CENTURION_SCRIPTED_TUNNEL.Set(1.0f);
}

void wqCenturion::Event_MoveToTunnel() {
    zkEntity* target = GetTunnel();
    if (target == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    // End the current move before starting the new one, so the script's walk replaces whatever was
    // under way. The value returned tells the script whether there was a tunnel to go to.
    StopMove(MOVERESULT_DONE);
    MoveToPosition(target->GetPhysics()->GetOrigin(), false);
    zkThread::ReturnInt(1);
}

void wqCenturion::Event_ReachedTunnel() {
    const zkEntity* target = GetTunnel();
    if (target == nullptr) {
        return;
    }
    const zkMat3& axis = target->GetPhysics()->GetAxis();
    // Snap to the direction the tunnel entity faces. Setting the ideal yaw together with the
    // current one keeps the monster from turning back to its old heading afterwards.
    idealYaw = currentYaw = axis[0].ToYaw();
    SetAxis(axis);
}

// Makes the script wait for the forcefield and asks for a roar. Event_ForcefieldToggle ends the
// wait, but clears the roar request only when called with 0.
void wqCenturion::Event_PreForcefieldNotify() {
    if (GetTunnel() == nullptr) {
        return;
    }
    AI_CENTURION_REQUIRE_ROAR.Set(true);
    AI_CENTURION_FORCEFIELD_WAIT.Set(true);
}

void wqCenturion::Event_ForcefieldToggle(int flag) {
    if (GetTunnel() == nullptr) {
        return;
    }
    AI_CENTURION_FORCEFIELD_WAIT.Set(false);
    if (flag != 0) {
        // With a nonzero flag the arm is lost only if the script has marked it as being inside the
        // tunnel; otherwise the monster just stops waiting.
        if (AI_CENTURION_ARM_TUNNEL.Get()) {
            SwitchToArmChopState();
        }
        return;
    }
    AI_CENTURION_REQUIRE_ROAR.Set(false);
}

// ---- pillars in the way ----

bool wqCenturion::IsPillar(const zkEntity* ent) {
    // A pillar is marked by its map or entity definition: the key must be exactly 1, and a missing
    // key counts as 0.
    return ent != nullptr && ent->spawnArgs.GetInt("centurion_pillar", "0") == 1;
}

void wqCenturion::Event_CheckForObstructions(int mode) { zkThread::ReturnInt(CheckForObstructions(mode) ? 1 : 0); }

// Mode 0 tests the line of sight and other modes test the predicted walk. Both helpers use the
// enemy without checking it, so the null test here must stay ahead of them. A failed check leaves
// the previously recorded pillar in place.
bool wqCenturion::CheckForObstructions(int mode) {
    if (GetEnemy() == nullptr) {
        return false;
    }
    return mode == 0 ? PillarBetweenEyes() : PillarOnPredictedPath();
}

bool wqCenturion::PillarBetweenEyes() {
    zkEntity* foe = GetEnemy();
    // Just actors have an eye position; for another kind of enemy the line ends at its origin.
    const zkVec3 end = foe->IsType(zkActor::Type) ? static_cast<zkActor*>(foe)->GetEyePosition()
                                                   : foe->GetPhysics()->GetOrigin();
    traceResult_t trace;
    gameLocal.clip.Translation(trace, GetEyePosition(), end, nullptr, mat3Identity, OBSTRUCTION_MASK, this);
    zkEntity* hit = gameLocal.GetTraceEntity(trace);
    // The first entity hit has to be a pillar itself. A wall or another creature in front of a
    // pillar therefore gives false.
    if (hit == nullptr || (trace.fraction >= 1.0f && hit == foe) || !IsPillar(hit)) {
        return false;
    }
    obstruction = gameLocal.HandleOf(hit);
    return true;
}

// Works only once a pillar has been recorded, for instance by the eye trace, and may replace it
// with the one found on the path.
bool wqCenturion::PillarOnPredictedPath() {
    if (GetObstruction() == nullptr) {
        return false;
    }
    const zkVec3& start = physicsObj.GetOrigin();
    // The whole offset to the enemy serves as the velocity, so one second of prediction spans the
    // gap: an enemy 600 units away gives a speed of 600.
    const zkVec3 velocity = GetEnemy()->GetPhysics()->GetOrigin() - start;
    pathPrediction_t path;
    const int stopEvents = move.type == MOVEMODE_FLY ? STOP_FLYING : STOP_WALKING;
    if (!PredictPath(this, aas, start, velocity, PREDICT_MS, PREDICT_MS, stopEvents, path) ||
        !IsPillar(path.blockingEntity)) {
        return false;
    }
    obstruction = gameLocal.HandleOf(path.blockingEntity);
    return true;
}

// Without a pillar recorded there is nowhere to go: nothing starts.
void wqCenturion::Event_MoveToObstruction() {
    if (aas == nullptr) {
        gameLocal.Warning("Centurion has no aas for MoveToObstruction\n");
        return;
    }
    const zkEntity* pillar = GetObstruction();
    if (pillar == nullptr) {
        return;
    }
    // A copy, because the point is pushed into a reachable area before use; the pillar's own
    // origin stays as it is.
    zkVec3 goal = pillar->GetPhysics()->GetOrigin();
    const int area = PointReachableAreaNum(goal, MOVE_AREA_HEIGHT);
    aas->PushPointIntoArea(area, goal);
    MoveToPosition(goal, false);
}

void wqCenturion::Event_DestroyObstruction() {
    if (zkEntity* pillar = GetObstruction(); pillar != nullptr) {
        // The pillar is activated through its own event with the monster as activator, so what
        // happens to it is up to the pillar. The recorded handle is not cleared here.
        pillar->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
    }
}

void wqCenturion::Event_ReachedObstruction() {
    if (zkEntity* pillar = GetObstruction(); pillar != nullptr) {
        FaceEntity(pillar);
    }
}

// Without a pillar recorded the monster is close to none.
void wqCenturion::Event_CloseToObstruction() {
    const zkEntity* pillar = GetObstruction();
    const bool close =
        pillar != nullptr && BoundsMeet(physicsObj.GetAbsBounds(), pillar->GetPhysics()->GetAbsBounds());
    zkThread::ReturnInt(close ? 1 : 0);
}

void wqCenturion::Event_EnemyCloseToObstruction() {
    const zkEntity* pillar = GetObstruction();
    const zkEntity* foe = GetEnemy();
    bool close = false;
    if (pillar != nullptr && foe != nullptr) {
        const zkVec3& pillarOrigin = pillar->GetPhysics()->GetOrigin();
        const zkVec3& foeOrigin = foe->GetPhysics()->GetOrigin();
        // True when the enemy is farther away than the pillar and less than 400 units from it.
        // With the pillar 300 units ahead, an enemy 500 ahead on the same line counts (200 beyond
        // it), while one 800 ahead does not (500 beyond it).
        close = (foeOrigin - physicsObj.GetOrigin()).Length() > (pillarOrigin - physicsObj.GetOrigin()).Length() &&
                (foeOrigin - pillarOrigin).Length() < ENEMY_NEAR_OBSTRUCTION;
    }
    zkThread::ReturnInt(close ? 1 : 0);
}

// ---- melee and the backhand ----

bool wqCenturion::AttackMelee(const char* meleeDefName) {
    const zkDict& meleeDef = MeleeDef(meleeDefName);
    zkEntity* target = GetEnemy();
    if (!SoundBlow(meleeDef, target != nullptr && TestMeleeBounds())) {
        return false;
    }
    target->Damage(this, this, KickInWorld(meleeDef), meleeDefName, 1.0f, -1);
    // Checked after the damage, so a victim that this very blow made limp is pushed too. Players
    // are left out.
    if (target->IsType(zkAFEntity_Base::Type) && static_cast<zkAFEntity_Base*>(target)->IsActiveAF() &&
        !target->IsType(zkPlayer::Type)) {
        PostEventMS(&EV_Centurion_BackhandImpulse, 0, target);
    }
    lastAttackTime = gameLocal.time;
    return true;
}

void wqCenturion::Event_BackhandImpulse(zkEntity* target) {
    const zkDict* def = gameLocal.FindEntityDefDict(spawnArgs.GetString("def_impulse_damage", ""), false);
    if (def == nullptr || target == nullptr) {
        return;
    }
    // Direction and size come from the kick, scaled by the victim and by the damage definition: a
    // kick_scale of 0.5 and a push_ragdoll of 200 multiply it by 100. Without push_ragdoll the
    // impulse is zero.
    const zkVec3 impulse = KickInWorld(*def) * target->spawnArgs.GetFloat("kick_scale", "1.0") *
                           def->GetFloat("push_ragdoll", "0");
    target->ApplyImpulse(this, 0, target->GetPhysics()->GetOrigin(), impulse);
}

// ---- the rest ----

void wqCenturion::Event_TakeDamage(int on) { entityFlags.takedamage = on != 0; }

void wqCenturion::Event_FindNearbyEnemy(float maxDistance) { zkThread::ReturnEntity(FindNearbyAI(maxDistance)); }

// Walks the whole spawned list and keeps the smallest distance; on a tie the first one found
// stays. The limit is tested once at the end, which is enough because if the nearest is too far,
// so are the rest. An AI exactly at maxDistance is not returned.
zkEntity* wqCenturion::FindNearbyAI(float maxDistance) const {
    zkEntity* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent == this || !ent->IsType(zkAI::Type)) {
            continue;
        }
        const float distance = (ent->GetPhysics()->GetOrigin() - physicsObj.GetOrigin()).Length();
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = ent;
            nearestDistance = distance;
        }
    }
    return nearest != nullptr && nearestDistance < maxDistance ? nearest : nullptr;
}

void wqCenturion::Event_Touch(zkEntity* other, traceResult_t* /*trace*/) {
    // A player may replace an enemy already chosen, while other actors are accepted only when
    // there is none. The actor type test must precede the cast below.
    if (other != nullptr && (GetEnemy() == nullptr || other->IsType(zkPlayer::Type)) &&
        !other->entityFlags.notarget && (ReactionTo(other) & REACTION_ACTIVATE) != 0 &&
        other->IsType(zkActor::Type)) {
        Activate(other);
        SetEnemy(static_cast<zkActor*>(other));
    }
    // Set for every touch, including those that do not change the enemy.
    AI_PUSHED.Set(true);
}
