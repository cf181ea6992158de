/*
 * Supplies what one fire mode of a player's weapon needs: ammunition and clip, launch point and
 * aim, brass, and the view model's kick. Init reads the mode's settings from its fire info; after
 * that the weapon checks HasAmmo, calls Fire, and follows a successful shot with kick, flash and
 * recoil. The base controller does the firing, while the methods here provide positions, bounds
 * and entities. Weapon and owner are held as handles and looked up at each use, so the methods
 * cope with either being gone. Snapshots carry the handles and the clip, and saves carry the
 * settings too.
 */
#include "game/specific/weapons/WeaponFireController.h"

#include <algorithm>

#include "baselib/message/BitMsgDelta.h"
#include "game/props/Debris.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/weapons/Weapon.h"

ZK_CLASS_DECLARATION(wqFireController, wqWeaponFireController)
ZK_END_CLASS

namespace {
// Fire adds this to the current time to block switching for the fired weapon's slot in
// multiplayer: a shot at 5000 ms blocks it until 6000 ms.
constexpr int MULTIPLAYER_FIRE_HOLD_MS = 1000;
constexpr int BRASS_TIME_PARM = 7;

// Declarations give times in seconds and the code counts in milliseconds: "0.25" becomes 250, and
// a missing key becomes 0.
int SecondsKeyToMs(const zkDict& dict, const char* key) {
    return SecondsToMs(dict.GetFloat(key, "0"));
}

// The largest and smallest values a signed field of that many bits holds.
int FieldMax(int bits) { return (1 << (bits - 1)) - 1; }
// The negative side reaches one further than the positive: 7 bits hold -64 to 63.
int FieldMin(int bits) { return -(1 << (bits - 1)); }

void SaveJoints(zkSaveGame* savefile, const wqCycleList<weaponJointHandle_t>& joints) {
    // The count goes first because RestoreJoints needs it to know how many pairs follow. Each pair
    // is the view model's joint, then the world model's; both functions must keep that order.
    savefile->WriteInt(joints.Num());
    for (int i = 0; i < joints.Num(); i++) {
        savefile->WriteInt(joints[i].view);
        savefile->WriteInt(joints[i].world);
    }
}

// A count the save could not have written fails the restore rather than allocating without bound.
void RestoreJoints(zkRestoreGame* savefile, wqCycleList<weaponJointHandle_t>& joints) {
    // Emptied first, so that joints found by an earlier Init do not stay in front of the restored
    // ones.
    joints.Clear();
    int count = 0;
    savefile->ReadInt(count);
    constexpr int MAX_SAVED_JOINTS = 1024;
    if (count < 0 || count > MAX_SAVED_JOINTS) {
        savefile->Error("bad weapon joint count %d", count);
    }
    for (int i = 0; i < count; i++) {
        weaponJointHandle_t joint;
        savefile->ReadInt(joint.view);
        savefile->ReadInt(joint.world);
        joints.Append(joint);
    }
}
}  // namespace

// Inside a constructor this call runs the version in this class, which in turn clears the base, so
// both parts start from known values.
wqWeaponFireController::wqWeaponFireController() { Clear(); }

void wqWeaponFireController::Clear() {
    wqFireController::Clear();
    weapon = 0;
    owner = 0;
    brassDefName = "";
    brassDict = nullptr;
    ammoType = 0;
    clipSize = 0;
    ammoInClip = 0;
    lowAmmo = 0;
    muzzleKickTime = 0;
    muzzleKickMaxTime = 0;
    muzzleKickAngles = zkAngles(0.0f, 0.0f, 0.0f);
    muzzleKickOffset = vec3Zero;
    aimDist = zkVec2(0.0f, 0.0f);
    spare = -1;
    barrelJoints.Clear();
    ejectJoints.Clear();
}

wqWeapon* wqWeaponFireController::GetWeapon() const {
    // The handle is resolved at every call and a null result is normal, so callers must test for
    // it. The type is checked before the cast, because a handle alone does not say what kind of
    // entity it names.
    zkEntity* ent = gameLocal.EntityForHandle(weapon);
    return ent != nullptr && ent->IsType(wqWeapon::Type) ? static_cast<wqWeapon*>(ent) : nullptr;
}

wqPlayer* wqWeaponFireController::GetOwner() const {
    zkEntity* ent = gameLocal.EntityForHandle(owner);
    return ent != nullptr && ent->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(ent) : nullptr;
}

void wqWeaponFireController::Init(const zkDict* newFireInfo, wqWeapon* newWeapon, wqPlayer* newOwner) {
    wqFireController::Init(newFireInfo);
    // The handles must be set before FindJoints below, which reaches the weapon through GetWeapon
    // to resolve joint names; with the old handle it would look at the wrong model or at none.
    weapon = gameLocal.HandleOf(newWeapon);
    owner = gameLocal.HandleOf(newOwner);
    if (newOwner != nullptr) {
        // The light number is built from the owner's entity number, so the flashes of different
        // players do not share one light.
        muzzleFlash.lightNumber = newOwner->entityNumber + wqPlayer::LIGHT_NUMBER_OFFSET;
    }
    if (fireInfo == nullptr) {
        return;
    }
    muzzleKickTime = SecondsKeyToMs(*fireInfo, "muzzle_kick_time");
    muzzleKickMaxTime = SecondsKeyToMs(*fireInfo, "muzzle_kick_maxtime");
    zkVec3 kickAngles = vec3Zero;
    fireInfo->GetVector("muzzle_kick_angles", "0 0 0", kickAngles);
    muzzleKickAngles = zkAngles(kickAngles.x, kickAngles.y, kickAngles.z);
    fireInfo->GetVector("muzzle_kick_offset", "0 0 0", muzzleKickOffset);
    FindJoints();
    SetBrass(fireInfo->GetString("def_ejectBrass"));
    ReadAmmoType();
    clipSize = fireInfo->GetInt("clipSize", "0");
    lowAmmo = fireInfo->GetInt("lowAmmo", "0");
    // The clip starts empty whatever its size. Loading it is a separate step through AddToClip,
    // which also checks the owner's supply.
    ammoInClip = 0;
    fireInfo->GetVec2("aimDist", "20 50", aimDist);
    scriptFunction = fireInfo->GetString("script_function", "Fire");
}

void wqWeaponFireController::ReadAmmoType() {
    const zkDict* table = gameLocal.FindEntityDefDict("ammo_types", false);
    if (table == nullptr) {
        gameLocal.Error("Could not find entity definition for 'ammo_types'\n");
    }
    // An empty or missing ammoType falls back to "ammo_none", which must itself be in the table or
    // the next check reports an error. The table maps each name to the number that ammoType
    // stores.
    const char* typeName = fireInfo->GetString("ammoType");
    if (typeName[0] == '\0') {
        typeName = "ammo_none";
    }
    if (table->FindKey(typeName) == nullptr) {
        gameLocal.Error("Unknown ammo type '%s'", typeName);
    }
    const int value = table->GetInt(typeName);
    // The number selects one of the inventory's ammunition types, so anything outside 0 to
    // MAX_AMMO_TYPES - 1 is refused before it is stored. Restore makes the same check on a saved
    // value.
    if (value < 0 || value >= zkInventory::MAX_AMMO_TYPES) {
        gameLocal.Error("Ammo type '%s' value out of range.  Maximum ammo types is %d.\n", typeName,
                        zkInventory::MAX_AMMO_TYPES);
    }
    ammoType = value;
}

void wqWeaponFireController::AppendJoints(wqCycleList<weaponJointHandle_t>& list, const char* prefix) {
    wqWeapon* owningWeapon = GetWeapon();
    // Takes every key that begins with the prefix, so a mode with several barrels lists them as,
    // say, joint_barrel1 and joint_barrel2. An entry is added for each key even when there is no
    // weapon to resolve it, so the list's length follows the declaration.
    for (const zkDictPair* pair = fireInfo->MatchPrefix(prefix); pair != nullptr;
         pair = fireInfo->MatchPrefix(prefix, pair)) {
        weaponJointHandle_t handles;
        if (owningWeapon != nullptr) {
            owningWeapon->GetJointHandles(pair->GetValue(), handles);
        }
        list.Append(handles);
    }
}

void wqWeaponFireController::FindJoints() {
    // Both lists are rebuilt from nothing, so calling this again does not double the joints.
    barrelJoints.Clear();
    ejectJoints.Clear();
    if (fireInfo == nullptr) {
        return;
    }
    AppendJoints(barrelJoints, "joint_barrel");
    AppendJoints(ejectJoints, "joint_eject");
}

void wqWeaponFireController::SetBrass(const char* declName) {
    // The name is kept beside the dictionary because a save stores only the name; Restore passes
    // it back here to find the dictionary again. An unknown name gives a warning and leaves the
    // dictionary null, which turns EjectBrass off for this mode.
    brassDefName = declName != nullptr ? declName : "";
    brassDict = nullptr;
    if (brassDefName.Length() == 0) {
        return;
    }
    brassDict = gameLocal.FindEntityDefDict(brassDefName.c_str(), false);
    if (brassDict == nullptr) {
        gameLocal.Warning("Unknown brass '%s'", brassDefName.c_str());
    }
}

// ---- ammunition ----

bool wqWeaponFireController::UsesCrosshair() const {
    const wqWeapon* owningWeapon = GetWeapon();
    if (owningWeapon == nullptr || fireInfo == nullptr || fireInfo->GetInt("crosshair", "0") == 0) {
        return false;
    }
    // The crosshair stays hidden while the weapon is on its way up or down or put away, even if
    // the mode asks for one. A missing owner does not hide it; an owner in a cinematic does.
    const int status = owningWeapon->GetStatus();
    const wqPlayer* player = GetOwner();
    return status != wqWeapon::WP_RISING && status != wqWeapon::WP_LOWERING && status != wqWeapon::WP_HOLSTERED &&
           (player == nullptr || !player->inCinematic);
}

bool wqWeaponFireController::HasAmmo() {
    if (AmmoAvailable() == 0) {
        return false;
    }
    // A clip size of 0 means the mode draws straight from the owner's supply, so having any is
    // enough. Otherwise a round must be loaded: 30 in reserve with an empty clip still answers
    // false. An unlimited supply of -1 passes the test above because it is not 0.
    return clipSize == 0 || ammoInClip >= 1;
}

// The cost asked of the subclass: some weapons spend what is loaded or what is left. A script may spend a shot
// of an empty clip: the clip stays at 0, so that a reload still fills it.
void wqWeaponFireController::UseAmmo() {
    // The cost is read once, before anything is spent, since a subclass may derive it from the
    // ammunition left and would give another answer afterwards.
    const int required = GetAmmoRequired();
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        player->UseAmmo(ammoType, required);
    }
    // The clip counts shots, not rounds: a shot costing 3 asks the owner for 3 but lowers the clip
    // by 1. A free shot leaves the clip alone.
    if (clipSize != 0 && required != 0) {
        ammoInClip = std::max(0, ammoInClip - 1);
    }
}

int wqWeaponFireController::AmmoAvailable() {
    wqPlayer* player = GetOwner();
    // The owner's answer depends on the cost of one shot as well as on the type. Without an owner
    // the answer is 0, so the mode counts as empty.
    return player != nullptr ? player->HasAmmo(ammoType, GetAmmoRequired()) : 0;
}

// Unlimited ammunition (the owner answers -1) leaves the clip filled to its size.
void wqWeaponFireController::AddToClip(int amount) {
    // The limits apply in turn. With a size of 10, 4 loaded, 20 added and 7 available, the clip
    // goes to 24, then 10, then 7, so it does not claim more than the owner can supply.
    ammoInClip += amount;
    ammoInClip = std::min(ammoInClip, clipSize);
    if (const int available = AmmoAvailable(); available >= 0) {
        ammoInClip = std::min(ammoInClip, available);
    }
}

// ---- shots ----

bool wqWeaponFireController::Fire(const zkVec3& pushVelocity) {
    // The base does the launching. If it refuses, nothing is counted and no switch is blocked; a
    // shot without an owner still succeeds but skips the player's bookkeeping.
    if (!wqFireController::Fire(pushVelocity)) {
        return false;
    }
    wqPlayer* player = GetOwner();
    if (player == nullptr) {
        return true;
    }
    // A multiplayer client leaves the count of projectiles fired alone, so a shot it merely
    // predicts does not add to the statistics.
    if (!(gameLocal.isMultiplayer && gameLocal.isClient)) {
        player->AddProjectilesFired(numProjectiles);
    }
    if (gameLocal.isMultiplayer) {
        const wqWeapon* owningWeapon = GetWeapon();
        const int weaponNum =
            owningWeapon != nullptr ? player->GetWeaponNumForDef(owningWeapon->spawnArgs.GetString("classname")) : -1;
        // An unknown weapon gives -1 and slot 0 is left out as well, so the array is written only
        // at indexes from 1 up to its last slot.
        if (weaponNum >= 1 && weaponNum < zkInventory::MAX_WEAPONS) {
            player->inventory.weaponSwitchBlockTime[weaponNum] = gameLocal.time + MULTIPLAYER_FIRE_HOLD_MS;
        }
    }
    return true;
}

void wqWeaponFireController::ApplyRecoil() {
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        player->WeaponFired(fireInfo);
    }
}

bool wqWeaponFireController::GetJointLaunchPosition(zkVec3& origin, zkMat3& axis) {
    wqWeapon* owningWeapon = GetWeapon();
    if (barrelJoints.Num() == 0 || owningWeapon == nullptr) {
        return false;
    }
    // Uses Current where ComputeLaunchPoint uses Next: asking for the position does not move on to
    // another barrel, so it can be called at any time without upsetting the firing order.
    return owningWeapon->GetJointTransform(barrelJoints.Current(), origin, axis, true);
}

zkEntity* wqWeaponFireController::GetSourceEntity() { return GetOwner(); }

const zkBounds& wqWeaponFireController::GetLaunchBounds() {
    // The result is a reference, so the empty bounds given when there is no owner must outlive the
    // call; a static keeps them alive.
    static const zkBounds none(vec3Zero, vec3Zero);
    wqPlayer* player = GetOwner();
    return player != nullptr ? player->GetPhysics()->GetAbsBounds(-1) : none;
}

void wqWeaponFireController::ComputeLaunchPoint(zkVec3& origin, zkMat3& axis) {
    wqWeapon* owningWeapon = GetWeapon();
    // Next steps through the barrels, so successive launches take turns among them. If the mode
    // names no barrel, or the joint gives no transform, the shot starts at the muzzle position
    // with the weapon's own axis.
    if (barrelJoints.Num() > 0 && owningWeapon != nullptr &&
        owningWeapon->GetJointTransform(barrelJoints.Next(), origin, axis, false)) {
        return;
    }
    GetMuzzlePosition(origin);
    axis = owningWeapon != nullptr ? owningWeapon->GetPhysics()->GetAxis() : mat3Identity;
}

// Turns a shot from the barrel toward the point the player aims at, as the barrel sits to one side
// of the eye. Close targets keep the given axis and far ones take the full correction, with a
// smooth change between the two aimDist distances.
void wqWeaponFireController::AdjustLaunchAxis(zkMat3& out, const zkVec3& launchPoint, const zkMat3& axis) {
    wqWeapon* owningWeapon = GetWeapon();
    wqPlayer* player = GetOwner();
    if (owningWeapon == nullptr || player == nullptr) {
        out = axis;
        return;
    }
    const traceResult_t& eyeTrace = owningWeapon->GetEyeTrace();
    const zkVec3 eye = player->GetEyePosition();
    zkVec3 aimPoint;
    float distance;
    // When the weapon's eye trace hit something, a new trace is made from the eye along this
    // shot's own axis, which can differ from the view through spread. The owner is passed so that
    // the trace ignores the player's own body. When the eye trace hit nothing, its end point
    // serves as the aim point.
    if (eyeTrace.fraction < 1.0f) {
        traceResult_t aim;
        gameLocal.clip.Translation(aim, eye, eye + axis[0] * AIM_TRACE_LENGTH, nullptr, mat3Identity, AIM_TRACE_MASK,
                                   player);
        aimPoint = aim.endpos;
        distance = aim.fraction * AIM_TRACE_LENGTH;
        // A portal surface is not a target to converge on, so a distant point along the axis
        // replaces it.
        if (wqWeapon::EndsOnPortal(aim)) {
            aimPoint = eye + axis[0] * wqWeapon::EYE_TRACE_LENGTH;
            distance = AIM_TRACE_LENGTH;
        }
    } else {
        aimPoint = eyeTrace.endpos;
        distance = eyeTrace.fraction * wqWeapon::EYE_TRACE_LENGTH;
    }
    zkVec3 dir = aimPoint - launchPoint;
    // When the launch point lies exactly on the aim point there is no direction to normalise.
    if (dir.LengthSqr() > 0.0f) {
        dir.Normalize();
    }
    // With the default distances of 20 and 50, a target at 20 or nearer gives 0 and keeps the
    // axis, one at 35 gives 0.5, and one at 50 or beyond gives 1 and points fully at the aim
    // point.
    const float t = wqUtils::ClampedFraction(distance, aimDist.x, aimDist.y);
    zkVec3 bent;
    bent.Lerp(axis[0], dir, t);
    zkAngles angles = bent.ToAngles();
    // A direction alone holds no roll, so it is copied from the incoming axis; without this a
    // rolled weapon would launch its projectiles upright.
    angles.roll = axis.ToAngles().roll;
    out = angles.ToMat3();
}

zkEntity* wqWeaponFireController::GetLaunchEntity() { return GetWeapon(); }

zkEntity* wqWeaponFireController::GetMuzzleEntity() { return GetWeapon(); }

// ---- brass ----

bool wqWeaponFireController::GetEjectTransform(const weaponJointHandle_t& joint, zkVec3& origin, zkMat3& axis) {
    wqWeapon* owningWeapon = GetWeapon();
    if (owningWeapon == nullptr) {
        return false;
    }
    zkMat3 jointAxis;
    const bool found = owningWeapon->GetJointTransform(joint, origin, jointAxis, false);
    // Only the position comes from the joint. The orientation is the weapon's, so brass leaves in
    // a direction fixed to the weapon however the joint is turned. Origin is meaningful only when
    // the result is true.
    axis = owningWeapon->GetPhysics()->GetAxis();
    return found;
}

void wqWeaponFireController::EjectBrass() {
    // A client may run the same frame again while predicting, so brass is thrown only on a new
    // frame; otherwise one shot would scatter several cases. The empty-list test must come before
    // the call to Next below.
    if (!g_showBrass.GetBool() || brassDict == nullptr || (gameLocal.isClient && !gameLocal.isNewClientFrame) ||
        ejectJoints.Num() == 0) {
        return;
    }
    zkVec3 origin;
    zkMat3 axis;
    if (!GetEjectTransform(ejectJoints.Next(), origin, axis)) {
        return;
    }
    zkEntity* brass = wqProjectile::SpawnClientEntityFromDict(brassDict);
    // The declaration could spawn something other than debris, so the type is checked before the
    // cast.
    if (brass == nullptr || !brass->IsType(zkDebris::Type)) {
        return;
    }
    auto* debris = static_cast<zkDebris*>(brass);
    debris->Create(GetOwner(), origin, axis);
    debris->Launch();
    // Brass is this machine's own effect: set after launching, which may mark the debris for the network.
    debris->entityFlags.networkSync = false;
    debris->entityFlags.clientEvents = true;
    // Stores the moment of ejection in seconds, so the material can measure the age of the case
    // from it.
    debris->SetShaderParm(BRASS_TIME_PARM, static_cast<float>(gameLocal.time) / MS_PER_SECOND);
}

// ---- the view model's kick ----

void wqWeaponFireController::AddMuzzleKick() {
    wqWeapon* owningWeapon = GetWeapon();
    if (owningWeapon == nullptr) {
        return;
    }
    // The end time lives on the weapon, so shots from either fire mode extend the same kick. A
    // kick long past is first brought up to now, then lengthened, then capped. With a kick time of
    // 100 and a maximum of 150, a shot at 1000 ends the kick at 1100; another at 1020 would make
    // it 1200 but is held to 1170.
    int& kickEnd = owningWeapon->muzzleKickEnd;
    kickEnd = std::max(kickEnd, gameLocal.time);
    kickEnd += muzzleKickTime;
    kickEnd = std::min(kickEnd, gameLocal.time + muzzleKickMaxTime);
}

void wqWeaponFireController::ApplyMuzzleKick(zkVec3& origin, zkMat3& axis) const {
    const wqWeapon* owningWeapon = GetWeapon();
    if (owningWeapon == nullptr) {
        return;
    }
    const int remaining = owningWeapon->muzzleKickEnd - gameLocal.time;
    if (remaining < 1 || muzzleKickMaxTime < 1) {
        return;
    }
    // The kick fades as its end nears: with a maximum of 200 ms and 50 left, the share is 0.25.
    // The minimum keeps it at 1 or below when the other fire mode has set a longer kick. The cast
    // makes this a float division; in integers it would be 0 until the full value.
    const float share = static_cast<float>(std::min(muzzleKickMaxTime, remaining)) / muzzleKickMaxTime;
    // The offset is taken along the axes as they were before the kick, so this must come before
    // the axis is turned.
    origin -= (axis[0] * muzzleKickOffset.x + axis[1] * muzzleKickOffset.y + axis[2] * muzzleKickOffset.z) * share;
    const zkAngles kick(muzzleKickAngles.pitch * share, muzzleKickAngles.yaw * share, muzzleKickAngles.roll * share);
    axis = kick.ToMat3() * axis;
}

// ---- snapshots ----

// A clip beyond what the field holds is sent as the field's limit rather than wrapping to a wrong count.
void wqWeaponFireController::WriteToSnapshot(zkBitMsgDelta& msg) const {
    const wqWeapon* owningWeapon = GetWeapon();
    const int clipBits = owningWeapon != nullptr ? owningWeapon->GetClipBits() : -7;
    // A negative bit count means a signed field and its size is the width: -7 allows -64 to 63,
    // while 8 allows 0 to 255. A clip of 100 is therefore sent as 63 in the first case and
    // unchanged in the second.
    const int width = clipBits < 0 ? -clipBits : clipBits;
    const int sent = clipBits < 0 ? std::clamp(ammoInClip, FieldMin(width), FieldMax(width))
                                  : std::clamp(ammoInClip, 0, (1 << width) - 1);
    msg.WriteBits(weapon, HANDLE_BITS);
    msg.WriteBits(owner, HANDLE_BITS);
    msg.WriteBits(sent, clipBits);
}

void wqWeaponFireController::ReadFromSnapshot(zkBitMsgDelta& msg) {
    // The bits are read whether or not the handle is used, which keeps the fields after it in
    // place. A handle that names no entity on this machine yet is ignored, and the one already
    // held stays.
    const int sentWeapon = msg.ReadBits(HANDLE_BITS);
    if (sentWeapon != weapon && gameLocal.EntityForHandle(sentWeapon) != nullptr) {
        weapon = sentWeapon;
    }
    const int sentOwner = msg.ReadBits(HANDLE_BITS);
    if (sentOwner != owner && gameLocal.EntityForHandle(sentOwner) != nullptr) {
        owner = sentOwner;
    }
    const wqWeapon* owningWeapon = GetWeapon();
    // Read last because its width comes from the weapon, whose handle may just have changed.
    // Writer and reader must arrive at the same width, including the -7 used when there is no
    // weapon.
    ammoInClip = msg.ReadBits(owningWeapon != nullptr ? owningWeapon->GetClipBits() : -7);
}

// ---- save games ----

void wqWeaponFireController::Save(zkSaveGame* savefile) const {
    // Restore reads these values in exactly this order, so a field added here needs its partner at
    // the same place there.
    savefile->WriteInt(weapon);
    savefile->WriteInt(owner);
    savefile->WriteString(brassDefName.c_str());
    savefile->WriteInt(spare);
    savefile->WriteString(scriptFunction.c_str());
    savefile->WriteInt(ammoType);
    savefile->WriteInt(clipSize);
    savefile->WriteInt(ammoInClip);
    savefile->WriteInt(lowAmmo);
    savefile->WriteInt(muzzleKickTime);
    savefile->WriteInt(muzzleKickMaxTime);
    savefile->WriteAngles(muzzleKickAngles);
    savefile->WriteVec3(muzzleKickOffset);
    savefile->WriteVec2(aimDist);
    SaveJoints(savefile, barrelJoints);
    SaveJoints(savefile, ejectJoints);
}

void wqWeaponFireController::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(weapon);
    savefile->ReadInt(owner);
    // The name is read into a local because its dictionary is not in the save; SetBrass at the end
    // sets both together.
    zkStr brassName;
    savefile->ReadString(brassName);
    savefile->ReadInt(spare);
    savefile->ReadString(scriptFunction);
    savefile->ReadInt(ammoType);
    if (ammoType < 0 || ammoType >= zkInventory::MAX_AMMO_TYPES) {
        savefile->Error("bad ammo type %d", ammoType);
    }
    savefile->ReadInt(clipSize);
    savefile->ReadInt(ammoInClip);
    savefile->ReadInt(lowAmmo);
    savefile->ReadInt(muzzleKickTime);
    savefile->ReadInt(muzzleKickMaxTime);
    savefile->ReadAngles(muzzleKickAngles);
    savefile->ReadVec3(muzzleKickOffset);
    savefile->ReadVec2(aimDist);
    RestoreJoints(savefile, barrelJoints);
    RestoreJoints(savefile, ejectJoints);
    SetBrass(brassName.c_str());
}
