// The AI's save-game record: the movement first, then facing, the body's
// physics, flying, attack and look state, the enemy picture and the pilot
// seat. What the spawn arguments decide again (the navigation binding, the
// script fields) is rebuilt instead of stored.

#include "game/ai/AI.h"

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/vehicles/Vehicle.h"
#include "sound/SoundShader.h"

// A restored count must fit what the list can hold; a hostile one fails the load.
namespace {

// Checks the count before any list is sized by it, so a damaged save can't ask for a huge
// allocation. what names the list in the error message.
int ReadListCount(zkRestoreGame* savefile, const char* what) {
    constexpr int MAX_RESTORED_ENTRIES = 4096;
    int count = 0;
    savefile->ReadInt(count);
    if (count < 0 || count > MAX_RESTORED_ENTRIES) {
        savefile->Error("zkAI::Restore: bad %s count %d", what, count);
    }
    return count;
}

// The list holding count default elements.
template <class T>
void ResetTo(zkList<T>& list, int count) {
    list.Clear();
    for (int i = 0; i < count; i++) {
        list.Append(T{});
    }
}

}  // namespace

// The values go out bare and without names, so Restore must read the same fields with the same
// types in the same order. A field added here has to be added at the same place there.
void zkAIMoveState::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(type);
    savefile->WriteInt(command);
    savefile->WriteInt(status);
    savefile->WriteVec3(destination);
    savefile->WriteVec3(direction);
    // Stored as an entity handle and not a pointer, so it can be looked up again after the load.
    savefile->WriteInt(goalEntity);
    savefile->WriteVec3(goalEntityOrigin);
    savefile->WriteInt(goalAreaNum);
    savefile->WriteInt(startTime);
    savefile->WriteInt(duration);
    savefile->WriteFloat(speed);
    savefile->WriteFloat(range);
    savefile->WriteFloat(wanderYaw);
    savefile->WriteInt(nextWanderTime);
    savefile->WriteInt(blockTime);
    savefile->WriteInt(obstacle);
    savefile->WriteVec3(lastMoveOrigin);
    savefile->WriteInt(lastMoveTime);
    savefile->WriteInt(attackAnim);
    savefile->WriteBool(avoidEnemy);
}

// Counterpart of Save, and also used for savedMove, so the range check at the end covers both move
// states.
void zkAIMoveState::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(type);
    savefile->ReadInt(command);
    savefile->ReadInt(status);
    savefile->ReadVec3(destination);
    savefile->ReadVec3(direction);
    savefile->ReadInt(goalEntity);
    savefile->ReadVec3(goalEntityOrigin);
    savefile->ReadInt(goalAreaNum);
    savefile->ReadInt(startTime);
    savefile->ReadInt(duration);
    savefile->ReadFloat(speed);
    savefile->ReadFloat(range);
    savefile->ReadFloat(wanderYaw);
    savefile->ReadInt(nextWanderTime);
    savefile->ReadInt(blockTime);
    savefile->ReadInt(obstacle);
    savefile->ReadVec3(lastMoveOrigin);
    savefile->ReadInt(lastMoveTime);
    savefile->ReadInt(attackAnim);
    savefile->ReadBool(avoidEnemy);
    // The move debug output names the command through the table of command names.
    if (command < MOVE_NONE || command >= NUM_MOVE_COMMANDS) {
        savefile->Error("zkAI::Restore: bad move command %d", command);
    }
}

// Fixes the order of the whole record, which Restore follows step by step. The two helper methods
// write their parts in the middle of it, so their place in the sequence matters as much as that of
// a single field.
void zkAI::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(travelFlags);
    move.Save(savefile);
    savedMove.Save(savefile);
    savefile->WriteFloat(kick_force);
    savefile->WriteBool(ignore_obstacles);
    savefile->WriteFloat(blockedRadius);
    savefile->WriteInt(blockedMoveTime);
    savefile->WriteInt(blockedAttackTime);

    // The braces hold copies, which is enough for writing; Restore has to list pointers to the
    // same members in the same order.
    for (float value : {idealYaw, currentYaw, turn_rate, turnVelocity, animTurnYaw, animTurnAmount, animTurnAngles}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteEmbeddedObject(physicsObj);

    for (float value : {fly_speed, fly_bob_strength, fly_bob_horz, fly_bob_vert}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteInt(fly_offset);
    for (float value : {fly_seek_scale, fly_roll_scale, fly_roll_max, flyRoll, fly_pitch_scale, fly_pitch_max, flyPitch}) {
        savefile->WriteFloat(value);
    }

    for (bool value : {allowMove, allowHiddenMovement, animate_z, af_push_moveables, hitCheckResult}) {
        savefile->WriteBool(value);
    }
    savefile->WriteInt(hitCheckTime);
    savefile->WriteInt(lastAttackTime);
    savefile->WriteFloat(melee_range);
    savefile->WriteFloat(projectile_height_to_distance_ratio);

    // The count goes first, because the reader needs it to size the list before the elements
    // arrive.
    savefile->WriteInt(launchOffsets.Num());
    for (int i = 0; i < launchOffsets.Num(); i++) {
        savefile->WriteVec3(launchOffsets[i]);
    }

    // The projectile's definition is saved by name, since a pointer means nothing in another
    // session. An empty name stands for having none.
    savefile->WriteString(spawnArgs.GetString("def_projectile", ""));
    savefile->WriteFloat(projectileRadius);
    savefile->WriteFloat(projectileSpeed);
    savefile->WriteVec3(projectileVelocity);
    savefile->WriteVec3(projectileGravity);
    savefile->WriteInt(pendingProjectile);
    savefile->WriteString(attack.c_str());

    savefile->WriteDecl(chatterSound);
    for (int value : {chatterMin, chatterMax, nextChatterTime, talkState, talkTarget, numCinematics, currentCinematic}) {
        savefile->WriteInt(value);
    }
    savefile->WriteBool(jointControlEnabled);
    savefile->WriteInt(lookTargetEntity);
    savefile->WriteVec3(lookTargetPos);
    savefile->WriteInt(lookUntilTime);
    savefile->WriteInt(nextHeadAlignTime);
    savefile->WriteInt(headAlignForcedUntil);
    for (const zkAngles& value : {eyeAngles, headAngles, headGoalAngles, lookMin, lookMax}) {
        savefile->WriteAngles(value);
    }
    SaveLookAndParticles(savefile);
    SaveEnemyAndEyes(savefile);

    // Notes whether the AI's own physics object was the active one. Restore acts on it only after
    // the bindings have been rebuilt.
    savefile->WriteBool(GetPhysics() == &physicsObj);
    savefile->WriteInt(defaultProjectileIndex);
    savefile->WriteFloat(reservedValue);
    savefile->WriteInt(reservedCount);
    savefile->WriteEmbeddedObject(pilotInterface);
    savefile->WriteBool(monsterFlag);
}

void zkAI::SaveLookAndParticles(zkSaveGame* savefile) const {
    // One count serves both lists, so lookJoints and lookJointAngles must be of equal length. The
    // same holds for the head's pair below.
    savefile->WriteInt(lookJoints.Num());
    for (int i = 0; i < lookJoints.Num(); i++) {
        savefile->WriteInt(lookJoints[i]);
        savefile->WriteAngles(lookJointAngles[i]);
    }
    savefile->WriteInt(headLookJoints.Num());
    for (int i = 0; i < headLookJoints.Num(); i++) {
        savefile->WriteInt(headLookJoints[i]);
        savefile->WriteAngles(headLookJointAngles[i]);
    }
    savefile->WriteFloat(shrivelRate);
    savefile->WriteInt(shrivelStart);
    savefile->WriteInt(particles.Num());
    for (int i = 0; i < particles.Num(); i++) {
        savefile->WriteDecl(particles[i].particle);
        savefile->WriteInt(particles[i].time);
        savefile->WriteInt(particles[i].joint);
    }
    savefile->WriteBool(particlesRestart);
    savefile->WriteBool(useBoneAxis);
}

void zkAI::SaveEnemyAndEyes(zkSaveGame* savefile) const {
    savefile->WriteInt(enemy);
    for (const zkVec3& value : {visibleEnemyPos, enemyEyeOffset, visibleReachableEnemyPos, reachableEnemyPos}) {
        savefile->WriteVec3(value);
    }
    savefile->WriteBool(wakeOnFlashlight);
    savefile->WriteAngles(eyeMin);
    savefile->WriteAngles(eyeMax);
    for (float value : {eyeVerticalOffset, eyeHorizontalOffset, eyeFocusRate, headFocusRate}) {
        savefile->WriteFloat(value);
    }
    for (int value : {headAlignInterval, flashJoint, muzzleFlashEnd, focusJoint, orientationJoint, flyTiltJoint}) {
        savefile->WriteInt(value);
    }
}

// Reads the record in the order of Save. The rebuilding steps in between take nothing from the
// file, but each one needs values read before it, so they can't be moved up freely.
void zkAI::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(travelFlags);
    move.Restore(savefile);
    savedMove.Restore(savefile);
    savefile->ReadFloat(kick_force);
    savefile->ReadBool(ignore_obstacles);
    savefile->ReadFloat(blockedRadius);
    savefile->ReadInt(blockedMoveTime);
    savefile->ReadInt(blockedAttackTime);

    // Pointers, because the values must land in the members; the order is that of the matching
    // list in Save.
    for (float* value : {&idealYaw, &currentYaw, &turn_rate, &turnVelocity, &animTurnYaw, &animTurnAmount,
                         &animTurnAngles}) {
        savefile->ReadFloat(*value);
    }
    savefile->ReadEmbeddedObject(physicsObj);

    for (float* value : {&fly_speed, &fly_bob_strength, &fly_bob_horz, &fly_bob_vert}) {
        savefile->ReadFloat(*value);
    }
    savefile->ReadInt(fly_offset);
    for (float* value : {&fly_seek_scale, &fly_roll_scale, &fly_roll_max, &flyRoll, &fly_pitch_scale, &fly_pitch_max,
                         &flyPitch}) {
        savefile->ReadFloat(*value);
    }

    for (bool* value : {&allowMove, &allowHiddenMovement, &animate_z, &af_push_moveables, &hitCheckResult}) {
        savefile->ReadBool(*value);
    }
    savefile->ReadInt(hitCheckTime);
    savefile->ReadInt(lastAttackTime);
    savefile->ReadFloat(melee_range);
    savefile->ReadFloat(projectile_height_to_distance_ratio);

    const int count = ReadListCount(savefile, "launch offset");
    ResetTo(launchOffsets, count);
    for (int i = 0; i < count; i++) {
        savefile->ReadVec3(launchOffsets[i]);
    }

    zkStr projectileName;
    savefile->ReadString(projectileName);
    // Cleared first, so that an empty or unknown name leaves no definition behind. An unknown name
    // only earns a warning and the load goes on.
    projectileDef = nullptr;
    if (projectileName.Length() > 0) {
        projectileDef = gameLocal.FindEntityDefDict(projectileName.c_str(), false);
        if (projectileDef == nullptr) {
            gameLocal.Warning("Unknown projectileDef '%s'", projectileName.c_str());
        }
    }
    // These values are read back even though the kinds are measured again later, because
    // RebuildProjectileInfos uses them to put the current projectile back.
    savefile->ReadFloat(projectileRadius);
    savefile->ReadFloat(projectileSpeed);
    savefile->ReadVec3(projectileVelocity);
    savefile->ReadVec3(projectileGravity);
    savefile->ReadInt(pendingProjectile);
    savefile->ReadString(attack);

    savefile->ReadSoundShader(chatterSound);
    for (int* value : {&chatterMin, &chatterMax, &nextChatterTime, &talkState, &talkTarget, &numCinematics,
                       &currentCinematic}) {
        savefile->ReadInt(*value);
    }
    savefile->ReadBool(jointControlEnabled);
    savefile->ReadInt(lookTargetEntity);
    savefile->ReadVec3(lookTargetPos);
    savefile->ReadInt(lookUntilTime);
    savefile->ReadInt(nextHeadAlignTime);
    savefile->ReadInt(headAlignForcedUntil);
    for (zkAngles* value : {&eyeAngles, &headAngles, &headGoalAngles, &lookMin, &lookMax}) {
        savefile->ReadAngles(*value);
    }
    RestoreLookAndParticles(savefile);
    RestoreEnemyAndEyes(savefile);

    bool usesOwnPhysics = false;
    savefile->ReadBool(usesOwnPhysics);
    // Must come before the goal area check, which needs the navigation that is bound here.
    RestoreBindings();
    // The next frame's path search indexes the navigation file with the goal area.
    if (move.goalAreaNum < 0 || (aas != nullptr && !IsAreaOrNone(*aas, move.goalAreaNum))) {
        savefile->Error("zkAI::Restore: bad move goal area %d", move.goalAreaNum);
    }
    // Only the pointer: installing the physics anew would wake a body the save had at rest and have the
    // next frame sort the active list again, so the loaded game would not play on as the saved one.
    if (usesOwnPhysics) {
        SetPhysicsPointer(&physicsObj);
    }
    // A missile held for a later launch stays held (the kinds are measured with projectiles of their own), so
    // the loaded game fires it as the saved one would have instead of leaving it hanging where it was made.
    RebuildProjectileInfos();

    // Read after the rebuild above, so the saved index has the last word over anything the rebuild
    // may have put there.
    savefile->ReadInt(defaultProjectileIndex);
    savefile->ReadFloat(reservedValue);
    savefile->ReadInt(reservedCount);
    savefile->ReadEmbeddedObject(pilotInterface);
    SetVehicleInterface(&pilotInterface);
    // The pilot interface is a member of this AI, so a vehicle it was seated in has to be given
    // its address anew. An AI without a vehicle skips this.
    if (wqVehicle* vehicle = pilotInterface.GetVehicle(); vehicle != nullptr) {
        vehicle->RestorePilotInterface(&pilotInterface);
    }
    savefile->ReadBool(monsterFlag);
}

void zkAI::RestoreLookAndParticles(zkRestoreGame* savefile) {
    int count = ReadListCount(savefile, "look joint");
    // Both lists of the pair get the same count, as only one was saved; reading the angles by
    // index depends on it.
    ResetTo(lookJoints, count);
    ResetTo(lookJointAngles, count);
    for (int i = 0; i < count; i++) {
        savefile->ReadInt(lookJoints[i]);
        savefile->ReadAngles(lookJointAngles[i]);
    }
    count = ReadListCount(savefile, "head look joint");
    ResetTo(headLookJoints, count);
    ResetTo(headLookJointAngles, count);
    for (int i = 0; i < count; i++) {
        savefile->ReadInt(headLookJoints[i]);
        savefile->ReadAngles(headLookJointAngles[i]);
    }
    savefile->ReadFloat(shrivelRate);
    savefile->ReadInt(shrivelStart);
    count = ReadListCount(savefile, "particle");
    // Each entry starts out as a default one and is then filled in the order of Save: effect,
    // time, joint.
    ResetTo(particles, count);
    for (int i = 0; i < count; i++) {
        savefile->ReadParticle(particles[i].particle);
        savefile->ReadInt(particles[i].time);
        savefile->ReadInt(particles[i].joint);
    }
    savefile->ReadBool(particlesRestart);
    savefile->ReadBool(useBoneAxis);
}

void zkAI::RestoreEnemyAndEyes(zkRestoreGame* savefile) {
    // Only the handle is read here, without checking whether the entity exists.
    savefile->ReadInt(enemy);
    for (zkVec3* value : {&visibleEnemyPos, &enemyEyeOffset, &visibleReachableEnemyPos, &reachableEnemyPos}) {
        savefile->ReadVec3(*value);
    }
    savefile->ReadBool(wakeOnFlashlight);
    savefile->ReadAngles(eyeMin);
    savefile->ReadAngles(eyeMax);
    for (float* value : {&eyeVerticalOffset, &eyeHorizontalOffset, &eyeFocusRate, &headFocusRate}) {
        savefile->ReadFloat(*value);
    }
    for (int* value : {&headAlignInterval, &flashJoint, &muzzleFlashEnd, &focusJoint, &orientationJoint,
                       &flyTiltJoint}) {
        savefile->ReadInt(*value);
    }
}

// What a restored AI rebuilds: its navigation (none while it sits in a
// vehicle, or under another gravity than the game's), its combat model and
// its script fields.
void zkAI::RestoreBindings() {
    // Cleared first, so that an AI that fails the tests below ends up without navigation and not
    // with a leftover binding.
    aas = nullptr;
    // vehicleVar may itself be null, which counts as not being in a vehicle.
    const bool inVehicle = vehicleVar != nullptr && *vehicleVar != 0;
    const zkVec3 gravity = DictVector(spawnArgs, "gravityDir", "0 0 -1") * g_gravity.GetFloat();
    // Compares the whole vectors, so both direction and strength must match. An AI with a
    // gravityDir of "0 0 1" gets no navigation in a level whose gravity points down.
    if (!inVehicle && gravity == gameLocal.GetGravity()) {
        SetAAS();
    }
    SetCombatModel();
    LinkCombatModel();
    SetupMuzzleFlashLight();
    LinkScriptVariables();
}

// The kinds are measured again; the current projectile stays as the save had it.
void zkAI::RebuildProjectileInfos() {
    // The restored members are copied out before the kinds are built, so whatever the building
    // does to them is replaced when this copy is loaded at the end.
    projectileInfo_t current;
    current.def = projectileDef;
    current.radius = projectileRadius;
    current.speed = projectileSpeed;
    current.velocity = projectileVelocity;
    current.gravity = projectileGravity;
    BuildProjectileInfos();
    LoadProjectileInfo(current);
}
