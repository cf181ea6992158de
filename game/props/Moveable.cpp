// Moveables. The clip model takes the material of the render model's first
// surface; render models are engine objects whose type information stays
// in the engine, so this file is built without the sanitizer's run-time type
// check (as the engine accessors are).
//
// The game's own layer over this code is game/specific/props/Moveable.cpp.

#include "game/props/Moveable.h"

#include <algorithm>
#include <cmath>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Math.h"
#include "baselib/message/BitMsgDelta.h"
#include "collision/CollisionModel.h"
#include "game/entity/EntityFx.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "renderer/model/RenderModel.h"

// Runs a movable physics object. Spawn has CreateBody build the rigid body from the spawn keys and
// then adjusts it, so the body has to exist before the other keys are applied. Impacts reach
// Collide, which turns them into sound, damage and an effect, each held back by its own ready
// time. Activation wakes the body, sets its start velocities and may put it on a spline; Think
// then steers it along that path until the path ends. Save stores just the start time of the path,
// and Restore builds it again.
const zkEventDef EV_BecomeNonSolid("becomeNonSolid");
const zkEventDef EV_EnableDamage("enableDamage", "f");
const zkEventDef EV_IsAtRest("isAtRest", nullptr, 'd');
const zkEventDef EV_SetOwnerFromSpawnArgs("<setOwnerFromSpawnArgs>");

ZK_CLASS_DECLARATION(zkEntity, zkMoveable)
    ZK_EVENT(EV_Activate, zkMoveable::Event_Activate)
    ZK_EVENT(EV_BecomeNonSolid, zkMoveable::Event_BecomeNonSolid)
    ZK_EVENT(EV_SetOwnerFromSpawnArgs, zkMoveable::Event_SetOwnerFromSpawnArgs)
    ZK_EVENT(EV_IsAtRest, zkMoveable::Event_IsAtRest)
    ZK_EVENT(EV_EnableDamage, zkMoveable::Event_EnableDamage)
ZK_END_CLASS

namespace {
constexpr float CLIP_SHRINK_STEP = 0.25f;
constexpr float BODY_FRICTION = 0.6f;
// 1 / sqrt(120): full volume 120 units per second above the sound threshold.
constexpr float BOUNCE_VOLUME_SCALE = 0.09128709f;
constexpr int DEFAULT_SPLINE_TIME_MS = 300;
}  // namespace

void ShrinkTraceModel(zkTraceModel& trm, float margin) {
    trm.Shrink(margin);
    trm.bounds.Clear();
    for (int i = 0; i < trm.numVerts; i++) {
        trm.bounds.AddPoint(trm.verts[i]);
    }
}

zkMoveable::zkMoveable()
    : collideFxReadyTime(0), minDamageVelocity(100.0f), maxDamageVelocity(200.0f), startSpline(nullptr),
      startSplineDirection(vec3Zero), unbindOnDeath(false), allowStep(false), damageEnabled(false),
      damageReadyTime(0), bounceSoundReadyTime(0) {
    entityFlags.networkSync = true;
}

zkMoveable::~zkMoveable() {
    delete startSpline;
}

void zkMoveable::Spawn() {
    CreateBody();
    unbindOnDeath = spawnArgs.GetInt("unbindondeath") != 0;
    collideFx = spawnArgs.GetString("fx_collide");
    collideFxReadyTime = 0;
    entityFlags.takedamage = true;
    damageDefName = spawnArgs.GetString("def_damage");
    // The key reads the other way round from the field: with damageWhenActive set, impacts do no
    // harm until damage is enabled later.
    damageEnabled = spawnArgs.GetInt("damageWhenActive") == 0;
    minDamageVelocity = spawnArgs.GetFloat("minDamageVelocity", "100");
    maxDamageVelocity = spawnArgs.GetFloat("maxDamageVelocity", "200");
    damageReadyTime = 0;
    health = spawnArgs.GetInt("health", "0");
    // An explicit mass replaces the one that follows from the density given in CreateBody.
    if (spawnArgs.FindKey("mass") != nullptr) {
        physics.SetMass(spawnArgs.GetFloat("mass", "10"));
    }
    if (spawnArgs.GetInt("nodrop") != 0) {
        physics.PutToRest();
    } else {
        physics.DropToFloor();
    }
    // A noimpact key holds until activation, since Event_Activate enables impacts again;
    // notPushable is tested there too and so lasts.
    if (spawnArgs.GetInt("noimpact") != 0 || spawnArgs.GetInt("notPushable") != 0) {
        physics.DisableImpact();
    }
    if (spawnArgs.GetInt("nonsolid") != 0) {
        physics.SetContents(CONTENTS_NONSOLID);
        physics.SetClipMask(CLIP_MASK_NONSOLID);
    }
    allowStep = spawnArgs.GetInt("allowStep", "1") != 0;
    // The owner is looked up by a posted event because the entity it names may not have spawned
    // yet.
    PostEventMS(&EV_SetOwnerFromSpawnArgs, 0);
}

void zkMoveable::CreateBody() {
    const char* clipModelName = spawnArgs.GetString("clipmodel");
    if (clipModelName[0] == '\0') {
        clipModelName = spawnArgs.GetString("model");
    }
    zkTraceModel trm;
    if (collisionModelManager == nullptr || !collisionModelManager->TrmFromModel(nullptr, clipModelName, trm)) {
        gameLocal.Error("zkMoveable '%s': cannot load collision model %s", GetName(), clipModelName);
    }
    const int shrink = spawnArgs.GetInt("clipshrink");
    if (shrink != 0) {
        ShrinkTraceModel(trm, static_cast<float>(shrink) * CLIP_SHRINK_STEP);
    }
    // The lower limit keeps a density key of 0 from giving a body without mass: 0 becomes 0.001.
    const float density = std::clamp(spawnArgs.GetFloat("density", "0.5"), 0.001f, 1000.0f);
    const float friction = std::clamp(spawnArgs.GetFloat("friction", "0.05"), 0.0f, 1.0f);
    const float bouncyness = std::clamp(spawnArgs.GetFloat("bouncyness", "0.6"), 0.0f, 1.0f);
    physics.SetSelf(this);
    zkClipModel* clipModel = new zkClipModel(trm);
    const zkMaterial* material = renderEntity.replacementMaterial;
    if (material == nullptr && renderEntity.hModel != nullptr && renderEntity.hModel->NumSurfaces() > 0) {
        material = renderEntity.hModel->Surface(0)->material;
    }
    clipModel->SetMaterial(material);
    physics.SetClipModel(clipModel, density);
    // Position and axis come from the physics object in use until SetPhysics below, so the copy
    // must stay ahead of that call.
    physics.SetOrigin(GetPhysics()->GetOrigin());
    physics.SetAxis(GetPhysics()->GetAxis());
    physics.SetBouncyness(bouncyness);
    physics.SetFriction(BODY_FRICTION, BODY_FRICTION, friction);
    physics.SetGravity(gameLocal.GetGravity());
    physics.SetContents(CONTENTS_SOLID);
    physics.SetClipMask(CONTENTS_MASK_MOVEABLE_SOLID);
    SetPhysics(&physics);
}

// ---------------------------------------------------------------------------
// Impacts

bool zkMoveable::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    // Speed into the surface, positive on approach; motion along the surface adds nothing.
    // Velocity (100, 0, -50) against normal (0, 0, 1) gives 50.
    const float speed = -(velocity * trace.c.normal);
    BounceSound(speed);
    ImpactDamage(trace, velocity, speed);
    if (collideFx.Length() > 0 && gameLocal.time > collideFxReadyTime) {
        zkEntityFx::StartFx(collideFx.c_str(), &trace.c.point, nullptr, this, false);
        collideFxReadyTime = gameLocal.time + COLLIDE_FX_INTERVAL_MS;
    }
    return false;
}

void zkMoveable::BounceSound(float speed) {
    if (speed <= BOUNCE_SOUND_SPEED || gameLocal.time <= bounceSoundReadyTime) {
        return;
    }
    // The volume grows with the square root of the excess speed: 30 units above the threshold
    // gives sqrt(30) * 0.0913 = 0.5.
    const float volume =
        speed > FULL_VOLUME_SPEED ? 1.0f : std::sqrt(speed - BOUNCE_SOUND_SPEED) * BOUNCE_VOLUME_SCALE;
    if (StartSound("snd_bounce", 0, 0, false, nullptr)) {
        SetSoundVolume(volume, 0);
    }
    bounceSoundReadyTime = gameLocal.time + BOUNCE_SOUND_INTERVAL_MS;
}

void zkMoveable::ImpactDamage(const traceResult_t& trace, const zkVec3& velocity, float speed) {
    if (!damageEnabled || damageDefName.Length() == 0 || gameLocal.time <= damageReadyTime) {
        return;
    }
    const int hitNumber = trace.c.entityNum;
    zkEntity* hit = hitNumber >= 0 && hitNumber < MAX_GENTITIES ? gameLocal.entities[hitNumber] : nullptr;
    if (hit == nullptr || speed <= minDamageVelocity) {
        return;
    }
    // With limits of 100 and 200 a speed of 125 gives sqrt(25) / sqrt(100) = 0.5. The divisor
    // cannot be zero: this branch needs a speed above the minimum and not above the maximum, so
    // the two differ.
    const float scale = speed > maxDamageVelocity
                            ? 1.0f
                            : std::sqrt(speed - minDamageVelocity) / std::sqrt(maxDamageVelocity - minDamageVelocity);
    zkVec3 dir = velocity;
    const float length = dir.Length();
    if (length > 0.0f) {
        dir *= 1.0f / length;
    }
    zkEntity* attacker = physics.GetClipModel() != nullptr ? physics.GetClipModel()->GetOwner() : nullptr;
    hit->Damage(this, attacker, dir, damageDefName.c_str(), scale, -1);
    damageReadyTime = gameLocal.time + DAMAGE_INTERVAL_MS;
}

void zkMoveable::EnableDamage(bool enable, float seconds) {
    damageEnabled = enable;
    if (seconds != 0.0f) {
        PostEventSec(&EV_EnableDamage, seconds, enable ? 1.0f : 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Activation and the start spline

void zkMoveable::Event_Activate(zkEntity* activator) {
    (void)activator;
    // Show makes the contents solid again unless the nonsolid key is set, so a hidden object can
    // collide as soon as it is activated.
    Show();
    if (spawnArgs.GetInt("notPushable") == 0) {
        physics.EnableImpact();
    }
    physics.Activate();
    SetInitialVelocities();
    InitStartSpline(gameLocal.time);
}

void zkMoveable::SetInitialVelocities() {
    zkVec3 linear = vec3Zero;
    zkVec3 angular = vec3Zero;
    spawnArgs.GetVector("init_velocity", "0 0 0", linear);
    spawnArgs.GetVector("init_avelocity", "0 0 0", angular);
    const float linearDelay = spawnArgs.GetFloat("init_velocityDelay", "0");
    const float angularDelay = spawnArgs.GetFloat("init_avelocityDelay", "0");
    // Absent keys read as zero vectors and are still applied, so activating a moving body without
    // them stops it.
    if (linearDelay == 0.0f) {
        physics.SetLinearVelocity(linear);
    } else {
        PostEventSec(&EV_SetLinearVelocity, linearDelay, linear);
    }
    if (angularDelay == 0.0f) {
        physics.SetAngularVelocity(angular);
    } else {
        PostEventSec(&EV_SetAngularVelocity, angularDelay, angular);
    }
}

void zkMoveable::InitStartSpline(int startTime) {
    delete startSpline;
    startSpline = GetSpline();
    if (startSpline == nullptr) {
        return;
    }
    const int numKeys = startSpline->GetNumKeys();
    // A curve key that lists no points leaves nothing to follow.
    if (numKeys == 0) {
        delete startSpline;
        startSpline = nullptr;
        return;
    }
    const float total = static_cast<float>(spawnArgs.GetInt("initialSplineTime", "300"));
    // A path of one key has no span to spread: its key stays at the start.
    for (int i = 0; i < numKeys; i++) {
        // The keys are spread evenly over the total: four keys over 300 ms land at 0, 100, 200 and
        // 300. The shift below then makes them 5000 to 5300 for a start at 5000.
        startSpline->keyTimes[i] = numKeys > 1 ? static_cast<float>(i) * total / static_cast<float>(numKeys - 1) : 0.0f;
    }
    const float shift = static_cast<float>(startTime) - startSpline->keyTimes[0];
    for (int i = 0; i < numKeys; i++) {
        startSpline->keyTimes[i] += shift;
    }
    // The key times were written directly, so an index cached for the old times must not be used.
    startSpline->cachedIndex = -1;
    // The path's first direction is turned into the body's own frame. FollowStartSpline turns it
    // back with the current axis, which shows where the side that first faced along the path
    // points now.
    startSplineDirection = startSpline->FirstDerivativeAt(static_cast<float>(startTime)) *
                           physics.GetAxis().Transpose();
    if (startSplineDirection.LengthSqr() > 0.0f) {
        startSplineDirection.Normalize();
    }
    BecomeActive(THINK_GENERAL);
}

float zkMoveable::AcosPolynomial(float a) {
    // Rounding can carry the ratio passed in slightly past 1 or -1, where the square root below
    // would have a negative argument.
    if (a >= 1.0f) {
        return 0.0f;
    }
    if (a <= -1.0f) {
        return zkMath::PI;
    }
    // The polynomial covers 0 to 1, and a negative input uses acos(-x) = pi - acos(x): for -0.5 it
    // gives about 3.1416 - 1.0472 = 2.0944.
    const float x = std::fabs(a);
    const float value = (((-0.0187293f * x + 0.0742610f) * x - 0.2121144f) * x + 1.5707288f) * std::sqrt(1.0f - x);
    return a < 0.0f ? zkMath::PI - value : value;
}

bool zkMoveable::FollowStartSpline() {
    if (startSpline == nullptr) {
        return false;
    }
    const float now = static_cast<float>(gameLocal.time);
    // Nothing is set when the path ends, so the body keeps the velocities of the previous step. A
    // path of one key ends at the first call, its only key being the start time.
    if (now >= startSpline->GetKeyTime(startSpline->GetNumKeys() - 1)) {
        delete startSpline;
        startSpline = nullptr;
        return false;
    }
    const zkVec3 point = startSpline->ValueAt(now);
    // Sets the velocity in proportion to the gap, so the body chases the moving point under
    // physics, and can still collide on the way, instead of being placed on it.
    physics.SetLinearVelocity((point - physics.GetOrigin()) * FOLLOW_RATE);
    const zkVec3 dir = startSplineDirection * physics.GetAxis();
    const zkVec3 tangent = startSpline->FirstDerivativeAt(now);
    const float tangentLength = tangent.Length();
    // Where the path has no direction there is nothing to turn towards.
    if (tangentLength == 0.0f) {
        physics.SetAngularVelocity(vec3Zero);
        return true;
    }
    zkVec3 turnAxis = dir.Cross(tangent);
    // When the two directions are parallel the cross product is zero and stays so, and the body
    // gets no turn, even if they are opposite.
    if (turnAxis.LengthSqr() > 0.0f) {
        turnAxis.Normalize();
    }
    const float angle = AcosPolynomial((dir * tangent) / tangentLength);
    physics.SetAngularVelocity(turnAxis * angle * FOLLOW_RATE);
    return true;
}

// ---------------------------------------------------------------------------
// Frames, visibility and script events

void zkMoveable::Think() {
    // The velocities are set before zkEntity::Think, so that this frame's base think already sees
    // them. Once the path is over the flag is dropped and the spline is no longer asked.
    if ((thinkFlags & THINK_GENERAL) != 0 && !FollowStartSpline()) {
        BecomeInactive(THINK_GENERAL);
    }
    zkEntity::Think();
}

void zkMoveable::Hide() {
    zkEntity::Hide();
    physics.SetContents(0);
}

void zkMoveable::Show() {
    zkEntity::Show();
    // Hide took the contents away, so they are given back here; the spawn key decides, not what
    // the contents were before.
    if (spawnArgs.GetInt("nonsolid") == 0) {
        physics.SetContents(CONTENTS_SOLID);
    }
}

void zkMoveable::Event_BecomeNonSolid() {
    physics.SetContents(CONTENTS_NONSOLID);
    physics.SetClipMask(CLIP_MASK_NONSOLID);
}

void zkMoveable::Event_IsAtRest() {
    zkThread::ReturnInt(physics.IsAtRest() ? 1 : 0);
}

void zkMoveable::Event_EnableDamage(float enable) {
    damageEnabled = enable != 0.0f;
}

void zkMoveable::Event_SetOwnerFromSpawnArgs() {
    if (spawnArgs.FindKey("owner") != nullptr) {
        ProcessEvent(&EV_SetOwner, gameLocal.FindEntity(spawnArgs.GetString("owner")));
    }
}

void zkMoveable::WriteToSnapshot(zkBitMsgDelta& msg) const {
    physics.WriteToSnapshot(msg);
}

void zkMoveable::ReadFromSnapshot(zkBitMsgDelta& msg) {
    physics.ReadFromSnapshot(msg);
    if (msg.HasChanged()) {
        UpdateVisuals();
    }
}

// ---------------------------------------------------------------------------
// Save games

void zkMoveable::Save(zkSaveGame* savefile) const {
    savefile->WriteString(damageDefName.c_str());
    savefile->WriteString(collideFx.c_str());
    savefile->WriteInt(collideFxReadyTime);
    savefile->WriteFloat(minDamageVelocity);
    savefile->WriteFloat(maxDamageVelocity);
    savefile->WriteBool(unbindOnDeath);
    savefile->WriteBool(allowStep);
    savefile->WriteBool(damageEnabled);
    savefile->WriteInt(damageReadyTime);
    savefile->WriteInt(bounceSoundReadyTime);
    // The first key's time is enough, because the curve itself comes from GetSpline again; -1
    // stands for no path.
    savefile->WriteInt(startSpline != nullptr ? static_cast<int>(startSpline->GetKeyTime(0)) : -1);
    savefile->WriteVec3(startSplineDirection);
    savefile->WriteEmbeddedObject(physics);
}

void zkMoveable::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(damageDefName);
    savefile->ReadString(collideFx);
    savefile->ReadInt(collideFxReadyTime);
    savefile->ReadFloat(minDamageVelocity);
    savefile->ReadFloat(maxDamageVelocity);
    savefile->ReadBool(unbindOnDeath);
    savefile->ReadBool(allowStep);
    savefile->ReadBool(damageEnabled);
    savefile->ReadInt(damageReadyTime);
    savefile->ReadInt(bounceSoundReadyTime);
    int splineStartTime = -1;
    savefile->ReadInt(splineStartTime);
    zkVec3 savedDirection;
    savefile->ReadVec3(savedDirection);
    savefile->ReadEmbeddedObject(physics);
    SetPhysicsPointer(&physics);
    delete startSpline;
    startSpline = nullptr;
    startSplineDirection = savedDirection;
    // A path saved with start 5000 gets the same key times again, so a game loaded at 5120 goes on
    // 120 ms into it. Rebuilding also sets THINK_GENERAL, which Think needs to follow it.
    if (splineStartTime != -1) {
        // The path is rebuilt from the saved start; the direction it was
        // measured against at that start is the saved one, not one taken
        // from the body's present axis.
        InitStartSpline(splineStartTime);
        startSplineDirection = savedDirection;
    }
}
