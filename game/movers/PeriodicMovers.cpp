/*
 * Programs self-running movers by handing their parametric physics an extrapolation, a start time,
 * a duration, a base value and a speed, and then letting each think evaluate it. The spawn
 * functions of the derived classes first have the shared physics object take over from the
 * entity's current physics, then set the motion, and install the object last. Bobbers and
 * pendulums get an endless swing at spawn, while rotaters and risers are reprogrammed by
 * activation events. The base class supplies thinking, saving, snapshots and the response to a
 * blocking entity.
 */
#include "game/movers/PeriodicMovers.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/movers/BinaryMover.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "renderer/material/Material.h"

ZK_CLASS_DECLARATION(zkEntity, zkMover_Periodic)
    ZK_EVENT(EV_TeamBlocked, zkMover_Periodic::Event_TeamBlocked)
    ZK_EVENT(EV_PartBlocked, zkMover_Periodic::Event_PartBlocked)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkMover_Periodic, zkRotater)
    ZK_EVENT(EV_Activate, zkRotater::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkMover_Periodic, zkBobber)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkMover_Periodic, zkPendulum)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkMover_Periodic, zkRiser)
    ZK_EVENT(EV_Activate, zkRiser::Event_Activate)
ZK_END_CLASS

namespace {

// EXTRAP_NO_STOP keeps a motion going past its duration, which is why a spin can be given a
// duration of 0 and a swing only the length of one half.
constexpr int SPIN_EXTRAPOLATION = EXTRAP_LINEAR | EXTRAP_NO_STOP;
constexpr int SWING_EXTRAPOLATION = EXTRAP_DECEL_SINE | EXTRAP_NO_STOP;
constexpr float MIN_PENDULUM_LENGTH = 8.0f;
const zkAngles ANGLES_ZERO(0.0f, 0.0f, 0.0f);

}  // namespace

// --- the shared base ---

zkMover_Periodic::zkMover_Periodic() { entityFlags.neverDormant = false; }

void zkMover_Periodic::Spawn() {
    damage = spawnArgs.GetFloat("damage", "0");
    if (spawnArgs.GetInt("solid", "1") == 0) {
        GetPhysics()->SetContents(0);
    }
}

// Must run before SetPhysics(&physicsObj), because it takes over from whatever GetPhysics()
// returns at that moment. The caller still has to program a motion and install the object.
void zkMover_Periodic::SetUpPhysics(bool pusher) {
    physicsObj.TakeOver(this, *GetPhysics());
    if (pusher) {
        physicsObj.SetPusher(0);
    }
}

// Restore reads in this same order, damage before physics, so a field added here needs its
// counterpart at the same place there.
void zkMover_Periodic::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(damage);
    savefile->WriteEmbeddedObject(physicsObj);
}

void zkMover_Periodic::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(damage);
    savefile->ReadEmbeddedObject(physicsObj);
    // Installed as it was saved: installing it afresh would wake a mover that rested, and the
    // restored game would no longer save as the game it came from.
    SetPhysicsPointer(&physicsObj);
}

void zkMover_Periodic::Think() {
    if (CheckDormant()) {
        return;
    }
    RunPhysics();
    PresentRenderEntity();
}

void zkMover_Periodic::WriteToSnapshot(zkBitMsgDelta& msg) const {
    physicsObj.WriteToSnapshot(msg);
    WriteBindToSnapshot(msg);
}

// Reads the physics and then the bind, mirroring WriteToSnapshot; the visuals are refreshed only
// when the message reports a change.
void zkMover_Periodic::ReadFromSnapshot(zkBitMsgDelta& msg) {
    physicsObj.ReadFromSnapshot(msg);
    ReadBindFromSnapshot(msg);
    if (msg.HasChanged()) {
        UpdateVisuals();
    }
}

void zkMover_Periodic::Event_TeamBlocked(zkEntity*, zkEntity*) {}

void zkMover_Periodic::Event_PartBlocked(zkEntity* blockingEntity) {
    CrushBlockingEntity(this, blockingEntity, damage);
}

// --- rotater ---

zkRotater::zkRotater() = default;

void zkRotater::Spawn() {
    // Until the first activation the rotater counts as its own activator.
    activatorHandle = gameLocal.HandleOf(this);
    const bool clipModel = spawnArgs.GetInt("noclipmodel") == 0 && GetPhysics()->GetClipModel() != nullptr;
    // "nopush" only takes effect on an entity that has a render model; without one, a rotater with
    // a clip model is a pusher regardless.
    const bool pusher = clipModel && !(renderEntity.hModel != nullptr && spawnArgs.GetInt("nopush") != 0);
    SetUpPhysics(pusher);
    if (!clipModel) {
        physicsObj.SetClipModel(nullptr, 1.0f);
        physicsObj.SetClipMask(0);
    }
    physicsObj.SetLinearExtrapolation(EXTRAP_NONE, gameLocal.time, 0, physicsObj.GetOrigin(), vec3Zero, vec3Zero);
    physicsObj.SetAngularExtrapolation(SPIN_EXTRAPOLATION, gameLocal.time, 0, physicsObj.GetAxis().ToAngles(),
                                       ANGLES_ZERO, ANGLES_ZERO);
    SetPhysics(&physicsObj);
    // Goes through the same toggle as a later activation, so it has to follow the setup above: the
    // handler reads the axis from physicsObj.
    if (spawnArgs.GetInt("start_on") != 0) {
        ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
    }
}

void zkRotater::Save(zkSaveGame* savefile) const { savefile->WriteInt(activatorHandle); }

void zkRotater::Restore(zkRestoreGame* savefile) { savefile->ReadInt(activatorHandle); }

zkEntity* zkRotater::GetActivator() const { return gameLocal.EntityForHandle(activatorHandle); }

// The on/off state lives in the "rotate" spawn argument, which each activation flips. At 0 it
// becomes 1 and the default speed gives a yaw of 100 degrees per second; the next activation sets
// it back to 0 with zero speed. A null activator is stored as handle 0.
void zkRotater::Event_Activate(zkEntity* activator) {
    activatorHandle = activator != nullptr ? gameLocal.HandleOf(activator) : 0;
    zkAngles speed = ANGLES_ZERO;
    if (spawnArgs.GetInt("rotate") != 0) {
        spawnArgs.Set("rotate", "0");
    } else {
        spawnArgs.Set("rotate", "1");
        const float degreesPerSecond = spawnArgs.GetFloat("speed", "100");
        // "x_axis" wins if both axis keys are set, and yaw is used when neither is.
        if (spawnArgs.GetInt("x_axis") != 0) {
            speed.roll = degreesPerSecond;
        } else if (spawnArgs.GetInt("y_axis") != 0) {
            speed.pitch = degreesPerSecond;
        } else {
            speed.yaw = degreesPerSecond;
        }
    }
    // Starting from the current angles at the current time avoids a jump: a stopped rotater stays
    // at the angle it had reached.
    physicsObj.SetAngularExtrapolation(SPIN_EXTRAPOLATION, gameLocal.time, 0, physicsObj.GetAxis().ToAngles(), speed,
                                       ANGLES_ZERO);
}

// --- bobber ---

void zkBobber::Spawn() {
    const float speed = spawnArgs.GetFloat("speed", "4");
    const float height = spawnArgs.GetFloat("height", "32");
    const float phase = spawnArgs.GetFloat("phase", "0");
    zkVec3 bob(0.0f, 0.0f, height);
    if (spawnArgs.GetInt("x_axis") != 0) {
        bob = zkVec3(height, 0.0f, 0.0f);
    } else if (spawnArgs.GetInt("y_axis") != 0) {
        bob = zkVec3(0.0f, height, 0.0f);
    }
    SetUpPhysics(spawnArgs.GetInt("nopush") == 0);
    // "speed" is the seconds of a full cycle, so the default 4 gives a half cycle of 2000 ms. The
    // start time is the phase itself and not the spawn time, so bobbers with equal speed and phase
    // stay in step whenever they were spawned.
    physicsObj.SetLinearExtrapolation(SWING_EXTRAPOLATION, SecondsToMs(phase),
                                      SecondsToMs(speed * 0.5f), physicsObj.GetOrigin(),
                                      bob * 2.0f, vec3Zero);
    SetPhysics(&physicsObj);
}

// --- pendulum ---

void zkPendulum::Spawn() {
    const float speed = spawnArgs.GetFloat("speed", "30");
    const float phase = spawnArgs.GetFloat("phase", "0");
    float freq = 0.0f;
    if (spawnArgs.FindKey("freq") != nullptr) {
        freq = spawnArgs.GetFloat("freq");
        if (freq <= 0.0f) {
            gameLocal.Error("Invalid frequency on entity '%s'", GetName());
        }
    } else {
        // The minimum length keeps the divisor away from zero for a model that hardly reaches
        // below its origin. For example, gravity 960 and length 80 give sqrt(960 / 240) = 2, and 2
        // / (2 * PI) is about 0.318 swings per second.
        const float length = std::max(MIN_PENDULUM_LENGTH, std::fabs(GetPhysics()->GetBounds().min.z));
        freq = std::sqrt(std::max(0.0f, g_gravity.GetFloat()) / (3.0f * length)) / (2.0f * zkMath::PI);
    }
    SetUpPhysics(spawnArgs.GetInt("nopush") == 0);
    physicsObj.SetLinearExtrapolation(EXTRAP_NONE, 0, 0, physicsObj.GetOrigin(), vec3Zero, vec3Zero);
    // Without gravity to pull it (g_gravity 0 or below) there is no swing: a half swing would last forever.
    if (freq > 0.0f) {
        // 500 / freq is half a period in milliseconds: 1 swing per second gives 500 ms. Only roll
        // gets a speed, so the swing stays about that axis.
        physicsObj.SetAngularExtrapolation(SWING_EXTRAPOLATION, SecondsToMs(phase),
                                           PeriodMs(500.0f / freq), physicsObj.GetAxis().ToAngles(),
                                           zkAngles(0.0f, 0.0f, speed * 2.0f), ANGLES_ZERO);
    } else {
        physicsObj.SetAngularExtrapolation(EXTRAP_NONE, 0, 0, physicsObj.GetAxis().ToAngles(), ANGLES_ZERO,
                                           ANGLES_ZERO);
    }
    SetPhysics(&physicsObj);
}

// --- riser ---

void zkRiser::Spawn() {
    SetUpPhysics(spawnArgs.GetInt("nopush") == 0);
    if (spawnArgs.GetInt("solid", "1") == 0) {
        physicsObj.SetContents(0);
    }
    physicsObj.SetLinearExtrapolation(EXTRAP_NONE, 0, 0, physicsObj.GetOrigin(), vec3Zero, vec3Zero);
    SetPhysics(&physicsObj);
}

// The z speed is the height itself, so the riser climbs height x time units.
void zkRiser::Event_Activate(zkEntity* /*activator*/) {
    // With "hide" set, activating a visible riser only hides it; the next activation shows it and
    // starts the climb.
    if (!IsHidden() && spawnArgs.GetInt("hide") != 0) {
        Hide();
        return;
    }
    Show();
    const float time = spawnArgs.GetFloat("time", "4");
    const float height = spawnArgs.GetFloat("height", "32");
    // Each climb starts at the current origin, so repeated activations add up. The defaults raise
    // it 32 * 4 = 128 units in 4000 ms, and without EXTRAP_NO_STOP it ends there.
    physicsObj.SetLinearExtrapolation(EXTRAP_LINEAR, gameLocal.time, SecondsToMs(time),
                                      physicsObj.GetOrigin(), zkVec3(0.0f, 0.0f, height), vec3Zero);
}
