/*
 * Covers the harvester's fighting and dying: its chaff, leg smoke, early split into a torso
 * monster and gibbing. A launched projectile reaches WantsChaff through an event, and a second
 * event passes it to FireChaff, which restarts the delay that WantsChaff checks. Damage decides
 * for each hit whether the split is allowed before the base class handles that hit, and Pain then
 * acts on that flag and updates the smoke. StartPreDeath replaces the harvester with a new entity,
 * handing over its targets and passageway state as spawn arguments, which Spawn reads back on the
 * other side.
 */
#include "game/specific/monsters/harvester/Harvester.h"

#include <cmath>

#include "baselib/math/Math.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/Utils.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/entity/EntityFx.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/props/Passageway.h"

extern const zkEventDef EV_Projectile_OnProjectileLaunch;
extern const zkEventDef EV_AppendFxToList;
extern const zkEventDef EV_ImmediateRemove;

const zkEventDef EV_Harvester_AntiProjectileAttack("<antiProjectileAttack>", "e");
const zkEventDef EV_Harvester_StartPreDeath("<startPreDeath>");
const zkEventDef EV_Harvester_HandlePassageway("<handlePassageway>");
// The letters give the argument types, an entity and then an integer, and must agree with the
// handler's parameters.
const zkEventDef EV_Harvester_UseThisPassageway("useThisPassageway", "ed");
const zkEventDef EV_Harvester_GibOnDeath("gibOnDeath", "d");

ZK_CLASS_DECLARATION(wqMonsterAI, wqHarvesterSimple)
    ZK_EVENT(EV_Projectile_OnProjectileLaunch, wqHarvesterSimple::Event_OnProjectileLaunch)
    ZK_EVENT(EV_Harvester_AntiProjectileAttack, wqHarvesterSimple::Event_AntiProjectileAttack)
    ZK_EVENT(EV_Harvester_StartPreDeath, wqHarvesterSimple::Event_StartPreDeath)
    ZK_EVENT(EV_Harvester_HandlePassageway, wqHarvesterSimple::Event_HandlePassageway)
    ZK_EVENT(EV_EnterPassageway, wqHarvesterSimple::Event_EnterPassageway)
    ZK_EVENT(EV_ExitPassageway, wqHarvesterSimple::Event_ExitPassageway)
    ZK_EVENT(EV_Harvester_UseThisPassageway, wqHarvesterSimple::Event_UseThisPassageway)
    ZK_EVENT(EV_AppendFxToList, wqHarvesterSimple::Event_AppendFxToList)
    ZK_EVENT(EV_Harvester_GibOnDeath, wqHarvesterSimple::Event_GibOnDeath)
ZK_END_CLASS

namespace {

// Spawn argument keys, indexed by leg number; each value names the joint that the leg's smoke is
// bound to.
constexpr const char* LEG_JOINT_KEYS[wqHarvesterSimple::LEG_COUNT] = {
    "bone_smoke_front_left", "bone_smoke_front_right", "bone_smoke_rear_left", "bone_smoke_rear_right"};

}  // namespace

wqHarvesterSimple::wqHarvesterSimple() = default;

wqHarvesterSimple::~wqHarvesterSimple() = default;

// Entities are kept as handles, so one that has since been removed reads as null here and callers
// have to test for it.
zkEntity* wqHarvesterSimple::LastPassageway() const { return gameLocal.EntityForHandle(lastPassageway); }
zkEntity* wqHarvesterSimple::DesignatedPassageway() const { return gameLocal.EntityForHandle(designatedPassageway); }
zkEntity* wqHarvesterSimple::SmokeFx(int leg) const { return gameLocal.EntityForHandle(smokeFx[leg]); }

void wqHarvesterSimple::Spawn() {
    preDeathAllowed = true;
    lastAntiProjectileTime = 0;
    lastExitTime = 0;
    // AddTargetKeys writes this key, so a harvester spawned from another one carries on its count
    // of passageway visits.
    passageCount = spawnArgs.GetInt("passage_count", "0");
    smokes = spawnArgs.GetInt("smokes", "0") != 0;
    gibOnDeath = false;
}

// The order of the writes must match the reads in Restore exactly, as the values carry no names.
void wqHarvesterSimple::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(preDeathAllowed);
    savefile->WriteInt(lastAntiProjectileTime);
    savefile->WriteInt(passageCount);
    savefile->WriteBool(gibOnDeath);
    savefile->WriteInt(lastExitTime);
    savefile->WriteInt(lastPassageway);
    savefile->WriteInt(designatedPassageway);
}

void wqHarvesterSimple::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(preDeathAllowed);
    savefile->ReadInt(lastAntiProjectileTime);
    savefile->ReadInt(passageCount);
    savefile->ReadBool(gibOnDeath);
    savefile->ReadInt(lastExitTime);
    savefile->ReadInt(lastPassageway);
    savefile->ReadInt(designatedPassageway);
    // Not in the save file: it is derived again from the spawn arguments, which must be in place
    // by now.
    smokes = spawnArgs.GetInt("smokes", "0") != 0;
}

void wqHarvesterSimple::LinkScriptVariables() {
    wqMonsterAI::LinkScriptVariables();
    const scriptBinding_t bindings[] = {
        {"AI_CLIMB_RANGE", nullptr, &AI_CLIMB_RANGE},
        {"AI_PASSAGEWAY_HEALTH", nullptr, &AI_PASSAGEWAY_HEALTH},
    };
    BindScriptVariables(bindings, sizeof(bindings) / sizeof(bindings[0]));
}

// The health at or below which the legs smoke. EnterPassageway lowers it on repeated visits.
float wqHarvesterSimple::PassagewayHealth() const { return AI_PASSAGEWAY_HEALTH.Get(); }

// ---- chaff against incoming shots ----

int wqHarvesterSimple::ChaffDelay() const {
    // A higher DDA value shortens the wait. With a minimum of 1000, a maximum of 3000 and a DDA
    // value of 0.25 it is 1000 + 0.75 * 2000 = 2500 ms; a value of 1 gives the minimum.
    const float least = spawnArgs.GetFloat("dda_delay_min", "0");
    const float most = spawnArgs.GetFloat("dda_delay_max", "0");
    return static_cast<int>(least + (1.0f - gameLocal.GetDDAValue()) * (most - least));
}

bool wqHarvesterSimple::WantsChaff(zkEntity* projectile) const {
    if (projectile == nullptr || gameLocal.time - lastAntiProjectileTime < ChaffDelay()) {
        return false;
    }
    // Only a projectile has an owner to ask for. Without one the hostility test is skipped and the
    // entity's own axis serves as the threat direction.
    zkEntity* owner = projectile->IsType(zkProjectile::Type) ? static_cast<zkProjectile*>(projectile)->GetOwner()
                                                             : nullptr;
    if (owner != nullptr && (ReactionTo(owner) & (REACTION_DAMAGE | REACTION_SIGHT)) == 0) {
        return false;
    }
    // Where the shooter looks, not its body's axis: a player's body keeps the world's axes whatever his view.
    const zkVec3 threat = owner != nullptr ? FacingOf(owner) : projectile->GetPhysics()->GetAxis()[0];
    // The two directions must oppose each other: -1 is exactly head-on, and -0.7 lets through
    // shooters up to about 45 degrees off that line. A shot from the side gives about 0 and is
    // ignored.
    return ViewAxisInWorld()[0] * threat <= HEAD_ON_DOT;
}

void wqHarvesterSimple::Event_OnProjectileLaunch(zkEntity* projectile) {
    if (WantsChaff(projectile)) {
        ProcessEvent(&EV_Harvester_AntiProjectileAttack, projectile);
    }
}

void wqHarvesterSimple::Event_AntiProjectileAttack(zkEntity* projectile) { FireChaff(projectile); }

void wqHarvesterSimple::FireChaff(zkEntity* projectile) {
    // Leaving here does not touch lastAntiProjectileTime, so a refused burst costs no delay.
    if (spawnArgs.GetInt("block_projectiles", "1") == 0 || projectile == nullptr) {
        return;
    }
    const char* chaffName = spawnArgs.GetString("def_chaff", "");
    const zkDict* chaffDef = gameLocal.FindEntityDefDict(chaffName, false);
    // The definition is dereferenced further down, so this relies on Error not returning.
    if (chaffDef == nullptr) {
        gameLocal.Error("Unknown def_chaff:  %s\n", chaffName);
    }
    // The torso state plays it, and uses up its blend count even when the model lacks the anim.
    const int anim = GetAnim(ANIMCHANNEL_TORSO, "antiprojectile_attack");
    if (anim != 0) {
        torsoAnim.idleAnim = false;
    }
    torsoAnim.PlayAnim(anim);
    zkVec3 aim = projectile->GetPhysics()->GetOrigin() - physicsObj.GetOrigin();
    aim.Normalize();
    // Lowering the unit vector rather than the raw offset makes the drop independent of distance.
    // A level aim (1, 0, 0) becomes (1, 0, -0.3), about 17 degrees downwards, and is then made
    // unit length again.
    aim.z -= CHAFF_AIM_DROP;
    aim.Normalize();
    const zkMat3 frame = aim.ToMat3();
    const zkVec3 start = physicsObj.GetOrigin() + zkVec3(0.0f, 0.0f, CHAFF_RAISE);
    const float spread = spawnArgs.GetFloat("shieldSpread", "10") * zkMath::DEG2RAD;
    const float yawSpread = spawnArgs.GetFloat("shieldYawSpread", "10") * zkMath::DEG2RAD;
    const int count = spawnArgs.GetInt("shieldNumProj", "10");
    for (int i = 0; i < count; i++) {
        // The square root spreads the pieces evenly over the cone's cross-section; a plain random
        // fraction would crowd them round the centre.
        const float a = std::sqrt(gameLocal.RandomFraction()) * spread;
        const float s = zkMath::TWO_PI * gameLocal.RandomFraction();
        // The yaw spread is added to the angle of the sideways part only, giving a wide, flat fan.
        // With both spreads at 10 degrees a piece strays up to sin 10 = 0.17 vertically but up to
        // sin 20 = 0.34 sideways.
        zkVec3 dir = frame[0] + frame[2] * (std::sin(a) * std::sin(s)) - frame[1] * (std::sin(a + yawSpread) * std::cos(s));
        dir.Normalize();
        zkEntity* spawned = nullptr;
        gameLocal.SpawnEntityDef(*chaffDef, &spawned);
        // A piece that fails to spawn is passed over and the rest of the burst goes on.
        if (spawned == nullptr || !spawned->IsType(zkProjectile::Type)) {
            continue;
        }
        auto* chaff = static_cast<zkProjectile*>(spawned);
        chaff->CreateWithDirection(this, start, dir);
        chaff->LaunchWithDirection(start, dir, vec3Zero, 0.0f, 1.0f, 1.0f);
    }
    lastAntiProjectileTime = gameLocal.time;
}

// ---- damage, pain and death ----

void wqHarvesterSimple::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                               const char* damageDefName, float damageScale, int location) {
    // Self-inflicted damage stops here, which is why HandlePassageway calls the base class's
    // Damage directly to kill a stuck harvester.
    if (attacker == this) {
        return;
    }
    // The flag is worked out afresh for each hit on a living harvester, before the base class call
    // below, so that Pain sees the value belonging to this hit.
    if (!AI_DEAD.Get()) {
        const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName != nullptr ? damageDefName : "", false);
        if (damageDef != nullptr) {
            // Ice on a harvester that can freeze rules out both gibbing by default and the split
            // into a torso.
            if (damageDef->GetInt("ice", "0") != 0 && spawnArgs.GetInt("can_freeze", "0") != 0) {
                spawnArgs.Set("bAlwaysGib", "0");
                preDeathAllowed = false;
            } else {
                preDeathAllowed = true;
            }
            // Checked last so that it overrides whichever branch ran above.
            if (damageDef->GetInt("no_special_death", "0") != 0) {
                preDeathAllowed = false;
            }
        } else {
            preDeathAllowed = true;
        }
    }
    wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

bool wqHarvesterSimple::Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    // The default of -1 fails the test for a positive threshold, so a harvester without this key
    // never splits.
    const int threshold = spawnArgs.GetInt("predeath_thresh", "-1");
    if (preDeathAllowed && !gibOnDeath && threshold > 0 && health < threshold) {
        // Cleared before the roll, so a failed roll is not repeated for this hit; the next call to
        // Damage may allow another. With a frequency of 0.25 about one roll in four starts the
        // split.
        preDeathAllowed = false;
        if (spawnArgs.GetFloat("predeath_freq", "1") > gameLocal.RandomFraction()) {
            ProcessEvent(&EV_Harvester_StartPreDeath);
        }
    }
    UpdateSmokes();
    // Calls zkAI directly, passing over any Pain of wqMonsterAI.
    return zkAI::Pain(inflictor, attacker, damage, dir, location);
}

// Slot 0 stands for the whole set of smokes. With a threshold of 300 they start at 300 health and
// go at 301. Pain is the caller, so health gained in a passageway clears them only at the next
// pain.
void wqHarvesterSimple::UpdateSmokes() {
    if (!smokes) {
        return;
    }
    const float threshold = PassagewayHealth();
    if (SmokeFx(0) != nullptr) {
        if (threshold < static_cast<float>(health)) {
            RemoveSmokes();
        }
    } else if (static_cast<float>(health) <= threshold) {
        SpawnSmokes();
    }
}

void wqHarvesterSimple::SpawnSmokes() {
    const char* fx = spawnArgs.GetString("fx_smoke", "");
    if (fx[0] == '\0') {
        return;
    }
    for (int leg = 0; leg < LEG_COUNT; leg++) {
        if (SmokeFx(leg) != nullptr) {
            gameLocal.Warning("Harvester already had smoke particles for leg %i.\n", leg);
            continue;
        }
        const char* joint = spawnArgs.GetString(LEG_JOINT_KEYS[leg], "");
        zkVec3 offset = vec3Zero;
        zkMat3 axis = mat3Identity;
        // The joint's transform is relative to the model; the render entity's origin and axis turn
        // it into world space for the spawn call below.
        animator.GetJointTransform(animator.GetJointHandle(joint), gameLocal.time, offset, axis);
        wqFxInfo info;
        // Binding keeps the smoke on the moving leg, and since it is not removed when done, it
        // lasts until RemoveSmokes takes it away.
        info.SetBindEntity(this);
        info.SetBindJoint(joint);
        info.SetRemoveWhenDone(false);
        SpawnFxAndNotify(fx, renderEntity.origin + offset * renderEntity.axis, axis * renderEntity.axis, &info,
                         &EV_AppendFxToList, true);
    }
}

// Receives each smoke effect spawned by SpawnSmokes and stores it in the first slot that holds no
// living entity. With all slots taken the effect is not recorded.
void wqHarvesterSimple::Event_AppendFxToList(zkEntity* fx) {
    for (int& slot : smokeFx) {
        if (gameLocal.EntityForHandle(slot) == nullptr) {
            slot = gameLocal.HandleOf(fx);
            return;
        }
    }
}

// Switches all effects off first, then posts their removal and empties the slots. Empty slots are
// skipped, so calling it without any smoke does no harm.
void wqHarvesterSimple::RemoveSmokes() {
    for (int& slot : smokeFx) {
        zkEntity* fx = gameLocal.EntityForHandle(slot);
        if (fx != nullptr && fx->IsType(wqEntityFx::Type)) {
            static_cast<wqEntityFx*>(fx)->SetEffectOn(false);
        }
    }
    for (int& slot : smokeFx) {
        if (zkEntity* fx = gameLocal.EntityForHandle(slot); fx != nullptr) {
            fx->PostEventMS(&EV_ImmediateRemove, 0);
        }
        slot = 0;
    }
}

// Numbers only the targets that still exist, so the keys have no gaps: of three targets with the
// second one gone, the first becomes "target" and the third "target1".
void wqHarvesterSimple::AddTargetKeys(zkDict& args) const {
    int written = 0;
    for (int i = 0; i < targets.Num(); i++) {
        const zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        if (target == nullptr) {
            continue;
        }
        args.Set(written == 0 ? "target" : FormatTemp("target%i", written), target->GetName());
        written++;
    }
    args.Set("passage_health", FormatTemp("%i", static_cast<int>(PassagewayHealth())));
    args.Set("passage_count", FormatTemp("%i", passageCount));
}

void wqHarvesterSimple::StartPreDeath() {
    const char* fx = spawnArgs.GetString("fx_death", "");
    if (fx[0] != '\0') {
        wqFxInfo info;
        info.SetRemoveWhenDone(true);
        SpawnFx(fx, physicsObj.GetOrigin(), physicsObj.GetAxis(), &info, false);
    }
    const char* torsoName = spawnArgs.GetString("def_torso", "");
    const zkDict* torsoDef = gameLocal.FindEntityDefDict(torsoName, false);
    if (torsoDef == nullptr) {
        gameLocal.Error("Unknown def_torso:  %s\n", torsoName);
    }
    // A copy, because the definition is shared and the keys added below belong to this one torso.
    zkDict args = *torsoDef;
    if (args.FindKey("classname") == nullptr) {
        args.Set("classname", torsoName);
    }
    AddTargetKeys(args);
    args.Set("origin", physicsObj.GetOrigin().ToString(2));
    args.Set("rotation", physicsObj.GetAxis().ToString(2));
    // Must follow AddTargetKeys, which reads this list; from here on the torso holds the targets.
    targets.Clear();
    zkEntity* torso = nullptr;
    if (!gameLocal.SpawnEntityDef(args, &torso) || torso == nullptr) {
        gameLocal.Error("Failed to spawn ai torso.");
    }
    const char* debris = spawnArgs.GetString("def_gibDebrisSpawnerPreDeath", "");
    if (debris[0] != '\0') {
        wqUtils::SpawnDebrisMass(debris, this, 1);
    }
    // Health is set directly, without going through Killed. The hidden body stays for
    // TORSO_REMOVE_MS before it is removed.
    health = 0;
    Hide();
    PostEventMS(&EV_ImmediateRemove, TORSO_REMOVE_MS);
}

void wqHarvesterSimple::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir,
                               int location) {
    RemoveSmokes();
    wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
    // Gibbing comes after the base class has dealt with the death.
    if (gibOnDeath) {
        Gib(vec3Zero, GIB_DAMAGE_DEF);
    }
}

// The value comes from the words of the running animation event, not from the argument: "1" sets
// the flag, "0" clears it, and no words leave it as it was. While set, it also keeps Pain from
// starting the split.
void wqHarvesterSimple::Event_GibOnDeath(int /*argCount*/) {
    const zkList<zkStr>* words = wqAnim::RunningEventWords();
    if (words != nullptr && words->Num() > 0) {
        gibOnDeath = atoi((*words)[0].c_str()) != 0;
    }
}
