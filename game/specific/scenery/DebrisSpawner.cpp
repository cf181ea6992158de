/*
 * Throws a burst of debris pieces, with effects and decals, at spawn or when activated. Spawn
 * reads the keys and prepares the volume, then Activate runs SpawnDebris, which walks the numbered
 * debris keys and sends each piece through SpawnPiece for placing, spawning and launching. The
 * entity that triggered the burst can be kept as a source, whose joints, bounds and yaw then shape
 * the placement. One argument dictionary is shared by a whole burst and partly rewritten for each
 * piece.
 */
#include "game/specific/scenery/DebrisSpawner.h"

#include <algorithm>
#include <cstdint>

#include "baselib/math/Math.h"
#include "game/actors/AFEntity.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/gamesys/Utils.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/Physics_AF.h"
#include "game/specific/entity/FxInfo.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_Activate;

ZK_CLASS_DECLARATION(zkEntity, wqDebrisSpawner)
    ZK_EVENT(EV_Activate, wqDebrisSpawner::Activate)
ZK_END_CLASS

namespace {
constexpr const char* ENTRY_PREFIX = "def_debris";
// Must equal the length of ENTRY_PREFIX, since GetNextDebrisEntry skips this many characters to
// reach the number.
constexpr int ENTRY_PREFIX_LENGTH = 10;

// "debris" + part + N, e.g. debris_num1.
zkStr EntryKey(const char* part, const char* suffix) { return zkStr(FormatTemp("%s%s%s", "debris", part, suffix)); }

// min + draw mod (max - min), worked out wide enough that no key's values overflow it.
int DrawCount(int min, int max) {
    // The maximum itself is never drawn: with 2 and 5, a draw of 7 gives 2 + 7 % 3 = 3, and 4 is
    // the highest result. The two must differ, or the remainder would divide by zero; the caller
    // checks that.
    const int64_t count = min + gameLocal.RandomInt() % (static_cast<int64_t>(max) - min);
    return ClampToInt(count);
}

// Two opposite corners are enough to cover an axis-aligned box.
void AddBounds(zkBounds& into, const zkBounds& other) {
    into.AddPoint(other.min);
    into.AddPoint(other.max);
}
}  // namespace

void wqDebrisSpawner::Spawn() {
    activated = false;
    activatedDirectly = false;
    sourceEntity = 0;
    ReadKeys();
    GetPhysics()->SetContents(0);
    Hide();
    // The clip model serves only to give the fill volume, so its bounds are copied and it is then
    // disabled.
    if (zkClipModel* model = GetPhysics()->GetClipModel(0)) {
        bounds = model->GetBounds();
        model->Disable();
    }
    // Scaled once, here. Save writes the scaled value and Restore reads it back without touching
    // the key, so a loaded spawner must not scale it again.
    power *= POWER_SCALE;
    // Comes last because an immediate burst already uses the bounds and the scaled power. A
    // spawner that needs a source entity waits for an activation even without the "trigger" key.
    if (!spawnUsingEntity && spawnArgs.GetInt("trigger", "0") == 0) {
        Activate(nullptr);
    }
}

void wqDebrisSpawner::ReadKeys() {
    spawnArgs.GetVector("origin", "0 0 0", origin);
    spawnArgs.GetVector("orientation", "1 0 0", orientation);
    spawnArgs.GetVector("velocity", "0 0 0", velocity);
    spawnArgs.GetVector("power", "50 50 50", power);
    duration = spawnArgs.GetFloat("duration", "0");
    multiTrigger = (spawnArgs.GetInt("multi_trigger", "0") != 0);
    spawnUsingEntity = (spawnArgs.GetInt("spawnUsingEntity", "0") != 0);
    fillBounds = (spawnArgs.GetInt("fillBounds", "1") != 0);
    testBounds = (spawnArgs.GetInt("testBounds", "1") != 0);
    nonSolid = (spawnArgs.GetInt("nonsolid", "0") != 0);
    useAFBounds = (spawnArgs.GetInt("useAFBounds", "0") != 0);
}

void wqDebrisSpawner::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(origin);
    savefile->WriteVec3(orientation);
    savefile->WriteVec3(velocity);
    savefile->WriteVec3(power);
    savefile->WriteBool(activated);
    savefile->WriteBool(multiTrigger);
    savefile->WriteBool(activatedDirectly);
    savefile->WriteBounds(bounds);
    savefile->WriteFloat(duration);
    savefile->WriteBool(fillBounds);
    savefile->WriteBool(testBounds);
    // The source is written as an object and turned back into a handle by Restore. The three
    // settings missing from this list are read again from the spawn keys there, and the order of
    // the rest must match Restore's.
    savefile->WriteObject(GetSourceEntity());
}

void wqDebrisSpawner::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(origin);
    savefile->ReadVec3(orientation);
    savefile->ReadVec3(velocity);
    savefile->ReadVec3(power);
    savefile->ReadBool(activated);
    savefile->ReadBool(multiTrigger);
    savefile->ReadBool(activatedDirectly);
    savefile->ReadBounds(bounds);
    savefile->ReadFloat(duration);
    savefile->ReadBool(fillBounds);
    savefile->ReadBool(testBounds);
    zkEntity* source = nullptr;
    savefile->ReadObject(source);
    sourceEntity = gameLocal.HandleOf(source);
    spawnUsingEntity = (spawnArgs.GetInt("spawnUsingEntity", "0") != 0);
    nonSolid = (spawnArgs.GetInt("nonsolid", "0") != 0);
    useAFBounds = (spawnArgs.GetInt("useAFBounds", "0") != 0);
}

// Looked up afresh at each use, and the callers accept null, in which case the burst falls back on
// the spawner's own origin and bounds.
zkEntity* wqDebrisSpawner::GetSourceEntity() const { return gameLocal.EntityForHandle(sourceEntity); }

// The source or the direct flag is recorded before the repeat check, so even an activation that is
// then ignored updates it. In source mode the direct flag stays unset, which matters to SpawnPiece
// when the activator is null.
void wqDebrisSpawner::Activate(zkEntity* activator) {
    if (spawnUsingEntity) {
        sourceEntity = gameLocal.HandleOf(activator);
    } else {
        activatedDirectly = true;
    }
    if (activated && !multiTrigger) {
        return;
    }
    SpawnDebris();
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    SpawnFxPrefix("fx", origin, orientation.ToMat3(), &info, nullptr, true);
    ProjectDecals();
    // A one-shot spawner with a duration removes itself one second after that time; a
    // multi-trigger one has to stay for its next activation.
    if (duration > 0.0f && !multiTrigger) {
        PostEventSec(&EV_ImmediateRemove, duration + 1.0f);
    }
    activated = true;
}

zkVec3 wqDebrisSpawner::DecalDirection(int draw) {
    // The burst's table of directions: mostly zero rows, which have no
    // direction to project along, so they project straight down.
    static const zkVec3 DIRECTIONS[DECAL_DIRECTIONS] = {vec3Zero, vec3Zero, zkVec3(-1.0f, -1.0f, -1.0f), vec3Zero,
                                                         vec3Zero};
    // Row 2 alone has a direction, a diagonal that normalizes to about -0.577 on each axis.
    zkVec3 dir = DIRECTIONS[draw % DECAL_DIRECTIONS];
    if (dir.LengthSqr() == 0.0f) {
        return zkVec3(0.0f, 0.0f, -1.0f);
    }
    dir.Normalize();
    return dir;
}

void wqDebrisSpawner::ProjectDecals() {
    const float size = spawnArgs.GetFloat("decal_size", "96");
    for (const zkDictPair* kv = spawnArgs.MatchPrefix("mtr_decal"); kv != nullptr;
         kv = spawnArgs.MatchPrefix("mtr_decal", kv)) {
        if (kv->GetValue()[0] == '\0') {
            continue;
        }
        // Each decal key makes its own draw, so one burst can project its decals in different
        // directions. Keys with an empty value are passed over without using a draw.
        const zkVec3 dir = DecalDirection(gameLocal.RandomInt());
        gameLocal.ProjectDecal(origin, dir, DECAL_DEPTH, true, size, kv->GetValue(), 0.0f);
    }
}

// Fills the entry from the next usable key after lastKey and moves lastKey along, so the caller
// starts with null and passes the same variable back. It appends to the defs and sets the angles
// only for a bone, so the caller must clear both between entries.
bool wqDebrisSpawner::GetNextDebrisEntry(debrisEntry_t& entry, const zkDictPair*& lastKey) {
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(ENTRY_PREFIX, lastKey); kv != nullptr;
         kv = spawnArgs.MatchPrefix(ENTRY_PREFIX, kv)) {
        lastKey = kv;
        // An empty value ends the whole walk, so later numbered keys are not reached; the unusable
        // keys below are merely skipped.
        if (kv->GetValue()[0] == '\0') {
            return false;
        }
        const char* suffix = kv->GetKey() + ENTRY_PREFIX_LENGTH;
        // A dotted key such as "def_debris1.2" is no entry of its own: it is an alternative def,
        // gathered below when "def_debris1" is handled.
        if (!zkStr::IsNumeric(suffix) || zkStr::FindChar(suffix, '.', 0) >= 0) {
            continue;
        }
        entry.jointOrigin = vec3Zero;
        zkEntity* source = GetSourceEntity();
        const char* bone = spawnArgs.GetString(EntryKey("_bone", suffix).c_str(), "");
        // The joint is read only from an AI source. In other cases the joint origin stays zero,
        // which PlacePiece takes to mean that there is no joint.
        if (source != nullptr && source->IsType(zkAI::Type) && bone[0] != '\0') {
            zkMat3 jointAxis;
            static_cast<wqAnimatedEntity*>(source)->GetJointWorldTransformByName(bone, entry.jointOrigin, jointAxis);
            zkVec3 angles = vec3Zero;
            spawnArgs.GetVector(EntryKey("_angle", suffix).c_str(), "0 0 0", angles);
            entry.angles = zkAngles(angles.x, angles.y, angles.z);
        }
        // An exact number wins, and 0 is a valid one. Without it the range is used, where equal
        // ends are taken as they are; if both are missing they are equal at -1, which leads to the
        // warning.
        entry.count = spawnArgs.GetInt(EntryKey("_num", suffix).c_str(), "-1");
        if (entry.count < 0) {
            const int min = spawnArgs.GetInt(EntryKey("_min", suffix).c_str(), "-1");
            const int max = spawnArgs.GetInt(EntryKey("_max", suffix).c_str(), "-1");
            entry.count = min == max ? min : DrawCount(min, max);
        }
        if (entry.count < 0) {
            gameLocal.Warning("ERROR: No debris num could be be found for %s%s", ENTRY_PREFIX, suffix);
            continue;
        }
        entry.defs.Append(zkStr(kv->GetValue()));
        const zkStr alternatives = zkStr(kv->GetKey()) + ".";
        for (const zkDictPair* alt = spawnArgs.MatchPrefix(alternatives.c_str()); alt != nullptr;
             alt = spawnArgs.MatchPrefix(alternatives.c_str(), alt)) {
            entry.defs.Append(zkStr(alt->GetValue()));
        }
        return true;
    }
    return false;
}

// Picks the box that pieces are scattered in: the bodies of an active articulated source if asked
// for, else the source's bounds, else the spawner's own. PlacePiece adds the spawner's origin to
// points drawn from it.
zkBounds wqDebrisSpawner::DebrisVolume() const {
    zkEntity* source = GetSourceEntity();
    if (useAFBounds && source != nullptr && source->IsType(zkActor::Type) &&
        static_cast<zkActor*>(source)->IsActiveAF()) {
        const zkPhysics_AF* af = static_cast<zkActor*>(source)->GetAF()->GetPhysics();
        zkBounds volume;
        volume.Clear();
        for (int i = 0; i < af->GetNumBodies(); i++) {
            const zkClipModel* model = af->GetBody(i)->GetClipModel();
            if (model == nullptr) {
                continue;
            }
            zkBounds body = model->GetBounds();
            body.AddPoint(af->GetOrigin(i) - origin);
            AddBounds(volume, body);
        }
        // Including the spawner's origin also leaves a usable box when no body had a clip model.
        volume.AddPoint(vec3Zero);
        return volume;
    }
    if (source != nullptr) {
        return source->GetPhysics()->GetBounds(-1);
    }
    return bounds;
}

void wqDebrisSpawner::SpawnDebris() {
    const float maxDistance = spawnArgs.GetFloat("max_debris_distance", "0");
    // Distance counts only in single player, and a limit of 0 or less means none. Being too far
    // skips just the pieces: Activate still plays the effects, projects the decals and marks the
    // spawner as used.
    if (!gameLocal.isMultiplayer && maxDistance > 0.0f) {
        const zkPlayer* player = gameLocal.GetLocalPlayer();
        if (player != nullptr && (player->GetPhysics()->GetOrigin() - origin).Length() > maxDistance) {
            return;
        }
    }
    zkDict args;
    args.Set("nodrop", "1");
    // The default position for pieces that SpawnPiece does not place itself.
    args.Set("origin", origin.ToString(2));
    args.Set("duration", FormatTemp("%f", duration));
    wqUtils::CopyKeysByPrefix(spawnArgs, args, "pass_");
    const zkBounds volume = DebrisVolume();

    const zkDictPair* lastKey = nullptr;
    debrisEntry_t entry;
    while (GetNextDebrisEntry(entry, lastKey)) {
        for (int piece = 0; piece < entry.count; piece++) {
            // Drawn for each piece, so one entry can mix its alternatives. The list holds at least
            // the entry's own def, so the remainder never divides by zero.
            const zkStr defName = entry.defs[gameLocal.RandomInt() % entry.defs.Num()];
            SpawnPiece(defName.c_str(), entry, volume, args);
        }
        entry.angles = zkAngles(0.0f, 0.0f, 0.0f);
        entry.defs.Clear();
    }
}

bool wqDebrisSpawner::PlacePiece(const char* defName, const debrisEntry_t& entry, const zkBounds& volume,
                                 zkVec3& position) {
    // The joint is tried once, as the first attempt; later attempts draw random points in the
    // volume. With bounds testing off, the first position is accepted as it is.
    for (int attempt = 0; attempt < FIT_ATTEMPTS; attempt++) {
        if (attempt == 0 && entry.jointOrigin != vec3Zero) {
            position = entry.jointOrigin;
        } else {
            position = origin + wqUtils::RandomPointInBounds(volume);
        }
        if (!testBounds || wqUtils::DefFitsAt(defName, position, entry.angles.ToMat3(), CONTENTS_SOLID, nullptr)) {
            return true;
        }
    }
    return false;
}

void wqDebrisSpawner::SpawnPiece(const char* defName, debrisEntry_t& entry, const zkBounds& volume, zkDict& args) {
    const zkEntity* source = GetSourceEntity();
    if (fillBounds && (source != nullptr || activatedDirectly)) {
        zkVec3 position = vec3Zero;
        // A piece that fits nowhere is dropped, not forced in, so a burst can yield fewer pieces
        // than its count.
        if (!PlacePiece(defName, entry, volume, position)) {
            entry.angles = zkAngles(0.0f, 0.0f, 0.0f);
            return;
        }
        zkMat3 rotation = entry.angles.ToMat3();
        if (source != nullptr) {
            // Only the yaw of the source is added, so pieces turn with its heading but do not take
            // on its pitch or roll.
            const float yaw = source->GetPhysics()->GetAxis().ToAngles().yaw;
            rotation = rotation * zkAngles(0.0f, yaw, 0.0f).ToMat3();
        }
        args.Set("origin", position.ToString(2));
        args.Set("rotation", rotation.ToString(2));
    }
    if (duration != 0.0f) {
        // Spreads the removal times around the duration, so pieces need not vanish together: a
        // duration of 4 with a draw of 0.25 gives 5. A zero duration sets no removal time.
        const float removeTime = duration + duration * gameLocal.RandomCentred();
        args.Set("removeTime", FormatTemp("%f", removeTime));
    }
    zkEntity* piece = gameLocal.SpawnObject(defName, &args);
    if (piece == nullptr) {
        return;
    }
    if (piece->IsType(zkAFEntity_Base::Type)) {
        gameLocal.Warning("wqDebrisSpawner spawned an articulated entity:  '%s'.", defName);
    }
    // A non-solid piece is moved to the floor if one is found within reach, otherwise it stays
    // where it spawned. It then loses its contents and clip mask, is unlinked and put to rest, and
    // the return keeps it from being launched.
    if (nonSolid) {
        zkVec3 floor = vec3Zero;
        if (piece->GetFloorPos(FLOOR_REACH, floor)) {
            piece->SetOrigin(floor);
            piece->RunPhysics();
        }
        piece->GetPhysics()->SetContents(0);
        piece->GetPhysics()->SetClipMask(0);
        piece->GetPhysics()->UnlinkClip();
        piece->GetPhysics()->PutToRest();
        return;
    }
    LaunchPiece(piece, entry);
}

void wqDebrisSpawner::LaunchPiece(zkEntity* piece, const debrisEntry_t& entry) {
    // Drawn z first, as the burst has always drawn them.
    int draws[3] = {0, 0, 0};
    for (int axis = 2; axis >= 0; axis--) {
        const int range = TruncateToInt(power[axis]);
        // Truncation makes a power between -1 and 1 a range of zero, which is tested because a
        // remainder by zero is undefined.
        draws[axis] = range != 0 ? gameLocal.RandomInt() % range : 0;
    }
    // Subtracting half the power centres each draw around zero, and velocity shifts x and y by a
    // quarter of the power per unit. With power.x 100, velocity.x 1 and a draw of 80, the result
    // is 80 - 50 + 25 = 55. The z part takes no shift from velocity.
    const zkVec3 launch(static_cast<float>(draws[0]) - power.x * 0.5f + power.x * velocity.x * 0.25f,
                        static_cast<float>(draws[1]) - power.y * 0.5f + power.y * velocity.y * 0.25f,
                        static_cast<float>(draws[2]) - power.z * 0.5f);
    piece->GetPhysics()->SetLinearVelocity(launch, 0);
    const float angularRange = spawnArgs.GetFloat("ang_vel", "90.0");
    zkVec3 spin = vec3Zero;
    for (int axis = 0; axis < 3; axis++) {
        spin[axis] = angularRange * gameLocal.RandomCentred();
    }
    // Only a piece whose entry has angles keeps the orientation it spawned with; the others are
    // set to the axis built from +x before they start to spin.
    if (entry.angles.pitch == 0.0f && entry.angles.yaw == 0.0f && entry.angles.roll == 0.0f) {
        piece->GetPhysics()->SetAxis(zkVec3(1.0f, 0.0f, 0.0f).ToMat3(), -1);
    }
    piece->GetPhysics()->SetAngularVelocity(spin, 0);
}
