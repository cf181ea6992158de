// Debris. The class and its events are registered with the projectiles
// (game/projectiles/Projectile.cpp); its behaviour is here. Nothing else starts the
// stuck check, so the launch posts the first "<checkclip>": a piece thrown
// into solid geometry pushes itself out of it or goes.

#include "game/props/Debris.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Math.h"
#include "collision/CollisionModel.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/world/SmokeParticles.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "renderer/material/Material.h"

namespace {

// Carries a piece of debris from spawn to removal. Spawn works out the impact speeds, Create gives
// the piece its owner and place, and Launch builds the rigid body, throws it and lights the fuse.
// Launch uses the owner, origin and axis in place by then, so Create has to come before it. In
// flight Think moves the piece and feeds its smoke, while Collide plays the bounces. Explode and
// Fizzle both hide the piece, and a second ending sees that and does nothing.
float FloatDraw() { return gameLocal.RandomFraction(); }
float CenteredDraw() { return 2.0f * (FloatDraw() - 0.5f); }

// The vector scaled by one Newton step of the fast inverse square root of its squared length.
zkVec3 ApproximatelyNormalised(const zkVec3& v) {
    return v * zkMath::RSqrt(v.LengthSqr());
}

// The vector given in the axis' frame, in world space.
zkVec3 InFrame(const zkVec3& v, const zkMat3& axis) { return axis[0] * v.x + axis[1] * v.y + axis[2] * v.z; }
}  // namespace

zkDebris::zkDebris()
    : owner(0), flySmoke(nullptr), flySmokeTime(0), bounceSound(nullptr), collideSpeedMax(0.0f),
      collideSpeedMin(0.0f), bounceChannel(0), stuckChecks(0) {}

zkDebris::~zkDebris() = default;

void zkDebris::Spawn() {
    owner = 0;
    flySmoke = nullptr;
    flySmokeTime = 0;
    // The two impact speeds are those VelocityForHeight gives for the key distances under the
    // body's gravity at spawn. They are worked out once; the gravity SetUpBody sets later does not
    // change them.
    const float g = rigidBody.GetGravity().Length();
    collideSpeedMax = wqUtils::VelocityForHeight(spawnArgs.GetFloat("collideDist_max", "25"), g);
    collideSpeedMin = wqUtils::VelocityForHeight(spawnArgs.GetFloat("collideDist_min", "1"), g);
    stuckChecks = 0;
    if (gameLocal.isClient) {
        Launch();
    }
}

// Puts the piece in place without contents and resets its smoke and bounce sound. Launch fills
// those in, so calling this on a launched piece would drop both.
void zkDebris::Create(zkEntity* newOwner, const zkVec3& start, const zkMat3& axis) {
    Unbind();
    GetPhysics()->SetOrigin(start);
    GetPhysics()->SetAxis(axis);
    GetPhysics()->SetContents(0);
    owner = gameLocal.HandleOf(newOwner);
    flySmoke = nullptr;
    flySmokeTime = 0;
    bounceSound = nullptr;
    RefreshVisuals();
}

zkEntity* zkDebris::GetOwner() const { return gameLocal.EntityForHandle(owner); }

// ---------------------------------------------------------------------------
// Launch

void zkDebris::Launch() {
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = -static_cast<float>(gameLocal.time) / 1000.0f;
    const float mass = spawnArgs.GetFloat("mass", "0");
    if (mass <= 0.0f) {
        gameLocal.Error("Invalid mass on '%s'\n", GetEntityDefName());
    }
    if (health != 0) {
        entityFlags.takedamage = true;
    }
    entityFlags.networkSync = true;
    zkVec3 gravity;
    wqUtils::GetLocalGravity(gravity, GetPhysics()->GetOrigin(), zkBounds(), gameLocal.GetGravity());
    // Only the direction of local gravity is used; its strength comes from the gravity key in
    // SetUpBody, and without that key the piece gets no gravity.
    const zkVec3 gravityDir = ApproximatelyNormalised(gravity);
    const zkMat3 axis = GetPhysics()->GetAxis();
    Unbind();
    // Restore later takes this self pointer as the sign that the piece was launched.
    rigidBody.SetSelf(this);
    SetUpBody(mass, gravityDir);
    SetVelocities(axis);
    // Origin and axis are copied while GetPhysics still answers with the previous physics object.
    // After SetPhysics it would be the rigid body itself, and the copy would do nothing.
    rigidBody.SetOrigin(GetPhysics()->GetOrigin());
    rigidBody.SetAxis(axis);
    SetPhysics(&rigidBody);
    LightFuse();
    StartSound("snd_fly", SOUND_CHANNEL_BODY, 0, false, nullptr);
    StartFlySmoke();
    const char* bounce = spawnArgs.GetString("snd_bounce");
    if (bounce[0] != '\0') {
        bounceSound = declManager->FindSoundShader(bounce);
    }
    PostEventMS(&EV_CheckClip, 0);
    RefreshVisuals();
}

// Takes the shape from the clipmodel key, then from the model key, and falls back to a box around
// the render bounds when no trace model can be made. The new model passes to the caller, which
// hands it to the rigid body.
zkClipModel* zkDebris::NewClipModel() const {
    const char* name = spawnArgs.GetString("clipmodel");
    if (name[0] == '\0') {
        name = spawnArgs.GetString("model");
    }
    zkTraceModel trm;
    if (collisionModelManager == nullptr || !collisionModelManager->TrmFromModel(nullptr, name, trm)) {
        trm.SetupBox(renderEntity.bounds);
    }
    auto* model = new zkClipModel(trm);
    model->SetOwner(GetOwner());
    return model;
}

void zkDebris::SetUpBody(float mass, const zkVec3& gravityDir) {
    rigidBody.SetClipModel(NewClipModel(), 1.0f);
    rigidBody.SetMass(mass);
    rigidBody.SetSurfaceFromKeys(spawnArgs);
    rigidBody.SetGravity(gravityDir * spawnArgs.GetFloat("gravity", "0"));
    rigidBody.SetContents(0);
    rigidBody.SetClipMask(CONTENTS_MASK_MOVEABLE_CLIP);
}

void zkDebris::SetVelocities(const zkMat3& axis) {
    zkVec3 velocity = vec3Zero;
    zkVec3 angular = vec3Zero;
    spawnArgs.GetVector("velocity", "0 0 0", velocity);
    spawnArgs.GetVector("angular_velocity", "0 0 0", angular);
    if (spawnArgs.GetInt("random_velocity", "0") != 0) {
        // With draws from 0 to 1 each component is scaled by 0.5 to 1.5, so 100 becomes 50 to 150.
        // The factors are independent, so the direction varies as well as the speed.
        velocity.x *= FloatDraw() + 0.5f;
        velocity.y *= FloatDraw() + 0.5f;
        velocity.z *= FloatDraw() + 0.5f;
    }
    rigidBody.SetLinearVelocity(InFrame(velocity, axis));
    rigidBody.SetAngularVelocity(InFrame(zkAngles(angular.x, angular.y, angular.z).ToAngularVelocity(), axis));
}

// A client leaves the fuse of a networked piece to the server and runs it just for pieces it
// spawned itself.
bool zkDebris::RunsFuseHere() const { return !gameLocal.isClient || entityFlags.clientSpawned; }

void zkDebris::LightFuse() {
    if (!RunsFuseHere()) {
        return;
    }
    const float fuse = spawnArgs.GetFloat("fuse", "0");
    // No fuse, or one of zero, means one physics run and then removal. Otherwise a fuse of 3 posts
    // EV_Explode or EV_Fizzle three seconds ahead.
    if (fuse <= 0.0f) {
        RunPhysics();
        PostEventMS(&EV_ImmediateRemove, 0);
    } else if (spawnArgs.GetInt("detonate_on_fuse", "0") != 0) {
        RunPhysics();
        PostEventSec(&EV_Explode, fuse);
    } else {
        PostEventSec(&EV_Fizzle, fuse);
    }
}

void zkDebris::StartFlySmoke() {
    flySmoke = nullptr;
    flySmokeTime = 0;
    const char* smoke = spawnArgs.GetString("smoke_fly");
    if (smoke[0] == '\0') {
        return;
    }
    flySmoke = declManager->FindType(DECL_PARTICLE, smoke, true);
    flySmokeTime = gameLocal.time;
    const float diversity = CenteredDraw();
    if (gameLocal.smokeParticles != nullptr) {
        gameLocal.smokeParticles->EmitSmoke(flySmoke, flySmokeTime, diversity, GetPhysics()->GetOrigin(),
                                            GetPhysics()->GetAxis());
    }
}

// ---------------------------------------------------------------------------
// Flight and impacts

void zkDebris::Think() {
    RunPhysics();
    PresentRenderEntity();
    if (flySmoke == nullptr || flySmokeTime == 0) {
        return;
    }
    const float diversity = CenteredDraw();
    if (gameLocal.smokeParticles == nullptr ||
        !gameLocal.smokeParticles->EmitSmoke(flySmoke, flySmokeTime, diversity, GetPhysics()->GetOrigin(),
                                             GetPhysics()->GetAxis())) {
        flySmokeTime = 0;
    }
}

bool zkDebris::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    // The normal points away from the surface, so the sign is turned to make an approach positive:
    // velocity (0, 0, -80) on a floor with normal (0, 0, 1) gives 80.
    const float speed = -(trace.c.normal * velocity);
    const zkMaterial* material = trace.c.material;
    if (speed <= collideSpeedMin || material == nullptr || (material->GetSurfaceFlags() & SURF_NOIMPACT) != 0) {
        return false;
    }
    // The channel moves on before the sound starts, so a new bounce need not cut off the one still
    // playing.
    bounceChannel = NextBounceSoundChannel(bounceChannel);
    if (StartSoundShader(bounceSound, bounceChannel, 0, true, nullptr)) {
        SetSoundVolume(wqUtils::ScaledLogFraction(speed, collideSpeedMin, collideSpeedMax), bounceChannel);
    }
    return false;
}

void zkDebris::ClientPredictionThink() {
    if (gameLocal.isNewClientFrame) {
        Think();
    }
}

// ---------------------------------------------------------------------------
// Endings

void zkDebris::PuffSmoke(const char* key) {
    const char* smoke = spawnArgs.GetString(key);
    if (smoke[0] == '\0') {
        return;
    }
    flySmoke = declManager->FindType(DECL_PARTICLE, smoke, true);
    flySmokeTime = gameLocal.time;
    if (gameLocal.smokeParticles != nullptr) {
        gameLocal.smokeParticles->EmitSmoke(flySmoke, flySmokeTime, 0.0f, GetPhysics()->GetOrigin(),
                                            GetPhysics()->GetAxis());
    }
}

void zkDebris::StopBody() {
    entityFlags.takedamage = false;
    // Debris spawned but never launched has no body to stop (the console's debris, one killed at once).
    if (GetPhysics() != &rigidBody) {
        return;
    }
    rigidBody.SetContents(0);
    rigidBody.PutToRest();
}

void zkDebris::Explode() {
    if (IsHidden()) {
        return;
    }
    StopSound(0, false);
    StartSound("snd_explode", SOUND_CHANNEL_BODY, 0, false, nullptr);
    Hide();
    // PuffSmoke leaves these fields alone when its key is empty, so the flight trail is cleared
    // here to keep it from outliving the explosion.
    flySmoke = nullptr;
    flySmokeTime = 0;
    PuffSmoke("smoke_detonate");
    StopBody();
    CancelEvents(&EV_Explode);
    // Removal is posted, not done on the spot, because Killed or the event code may still be
    // running on this object.
    PostEventMS(&EV_ImmediateRemove, 0);
}

void zkDebris::Fizzle() {
    if (IsHidden()) {
        return;
    }
    StopSound(0, false);
    StartSound("snd_fizzle", SOUND_CHANNEL_BODY, 0, false, nullptr);
    PuffSmoke("smoke_fuse");
    StopBody();
    Hide();
    if (!RunsFuseHere()) {
        return;
    }
    CancelEvents(&EV_Fizzle);
    PostEventMS(&EV_ImmediateRemove, 0);
}

void zkDebris::Killed(zkEntity*, zkEntity*, int, const zkVec3&, int) {
    if (spawnArgs.GetInt("detonate_on_death", "0") != 0) {
        Explode();
    } else {
        Fizzle();
    }
}

void zkDebris::Event_CheckClip() {
    stuckChecks++;
    // Each check that finds the piece stuck pushes it and posts the next. Ten pushes fall at about
    // 0 to 900 ms after launch; the eleventh check, near 1000 ms, gives up and posts the removal
    // for 100 ms later.
    if (stuckChecks > MAX_STUCK_CHECKS) {
        gameLocal.DWarning("%s STILL STUCK, removing.\n", GetName());
        PostEventMS(&EV_ImmediateRemove, STUCK_CHECK_INTERVAL_MS);
        return;
    }
    zkPhysics* phys = GetPhysics();
    const zkVec3 origin = phys->GetOrigin();
    traceResult_t trace{};
    // Start and end are the same point, so a fraction below 1 means the piece already overlaps
    // something solid.
    gameLocal.clip.Translation(trace, origin, origin, phys->GetClipModel(), phys->GetAxis(), phys->GetClipMask(),
                               this);
    if (trace.fraction >= 1.0f) {
        gameLocal.DPrintf("Cleared solid after %d tries. \n", stuckChecks);
        return;
    }
    const zkVec3& normal = trace.c.normal;
    // Depth is how far the contact point lies from the contact plane, without sign. A depth of 2
    // moves the piece 2 + 8 = 10 units along the normal.
    const float depth = std::fabs(trace.c.point * normal - trace.c.dist);
    phys->SetOrigin(origin + normal * (depth + STUCK_PUSH_OUT));
    gameLocal.DWarning("%s: debris stuck in %d (normal = %.2f %.2f %.2f, depth = %.2f)", GetName(),
                       trace.c.contents, normal.x, normal.y, normal.z, depth);
    PostEventMS(&EV_CheckClip, STUCK_CHECK_INTERVAL_MS);
}

// ---------------------------------------------------------------------------
// Snapshots and saves

void zkDebris::WriteToSnapshot(zkBitMsgDelta& msg) const { GetPhysics()->WriteToSnapshot(msg); }

void zkDebris::ReadFromSnapshot(zkBitMsgDelta& msg) { GetPhysics()->ReadFromSnapshot(msg); }

void zkDebris::Save(zkSaveGame* savefile) const {
    // Restore reads in this same order, so a field added to one has to be added to the other at
    // the same place. The stuck count is left out and starts again from 0.
    savefile->WriteInt(owner);
    savefile->WriteEmbeddedObject(rigidBody);
    savefile->WriteDecl(flySmoke);
    savefile->WriteInt(flySmokeTime);
    savefile->WriteDecl(bounceSound);
    savefile->WriteFloat(collideSpeedMax);
    savefile->WriteFloat(collideSpeedMin);
    savefile->WriteInt(bounceChannel);
}

void zkDebris::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(owner);
    savefile->ReadEmbeddedObject(rigidBody);
    // Only a launched piece moves on its rigid body; one never launched keeps the default physics it was
    // saved with, and an unlaunched body installed here would be left behind when the piece is destroyed.
    if (rigidBody.GetSelf() == this) {
        SetPhysicsPointer(&rigidBody);
    }
    savefile->ReadParticle(flySmoke);
    savefile->ReadInt(flySmokeTime);
    savefile->ReadSoundShader(bounceSound);
    savefile->ReadFloat(collideSpeedMax);
    savefile->ReadFloat(collideSpeedMin);
    savefile->ReadInt(bounceChannel);
    // Collide derives the next channel from this value, so one outside the range is refused. 0 is
    // valid: it is the value before the first bounce.
    if (bounceChannel < 0 || bounceChannel > SOUND_CHANNEL_BOUNCE_LAST) {
        savefile->Error("debris '%s' has bounce channel %d", GetName(), bounceChannel);
    }
    stuckChecks = 0;
}
