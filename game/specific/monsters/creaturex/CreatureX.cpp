/*
 * Sets up a creature with two mirrored guns, carries its state through saved games and takes the
 * small events that hand it effect entities. Spawn works in stages: counters first, then four
 * laser beams and the first laser update unless the creature is scripted, then burst beams, joint
 * beams and two rechargers if use_recharge is set. The parts are held in left and right as integer
 * handles; a beam handle is resolved through Beam and tested for null before use, so a beam that
 * failed to spawn is skipped. Save and Restore must walk the same fields in the same order.
 */
#include "game/specific/monsters/creaturex/CreatureX.h"

#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/ai/MonsterParts.h"
#include "game/specific/weapons/BeamSystem.h"
#include "ui/UserInterface.h"

using monsterparts::Beam;
using monsterparts::Remove;

// The string after the name gives the argument types and has to agree with the handler's
// parameters: "e" arrives as a zkEntity pointer, "v" as a zkVec3 pointer, "s" as a C string.
// Change the letter and the handler together.
const zkEventDef EV_CreatureX_SunBeamOn("sunBeamOn", nullptr, 'd');
const zkEventDef EV_CreatureX_SunBeamOff("sunBeamOff");
const zkEventDef EV_CreatureX_UpdateLasers("<updateLasers>");
const zkEventDef EV_CreatureX_AssignRightMuzzleFx("<assignRightMuzzleFx>", "e");
const zkEventDef EV_CreatureX_AssignLeftMuzzleFx("<assignLeftMuzzleFx>", "e");
const zkEventDef EV_CreatureX_AssignRightImpactFx("<assignRightImpactFx>", "e");
const zkEventDef EV_CreatureX_AssignLeftImpactFx("<assignLeftImpactFx>", "e");
const zkEventDef EV_CreatureX_SetGunOffset("setGunOffset", "v");
const zkEventDef EV_CreatureX_EndLeftBeams("<endLeftBeams>");
const zkEventDef EV_CreatureX_EndRightBeams("<endRightBeams>");
const zkEventDef EV_CreatureX_HudEvent("hudEvent", "s");
const zkEventDef EV_CreatureX_GunRecharge("gunRecharge", "d");
const zkEventDef EV_CreatureX_EndRecharge("endRecharge");
const zkEventDef EV_CreatureX_ResetRechargeBeam("<resetRechargeBeam>");
const zkEventDef EV_CreatureX_SparkLeft("<sparkLeft>");
const zkEventDef EV_CreatureX_SparkRight("<sparkRight>");
const zkEventDef EV_CreatureX_LeftGunDeath("<leftGunDeath>");
const zkEventDef EV_CreatureX_RightGunDeath("<rightGunDeath>");
const zkEventDef EV_CreatureX_StartRechargeBeams("<startRechargeBeams>");
const zkEventDef EV_CreatureX_AssignLeftRechargeFx("<assignLeftRechargeFx>", "e");
const zkEventDef EV_CreatureX_AssignRightRechargeFx("<assignRightRechargeFx>", "e");

// An event reaches its handler only through a row here, so a new event needs its definition, its
// handler and a row.
ZK_CLASS_DECLARATION(wqMonsterAI, wqCreatureX)
    ZK_EVENT(EV_CreatureX_SunBeamOn, wqCreatureX::Event_SunBeamOn)
    ZK_EVENT(EV_CreatureX_SunBeamOff, wqCreatureX::Event_SunBeamOff)
    ZK_EVENT(EV_CreatureX_UpdateLasers, wqCreatureX::Event_UpdateLasers)
    ZK_EVENT(EV_CreatureX_AssignRightMuzzleFx, wqCreatureX::Event_AssignRightMuzzleFx)
    ZK_EVENT(EV_CreatureX_AssignLeftMuzzleFx, wqCreatureX::Event_AssignLeftMuzzleFx)
    ZK_EVENT(EV_CreatureX_AssignRightImpactFx, wqCreatureX::Event_AssignRightImpactFx)
    ZK_EVENT(EV_CreatureX_AssignLeftImpactFx, wqCreatureX::Event_AssignLeftImpactFx)
    ZK_EVENT(EV_CreatureX_SetGunOffset, wqCreatureX::Event_SetGunOffset)
    ZK_EVENT(EV_CreatureX_EndLeftBeams, wqCreatureX::Event_EndLeftBeams)
    ZK_EVENT(EV_CreatureX_EndRightBeams, wqCreatureX::Event_EndRightBeams)
    ZK_EVENT(EV_CreatureX_HudEvent, wqCreatureX::Event_HudEvent)
    ZK_EVENT(EV_CreatureX_GunRecharge, wqCreatureX::Event_GunRecharge)
    ZK_EVENT(EV_CreatureX_EndRecharge, wqCreatureX::Event_EndRecharge)
    ZK_EVENT(EV_CreatureX_ResetRechargeBeam, wqCreatureX::Event_ResetRechargeBeam)
    ZK_EVENT(EV_CreatureX_SparkLeft, wqCreatureX::Event_SparkLeft)
    ZK_EVENT(EV_CreatureX_SparkRight, wqCreatureX::Event_SparkRight)
    ZK_EVENT(EV_CreatureX_LeftGunDeath, wqCreatureX::Event_LeftGunDeath)
    ZK_EVENT(EV_CreatureX_RightGunDeath, wqCreatureX::Event_RightGunDeath)
    ZK_EVENT(EV_CreatureX_StartRechargeBeams, wqCreatureX::Event_StartRechargeBeams)
    ZK_EVENT(EV_CreatureX_AssignLeftRechargeFx, wqCreatureX::Event_AssignLeftRechargeFx)
    ZK_EVENT(EV_CreatureX_AssignRightRechargeFx, wqCreatureX::Event_AssignRightRechargeFx)
ZK_END_CLASS

const wqCreatureX::gunSide_t wqCreatureX::LEFT_SIDE = {
    true, "laser_bone_left", "damage_bone_left", "recharge_bone_left", "gun_bone_left", "muzzle_bone_left", "0.9",
    "skin_nogun_left", "left_recharger", &EV_CreatureX_LeftGunDeath, &EV_CreatureX_SparkLeft,
    &EV_CreatureX_EndLeftBeams, &EV_CreatureX_AssignLeftMuzzleFx, &EV_CreatureX_AssignLeftImpactFx,
    &EV_CreatureX_AssignLeftRechargeFx};
// The initialisers are positional and follow the order of LEFT_SIDE, so a new field must go into
// the same place in both tables. The bone entries are spawn argument keys, not joint names. The
// event pointers must be the right-hand ones, or work on this gun would be posted to the other.
const wqCreatureX::gunSide_t wqCreatureX::RIGHT_SIDE = {
    false, "laser_bone_right", "damage_bone_right", "recharge_bone_right", "gun_bone_right", "muzzle_bone_right", "1",
    "skin_nogun_right", "right_recharger", &EV_CreatureX_RightGunDeath, &EV_CreatureX_SparkRight,
    &EV_CreatureX_EndRightBeams, &EV_CreatureX_AssignRightMuzzleFx, &EV_CreatureX_AssignRightImpactFx,
    &EV_CreatureX_AssignRightRechargeFx};

wqCreatureX::wqCreatureX() {
    // Set before anything is appended, so the lists grow in steps of this size from their first
    // entry.
    left.burstBeams.SetGranularity(BURST_LIST_GRANULARITY);
    right.burstBeams.SetGranularity(BURST_LIST_GRANULARITY);
}

// The burst, recharge, damage and retract beams and the rechargers outlive the creature.
wqCreatureX::~wqCreatureX() {
    RemoveLeftGunEffects();
    RemoveRightGunEffects();
    // These removals also run for a scripted creature, which leaves Spawn before any laser is
    // made.
    Remove(right.laser);
    Remove(left.laser);
    Remove(left.laserRoot);
    Remove(right.laserRoot);
    // The lists hold plain integers, so clearing them forgets the handles and does not itself
    // remove a beam.
    left.burstBeams.Clear();
    right.burstBeams.Clear();
}

// SpawnRecharger stores the handle of whatever def_recharger spawned, monster or not. The type
// check makes the cast valid, and an entity of another class comes back as null just like a
// missing one, so callers have to test the result.
wqMonsterAI* wqCreatureX::Recharger(const gun_t& gun) const {
    zkEntity* ent = monsterparts::Entity(gun.recharger);
    return ent != nullptr && ent->IsType(wqMonsterAI::Type) ? static_cast<wqMonsterAI*>(ent) : nullptr;
}

zkMat3 wqCreatureX::WorldViewAxis() const { return ViewAxisInWorld(); }

// The joint's world origin; the creature's origin when the model lacks the joint.
zkVec3 wqCreatureX::JointOrigin(const char* boneKey) {
    // boneKey is the name of a spawn argument whose value names the joint; handing in a joint name
    // directly would look up the wrong thing. The origin is filled in first because it is the
    // fallback result, and the axis is fetched only because the call needs somewhere to put it.
    zkVec3 origin = physicsObj.GetOrigin();
    zkMat3 axis = mat3Identity;
    GetJointWorldTransformByName(spawnArgs.GetString(boneKey, ""), origin, axis);
    return origin;
}

// ---- set-up ----

void wqCreatureX::Spawn() {
    for (gun_t* gun : {&left, &right}) {
        gun->laserStart = gun->laserEnd = gun->laserPoint = vec3Zero;
        gun->laserOn = false;
        gun->nextZapTime = 0;
    }
    nextBeamJitterTime = 0;
    spareInts[0] = spareInts[1] = 0;
    nextHealthTickTime = 0;
    // Both guns start from the same two spawn arguments but count down separately; without the
    // arguments a gun has 3 lives and 20 health.
    gunLives[0] = gunLives[1] = spawnArgs.GetInt("gun_lives", "3");
    gunHealth[0] = gunHealth[1] = spawnArgs.GetInt("gun_health", "20");
    scripted = spawnArgs.GetInt("scripted", "0") != 0;
    numBurstBeams = 0;
    // A scripted creature gets no lasers, no laser update event, no burst beams and no rechargers.
    // numBurstBeams is set to zero before this return, so loops over the burst lists have nothing
    // to walk.
    if (scripted) {
        return;
    }
    SpawnLasers();
    // Posted after SpawnLasers so that the beams are in place when the first update runs. This
    // posts a single update, laser_freq seconds ahead, 0.1 by default.
    PostEventSec(&EV_CreatureX_UpdateLasers, SpawnPeriod("laser_freq", "0.1"));
    left.burstBeams.Clear();
    right.burstBeams.Clear();
    // Without use_recharge the creature keeps its lasers and stops here, with both burst lists
    // empty and numBurstBeams still zero.
    if (spawnArgs.GetInt("use_recharge", "0") == 0) {
        return;
    }
    // A negative count makes no beams and keeps the lists' length in step with it.
    const int wanted = spawnArgs.GetInt("num_burst_beams", "4");
    numBurstBeams = wanted > 0 ? wanted : 0;
    // One beam goes to each side per pass, keeping the lists equally long: the default count of 4
    // gives four entries on the left and four on the right, eight beams in all.
    for (int i = 0; i < numBurstBeams; i++) {
        SpawnBurstBeams(left.burstBeams, "damage_bone_left");
        SpawnBurstBeams(right.burstBeams, "damage_bone_right");
    }
    // These six beams sit on the laser joints, unlike the burst beams, which sit on the damage
    // joints.
    left.rechargeBeam = SpawnJointBeam("def_beamRecharge", "laser_bone_left");
    right.rechargeBeam = SpawnJointBeam("def_beamRecharge", "laser_bone_right");
    left.damageBeam = SpawnJointBeam("def_beamDamage", "laser_bone_left");
    right.damageBeam = SpawnJointBeam("def_beamDamage", "laser_bone_right");
    left.retractBeam = SpawnJointBeam("def_beamRetract", "laser_bone_left");
    right.retractBeam = SpawnJointBeam("def_beamRetract", "laser_bone_right");
    SpawnRechargers();
}

// Each gun gets two beams from the same declaration: a root that is bound to the laser joint and
// moves with it, and a free one that is only placed ahead of the joint.
void wqCreatureX::SpawnLasers() {
    const char* decl = spawnArgs.GetString("def_beamLaser", "");
    right.laser = monsterparts::SpawnBeam(decl);
    left.laser = monsterparts::SpawnBeam(decl);
    right.laserRoot = monsterparts::SpawnBeam(decl);
    left.laserRoot = monsterparts::SpawnBeam(decl);
    PlaceLaser(right.laser, "laser_bone_right", false);
    PlaceLaser(left.laser, "laser_bone_left", false);
    PlaceLaser(right.laserRoot, "laser_bone_right", true);
    PlaceLaser(left.laserRoot, "laser_bone_left", true);
}

void wqCreatureX::PlaceLaser(int handle, const char* laserBone, bool root) {
    wqBeamSystem* beam = Beam(handle);
    if (beam == nullptr) {
        return;
    }
    const zkVec3 joint = JointOrigin(laserBone);
    if (root) {
        beam->SetOrigin(joint);
        beam->BindToJoint(this, spawnArgs.GetString(laserBone, ""), false);
    } else {
        // Row 0 of the view axis is the forward direction. With the joint at (10, 0, 64) and the
        // creature facing along +x, the beam lands at (10 + FREE_LASER_AHEAD, 0, 64). It is not
        // bound, so it stays there until something moves it.
        beam->SetOrigin(joint + WorldViewAxis()[0] * FREE_LASER_AHEAD);
    }
    beam->Activate(false);
}

// A failed spawn still takes its place, so the list always holds numBurstBeams entries.
void wqCreatureX::SpawnBurstBeams(zkList<int>& list, const char* damageBone) {
    const int handle = monsterparts::SpawnBeam(spawnArgs.GetString("def_beamBurst", ""));
    // Appended before the null test on purpose: skipping a failed beam would leave the list
    // shorter than numBurstBeams, and Restore rejects a count greater than either list's length.
    list.Append(handle);
    if (wqBeamSystem* beam = Beam(handle); beam != nullptr) {
        beam->Activate(false);
        beam->SetOrigin(JointOrigin(damageBone));
        beam->BindToJoint(this, spawnArgs.GetString(damageBone, ""), false);
    }
}

// Makes a beam that starts switched off, bound to the joint and hidden. It is moved to the joint
// before it is bound, so the binding begins from the right place.
int wqCreatureX::SpawnJointBeam(const char* defKey, const char* jointBone) {
    const int handle = monsterparts::SpawnBeam(spawnArgs.GetString(defKey, ""));
    if (wqBeamSystem* beam = Beam(handle); beam != nullptr) {
        beam->Activate(false);
        beam->SetOrigin(JointOrigin(jointBone));
        beam->BindToJoint(this, spawnArgs.GetString(jointBone, ""), false);
        beam->Hide();
    }
    // Returned even when the spawn failed, so users of the handle must resolve it through Beam and
    // test for null.
    return handle;
}

void wqCreatureX::SpawnRechargers() {
    const char* defName = spawnArgs.GetString("def_recharger", "");
    const zkDict* def = gameLocal.FindEntityDefDict(defName, false);
    // A creature with use_recharge set must name a valid def_recharger; an unknown name is an
    // error, not a creature without rechargers. The dereferences below rely on Error not
    // returning.
    if (def == nullptr) {
        gameLocal.Error("Unknown def_recharger:  %s\n", defName);
    }
    left.recharger = SpawnRecharger(*def, "left_recharger");
    right.recharger = SpawnRecharger(*def, "right_recharger");
}

int wqCreatureX::SpawnRecharger(const zkDict& def, const char* sideKey) {
    const zkDict args = def;
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    // A recharger that fails to spawn is recorded as handle 0, and the creature carries on without
    // it.
    if (ent == nullptr) {
        return 0;
    }
    // The recharger is about to be placed at the creature's own origin, inside its body. With its
    // clip model disabled and an empty clip mask, neither blocks the other there.
    ent->GetPhysics()->DisableClip();
    ent->GetPhysics()->SetClipMask(0);
    // Monsters have their own way of hiding, so plain Hide is left for entities of other classes.
    if (ent->IsType(wqMonsterAI::Type)) {
        static_cast<wqMonsterAI*>(ent)->Event_HideNoDormant();
    } else {
        ent->Hide();
    }
    ent->SetOrigin(physicsObj.GetOrigin());
    if (ent->IsType(zkAI::Type)) {
        static_cast<zkAI*>(ent)->SetEnemy(this);
    }
    // Marks which gun the recharger belongs to. The key is set on the spawned entity after the
    // spawn call, so it cannot be read while the entity is spawning.
    ent->spawnArgs.Set(sideKey, "1");
    return gameLocal.HandleOf(ent);
}

// ---- persistence ----

void wqCreatureX::Save(zkSaveGame* savefile) const {
    // The values carry no names, so only their order identifies them. That order is not uniform:
    // the laser handles go right then left, the laserOn flags left then right. A change here needs
    // the same change at the same place in Restore.
    savefile->WriteInt(right.laser);
    savefile->WriteInt(left.laser);
    savefile->WriteBool(left.laserOn);
    savefile->WriteBool(right.laserOn);
    monsterparts::WriteHandles(savefile, left.burstBeams);
    monsterparts::WriteHandles(savefile, right.burstBeams);
    savefile->WriteInt(numBurstBeams);
    savefile->WriteInt(gunHealth[0]);
    savefile->WriteInt(gunHealth[1]);
    // The offset is stored as angles, x as pitch, y as yaw and z as roll, and Restore unpacks it
    // that way: (1, 2, 3) is written as pitch 1, yaw 2, roll 3 and comes back as (1, 2, 3).
    savefile->WriteAngles(zkAngles(gunOffset.x, gunOffset.y, gunOffset.z));
    savefile->WriteInt(nextBeamJitterTime);
    savefile->WriteInt(left.nextZapTime);
    savefile->WriteInt(right.nextZapTime);
    savefile->WriteInt(gunLives[0]);
    savefile->WriteInt(gunLives[1]);
    // All three vectors of the left gun come before those of the right, whereas the fields after
    // this loop alternate between the sides.
    for (const gun_t* gun : {&left, &right}) {
        savefile->WriteVec3(gun->laserStart);
        savefile->WriteVec3(gun->laserEnd);
        savefile->WriteVec3(gun->laserPoint);
    }
    savefile->WriteFloat(left.sweep);
    savefile->WriteFloat(right.sweep);
    savefile->WriteVec3(left.laserHit);
    savefile->WriteVec3(right.laserHit);
    // These two hold a place in the saved layout; leaving them out of only one of Save and Restore
    // would shift everything read after them.
    savefile->WriteInt(spareInts[0]);
    savefile->WriteInt(spareInts[1]);
    savefile->WriteInt(nextHealthTickTime);
    savefile->WriteInt(left.recharger);
    savefile->WriteInt(right.recharger);
    // Sixteen handles in left and right pairs. The list in Restore must keep this order, since a
    // swapped pair would still load but attach beams or effects to the wrong gun.
    for (const int handle : {left.rechargeBeam, right.rechargeBeam, left.damageBeam, right.damageBeam,
                             left.retractBeam, right.retractBeam, left.laserRoot, right.laserRoot, left.muzzleFx,
                             right.muzzleFx, left.impactFx, right.impactFx, left.weakPointFx, right.weakPointFx,
                             left.retractFx, right.retractFx}) {
        savefile->WriteInt(handle);
    }
    savefile->WriteInt(left.rechargerHealth);
    savefile->WriteInt(right.rechargerHealth);
    savefile->WriteBool(scripted);
}

void wqCreatureX::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(right.laser);
    savefile->ReadInt(left.laser);
    savefile->ReadBool(left.laserOn);
    savefile->ReadBool(right.laserOn);
    monsterparts::ReadHandles(savefile, left.burstBeams, "wqCreatureX::Restore: left burst beam");
    monsterparts::ReadHandles(savefile, right.burstBeams, "wqCreatureX::Restore: right burst beam");
    savefile->ReadInt(numBurstBeams);
    // Every use walks the first numBurstBeams entries of both lists.
    if (numBurstBeams < 0 || numBurstBeams > left.burstBeams.Num() || numBurstBeams > right.burstBeams.Num()) {
        // A saved count of 5 with lists of 4 would make those walks run off the end, so it is
        // refused here; a count of 3 with lists of 4 passes.
        savefile->Error("wqCreatureX::Restore: %d burst beams for lists of %d and %d", numBurstBeams,
                        left.burstBeams.Num(), right.burstBeams.Num());
    }
    savefile->ReadInt(gunHealth[0]);
    savefile->ReadInt(gunHealth[1]);
    zkAngles offset;
    savefile->ReadAngles(offset);
    gunOffset.Set(offset.pitch, offset.yaw, offset.roll);
    savefile->ReadInt(nextBeamJitterTime);
    savefile->ReadInt(left.nextZapTime);
    savefile->ReadInt(right.nextZapTime);
    savefile->ReadInt(gunLives[0]);
    savefile->ReadInt(gunLives[1]);
    for (gun_t* gun : {&left, &right}) {
        savefile->ReadVec3(gun->laserStart);
        savefile->ReadVec3(gun->laserEnd);
        savefile->ReadVec3(gun->laserPoint);
    }
    savefile->ReadFloat(left.sweep);
    savefile->ReadFloat(right.sweep);
    savefile->ReadVec3(left.laserHit);
    savefile->ReadVec3(right.laserHit);
    savefile->ReadInt(spareInts[0]);
    savefile->ReadInt(spareInts[1]);
    savefile->ReadInt(nextHealthTickTime);
    savefile->ReadInt(left.recharger);
    savefile->ReadInt(right.recharger);
    // The list holds pointers to the fields, so that the loop reads into the members themselves
    // and not into copies.
    for (int* handle : {&left.rechargeBeam, &right.rechargeBeam, &left.damageBeam, &right.damageBeam,
                        &left.retractBeam, &right.retractBeam, &left.laserRoot, &right.laserRoot, &left.muzzleFx,
                        &right.muzzleFx, &left.impactFx, &right.impactFx, &left.weakPointFx, &right.weakPointFx,
                        &left.retractFx, &right.retractFx}) {
        savefile->ReadInt(*handle);
    }
    savefile->ReadInt(left.rechargerHealth);
    savefile->ReadInt(right.rechargerHealth);
    savefile->ReadBool(scripted);
}

// ---- entity hooks ----

void wqCreatureX::Show() {
    // The base class shows the creature first, and the loop then hides and switches off its beams,
    // so they end up dark whatever the base call made visible. The burst beams are not in this
    // list.
    wqMonsterAI::Show();
    for (const int handle : {left.laserRoot, right.laserRoot, left.laser, right.laser, left.rechargeBeam,
                             right.rechargeBeam, left.damageBeam, right.damageBeam, left.retractBeam,
                             right.retractBeam}) {
        if (wqBeamSystem* beam = Beam(handle); beam != nullptr) {
            beam->Hide();
            beam->Activate(false);
        }
    }
}

void wqCreatureX::Activate(zkEntity* activator) { wqMonsterAI::Activate(activator); }

void wqCreatureX::LinkScriptVariables() {
    wqMonsterAI::LinkScriptVariables();
    // Each row ties a name used by the monster's script to the member that holds its value, so the
    // spelling must match the script's.
    const scriptBinding_t bindings[] = {
        {"AI_GUN_TRACKING", &AI_GUN_TRACKING, nullptr},   {"AI_RECHARGING", &AI_RECHARGING, nullptr},
        {"AI_LEFT_FIRE", &AI_LEFT_FIRE, nullptr},         {"AI_RIGHT_FIRE", &AI_RIGHT_FIRE, nullptr},
        {"AI_LEFT_DAMAGED", &AI_LEFT_DAMAGED, nullptr},   {"AI_RIGHT_DAMAGED", &AI_RIGHT_DAMAGED, nullptr},
        {"AI_FIRING_LASER", &AI_FIRING_LASER, nullptr},   {"AI_HEALTH_TICK", &AI_HEALTH_TICK, nullptr},
        {"AI_GUN_EXPLODE", &AI_GUN_EXPLODE, nullptr},
    };
    // The count comes from the array itself, so adding a row above is enough. This holds only
    // while bindings is a real array in this scope and not a pointer.
    BindScriptVariables(bindings, sizeof(bindings) / sizeof(bindings[0]));
}

// ---- small events ----

void wqCreatureX::Event_AssignRightMuzzleFx(zkEntity* fx) { right.muzzleFx = gameLocal.HandleOf(fx); }
// The assign events keep a handle instead of the pointer, so the effect can be looked up again
// later and saved as an integer.
void wqCreatureX::Event_AssignLeftMuzzleFx(zkEntity* fx) { left.muzzleFx = gameLocal.HandleOf(fx); }
void wqCreatureX::Event_AssignRightImpactFx(zkEntity* fx) { right.impactFx = gameLocal.HandleOf(fx); }
void wqCreatureX::Event_AssignLeftImpactFx(zkEntity* fx) { left.impactFx = gameLocal.HandleOf(fx); }
// The recharge effect is stored in weakPointFx, although the event's name speaks of recharge.
void wqCreatureX::Event_AssignLeftRechargeFx(zkEntity* fx) { left.weakPointFx = gameLocal.HandleOf(fx); }
void wqCreatureX::Event_AssignRightRechargeFx(zkEntity* fx) { right.weakPointFx = gameLocal.HandleOf(fx); }
// Copies the vector, so the caller's need not outlive the event.
void wqCreatureX::Event_SetGunOffset(const zkVec3* offset) { gunOffset = *offset; }

void wqCreatureX::Event_HudEvent(const char* name) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    // With no local player, or a player without a HUD, the event is dropped silently.
    if (player == nullptr || player->hud == nullptr) {
        return;
    }
    player->hud->HandleNamedEvent(name);
    // Follows the named event so that the HUD refreshes with whatever the event changed, at the
    // current game time.
    player->hud->StateChanged(gameLocal.time);
}
