// What an entity writes into a save game and reads back. The record is a
// fixed sequence of stream operations; Restore reads it in the same order
// and refuses values that would point outside what the game holds, so a
// damaged save fails the load instead of a later frame.

#include "game/entity/Entity.h"

#include <string>

#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/reactions/Reaction.h"

namespace {
// A signal entry is at least a thread number and an empty name's length.
constexpr int SIGNAL_ENTRY_BYTES = 2 * SAVED_INT_BYTES;
// active, user, spare index, description name length, owner, pair count.
constexpr int REACTION_INSTANCE_MIN_BYTES = 1 + 5 * SAVED_INT_BYTES;

void WriteFlagWord(zkSaveGame* savefile, const entityFlags_t& flags) {
    const uint32_t word = std::bit_cast<uint32_t>(flags);
    const unsigned char bytes[SAVED_INT_BYTES] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                            static_cast<unsigned char>(word >> 16),
                                            static_cast<unsigned char>(word >> 24)};
    savefile->Write(bytes, SAVED_INT_BYTES);
}

entityFlags_t ReadFlagWord(zkRestoreGame* savefile) {
    unsigned char bytes[SAVED_INT_BYTES] = {};
    savefile->Read(bytes, SAVED_INT_BYTES);
    const uint32_t word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return std::bit_cast<entityFlags_t>(word);
}
}  // namespace

void zkEntity::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(entityNumber);
    savefile->WriteInt(entityDefIndex);
    savefile->WriteInt(lastSnapshotSequence);
    savefile->WriteInt(snapshotBitCount);
    savefile->WriteDict(&spawnArgs);
    savefile->WriteString(name.c_str());
    scriptObject.Save(savefile);
    // A pending present is not state: every restored entity refreshes and presents.
    savefile->WriteInt(thinkFlags & ~THINK_PRESENT);
    savefile->WriteInt(dormantSince);
    savefile->WriteBool(cinematic);
    savefile->WriteObject(cameraTarget);
    savefile->WriteInt(health);
    savefile->WriteInt(targets.Num());
    for (int i = 0; i < targets.Num(); i++) {
        savefile->WriteInt(targets[i]);
    }
    WriteFlagWord(savefile, entityFlags);
    savefile->WriteRenderEntity(renderEntity);
    savefile->WriteInt(modelDefHandle);
    savefile->WriteSoundRef(refSound);
    savefile->WriteObject(bindMaster);
    savefile->WriteInt(bindJoint);
    savefile->WriteInt(bindBody);
    savefile->WriteObject(teamMaster);
    savefile->WriteObject(teamNext);
    savefile->WriteEmbeddedObject(defaultPhysics);
    // The areas are a cache refreshed on first use; the saved ones are always
    // computed, so a save does not depend on whether a frame asked for them.
    zkEntity* const self = const_cast<zkEntity*>(this);
    savefile->WriteInt(self->GetNumPVSAreas());
    for (const int area : pvsAreas) {
        savefile->WriteInt(area);
    }
    SaveSignals(savefile);
    savefile->WriteInt(guiNetworkState);
    savefile->WriteInt(maxHealth);
    savefile->WriteBool(pushes);
    savefile->WriteFloat(pushCosine);
    savefile->WriteInt(reactions.Num());
    for (int i = 0; i < reactions.Num(); i++) {
        reactions[i]->Save(savefile);
    }
}

void zkEntity::SaveSignals(zkSaveGame* savefile) const {
    savefile->WriteBool(signals != nullptr);
    if (signals == nullptr) {
        return;
    }
    for (const zkList<signal_t>& list : signals->signal) {
        savefile->WriteInt(list.Num());
        for (int i = 0; i < list.Num(); i++) {
            savefile->WriteInt(list[i].threadNum);
            savefile->WriteString(list[i].function->name.c_str());
        }
    }
}

void zkEntity::Restore(zkRestoreGame* savefile) {
    RestoreIdentity(savefile);
    RestoreState(savefile);
    RestoreVisualsAndBinds(savefile);
    RestoreSignals(savefile);
    savefile->ReadInt(guiNetworkState);
    // The saved handle only says there was a definition; the render world is a new one. The present
    // pass after every object is read makes the definitions again, all in object order, so a game
    // loaded twice numbers them the same way and saves again byte for byte.
    modelDefHandle = -1;
    savefile->ReadInt(maxHealth);
    savefile->ReadBool(pushes);
    savefile->ReadFloat(pushCosine);
    RestoreReactions(savefile);
    savedModelCallback = nullptr;
    UpdateDeformCallback();
    lastDamageTime = -1;
    lastHealTime = -1;
    delete soundRepeatTimes;
    soundRepeatTimes = nullptr;
    deformStartTime = 0;
}

void zkEntity::RestoreIdentity(zkRestoreGame* savefile) {
    int savedNumber = 0;
    savefile->ReadInt(savedNumber);
    // The game placed the entity in its slot before the records are read.
    if (savedNumber != entityNumber) {
        savefile->Error("zkEntity::Restore: entity number %d saved for the entity in slot %d", savedNumber,
                        entityNumber);
    }
    savefile->ReadInt(entityDefIndex);
    // Asking for a declaration past the list is an engine error, which would come in play instead of now.
    if (entityDefIndex >= declManager->GetNumDecls(DECL_ENTITYDEF)) {
        savefile->Error("zkEntity::Restore: invalid entity def index %d", entityDefIndex);
    }
    savefile->ReadInt(lastSnapshotSequence);
    savefile->ReadInt(snapshotBitCount);
    savefile->ReadDict(&spawnArgs);
    zkStr savedName;
    savefile->ReadString(savedName);
    // Naming twice would be a game error that leaves the restored objects behind.
    if (savedName.Length() > 0 && gameLocal.FindEntity(savedName.c_str()) != nullptr) {
        savefile->Error("Multiple entities named '%s'", savedName.c_str());
    }
    SetName(savedName.c_str());
}

void zkEntity::RestoreState(zkRestoreGame* savefile) {
    scriptObject.Restore(savefile);
    savefile->ReadInt(thinkFlags);
    savefile->ReadInt(dormantSince);
    savefile->ReadBool(cinematic);
    zkEntity* restoredCameraTarget = nullptr;
    savefile->ReadObject(restoredCameraTarget);
    SetCameraTarget(restoredCameraTarget);
    savefile->ReadInt(health);
    int count = 0;
    savefile->ReadInt(count);
    savefile->CheckCount(count, SAVED_INT_BYTES, "zkEntity::Restore: invalid target count");
    targets.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        targets.Append(handle);
    }
}

void zkEntity::RestoreVisualsAndBinds(zkRestoreGame* savefile) {
    entityFlags = ReadFlagWord(savefile);
    savefile->ReadRenderEntity(renderEntity);
    savefile->ReadInt(modelDefHandle);
    savefile->ReadSoundRef(refSound);
    savefile->ReadObject(bindMaster);
    savefile->ReadInt(bindJoint);
    savefile->ReadInt(bindBody);
    if (bindJoint < -1 || bindBody < -1) {
        savefile->Error("zkEntity::Restore: invalid bind joint %d or body %d", bindJoint, bindBody);
    }
    savefile->ReadObject(teamMaster);
    savefile->ReadObject(teamNext);
    RefuseLinkCycles(savefile);
    savefile->ReadEmbeddedObject(defaultPhysics);
    physics = &defaultPhysics;
    savefile->ReadInt(numPVSAreas);
    for (int& area : pvsAreas) {
        savefile->ReadInt(area);
    }
    RefusePVSAreasOutsideTheMap(savefile);
}

namespace {

// Whether following the link from the entity comes to an end; a chain longer
// than there are entity slots must come round again.
bool ChainEnds(const zkEntity* ent, zkEntity* const zkEntity::*link) {
    for (int steps = 0; steps <= MAX_GENTITIES; steps++) {
        if (ent == nullptr) {
            return true;
        }
        ent = ent->*link;
    }
    return false;
}

}  // namespace

// Entities are restored one by one, so a cycle through binds or a team is
// complete, and found, when its last member is read. The refused load drops
// every entity's links before deleting them (zkRestoreGame::DeleteObjects).
void zkEntity::RefuseLinkCycles(zkRestoreGame* savefile) {
    if (ChainEnds(this, &zkEntity::teamNext) && ChainEnds(this, &zkEntity::bindMaster)) {
        return;
    }
    savefile->Error("zkEntity::Restore: the binds or team of '%s' come round to it", name.c_str());
}

void zkEntity::DropLinks() {
    bindMaster = nullptr;
    teamMaster = nullptr;
    teamNext = nullptr;
}

// The chains are known to end: the cycles were refused while restoring.
bool zkEntity::InTeamChain(const zkEntity* member) const {
    for (const zkEntity* ent = teamMaster; ent != nullptr; ent = ent->teamNext) {
        if (ent == member) {
            return true;
        }
    }
    return false;
}

bool zkEntity::BindAgreesWithTeam() const {
    if (teamMaster != nullptr && !InTeamChain(this)) {
        return false;
    }
    if (bindMaster == nullptr) {
        return true;
    }
    return teamMaster != nullptr && bindMaster->teamMaster == teamMaster && InTeamChain(bindMaster);
}

// The next member of a team shares its master: a link from an entity in no
// team, or into another team, would put an entity in a chain whose master's
// deletion walks on to it after it was deleted.
bool zkEntity::TeamLinkAgreesWithTeam() const {
    return teamNext == nullptr || (teamMaster != nullptr && teamNext->teamMaster == teamMaster);
}

void zkEntity::RefuseBindsOutsideTheirTeams(zkRestoreGame* savefile) {
    for (const zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && !ent->BindAgreesWithTeam()) {
            savefile->Error("zkEntity::Restore: '%s' is bound to a master outside its team", ent->name.c_str());
        }
    }
    for (const zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && !ent->TeamLinkAgreesWithTeam()) {
            savefile->Error("zkEntity::Restore: the next team member of '%s' is outside its team", ent->name.c_str());
        }
    }
}

void zkEntity::RefusePVSAreasOutsideTheMap(zkRestoreGame* savefile) const {
    if (numPVSAreas > MAX_PVS_AREAS) {
        savefile->Error("zkEntity::Restore: invalid PVS area count %d", numPVSAreas);
    }
    const int mapAreas = gameLocal.pvs.NumAreas();
    for (int i = 0; i < numPVSAreas; i++) {
        if (pvsAreas[i] < 0 || pvsAreas[i] >= mapAreas) {
            savefile->Error("zkEntity::Restore: invalid PVS area %d", pvsAreas[i]);
        }
    }
}

void zkEntity::RestoreSignals(zkRestoreGame* savefile) {
    delete signals;
    signals = nullptr;
    bool present = false;
    savefile->ReadBool(present);
    if (!present) {
        return;
    }
    signals = new signalList_t;
    for (zkList<signal_t>& list : signals->signal) {
        int count = 0;
        savefile->ReadInt(count);
        savefile->CheckCount(count, SIGNAL_ENTRY_BYTES, "zkEntity::Restore: invalid signal count");
        for (int i = 0; i < count; i++) {
            signal_t entry{};
            savefile->ReadInt(entry.threadNum);
            zkStr funcName;
            savefile->ReadString(funcName);
            entry.function = gameLocal.program.FindFunction(funcName.c_str());
            if (entry.function == nullptr) {
                savefile->Error("Function '%s' not found", funcName.c_str());
            }
            list.Append(entry);
        }
    }
}

void zkEntity::RestoreReactions(zkRestoreGame* savefile) {
    ClearReactions();
    int count = 0;
    savefile->ReadInt(count);
    savefile->CheckCount(count, REACTION_INSTANCE_MIN_BYTES, "zkEntity::Restore: invalid reaction count");
    for (int i = 0; i < count; i++) {
        // Listed before reading, so a failed read frees it with the rest.
        auto* instance = new wqReactionInstance;
        reactions.Append(instance);
        instance->Restore(savefile);
    }
}
