/*
 * Keeps the doors of an airlock team in a linked list headed by the master and lets one door check
 * or mark the others. JoinAirlockTeam builds the list as doors join and RejoinAirlockTeam builds
 * it again after a restore; GetTeam copies it into an array for the methods that walk the team.
 * The master is stored as an entity, so FromEntity is needed to reach its node.
 */
#include "game/specific/doors/AirlockTeam.h"

#include "baselib/containers/Dict.h"
#include "game/GameLocal.h"
#include "game/movers/Door.h"
#include "game/specific/doors/ModelDoor.h"
#include "game/specific/doors/SlidingDoor.h"

wqAirlockMember::wqAirlockMember() { airlockNode.SetOwner(this); }

// A master that goes leaves its followers without one rather than pointing at freed memory.
// Asks no virtual question: the door around this part is already gone.
wqAirlockMember::~wqAirlockMember() {
    // A door without a team heads a list of its own with nobody behind it, so the loop finds
    // nothing to do.
    if (airlockNode.ListHead() == &airlockNode) {
        for (wqAirlockMember* member = airlockNode.Next(); member != nullptr; member = member->airlockNode.Next()) {
            member->airlockMaster = nullptr;
        }
    }
}

wqAirlockMember* wqAirlockMember::FromEntity(zkEntity* ent) {
    if (ent == nullptr) {
        return nullptr;
    }
    if (ent->IsType(wqDoor::Type)) {
        // A member is not itself an entity, so the cast has to go through the concrete door class,
        // from which the member part is reached.
        return static_cast<wqDoor*>(ent);
    }
    if (ent->IsType(wqModelDoor::Type)) {
        return static_cast<wqModelDoor*>(ent);
    }
    return nullptr;
}

bool wqAirlockMember::HasBuddy(const char* name) const {
    for (int i = 0; i < buddyNames.Num(); i++) {
        if (buddyNames[i] == name) {
            return true;
        }
    }
    return false;
}

bool wqAirlockMember::IsAirlockMaster() const {
    return airlockMaster != nullptr && FromEntity(airlockMaster) == this;
}

void wqAirlockMember::GetTeam(zkList<wqAirlockMember*>& members) const {
    members.Clear();
    wqAirlockMember* master = FromEntity(airlockMaster);
    if (master == nullptr) {
        return;
    }
    // The walk below starts behind the head, so the master has to be added by itself.
    members.Append(master);
    for (wqAirlockMember* member = master->airlockNode.Next(); member != nullptr;
         member = member->airlockNode.Next()) {
        members.Append(member);
    }
}

void wqAirlockMember::ReadBuddyNames(const zkDict& args) { ReadDoorBuddies(args, buddyNames); }

void wqAirlockMember::JoinAirlockTeam(const char* teamName) {
    // Stored before the search, so this door can match its own name; it is then its own master and
    // is not linked. Names differing only in case mean the same team.
    airlockTeam = teamName;
    airlockMaster = nullptr;
    if (airlockTeam.Length() == 0) {
        return;
    }
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        wqAirlockMember* member = FromEntity(ent);
        if (member != nullptr && zkStr::CompareNoCase(member->airlockTeam.c_str(), airlockTeam.c_str()) == 0) {
            airlockMaster = ent;
            break;
        }
    }
    if (airlockMaster == nullptr) {
        // Not yet in the spawned list: this door is the first of its team.
        airlockMaster = AirlockEntity();
        return;
    }
    wqAirlockMember* master = FromEntity(airlockMaster);
    if (master != this) {
        airlockNode.AddToEnd(master->airlockNode);
    }
}

void wqAirlockMember::RejoinAirlockTeam() {
    airlockNode.SetOwner(this);
    wqAirlockMember* master = FromEntity(airlockMaster);
    if (master != nullptr && master != this) {
        // Followers are appended as they are restored, so the order of these calls becomes the
        // team order. airlockMaster must be restored first.
        airlockNode.AddToEnd(master->airlockNode);
    }
}

void wqAirlockMember::WarnOthersStartingOpen() const {
    zkList<wqAirlockMember*> team;
    GetTeam(team);
    for (int i = 0; i < team.Num(); i++) {
        // Doors that move with this one are meant to open together and raise no warning.
        if (team[i] != this && !MovesWith(team[i]) && team[i]->AirlockBusy()) {
            gameLocal.Warning("Airlock team '%s' has more than one member starting open", airlockTeam.c_str());
        }
    }
}

void wqAirlockMember::MarkOtherMembers(float value) const {
    zkList<wqAirlockMember*> team;
    GetTeam(team);
    for (int i = 0; i < team.Num(); i++) {
        wqAirlockMember* member = team[i];
        // Only this door's own buddy list counts here, not whether the other member names this
        // door.
        if (member == this || HasBuddy(member->AirlockEntity()->GetName()) || member->AirlockLocked()) {
            continue;
        }
        // The value goes to the buddies of the other member, not to that door itself.
        member->SetBuddiesShaderParm(6, value);
    }
}
