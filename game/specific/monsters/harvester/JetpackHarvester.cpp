/*
 * Runs a flying monster's thruster effects, mines, dodging and two-stage death. Spawning requests
 * the effects, and notify events hand the resulting entities back to be stored as handles, which
 * are looked up again on each use because the entity may be gone. Dodging takes two events, one
 * that filters a launch and a delayed one that decides and switches script state. Damage sets the
 * flags that Killed, TryPreDeath and Collide read later, so it must set them before passing the
 * hit to the base class. LaunchProjectile fills the mine list, Event_NumMines prunes it, and death
 * or destruction sets off what it still holds.
 */
#include "game/specific/monsters/harvester/JetpackHarvester.h"

#include <cmath>

#include "framework/TraceResult.h"
#include "game/entity/EntityFx.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/player/Player.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/monsters/Mutate.h"
#include "game/specific/projectiles/HarvesterMine.h"
#include "game/specific/projectiles/Projectile.h"

extern const zkEventDef EV_ImmediateRemove;
extern const zkEventDef EV_Activate;
extern const zkEventDef EV_AppendFxToList;
extern const zkEventDef EV_Projectile_OnProjectileLaunch;

ZK_CLASS_DECLARATION(wqMonsterAI, wqJetpackHarvesterSimple)
    ZK_EVENT(EV_Jetpack_RemoveJetFx, wqJetpackHarvesterSimple::Event_RemoveJetFx)
    ZK_EVENT(EV_Activate, wqJetpackHarvesterSimple::Forward_Activate)
    ZK_EVENT(EV_Jetpack_CreateJetFx, wqJetpackHarvesterSimple::Event_CreateJetFx)
    ZK_EVENT(EV_Jetpack_LaunchMine, wqJetpackHarvesterSimple::Event_LaunchMine)
    ZK_EVENT(EV_AppendFxToList, wqJetpackHarvesterSimple::Event_AppendFxToList)
    ZK_EVENT(EV_Projectile_OnProjectileLaunch, wqJetpackHarvesterSimple::Event_OnProjectileLaunch)
    ZK_EVENT(EV_Jetpack_DodgeProjectile, wqJetpackHarvesterSimple::Event_DodgeProjectile)
    ZK_EVENT(EV_Jetpack_IsEnemySniping, wqJetpackHarvesterSimple::Event_IsEnemySniping)
    ZK_EVENT(EV_Jetpack_NumMines, wqJetpackHarvesterSimple::Event_NumMines)
    ZK_EVENT(EV_Jetpack_AppendHoverFx, wqJetpackHarvesterSimple::Event_AppendHoverFx)
ZK_END_CLASS

namespace {

constexpr int MINE_LIST_GRANULARITY = 16;
// Indexed by side, so this order is what makes slot 0 the left thruster and slot 1 the right.
constexpr const char* THRUSTER_JOINT_KEYS[wqJetpackHarvesterSimple::THRUSTERS] = {"bone_thrust_left",
                                                                                  "bone_thrust_right"};
// The reaction bits that make a shooter worth dodging: attack when hurt by it, attack on sight.
constexpr int DODGE_REACTIONS = REACTION_DAMAGE | REACTION_SIGHT;

// A collision record at the mine itself, facing up, for setting it off where it lies.
traceResult_t TraceAt(const zkEntity* mine) {
    // Value-initialised so that the fields not set below are zero. A fraction of 0 means the
    // contact is at the very start of the move, which is why endpos and the contact point are both
    // the mine's own origin.
    traceResult_t trace{};
    trace.fraction = 0.0f;
    trace.endpos = mine->GetPhysics()->GetOrigin();
    trace.endAxis = mine->GetPhysics()->GetAxis();
    trace.c.point = trace.endpos;
    trace.c.normal = zkVec3(0.0f, 0.0f, 1.0f);
    return trace;
}

}  // namespace

wqJetpackHarvesterSimple::wqJetpackHarvesterSimple() { mines.SetGranularity(MINE_LIST_GRANULARITY); }

// A map being torn down sets off nothing: the world the blasts would reach is going too.
wqJetpackHarvesterSimple::~wqJetpackHarvesterSimple() {
    if (gameLocal.GetGameState() == GS_RUNNING) {
        DetonateMines();
    }
    mines.Clear();
}

void wqJetpackHarvesterSimple::Spawn() {
    // Counting from spawn means a new monster must wait out a full dodge delay before its first
    // dodge.
    lastDodgeTime = gameLocal.time;
    for (int side = 0; side < THRUSTERS; side++) {
        // The slots must be empty before Event_CreateJetFx runs below, because SpawnThrusterFx
        // raises an error when a slot still leads to a live entity.
        idleFx[side] = 0;
        hoverFx[side] = 0;
    }
    // Either key, when nonzero, rules out the knock-down from the start, so the first lethal blow
    // kills.
    preDeathAllowed = spawnArgs.GetInt("bAlwaysGib", "0") == 0 && spawnArgs.GetInt("no_pre_death", "0") == 0;
    frozen = false;
    noSpecialDeath = false;
    Event_CreateJetFx();
    const float low = spawnArgs.GetFloat("offset_z_min", "0");
    const float high = spawnArgs.GetFloat("offset_z_max", "0");
    // Picks a random height between the two keys: with -10 and 20, a fraction of 0.5 gives -10 +
    // 0.5 * 30 = 5. Without the keys it is 0. It has to be set before walkIK.Init, which is given
    // the offset.
    modelOffset.z = low + gameLocal.RandomFraction() * (high - low);
    walkIK.Init(this, "ik_pose", modelOffset);
}

// Restore reads the fields back in exactly this order. The mine count and the handles are not
// adjacent: noSpecialDeath sits between them, so a field added or moved here must be added or
// moved there too.
void wqJetpackHarvesterSimple::Save(zkSaveGame* savefile) const {
    for (const int* slots : {idleFx, hoverFx}) {
        savefile->WriteInt(slots[0]);
        savefile->WriteInt(slots[1]);
    }
    savefile->WriteInt(lastDodgeTime);
    savefile->WriteBool(preDeathAllowed);
    savefile->WriteInt(mines.Num());
    savefile->WriteBool(noSpecialDeath);
    for (int i = 0; i < mines.Num(); i++) {
        savefile->WriteInt(mines[i]);
    }
}

// A negative mine count cannot come from a save: it fails the load.
void wqJetpackHarvesterSimple::Restore(zkRestoreGame* savefile) {
    for (int* slots : {idleFx, hoverFx}) {
        savefile->ReadInt(slots[0]);
        savefile->ReadInt(slots[1]);
    }
    savefile->ReadInt(lastDodgeTime);
    savefile->ReadBool(preDeathAllowed);
    int count = 0;
    savefile->ReadInt(count);
    savefile->ReadBool(noSpecialDeath);
    // Each handle takes one int, so the bytes left limit how many can follow: with 40 bytes left
    // and 4-byte ints, a count above 10 is refused before the list is touched.
    if (count < 0 || count > savefile->BytesLeft() / static_cast<int>(sizeof(int))) {
        savefile->Error("wqJetpackHarvesterSimple: bad mine count %d", count);
        return;
    }
    mines.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        mines.Append(handle);
    }
    frozen = false;
}

// Null when the slot is empty or its effect no longer exists. The side is not range-checked and
// must be 0 or 1.
zkEntity* wqJetpackHarvesterSimple::IdleFx(int side) const { return gameLocal.EntityForHandle(idleFx[side]); }
zkEntity* wqJetpackHarvesterSimple::HoverFx(int side) const { return gameLocal.EntityForHandle(hoverFx[side]); }

// ---- thruster effects ----

void wqJetpackHarvesterSimple::Event_CreateJetFx() {
    // The two calls differ in their notify event, which decides the list an effect lands in:
    // EV_AppendFxToList leads to idleFx, EV_Jetpack_AppendHoverFx to hoverFx.
    SpawnThrusterFx("fx_thruster_idle", idleFx, &EV_AppendFxToList);
    SpawnThrusterFx("fx_thruster_hover", hoverFx, &EV_Jetpack_AppendHoverFx);
}

void wqJetpackHarvesterSimple::SpawnThrusterFx(const char* fxKey, int* slots, const zkEventDef* notify) {
    // An absent or empty key means the monster goes without this kind of effect, which is not an
    // error.
    const char* fxName = spawnArgs.GetString(fxKey, "");
    if (fxName[0] == '\0') {
        return;
    }
    for (int side = 0; side < THRUSTERS; side++) {
        const char* joint = spawnArgs.GetString(THRUSTER_JOINT_KEYS[side], "");
        wqFxInfo info;
        info.SetBindEntity(this);
        info.SetBindJoint(joint);
        // The flames must last as long as the thrusters do, so they stay until RemoveJetFx takes
        // them away.
        info.SetRemoveWhenDone(false);
        // Starts from the body's own position and axis, because the result of the joint lookup
        // below is not tested.
        zkVec3 origin = physicsObj.GetOrigin();
        zkMat3 axis = physicsObj.GetAxis();
        GetJointWorldTransformByName(joint, origin, axis);
        // Creating effects over live ones would lose track of the old handles. RemoveJetFx has to
        // come first if the effects are to be made again.
        if (gameLocal.EntityForHandle(slots[side]) != nullptr) {
            gameLocal.Error("Jetpack harvester already had flamejet made.");
            return;
        }
        SpawnFxAndNotify(fxName, origin, axis, &info, notify, true);
    }
}

void wqJetpackHarvesterSimple::StoreFx(int* slots, zkEntity* fx) {
    for (int side = 0; side < THRUSTERS; side++) {
        // A slot is free when its handle leads to no entity, whether it was never filled or its
        // effect has since gone. The first free slot wins, so left and right follow the order in
        // which the effects arrive. With both slots in use, the new effect is not recorded.
        if (gameLocal.EntityForHandle(slots[side]) == nullptr) {
            slots[side] = gameLocal.HandleOf(fx);
            return;
        }
    }
}

void wqJetpackHarvesterSimple::Event_AppendFxToList(zkEntity* fx) { StoreFx(idleFx, fx); }

void wqJetpackHarvesterSimple::Event_AppendHoverFx(zkEntity* fx) { StoreFx(hoverFx, fx); }

void wqJetpackHarvesterSimple::RemoveJetFx() {
    for (int* slots : {idleFx, hoverFx}) {
        for (int side = 0; side < THRUSTERS; side++) {
            if (zkEntity* fx = gameLocal.EntityForHandle(slots[side]); fx != nullptr) {
                // Removal is posted as an event instead of deleting the entity here. The slot is
                // zeroed at once all the same, so new effects can be created without waiting for
                // the old ones to go.
                fx->PostEventMS(&EV_ImmediateRemove, 0);
            }
            slots[side] = 0;
        }
    }
}

void wqJetpackHarvesterSimple::Event_RemoveJetFx() { RemoveJetFx(); }

// Switches the effects without removing them, so Hide and Show can alternate freely and the
// handles stay valid. The type check guards the cast, since a slot holds whatever entity the
// notify event delivered.
void wqJetpackHarvesterSimple::EnableJetFx(bool on) {
    for (const int* slots : {idleFx, hoverFx}) {
        for (int side = 0; side < THRUSTERS; side++) {
            zkEntity* fx = gameLocal.EntityForHandle(slots[side]);
            if (fx != nullptr && fx->IsType(zkEntityFx::Type)) {
                static_cast<zkEntityFx*>(fx)->SetEffectOn(on);
            }
        }
    }
}

void wqJetpackHarvesterSimple::Hide() {
    wqMonsterAI::Hide();
    EnableJetFx(false);
}

void wqJetpackHarvesterSimple::Show() {
    wqMonsterAI::Show();
    EnableJetFx(true);
}

// ---- mines ----

void wqJetpackHarvesterSimple::Event_LaunchMine(int /*wordCount*/) {
    // The arguments come from the animation event now running, not from the parameter. Exactly two
    // words are needed: the entity to spawn, then the joint to drop it from.
    const zkList<zkStr>* words = wqAnim::RunningEventWords();
    if (words == nullptr || words->Num() != 2 || (*words)[0].Length() == 0) {
        return;
    }
    zkVec3 origin;
    zkMat3 axis;
    // The joint is looked up before anything is spawned, so a wrong joint name leaves no stray
    // entity behind.
    if (!GetJointWorldTransformByName((*words)[1].c_str(), origin, axis)) {
        return;
    }
    zkEntity* spawned = gameLocal.SpawnObject((*words)[0].c_str());
    if (spawned == nullptr) {
        return;
    }
    // The name comes from animation data and may spawn some other class. Such an entity is
    // removed, because the cast below holds only for a mine.
    if (!spawned->IsType(wqHarvesterMine::Type)) {
        spawned->PostEventMS(&EV_ImmediateRemove, 0);
        return;
    }
    auto* mine = static_cast<wqHarvesterMine*>(spawned);
    mine->Create(this, origin, axis);
    // The velocity handed to the mine is the one the monster is being pushed with.
    mine->Launch(origin, axis, physicsObj.GetPushedLinearVelocity());
}

void wqJetpackHarvesterSimple::Event_NumMines() {
    // Walks backwards because removing an entry shifts the later ones down; going forwards would
    // skip the entry after each removal. Mines that are gone or have no health left are dropped
    // for good, so asking for the count also tidies the list.
    for (int i = mines.Num() - 1; i >= 0; i--) {
        const zkEntity* mine = gameLocal.EntityForHandle(mines[i]);
        if (mine == nullptr || mine->health <= 0) {
            mines.RemoveIndex(i);
        }
    }
    zkThread::ReturnFloat(static_cast<float>(mines.Num()));
}

// Handles whose mine is already gone are passed over. The list itself is left as it is; the
// destructor clears it.
void wqJetpackHarvesterSimple::DetonateMines() {
    for (int i = 0; i < mines.Num(); i++) {
        zkEntity* mine = gameLocal.EntityForHandle(mines[i]);
        if (mine != nullptr && mine->IsType(wqProjectile::Type)) {
            const traceResult_t trace = TraceAt(mine);
            static_cast<wqProjectile*>(mine)->Explode(&trace, vec3Zero, 0);
        }
    }
}

// Scripts get 0 whatever the enemy is doing.
void wqJetpackHarvesterSimple::Event_IsEnemySniping() { zkThread::ReturnInt(0); }

// ---- dodging ----

int wqJetpackHarvesterSimple::DodgeDelayMs() const {
    // Fractions of a second are cut off, not rounded: 2.9 counts as 2 seconds, and anything from 0
    // up to 1 gives no delay between dodges.
    return SecondsToMs(std::trunc(spawnArgs.GetFloat("dodge_freq", "2.0")));
}

void wqJetpackHarvesterSimple::Event_OnProjectileLaunch(zkEntity* projectile) {
    if (projectile == nullptr || spawnArgs.GetInt("can_dodge", "1") == 0 || health <= 0) {
        return;
    }
    if (gameLocal.time - lastDodgeTime < DodgeDelayMs()) {
        return;
    }
    // A shooter that provokes neither reaction is ignored. A projectile with no known owner passes
    // this test and can still be dodged.
    if (const zkEntity* owner = projectile->IsType(zkProjectile::Type)
                                    ? static_cast<zkProjectile*>(projectile)->GetOwner()
                                    : nullptr;
        owner != nullptr && (ReactionTo(owner) & DODGE_REACTIONS) == 0) {
        return;
    }
    if (GetEnemy() == nullptr) {
        return;
    }
    // The dodge is only scheduled here, which gives the monster a reaction time of half a second
    // by default. The projectile and the enemy can both vanish meanwhile, so the handler tests
    // them again.
    PostEventSec(&EV_Jetpack_DodgeProjectile, spawnArgs.GetFloat("dodge_delay", "0.5"), projectile);
}

void wqJetpackHarvesterSimple::Event_DodgeProjectile(zkEntity* projectile) {
    zkEntity* foe = GetEnemy();
    if (projectile == nullptr || foe == nullptr || !RollDodgeChance(this)) {
        return;
    }
    const zkEntity* owner =
        projectile->IsType(zkProjectile::Type) ? static_cast<zkProjectile*>(projectile)->GetOwner() : nullptr;
    // The shooter's facing stands for the line of fire; without an owner, the projectile's own
    // forward axis is used.
    const zkVec3 shotFacing = owner != nullptr ? FacingOf(owner) : projectile->GetPhysics()->GetAxis()[0];
    // The dot product of two facings is -1 when they point straight at each other. The limit of
    // -0.7 allows about 45 degrees off that: at 30 degrees off it is -0.87 and the dodge goes on,
    // at 60 degrees off it is -0.5 and the shot is ignored.
    if (viewAxis[0] * shotFacing > HEAD_ON_LIMIT) {
        return;
    }
    const dodgeSide_t side = ChooseDodgeSide(physicsObj.GetOrigin(), foe->GetPhysics()->GetOrigin(),
                                             projectile->GetPhysics()->GetLinearVelocity());
    const char* state = side == dodgeSide_t::RIGHT ? "state_DodgeRight" : "state_DodgeLeft";
    // The delay restarts only when the script really has the dodge state. A failed roll or a shot
    // from the wrong angle leaves lastDodgeTime alone, so the next launch can be considered
    // straight away.
    if (scriptObject.GetFunction(state) != nullptr) {
        lastDodgeTime = gameLocal.time;
        SwitchStateIfPresent(state);
    }
}

// ---- damage and death ----

void wqJetpackHarvesterSimple::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                                      const char* damageDefName, float damageScale, int location) {
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName != nullptr ? damageDefName : "", false);
    // The flags are frozen once the monster is dead, so hits on the corpse cannot change how
    // Collide treats the fall. They are set ahead of the base call because that call can lead to
    // Killed, which needs them.
    if (!AI_DEAD.Get()) {
        if (damageDef != nullptr && damageDef->GetInt("ice", "0") != 0 && spawnArgs.GetInt("can_freeze", "0") != 0) {
            preDeathAllowed = false;
            frozen = true;
        } else {
            // Only the latest hit counts for frozen: ice followed by an ordinary hit clears it.
            // The ban on the knock-down is not lifted with it, and noSpecialDeath likewise stays
            // set.
            frozen = false;
        }
        if (damageDef != nullptr && damageDef->GetInt("no_special_death", "0") != 0) {
            noSpecialDeath = true;
            preDeathAllowed = false;
        }
    }
    wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

void wqJetpackHarvesterSimple::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir,
                                      int location) {
    entityFlags.shuttleAttachable = false;
    StartNoGoreDisposal();
    // Further blows to a dead body only raise the pain and damage flags for the script; effects,
    // mines and the base death are not run a second time.
    if (AI_DEAD.Get()) {
        AI_PAIN.Set(true);
        AI_DAMAGE.Set(true);
        return;
    }
    StopSound(THRUSTER_SOUND_CHANNEL, false);
    // Comes before the knock-down attempt, so the thrusters go silent and dark whether the monster
    // dies or walks on.
    RemoveJetFx();
    // A knock-down skips the base Killed, so the monster is not dead and its mines stay armed
    // until a later death.
    if (TryPreDeath()) {
        return;
    }
    wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
    DetonateMines();
}

// Knocked down rather than killed, once, when there is reachable ground not far below.
bool wqJetpackHarvesterSimple::TryPreDeath() {
    if (!preDeathAllowed || (boundVar != nullptr && *boundVar != 0)) {
        return false;
    }
    // Cleared before the ground test, so an attempt that finds no ground uses up the chance as
    // well.
    preDeathAllowed = false;
    const zkVec3& origin = physicsObj.GetOrigin();
    traceResult_t trace;
    // Traces a single point along gravity for PRE_DEATH_DROP units, ignoring the monster itself. A
    // fraction of 1 means nothing was hit within that distance.
    gameLocal.clip.Translation(trace, origin, origin + physicsObj.GetGravityNormal() * PRE_DEATH_DROP, nullptr,
                               mat3Identity, PRE_DEATH_GROUND_CONTENTS, this);
    if (trace.fraction >= 1.0f || !IsPointReachable(trace.endpos)) {
        return false;
    }
    SetMoveType(MOVEMODE_ANIM);
    // Added to what the blow left, not set outright: health of -10 becomes 20, so a harder blow
    // leaves a weaker survivor.
    health += PRE_DEATH_HEALTH;
    SetState("state_StartPreDeath");
    animPrefix = "";
    return true;
}

// The falling body bursts into its death effect at its first contact.
bool wqJetpackHarvesterSimple::Collide(const traceResult_t& /*trace*/, const zkVec3& /*velocity*/) {
    const char* deathFx = spawnArgs.GetString("fx_death", "");
    // Bursting needs an active ragdoll, so contacts in life do nothing. A frozen body or one
    // killed with no_special_death keeps its ordinary fall. The hidden test makes the burst happen
    // once.
    if (!IsActiveAF() || IsHidden() || frozen || noSpecialDeath || deathFx[0] == '\0') {
        return false;
    }
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    // Where the falling body is now: the walking physics stayed where the monster died.
    SpawnFxAndNotify(deathFx, GetPhysics()->GetOrigin(), GetAxis(), &info, nullptr, true);
    // Hiding makes later contacts return early during the second before the entity is removed.
    Hide();
    PostEventMS(&EV_ImmediateRemove, DEATH_BURST_REMOVE_MS);
    return false;
}

// ---- moving and firing ----

void wqJetpackHarvesterSimple::AnimMove() {
    // Flying is switched off before every animated move, so the monster moves as a walker. The
    // move is then zkAI's own, called by name past the direct base class.
    physicsObj.SetFly(false);
    zkAI::AnimMove();
}

// The stride follows the map's own scale for the jet walker, whatever its value.
float wqJetpackHarvesterSimple::StrideScale() const { return spawnArgs.GetFloat("fly_scale", "1.0"); }

bool wqJetpackHarvesterSimple::TestAnimMoveMelee() { return TestMeleeBounds(); }

// A pushable moveable in the way is kicked aside even while the monster stands still.
bool wqJetpackHarvesterSimple::ReactToAnimMoveBlocker(zkEntity* blocker) {
    KickPushableBlocker(blocker);
    return true;
}

zkProjectile* wqJetpackHarvesterSimple::LaunchProjectile(const char* jointName, zkEntity* target,
                                                         bool clampToCone, const zkDict* def) {
    // Must succeed first: projectileDef is read right after it without a null test.
    if (!SelectLaunchProjectile(def)) {
        return nullptr;
    }
    const bool countsAsMine = projectileDef->GetInt("mine", "0") != 0;
    projectileFan_t fan;
    fan.accuracy = spawnArgs.GetFloat("attack_accuracy", "7");
    fan.cone = spawnArgs.GetFloat("attack_cone", "70");
    // Without a def the fan falls back to one projectile with no spread and no side push.
    fan.spreadDegrees = def != nullptr ? def->GetFloat("projectile_spread", "0") : 0.0f;
    fan.count = def != nullptr ? def->GetInt("num_projectiles", "1") : 1;
    fan.pitchWobble = false;
    fan.sidewaysSpread = true;
    fan.randomSidePush = def != nullptr ? def->GetFloat("launch_y", "0") : 0.0f;
    zkList<zkProjectile*> launched;
    zkProjectile* last = LaunchProjectileFan(jointName, target, clampToCone, fan, &launched);
    // Every projectile of the fan is recorded, though only the last is returned: a def with
    // num_projectiles 3 whose projectile has "mine" set adds three handles if all three launch.
    for (int i = 0; i < launched.Num() && countsAsMine; i++) {
        mines.Append(gameLocal.HandleOf(launched[i]));
    }
    return last;
}
