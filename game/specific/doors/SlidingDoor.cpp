/*
 * Runs a two-position sliding door that can share an airlock with other doors. Opening and closing
 * are passed to the move master, which drives the whole team between closed (POS1) and open
 * (POS2); as a piece arrives, Event_Reached fires its targets and may schedule the return. Before
 * opening, a door in an airlock looks at the other members, and if one is busy it tells them to
 * close and does not open. A destructible door that is killed is told to open and marked broken,
 * and from then on it ignores its own close and return.
 */
#include "game/specific/doors/SlidingDoor.h"

#include "framework/TraceResult.h"
#include "game/actors/Actor.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/entity/GameEvents.h"

ZK_CLASS_DECLARATION(zkDoor, wqDoor)
    ZK_EVENT(EV_ReturnToPos1, wqDoor::Event_ReturnToPos1)
    ZK_EVENT(EV_ReachedPos, wqDoor::Event_Reached)
    ZK_EVENT(EV_WqSetBuddiesShaderParm, wqDoor::Event_SetBuddiesShaderParm)
ZK_END_CLASS

// --- spawning and persistence ---

void wqDoor::Spawn() {
    JoinAirlockTeam(spawnArgs.GetString("airlockTeam", ""));
    airlockWait = spawnArgs.GetFloat("airlockwait", "3") * MS_PER_SECOND;
    buddyNames = DoorBuddies();
    if (spawnArgs.GetInt("start_open", "0") != 0 && airlockMaster != nullptr) {
        WarnOthersStartingOpen();
    }
    if (moveMaster != this) {
        MergeBuddiesIntoMaster();
    }
    broken = false;
    nextAirlockSound = 0.0f;
    destructible = health > 0;
    shuttleDoors = spawnArgs.GetInt("shuttle_doors", "0") != 0;
}

// The master shows the whole team's state, so it lights every piece's buddies.
void wqDoor::MergeBuddiesIntoMaster() {
    auto* master = static_cast<wqDoor*>(moveMaster->IsType(wqDoor::Type) ? moveMaster : nullptr);
    if (master == nullptr) {
        return;
    }
    AppendMissing(DoorBuddies(), master->DoorBuddies());
    AppendMissing(buddies, master->buddies);
    // buddyNames is a copy and is the list SetBuddiesShaderParm walks, so it has to be refreshed
    // after the merge.
    master->buddyNames = master->DoorBuddies();
}

// Last to first, every name the target list does not hold yet.
void wqDoor::AppendMissing(const zkList<zkStr>& from, zkList<zkStr>& to) {
    // Adding {a, b, c} to {b} gives {b, c, a}. A name repeated in the source goes in once, since
    // the check sees what was just appended.
    for (int i = from.Num() - 1; i >= 0; i--) {
        if (to.FindIndex(from[i]) < 0) {
            to.Append(from[i]);
        }
    }
}

void wqDoor::Save(zkSaveGame* savefile) const {
    savefile->WriteString(airlockTeam.c_str());
    savefile->WriteObject(airlockMaster);
    savefile->WriteBool(destructible);
    savefile->WriteBool(broken);
    savefile->WriteFloat(airlockWait);
}

void wqDoor::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(airlockTeam);
    savefile->ReadObject(airlockMaster);
    if (airlockMaster != nullptr && FromEntity(airlockMaster) == nullptr) {
        savefile->Error("wqDoor::Restore: airlock master is not a door");
    }
    savefile->ReadBool(destructible);
    savefile->ReadBool(broken);
    savefile->ReadFloat(airlockWait);
    RejoinAirlockTeam();
    // The door's saved list, which holds the names a team master took over from its pieces.
    buddyNames = DoorBuddies();
    // The sound time is not saved; zero lets the airlock sound play again soon after a load.
    nextAirlockSound = 0.0f;
    shuttleDoors = spawnArgs.GetInt("shuttle_doors", "0") != 0;
}

// --- the team ---

bool wqDoor::InActivationChain(const zkMover_Binary* door) const {
    for (const zkMover_Binary* piece = this; piece != nullptr; piece = piece->GetActivateChain()) {
        if (piece == door) {
            return true;
        }
    }
    return false;
}

// Only from this door down: every piece arrives on its own, and a later arrival must leave the
// return an earlier one scheduled for the doors before it.
void wqDoor::CancelChainReturn() {
    for (zkMover_Binary* piece = this; piece != nullptr; piece = piece->GetActivateChain()) {
        piece->CancelEvents(&EV_ReturnToPos1);
    }
}

// Tells doors that travel with this one from real airlock rivals. Without it, a door made of two
// leaves would be refused because its own other leaf is moving. The type test has to come before
// the cast to wqDoor, and the chain is searched only from this door down.
bool wqDoor::MovesWith(const wqAirlockMember* other) const {
    return other == this || (other != nullptr && other->GetAirlockMaster() != nullptr &&
                             const_cast<wqAirlockMember*>(other)->AirlockEntity()->IsType(wqDoor::Type) &&
                             InActivationChain(static_cast<const wqDoor*>(other)));
}

void wqDoor::SetBuddiesShaderParm(int parm, float value) {
    for (int i = buddyNames.Num() - 1; i >= 0; i--) {
        if (zkEntity* buddy = gameLocal.FindEntity(buddyNames[i].c_str())) {
            buddy->SetShaderParm(parm, value);
        }
    }
}

void wqDoor::AirlockClose() {
    if (!moveMaster->IsType(wqDoor::Type)) {
        return;
    }
    auto* master = static_cast<wqDoor*>(moveMaster);
    // Dropped first so that a return scheduled earlier cannot fire on top of this close.
    master->CancelTeamReturn();
    if (master->GetMoverState() != MOVER_POS1) {
        master->Close();
    }
}

void wqDoor::PlayAirlockSound() {
    if (nextAirlockSound >= static_cast<float>(gameLocal.time)) {
        return;
    }
    int length = 0;
    StartSound("snd_airlock", AIRLOCK_SOUND_CHANNEL, 0, false, &length);
    // The next sound must wait out this one plus airlockWait. Started at 10000 with a length of
    // 2000 and a wait of 3000, it stays silent up to and including 15000.
    nextAirlockSound = static_cast<float>(gameLocal.time + length) + airlockWait;
}

bool wqDoor::AirlockRefuses() {
    zkList<wqAirlockMember*> team;
    GetTeam(team);
    bool othersOpen = false;
    for (int i = 0; i < team.Num() && !othersOpen; i++) {
        othersOpen = !MovesWith(team[i]) && team[i]->AirlockBusy();
    }
    if (!othersOpen) {
        return false;
    }
    // Every other member is told to close, not just the busy one that ended the search, so a later
    // attempt can succeed.
    for (int i = 0; i < team.Num(); i++) {
        if (!MovesWith(team[i])) {
            team[i]->AirlockClose();
        }
    }
    PlayAirlockSound();
    return true;
}

// --- use and travel ---

void wqDoor::UseMover(zkEntity* activator) {
    // In an airlock, use by anything but a player is ignored, though a call with no activator
    // still goes on.
    if (airlockMaster != nullptr && activator != nullptr && !activator->IsType(zkPlayer::Type)) {
        return;
    }
    if (!AcceptUse(activator)) {
        return;
    }
    // A moving door is turned round: one that is closing opens again, and one that is opening
    // closes.
    if (moverState == MOVER_POS1 || moverState == MOVER_2TO1) {
        GoToPos2();
    } else {
        GoToPos1();
    }
}

void wqDoor::GoToPos1() {
    if (moveMaster != this) {
        moveMaster->GoToPos1();
        return;
    }
    // A toggle door closes at once, while others stay open for wait seconds first. Close skips
    // that wait.
    StartClose(HasToggle() ? 0.0f : wait);
}

void wqDoor::GoToPos2() {
    if (moveMaster != this) {
        moveMaster->GoToPos2();
        return;
    }
    StartOpen();
}

void wqDoor::Close() {
    if (broken) {
        return;
    }
    // Through any piece the team shuts at once; the wait only delays a return on its own.
    if (moveMaster != this && moveMaster->IsType(wqDoor::Type)) {
        static_cast<wqDoor*>(moveMaster)->StartClose(0.0f);
        return;
    }
    if (moveMaster != this) {
        moveMaster->GoToPos1();
        return;
    }
    StartClose(0.0f);
}

void wqDoor::Open() { GoToPos2(); }

void wqDoor::ReverseTeam(int newState) {
    const int endTime = physicsObj.GetLinearEndTime();
    // Backdates the new move by the time the old one had left, so the door turns round where it
    // stands. If the move ends at 5000 and it is now 4000, the start becomes 3000: the reverse
    // counts as 1000 ms under way.
    SetTeamState(newState, gameLocal.time + gameLocal.time - endTime);
}

// The delay applies only to a fully open door. One still opening reverses immediately, and one
// that is closed or closing is left alone.
void wqDoor::StartClose(float delay) {
    if (moverState == MOVER_POS2) {
        SetMoveStateGui("4");
        CancelTeamReturn();
        if (delay > 0.0f) {
            PostEventSec(&EV_ReturnToPos1, delay);
        } else {
            ProcessEvent(&EV_ReturnToPos1);
        }
    } else if (moverState == MOVER_1TO2) {
        ReverseTeam(MOVER_2TO1);
    }
}

void wqDoor::StartOpen() {
    if (airlockMaster != nullptr && AirlockRefuses()) {
        return;
    }
    if (moverState == MOVER_POS1) {
        ForEachTargetKey("triggerStartOpen", GetActivator());
        SetMoveStateGui("3");
        SetTeamState(MOVER_1TO2, gameLocal.time);
        ProcessEvent(&EV_BinaryOpenPortal);
    } else if (moverState == MOVER_2TO1) {
        ReverseTeam(MOVER_1TO2);
    }
    // Reached by a door that is already open or opening as well, so the marks are set again on
    // each accepted request. They are lifted from the other members when a piece arrives closed.
    if (airlockMaster != nullptr) {
        MarkOtherMembers(1.0f);
        SetBuddiesShaderParm(AIRLOCK_PARM, 0.0f);
    }
}

void wqDoor::Event_ReturnToPos1() {
    // Tested when the event fires, because the door may have been broken after the return was
    // scheduled.
    if (!broken) {
        SetTeamState(MOVER_2TO1, gameLocal.time);
    }
}

void wqDoor::Event_Reached() {
    if (moverState == MOVER_2TO1) {
        ClearTeamBlocked();
        ForEachTargetKey("triggerClosed", this);
    } else if (moverState == MOVER_1TO2) {
        ForEachTargetKey("triggerOpened", this);
    }
    if (moverState == MOVER_1TO2) {
        ArriveAt(MOVER_POS2);
        // A negative wait or a toggle door gets no automatic return and stays open until told to
        // close. Otherwise older returns from this piece down are cancelled before the new one is
        // posted.
        if (enabled && wait >= 0.0f && !HasToggle()) {
            CancelChainReturn();
            PostEventSec(&EV_ReturnToPos1, wait);
        }
        ActivateTargets(moveMaster->GetActivator());
    } else if (moverState == MOVER_2TO1) {
        ArriveAt(MOVER_POS1);
        // Pieces arrive one by one, and the portal is closed on the master's arrival, not on that
        // of another piece.
        if (moveMaster == this) {
            ProcessEvent(&EV_BinaryClosePortal);
        }
        if (airlockMaster != nullptr) {
            MarkOtherMembers(0.0f);
        }
    } else {
        gameLocal.Error("Event_Reached_BinaryMover: bad moverState");
    }
}

// --- touch and death ---

void wqDoor::Event_Touch(zkEntity* other, const traceResult_t* trace) {
    if (!shuttleDoors) {
        zkDoor::Event_Touch(other, trace);
        return;
    }
    // For shuttle doors, only an actor in a vehicle gets the normal touch; anyone else, or a null
    // toucher, just sets off the locked sound.
    if (other != nullptr && other->IsType(zkActor::Type) && static_cast<zkActor*>(other)->InVehicle()) {
        zkDoor::Event_Touch(other, trace);
        return;
    }
    PlayLockedSound();
}

void wqDoor::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    if (!destructible) {
        zkDoor::Killed(inflictor, attacker, damage, dir, location);
        return;
    }
    Open();
    // Turns damage off, as the door has already been destroyed.
    entityFlags.takedamage = false;
    broken = true;
}
