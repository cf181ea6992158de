// The fire controller: fire-info keys, launch point and axis, spread, the
// multiplayer rules of who spawns the shots, deferred bursts, and the muzzle
// flash light and effect.

#include "game/specific/weapons/FireController.h"

#include <algorithm>
#include <cmath>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/entity/SpawnKeys.h"

// Turns a fire-info dictionary into shots and muzzle flashes, with the ammo, the source entity and
// the launch entity coming from hooks called here. Init loads the dictionary and resolves the
// projectile. Fire then spends ammo, stores the muzzle point, moves the start back towards the
// shooter and spawns the shots at once, or leaves them for UpdateDeferredLaunch to release in
// batches. launchOrigin is shared state: Fire writes it and the flash light is placed from it
// later. The light has its own cycle, in which StartMuzzleFlashLight adds or refreshes it and
// UpdateMuzzleFlashLight has to run repeatedly to move it and take it away.
ZK_ABSTRACT_DECLARATION(zkClass, wqFireController)
ZK_END_CLASS

namespace {
constexpr int LAUNCH_POINT_DEBUG_MS = 5000;
constexpr int LAUNCH_POINT_MARKER_SIZE = 5;
const zkVec4 LAUNCH_POINT_COLOUR(0.0f, 1.0f, 0.0f, 1.0f);

// True only when the box has extent on all three axes. A flat box such as 4 by 4 by 0 fails, as
// does the zero box that missing size keys give.
bool HasVolume(const zkBounds& bounds) {
    return bounds.max.x > bounds.min.x && bounds.max.y > bounds.min.y && bounds.max.z > bounds.min.z;
}

}  // namespace

// The handle starts at -1, the mark for no light in the render world, which keeps
// FreeMuzzleFlashLight from freeing a light that was never added. The registration made here is
// undone in the destructor.
wqFireController::wqFireController()
    : fireInfo(nullptr), projectileDict(nullptr), launchOrigin(vec3Zero), launchAxis(mat3Identity), muzzleFlash{},
      muzzleFlashHandle(-1), muzzleFlashEnd(0), flashTime(0), ammoRequired(0), fireRate(0.0f), spread(0.0f),
      yawSpread(0.0f), crosshair(false), launchRadius(0.0f), numProjectiles(0), deferredRemaining(0),
      deferredNextTime(0), deferredOrigin(vec3Zero), deferredAxis(mat3Identity), deferredPushVelocity(vec3Zero),
      deferredOwner(0) {
    gameLocal.RegisterUniqueObject(this);
}

// After a restore fireInfo points at savedFireInfo, so Clear drops the pointer before the
// dictionary itself is emptied.
wqFireController::~wqFireController() {
    gameLocal.UnregisterUniqueObject(this);
    Clear();
    FreeMuzzleFlashLight();
    savedFireInfo.Clear();
}

// Puts the settings back to their empty state and removes a light still shining. Blanking
// muzzleFlash before the light is freed does no harm, because freeing needs the handle alone. The
// deferred burst is not touched here; Init resets it.
void wqFireController::Clear() {
    fireInfo = nullptr;
    projectileDict = nullptr;
    projectileDefName = "";
    launchOrigin.Zero();
    launchAxis = mat3Identity;
    muzzleFlash = {};
    FreeMuzzleFlashLight();
    muzzleFlashEnd = 0;
    flashTime = 0;
    ammoRequired = 0;
    fireRate = 0.0f;
    spread = 0.0f;
    yawSpread = 0.0f;
    crosshair = false;
    launchRadius = 0.0f;
    numProjectiles = 0;
}

// Keeps the pointer without copying the dictionary, so the caller's dictionary must outlive its
// use here. Null leaves the controller cleared: no projectile, a shot count of zero and a light
// without size.
void wqFireController::Init(const zkDict* newFireInfo) {
    Clear();
    fireInfo = newFireInfo;
    if (fireInfo == nullptr) {
        return;
    }
    ammoRequired = fireInfo->GetInt("ammoRequired", "0");
    SetProjectileDef(fireInfo->GetString("def_projectile", ""));
    ReadMuzzleFlashLight();
    // The key is in seconds and the member in milliseconds, to be added to gameLocal.time: the
    // default 0.08 becomes 80.
    flashTime = SecondsToMs(fireInfo->GetFloat("flashTime", "0.08"));
    fireRate = fireInfo->GetFloat("fireRate", "0");
    // Spread is kept in radians for RandomSpreadDir, while yawSpread below stays as written
    // because ApplySpread adds it straight to a yaw angle.
    spread = fireInfo->GetFloat("spread", "0") * zkMath::DEG2RAD;
    yawSpread = fireInfo->GetFloat("yawSpread", "0");
    crosshair = fireInfo->GetInt("crosshair", "0") != 0;
    // Without this key the count is 0, and Fire still spends ammo and shows the flash but launches
    // nothing.
    numProjectiles = fireInfo->GetInt("numProjectiles", "0");
    deferredRemaining = 0;
    deferredNextTime = 0;
}

// Needs a non-null fireInfo, which Init has checked. It fills in the light's description only;
// nothing reaches the render world until StartMuzzleFlashLight.
void wqFireController::ReadMuzzleFlashLight() {
    muzzleFlash = {};
    muzzleFlash.noShadows = true;
    muzzleFlash.pointShape = fireInfo->GetInt("flashPointLight", "1") != 0;
    // The presence of flashRadius decides, not its value: a flashRadius of 0 still overrides
    // flashSize and gives a light that LightHasRadius rejects. With neither key the extents are
    // zero and no light is shown.
    if (fireInfo->FindKey("flashRadius") != nullptr) {
        const float radius = fireInfo->GetFloat("flashRadius", "0");
        muzzleFlash.radiusExtents.Set(radius, radius, radius);
    } else {
        muzzleFlash.radiusExtents = VectorKey(*fireInfo, "flashSize", "0 0 0");
    }
    // A light that is not a point light is a projection and needs its target, up and right
    // vectors. Its end is the target itself, so it reaches no further than that.
    if (!muzzleFlash.pointShape) {
        muzzleFlash.projTarget = VectorKey(*fireInfo, "flashTarget", "0 0 0");
        muzzleFlash.projUp = VectorKey(*fireInfo, "flashUp", "0 0 0");
        muzzleFlash.projRight = VectorKey(*fireInfo, "flashRight", "0 0 0");
        muzzleFlash.projEnd = muzzleFlash.projTarget;
    }
    muzzleFlash.lightMaterial = declManager->FindMaterial(fireInfo->GetString("mtr_flashShader", "muzzleflash"), false);
    const zkVec3 colour = VectorKey(*fireInfo, "flashColor", "0 0 0");
    muzzleFlash.materialParms[0] = colour.x;
    muzzleFlash.materialParms[1] = colour.y;
    muzzleFlash.materialParms[2] = colour.z;
    muzzleFlash.materialParms[3] = 1.0f;
}

// Looks up the projectile by name and derives launchRadius from its box. An empty or unknown name
// leaves projectileDict null and the radius at 1. The name is stored before the lookup, so Save
// writes it even when the lookup failed.
void wqFireController::SetProjectileDef(const char* declName) {
    launchRadius = 1.0f;
    projectileDefName = declName != nullptr ? declName : "";
    projectileDict = nullptr;
    if (projectileDefName.Length() == 0) {
        return;
    }
    const zkDict* dict = gameLocal.FindEntityDefDict(projectileDefName.c_str(), false);
    if (dict == nullptr) {
        gameLocal.Warning("Unknown projectile '%s'", projectileDefName.c_str());
        return;
    }
    const char* spawnclass = dict->GetString("spawnclass", "");
    const zkTypeRecord* type = zkClass::GetClass(spawnclass);
    if (type == nullptr || !type->IsType(zkProjectile::Type)) {
        gameLocal.Error("Invalid spawnclass '%s' on projectile '%s'", spawnclass, projectileDefName.c_str());
    }
    projectileDict = dict;
    const zkVec3 mins = VectorKey(*dict, "mins", "0 0 0");
    const zkVec3 maxs = VectorKey(*dict, "maxs", "0 0 0");
    // Half the larger of the width and the height; the length along x does not count. Mins of -2
    // -3 -1 and maxs of 2 3 1 give max(3, 1) = 3.
    launchRadius = std::max((maxs.y - mins.y) * 0.5f, (maxs.z - mins.z) * 0.5f);
}

// ---------------------------------------------------------------------------
// Launch point, axis and spread

void wqFireController::GetMuzzlePosition(zkVec3& out) {
    zkEntity* muzzle = GetMuzzleEntity();
    if (muzzle == nullptr) {
        out.Zero();
        return;
    }
    const zkVec3 offset = fireInfo != nullptr ? VectorKey(*fireInfo, "muzzleOffset", "2 0 0") : zkVec3(2, 0, 0);
    const zkMat3& axis = muzzle->GetPhysics()->GetAxis();
    out = muzzle->GetPhysics()->GetOrigin() + axis[0] * offset.x + axis[1] * offset.y + axis[2] * offset.z;
}

// Tests for non-zero, not for more than zero, so a negative count from AmmoAvailable also lets the
// weapon fire.
bool wqFireController::HasAmmo() { return AmmoAvailable() != 0; }

void wqFireController::ComputeLaunchPoint(zkVec3& origin, zkMat3& axis) {
    GetMuzzlePosition(origin);
    zkEntity* launcher = GetLaunchEntity();
    axis = launcher != nullptr ? launcher->GetPhysics()->GetAxis() : mat3Identity;
    if (g_showProjectileLaunchPoint.GetBool() && launcher != nullptr) {
        DrawLaunchPoint(origin);
    }
}

// Uses the launch entity without a null check, so the caller must have made one, as
// ComputeLaunchPoint does.
void wqFireController::DrawLaunchPoint(const zkVec3& origin) {
    zkEntity* launcher = GetLaunchEntity();
    const zkVec3& entityOrigin = launcher->GetPhysics()->GetOrigin();
    const zkMat3& entityAxis = launcher->GetPhysics()->GetAxis();
    const zkVec3 relative = entityAxis * (origin - entityOrigin);
    gameLocal.Printf("Launching from: (relative to weapon): %s\n", relative.ToString(2));
    wqUtils::DebugDrawShape(LAUNCH_POINT_COLOUR, origin, LAUNCH_POINT_MARKER_SIZE, LAUNCH_POINT_DEBUG_MS);
    if (gameRenderWorld != nullptr) {
        const zkVec3 rebuilt = entityOrigin + relative * entityAxis;
        RenderWorldDebugLine(gameRenderWorld, LAUNCH_POINT_COLOUR, entityOrigin, rebuilt, LAUNCH_POINT_DEBUG_MS, false);
    }
}

void wqFireController::AdjustLaunchAxis(zkMat3& out, const zkVec3&, const zkMat3& axis) { out = axis; }

// Picks a random direction within the spread, then swings its yaw. The sine of a random turn lies
// between -1 and 1 and falls near the two ends more often than near the middle: with yawSpread 5,
// a fraction of 0.25 adds 5 degrees and 0.75 takes 5 away.
void wqFireController::ApplySpread(zkMat3& out, const zkMat3& axis) {
    const zkVec3 dir = wqUtils::RandomSpreadDir(axis, spread);
    zkAngles angles = dir.ToAngles();
    angles.yaw += std::sin(2.0f * zkMath::PI * gameLocal.RandomFraction()) * yawSpread;
    // A direction carries no roll, so the roll is taken from the original axis; otherwise the shot
    // would lose the weapon's tilt.
    angles.roll = axis.ToAngles().roll;
    out = angles.ToMat3();
}

// Goes back from the muzzle, against the firing direction, to where that ray meets the bounds, and
// then further by the radius. A hit at distance 20 with radius 3 starts the shot 23 units behind
// the muzzle. If the ray misses the bounds, the radius alone is used.
void wqFireController::GetLaunchStart(zkVec3& out, const zkVec3& origin, const zkMat3& axis, const zkBounds& bounds,
                                      float radius) {
    float distance = 0.0f;
    if (!bounds.RayIntersection(origin, -axis[0], distance)) {
        distance = 0.0f;
    }
    // Next to a portal the shot starts a full body width back, so it does not appear beyond the portal.
    if (const zkEntity* source = GetSourceEntity(); source != nullptr && source->IsType(wqPlayer::Type) &&
                                                   static_cast<const wqPlayer*>(source)->nearPortal) {
        distance = 2.0f * std::fabs(source->GetPhysics()->GetBounds().max.y);
    }
    out = origin - axis[0] * (distance + radius);
    // This comes last because the step back, the portal case included, can itself end up inside or
    // beyond a wall.
    KeepLaunchStartInsideWorld(out, bounds);
}

// A muzzle past a wall (the shooter beside it) gives a start beyond the wall;
// the projectile's box is swept from inside the shooter's box to the start and
// stops where it meets the world.
void wqFireController::KeepLaunchStartInsideWorld(zkVec3& start, const zkBounds& bounds) {
    if (!HasVolume(bounds)) {
        return;
    }
    const zkVec3 inside = (bounds.min + bounds.max) * 0.5f;
    zkBounds projectileBounds(vec3Zero, vec3Zero);
    if (projectileDict != nullptr) {
        projectileBounds.min = VectorKey(*projectileDict, "mins", "0 0 0");
        projectileBounds.max = VectorKey(*projectileDict, "maxs", "0 0 0");
    }
    traceResult_t trace;
    // A projectile without a real box, or no projectile at all, is swept as a point by passing a
    // null clip model.
    if (HasVolume(projectileBounds)) {
        const zkClipModel box{zkTraceModel(projectileBounds)};
        gameLocal.clip.Translation(trace, inside, start, &box, mat3Identity, wqProjectile::PROJECTILE_CLIP_MASK,
                                   GetSourceEntity());
    } else {
        gameLocal.clip.Translation(trace, inside, start, nullptr, mat3Identity, wqProjectile::PROJECTILE_CLIP_MASK,
                                   GetSourceEntity());
    }
    // With nothing in the way endpos equals the requested start, so the assignment is right for
    // both outcomes.
    start = trace.endpos;
}

// ---------------------------------------------------------------------------
// Shots

bool wqFireController::ClientProjectilesAllowed() const {
    return fireInfo == nullptr || fireInfo->GetInt("net_clientProjectiles", "1") != 0;
}

// Returns false only when there is no source entity or no ammo, and nothing has changed by then.
// True means that the shot was paid for, not that a projectile exists: a multiplayer client may
// leave the spawning to the server.
bool wqFireController::Fire(const zkVec3& pushVelocity) {
    zkEntity* source = GetSourceEntity();
    if (source == nullptr || !HasAmmo()) {
        return false;
    }
    UseAmmo();
    ComputeLaunchPoint(launchOrigin, launchAxis);
    // Skips the spawn on a multiplayer client when net_clientProjectiles is 0, because the shots
    // are then spawned by the server. The client still uses ammo above and shows the flash below.
    if (!(gameLocal.isMultiplayer && gameLocal.isClient && !ClientProjectilesAllowed())) {
        zkEntity* launcher = GetLaunchEntity();
        const zkMat3 launcherAxis = launcher != nullptr ? launcher->GetPhysics()->GetAxis() : launchAxis;
        zkVec3 start;
        GetLaunchStart(start, launchOrigin, launcherAxis, GetLaunchBounds(), launchRadius);
        zkMat3 axis;
        AdjustLaunchAxis(axis, start, launcherAxis);
        SpawnProjectiles(start, axis, pushVelocity, source);
    }
    if (gameLocal.GetLocalPlayer() != nullptr) {
        zkVec3 flashOrigin = launchOrigin;
        zkMat3 flashAxis = launchAxis;
        zkVec3 jointOrigin;
        zkMat3 jointAxis;
        // In multiplayer the flash moves to a joint position if GetJointLaunchPosition supplies
        // one. The shots have already been spawned from the computed launch point and are not
        // affected.
        if (gameLocal.isMultiplayer && GetJointLaunchPosition(jointOrigin, jointAxis)) {
            flashOrigin = jointOrigin;
            flashAxis = jointAxis;
        }
        CreateMuzzleFlash(flashOrigin, flashAxis);
    }
    return true;
}

void wqFireController::SpawnProjectiles(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity,
                                        zkEntity* owner) {
    // Deferral needs all of these: multiplayer, more shots than one batch holds, a dictionary that
    // does not forbid it, and projectiles that are real entities and not client-side ones.
    const bool deferred = gameLocal.isMultiplayer && numProjectiles > DEFERRED_LAUNCHES_PER_CALL &&
                          fireInfo != nullptr && fireInfo->GetInt("net_noProjectileDefer", "0") == 0 &&
                          !ClientProjectilesAllowed();
    if (deferred && !gameLocal.isClient) {
        // There is room for one waiting burst, so a new one replaces what is left of the last.
        // Setting the next time to 0 lets the first batch go at the next update;
        // UpdateDeferredLaunch moves that time forward even when idle, and the burst would
        // otherwise wait out the interval.
        deferredRemaining = numProjectiles;
        deferredNextTime = 0;
        deferredOrigin = origin;
        deferredAxis = axis;
        deferredPushVelocity = pushVelocity;
        deferredOwner = gameLocal.HandleOf(owner);
        return;
    }
    // Clients spawn only in a frame marked as new, so that running a frame again does not launch
    // the same shots twice.
    if (gameLocal.isClient && !gameLocal.isNewClientFrame) {
        return;
    }
    for (int i = 0; i < numProjectiles; i++) {
        zkEntity* projectile = ClientProjectilesAllowed() ? wqProjectile::SpawnClientEntityFromDict(GetProjectileDict())
                                                          : CreateProjectile();
        CreateAndLaunch(projectile, origin, axis, pushVelocity, owner);
    }
}

// Ignores null and anything that is not a projectile, so callers can pass a spawn result straight
// in. Create gets the plain axis and Launch the spread one. Spread is drawn here, once per
// projectile, which is what fans out a burst sharing one axis.
void wqFireController::CreateAndLaunch(zkEntity* projectile, const zkVec3& origin, const zkMat3& axis,
                                       const zkVec3& pushVelocity, zkEntity* owner) {
    if (projectile == nullptr || !projectile->IsType(zkProjectile::Type)) {
        return;
    }
    auto* shot = static_cast<zkProjectile*>(projectile);
    shot->Create(owner, origin, axis);
    zkEntity* launcher = GetLaunchEntity();
    shot->spawnArgs.Set("weapontype", launcher != nullptr ? launcher->spawnArgs.GetString("ddaname", "") : "");
    zkMat3 spreadAxis;
    ApplySpread(spreadAxis, axis);
    shot->Launch(origin, spreadAxis, pushVelocity, 0.0f, 1.0f, 1.0f);
}

zkEntity* wqFireController::CreateProjectile() { return wqProjectile::SpawnEntityFromDict(GetProjectileDict()); }

// Releases a waiting burst in batches, at most one batch per interval. With a batch size of 4, ten
// shots would leave as 4, 4 and 2. They use the origin, axis and push velocity stored when the
// weapon fired, not the shooter's present position.
void wqFireController::UpdateDeferredLaunch() {
    if (gameLocal.time < deferredNextTime) {
        return;
    }
    deferredNextTime = gameLocal.time + DEFERRED_LAUNCH_INTERVAL_MS;
    for (int launched = 0; launched < DEFERRED_LAUNCHES_PER_CALL && deferredRemaining > 0; launched++) {
        // The owner is held as a handle and looked up for each shot, so an entity that has gone in
        // the meantime comes back as null and not as a dangling pointer.
        zkEntity* owner = gameLocal.EntityForHandle(deferredOwner);
        if (owner == nullptr) {
            return;
        }
        CreateAndLaunch(CreateProjectile(), deferredOrigin, deferredAxis, deferredPushVelocity, owner);
        deferredRemaining--;
    }
}

bool wqFireController::GetJointLaunchPosition(zkVec3&, zkMat3&) { return false; }

// ---------------------------------------------------------------------------
// Muzzle flash

void wqFireController::CreateMuzzleFlash(const zkVec3& origin, const zkMat3& axis) {
    zkEntity* launcher = GetLaunchEntity();
    if (gameLocal.GetLocalPlayer() == nullptr || launcher == nullptr || launcher->IsHidden() ||
        launcher->renderEntity.hModel == nullptr || fireInfo == nullptr) {
        return;
    }
    wqFxInfo info;
    info.SetNormal(axis[0]);
    info.SetRemoveWhenDone(true);
    info.SetBindEntity(launcher);
    launcher->SpawnFx(fireInfo->GetString("fx_muzzleFlash", ""), origin, axis, &info, true);
}

// All three extents must reach the epsilon; one axis that is too small is enough to keep the light
// out of the render world.
bool wqFireController::LightHasRadius() const {
    return muzzleFlash.radiusExtents.x >= LIGHT_RADIUS_EPSILON && muzzleFlash.radiusExtents.y >= LIGHT_RADIUS_EPSILON &&
           muzzleFlash.radiusExtents.z >= LIGHT_RADIUS_EPSILON;
}

void wqFireController::StartMuzzleFlashLight() {
    if (!g_muzzleFlash.GetBool()) {
        return;
    }
    UpdateMuzzleFlashLightPosition();
    if (!LightHasRadius()) {
        return;
    }
    // The negative start time in seconds: at 2500 ms it is -2.5, so adding it to the current time
    // in seconds gives the time since the flash began.
    muzzleFlash.materialParms[4] = -static_cast<float>(gameLocal.time) * 0.001f;
    muzzleFlash.materialParms[5] = gameLocal.RandomFraction();
    muzzleFlashEnd = gameLocal.time + flashTime;
    if (gameRenderWorld == nullptr) {
        return;
    }
    // A shot fired while the last flash still shines reuses its handle, so a controller has at
    // most one light and the new end time simply prolongs it.
    if (muzzleFlashHandle != -1) {
        RenderWorldUpdateLightDef(gameRenderWorld, muzzleFlashHandle, &muzzleFlash);
    } else {
        muzzleFlashHandle = RenderWorldAddLightDef(gameRenderWorld, &muzzleFlash);
    }
}

void wqFireController::UpdateMuzzleFlashLight() {
    // Turned off mid-flash, the light goes out now: left alone it would shine on until the controller goes.
    if (!g_muzzleFlash.GetBool()) {
        FreeMuzzleFlashLight();
        return;
    }
    // The expiry test comes before the move, so an expired light is not updated once more. A flash
    // started at 1000 with a flashTime of 80 goes out at the first update at 1080 or later.
    if (gameLocal.time >= muzzleFlashEnd && muzzleFlashHandle != -1) {
        FreeMuzzleFlashLight();
    }
    if (muzzleFlashHandle == -1) {
        return;
    }
    UpdateMuzzleFlashLightPosition();
    if (LightHasRadius() && gameRenderWorld != nullptr) {
        RenderWorldUpdateLightDef(gameRenderWorld, muzzleFlashHandle, &muzzleFlash);
    }
}

// Takes the launcher's current axis but the launchOrigin stored by Fire, and steps back from it in
// the same way as the shots do. If either entity is gone, the light keeps its last position.
void wqFireController::UpdateMuzzleFlashLightPosition() {
    zkEntity* launcher = GetLaunchEntity();
    zkEntity* source = GetSourceEntity();
    if (launcher == nullptr || source == nullptr) {
        return;
    }
    muzzleFlash.axis = launcher->GetPhysics()->GetAxis();
    GetLaunchStart(muzzleFlash.origin, launchOrigin, muzzleFlash.axis, source->GetPhysics()->GetAbsBounds(),
                   launchRadius);
}

// The handle is reset even without a render world, so repeated calls are harmless and a stale
// handle is never used again.
void wqFireController::FreeMuzzleFlashLight() {
    if (muzzleFlashHandle != -1 && gameRenderWorld != nullptr) {
        RenderWorldFreeLightDef(gameRenderWorld, muzzleFlashHandle);
    }
    muzzleFlashHandle = -1;
}

// ---------------------------------------------------------------------------
// Save and restore

void wqFireController::Save(zkSaveGame* savefile) const {
    savefile->WriteDict(fireInfo);
    savefile->WriteFloat(yawSpread);
    savefile->WriteString(projectileDefName.c_str());
    savefile->WriteVec3(launchOrigin);
    savefile->WriteMat3(launchAxis);
    savefile->WriteRenderLight(muzzleFlash);
    savefile->WriteInt(muzzleFlashEnd);
    savefile->WriteInt(flashTime);
    savefile->WriteInt(ammoRequired);
    savefile->WriteFloat(fireRate);
    savefile->WriteFloat(spread);
    savefile->WriteBool(crosshair);
    savefile->WriteFloat(launchRadius);
    savefile->WriteInt(numProjectiles);
    savefile->WriteBool(muzzleFlashHandle != -1);
}

void wqFireController::Restore(zkRestoreGame* savefile) {
    savefile->ReadDict(&savedFireInfo);
    // The dictionary now belongs to this object, since a pointer to the caller's one cannot
    // survive a save. Init replaces it when called later.
    fireInfo = &savedFireInfo;
    savefile->ReadFloat(yawSpread);
    savefile->ReadString(projectileDefName);
    savefile->ReadVec3(launchOrigin);
    savefile->ReadMat3(launchAxis);
    savefile->ReadRenderLight(muzzleFlash);
    savefile->ReadInt(muzzleFlashEnd);
    savefile->ReadInt(flashTime);
    savefile->ReadInt(ammoRequired);
    savefile->ReadFloat(fireRate);
    savefile->ReadFloat(spread);
    savefile->ReadBool(crosshair);
    savefile->ReadFloat(launchRadius);
    savefile->ReadInt(numProjectiles);
    bool hadLight = false;
    savefile->ReadBool(hadLight);
    muzzleFlashHandle = -1;
    // Adds the light afresh from the description read above; muzzleFlashEnd was restored too, so
    // UpdateMuzzleFlashLight ends it on time.
    if (hadLight && gameRenderWorld != nullptr) {
        muzzleFlashHandle = RenderWorldAddLightDef(gameRenderWorld, &muzzleFlash);
    }
    // SetProjectileDef assigns to projectileDefName, so it is given a copy and not a pointer into
    // the string it overwrites. The call finds the projectile dictionary again, which is not
    // saved, and recomputes launchRadius over the value just read.
    const zkStr name = projectileDefName;
    SetProjectileDef(name.c_str());
}
