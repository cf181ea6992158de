// The monster base's saved state, after the AI's, field by field in a fixed
// order; entity handles travel as their raw integers.

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/ai/MonsterAI.h"

namespace {
// A saved health trigger is three ints.
constexpr int TRIGGER_BYTES = 3 * 4;
}  // namespace

// Writes values with no names or tags, so the order here is the file format. A field that is
// added, removed or moved needs the same change at the same place in Restore, or every later value
// is read from the wrong bytes.
void wqMonsterAI::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(reactionIndex);
    savefile->WriteInt(reactionEntity);
    savefile->WriteInt(shootTarget);
    savefile->WriteInt(passageway);
    savefile->WriteBool(canFall);
    // The count goes ahead of the triggers so that Restore knows how many groups of three ints
    // follow.
    savefile->WriteInt(healthTriggers.Num());
    for (int i = 0; i < healthTriggers.Num(); i++) {
        savefile->WriteInt(healthTriggers[i].healthThreshold);
        savefile->WriteInt(healthTriggers[i].target);
        savefile->WriteInt(healthTriggers[i].timesFired);
    }
    savefile->WriteInt(hearingRange);
    savefile->WriteInt(lastGroundTime);
    savefile->WriteBool(canSeePortals);
    savefile->WriteBool(bossBarShown);
    savefile->WriteInt(nextSpeechTime);
    savefile->WriteAngles(lookOffset);
    savefile->WriteVec3(wanderHome);
    savefile->WriteBool(bindOrient);
    savefile->WriteInt(ddaHitCount);
    savefile->WriteFloat(ddaDamageDealt);
    savefile->WriteInt(deferredThinkFlags);
    savefile->WriteBool(canWallWalk);
    savefile->WriteBool(overrideKilledByGravityZones);
    savefile->WriteInt(fallDelay);
    savefile->WriteBool(soundOnModel);
    savefile->WriteBool(bindAxis);
    savefile->WriteBool(customBlood);
    savefile->WriteBool(noCombat);
    savefile->WriteBool(neverTarget);
    savefile->WriteInt(playerReactionTime);
}

// Reads the fields in Save's order, then rebuilds what was not written: the place in the monster
// list, the turn throttle and, for a pilot, the vehicle set-up.
void wqMonsterAI::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(reactionIndex);
    savefile->ReadInt(reactionEntity);
    savefile->ReadInt(shootTarget);
    savefile->ReadInt(passageway);
    savefile->ReadBool(canFall);
    int count = 0;
    savefile->ReadInt(count);
    // Emptied before the count is tested, so a saved count of zero leaves no triggers from before
    // the load.
    healthTriggers.Clear();
    if (count > 0) {
        // The count comes from the file: never grow the list past what the file can hold.
        savefile->CheckCount(count, TRIGGER_BYTES, "wqMonsterAI::Restore: bad health trigger count");
        // Five triggers, for example, stand for 5 * 12 = 60 bytes in the file. Room is made once,
        // and the triggers are then appended in their saved order.
        healthTriggers.Resize(count);
        for (int i = 0; i < count; i++) {
            monsterHealthTrigger_t trigger;
            savefile->ReadInt(trigger.healthThreshold);
            savefile->ReadInt(trigger.target);
            savefile->ReadInt(trigger.timesFired);
            healthTriggers.Append(trigger);
        }
    }
    savefile->ReadInt(hearingRange);
    savefile->ReadInt(lastGroundTime);
    savefile->ReadBool(canSeePortals);
    savefile->ReadBool(bossBarShown);
    savefile->ReadInt(nextSpeechTime);
    savefile->ReadAngles(lookOffset);
    savefile->ReadVec3(wanderHome);
    savefile->ReadBool(bindOrient);
    savefile->ReadInt(ddaHitCount);
    savefile->ReadFloat(ddaDamageDealt);
    savefile->ReadInt(deferredThinkFlags);
    savefile->ReadBool(canWallWalk);
    savefile->ReadBool(overrideKilledByGravityZones);
    savefile->ReadInt(fallDelay);
    savefile->ReadBool(soundOnModel);
    savefile->ReadBool(bindAxis);
    savefile->ReadBool(customBlood);
    savefile->ReadBool(noCombat);
    savefile->ReadBool(neverTarget);
    // ReadInt fills an int by reference, so the value passes through a local before it is assigned
    // to the field.
    int reactionTime = 0;
    savefile->ReadInt(reactionTime);
    playerReactionTime = reactionTime;
    AddToMonsterList(this);
    // The throttle time is not saved. Zero lets TurnAndTurnDirection work out a new direction on
    // its first run after the load, as soon as game time is above zero.
    nextTurnDirTime = 0;
    // Both the script's flag and an actual vehicle interface are required. This comes after all
    // the reads, and the script state is set last, once the body's clip model and the shuttle
    // navigation are in place.
    if (ScriptInVehicle() && GetVehicleInterface() != nullptr) {
        CreateBodyClipModel();
        UseShuttleNavigation();
        SetState("state_VehicleCombat");
    }
}
