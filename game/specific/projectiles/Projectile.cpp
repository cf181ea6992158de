// The game projectile's flight: spawn, create, launch, think (thrust, light,
// fly-by, portal crossing), gravity, fizzling, death, snapshots and saves.
//
// The base code this layer refines is game/projectiles/Projectile.cpp.

#include "game/specific/projectiles/Projectile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Random.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/net/NetworkState.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/anim/AnimCarrier.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/player/Player.h"
#include "game/specific/portals/Portal.h"
#include "game/specific/projectiles/ProjectileCrawlerGrenade.h"
#include "game/specific/projectiles/ProjectileSpirit.h"
#include "game/specific/entity/SpawnKeys.h"
#include "game/entity/EntityFx.h"
#include "baselib/math/Angles.h"

// Carries a projectile from creation to removal. Create places it without contents and lights it;
// Launch records the start, installs the rigid body, posts the ending and starts the sound and fly
// effect. Think then finishes a pending portal crossing, moves the body, adds thrust and updates
// the light and fly-by, until Fizzle or Explode ends the flight. The state field keeps Fizzle from
// running after another ending. Related entities are held as handles and looked up at each use.
// Snapshots carry the launch axis and origin ahead of the base class's data, and the reader must
// follow the same order.
const zkEventDef EV_Projectile_SpawnDriverLocal("<spawnDriverLocal>", "s");
const zkEventDef EV_Projectile_SpawnFxFlyLocal("<spawnFxFlyLocal>", "s");
const zkEventDef EV_Projectile_OnProjectileLaunch("<onProjectileLaunch>", "e");
const zkEventDef EV_Projectile_OnProjectileHit("<onProjectileHit>", "e");

namespace {
// The writer and the reader must agree on this width. A direction packed this way takes 24 bits
// where three raw floats take 96.
constexpr int LAUNCH_AXIS_DIR_BITS = 24;
// A sticky grenade let go by the mover it clung to goes off this long after.
constexpr float RELEASED_GRENADE_FUSE_SECONDS = 0.2f;
constexpr float ROLL_EPSILON = 0.001f;
constexpr float THRUST_EPSILON = 0.001f;
constexpr float LIGHT_SIZE_EPSILON = 0.001f;
// Rounding in a sent unit quaternion's components stays far below this.
constexpr float UNIT_QUAT_EPSILON = 0.001f;

bool DiffersBy(const zkVec3& a, const zkVec3& b, float epsilon) {
    return std::fabs(a.x - b.x) > epsilon || std::fabs(a.y - b.y) > epsilon || std::fabs(a.z - b.z) > epsilon;
}

// Sends the float's exact bit pattern, so nothing is lost to rounding; ReadSentFloat is its
// counterpart and takes the same 32 bits.
void WriteRawFloat(zkBitMsgDelta& msg, float value) { msg.WriteBits(std::bit_cast<int>(value), 32); }

float ReadSentFloat(zkBitMsgDelta& msg, float limit = MAX_SNAPSHOT_FLOAT) {
    return SnapshotFloat(msg.ReadBits(32), limit);
}

// Turns a vector given along the projectile's own axes into world space: "1000 0 200" becomes 1000
// along axis[0] plus 200 along axis[2].
zkVec3 InFrame(const zkVec3& v, const zkMat3& axis) { return axis[0] * v.x + axis[1] * v.y + axis[2] * v.z; }

// The vector part of a unit quaternion: no longer than one.
bool IsCompressedRotation(const zkVec3& v) { return v.LengthSqr() <= 1.0f + UNIT_QUAT_EPSILON; }
}  // namespace

wqProjectile::wqProjectile()
    : launchAxis(0.0f, 0.0f, 0.0f), launchOrigin(vec3Zero), driverEntity(0), flyFxEntity(0), thrustStartTime(0),
      marked(false), linkedEntity(0), launchTime(0), launchWeapon(-1), noCollideWithCrawlers(false),
      projCollision(false), flybyDistSqr(0.0f), flybyPending(false), portalEntity(0), portalPoint(vec3Zero),
      portalVelocity(vec3Zero) {}

// The fly effect is an entity of its own, so it is stopped and its removal posted here rather than
// left behind.
wqProjectile::~wqProjectile() { RemoveFlyFx(); }

void wqProjectile::Spawn() {
    marked = false;
    linkedEntity = 0;
    launchTime = 0;
    portalEntity = 0;
    portalPoint.Zero();
    portalVelocity.Zero();
    launchWeapon = -1;
    fullNetPhysics = (spawnArgs.GetInt("net_fullphysics", "0") != 0);
    noCollideWithCrawlers = (spawnArgs.GetInt("noCollideWithCrawlers", "0") != 0);
    projCollision = (spawnArgs.GetInt("proj_collision", "0") != 0);
    const float flybyDist = spawnArgs.GetFloat("flyby_dist", "0");
    // Kept squared so that FlybyThisFrame can compare squared lengths without a root: a flyby_dist
    // of 200 is stored as 40000. A distance of 0 turns the fly-by off.
    flybyDistSqr = flybyDist * flybyDist;
    flybyPending = flybyDistSqr > 0.0f;
    BecomeActive(THINK_TICKER);
}

// Frees the projectiles bound directly to the master; those bound to something further down the
// chain are passed over. Each restart finds one match fewer, so the loop ends. Spirit arrows go at
// once if asked, sticky grenades get a short fuse, and other projectiles are just let loose.
void wqProjectile::ReleaseStuckIn(zkEntity* master, bool removeSpiritArrows) {
    // Unbinding changes the bind chain, so the walk starts again from its head.
    zkEntity* ent = master->GetNextTeamEntity();
    while (ent != nullptr) {
        if (ent->GetBindMaster() != master || !ent->IsType(wqProjectile::Type)) {
            ent = ent->GetNextTeamEntity();
            continue;
        }
        ent->Unbind();
        if (removeSpiritArrows && ent->IsType(wqProjectileSpiritArrow::Type)) {
            ent->ImmediateRemove();
        } else if (ent->IsType(wqProjectileStickyCrawlerGrenade::Type)) {
            ent->PostEventSec(&EV_Explode, RELEASED_GRENADE_FUSE_SECONDS);
        }
        ent = master->GetNextTeamEntity();
    }
}

// ---------------------------------------------------------------------------
// Create and launch

void wqProjectile::Create(zkEntity* newOwner, const zkVec3& start, const zkMat3& axis) {
    // Has to come first: SetProjectileOrigin and SetAxis convert into the master's space while the
    // projectile is bound to something and has a driver.
    Unbind();
    SetProjectileOrigin(start);
    SetAxis(axis);
    owner = gameLocal.HandleOf(newOwner);
    const float intensity = spawnArgs.GetFloat("light_intensity", "1.0");
    CreateProjectileLight(spawnArgs.GetString("mtr_light_shader", ""), VectorKey(spawnArgs, "light_size", "0 0 0"),
                          VectorKey(spawnArgs, "light_color", "1 1 1") * intensity,
                          VectorKey(spawnArgs, "light_offset", "0 0 0"), spawnArgs.GetFloat("light_fadetime", "0"));
    GetPhysics()->SetContents(0);
    state = CREATED;
}

void wqProjectile::CreateWithDirection(zkEntity* newOwner, const zkVec3& start, const zkVec3& dir) {
    Create(newOwner, start, dir.ToMat3());
}

void wqProjectile::Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity, float timeSinceFire,
                          float, float) {
    flagBits = 0;
    flagBits |= (spawnArgs.GetInt("detonate_on_world", "0") != 0) ? FLAG_DETONATE_ON_WORLD : 0;
    flagBits |= (spawnArgs.GetInt("detonate_on_actor", "0") != 0) ? FLAG_DETONATE_ON_ACTOR : 0;
    flagBits |= (spawnArgs.GetInt("random_shader_spin", "0") != 0) ? FLAG_RANDOM_SHADER_SPIN : 0;
    flagBits |= (spawnArgs.GetInt("largeProjectile", "0") != 0) ? FLAG_LARGE_PROJECTILE : 0;
    const float mass = spawnArgs.GetFloat("mass", "0");
    if (mass <= 0.0f) {
        gameLocal.Error("Invalid mass on '%s'\n", GetClassname());
    }
    // Multiplying by the mass makes the thrust key an acceleration: a thrust of 100 on a mass of 2
    // gives a force of 200, which speeds the body up by 100 again.
    thrustForce = spawnArgs.GetFloat("thrust", "0") * mass;
    thrustStartTime = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("thrust_start", "0"));
    // The window includes its start but not its end. Launched at 10000 ms with a thrust_start of
    // 0.5 and a thrust_duration of 2, the thrust acts from 10500 up to 12500.
    thrustEndTime = thrustStartTime + SecondsToMs(spawnArgs.GetFloat("thrust_duration", "0"));
    if (std::fabs(thrustForce) >= THRUST_EPSILON) {
        BecomeActive(THINK_GENERAL);
    }
    if (health > 0) {
        entityFlags.takedamage = true;
    }
    Unbind();
    launchAxis = axis.ToCQuat();
    launchOrigin = start;
    SetUpLaunchPhysics(start, axis, pushVelocity);
    // On a client, just a projectile spawned by that client times its own ending. The copy of a
    // server projectile posts none.
    if (!gameLocal.isClient || entityFlags.clientSpawned) {
        StartFuse(timeSinceFire);
    }
    StartSound("snd_fly", SOUND_CHANNEL_BODY, 0, true, nullptr);
    ProcessFxEventFromKey("fx_fly", &EV_Projectile_SpawnFxFlyLocal);
    if ((flagBits & FLAG_RANDOM_SHADER_SPIN) != 0) {
        renderEntity.materialParms[5] = gameLocal.RandomFraction() * 0.5f;
    }
    zkEntity* shooter = GetOwner();
    // Remembers the weapon held at launch, since a player may have switched by the time the
    // projectile lands; -1 stands for a shooter that is missing or no player.
    launchWeapon = shooter != nullptr && shooter->IsType(wqPlayer::Type)
                       ? static_cast<wqPlayer*>(shooter)->currentWeapon
                       : -1;
    state = LAUNCHED;
    if (!gameLocal.isClient) {
        gameLocal.NotifyEntitiesNear(this, GetPhysics()->GetOrigin(), spawnArgs.GetFloat("ai_notify_launch", "0"),
                                     &EV_Projectile_OnProjectileLaunch);
        ProcessEntityDefEventOnClients(spawnArgs.GetString("def_driver", ""), &EV_Projectile_SpawnDriverLocal);
    }
    launchTime = gameLocal.time;
}

void wqProjectile::SetUpLaunchPhysics(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity) {
    rigidBody.SetSelf(this);
    // The clip model is copied from the physics installed so far, which is why SetPhysics comes
    // last, once the new body is fully set up.
    rigidBody.SetClipModel(new zkClipModel(GetPhysics()->GetClipModel()), 1.0f, 0, true);
    if (rigidBody.GetClipModel() != nullptr) {
        rigidBody.GetClipModel()->SetOwner(GetCollisionIgnoreEntity());
    }
    rigidBody.SetMass(spawnArgs.GetFloat("mass", "0"));
    rigidBody.SetSurfaceFromKeys(spawnArgs);
    rigidBody.SetGravity(gameLocal.GetGravityNormal() * spawnArgs.GetFloat("gravity", "0"));
    rigidBody.SetContents(GetProjectileContents());
    rigidBody.SetClipMask(GetProjectileClipMask());
    rigidBody.SetLinearVelocity(InFrame(VectorKey(spawnArgs, "velocity", "0 0 0"), axis) + pushVelocity);
    const zkVec3 spin = VectorKey(spawnArgs, "angular_velocity", "0 0 0");
    // The key is read as angles, turned into a rotation vector and then, like the velocity, from
    // the launch frame into world space.
    rigidBody.SetAngularVelocity(InFrame(zkAngles(spin.x, spin.y, spin.z).ToAngularVelocity(), axis));
    rigidBody.SetOrigin(start);
    rigidBody.SetAxis(axis);
    SetPhysics(&rigidBody);
}

void wqProjectile::StartFuse(float timeSinceFire) {
    const float fuse = spawnArgs.GetFloat("fuse", "0");
    // Without a fuse the projectile moves one step right away and is removed after remove_time,
    // with neither an explosion nor a fizzle from the timer.
    if (fuse <= 0.0f) {
        RunPhysics();
        PostEventMS(&EV_ImmediateRemove, spawnArgs.GetInt("remove_time", "1500"));
        return;
    }
    const zkEventDef* ending = (spawnArgs.GetInt("detonate_on_fuse", "0") != 0) ? &EV_Explode : &EV_Fizzle;
    // Time already spent since the shot counts against the fuse: a fuse of 3 with 0.25 seconds
    // gone leaves 2.75. An overdue fuse is clamped to zero and ends the flight as soon as events
    // run.
    PostEventSec(ending, std::max(0.0f, fuse - timeSinceFire));
}

void wqProjectile::LaunchWithDirection(const zkVec3& start, const zkVec3& dir, const zkVec3& pushVelocity,
                                       float timeSinceFire, float launchPower, float damagePower) {
    Launch(start, dir.ToMat3(), pushVelocity, timeSinceFire, launchPower, damagePower);
    launchTime = gameLocal.time;
}

zkEntity* wqProjectile::SpawnEntityFromDict(const zkDict* dict) {
    zkEntity* ent = nullptr;
    if (dict != nullptr) {
        gameLocal.SpawnEntityDef(*dict, &ent, true, false);
    }
    return ent;
}

zkEntity* wqProjectile::SpawnClientEntityFromDict(const zkDict* dict) {
    zkEntity* ent = nullptr;
    if (dict == nullptr) {
        return nullptr;
    }
    gameLocal.SpawnEntityDef(*dict, &ent, true, gameLocal.isClient);
    if (ent != nullptr) {
        // The entity belongs to the machine that spawned it, so it is kept out of the snapshots.
        ent->entityFlags.networkSync = false;
        ent->entityFlags.clientEvents = true;
    }
    return ent;
}

// ---------------------------------------------------------------------------
// Think

void wqProjectile::Think() {
    // The crossing is finished before the physics runs, because BeginPortalTransit left the body
    // at rest and its velocity has to be back for this frame's move.
    if ((thinkFlags & THINK_PORTAL_TRANSIT) != 0) {
        FinishPortalTransit();
    }
    RunPhysics();
    ThrustThisFrame();
    if ((thinkFlags & THINK_TICKER) != 0) {
        Ticker();
    }
    PresentRenderEntity();
    if ((thinkFlags & THINK_LIGHT) != 0) {
        UpdateLight();
    }
    FlybyThisFrame();
}

void wqProjectile::ThrustThisFrame() {
    if ((thinkFlags & THINK_GENERAL) == 0 || thrustForce == 0.0f) {
        return;
    }
    if (gameLocal.time < thrustStartTime || gameLocal.time >= thrustEndTime) {
        return;
    }
    // The centre of mass is stored in the body's own space, so it is rotated and moved to the
    // world first. A force through that point pushes without turning the body, and it follows the
    // current forward axis rather than the launch direction.
    const zkVec3 centre = rigidBody.GetOrigin() + rigidBody.GetCenterOfMass() * rigidBody.GetAxis();
    rigidBody.AddForce(0, centre, rigidBody.GetAxis()[0] * thrustForce);
}

void wqProjectile::FlybyThisFrame() {
    // The fly-by plays once at most and not in multiplayer. Until the local player comes within
    // the distance it stays pending, and the shooter does not hear their own projectile pass.
    if (gameLocal.isMultiplayer || !flybyPending) {
        return;
    }
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || player == GetOwner()) {
        return;
    }
    if ((GetPhysics()->GetOrigin() - player->GetPhysics()->GetOrigin()).LengthSqr() >= flybyDistSqr) {
        return;
    }
    ProcessFxEventFromKey("fx_flyby", &EV_Projectile_SpawnFxFlyLocal);
    StartSound("snd_flyby", SOUND_CHANNEL_BODY, 0, false, nullptr);
    flybyPending = false;
}

void wqProjectile::BeginPortalTransit(zkEntity* portal, const zkVec3& point, const zkVec3& velocity) {
    // Point and velocity are stored before the body is put to rest, as stopping it loses the
    // motion that FinishPortalTransit gives back in the next think.
    portalEntity = gameLocal.HandleOf(portal);
    portalPoint = point;
    portalVelocity = velocity;
    BecomeActive(THINK_PORTAL_TRANSIT);
    GetPhysics()->PutToRest();
}

// The flight resumes with the crossing velocity and the portal carries it across its plane.
void wqProjectile::FinishPortalTransit() {
    zkEntity* portal = gameLocal.EntityForHandle(portalEntity);
    // The values are copied out so that the members can be cleared before TransferProjectile runs.
    // Were they cleared afterwards, a new crossing begun during the transfer would lose its
    // record.
    const zkVec3 start = portalPoint;
    const zkVec3 velocity = portalVelocity;
    if (portal != nullptr) {
        GetPhysics()->SetLinearVelocity(velocity);
    }
    portalEntity = 0;
    portalPoint.Zero();
    portalVelocity.Zero();
    BecomeInactive(THINK_PORTAL_TRANSIT);
    if (portal != nullptr && portal->IsType(wqPortal::Type)) {
        // The end point is one velocity step past the start: from (0, 0, 0) with (300, 0, 0) it is
        // (300, 0, 0), which gives the portal the direction of flight.
        static_cast<wqPortal*>(portal)->TransferProjectile(this, start, start + velocity);
    }
}

// ---------------------------------------------------------------------------
// Gravity, placement, links

void wqProjectile::SetGravity(const zkVec3& newGravity) {
    if (!DiffersBy(newGravity, GetPhysics()->GetGravity(), GRAVITY_EPSILON)) {
        return;
    }
    ApplyGravityScale(newGravity);
}

void wqProjectile::ApplyGravityScale(const zkVec3& newGravity) {
    const float scale = spawnArgs.GetFloat("gravity", "0");
    if (scale <= 0.0f) {
        GetPhysics()->SetGravity(vec3Zero);
        return;
    }
    const float worldLength = gameLocal.GetGravity().Length();
    const float newLength = newGravity.Length();
    zkVec3 dir = newGravity;
    if (newLength > 0.0f) {
        dir /= newLength;
    }
    // With a gravity key of 400, a world gravity of 1000 and a new gravity of length 250, the
    // result is 400 * 250 / 1000 = 100. A world without gravity would divide by zero and gives
    // none instead.
    GetPhysics()->SetGravity(worldLength > 0.0f ? dir * (scale * newLength / worldLength) : vec3Zero);
}

void wqProjectile::SetProjectileOrigin(const zkVec3& origin) {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    // A projectile riding its driver keeps its place relative to the master, so a world position
    // is converted first: with an unrotated master at (100, 0, 0), (110, 0, 0) becomes (10, 0, 0).
    // The transpose of a rotation is its inverse.
    if (GetDriver() != nullptr && IsBound() && GetMasterTransform(masterOrigin, masterAxis)) {
        SetOrigin((origin - masterOrigin) * masterAxis.Transpose());
        return;
    }
    SetOrigin(origin);
}

void wqProjectile::SetAxis(const zkMat3& axis) {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    if (GetDriver() != nullptr && IsBound() && GetMasterTransform(masterOrigin, masterAxis)) {
        zkEntity::SetAxis(axis * masterAxis.Transpose());
        return;
    }
    zkEntity::SetAxis(axis);
}

void wqProjectile::SetLinkedEntity(zkEntity* ent) { linkedEntity = gameLocal.HandleOf(ent); }

zkEntity* wqProjectile::GetLinkedEntity() const { return gameLocal.EntityForHandle(linkedEntity); }

zkEntity* wqProjectile::GetFlyFx() const { return gameLocal.EntityForHandle(flyFxEntity); }

zkEntity* wqProjectile::GetDriver() const { return gameLocal.EntityForHandle(driverEntity); }

int wqProjectile::GetProjectileContents() const {
    return projCollision ? CONTENTS_SHOTCLIP | CONTENTS_SHOOTABLE : CONTENTS_SHOTCLIP;
}

// Names the entity the clip model ignores. With collideWithOwner set that is the projectile
// itself, which lets it hit its shooter.
zkEntity* wqProjectile::GetCollisionIgnoreEntity() const {
    if ((spawnArgs.GetInt("collideWithOwner", "0") != 0)) {
        return const_cast<wqProjectile*>(this);
    }
    return GetOwner();
}

// Restarts the fly effect with a fresh description bound to this projectile, then makes the clip
// model its own owner, so the shooter is no longer ignored in collisions.
void wqProjectile::ReleaseTrackingReferences(zkEntity* portal) {
    (void)portal;
    zkEntity* fx = GetFlyFx();
    if (fx != nullptr && fx->IsType(zkEntityFx::Type)) {
        wqFxInfo info;
        info.SetNormal(-GetPhysics()->GetAxis()[0]);
        info.SetBindEntity(this);
        info.SetRemoveWhenDone(false);
        auto* effect = static_cast<zkEntityFx*>(fx);
        effect->SetFxInfo(&info);
        effect->Stop();
        effect->Start(gameLocal.time);
    }
    if (rigidBody.GetClipModel() != nullptr) {
        rigidBody.GetClipModel()->SetOwner(this);
    }
}

// ---------------------------------------------------------------------------
// Driver and fly effect

// The driver entity carries the projectile as its passenger, so the
// projectile flies the driver's animated path.
void wqProjectile::Event_SpawnDriverLocal(const char* defName) {
    if (defName == nullptr || defName[0] == '\0') {
        return;
    }
    zkEntity* driver = gameLocal.SpawnObject(defName);
    // Stored before SetPassenger, so that GetDriver already answers if the projectile is placed
    // during that call.
    driverEntity = gameLocal.HandleOf(driver);
    if (driver->IsType(wqAnimDriven::Type)) {
        static_cast<wqAnimDriven*>(driver)->SetPassenger(this, true);
    }
    float range[2] = {0.0f, 0.0f};
    // Numbers missing from the key keep the zeros set above, so a key that cannot be read gives no
    // roll.
    sscanf(spawnArgs.GetString("driver_rollRange", "0 0"), "%f %f", &range[0], &range[1]);
    const float roll = LerpRange(range, gameLocal.RandomFraction());
    // Multiplied from the left, the roll turns the driver about its own forward axis and leaves
    // its direction of travel unchanged.
    driver->SetAxis(zkAngles(0.0f, 0.0f, roll).ToMat3() * driver->GetPhysics()->GetAxis());
}

void wqProjectile::Event_SpawnFxFlyLocal(const char* fxName) {
    if (fxName == nullptr || fxName[0] == '\0') {
        return;
    }
    // There is room for one handle, so an earlier effect has to go before the new one takes its
    // place.
    RemoveFlyFx();
    wqFxInfo info;
    info.SetNormal(-GetPhysics()->GetAxis()[0]);
    info.SetBindEntity(this);
    info.SetRemoveWhenDone(false);
    zkEntity* fx = SpawnFx(fxName, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, gameLocal.isClient);
    flyFxEntity = gameLocal.HandleOf(fx);
    if (fx != nullptr) {
        fx->SetNeverDormant(true);
        fx->entityFlags.networkSync = false;
        fx->entityFlags.clientEvents = true;
    }
}

void wqProjectile::RemoveFlyFx() {
    zkEntity* fx = GetFlyFx();
    if (fx != nullptr) {
        if (fx->IsType(zkEntityFx::Type)) {
            static_cast<zkEntityFx*>(fx)->Stop();
        }
        fx->PostEventMS(&EV_ImmediateRemove, 0);
    }
    // Clearing the handle makes a second call do nothing, which matters because several endings
    // and the destructor come through here.
    flyFxEntity = 0;
}

// ---------------------------------------------------------------------------
// Light

int wqProjectile::CreateProjectileLight(const char* shader, const zkVec3& size, const zkVec3& color,
                                        const zkVec3& offset, float fadeSeconds) {
    // The result is the fade length in milliseconds. A return of 0 can mean that no light was
    // made, but also a light that does not fade.
    if (size.x <= 0.0f || !g_projectileLights.GetBool() || !DiffersBy(size, vec3Zero, LIGHT_SIZE_EPSILON)) {
        return 0;
    }
    lightParms = {};
    FreeLightDef();
    if (shader == nullptr || shader[0] == '\0') {
        return 0;
    }
    UpdateLightPosition();
    lightParms.lightMaterial = declManager->FindMaterial(shader, true);
    lightParms.pointShape = true;
    lightParms.noShadows = true;
    lightParms.radiusExtents = size;
    lightParms.materialParms[0] = color.x;
    lightParms.materialParms[1] = color.y;
    lightParms.materialParms[2] = color.z;
    lightParms.materialParms[3] = 1.0f;
    lightParms.materialParms[4] = -static_cast<float>(gameLocal.time) / 1000.0f;
    lightOffset = offset;
    lightColour = color;
    lightFadeStart = gameLocal.time;
    lightFadeEnd = gameLocal.time + SecondsToMs(fadeSeconds);
    BecomeActive(THINK_LIGHT);
    if (gameRenderWorld != nullptr) {
        if (lightHandle == -1) {
            lightHandle = RenderWorldAddLightDef(gameRenderWorld, &lightParms);
        } else {
            RenderWorldUpdateLightDef(gameRenderWorld, lightHandle, &lightParms);
        }
    }
    return lightFadeEnd - lightFadeStart;
}

void wqProjectile::UpdateLight() {
    // Equal start and end mean a light without a fade, which burns until something else frees it;
    // without that test it would be put out on its first update.
    if (lightFadeStart != lightFadeEnd && lightFadeEnd <= gameLocal.time) {
        FreeLightDef();
        BecomeInactive(THINK_LIGHT);
    }
    if (lightHandle == -1) {
        return;
    }
    UpdateLightPosition();
    UpdateLightFade();
    if (gameRenderWorld != nullptr) {
        RenderWorldUpdateLightDef(gameRenderWorld, lightHandle, &lightParms);
    }
}

void wqProjectile::UpdateLightPosition() {
    const zkMat3& axis = GetPhysics()->GetAxis();
    lightParms.origin = GetPhysics()->GetOrigin() + lightOffset * axis;
    lightParms.axis = axis;
}

void wqProjectile::UpdateLightFade() {
    if (lightFadeStart == lightFadeEnd || gameLocal.time >= lightFadeEnd) {
        return;
    }
    // The fade runs evenly to black from the stored colour, not from the last frame's result, so
    // it does not compound. From 1000 to 1500 ms, the fraction at 1200 is 0.4 and a component of 1
    // becomes 0.6.
    const float fraction = static_cast<float>(gameLocal.time - lightFadeStart) / (lightFadeEnd - lightFadeStart);
    const zkVec3 colour = lightColour + (vec3Zero - lightColour) * fraction;
    lightParms.materialParms[0] = colour.x;
    lightParms.materialParms[1] = colour.y;
    lightParms.materialParms[2] = colour.z;
}

// ---------------------------------------------------------------------------
// Endings

void wqProjectile::RemoveProjectile(int delayMs) {
    Hide();
    // Light thinking is left on, so a light that is still fading can go on doing so until the
    // delayed removal.
    BecomeInactive(THINK_GENERAL | THINK_TICKER);
    RemoveBinds();
    PostEventMS(&EV_ImmediateRemove, delayMs);
}

void wqProjectile::Fizzle() {
    // The fuse and a death can both lead here, and an ending already under way must not be
    // followed by a second one.
    if (state == FIZZLED || state == EXPLODED || state == COLLIDED) {
        return;
    }
    const bool sounded = StartSound("snd_fizzle", SOUND_CHANNEL_BODY, 0, true, nullptr);
    if (!gameLocal.isClient) {
        wqFxInfo info;
        info.SetNormal(-GetPhysics()->GetAxis()[0]);
        info.SetRemoveWhenDone(true);
        SpawnFxPrefix("fx_fuse", GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, nullptr, true);
    }
    RemoveFlyFx();
    entityFlags.takedamage = false;
    // Taking away the contents and unlinking the clip model keeps others from running into the
    // dead projectile while its removal is pending.
    rigidBody.SetContents(0);
    rigidBody.UnlinkClip();
    rigidBody.PutToRest();
    FreeLightDef();
    state = FIZZLED;
    RemoveProjectile(sounded ? 1 : 0);
}

traceResult_t wqProjectile::TraceHere(const zkVec3& normal) const {
    return CollisionAtRest(*GetPhysics(), normal, NO_ENTITY_NUMBER);
}

void wqProjectile::Event_Explode() {
    // No surface was hit, so the normal is taken against gravity, as if the projectile lay on
    // level ground.
    const traceResult_t trace = TraceHere(-gameLocal.GetGravityNormal());
    Explode(&trace, GetPhysics()->GetLinearVelocity(), 0);
}

void wqProjectile::Killed(zkEntity* inflictor, zkEntity* attacker, int, const zkVec3&, int) {
    if (!(spawnArgs.GetInt("detonate_on_death", "0") != 0)) {
        Fizzle();
        return;
    }
    zkVec3 toInflictor = vec3Zero;
    if (inflictor != nullptr) {
        toInflictor = inflictor->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin();
        toInflictor.Normalize();
    }
    // The normal points toward the inflictor, or stays zero without one. TraceHere names no
    // entity, so the attacker is filled in afterwards as the one hit.
    traceResult_t trace = TraceHere(toInflictor);
    trace.c.entityNum = attacker != nullptr ? attacker->entityNumber : NO_ENTITY_NUMBER;
    Explode(&trace, GetPhysics()->GetLinearVelocity(), 0);
}

// Hides the projectile and stops its motion without posting a removal, so the entity itself stays
// until something else removes it.
void wqProjectile::HideAndRemoveFx() {
    Hide();
    FreeLightDef();
    BecomeInactive(THINK_GENERAL | THINK_PHYSICS);
    GetPhysics()->PutToRest();
    RemoveFlyFx();
}

// ---------------------------------------------------------------------------
// Snapshots and saves

void wqProjectile::WriteToSnapshot(zkBitMsgDelta& msg) const {
    const zkMat3 axis = launchAxis.ToMat3();
    // An axis without roll can be rebuilt from its forward direction alone, which costs 1 + 24
    // bits instead of 1 + 96. The leading bit tells the reader which form follows.
    if (std::fabs(axis.ToAngles().roll) < ROLL_EPSILON) {
        msg.WriteBits(0, 1);
        msg.WriteBits(DirToBits(axis[0], LAUNCH_AXIS_DIR_BITS), LAUNCH_AXIS_DIR_BITS);
    } else {
        msg.WriteBits(1, 1);
        WriteRawFloat(msg, launchAxis.x);
        WriteRawFloat(msg, launchAxis.y);
        WriteRawFloat(msg, launchAxis.z);
    }
    WriteRawFloat(msg, launchOrigin.x);
    WriteRawFloat(msg, launchOrigin.y);
    WriteRawFloat(msg, launchOrigin.z);
    zkProjectile::WriteToSnapshot(msg);
}

// The client replays the launch from these: a float that is no usable number
// fails the snapshot, and a launch axis longer than a rotation's keeps the one held.
void wqProjectile::ReadFromSnapshot(zkBitMsgDelta& msg) {
    if (msg.ReadBits(1) == 0) {
        zkVec3 dir = BitsToDir(msg.ReadBits(LAUNCH_AXIS_DIR_BITS), LAUNCH_AXIS_DIR_BITS);
        // Normalizing evens out the rounding of the packed direction. One of zero length gives no
        // axis, so the one held is kept.
        if (dir.Normalize() != 0.0f) {
            launchAxis = dir.ToMat3().ToCQuat();
        }
    } else {
        zkVec3 axis;
        axis.x = ReadSentFloat(msg, MAX_SNAPSHOT_ROTATION_COMPONENT);
        axis.y = ReadSentFloat(msg, MAX_SNAPSHOT_ROTATION_COMPONENT);
        axis.z = ReadSentFloat(msg, MAX_SNAPSHOT_ROTATION_COMPONENT);
        // All three floats are read before the test, so a rejected axis does not shift the fields
        // after it. For example (0.9, 0.6, 0) has a squared length of 1.17 and is refused, as no
        // real fourth component could complete it.
        if (IsCompressedRotation(axis)) {
            launchAxis = zkCQuat(axis.x, axis.y, axis.z);
        }
    }
    launchOrigin.x = ReadSentFloat(msg);
    launchOrigin.y = ReadSentFloat(msg);
    launchOrigin.z = ReadSentFloat(msg);
    zkProjectile::ReadFromSnapshot(msg);
}

void wqProjectile::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(driverEntity);
    savefile->WriteInt(flyFxEntity);
    savefile->WriteInt(thrustStartTime);
    savefile->WriteBool(marked);
    savefile->WriteInt(linkedEntity);
    savefile->WriteInt(launchTime);
    savefile->WriteInt(launchWeapon);
    // Saved so that a fly-by that has already played is not heard again after loading.
    savefile->WriteBool(flybyPending);
    savefile->WriteFloat(flybyDistSqr);
    savefile->WriteInt(portalEntity);
    savefile->WriteVec3(portalPoint);
    savefile->WriteVec3(portalVelocity);
}

void wqProjectile::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(driverEntity);
    savefile->ReadInt(flyFxEntity);
    savefile->ReadInt(thrustStartTime);
    savefile->ReadBool(marked);
    savefile->ReadInt(linkedEntity);
    savefile->ReadInt(launchTime);
    savefile->ReadInt(launchWeapon);
    savefile->ReadBool(flybyPending);
    savefile->ReadFloat(flybyDistSqr);
    // These two come from the spawn keys, as in Spawn, because Save does not write them. The reads
    // around them still have to match the order of the writes.
    noCollideWithCrawlers = (spawnArgs.GetInt("noCollideWithCrawlers", "0") != 0);
    projCollision = (spawnArgs.GetInt("proj_collision", "0") != 0);
    savefile->ReadInt(portalEntity);
    savefile->ReadVec3(portalPoint);
    savefile->ReadVec3(portalVelocity);
}
