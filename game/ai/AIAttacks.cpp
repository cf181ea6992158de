// The AI's ranged and close attacks: the kinds of projectile it can fire,
// creating and launching them with aim error, attack cone and spread, the
// ballistic aim test, the launch points its animations declare, melee hits
// and direct damage, and the muzzle flash light.

#include <cmath>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Math.h"
#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/ai/AI.h"
#include "game/ai/Ballistics.h"
#include "game/anim/Anim.h"
#include "game/anim/DeclModelDef.h"
#include "game/physics/clip/ClipModel.h"
#include "renderer/material/ContentsFlags.h"

namespace {

constexpr int ATTACK_SOUND_CHANNEL = 27;
// How far ahead of its origin GetMuzzle puts the muzzle when no joint is named.
constexpr float EMPTY_MUZZLE_FORWARD = 14.0f;
constexpr int TRAJECTORY_DEBUG_MS = 1000;

zkVec3 BoundsCentre(const zkBounds& bounds) { return (bounds.min + bounds.max) * 0.5f; }

// The aim axis with forward turned up: row 2 becomes the old forward, row 0 the old up reversed.
zkMat3 LaunchAxis(const zkMat3& aim) {
    zkMat3 axis;
    // The minus sign keeps the axis right-handed. For an identity aim the rows come out as
    // (0,0,-1), (0,1,0) and (1,0,0), determinant +1; without it the projectile's shape would be
    // mirrored.
    axis[0] = -aim[2];
    axis[1] = aim[1];
    axis[2] = aim[0];
    return axis;
}

}  // namespace

bool zkAI::SolveProjectileAim(const zkVec3& firePos, const zkVec3& target, float speed, const zkVec3& gravity,
                              const zkClipModel* clipModel, int clipMask, float maxHeight, const zkEntity* ignore,
                              const zkEntity* targetEntity, int drawTime, zkVec3& aimDir) {
    return AimTrajectory(firePos, target, speed, gravity, clipModel, clipMask, maxHeight, ignore, targetEntity,
                         drawTime, aimDir);
}

// ---- projectile kinds ----

void zkAI::BuildProjectileInfos() {
    // The old records go first, so a rebuild neither leaks their clip models nor lists a kind
    // twice.
    FreeProjectileClipModels();
    const zkStr names = spawnArgs.GetString("def_projectileInfo", "");
    int start = 0;
    // The test is <= so that a last name running to the end of the string is still taken. With
    // "a,b" (length 3), start goes 0, 2, 4: the first pass cuts "a" at the comma, the second finds
    // no comma and uses the length as the end. An empty string gives one pass with an empty name,
    // which is skipped.
    while (start <= names.Length()) {
        int end = zkStr::FindChar(names.c_str(), ',', start);
        if (end < 0) {
            end = names.Length();
        }
        const zkStr name = names.Substring(start, end);
        start = end + 1;
        const zkDict* def = name.Length() > 0 ? gameLocal.FindEntityDefDict(name.c_str(), false) : nullptr;
        if (def == nullptr) {
            continue;
        }
        projectileInfo_t info;
        info.def = def;
        MeasureProjectile(info);
        projectileInfos.Append(info);
    }
}

// Spawns a throw-away projectile of the kind to learn its size and flight. A projectile held for a later
// launch (a loaded game may have one) is never the one measured and deleted.
void zkAI::MeasureProjectile(projectileInfo_t& info) {
    // CreateProjectile spawns from projectileDef, so it has to be set here. It stays changed
    // afterwards, and ReadDefaultProjectile puts the default kind back in place.
    projectileDef = info.def;
    const int held = pendingProjectile;
    // With the handle zeroed, CreateProjectile must spawn a new entity instead of reusing the held
    // one.
    pendingProjectile = 0;
    zkProjectile* probe = CreateProjectile(vec3Zero, ViewAxisInWorld()[0]);
    const zkClipModel* clip = probe->GetPhysics()->GetClipModel();
    // The clip model belongs to the probe, so the radius has to be copied before the delete below.
    // A projectile without one counts as a point of radius 0.
    info.radius = clip != nullptr ? clip->GetBounds().GetRadius() : 0.0f;
    info.velocity = zkProjectile::GetVelocity(info.def);
    info.gravity = zkProjectile::GetGravity(info.def);
    info.speed = info.velocity.Length();
    delete probe;
    // Also overwrites the handle CreateProjectile stored for the probe, which no longer exists.
    pendingProjectile = held;
}

// Makes the def_projectile kind current, and has to run after BuildProjectileInfos because it
// looks the kind up among those records. If the kind is not listed there it is measured on its own
// and the index stays -1, which turns SetActiveProjectile into a no-op: the AI then keeps this one
// kind for every launch.
void zkAI::ReadDefaultProjectile() {
    defaultProjectileIndex = -1;
    pendingProjectile = 0;
    projectileDef = nullptr;
    projectileClipModel = nullptr;
    const char* name = spawnArgs.GetString("def_projectile", "");
    if (name[0] == '\0') {
        return;
    }
    const zkDict* def = gameLocal.FindEntityDefDict(name, false);
    if (def == nullptr) {
        return;
    }
    defaultProjectileIndex = FindProjectileInfo(def);
    if (defaultProjectileIndex >= 0) {
        LoadProjectileInfo(projectileInfos[defaultProjectileIndex]);
        return;
    }
    projectileInfo_t measured;
    measured.def = def;
    MeasureProjectile(measured);
    LoadProjectileInfo(measured);
}

// Copies the clip model pointer, not the model, so the record and the current kind share one
// object. FreeProjectileClipModels allows for that sharing. The pointer may still be null;
// BuildProjectileClipModel fills it when aiming first needs it.
void zkAI::LoadProjectileInfo(const projectileInfo_t& info) {
    projectileDef = info.def;
    projectileClipModel = info.clipModel;
    projectileRadius = info.radius;
    projectileSpeed = info.speed;
    projectileVelocity = info.velocity;
    projectileGravity = info.gravity;
}

// Every record's clip model and a current one that no record shares.
void zkAI::FreeProjectileClipModels() {
    bool currentShared = false;
    for (int i = 0; i < projectileInfos.Num(); i++) {
        currentShared = currentShared || projectileInfos[i].clipModel == projectileClipModel;
        delete projectileInfos[i].clipModel;
    }
    // If the records hold models A and B and B is current, the loop has already deleted B, and
    // deleting it again here would be a double free. The current model is deleted only when it
    // belongs to no record.
    if (!currentShared) {
        delete projectileClipModel;
    }
    projectileClipModel = nullptr;
    projectileInfos.Clear();
}

// Matches by the address of the def, not by name or contents. Returns the first match, or -1.
int zkAI::FindProjectileInfo(const zkDict* def) const {
    for (int i = 0; i < projectileInfos.Num(); i++) {
        if (projectileInfos[i].def == def) {
            return i;
        }
    }
    return -1;
}

// An index out of range leaves the current kind as it is. FireFan relies on this when it passes a
// default index of -1.
void zkAI::SetActiveProjectile(int index) {
    if (defaultProjectileIndex < 0 || index < 0 || index >= projectileInfos.Num()) {
        return;
    }
    LoadProjectileInfo(projectileInfos[index]);
}

// Builds the box the aim test sweeps, once per kind. It is a cube around the origin with half-side
// projectileRadius, so a radius of 4 gives (-4,-4,-4) to (4,4,4), whatever the projectile's real
// shape.
void zkAI::BuildProjectileClipModel() {
    if (projectileClipModel != nullptr) {
        return;
    }
    const float r = projectileRadius;
    projectileClipModel = new zkClipModel(zkTraceModel(zkBounds(zkVec3(-r, -r, -r), zkVec3(r, r, r))));
    if (defaultProjectileIndex < 0) {
        return;
    }
    // Storing the model in the record lets a later switch back to this kind reuse it, and makes
    // the record responsible for its deletion.
    const int index = FindProjectileInfo(projectileDef);
    if (index >= 0) {
        projectileInfos[index].clipModel = projectileClipModel;
    }
}

// ---- creating and launching ----

zkProjectile* zkAI::PendingProjectile() const {
    // A handle is stored instead of a pointer, so the entity is looked up again on each use. A
    // lookup that gives null or something other than a projectile counts as nothing pending.
    zkEntity* ent = gameLocal.EntityForHandle(pendingProjectile);
    return ent != nullptr && ent->IsType(zkProjectile::Type) ? static_cast<zkProjectile*>(ent) : nullptr;
}

// Reuses the pending projectile if there is one, and otherwise spawns one from projectileDef,
// which must not be null. Either way it is placed anew at origin and dir and remains pending until
// a launch or a discard clears the handle.
zkProjectile* zkAI::CreateProjectile(const zkVec3& origin, const zkVec3& dir) {
    if (PendingProjectile() == nullptr) {
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(*projectileDef, &ent, false);
        if (ent == nullptr) {
            // The lines after this use ent, so they depend on Error not returning.
            gameLocal.Error("Could not spawn entityDef '%s'", projectileDef->GetString("classname"));
        }
        if (!ent->IsType(zkProjectile::Type)) {
            const char* className = ent->GetClassname();
            delete ent;
            gameLocal.Error("'%s' is not an zkProjectile", className);
        }
        pendingProjectile = gameLocal.HandleOf(ent);
    }
    zkProjectile* projectile = PendingProjectile();
    projectile->CreateWithDirection(this, origin, dir);
    return projectile;
}

// Removal goes through an event instead of a direct delete, while the handle is cleared at once so
// that no launch can pick the projectile up in the meantime.
void zkAI::DiscardPendingProjectile() {
    zkProjectile* projectile = PendingProjectile();
    if (projectile != nullptr) {
        projectile->PostEventMS(&EV_ImmediateRemove, 0);
    }
    pendingProjectile = 0;
}

// Writes axis only when a joint is named. Without one the caller's axis is left untouched, which
// is why PrepareLaunch fills it with the view axis beforehand.
void zkAI::GetMuzzle(const char* jointName, zkVec3& origin, zkMat3& axis) {
    if (jointName != nullptr && jointName[0] != '\0') {
        const int joint = animator.GetJointHandle(jointName);
        if (joint == -1) {
            gameLocal.Error("Unknown joint '%s' on %s", jointName, GetEntityDefName());
        }
        GetJointWorldTransformAt(joint, gameLocal.time, origin, axis);
        return;
    }
    // Subtracting along the gravity normal raises the point. With gravity (0,0,-1) and bounds
    // reaching z = 72, the muzzle is 14 ahead of the origin and 36 above it.
    origin = physicsObj.GetOrigin() + ViewAxisInWorld()[0] * EMPTY_MUZZLE_FORWARD -
             physicsObj.GetGravityNormal() * (physicsObj.GetBounds().max.z * 0.5f);
}

bool zkAI::AimAtPoint(const zkVec3& firePos, const zkVec3& point, zkEntity* target, zkEntity* ignore, zkVec3& dir) {
    // The height limit for the arc grows with range: at a ratio of 0.5, a target 400 units away
    // allows 200.
    const float maxHeight = (firePos - point).Length() * projectile_height_to_distance_ratio;
    const int drawTime = ai_debugTrajectory.GetBool() ? TRAJECTORY_DEBUG_MS : 0;
    return SolveProjectileAim(firePos, point, projectileSpeed, projectileGravity, projectileClipModel,
                              CONTENTS_MASK_SHOT_MODELS, maxHeight, ignore, target, drawTime, dir);
}

// Finds the launch direction by trying up to two aim points through AimAtPoint, and returns
// whether one of them passed. With no target or no projectile kind it gives straight ahead and
// false. LaunchProjectileFan ignores the result and fires along dir in either case.
bool zkAI::ComputeAimDirection(const zkVec3& firePos, zkEntity* target, zkEntity* ignore, zkVec3& dir) {
    if (target == nullptr || projectileDef == nullptr) {
        dir = ViewAxisInWorld()[0];
        return false;
    }
    // Must come before AimAtPoint, which hands projectileClipModel to the trajectory test.
    BuildProjectileClipModel();
    zkVec3 first;
    zkVec3 second;
    const bool isActor = target->IsType(zkActor::Type);
    if (isActor) {
        auto* actor = static_cast<zkActor*>(target);
        // For the current enemy the aim is built around visibleEnemyPos, which can differ from
        // where the enemy stands now; other actors are aimed at by their actual origin.
        const zkVec3 around = target == GetEnemy() ? visibleEnemyPos : actor->GetPhysics()->GetOrigin();
        actor->GetAimTargets(around, first, second);
    } else {
        first = BoundsCentre(target->GetPhysics()->GetAbsBounds());
        second = first;
    }
    if (AimAtPoint(firePos, first, target, ignore, dir)) {
        return true;
    }
    // Only actors have a distinct second point. For anything else it equals the first, so another
    // try would repeat the same test.
    return isActor && AimAtPoint(firePos, second, target, ignore, dir);
}

// Picks a point within the AI's own bounds from which the projectile can be swept out to the
// muzzle.
zkVec3 zkAI::LaunchStart(const zkVec3& muzzle, const zkBounds& projectileBounds) const {
    const zkBounds& owner = physicsObj.GetAbsBounds();
    const zkVec3 ownerSize = owner.max - owner.min;
    const zkVec3 projectileSize = projectileBounds.max - projectileBounds.min;
    for (int i = 0; i < 3; i++) {
        // If the projectile is as large as the owner on one axis, the shrunk box below would be
        // empty or inside out, so the centre is used instead.
        if (ownerSize[i] <= projectileSize[i]) {
            return BoundsCentre(owner);
        }
    }
    // The places where the projectile's origin can be with its whole box still inside the owner.
    // An owner from -16 to 16 and a projectile from -4 to 4 leave -12 to 12.
    const zkBounds shrunk(owner.min + projectileBounds.max, owner.max + projectileBounds.min);
    const zkVec3 forward = ViewAxisInWorld()[0];
    float distance = 0.0f;
    if (shrunk.RayIntersection(muzzle, forward, distance)) {
        return muzzle + forward * distance;
    }
    return BoundsCentre(owner);
}

// Sweeps the projectile from inside the AI to the muzzle, ignoring the AI itself, and returns
// where it stops. If the muzzle pokes through a wall, the shot starts on the near side of the wall
// instead of beyond it.
zkVec3 zkAI::ClearLaunchPoint(const zkClipModel* clipModel, const zkVec3& muzzle, const zkMat3& axis) const {
    zkBounds projectileBounds(vec3Zero, vec3Zero);
    if (clipModel != nullptr) {
        projectileBounds.FromTransformedBounds(clipModel->GetBounds(), vec3Zero, axis);
    }
    const zkVec3 start = LaunchStart(muzzle, projectileBounds);
    traceResult_t trace;
    gameLocal.clip.Translation(trace, start, muzzle, clipModel, axis, CONTENTS_MASK_SHOT_MODELS, this);
    return trace.endpos;
}

// Tilts the forward row by a random amount in a random direction round it. The tilt is drawn
// evenly by angle, so shots crowd towards the middle. With a 10 degree spread, a draw of 0.5 gives
// a = sin(5°) = 0.087 and a draw near 1 gives 0.174. A spread of 0 returns the forward row itself.
zkVec3 zkAI::SpreadDirection(const zkMat3& axis, float spreadRad) {
    const float a = std::sin(spreadRad * gameLocal.RandomFraction());
    const float s = zkMath::TWO_PI * gameLocal.RandomFraction();
    zkVec3 dir = axis[0] + axis[2] * (a * std::sin(s)) - axis[1] * (a * std::cos(s));
    dir.Normalize();
    return dir;
}

// The spread kept in the aim's horizontal plane: no up component.
zkVec3 zkAI::SidewaysSpreadDirection(const zkMat3& axis, float spreadRad) {
    const float a = std::sin(spreadRad * gameLocal.RandomFraction());
    const float s = zkMath::TWO_PI * gameLocal.RandomFraction();
    // The cosine sets both side and share: s = 0 gives the full offset to one side, a quarter turn
    // gives none, and a half turn gives the full offset to the other side.
    zkVec3 dir = axis[0] - axis[1] * (a * std::cos(s));
    dir.Normalize();
    return dir;
}

// A def that is not among the records is ignored and the current kind stays selected. It fails
// only when there is no current kind at all.
bool zkAI::SelectLaunchProjectile(const zkDict* def) {
    if (def != nullptr) {
        const int index = FindProjectileInfo(def);
        if (index >= 0) {
            SetActiveProjectile(index);
        }
    }
    if (projectileDef == nullptr) {
        gameLocal.Warning("%s (%s) doesn't have a projectile specified", GetName(), GetEntityDefName());
        return false;
    }
    return true;
}

// Gets the projectile and the start point ready, and replaces muzzle with the point the projectile
// can actually reach. The projectile returned stays pending, and FireFan uses it for the first
// shot.
zkProjectile* zkAI::PrepareLaunch(const char* jointName, zkEntity* target, zkVec3& muzzle) {
    zkMat3 muzzleAxis = ViewAxisInWorld();
    GetMuzzle(jointName, muzzle, muzzleAxis);
    // The projectile has to exist before the shot because its own clip model is what
    // ClearLaunchPoint sweeps.
    if (PendingProjectile() == nullptr) {
        CreateProjectile(muzzle, muzzleAxis[0]);
    }
    zkProjectile* last = PendingProjectile();
    // This aim only orients the shape for the sweep. The firing direction is worked out later,
    // from the corrected muzzle.
    zkMat3 aim = ViewAxisInWorld();
    if (target != nullptr) {
        zkVec3 toTarget = BoundsCentre(target->GetPhysics()->GetAbsBounds()) - muzzle;
        toTarget.Normalize();
        aim = toTarget.ToMat3();
    }
    muzzle = ClearLaunchPoint(last->GetPhysics()->GetClipModel(), muzzle, LaunchAxis(aim));
    return last;
}

zkProjectile* zkAI::FireVolley(const zkVec3& muzzle, const zkMat3& axis, float spread, int count,
                               zkProjectile* last) {
    projectileFan_t fan;
    fan.spreadDegrees = spread;
    fan.count = count;
    return FireFan(muzzle, axis, fan, last, nullptr);
}

// Launches fan.count projectiles from one point, each with its own random spread around axis, and
// returns the last one. The flash and lastAttackTime are set once for the whole volley. With a
// count of 0 the last passed in is returned.
zkProjectile* zkAI::FireFan(const zkVec3& muzzle, const zkMat3& axis, const projectileFan_t& fan, zkProjectile* last,
                            zkList<zkProjectile*>* launched) {
    const float spreadRad = fan.spreadDegrees * zkMath::DEG2RAD;
    zkVec3 push = fan.pushVelocity;
    for (int i = 0; i < fan.count; i++) {
        const zkVec3 shotDir = fan.sidewaysSpread ? SidewaysSpreadDirection(axis, spreadRad)
                                                  : SpreadDirection(axis, spreadRad);
        // The side is drawn on the first shot only and push keeps its value, so the whole volley
        // drifts the same way.
        if (i == 0 && fan.randomSidePush > 0.0f) {
            const bool left = gameLocal.RandomFraction() < 0.5f;
            push = viewAxis[1] * (left ? -fan.randomSidePush : fan.randomSidePush);
        }
        // The first shot normally finds the projectile PrepareLaunch left pending; later shots
        // spawn their own.
        if (PendingProjectile() == nullptr) {
            CreateProjectile(muzzle, shotDir);
        }
        last = PendingProjectile();
        last->LaunchWithDirection(muzzle, shotDir, push, 0.0f, 1.0f, 1.0f);
        // Without this the next pass would find the projectile just launched and launch it again.
        pendingProjectile = 0;
        if (launched != nullptr) {
            launched->Append(last);
        }
    }
    CreateMuzzleFlash(muzzle, axis);
    lastAttackTime = gameLocal.time;
    pendingProjectile = 0;
    // A launch may have switched kinds through SelectLaunchProjectile. The default returns only
    // after the loop, because each spawn in it reads projectileDef.
    SetActiveProjectile(defaultProjectileIndex);
    return last;
}

zkProjectile* zkAI::LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone, const zkDict* def) {
    if (!SelectLaunchProjectile(def)) {
        return nullptr;
    }
    return LaunchProjectileFan(jointName, target, clampToCone, SpawnArgsFan());
}

// Accuracy is the largest aim error in degrees, so a higher value means worse aim: the default 7
// lets the aim wander up to 7 degrees either way. The cone is measured to each side, so 70 covers
// 140 degrees in all.
zkAI::projectileFan_t zkAI::SpawnArgsFan() const {
    projectileFan_t fan;
    fan.accuracy = spawnArgs.GetFloat("attack_accuracy", "7");
    fan.cone = spawnArgs.GetFloat("attack_cone", "70");
    fan.spreadDegrees = spawnArgs.GetFloat("projectile_spread", "0");
    fan.count = spawnArgs.GetInt("num_projectiles", "1");
    return fan;
}

// The steps run in a fixed order: clear muzzle, aim direction from it, aim error, cone limit, then
// the volley. A projectile kind must already be selected, since PrepareLaunch may spawn from
// projectileDef; LaunchProjectile checks this through SelectLaunchProjectile.
zkProjectile* zkAI::LaunchProjectileFan(const char* jointName, zkEntity* target, bool clampToCone,
                                        const projectileFan_t& fan, zkList<zkProjectile*>* launched) {
    zkVec3 muzzle;
    zkProjectile* last = PrepareLaunch(jointName, target, muzzle);
    zkVec3 dir;
    if (fan.aimAtPoint) {
        // A fixed aim point is fired at in a straight line, without the ballistic solution, so
        // gravity is not compensated.
        dir = fan.aimPoint - muzzle;
        dir.Normalize();
    } else {
        ComputeAimDirection(muzzle, target, this, dir);
    }
    zkAngles angles = dir.ToAngles();
    // Time in seconds, shifted by entity number so that AIs firing together do not share the same
    // error. As the error is a sine of time, it drifts smoothly between shots instead of jumping.
    const float t = (static_cast<float>(entityNumber) * AIM_ERROR_ENTITY_SCALE + static_cast<float>(gameLocal.time)) *
                    0.001f;
    if (fan.pitchWobble) {
        angles.pitch += std::sin(t * AIM_ERROR_PITCH_RATE) * fan.accuracy;
    }
    angles.yaw += std::sin(t * AIM_ERROR_YAW_RATE) * fan.accuracy;
    if (clampToCone) {
        // Wrapping the difference makes the test work across the ±180 seam: facing 170 and aiming
        // at -170 is 20 degrees apart, not 340. With a cone of 70, facing 0 and aiming at 90 is
        // cut to 70. The limit follows the aim error, so the error cannot carry the aim outside,
        // but spread is added afterwards and single shots may still leave the cone. Pitch is not
        // limited.
        const float d = NormalizeYaw180(angles.yaw - currentYaw);
        if (d > fan.cone) {
            angles.yaw = currentYaw + fan.cone;
        } else if (d < -fan.cone) {
            angles.yaw = currentYaw - fan.cone;
        }
    }
    return FireFan(muzzle, angles.ToMat3(), fan, last, launched);
}

// Records, for each animation, where its launch joint is at the moment of the launch_missile
// command.
void zkAI::ComputeLaunchOffsets() {
    const zkDeclModelDef* modelDef = animator.ModelDef();
    if (modelDef == nullptr) {
        return;
    }
    animator.SetOptionFlag(false);
    const int numAnims = animator.NumAnims();
    launchOffsets.Clear();
    // One entry per animation keeps the list index equal to the animation number. Entry 0 and
    // animations without the command keep a zero offset.
    for (int i = 0; i < numAnims; i++) {
        launchOffsets.Append(vec3Zero);
    }
    for (int i = 1; i < numAnims; i++) {
        const zkAnim* anim = animator.GetAnimPtr(i);
        const animFrameCommand_t* command = nullptr;
        const int frame = anim != nullptr ? anim->FindFrameForFrameCommand(FC_LAUNCHMISSILE, &command) : -1;
        if (frame < 0 || command == nullptr) {
            continue;
        }
        const zkStr jointName = FormatName(command->text != nullptr ? command->text->c_str() : "");
        const int joint = animator.GetJointHandle(jointName.c_str());
        if (joint == -1) {
            // The flag is switched back on here too, because Error does not come back to the line
            // at the end.
            animator.SetOptionFlag(true);
            gameLocal.Error("Invalid joint '%s' on 'launch_missile' frame command on frame %d of model '%s'",
                            jointName.c_str(), frame, modelDef->GetModelName());
        }
        zkMat3 axis;
        // Turns the frame into milliseconds with integer division: at 24 frames a second, frame 10
        // is 416. Multiplying first avoids losing the fraction of a second.
        GetJointTransformForAnim(joint, i, frame * 1000 / ANIM_FRAME_RATE, launchOffsets[i], axis);
    }
    animator.SetOptionFlag(true);
}

// ---- close attacks ----

bool zkAI::SoundBlow(const zkDict& def, bool lands) {
    // Hands lands back unchanged, so callers can play the right sound and branch on the outcome in
    // one condition. A def without the sound key stays silent.
    const char* soundName = def.GetString(lands ? "snd_hit" : "snd_miss", "");
    if (soundName[0] != '\0') {
        StartSoundShader(declManager->FindSoundShader(soundName), ATTACK_SOUND_CHANNEL, 0, false, nullptr);
    }
    return lands;
}

const zkDict& zkAI::MeleeDef(const char* meleeDefName) const {
    const zkDict* meleeDef = gameLocal.FindEntityDefDict(meleeDefName, false);
    if (meleeDef == nullptr) {
        gameLocal.Error("Unknown melee '%s'", meleeDefName);
    }
    return *meleeDef;
}

void zkAI::StrikeWith(const char* damageDefName, const zkDict& def, zkEntity* victim) {
    // The kick is given relative to the AI, with x forward, and turned into world space by the
    // view axis. The victim must not be null; both callers establish that through SoundBlow.
    const zkVec3 kick = DictVector(def, "kickDir", "0 0 0") * ViewAxisInWorld();
    victim->Damage(this, this, kick, damageDefName, 1.0f, -1);
}

// A miss still plays its sound but leaves lastAttackTime alone, so only a blow that lands counts
// as an attack there.
bool zkAI::AttackMelee(const char* meleeDefName) {
    const zkDict& meleeDef = MeleeDef(meleeDefName);
    zkEntity* target = GetEnemy();
    if (!SoundBlow(meleeDef, target != nullptr && TestMeleeAttack())) {
        return false;
    }
    StrikeWith(meleeDefName, meleeDef, target);
    lastAttackTime = gameLocal.time;
    return true;
}

// Unlike AttackMelee it makes no TestMeleeAttack check: a victim that takes damage is enough. If
// there is none, the miss sound plays and attack keeps its value.
void zkAI::DirectDamage(const char* damageDefName, zkEntity* victim) {
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (damageDef == nullptr) {
        gameLocal.Error("Unknown damage def '%s' on '%s'", damageDefName, GetName());
    }
    if (!SoundBlow(*damageDef, victim != nullptr && victim->entityFlags.takedamage)) {
        return;
    }
    StrikeWith(damageDefName, *damageDef, victim);
    attack = "";
}

// ---- the muzzle flash ----

void zkAI::SetupMuzzleFlashLight() {
    muzzleFlashTime = SecondsToMs(spawnArgs.GetFloat("flashTime", "0.25"));
    muzzleFlashLight = renderLightParms_t{};
    muzzleFlashLight.noShadows = true;
    muzzleFlashLight.pointShape = true;
    muzzleFlashLight.lightMaterial = declManager->FindMaterial(spawnArgs.GetString("mtr_flashShader", "muzzleflash"),
                                                              false);
    const zkVec3 colour = DictVector(spawnArgs, "flashColor", "0 0 0");
    muzzleFlashLight.materialParms[0] = colour.x;
    muzzleFlashLight.materialParms[1] = colour.y;
    muzzleFlashLight.materialParms[2] = colour.z;
    muzzleFlashLight.materialParms[3] = 1.0f;
    muzzleFlashLight.radiusExtents = DictVector(spawnArgs, "flashRadius", "10 10 10");
    // Stored negated, because CreateMuzzleFlash subtracts it. An offset of (8,0,0) puts the light
    // 8 ahead of the muzzle, while the shadow centre, 8 behind the light, falls back on the
    // muzzle.
    muzzleFlashLight.shadowCenter = -DictVector(spawnArgs, "flashOffset", "0 0 0");
    // -1 means that no light is in the render world.
    muzzleFlashHandle = -1;
}

void zkAI::CreateMuzzleFlash(const zkVec3& origin, const zkMat3& axis) {
    if (!g_muzzleFlash.GetBool()) {
        return;
    }
    // Negative game time in seconds, so a material that adds it to the current time starts from
    // zero at the shot: at 12500 ms it is -12.5.
    const float flashTime = -static_cast<float>(gameLocal.time) / 1000.0f;
    renderEntity.materialParms[4] = flashTime;
    renderEntity.materialParms[5] = gameLocal.RandomCentred();
    muzzleFlashLight.origin = origin - muzzleFlashLight.shadowCenter * axis;
    muzzleFlashLight.axis = axis;
    muzzleFlashLight.materialParms[4] = flashTime;
    // A shot fired while the last flash is still lit moves that light and extends its time, so the
    // AI never has more than one flash light.
    if (muzzleFlashHandle == -1) {
        muzzleFlashHandle = RenderWorldAddLightDef(gameRenderWorld, &muzzleFlashLight);
    } else {
        RenderWorldUpdateLightDef(gameRenderWorld, muzzleFlashHandle, &muzzleFlashLight);
    }
    muzzleFlashEnd = gameLocal.time + muzzleFlashTime;
    UpdateVisuals();
}

// Needs calling regularly, since nothing else here removes the light. With 250 ms set, a flash
// made at 1000 is freed on the first call at 1250 or later, and the reset handle makes the next
// shot add a new light.
void zkAI::UpdateMuzzleFlash() {
    if (muzzleFlashHandle != -1 && gameLocal.time >= muzzleFlashEnd) {
        RenderWorldFreeLightDef(gameRenderWorld, muzzleFlashHandle);
        muzzleFlashHandle = -1;
    }
}
