/*
 * Implements a counted spawn point and a prop that bursts. For the spawner, activation and the
 * script event share one path: check the limit, find the def, check for actors in the way, spawn,
 * hand over the targets, then count. The gibbable keeps its idle anim going through a posted
 * event, maps remaining health to a fade in Pain, and ends in Gib whether killed or activated. Gib
 * first takes the prop out of play, then queues either its return or its removal.
 */
#include "game/specific/scenery/EntitySpawner.h"

#include <algorithm>

#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/scenery/SceneryTargets.h"

extern const zkEventDef EV_Activate;

ZK_CLASS_DECLARATION(zkEntity, wqEntitySpawner)
    ZK_EVENT(EV_Activate, wqEntitySpawner::Event_Activate)
    ZK_EVENT(EV_WqSpawnEntity, wqEntitySpawner::Event_SpawnEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqGibbable)
    ZK_EVENT(EV_Activate, wqGibbable::Gib)
    ZK_EVENT(EV_WqPlayidle, wqGibbable::Event_PlayIdle)
    ZK_EVENT(EV_WqRespawn, wqGibbable::Event_Respawn)
ZK_END_CLASS

namespace {
// All bits set, so the search is not narrowed to particular contents; BlockedByActor sorts the
// results by type.
constexpr int ANY_CONTENTS = -1;
constexpr const char* EXTRA_PREFIX = "ent_";
}  // namespace

// ---------------------------------------------------------------------------
// Entity spawner

wqEntitySpawner::~wqEntitySpawner() = default;

void wqEntitySpawner::Spawn() {
    // A negative limit, the default, means no limit, while 0 stops the spawner from making
    // anything.
    maxSpawn = spawnArgs.GetInt("max_spawn", "-1");
    spawnedCount = 0;
    defName = spawnArgs.GetString("def_entity", "");
    // Tests that the key is present, not what it holds; the name itself is checked when something
    // is to be spawned.
    if (spawnArgs.FindKey("def_entity") == nullptr) {
        gameLocal.Error("def_entity not specified for wqEntitySpawner");
    }
    extraArgs.Clear();
    wqUtils::CopyEveryKeyByPrefix(spawnArgs, extraArgs, EXTRA_PREFIX);
}

void wqEntitySpawner::Save(zkSaveGame* savefile) const {
    savefile->WriteString(defName.c_str());
    savefile->WriteDict(&extraArgs);
    savefile->WriteInt(maxSpawn);
    savefile->WriteInt(spawnedCount);
}

// The reads must keep the order of the writes in Save. The name and extra keys come from the save,
// not from the spawn args again.
void wqEntitySpawner::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(defName);
    savefile->ReadDict(&extraArgs);
    savefile->ReadInt(maxSpawn);
    savefile->ReadInt(spawnedCount);
}

void wqEntitySpawner::Event_Activate(zkEntity* /*activator*/) { Event_SpawnEntity(); }

bool wqEntitySpawner::BlockedByActor(const zkDict& def) const {
    zkVec3 size = vec3Zero;
    def.GetVector("size", "0", size);
    // The larger horizontal size serves as the half-width of a cube centred on the spawn point,
    // and the height is ignored. A size of "48 32 80" gives r = 48, a box 96 units on a side. A
    // def without a size shrinks the box to a point.
    const float r = std::max(size.x, size.y);
    const zkVec3 origin = GetPhysics()->GetOrigin();
    const zkBounds box(origin - zkVec3(r, r, r), origin + zkVec3(r, r, r));
    zkEntity* touching[MAX_BLOCKERS];
    const int count = gameLocal.clip.EntitiesTouchingBounds(box, ANY_CONTENTS, touching, MAX_BLOCKERS);
    for (int i = 0; i < count; i++) {
        // Other entities in the box, such as props, do not hold up the spawn.
        if (touching[i]->IsType(zkActor::Type)) {
            return true;
        }
    }
    return false;
}

void wqEntitySpawner::Event_SpawnEntity() {
    // With a limit of 3 the fourth request ends here. The count rises only after a successful
    // spawn, so blocked requests do not use up the limit.
    if (maxSpawn >= 0 && spawnedCount >= maxSpawn) {
        return;
    }
    // Works on a copy, so the stored keys stay as they were for the next spawn. Place and rotation
    // are set afterwards and replace any copied keys of the same names.
    zkDict args = extraArgs;
    args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
    args.Set("rotation", GetPhysics()->GetAxis().ToString(2));
    const zkDict* def = gameLocal.FindEntityDefDict(defName.c_str(), false);
    if (def == nullptr) {
        if (defName.Length() == 0) {
            gameLocal.Error("NULL entDefName in wqEntitySpawner::Event_SpawnEntity\n");
        }
        gameLocal.Warning("Unknown Def '%s'", defName.c_str());
        return;
    }
    if (BlockedByActor(*def)) {
        // Tells a calling script that nothing was made this time; a successful spawn returns 1.
        // The request is not queued, so the caller has to ask again.
        zkThread::ReturnInt(0);
        return;
    }
    zkEntity* spawned = gameLocal.SpawnObject(defName.c_str(), &args);
    if (spawned == nullptr) {
        gameLocal.Error("wqEntitySpawner: Failed to spawn entity def named: %s", defName.c_str());
    }
    PassTargetsOn(this, spawned);
    if (spawned->IsType(zkAI::Type)) {
        // An AI is also given the spawner's axis as its view axis, besides the "rotation" key.
        static_cast<zkAI*>(spawned)->SetViewAxis(GetPhysics()->GetAxis());
    }
    spawnedCount++;
    zkThread::ReturnInt(1);
}

// ---------------------------------------------------------------------------
// Gibbable

wqGibbable::~wqGibbable() = default;

void wqGibbable::Spawn() {
    materialFade = (spawnArgs.GetInt("materialFade", "0") != 0);
    if (materialFade) {
        // Starts at 1, the undamaged end of the scale that Pain lowers towards 0.
        ApplyModifier(MODIFIER_FADE, 1.0f, 0.0f);
    }
    entityFlags.takedamage = spawnArgs.GetInt("noDamage", "0") == 0;
    GetPhysics()->SetContents(SOLID_CONTENTS);
    idleAnim = animator.GetAnim("idle");
    painAnim = animator.GetAnim("pain");
    idleChannel = GetChannelForAnim("idle");
    painChannel = GetChannelForAnim("pain");
    PostEventMS(&EV_WqPlayidle, IDLE_DELAY_MS);
}

void wqGibbable::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(idleAnim);
    savefile->WriteInt(painAnim);
    savefile->WriteInt(idleChannel);
    savefile->WriteInt(painChannel);
    savefile->WriteBool(materialFade);
}

void wqGibbable::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(idleAnim);
    savefile->ReadInt(painAnim);
    savefile->ReadInt(idleChannel);
    savefile->ReadInt(painChannel);
    // The channels are passed to the animator as they stand, so a save holding one outside 0 to
    // ANIM_NUM_CHANNELS - 1 is refused here.
    if (idleChannel < 0 || idleChannel >= ANIM_NUM_CHANNELS || painChannel < 0 ||
        painChannel >= ANIM_NUM_CHANNELS) {
        savefile->Error("wqGibbable::Restore: anim channel %d / %d of '%s' out of range", idleChannel, painChannel,
                        GetName());
    }
    savefile->ReadBool(materialFade);
}

// Calls zkAnimatedEntity's version by name, so any override in the direct base, wqAnimatedEntity,
// is passed over.
void wqGibbable::SetModel(const char* modelName) { zkAnimatedEntity::SetModel(modelName); }

void wqGibbable::Event_PlayIdle() {
    if (idleAnim == 0) {
        return;
    }
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.CycleAnim(idleChannel, idleAnim, gameLocal.time, 0);
}

// Sets the fade from the share of spawn health left, then plays the pain anim if the model has
// one. With 25 of 100 health left the fade is 0.25.
bool wqGibbable::Pain(zkEntity* /*inflictor*/, zkEntity* /*attacker*/, int /*damage*/, const zkVec3& /*dir*/,
                      int /*location*/) {
    if (materialFade) {
        const int spawnHealth = spawnArgs.GetInt("health", "0");
        // Without a spawn health there is nothing to fade against: fully faded.
        const float fraction = spawnHealth > 0 ? static_cast<float>(health) / static_cast<float>(spawnHealth) : 0.0f;
        // The clamp covers health below zero after a heavy hit and health above the spawn value.
        ApplyModifier(MODIFIER_FADE, std::clamp(fraction, 0.0f, 1.0f), 0.0f);
    }
    if (painAnim != 0) {
        animator.PlayAnim(painChannel, painAnim, gameLocal.time, 0);
    }
    return false;
}

void wqGibbable::Killed(zkEntity* /*inflictor*/, zkEntity* attacker, int /*damage*/, const zkVec3& /*dir*/,
                        int /*location*/) {
    // The attacker counts as the activator, so the prop's targets are fired in its name.
    Gib(attacker);
}

void wqGibbable::Event_Respawn() {
    GetPhysics()->SetContents(SOLID_CONTENTS);
    entityFlags.takedamage = true;
    Show();
}

// Compares x with y first, then the smaller of them with z. A size of (4, 32, 16) gives (1, 0, 0),
// and (32, 32, 4) gives (0, 0, 1).
zkVec3 wqGibbable::ThinnestAxis(const zkBounds& bounds) {
    const zkVec3 size = bounds.max - bounds.min;
    const int xy = size.x <= size.y ? 0 : 1;
    const int thinnest = size[xy] <= size.z ? xy : 2;
    zkVec3 axis = vec3Zero;
    axis[thinnest] = 1.0f;
    return axis;
}

// Hides the prop and ends its damage and contents before firing the targets, so whatever they set
// off finds it already out of play.
void wqGibbable::Gib(zkEntity* activator) {
    Hide();
    entityFlags.takedamage = false;
    GetPhysics()->SetContents(0);
    ActivateTargets(activator);
    SetSkinByName(nullptr);
    const float respawn = spawnArgs.GetFloat("respawn", "0");
    // A "respawn" of 5 leaves the prop hidden for five seconds until Event_Respawn shows it again.
    // With 0 it is removed, but after a short delay, so the effect and debris below still have an
    // entity to work from.
    if (respawn != 0.0f) {
        PostEventSec(&EV_WqRespawn, respawn);
    } else {
        PostEventMS(&EV_ImmediateRemove, REMOVE_DELAY_MS);
    }
    StartSound("snd_gib", SOUND_CHANNEL_ANY, 0, false, nullptr);

    const zkMat3& axis = GetPhysics()->GetAxis();
    wqFxInfo info;
    // The thinnest direction is found in the prop's own space and turned by its axis into the
    // world. A flat piece hung on a wall thus throws its effect out from the wall, however it is
    // rotated.
    info.SetNormal(ThinnestAxis(GetPhysics()->GetBounds(-1)) * axis);
    info.SetRemoveWhenDone(true);
    SpawnFxAndNotify(spawnArgs.GetString("fx_gib", ""), GetPhysics()->GetOrigin(), axis, &info, nullptr, true);
    // Debris is optional. The prop is passed as the source of the burst, which is why this must
    // come while it still exists.
    if (spawnArgs.FindKey("def_debrisspawner") != nullptr) {
        wqUtils::SpawnDebrisMass(spawnArgs.GetString("def_debrisspawner"), this, wqUtils::NO_POWER);
    }
}
