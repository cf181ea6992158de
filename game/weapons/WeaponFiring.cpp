// What the weapon does when its script fires: projectile launches with
// spread, projectiles made in advance, brass, melee strikes and the clip
// and ammunition bookkeeping.

#include <algorithm>
#include <cmath>

#include "framework/DeclManager.h"
#include "game/actors/AFEntity.h"
#include "game/actors/Actor.h"
#include "game/props/Debris.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/entity/MatterTypes.h"
#include "game/projectiles/Projectile.h"
#include "game/weapons/Weapon.h"
#include "game/world/WorldSpawn.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "renderer/material/ContentsFlags.h"
#include "renderer/material/Material.h"

namespace {

constexpr int SHOT_TRACE_MASK = CONTENTS_MASK_SHOT_MODELS;
constexpr float MUZZLE_AHEAD = 2.0f;
constexpr float BRASS_SPEED = 40.0f;
constexpr float BRASS_SPIN = 10.0f;
constexpr int SOUND_CHANNEL_MELEE = SOUND_CHANNEL_BODY2;
constexpr int STRIKE_MARK_INTERVAL_MS = 200;
constexpr float STRIKE_DECAL_DEPTH = 8.0f;
constexpr float STRIKE_DECAL_SIZE = 6.0f;
constexpr int DEBUG_LIFETIME_MS = 100;

// A shot's direction about the view: a cone of the given sine around forward, turned by s.
zkVec3 ShotDirection(const zkMat3& viewAxis, float a, float s) {
    // The two offsets trace a circle of radius a, so s turns the shot without changing its tilt:
    // with a at 0.1 the direction leans about 5.7 degrees off forward for any s. The sum is longer
    // than one unit whenever a is not zero, hence the normalising.
    zkVec3 dir = viewAxis[0] + viewAxis[2] * (a * std::sin(s)) - viewAxis[1] * (a * std::cos(s));
    dir.Normalize();
    return dir;
}

bool KeyTrue(const zkDict& dict, const char* key) {
    // A key the dictionary lacks reads as its default "0", so absent and switched off are the same
    // to the callers.
    bool value = false;
    dict.GetBool(key, "0", value);
    return value;
}

traceResult_t PointTrace(const zkVec3& start, const zkVec3& end, const zkEntity* ignore) {
    traceResult_t trace;
    // With no clip model the trace is that of a point, and ignore keeps it from stopping on the
    // entity it starts inside.
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, SHOT_TRACE_MASK, ignore);
    return trace;
}

}  // namespace

// ---- ammunition ----

bool zkWeapon::TakeLaunchAmmo(float& damagePower) {
    // Only a count of exactly 0 refuses here, so the unlimited -1 passes. A weapon with clipSize 0
    // has no clip to run dry and depends on the inventory alone.
    if (GetOwner()->inventory.HasAmmo(ammoType, ammoRequired) == 0 || (clipSize != 0 && ammoClip <= 0)) {
        return false;
    }
    if (powerAmmo) {
        // Power ammunition turns charge into rounds: a damagePower of 3.5 truncates to 3 and
        // becomes 4, but a clip holding 2 cuts it to 2. The caller's value changes with it, so the
        // projectiles are launched with the power that was paid for.
        damagePower = static_cast<float>(std::min(ammoClip, static_cast<int>(damagePower) + 1));
    }
    // Read after damagePower has been settled above; computed earlier, it would charge for rounds
    // the clip does not hold.
    const int used = powerAmmo ? static_cast<int>(damagePower) : ammoRequired;
    GetOwner()->inventory.UseAmmo(ammoType, used);
    if (clipSize != 0 && ammoRequired != 0) {
        // The charge is per launch, not per projectile: a launch of many shots still takes one
        // round from the clip, unless the weapon uses power ammunition.
        ammoClip -= powerAmmo ? static_cast<int>(damagePower) : 1;
    }
    return true;
}

void zkWeapon::Event_UseAmmo(int amount) {
    if (gameLocal.isClient || !HasOwnerFor("useAmmo")) {
        return;
    }
    // For power ammunition the amount is already in rounds; otherwise it counts uses. With
    // ammoRequired at 2, an amount of 3 takes 6 from the inventory and up to 6 from the clip.
    const int used = powerAmmo ? amount : amount * ammoRequired;
    GetOwner()->inventory.UseAmmo(ammoType, used);
    if (clipSize != 0 && ammoRequired != 0) {
        ammoClip = std::max(0, ammoClip - used);
    }
}

// An inventory without a limit on the type (-1) leaves the clip filled to its size.
void zkWeapon::Event_AddToClip(int amount) {
    if (gameLocal.isClient || !HasOwnerFor("addToClip")) {
        return;
    }
    ammoClip = std::min(ammoClip + amount, clipSize);
    // The clip is a part of what the inventory holds, not an addition to it, so it may not exceed
    // the available count. A clip of 4 given 10 with a size of 12 goes to 14, then 12, and with 9
    // available ends at 9.
    const int available = GetOwner()->inventory.HasAmmo(ammoType, ammoRequired);
    if (available >= 0) {
        ammoClip = std::min(ammoClip, available);
    }
}

void zkWeapon::Event_AmmoInClip() { zkThread::ReturnFloat(static_cast<float>(ammoClip)); }

void zkWeapon::Event_AmmoAvailable() {
    const bool known = HasOwnerFor("ammoAvailable");
    zkThread::ReturnFloat(known ? static_cast<float>(GetOwner()->inventory.HasAmmo(ammoType, ammoRequired)) : 0.0f);
}

void zkWeapon::Event_TotalAmmoCount() {
    const bool known = HasOwnerFor("totalAmmoCount");
    // Asks with a requirement of 1 where ammoAvailable passes ammoRequired, so the weapon's cost
    // per shot plays no part in this count.
    zkThread::ReturnFloat(known ? static_cast<float>(GetOwner()->inventory.HasAmmo(ammoType, 1)) : 0.0f);
}

void zkWeapon::Event_ClipSize() { zkThread::ReturnFloat(static_cast<float>(clipSize)); }

// ---- launches ----

const char* zkWeapon::WeaponDefString(const char* key) const {
    const zkDict* dict = WeaponDefDict();
    return dict != nullptr ? dict->GetString(key) : "";
}

const zkDict* zkWeapon::FireDict() const {
    const zkDict* dict = WeaponDefDict();
    return dict != nullptr ? dict : &spawnArgs;
}

void zkWeapon::Event_LaunchProjectiles(int count, float spread, float fuseOffset, float launchPower,
                                       float damagePower) {
    // The refusals come before the ammunition is taken, so a hidden weapon or one without a
    // projectile costs the player nothing. The owner check must also precede TakeLaunchAmmo, which
    // uses the owner without testing it.
    if (IsHidden()) {
        return;
    }
    if (projectileDict.GetNumPairs() == 0) {
        gameLocal.Warning("No projectile defined on '%s'", WeaponDefString("classname"));
        return;
    }
    if (!HasOwnerFor("launchProjectiles")) {
        return;
    }
    // A client takes no ammunition and goes on with damagePower unchanged; its inventory and clip
    // are not touched here.
    if (!gameLocal.isClient && !TakeLaunchAmmo(damagePower)) {
        return;
    }
    if (!silentFire) {
        gameLocal.AlertAI(GetOwner());
    }
    renderEntity.materialParms[MATERIALPARM_RANDOM] = gameLocal.RandomCentred();
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = -static_cast<float>(gameLocal.RealClientTime()) / 1000.0f;
    // The world model gets the same random value and time offset as the view model, so materials
    // that read them run alike on both.
    if (zkEntity* model = GetWorldModel(); model != nullptr) {
        float* modelParms = model->GetRenderEntity()->materialParms;
        modelParms[MATERIALPARM_RANDOM] = renderEntity.materialParms[MATERIALPARM_RANDOM];
        modelParms[MATERIALPARM_TIMEOFFSET] = renderEntity.materialParms[MATERIALPARM_TIMEOFFSET];
    }
    // The barrel joint changes only where the shots start from; LaunchFromServer still aims them
    // along the player's view.
    if (barrelJointView != -1 && KeyTrue(projectileDict, "launchFromBarrel")) {
        GetGlobalJointTransform(true, barrelJointView, muzzleOrigin, muzzleAxis);
    } else {
        muzzleOrigin = playerViewOrigin;
        muzzleAxis = playerViewAxis;
    }
    // Quick shots add up their kick until the cap. With a kick time of 100 and a maximum of 250,
    // shots at 1000, 1050, 1100 and 1120 move the end to 1100, 1200, 1300 and then 1370 instead of
    // 1400.
    kickEndTime = std::max(kickEndTime, gameLocal.RealClientTime()) + muzzleKickTime;
    kickEndTime = std::min(kickEndTime, gameLocal.RealClientTime() + muzzleKickMaxTime);

    if (gameLocal.isClient) {
        PredictInstantHits(count);
    } else {
        LaunchFromServer(count, spread, fuseOffset, launchPower, damagePower);
    }
    if (!lightOn) {
        MuzzleFlashLight();
    }
    GetOwner()->WeaponFired(FireDict());
    launchTime = gameLocal.RealClientTime();
}

// The projectile's client-side collision of a predicted instant hit does
// nothing, so what a prediction leaves is the generator's two draws per shot.
void zkWeapon::PredictInstantHits(int count) {
    if (!KeyTrue(projectileDict, "net_instanthit")) {
        return;
    }
    for (int shot = 0; shot < count; shot++) {
        gameLocal.RandomFraction();
        gameLocal.RandomFraction();
    }
}

void zkWeapon::LaunchFromServer(int count, float spread, float fuseOffset, float launchPower, float damagePower) {
    GetOwner()->AddProjectilesFired(count);
    const float spreadRadians = spread * zkMath::DEG2RAD;
    zkVec3 launchPoint;
    for (int shot = 0; shot < count; shot++) {
        // The first draw sets the tilt, the second the turn around forward. With a spread of 10
        // degrees (0.1745 radians) and a draw of 0.5, sin(0.5) is 0.479, the angle 0.0837 and a
        // about 0.0836, a tilt of some 4.8 degrees. PredictInstantHits must draw as often per shot
        // as this loop does.
        const float a = std::sin(spreadRadians * std::sin(gameLocal.RandomFraction()));
        const float s = zkMath::TWO_PI * gameLocal.RandomFraction();
        const zkVec3 dir = ShotDirection(playerViewAxis, a, s);
        auto* projectile = static_cast<zkProjectile*>(NextProjectile());
        // Clients predict these hits themselves, so the projectile is kept out of the network
        // snapshots.
        if (KeyTrue(projectileDict, "net_instanthit")) {
            projectile->entityFlags.networkSync = false;
        }
        projectile->CreateWithDirection(GetOwner(), muzzleOrigin, dir);
        // The launch point is found once, with the first projectile's bounds, and shared by the
        // whole volley; the shots differ only in direction.
        if (shot == 0) {
            launchPoint = SafeLaunchPoint(projectile);
        }
        projectile->LaunchWithDirection(launchPoint, dir, pushVelocity, fuseOffset, launchPower, damagePower);
    }
    // One casing per launch, whatever the count. It is ejected by a delayed event, so
    // Event_EjectBrass has to check the owner again when it runs.
    PostEventMS(&EV_Weapon_EjectBrass, brassDelay);
}

zkEntity* zkWeapon::NextProjectile() {
    zkEntity* projectile = PendingProjectile();
    // Clearing the handle lets the projectile made in advance serve one shot only; the later shots
    // of the same launch spawn their own.
    projectileEnt = 0;
    if (projectile != nullptr) {
        // Undoes the hiding and binding of Event_CreateProjectile; still bound, the projectile
        // would stay attached to the owner.
        projectile->Show();
        projectile->Unbind();
    } else {
        gameLocal.SpawnEntityDef(projectileDict, &projectile, false);
    }
    // LaunchFromServer casts the result to a projectile without a test of its own and relies on
    // this check.
    if (projectile == nullptr || !projectile->IsType(zkProjectile::Type)) {
        gameLocal.Error("'%s' is not an zkProjectile", WeaponDefString("def_projectile"));
    }
    return projectile;
}

// The first shot starts where the projectile fits between the owner's box
// and the muzzle, so that it never starts inside a wall or the owner.
zkVec3 zkWeapon::SafeLaunchPoint(zkEntity* projectile) const {
    const zkBounds& ownerBounds = GetOwner()->GetPhysics()->GetAbsBounds();
    zkBounds projectileBounds;
    projectileBounds.FromTransformedBounds(projectile->GetPhysics()->GetBounds(), vec3Zero,
                                           projectile->GetPhysics()->GetAxis());
    const zkVec3& forward = playerViewAxis[0];
    const zkVec3 muzzle = muzzleOrigin + forward * MUZZLE_AHEAD;
    // The owner's box shrunk by the projectile's extents: an owner from -16 to 16 and a projectile
    // from -2 to 2 leave -14 to 14. A projectile placed within it lies wholly inside the owner's
    // box.
    const zkBounds inner(ownerBounds.min + projectileBounds.max, ownerBounds.max + projectileBounds.min);
    float scale = 0.0f;
    // When the line through the muzzle misses the shrunken box, the sweep starts from the middle
    // of the owner's box.
    const zkVec3 start = inner.RayIntersection(muzzle, forward, scale) ? muzzle + forward * scale
                                                                       : (ownerBounds.min + ownerBounds.max) * 0.5f;
    traceResult_t trace;
    // The sweep ignores the owner, since it starts inside him. In the open it ends at the muzzle
    // point; with a wall between, it ends where the projectile was stopped.
    gameLocal.clip.Translation(trace, start, muzzle, projectile->GetPhysics()->GetClipModel(),
                               projectile->GetPhysics()->GetClipModel() != nullptr
                                   ? projectile->GetPhysics()->GetClipModel()->GetAxis()
                                   : mat3Identity,
                               SHOT_TRACE_MASK, GetOwner());
    return trace.endpos;
}

void zkWeapon::Event_CreateProjectile() {
    if (gameLocal.isClient || !HasOwnerFor("createProjectile")) {
        zkThread::ReturnEntity(nullptr);
        return;
    }
    projectileEnt = 0;
    zkEntity* projectile = nullptr;
    gameLocal.SpawnEntityDef(projectileDict, &projectile, false);
    if (projectile != nullptr) {
        projectile->SetOrigin(GetPhysics()->GetOrigin());
        // Bound to the owner and hidden, the projectile travels with him until NextProjectile
        // takes it for the first shot of a launch.
        projectile->Bind(GetOwner(), false);
        projectile->Hide();
        projectileEnt = gameLocal.HandleOf(projectile);
    }
    // Looked up through the handle, so a failed spawn returns no entity to the script.
    zkThread::ReturnEntity(PendingProjectile());
}

void zkWeapon::Event_EjectBrass() {
    if (!g_showBrass.GetBool() || GetOwner() == nullptr || !GetOwner()->GetShowWeaponViewModel() ||
        ejectJointView == -1 || brassDict.GetNumPairs() == 0 || gameLocal.isClient) {
        return;
    }
    zkVec3 origin;
    zkMat3 axis;
    if (!GetGlobalJointTransform(true, ejectJointView, origin, axis)) {
        return;
    }
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(brassDict, &ent, false);
    if (ent == nullptr || !ent->IsType(zkDebris::Type)) {
        gameLocal.Error("'%s' is not an zkDebris",
                        weaponDef != nullptr ? WeaponDefString("def_ejectBrass") : "def_ejectBrass");
    }
    auto* debris = static_cast<zkDebris*>(ent);
    debris->Create(GetOwner(), origin, axis);
    debris->Launch();
    // Set after Launch, so that these velocities replace any it gave. The three unit axes add up
    // to a length of about 1.73, which makes the speed about 69, not 40.
    debris->GetPhysics()->SetLinearVelocity((playerViewAxis[0] + playerViewAxis[1] + playerViewAxis[2]) * BRASS_SPEED);
    // The draws go into named values because C++ leaves the order in which arguments are evaluated
    // open; written inside the constructor call, x, y and z could take them in a different order.
    const float z = gameLocal.RandomCentred();
    const float y = gameLocal.RandomCentred();
    const float x = gameLocal.RandomCentred();
    debris->GetPhysics()->SetAngularVelocity(zkVec3(x, y, z) * BRASS_SPIN);
}

// ---- melee ----

void zkWeapon::Event_Melee() {
    if (meleeDef == nullptr) {
        gameLocal.Error("No meleeDef on '%s'", WeaponDefString("classname"));
    }
    if (!HasOwnerFor("melee")) {
        zkThread::ReturnInt(0);
        return;
    }
    // A client traces nothing and reports no hit; it only plays the owner's fire feedback.
    if (gameLocal.isClient) {
        zkThread::ReturnInt(0);
        GetOwner()->WeaponFired(FireDict());
        return;
    }
    const zkDict& melee = *MeleeDefDict();
    const zkVec3 end = playerViewOrigin + playerViewAxis[0] * meleeDistance;
    const traceResult_t trace = PointTrace(playerViewOrigin, end, GetOwner());
    zkEntity* ent = trace.fraction < 1.0f ? gameLocal.GetTraceEntity(trace) : nullptr;
    if (g_debugWeapon.GetBool()) {
        RenderWorldDebugLine(gameRenderWorld, zkVec4(1, 1, 0, 1), playerViewOrigin, end, DEBUG_LIFETIME_MS, false);
        if (ent != nullptr) {
            RenderWorldDebugBounds(gameRenderWorld, zkVec4(1, 0, 0, 1), ent->GetPhysics()->GetAbsBounds(),
                                   DEBUG_LIFETIME_MS);
        }
    }
    // The miss sound stands unless StrikeSound replaces it, so a hit by a weapon without
    // "impact_damage_effect" keeps it as well.
    const char* hitSound = melee.GetString("snd_miss");
    int damaged = 0;
    if (ent != nullptr) {
        // The surface normal points back out of what was struck, so the minus sign makes a
        // positive "push" drive it away from the striker.
        const zkVec3 impulse = trace.c.normal * -melee.GetFloat("push");
        const bool noWeapons =
            gameLocal.worldEntity != nullptr && KeyTrue(gameLocal.worldEntity->spawnArgs, "no_Weapons");
        // In a world marked "no_Weapons" a strike on an actor or an attachment ends here, with no
        // impulse, damage, sound or fire feedback. Other entities are struck as usual.
        if (noWeapons && (ent->IsType(zkActor::Type) || ent->IsType(zkAFAttachment::Type))) {
            zkThread::ReturnInt(0);
            return;
        }
        ent->ApplyImpulse(this, trace.c.contactId, trace.c.point, impulse);
        StealFrom(ent);
        if (ent->entityFlags.takedamage) {
            zkVec3 kickDir = vec3Zero;
            melee.GetVector("kickDir", "0 0 0", kickDir);
            // Turns the definition's kick direction from the muzzle's own axes into world space.
            kickDir = kickDir * muzzleAxis;
            ent->Damage(GetOwner(), GetOwner(), kickDir, meleeDefName.c_str(), 1.0f, trace.c.contactId);
            damaged = 1;
        }
        if (WeaponDefDict() != nullptr && KeyTrue(*WeaponDefDict(), "impact_damage_effect")) {
            hitSound = StrikeSound(ent, trace, impulse);
        }
    }
    if (hitSound[0] != '\0') {
        StartSoundShader(declManager->FindSoundShader(hitSound), SOUND_CHANNEL_MELEE, 0, true, nullptr);
    }
    zkThread::ReturnInt(damaged);
    GetOwner()->WeaponFired(FireDict());
}

void zkWeapon::StealFrom(zkEntity* ent) {
    if (!gameLocal.isMultiplayer || !ent->IsType(zkPlayer::Type) || WeaponDefDict() == nullptr ||
        !KeyTrue(*WeaponDefDict(), "stealing")) {
        return;
    }
    auto* victim = static_cast<zkPlayer*>(ent);
    const bool teamMates = gameLocal.gameType == zkMultiplayerGame::GAME_TDM &&
                           !KeyTrue(gameLocal.serverInfo, "si_teamDamage") &&
                           victim->GetTeam() == GetOwner()->GetTeam();
    if (!teamMates) {
        GetOwner()->StealWeapon(victim);
    }
}

const char* zkWeapon::StrikeSound(zkEntity* ent, const traceResult_t& trace, const zkVec3& impulse) {
    const zkDict& melee = *MeleeDefDict();
    const char* hitSound;
    if (KeyTrue(ent->spawnArgs, "bleed")) {
        hitSound = melee.GetString("snd_hit");
        ent->AddDamageEffect(trace, impulse, melee.GetString("classname"), true);
    } else {
        int type = trace.c.material != nullptr ? MaterialSurfaceFlags(trace.c.material) & SURF_TYPE_MASK
                                               : MATTER_NONE;
        // A surface without a type sounds like metal, and so does a type for which the melee
        // definition names no sound.
        if (type == MATTER_NONE) {
            type = MATTER_METAL;
        }
        hitSound = melee.GetString(FormatTemp("snd_%s", matterTypeNames[type]));
        if (hitSound[0] == '\0') {
            hitSound = melee.GetString("snd_metal");
        }
    }
    // Marks and sounds are limited to one per interval. After a strike at 1000, those up to and
    // including 1200 leave no decal and return an empty name, which Event_Melee plays as silence;
    // they do not extend the wait. The damage effect on a bleeding entity is not limited.
    if (gameLocal.time > nextStrikeTime) {
        const char* decal = WeaponDefString("mtr_strike");
        if (decal[0] != '\0') {
            gameLocal.ProjectDecal(trace.c.point, -trace.c.normal, STRIKE_DECAL_DEPTH, true, STRIKE_DECAL_SIZE, decal,
                                   0.0f);
        }
        nextStrikeTime = gameLocal.time + STRIKE_MARK_INTERVAL_MS;
    } else {
        hitSound = "";
    }
    // The strike record is renewed even when the decal and sound were held back.
    strikeTime = gameLocal.time;
    strikePos = trace.c.point;
    strikeAxis = zkMat3(-trace.endAxis[0], -trace.endAxis[1], -trace.endAxis[2]);
    return hitSound;
}
