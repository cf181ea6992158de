/*
 * Moves and turns an entity in up to three phases: speeding up, steady, slowing down. Script
 * events set times or a speed, then name a destination; BeginMove or BeginRotation snaps the times
 * to physics frames, splits them into phases, works out the peak speed and sends the mover its own
 * reached event. That handler installs the current phase in physicsObj and stores the stage that
 * follows, until DoneMoving or DoneRotating ends the motion and tells the waiting script thread.
 * Moves and rotations share moveTime, accelTime, decelTime and lastCommand, so timing must be set
 * before the command that uses it.
 */
#include "game/movers/Mover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityChannels.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "renderer/material/Material.h"
#include "ui/UserInterface.h"

// The format letters must agree with the handler's parameters: "ddddd" stands for the five ints of
// Event_PostRestore, "ff" for two floats, "v" for a vector pointer and "e" for an entity. A third
// argument gives the type handed back to the script.
const zkEventDef EV_FindGuiTargets("<FindGuiTargets>", nullptr);
const zkEventDef EV_PostRestore("<postrestore>", "ddddd");
const zkEventDef EV_StopMoving("stopMoving", nullptr);
const zkEventDef EV_StopRotating("stopRotating", nullptr);
const zkEventDef EV_Speed("speed", "f");
const zkEventDef EV_Time("time", "f");
const zkEventDef EV_AccelTime("accelTime", "f");
const zkEventDef EV_DecelTime("decelTime", "f");
const zkEventDef EV_MoveTo("moveTo", "e");
const zkEventDef EV_MoveToPos("moveToPos", "v");
const zkEventDef EV_Move("move", "ff");
const zkEventDef EV_MoveAccelerateTo("accelTo", "ff");
const zkEventDef EV_MoveDecelerateTo("decelTo", "ff");
const zkEventDef EV_RotateDownTo("rotateDownTo", "df");
const zkEventDef EV_RotateUpTo("rotateUpTo", "df");
const zkEventDef EV_RotateTo("rotateTo", "v");
const zkEventDef EV_RotateToWorld("rotateTo_world", "v");
const zkEventDef EV_Rotate("rotate", "v");
const zkEventDef EV_RotateOnce("rotateOnce", "v");
const zkEventDef EV_Bob("bob", "ffv");
const zkEventDef EV_Sway("sway", "ffv");
const zkEventDef EV_OpenPortal("openPortal", nullptr);
const zkEventDef EV_ClosePortal("closePortal", nullptr);
const zkEventDef EV_AccelSound("accelSound", "s");
const zkEventDef EV_DecelSound("decelSound", "s");
const zkEventDef EV_MoveSound("moveSound", "s");
const zkEventDef EV_InitGuiTargets("<initguitargets>", nullptr);
const zkEventDef EV_EnableSplineAngles("enableSplineAngles", nullptr);
const zkEventDef EV_DisableSplineAngles("disableSplineAngles", nullptr);
const zkEventDef EV_RemoveInitialSplineAngles("removeInitialSplineAngles", nullptr);
const zkEventDef EV_StartSpline("startSpline", "e");
const zkEventDef EV_StopSpline("stopSpline", nullptr);
const zkEventDef EV_IsMoving("isMoving", nullptr, 'd');
const zkEventDef EV_IsRotating("isRotating", nullptr, 'd');

// The two reached events lead to the phase steppers, so the first phase, sent from BeginMove or
// BeginRotation, and the later ones run through the same code.
ZK_CLASS_DECLARATION(zkEntity, zkMover)
    ZK_EVENT(EV_FindGuiTargets, zkMover::Event_FindGuiTargets)
    ZK_EVENT(EV_Thread_SetCallback, zkMover::Event_SetCallback)
    ZK_EVENT(EV_TeamBlocked, zkMover::Event_TeamBlocked)
    ZK_EVENT(EV_PartBlocked, zkMover::Event_PartBlocked)
    ZK_EVENT(EV_ReachedPos, zkMover::Event_UpdateMove)
    ZK_EVENT(EV_ReachedAng, zkMover::Event_UpdateRotation)
    ZK_EVENT(EV_PostRestore, zkMover::Event_PostRestore)
    ZK_EVENT(EV_StopMoving, zkMover::Event_StopMoving)
    ZK_EVENT(EV_StopRotating, zkMover::Event_StopRotating)
    ZK_EVENT(EV_Speed, zkMover::Event_SetMoveSpeed)
    ZK_EVENT(EV_Time, zkMover::Event_SetMoveTime)
    ZK_EVENT(EV_AccelTime, zkMover::Event_SetAccelerationTime)
    ZK_EVENT(EV_DecelTime, zkMover::Event_SetDecelerationTime)
    ZK_EVENT(EV_MoveTo, zkMover::Event_MoveTo)
    ZK_EVENT(EV_MoveToPos, zkMover::Event_MoveToPos)
    ZK_EVENT(EV_Move, zkMover::Event_MoveDir)
    ZK_EVENT(EV_MoveAccelerateTo, zkMover::Event_MoveAccelerateTo)
    ZK_EVENT(EV_MoveDecelerateTo, zkMover::Event_MoveDecelerateTo)
    ZK_EVENT(EV_RotateDownTo, zkMover::Event_RotateDownTo)
    ZK_EVENT(EV_RotateUpTo, zkMover::Event_RotateUpTo)
    ZK_EVENT(EV_RotateTo, zkMover::Event_RotateTo)
    ZK_EVENT(EV_RotateToWorld, zkMover::Event_RotateToWorld)
    ZK_EVENT(EV_Rotate, zkMover::Event_Rotate)
    ZK_EVENT(EV_RotateOnce, zkMover::Event_RotateOnce)
    ZK_EVENT(EV_Bob, zkMover::Event_Bob)
    ZK_EVENT(EV_Sway, zkMover::Event_Sway)
    ZK_EVENT(EV_OpenPortal, zkMover::Event_OpenPortal)
    ZK_EVENT(EV_ClosePortal, zkMover::Event_ClosePortal)
    ZK_EVENT(EV_AccelSound, zkMover::Event_IgnoreSound)
    ZK_EVENT(EV_DecelSound, zkMover::Event_IgnoreSound)
    ZK_EVENT(EV_MoveSound, zkMover::Event_IgnoreSound)
    ZK_EVENT(EV_InitGuiTargets, zkMover::Event_InitGuiTargets)
    ZK_EVENT(EV_EnableSplineAngles, zkMover::Event_EnableSplineAngles)
    ZK_EVENT(EV_DisableSplineAngles, zkMover::Event_DisableSplineAngles)
    ZK_EVENT(EV_RemoveInitialSplineAngles, zkMover::Event_RemoveInitialSplineAngles)
    ZK_EVENT(EV_StartSpline, zkMover::Event_StartSpline)
    ZK_EVENT(EV_StopSpline, zkMover::Event_StopSpline)
    ZK_EVENT(EV_Activate, zkMover::Event_Activate)
    ZK_EVENT(EV_IsMoving, zkMover::Event_IsMoving)
    ZK_EVENT(EV_IsRotating, zkMover::Event_IsRotating)
ZK_END_CLASS

namespace {

// The move loop and the start and stop sounds play on the body channels.
constexpr int CHANNEL_MOVE_LOOP = SOUND_CHANNEL_BODY;
// Kept apart from the loop channel so that an accelerate or decelerate sound can play without
// cutting the loop, and the loop can be stopped alone.
constexpr int CHANNEL_MOVE_EDGE = SOUND_CHANNEL_BODY2;
// Three bits carry the values 0 to 7, so a stage numbered 8 or more would not survive the
// snapshot. Writer and reader both use this width.
constexpr int STAGE_BITS = 3;
constexpr float SINE_SPEED_SCALE = zkMath::SQRT_HALF;
const zkAngles ANGLES_ZERO(0.0f, 0.0f, 0.0f);

// Script vectors carry angles in the order pitch, yaw, roll.
zkAngles AnglesOf(const zkVec3& v) { return zkAngles(v.x, v.y, v.z); }

// The direction code an angle names, 0 for none: only the exact whole numbers -1 to -12 are
// codes, any other value (-1.5 included) is a yaw in degrees.
int DirectionCode(float angle) {
    // The range is tested before the cast, so a huge angle is not converted to int. -3 gives code
    // -3, while -90 and -2.5 give 0 and count as yaws. A yaw of exactly -5 degrees has to be
    // written as 355.
    return angle >= -12.0f && angle <= -1.0f && angle == std::floor(angle) ? static_cast<int>(angle) : 0;
}

}  // namespace

zkMover::zkMover() { entityFlags.networkSync = true; }

int zkMover::SnapTime(int ms) { return zkPhysics::SnapTimeToPhysicsFrame(ms); }

// --- spawning and persistence ---

void zkMover::Spawn() {
    // Thread number 0 means that no script thread waits for the motion.
    moveThread = 0;
    rotateThread = 0;
    stopRotation = false;
    lastCommand = MOVER_NONE;

    // Negative times and speeds would plan a move backwards in time; a move takes at least 1 ms,
    // as the "time" event gives it, and a speed of 0 leaves the timing to the move time.
    accelTime = SecondsToMs(SpawnFloatAtLeast("accel_time", "0", 0.0f));
    decelTime = SecondsToMs(SpawnFloatAtLeast("decel_time", "0", 0.0f));
    // The smallest value is one millisecond expressed in seconds, so the converted time does not
    // start out as 0.
    moveTime = SecondsToMs(SpawnFloatAtLeast("move_time", "1", MS_TO_SECONDS));
    moveSpeed = SpawnFloatAtLeast("move_speed", "0", 0.0f);
    damage = spawnArgs.GetFloat("damage", "0");

    // Taken from the physics object the entity still has at this point, so that the mover's
    // destination is where it already stands.
    destPosition = GetPhysics()->GetOrigin();
    destAngles = GetPhysics()->GetAxis().ToAngles();

    physicsObj.SetSelf(this);
    zkClipModel* clipModel = nullptr;
    int clipMask = 0;
    // The clip model is copied, since the physics object that holds the present one is replaced
    // further down. With "noclipmodel" set, or no model at all, the mover gets neither a clip mask
    // nor a pusher.
    if (spawnArgs.GetInt("noclipmodel") == 0 && GetPhysics()->GetClipModel() != nullptr) {
        clipModel = new zkClipModel(GetPhysics()->GetClipModel());
        clipMask = CONTENTS_SOLID | CONTENTS_FORCEFIELD;
    }
    physicsObj.SetClipModel(clipModel, 1.0f);
    physicsObj.SetOrigin(GetPhysics()->GetOrigin());
    physicsObj.SetAxis(GetPhysics()->GetAxis());
    physicsObj.SetClipMask(clipMask);
    if (spawnArgs.GetInt("solid", "1") == 0) {
        physicsObj.SetContents(0);
    }
    // "nopush" counts when there is a render model; a mover with a clip model but nothing to draw
    // pushes regardless of the key.
    const bool hasRenderModel = renderEntity.hModel != nullptr;
    if (clipModel != nullptr && !(hasRenderModel && spawnArgs.GetInt("nopush") != 0)) {
        physicsObj.SetPusher(0);
    }
    // Both motions start out stopped at the current place, and both stages finished, before the
    // new physics object is installed; nothing left over can then move the entity.
    physicsObj.SetLinearExtrapolation(EXTRAP_NONE, 0, 0, destPosition, vec3Zero, vec3Zero);
    physicsObj.SetAngularExtrapolation(EXTRAP_NONE, 0, 0, destAngles, ANGLES_ZERO, ANGLES_ZERO);
    SetPhysics(&physicsObj);
    move.stage = FINISHED_STAGE;
    rot.stage = FINISHED_STAGE;

    // Portal 0 means none, and the portal events and the save code test for it.
    areaPortal = gameRenderWorld != nullptr ? RenderWorldFindPortal(gameRenderWorld, GetPhysics()->GetAbsBounds())
                                            : 0;

    if (spawnArgs.MatchPrefix("guiTarget") != nullptr) {
        // While the map is still starting, the targeted entities may not have spawned yet, so the
        // lookup is posted as an event instead of being made at once.
        if (gameLocal.GetGameState() == GS_STARTING) {
            PostEventMS(&EV_FindGuiTargets, 0);
        } else {
            FindGuiTargets();
        }
    }

    // A health of 0 leaves the mover unable to take damage; another value lets it be killed, which
    // fires its targets.
    health = spawnArgs.GetInt("health");
    if (health != 0) {
        entityFlags.takedamage = true;
    }
}

// Restore reads the same values in the same order, so a field added here needs its twin there at
// the same position.
void zkMover::Save(zkSaveGame* savefile) const {
    savefile->WriteEmbeddedObject(physicsObj);
    savefile->WriteInt(move.stage);
    savefile->WriteInt(move.acceleration);
    savefile->WriteInt(move.movetime);
    savefile->WriteInt(move.deceleration);
    savefile->WriteVec3(move.dir);
    savefile->WriteInt(rot.stage);
    savefile->WriteInt(rot.acceleration);
    savefile->WriteInt(rot.movetime);
    savefile->WriteInt(rot.deceleration);
    savefile->WriteFloat(rot.rot.pitch);
    savefile->WriteFloat(rot.rot.yaw);
    savefile->WriteFloat(rot.rot.roll);
    savefile->WriteInt(moveThread);
    savefile->WriteInt(rotateThread);
    savefile->WriteAngles(destAngles);
    savefile->WriteAngles(angleDelta);
    savefile->WriteVec3(destPosition);
    savefile->WriteVec3(moveDelta);
    savefile->WriteFloat(moveSpeed);
    savefile->WriteInt(moveTime);
    savefile->WriteInt(decelTime);
    savefile->WriteInt(accelTime);
    savefile->WriteBool(stopRotation);
    savefile->WriteBool(useSplineAngles);
    savefile->WriteInt(lastCommand);
    savefile->WriteFloat(damage);
    savefile->WriteInt(areaPortal);
    // Written under a condition, which Restore repeats on the areaPortal value it has just read.
    // Changing the test on one side would shift what is read after it.
    if (areaPortal > 0) {
        savefile->WriteInt(RenderWorldGetPortalState(gameRenderWorld, areaPortal));
    }
    savefile->WriteInt(guiTargets.Num());
    for (int i = 0; i < guiTargets.Num(); i++) {
        savefile->WriteInt(guiTargets[i]);
    }
    // The curve itself is not written, just the handle of the entity it comes from and its timing.
    // Event_PostRestore builds it again from these.
    const zkEntity* splineEnt = gameLocal.EntityForHandle(splineEntity);
    const zkPathCurve* spline = physicsObj.GetSpline();
    if (splineEnt != nullptr && spline != nullptr && spline->GetNumKeys() > 0) {
        savefile->WriteBool(true);
        savefile->WriteInt(splineEntity);
        // The start and the length are enough because RetimeSpline spaces the knots evenly: key
        // times 2000, 3000 and 4000 are saved as start 2000 and length 2000.
        const float first = spline->GetKeyTime(0);
        savefile->WriteInt(static_cast<int>(first));
        savefile->WriteInt(static_cast<int>(spline->GetKeyTime(spline->GetNumKeys() - 1) - first));
        savefile->WriteInt(physicsObj.GetSplineAcceleration());
        savefile->WriteInt(physicsObj.GetSplineDeceleration());
        savefile->WriteInt(physicsObj.UsingSplineAngles() ? 1 : 0);
    } else {
        savefile->WriteBool(false);
    }
}

void zkMover::Restore(zkRestoreGame* savefile) {
    savefile->ReadEmbeddedObject(physicsObj);
    // Installed as it was saved: installing it afresh would wake a mover that rested.
    SetPhysicsPointer(&physicsObj);
    savefile->ReadInt(move.stage);
    savefile->ReadInt(move.acceleration);
    savefile->ReadInt(move.movetime);
    savefile->ReadInt(move.deceleration);
    savefile->ReadVec3(move.dir);
    savefile->ReadInt(rot.stage);
    savefile->ReadInt(rot.acceleration);
    savefile->ReadInt(rot.movetime);
    savefile->ReadInt(rot.deceleration);
    savefile->ReadFloat(rot.rot.pitch);
    savefile->ReadFloat(rot.rot.yaw);
    savefile->ReadFloat(rot.rot.roll);
    savefile->ReadInt(moveThread);
    savefile->ReadInt(rotateThread);
    savefile->ReadAngles(destAngles);
    savefile->ReadAngles(angleDelta);
    savefile->ReadVec3(destPosition);
    savefile->ReadVec3(moveDelta);
    savefile->ReadFloat(moveSpeed);
    savefile->ReadInt(moveTime);
    savefile->ReadInt(decelTime);
    savefile->ReadInt(accelTime);
    savefile->ReadBool(stopRotation);
    savefile->ReadBool(useSplineAngles);
    savefile->ReadInt(lastCommand);
    savefile->ReadFloat(damage);
    savefile->ReadInt(areaPortal);
    if (areaPortal > 0) {
        int portalState = 0;
        savefile->ReadInt(portalState);
        // The stored state has to be applied to the portal itself, as the mover keeps no copy of
        // whether it is open.
        gameLocal.SetPortalState(areaPortal, portalState);
    }
    int numTargets = 0;
    savefile->ReadInt(numTargets);
    // The count comes from the file and is checked before it drives the loop; each entry takes one
    // int.
    savefile->CheckCount(numTargets, static_cast<int>(sizeof(int)), "GUI targets");
    guiTargets.Clear();
    for (int i = 0; i < numTargets; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        guiTargets.Append(handle);
    }
    bool hasSpline = false;
    savefile->ReadBool(hasSpline);
    // Cleared first, so a save without a spline leaves no handle from before the load.
    splineEntity = 0;
    if (hasSpline) {
        // In order: start, length, acceleration, deceleration and the flag for spline angles,
        // matching the parameters of Event_PostRestore.
        int times[5] = {};
        savefile->ReadInt(splineEntity);
        for (int& value : times) {
            savefile->ReadInt(value);
        }
        // Posted instead of called, because the entity that owns the spline may not have been
        // restored yet when this mover is.
        PostEventMS(&EV_PostRestore, 0, times[0], times[1], times[2], times[3], times[4]);
    }
}

// A curve its entity's keys have cut below two knots since the save cannot be spread over the
// saved time (its knot times would come out undefined): it is not resumed either.
void zkMover::Event_PostRestore(int start, int total, int accel, int decel, int useSplineAng) {
    // The handle may no longer name an entity; that gives a null curve and ends in the warning
    // below. The unique_ptr holds the curve so that the early return does not leak it.
    zkEntity* splineEnt = gameLocal.EntityForHandle(splineEntity);
    std::unique_ptr<zkCurve_Spline<zkVec3>> spline(splineEnt != nullptr ? splineEnt->GetSpline() : nullptr);
    if (spline == nullptr || spline->GetNumKeys() < 2) {
        common->Warning("Invalid spline entity during restore\n");
        return;
    }
    RetimeSpline(spline.get(), start, total);
    // release() hands the curve over to the physics object, so it must not be used here
    // afterwards. The knots were given their times just before, as the physics object takes the
    // curve ready timed.
    physicsObj.ResumeSpline(spline.release(), accel, decel, useSplineAng != 0, destPosition);
}

// --- entity overrides ---

void zkMover::Hide() {
    zkEntity::Hide();
    // A hidden mover would otherwise still be solid to whatever meets it.
    physicsObj.SetContents(0);
}

void zkMover::Show() {
    zkEntity::Show();
    // Contents were cleared by Hide and have to be set again, but a mover spawned with "solid" 0
    // keeps none.
    if (spawnArgs.GetInt("solid", "1") != 0) {
        physicsObj.SetContents(CONTENTS_SOLID);
    }
    SetPhysics(&physicsObj);
}

void zkMover::Killed(zkEntity*, zkEntity*, int, const zkVec3&, int) {
    // Damage is switched off before the targets fire, so whatever they set off finds a mover that
    // has stopped taking it.
    entityFlags.takedamage = false;
    ActivateTargets(this);
}

// The order and the bit widths must match ReadFromSnapshot exactly, since the message holds no
// names for its fields.
void zkMover::WriteToSnapshot(zkBitMsgDelta& msg) const {
    physicsObj.WriteToSnapshot(msg);
    msg.WriteBits(move.stage, STAGE_BITS);
    msg.WriteBits(rot.stage, STAGE_BITS);
    WriteBindToSnapshot(msg);
    WriteGuiNetworkState(msg);
}

// The stage the server has just begun is the one held before; its sound plays here.
void zkMover::ReadFromSnapshot(zkBitMsgDelta& msg) {
    // Both stages are remembered before the message overwrites them, as the sounds below depend on
    // the difference.
    const int oldMoveStage = move.stage;
    const int oldRotationStage = rot.stage;
    physicsObj.ReadFromSnapshot(msg);
    move.stage = msg.ReadBits(STAGE_BITS);
    rot.stage = msg.ReadBits(STAGE_BITS);
    ReadBindFromSnapshot(msg);
    ReadGuiNetworkState(msg);
    // The test comes after the whole state has been read, so that the message is left at the right
    // position even when nothing changed.
    if (!msg.HasChanged()) {
        return;
    }
    if (move.stage != oldMoveStage) {
        UpdateMoveSound(oldMoveStage);
    }
    if (rot.stage != oldRotationStage) {
        UpdateRotationSound(oldRotationStage);
    }
    UpdateVisuals();
}

// --- GUIs and portals ---

void zkMover::FindGuiTargets() { gameLocal.GetTargets(spawnArgs, guiTargets, "guiTarget"); }

// Writes to the GUIs on the mover's own model; empty slots are skipped. StateChanged follows each
// write so that the GUI takes note of the new value.
void zkMover::SetGuiState(const char* key, const char* value) const {
    for (int i = 0; i < MAX_RENDERENTITY_GUI; i++) {
        if (renderEntity.gui[i] != nullptr) {
            renderEntity.gui[i]->SetStateString(key, value);
            renderEntity.gui[i]->StateChanged(gameLocal.time);
        }
    }
}

void zkMover::SetGuiStates(const char* state) {
    if (guiTargets.Num() > 0) {
        gameLocal.Printf("Setting %s to %s\n", "movestate", state);
    }
    for (int i = 0; i < guiTargets.Num(); i++) {
        // Targets are kept as handles, so an entity removed since the lookup comes back as null
        // and is passed over.
        zkEntity* target = gameLocal.EntityForHandle(guiTargets[i]);
        if (target == nullptr) {
            continue;
        }
        for (int j = 0; j < MAX_RENDERENTITY_GUI; j++) {
            zkUserInterface* gui = target->GetRenderEntity()->gui[j];
            if (gui != nullptr) {
                gui->SetStateString("movestate", state);
                gui->StateChanged(gameLocal.time);
            }
        }
        target->UpdateVisuals();
    }
    // The mover's own GUIs get the state too, also when it has no targets.
    SetGuiState("movestate", state);
}

// State 0 blocks nothing through the portal and 1, set by the closing event, blocks it. A mover
// that touches no portal ignores both events.
void zkMover::Event_OpenPortal() {
    if (areaPortal != 0) {
        gameLocal.SetPortalState(areaPortal, 0);
    }
}

void zkMover::Event_ClosePortal() {
    if (areaPortal != 0) {
        gameLocal.SetPortalState(areaPortal, 1);
    }
}

// --- sounds and endings ---

void zkMover::UpdateMoveSound(int stage) {
    // The argument is the phase now starting, not the one that follows. A missing accelerate or
    // decelerate sound is replaced by "snd_move" on the edge channel, while the loop channel
    // sounds in the steady phase and is silenced by the other stages.
    switch (stage) {
        case ACCELERATION_STAGE:
            if (!StartSound("snd_accel", CHANNEL_MOVE_EDGE, 0, false, nullptr)) {
                StartSound("snd_move", CHANNEL_MOVE_EDGE, 0, false, nullptr);
            }
            StopSound(CHANNEL_MOVE_LOOP, false);
            break;
        case LINEAR_STAGE:
            StartSound("snd_move", CHANNEL_MOVE_LOOP, 0, false, nullptr);
            break;
        case DECELERATION_STAGE:
            StopSound(CHANNEL_MOVE_LOOP, false);
            if (!StartSound("snd_decel", CHANNEL_MOVE_EDGE, 0, false, nullptr)) {
                StartSound("snd_move", CHANNEL_MOVE_EDGE, 0, false, nullptr);
            }
            break;
        default:
            StopSound(CHANNEL_MOVE_LOOP, false);
            break;
    }
}

void zkMover::StopMoveSounds() {
    StopSound(CHANNEL_MOVE_LOOP, false);
    StopSound(CHANNEL_MOVE_EDGE, false);
    // Played on a free channel, after both movement channels have been silenced, so that the two
    // stops above do not cut it off.
    StartSound("snd_stop", SOUND_CHANNEL_ANY, 0, false, nullptr);
}

// Ends a move: by running out of phases, through stopMoving, or at once when there was no distance
// to cover. The kind of command is tested before it is cleared, because a spline does not lead to
// destPosition and pinning the mover there would make it jump.
void zkMover::DoneMoving() {
    if (lastCommand != MOVER_SPLINE) {
        // Ends exactly at the destination, whatever the extrapolation's rounding left.
        physicsObj.SetLinearExtrapolation(EXTRAP_NONE, 0, 0, destPosition, vec3Zero, vec3Zero);
    }
    lastCommand = MOVER_NONE;
    // The thread is told first and forgotten after, so that a later ending does not wake it a
    // second time.
    zkThread::ObjectMoveDone(moveThread, this);
    moveThread = 0;
    // Moves and rotations share the sound channels, so the stop sound waits until the other motion
    // is finished as well.
    if (rot.stage == FINISHED_STAGE) {
        StopMoveSounds();
    }
}

// The counterpart of DoneMoving, except that it leaves the angles alone: an endless spin is also
// reported as done through here, and must go on turning.
void zkMover::DoneRotating() {
    lastCommand = MOVER_NONE;
    zkThread::ObjectMoveDone(rotateThread, this);
    rotateThread = 0;
    if (move.stage == FINISHED_STAGE) {
        StopMoveSounds();
    }
}

void zkMover::Event_SetCallback() {
    // Called when a script thread wants to wait for the command it has just given. The answer 1
    // means the thread is recorded and will be told when the motion ends, 0 that there is nothing
    // to wait for. A move to where the mover already stands has passed through DoneMoving by now
    // and left lastCommand at MOVER_NONE, so the script goes on instead of waiting for an ending
    // that is past.
    if (lastCommand == MOVER_ROTATING && rotateThread == 0) {
        // Clearing the command lets it be claimed once; a second request for the same motion gets
        // 0.
        lastCommand = MOVER_NONE;
        rotateThread = zkThread::CurrentThreadNum();
        zkThread::ReturnInt(1);
    } else if ((lastCommand == MOVER_MOVING || lastCommand == MOVER_SPLINE) && moveThread == 0) {
        lastCommand = MOVER_NONE;
        moveThread = zkThread::CurrentThreadNum();
        zkThread::ReturnInt(1);
    } else {
        zkThread::ReturnInt(0);
    }
}

void zkMover::Event_TeamBlocked(zkEntity* blockedPart, zkEntity* blockingEntity) {
    if (g_debugMover.GetBool()) {
        gameLocal.Printf("%d: '%s' stopped due to team member '%s' blocked by '%s'\n", gameLocal.time, GetName(),
                         blockedPart != nullptr ? blockedPart->GetName() : "",
                         blockingEntity != nullptr ? blockingEntity->GetName() : "");
    }
}

// The mover keeps pushing: every block report crushes again.
void zkMover::Event_PartBlocked(zkEntity* blockingEntity) {
    if (blockingEntity == nullptr) {
        return;
    }
    if (damage > 0.0f) {
        blockingEntity->Damage(this, this, vec3Zero, "damage_moverCrush", damage, -1);
    }
    // Told also when the mover does no damage, so that the blocking entity can react by itself.
    blockingEntity->BlockedByMover(this);
    if (g_debugMover.GetBool()) {
        gameLocal.Printf("%d: '%s' blocked by '%s'\n", gameLocal.time, GetName(), blockingEntity->GetName());
    }
}

// --- translation ---

void zkMover::SnapPhaseTimes(int& at, int& dt) {
    // Snapping a ramp changes its length, and moveTime takes up the difference so that the steady
    // phase keeps its own. If 100 ms snapped to 112, a moveTime of 1000 would become 1012. The
    // members are overwritten as well, so later commands start from the snapped values.
    at = SnapTime(accelTime);
    moveTime += at - accelTime;
    accelTime = at;
    dt = SnapTime(decelTime);
    moveTime += dt - decelTime;
    decelTime = dt;
}

void zkMover::SetPhases(motionPhases_t& phases, int stage, int at, int dt) const {
    phases.stage = stage;
    phases.acceleration = at;
    // What the ramps leave over is the steady phase: 1000 ms with ramps of 200 and 300 leaves 500.
    // PlanPhases has to run first, as it makes sure the ramps fit and this does not go below 0.
    phases.movetime = moveTime - at - dt;
    phases.deceleration = dt;
}

int zkMover::NextStage(const motionPhases_t& phases) {
    // Phases of no length are skipped, so that no extrapolation is installed for 0 ms. With ramps
    // of 600 and 400 in a move of 1000 the steady phase is empty, and acceleration leads straight
    // to deceleration.
    switch (phases.stage) {
        case ACCELERATION_STAGE:
            if (phases.movetime > 0) {
                return LINEAR_STAGE;
            }
            return phases.deceleration > 0 ? DECELERATION_STAGE : FINISHED_STAGE;
        case LINEAR_STAGE:
            return phases.deceleration != 0 ? DECELERATION_STAGE : FINISHED_STAGE;
        default:
            return FINISHED_STAGE;
    }
}

int zkMover::PlanPhases(int& at, int& dt) const {
    // Picks the phase to begin with: the acceleration if there is one, the deceleration if it
    // fills the whole time, the steady phase otherwise.
    int stage = LINEAR_STAGE;
    if (at != 0) {
        stage = ACCELERATION_STAGE;
    } else if (moveTime <= dt) {
        stage = DECELERATION_STAGE;
    }
    // Ramps longer than the motion are shrunk in proportion. For 1000 ms with ramps of 900 and
    // 600, the first becomes 1000 * 900 / 1500 = 600, and the second the remaining 400, provided
    // 600 is a whole number of frames.
    if (at + dt > moveTime) {
        // 64-bit product: in 32 bits it overflows for motions past ~46 s.
        const int scaled = static_cast<int>(static_cast<int64_t>(moveTime) * at / (at + dt));
        at = SnapTime(scaled);
        // Taken as the remainder instead of being scaled and snapped too, so that both ramps add
        // up to moveTime exactly and no stray steady phase is left.
        dt = moveTime - at;
    }
    return stage;
}

// Expects destPosition in the coordinates of the mover's master, if it has one, since the local
// origin is subtracted from it. The thread argument is not used here but is there for classes that
// override the method.
void zkMover::BeginMove(zkThread*) {
    lastCommand = MOVER_MOVING;
    moveThread = 0;
    zkVec3 origin;
    physicsObj.GetLocalOrigin(origin);
    moveDelta = destPosition - origin;
    // With no distance there is no direction either; the move ends before this call returns.
    if (moveDelta.Compare(vec3Zero)) {
        DoneMoving();
        return;
    }
    int at = 0;
    int dt = 0;
    SnapPhaseTimes(at, dt);

    // A set speed replaces the move time with one worked out from the distance. A ramp runs at
    // half the speed on average, so ramps of 500 ms each at speed 100 cover 50 units. For 200
    // units the other 150 take 1.5 s, and moveTime becomes 2500.
    if (moveSpeed != 0.0f) {
        const float dist = moveDelta.Length();
        const float accelDist = static_cast<float>(at + dt) * 0.5f * MS_TO_SECONDS * moveSpeed;
        if (accelDist >= dist) {
            // The ramps alone would already cover the distance, so there is no steady phase and
            // the set speed is not reached: 40 units in two ramps of 500 ms peak at 80 instead of
            // 100.
            moveTime = at + dt;
        } else {
            moveTime = at + dt + SecondsToMs((dist - accelDist) / moveSpeed);
        }
    }
    // A zero move time (a move shorter than a millisecond at its speed, or none set) would
    // divide by zero below; as for rotations it becomes 1 ms, a frame once snapped.
    if (moveTime == 0) {
        moveTime = 1;
    }
    moveTime = SnapTime(moveTime);

    const int stage = PlanPhases(at, dt);
    // Gives the peak velocity. Each ramp counts for half its time: 200 units in 2500 ms with 1000
    // ms of ramps gives 200 * 1000 / (2500 - 500) = 100 units per second. The divisor stays above
    // 0 because the ramps fit into moveTime, which is at least 1.
    const zkVec3 velocity =
        moveDelta * MS_PER_SECOND / (static_cast<float>(moveTime) - static_cast<float>(at + dt) * 0.5f);
    // From here on moveDelta holds a velocity and no longer a distance.
    moveDelta = velocity;
    SetPhases(move, stage, at, dt);
    move.dir = velocity;
    // Handled at once, so the first phase is already running when this method returns.
    ProcessEvent(&EV_ReachedPos);
}

void zkMover::Event_UpdateMove() {
    // Each phase starts from where the mover really is and at the current time, so the rounding of
    // one phase is not carried along as a jump into the next.
    zkVec3 origin;
    physicsObj.GetLocalOrigin(origin);
    // Has to come before the switch, which replaces move.stage with the stage that follows.
    UpdateMoveSound(move.stage);
    switch (move.stage) {
        case ACCELERATION_STAGE:
            physicsObj.SetLinearExtrapolation(EXTRAP_ACCEL_LINEAR, gameLocal.time, move.acceleration, origin,
                                              move.dir, vec3Zero);
            move.stage = NextStage(move);
            break;
        case LINEAR_STAGE:
            physicsObj.SetLinearExtrapolation(EXTRAP_LINEAR, gameLocal.time, move.movetime, origin, move.dir,
                                              vec3Zero);
            move.stage = NextStage(move);
            break;
        case DECELERATION_STAGE:
            physicsObj.SetLinearExtrapolation(EXTRAP_DECEL_LINEAR, gameLocal.time, move.deceleration, origin,
                                              move.dir, vec3Zero);
            // Marks that nothing follows; the mover still slows down until the next reached event,
            // which then lands in the default case.
            move.stage = FINISHED_STAGE;
            break;
        default:
            if (g_debugMover.GetBool()) {
                gameLocal.Printf("%d: '%s' move done\n", gameLocal.time, GetName());
            }
            DoneMoving();
            break;
    }
}

zkVec3 zkMover::DirectionForCode(float angle) const {
    zkAngles local;
    physicsObj.GetLocalAngles(local);
    const zkAngles yawOnly(0.0f, local.yaw, 0.0f);
    zkVec3 forward;
    zkVec3 right;
    local.ToVectors(&forward, &right, nullptr);
    // Codes -3 to -6 are left, right, forward and back from the yaw alone, so a tilted mover still
    // travels level. Codes -9 to -12 use the full local axes and follow its tilt. With a local yaw
    // of 90, code -3 points along yaw 180.
    switch (DirectionCode(angle)) {
        case -1:
        case -7:
            return zkVec3(0.0f, 0.0f, 1.0f);
        case -2:
        case -8:
            return zkVec3(0.0f, 0.0f, -1.0f);
        case -3:
            return zkAngles(0.0f, local.yaw + 90.0f, 0.0f).ToForward();
        case -4:
            return zkAngles(0.0f, local.yaw - 90.0f, 0.0f).ToForward();
        case -5:
            return yawOnly.ToForward();
        case -6:
            return zkAngles(0.0f, local.yaw + 180.0f, 0.0f).ToForward();
        case -9:
            return -right;
        case -10:
            return right;
        case -11:
            return forward;
        case -12:
            return -forward;
        default: {
            zkVec3 dir = zkAngles(0.0f, angle, 0.0f).ToForward();
            // A plain yaw is turned along with the master's axis when the mover is bound.
            if (physicsObj.HasMaster()) {
                zkVec3 masterOrigin;
                zkMat3 masterAxis;
                GetMasterPosition(masterOrigin, masterAxis);
                dir = dir * masterAxis;
            }
            return dir;
        }
    }
}

void zkMover::Event_MoveTo(zkEntity* ent) {
    if (ent == nullptr) {
        gameLocal.Warning("Entity not found");
        return;
    }
    // The target's origin is in world space and must be converted first, as BeginMove compares it
    // with the local origin.
    GetLocalCoordinates(destPosition, ent->GetPhysics()->GetOrigin());
    BeginMove(zkThread::CurrentThread());
}

void zkMover::Event_MoveToPos(const zkVec3* pos) {
    GetLocalCoordinates(destPosition, *pos);
    BeginMove(nullptr);
}

void zkMover::Event_MoveDir(float angle, float distance) {
    zkVec3 origin;
    physicsObj.GetLocalOrigin(origin);
    // The direction has length 1, so distance is in world units: code -1 with 64 raises the mover
    // by 64, and -64 lowers it.
    destPosition = origin + DirectionForCode(angle) * distance;
    BeginMove(zkThread::CurrentThread());
}

void zkMover::Event_StopMoving() {
    // The destination must be moved here first: DoneMoving places the mover at destPosition and
    // would otherwise send it to the end of the move being stopped.
    physicsObj.GetLocalOrigin(destPosition);
    DoneMoving();
}

void zkMover::Event_SetMoveSpeed(float speed) {
    if (speed <= 0.0f) {
        gameLocal.Error("Cannot set speed less than or equal to 0.");
    }
    moveSpeed = speed;
    // Speed and time exclude each other, and the one set last counts. BeginMove works the time out
    // from the distance; a rotation does not look at the speed, and with a time of 0 it takes 1
    // ms.
    moveTime = 0;
}

void zkMover::Event_SetMoveTime(float time) {
    if (time <= 0.0f) {
        time = MS_TO_SECONDS;
    }
    // Left in place, the speed would make BeginMove replace the time given here.
    moveSpeed = 0.0f;
    moveTime = SecondsToMs(time);
}

void zkMover::Event_SetAccelerationTime(float time) {
    if (time < 0.0f) {
        gameLocal.Error("Cannot set acceleration time less than 0.");
    }
    // Applies to moves and rotations alike; 0 means starting without a ramp.
    accelTime = SecondsToMs(time);
}

void zkMover::Event_SetDecelerationTime(float time) {
    if (time < 0.0f) {
        gameLocal.Error("Cannot set deceleration time less than 0.");
    }
    decelTime = SecondsToMs(time);
}

void zkMover::Event_MoveAccelerateTo(float speed, float time) {
    if (time < 0.0f) {
        gameLocal.Error("zkMover::Event_MoveAccelerateTo: cannot set acceleration time less than 0.");
    }
    zkVec3 dir = physicsObj.GetLinearVelocity();
    // Normalize returns the current speed and leaves dir as a pure direction. A mover at rest has
    // no direction to speed up in.
    const float length = dir.Normalize();
    if (length == 0.0f) {
        gameLocal.Error("zkMover::Event_MoveAccelerateTo: not moving.");
    }
    // Already as fast as asked for, so the motion goes on unchanged.
    if (length >= speed) {
        return;
    }
    const int at = SnapTime(SecondsToMs(time));
    lastCommand = MOVER_MOVING;
    zkVec3 origin;
    physicsObj.GetLocalOrigin(origin);
    move.stage = ACCELERATION_STAGE;
    move.acceleration = at;
    move.movetime = 0;
    move.deceleration = 0;
    StartSound("snd_accel", CHANNEL_MOVE_EDGE, 0, false, nullptr);
    StartSound("snd_move", CHANNEL_MOVE_LOOP, 0, false, nullptr);
    // The present speed is passed as a steady part and just the difference is ramped up. Going
    // from 50 to 200, 50 stays constant while 150 grows from nothing, so the speed does not drop
    // at the start.
    physicsObj.SetLinearExtrapolation(EXTRAP_ACCEL_LINEAR, gameLocal.time, at, origin, dir * (speed - length),
                                      dir * length);
}

void zkMover::Event_MoveDecelerateTo(float speed, float time) {
    if (time < 0.0f) {
        gameLocal.Error("zkMover::Event_MoveDecelerateTo: cannot set deceleration time less than 0.");
    }
    zkVec3 dir = physicsObj.GetLinearVelocity();
    const float length = dir.Normalize();
    if (length == 0.0f) {
        gameLocal.Error("zkMover::Event_MoveDecelerateTo: not moving.");
    }
    // Already as slow as asked for, so nothing changes.
    if (length <= speed) {
        return;
    }
    const int dt = SnapTime(SecondsToMs(time));
    lastCommand = MOVER_MOVING;
    zkVec3 origin;
    physicsObj.GetLocalOrigin(origin);
    move.stage = DECELERATION_STAGE;
    move.acceleration = 0;
    move.movetime = 0;
    move.deceleration = dt;
    StartSound("snd_decel", CHANNEL_MOVE_EDGE, 0, false, nullptr);
    StartSound("snd_move", CHANNEL_MOVE_LOOP, 0, false, nullptr);
    // The wanted speed is the steady part and the excess fades out: from 200 to 50, 50 remains
    // while 150 goes down to nothing.
    physicsObj.SetLinearExtrapolation(EXTRAP_DECEL_LINEAR, gameLocal.time, dt, origin, dir * (length - speed),
                                      dir * speed);
}

// --- rotation ---

void zkMover::BeginRotation(zkThread*, bool stopWhenDone) {
    lastCommand = MOVER_ROTATING;
    rotateThread = 0;
    // The angular speed is an angle divided by this time, so it may not be 0.
    if (moveTime == 0) {
        moveTime = 1;
    }
    zkAngles angles;
    physicsObj.GetLocalAngles(angles);
    // The difference is taken raw, without wrapping: going from 0 to 720 makes two full turns, and
    // the 360 added or taken off by the up and down commands keeps its effect.
    angleDelta = destAngles - angles;
    if (angleDelta == ANGLES_ZERO) {
        destAngles.Normalize360();
        physicsObj.SetAngularExtrapolation(EXTRAP_NONE, gameLocal.time, 0, destAngles, ANGLES_ZERO, ANGLES_ZERO);
        stopRotation = false;
        DoneRotating();
        return;
    }
    int at = 0;
    int dt = 0;
    SnapPhaseTimes(at, dt);
    moveTime = SnapTime(moveTime);

    const int stage = PlanPhases(at, dt);
    // As for moves, each ramp counts for half its time, here in seconds. 90 degrees in 1000 ms
    // with ramps of 250 each gives 90 / 0.75 = 120 degrees per second.
    const float divisor = (static_cast<float>(moveTime) - static_cast<float>(at + dt) * 0.5f) * MS_TO_SECONDS;
    const zkAngles speed = angleDelta * (1.0f / divisor);
    angleDelta = speed;
    // A rotation that slows down has to come to rest, whatever the caller asked for. The flag is
    // read in the last steps of Event_UpdateRotation.
    stopRotation = stopWhenDone || dt != 0;
    SetPhases(rot, stage, at, dt);
    rot.rot = speed;
    ProcessEvent(&EV_ReachedAng);
}

void zkMover::Event_UpdateRotation() {
    zkAngles angles;
    physicsObj.GetLocalAngles(angles);
    // Comes before the switch for the same reason as in Event_UpdateMove: the stage is replaced
    // there.
    UpdateRotationSound(rot.stage);
    switch (rot.stage) {
        case ACCELERATION_STAGE:
            physicsObj.SetAngularExtrapolation(EXTRAP_ACCEL_LINEAR, gameLocal.time, rot.acceleration, angles,
                                               rot.rot, ANGLES_ZERO);
            rot.stage = NextStage(rot);
            break;
        case LINEAR_STAGE: {
            // Without a deceleration or a stop the rotation keeps spinning.
            const bool stops = stopRotation || rot.deceleration != 0;
            physicsObj.SetAngularExtrapolation(stops ? EXTRAP_LINEAR : EXTRAP_LINEAR | EXTRAP_NO_STOP,
                                               gameLocal.time, rot.movetime, angles, rot.rot, ANGLES_ZERO);
            rot.stage = NextStage(rot);
            break;
        }
        case DECELERATION_STAGE:
            physicsObj.SetAngularExtrapolation(EXTRAP_DECEL_LINEAR, gameLocal.time, rot.deceleration, angles,
                                               rot.rot, ANGLES_ZERO);
            rot.stage = FINISHED_STAGE;
            break;
        default:
            lastCommand = MOVER_NONE;
            // The destination is wrapped into 0 to 360 here, at the end; wrapped earlier, a turn
            // past a full circle would be cut short.
            if (stopRotation) {
                destAngles.Normalize360();
                physicsObj.SetAngularExtrapolation(EXTRAP_NONE, gameLocal.time, 0, destAngles, ANGLES_ZERO,
                                                   ANGLES_ZERO);
                stopRotation = false;
            } else if (physicsObj.GetAngularExtrapolationType() == EXTRAP_ACCEL_LINEAR) {
                // An acceleration that filled the whole time and was not meant to stop goes over
                // into an endless spin at the speed it has reached. A steady spin already carries
                // EXTRAP_NO_STOP and needs no change.
                physicsObj.SetAngularExtrapolation(EXTRAP_LINEAR | EXTRAP_NO_STOP, gameLocal.time, 0, angles, rot.rot,
                                                   ANGLES_ZERO);
            }
            if (g_debugMover.GetBool()) {
                gameLocal.Printf("%d: '%s' rotation done\n", gameLocal.time, GetName());
            }
            // Reached by an endless spin as well: the waiting thread goes on once the first
            // stretch is over, while the mover keeps turning.
            DoneRotating();
            break;
    }
}

void zkMover::ReleaseWaitingRotation() {
    // BeginRotation sets rotateThread to 0, so a thread waiting for the rotation about to be
    // replaced is told now; afterwards its number would be lost.
    if (rotateThread != 0) {
        DoneRotating();
    }
}

void zkMover::Event_StopRotating() {
    physicsObj.GetLocalAngles(destAngles);
    // Freezes the angles here, since DoneRotating does not touch them.
    physicsObj.SetAngularExtrapolation(EXTRAP_NONE, 0, 0, destAngles, ANGLES_ZERO, ANGLES_ZERO);
    DoneRotating();
}

void zkMover::Event_RotateDownTo(int axis, float angle) {
    // Axis 0 is pitch, 1 yaw and 2 roll.
    if (axis < 0 || axis > 2) {
        gameLocal.Error("Invalid axis");
    }
    zkAngles angles;
    physicsObj.GetLocalAngles(angles);
    destAngles[axis] = angle;
    // Taking off a full turn forces the downward way round: from 30 to 90 the target becomes -270,
    // a turn of -300 degrees. The other two axes keep the destination they had.
    if (destAngles[axis] > angles[axis]) {
        destAngles[axis] -= 360.0f;
    }
    BeginRotation(zkThread::CurrentThread(), true);
}

void zkMover::Event_RotateUpTo(int axis, float angle) {
    if (axis < 0 || axis > 2) {
        gameLocal.Error("Invalid axis");
    }
    zkAngles angles;
    physicsObj.GetLocalAngles(angles);
    destAngles[axis] = angle;
    // The mirror case: from 350 up to 10 the target becomes 370, a turn of 20 degrees. An equal
    // angle gives no turn on this axis.
    if (destAngles[axis] < angles[axis]) {
        destAngles[axis] += 360.0f;
    }
    BeginRotation(zkThread::CurrentThread(), true);
}

void zkMover::Event_RotateTo(const zkVec3* angles) {
    // Local angles taken as given: 270 from 0 turns by 270 and not the short way back by 90.
    destAngles = AnglesOf(*angles);
    BeginRotation(zkThread::CurrentThread(), true);
}

void zkMover::Event_RotateToWorld(const zkVec3* angles) {
    // The world angles are read from the forward axis, which holds no roll, so the roll asked for
    // is turned as given.
    const zkVec3 forward = GetPhysics()->GetAxis()[0];
    const zkAngles current(forward.ToPitch(), forward.ToYaw(), 0.0f);
    zkAngles delta = AnglesOf(*angles) - current;
    // Chooses the short way round: a yaw from 350 to 10 is -340 and becomes 20. This difference is
    // then added to the local angles, which the rotation works in.
    delta.Normalize180();
    ReleaseWaitingRotation();
    zkAngles local;
    physicsObj.GetLocalAngles(local);
    destAngles = local + delta;
    BeginRotation(zkThread::CurrentThread(), true);
}

void zkMover::Event_Rotate(const zkVec3* speed) {
    ReleaseWaitingRotation();
    zkAngles angles;
    physicsObj.GetLocalAngles(angles);
    // The ramps are taken at half their time so that BeginRotation's division gives the wanted
    // speed back. With moveTime 1000 and ramps of 200 each this is 800 ms; 90 degrees per second
    // make 72 degrees, and 72 / 0.8 is 90 again.
    const int spinTime = moveTime - (accelTime + decelTime) / 2;
    destAngles = angles + AnglesOf(*speed) * (static_cast<float>(spinTime) * MS_TO_SECONDS);
    // Not asked to stop, so without a deceleration time the mover spins on after the 72 degrees of
    // such an example.
    BeginRotation(zkThread::CurrentThread(), false);
}

void zkMover::Event_RotateOnce(const zkVec3* angles) {
    ReleaseWaitingRotation();
    zkAngles local;
    physicsObj.GetLocalAngles(local);
    // The angles are relative to the present ones, so repeated calls add up.
    destAngles = local + AnglesOf(*angles);
    BeginRotation(zkThread::CurrentThread(), true);
}

// --- periodic motions ---

void zkMover::Event_Bob(float speed, float phase, const zkVec3* depth) {
    zkVec3 origin;
    physicsObj.GetLocalOrigin(origin);
    // The speed argument acts as a time in seconds, so a larger one bobs more slowly. With 4 and a
    // phase of 0.25 the motion is given a start time of 1000 ms and a duration of 2000 ms.
    physicsObj.SetLinearExtrapolation(EXTRAP_DECEL_SINE | EXTRAP_NO_STOP,
                                      SecondsToMs(speed * phase), SecondsToMs(speed * 0.5f), origin, *depth * 2.0f,
                                      vec3Zero);
}

void zkMover::Event_Sway(float speed, float phase, const zkVec3* depth) {
    // The swing lasts the depth over the speed: a speed that is not positive gives no swing a
    // length, and one too slow for a game time in ms gives none either.
    float duration = speed > 0.0f ? depth->Length() / speed : 0.0f;
    // Compared as a float, before the conversion to a whole number of ms. A depth of 10 at speed 2
    // lasts 5 s and passes.
    if (speed <= 0.0f || duration * MS_PER_SECOND > static_cast<float>(MAX_PERIOD_MS)) {
        gameLocal.Warning("Entity '%s': sway speed %g gives no swing; the mover keeps its angles", GetName(), speed);
        return;
    }
    // A swing shorter than a game frame (no depth) would divide by nothing below.
    duration = std::max(duration, GAME_FRAME_SECONDS);
    zkAngles angles;
    physicsObj.GetLocalAngles(angles);
    // The scale belongs to the sine motion: a depth of 10 over 5 s gives 10 / (5 * 0.7071), about
    // 2.83 degrees per second.
    const zkAngles sineSpeed = AnglesOf(*depth) * (1.0f / (duration * SINE_SPEED_SCALE));
    physicsObj.SetAngularExtrapolation(EXTRAP_DECEL_SINE | EXTRAP_NO_STOP,
                                       PeriodMs(duration * MS_PER_SECOND * phase),
                                       SecondsToMs(duration), angles, sineSpeed, ANGLES_ZERO);
}

// --- splines ---

// A curve needs two knots to be spread over a time; with fewer it is not followed.
void zkMover::RetimeSpline(zkCurve_Spline<zkVec3>* spline, int start, int total) {
    const int knots = spline->GetNumKeys();
    // Knots get equal shares of the time, whatever the distance between them: start 2000, total
    // 3000 and four knots give 2000, 3000, 4000 and 5000. Callers check for two knots, as one
    // would divide by 0.
    for (int i = 0; i < knots; i++) {
        spline->keyTimes[i] =
            static_cast<float>(start) + static_cast<float>(i) * static_cast<float>(total) / (knots - 1);
    }
}

void zkMover::Event_StartSpline(zkEntity* splineEnt) {
    if (splineEnt == nullptr) {
        return;
    }
    // Remembered so that Save can name the entity the curve came from.
    splineEntity = gameLocal.HandleOf(splineEnt);
    std::unique_ptr<zkCurve_Spline<zkVec3>> spline(splineEnt->GetSpline());
    if (spline == nullptr) {
        return;
    }
    if (spline->GetNumKeys() < 2) {
        gameLocal.Warning("'%s' cannot follow the spline of '%s': it has fewer than two knots", GetName(),
                          splineEnt->GetName());
        return;
    }
    lastCommand = MOVER_SPLINE;
    moveThread = 0;
    // Ramps that do not fit are replaced by halves, the second being the remainder: 1001 ms
    // becomes 500 and 501. The new values stay in force for later commands.
    if (moveTime < accelTime + decelTime) {
        accelTime = moveTime / 2;
        decelTime = moveTime - accelTime;
    }
    // No phases are stepped through on a curve, so the next reached event goes straight to
    // DoneMoving.
    move.stage = FINISHED_STAGE;
    move.acceleration = accelTime;
    move.movetime = moveTime;
    move.deceleration = decelTime;
    RetimeSpline(spline.get(), gameLocal.time, moveTime);
    // The physics object takes the curve over here, so RetimeSpline has to come before.
    physicsObj.SetSpline(spline.release(), accelTime, decelTime, useSplineAngles);
    physicsObj.SetLinearExtrapolation(EXTRAP_NONE, 0, 0, destPosition, vec3Zero, vec3Zero);
}

void zkMover::Event_StopSpline() {
    physicsObj.SetSpline(nullptr, 0, 0, useSplineAngles);
    // With the curve and the handle both cleared, Save records no spline.
    splineEntity = 0;
}

void zkMover::Event_RemoveInitialSplineAngles() {
    const zkPathCurve* spline = physicsObj.GetSpline();
    if (spline == nullptr) {
        return;
    }
    const zkVec3 dir = spline->FirstDerivativeAt(0.0f);
    // The negated direction of the curve's start becomes the mover's own angles and offsets the
    // angles the curve adds: a curve that sets out at yaw 90 gives -90.
    const zkAngles angles(-dir.ToPitch(), -dir.ToYaw(), 0.0f);
    physicsObj.SetAngularExtrapolation(EXTRAP_NONE, 0, 0, angles, ANGLES_ZERO, ANGLES_ZERO);
}

void zkMover::Event_Activate(zkEntity*) {
    // A hidden mover becomes visible and solid again before it sets off along its own curve;
    // without a curve it is just shown.
    Show();
    Event_StartSpline(this);
}

void zkMover::Event_IsMoving() {
    // Asks the physics object and not move.stage, which already reads finished while the last
    // phase is running.
    zkThread::ReturnInt(physicsObj.GetLinearExtrapolationType() != EXTRAP_NONE ? 1 : 0);
}

void zkMover::Event_IsRotating() {
    // An endless spin counts as rotating, even after DoneRotating has released the script that
    // waited for it.
    zkThread::ReturnInt(physicsObj.GetAngularExtrapolationType() != EXTRAP_NONE ? 1 : 0);
}
