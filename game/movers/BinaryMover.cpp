/*
 * Runs a mover as a four-state cycle driven by events and by its parametric physics object. A use,
 * a script call or a timer picks the next state; EnterState turns it into an extrapolation that
 * the physics follows, and the end of that motion returns as an event that parks the piece, fires
 * its targets and may post the trip back. Spawn links a piece into its team, after which
 * SetupBySpeed or SetupByTime must supply the end positions and a duration before it can travel.
 * The team links, the stored positions and the state are shared by almost every method, and
 * saving, binding and snapshots each carry some of them.
 */
#include "game/movers/BinaryMover.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "renderer/material/Material.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "ui/UserInterface.h"
#include "renderer/RenderWorld.h"

const zkEventDef EV_ReturnToPos1("<returntopos1>", nullptr);
// The two integer arguments are the state and its start time, handed on to SetTeamState.
const zkEventDef EV_MatchTeam("<matchteam>", "dd");
const zkEventDef EV_BinaryOpenPortal("openPortal", nullptr);
const zkEventDef EV_BinaryClosePortal("closePortal", nullptr);
const zkEventDef EV_BinaryInitGuiTargets("<initguitargets>", nullptr);

namespace {

// Posted by Spawn to itself to put off the GUI target search while the map is still starting.
const zkEventDef EV_BinaryFindGuiTargets("<FindGuiTargets>", nullptr);

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, zkMover_Binary)
    ZK_EVENT(EV_BinaryFindGuiTargets, zkMover_Binary::Event_FindGuiTargets)
    ZK_EVENT(EV_Thread_SetCallback, zkMover_Binary::Event_SetCallback)
    ZK_EVENT(EV_ReturnToPos1, zkMover_Binary::Event_ReturnToPos1)
    ZK_EVENT(EV_Activate, zkMover_Binary::Event_Use_BinaryMover)
    ZK_EVENT(EV_ReachedPos, zkMover_Binary::Event_Reached_BinaryMover)
    ZK_EVENT(EV_MatchTeam, zkMover_Binary::Event_MatchActivateTeam)
    ZK_EVENT(EV_Enable, zkMover_Binary::Event_Enable)
    ZK_EVENT(EV_Disable, zkMover_Binary::Event_Disable)
    ZK_EVENT(EV_BinaryOpenPortal, zkMover_Binary::Event_OpenPortal)
    ZK_EVENT(EV_BinaryClosePortal, zkMover_Binary::Event_ClosePortal)
    ZK_EVENT(EV_BinaryInitGuiTargets, zkMover_Binary::Event_InitGuiTargets)
ZK_END_CLASS

namespace {

constexpr int CHANNEL_STATE = SOUND_CHANNEL_BODY;
// Three bits hold 0 to 7 while the states run from 0 to 3, so a received value needs a range
// check. Writer and reader must use the same width.
constexpr int STATE_BITS = 3;
// Only UseMover adds this delay. Because of it a reversal can come before the motion has begun, a
// case ReverseTravel handles.
constexpr int START_DELAY_MS = 16;

// The pieces of every move team in spawn order, under the team name in lower case. Each piece
// enters itself when it spawns or is restored and leaves when it goes, so the first live piece
// of a name is found without walking the spawned-entity list.
std::unordered_map<std::string, std::vector<zkMover_Binary*>>& TeamIndex() {
    // A function-local static is built on first use, so the index exists whenever the first piece
    // asks for it.
    static std::unordered_map<std::string, std::vector<zkMover_Binary*>> index;
    return index;
}

// "Door1" and "DOOR1" give the same key and so form one team. Joining, leaving and restoring must
// all go through this function, and a piece's team name must not change in between, or it would
// not be found again when it leaves.
std::string TeamKey(const zkStr& name) {
    std::string key(name.c_str());
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// The travel states name the sound of setting off and the resting states the sound of arriving.
// Null for any other value makes PlayStateSound stay silent.
const char* StateSoundKey(int state) {
    switch (state) {
        case zkMover_Binary::MOVER_POS1:
            return "snd_closed";
        case zkMover_Binary::MOVER_POS2:
            return "snd_opened";
        case zkMover_Binary::MOVER_1TO2:
            return "snd_open";
        case zkMover_Binary::MOVER_2TO1:
            return "snd_close";
        default:
            return nullptr;
    }
}

}  // namespace

zkMover_Binary::zkMover_Binary() {
    // A piece leads itself until it joins a team. moveMaster is followed without a null check in
    // many methods, so it must never be left null.
    moveMaster = this;
    activatorHandle = 0;
    entityFlags.networkSync = true;
}

zkMover_Binary::~zkMover_Binary() { LeaveMoveTeam(); }

// --- the move team ---

void zkMover_Binary::JoinMoveTeam() {
    moveMaster = this;
    if (team.Length() == 0) {
        return;
    }
    // The index operator creates the list for a new name, so the first piece finds only itself
    // there and stays its own master.
    std::vector<zkMover_Binary*>& pieces = TeamIndex()[TeamKey(team)];
    pieces.push_back(this);
    // After a master has gone the first piece left may lead no more: the team's master is then its
    // heir, and a new piece joins that one team instead of starting a second chain.
    zkMover_Binary* master = pieces.front()->moveMaster;
    if (master == this) {
        return;
    }
    moveMaster = master;
    JoinTeam(master);
    // The new piece goes in directly behind the master, so chain order is not spawn order: A, B
    // and C spawned in turn give the chain A, C, B. The master must stay at the head, since walks
    // over the whole team start from it.
    activateChain = master->activateChain;
    master->activateChain = this;
}

void zkMover_Binary::LeaveMoveTeam() {
    // Only named pieces are in the index. Dropping the entry with its last piece keeps a later
    // team of that name from calling front() on an empty list.
    if (team.Length() != 0) {
        auto found = TeamIndex().find(TeamKey(team));
        if (found != TeamIndex().end()) {
            std::vector<zkMover_Binary*>& pieces = found->second;
            pieces.erase(std::remove(pieces.begin(), pieces.end(), this), pieces.end());
            if (pieces.empty()) {
                TeamIndex().erase(found);
            }
        }
    }
    // When the master goes, the next piece on the chain takes over and the rest keep their order.
    // With A, C, B and A leaving, C leads B, although B is now first in the index; JoinMoveTeam
    // therefore asks the first piece for its master.
    if (moveMaster == this) {
        zkMover_Binary* heir = activateChain;
        for (zkMover_Binary* piece = heir; piece != nullptr; piece = piece->activateChain) {
            piece->moveMaster = heir;
        }
    } else if (moveMaster != nullptr) {
        // A follower is unlinked by finding the piece that points at it, so the pieces behind it
        // stay on the chain.
        for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->activateChain) {
            if (piece->activateChain == this) {
                piece->activateChain = activateChain;
                break;
            }
        }
    }
    // The links are reset last because the walks above still need them.
    activateChain = nullptr;
    moveMaster = this;
}

// The sound origin is the middle of the box around the whole team, not the mean of the pieces'
// centres: pieces spanning x 0 to 64 and 64 to 192 give 96, not 80. It is worked out again as each
// piece spawns, so the last one to spawn settles it.
void zkMover_Binary::CenterTeamSoundOrigin() {
    zkBounds bounds;
    bounds.Clear();
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->activateChain) {
        bounds.AddPoint(piece->GetPhysics()->GetAbsBounds().min);
        bounds.AddPoint(piece->GetPhysics()->GetAbsBounds().max);
    }
    moveMaster->refSound.origin = (bounds.min + bounds.max) * 0.5f;
}

// --- spawning and persistence ---

void zkMover_Binary::Spawn() {
    // Until someone uses it, the mover is its own activator: a door a script opens fires its
    // targets as itself rather than as nobody.
    activatorHandle = gameLocal.HandleOf(this);
    moveThread = 0;
    enabled = true;
    areaPortal = 0;
    // Must be cleared before JoinMoveTeam, which sets the link for a follower.
    activateChain = nullptr;
    // Seconds to rest at position 2 before returning by itself; a negative value posts no return
    // on arrival.
    wait = spawnArgs.GetFloat("wait", "0");
    updateStatus = spawnArgs.GetInt("updateStatus", "0");
    buddies.Clear();
    for (const zkDictPair* kv = spawnArgs.MatchPrefix("buddy"); kv != nullptr;
         kv = spawnArgs.MatchPrefix("buddy", kv)) {
        buddies.Append(kv->GetValue());
    }
    team = spawnArgs.GetString("team");
    JoinMoveTeam();

    // The parametric physics takes over from the entity's present physics before it is changed and
    // installed, so the contents, origin and axis used below are those of this mover.
    physicsObj.TakeOver(this, *GetPhysics());
    if (spawnArgs.GetInt("solid", "1") == 0) {
        physicsObj.SetContents(0);
    }
    if (spawnArgs.GetInt("nopush") == 0) {
        physicsObj.SetPusher(0);
    }
    const zkAngles zero(0.0f, 0.0f, 0.0f);
    // No motion yet: the piece is held at its present place until a Setup call gives it end
    // positions.
    physicsObj.SetLinearExtrapolation(EXTRAP_NONE, 0, 0, physicsObj.GetOrigin(), vec3Zero, vec3Zero);
    physicsObj.SetAngularExtrapolation(EXTRAP_NONE, 0, 0, physicsObj.GetAxis().ToAngles(), zero, zero);
    SetPhysics(&physicsObj);

    // Runs after the new physics is installed, as it reads each piece's bounds through GetPhysics.
    CenterTeamSoundOrigin();

    if (spawnArgs.MatchPrefix("guiTarget") != nullptr) {
        // While the map is starting, entities named as targets may not have spawned yet, so the
        // search waits for the event queue. Later on they can be looked up at once.
        if (gameLocal.GetGameState() == GS_STARTING) {
            PostEventMS(&EV_BinaryFindGuiTargets, 0);
        } else {
            FindGuiTargets();
        }
    }
}

// Restore reads these values back in exactly this order, so a field added here must be added at
// the same place there.
void zkMover_Binary::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(pos1);
    savefile->WriteVec3(pos2);
    savefile->WriteInt(moverState);
    savefile->WriteObject(moveMaster);
    savefile->WriteObject(activateChain);
    for (int value : reserved) {
        savefile->WriteInt(value);
    }
    savefile->WriteFloat(wait);
    savefile->WriteFloat(damage);
    savefile->WriteInt(duration);
    savefile->WriteInt(accelTime);
    savefile->WriteInt(decelTime);
    savefile->WriteInt(activatorHandle);
    savefile->WriteInt(stateStartTime);
    savefile->WriteString(team.c_str());
    savefile->WriteBool(enabled);
    savefile->WriteInt(moveThread);
    savefile->WriteInt(updateStatus);
    savefile->WriteInt(buddies.Num());
    for (int i = 0; i < buddies.Num(); i++) {
        savefile->WriteString(buddies[i].c_str());
    }
    savefile->WriteEmbeddedObject(physicsObj);
    savefile->WriteAreaPortal(areaPortal);
    savefile->WriteBool(blocked);
    savefile->WriteInt(guiTargets.Num());
    for (int i = 0; i < guiTargets.Num(); i++) {
        savefile->WriteInt(guiTargets[i]);
    }
}

void zkMover_Binary::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(pos1);
    savefile->ReadVec3(pos2);
    savefile->ReadInt(moverState);
    // The state must be one of the four, since Event_Reached_BinaryMover raises an error for a
    // state that is not a travel state.
    if (moverState < MOVER_POS1 || moverState > MOVER_2TO1) {
        savefile->Error("zkMover_Binary::Restore: bad mover state %d", moverState);
    }
    savefile->ReadObject(moveMaster);
    savefile->ReadObject(activateChain);
    // Keeps the rule that moveMaster is never null.
    if (moveMaster == nullptr) {
        moveMaster = this;
    }
    for (int& value : reserved) {
        savefile->ReadInt(value);
    }
    savefile->ReadFloat(wait);
    savefile->ReadFloat(damage);
    savefile->ReadInt(duration);
    savefile->ReadInt(accelTime);
    savefile->ReadInt(decelTime);
    savefile->ReadInt(activatorHandle);
    savefile->ReadInt(stateStartTime);
    savefile->ReadString(team);
    savefile->ReadBool(enabled);
    savefile->ReadInt(moveThread);
    savefile->ReadInt(updateStatus);
    int count = 0;
    savefile->ReadInt(count);
    // The count comes from the file, so it is checked before it drives the loop.
    savefile->CheckCount(count, static_cast<int>(sizeof(int)), "buddies");
    buddies.Clear();
    for (int i = 0; i < count; i++) {
        zkStr buddy;
        savefile->ReadString(buddy);
        buddies.Append(buddy);
    }
    savefile->ReadEmbeddedObject(physicsObj);
    // Installed as it was saved: installing it afresh would wake a mover that rested, and the
    // restored game would no longer save as the game it came from.
    SetPhysicsPointer(&physicsObj);
    savefile->ReadAreaPortal(areaPortal);
    savefile->ReadBool(blocked);
    savefile->ReadInt(count);
    savefile->CheckCount(count, static_cast<int>(sizeof(int)), "GUI targets");
    guiTargets.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        guiTargets.Append(handle);
    }
    // Only the index entry is rebuilt. The master and chain links have already been read, and
    // JoinMoveTeam would link the piece a second time.
    if (team.Length() != 0) {
        TeamIndex()[TeamKey(team)].push_back(this);
    }
}

// --- binding and the network ---

void zkMover_Binary::BeforeBind(zkEntity* master) {
    (void)master;
    // End positions are held relative to the bind master when there is one. They are turned into
    // world space before the bind changes and back into local space by AfterBind, so the ends stay
    // put in the world. The copies keep the input apart from the output, which is the same member.
    const zkVec3 local1 = pos1;
    const zkVec3 local2 = pos2;
    GetWorldCoordinates(pos1, local1);
    GetWorldCoordinates(pos2, local2);
}

void zkMover_Binary::AfterBind() {
    const zkVec3 world1 = pos1;
    const zkVec3 world2 = pos2;
    GetLocalCoordinates(pos1, world1);
    GetLocalCoordinates(pos2, world2);
}

void zkMover_Binary::WriteToSnapshot(zkBitMsgDelta& msg) const {
    physicsObj.WriteToSnapshot(msg);
    msg.WriteBits(moverState, STATE_BITS);
    WriteBindToSnapshot(msg);
}

void zkMover_Binary::ReadFromSnapshot(zkBitMsgDelta& msg) {
    // Kept to notice a change of state, which plays its sound here because a snapshot sets
    // moverState without going through EnterState.
    const int oldState = moverState;
    physicsObj.ReadFromSnapshot(msg);
    // A state past the four a mover knows (a damaged or hostile message) is dropped: the mover keeps its own,
    // and its arrival never meets a state it has no end for.
    const int received = msg.ReadBits(STATE_BITS);
    if (received >= MOVER_POS1 && received <= MOVER_2TO1) {
        moverState = received;
    }
    // Read even when the state was dropped, so that the message is consumed in the order
    // WriteToSnapshot wrote it.
    ReadBindFromSnapshot(msg);
    if (!msg.HasChanged()) {
        return;
    }
    if (moverState != oldState) {
        PlayStateSound(moverState);
    }
    UpdateVisuals();
}

// --- GUIs and portals ---

void zkMover_Binary::FindGuiTargets() { gameLocal.GetTargets(spawnArgs, guiTargets, "guiTarget"); }

// The values used here are "1" at rest in position 1, "2" at rest in position 2, "3" when sent to
// position 2 and "4" when sent to position 1. Call it on the master to reach the whole team.
void zkMover_Binary::SetMoveStateGui(const char* value) {
    for (zkMover_Binary* piece = this; piece != nullptr; piece = piece->activateChain) {
        for (int i = 0; i < piece->guiTargets.Num(); i++) {
            // Targets are kept as handles and looked up on each call, so one that has gone is
            // skipped.
            zkEntity* target = gameLocal.EntityForHandle(piece->guiTargets[i]);
            if (target == nullptr) {
                continue;
            }
            for (int j = 0; j < MAX_RENDERENTITY_GUI; j++) {
                zkUserInterface* gui = target->GetRenderEntity()->gui[j];
                if (gui != nullptr) {
                    gui->SetStateString("movestate", value);
                    gui->StateChanged(gameLocal.time);
                }
            }
            target->UpdateVisuals();
        }
    }
}

void zkMover_Binary::Event_InitGuiTargets() {
    if (guiTargets.Num() > 0) {
        SetMoveStateGui("1");
    }
}

void zkMover_Binary::Event_OpenPortal() {
    // Starts at the master, so the event may be sent to any piece of the team.
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->activateChain) {
        if (piece->areaPortal != 0) {
            gameLocal.SetPortalState(piece->areaPortal, 0);
        }
    }
}

void zkMover_Binary::Event_ClosePortal() {
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->activateChain) {
        // A hidden piece does not block the view through its portal, so that portal is left as it
        // is.
        if (piece->areaPortal != 0 && !piece->IsHidden()) {
            gameLocal.SetPortalState(piece->areaPortal, PS_BLOCK_VIEW);
        }
    }
}

// --- travel ---

void zkMover_Binary::ClearInterpolation() { physicsObj.SetLinearInterpolation(0, 0, 0, 0, pos1, pos2); }

void zkMover_Binary::SetupBySpeed(const zkVec3& position1, const zkVec3& position2, float speed,
                                  float accelSeconds, float decelSeconds) {
    // A speed of 0 would divide by zero below, so it counts as 100 units per second: 200 units
    // then take 200 * 1000 / 100 = 2000 ms.
    if (speed == 0.0f) {
        speed = 100.0f;
    }
    const float distance = (position2 - position1).Length();
    SetupTravel(position1, position2, PeriodMs(distance * MS_PER_SECOND / speed), accelSeconds,
                decelSeconds);
}

void zkMover_Binary::SetupByTime(const zkVec3& position1, const zkVec3& position2, float seconds,
                                 float accelSeconds, float decelSeconds) {
    SetupTravel(position1, position2, SecondsToMs(seconds), accelSeconds, decelSeconds);
}

void zkMover_Binary::SetupTravel(const zkVec3& position1, const zkVec3& position2, int travelMs, float accelSeconds,
                                 float decelSeconds) {
    pos1 = position1;
    pos2 = position2;
    accelTime = zkPhysics::SnapTimeToPhysicsFrame(SecondsToMs(accelSeconds));
    decelTime = zkPhysics::SnapTimeToPhysicsFrame(SecondsToMs(decelSeconds));
    // EnterState divides by the duration, so it is at least 1 ms even when both positions are the
    // same or the time snaps to 0.
    duration = std::max(1, zkPhysics::SnapTimeToPhysicsFrame(travelMs));
    // Set directly instead of through EnterState, so placing a mover plays no sound and raises no
    // signal.
    moverState = MOVER_POS1;
    physicsObj.SetLinearExtrapolation(EXTRAP_NONE, 0, 0, pos1, vec3Zero, vec3Zero);
    ClearInterpolation();
    SetOrigin(pos1);
    // Posted instead of run at once, so that a GUI target search posted by Spawn can fill the list
    // first.
    PostEventMS(&EV_BinaryInitGuiTargets, 0);
}

// Changes this piece only. The given time becomes the start of the motion and may lie ahead of the
// clock, as in UseMover, or behind it, as in ReverseTravel.
void zkMover_Binary::EnterState(int state, int time) {
    moverState = state;
    moveThread = 0;
    // Movers taking their first state while the map spawns make no sound: the game clock has
    // already run then, so the time alone would let every door thud at map start.
    if (gameLocal.time > 0 && gameLocal.GetGameState() != GS_STARTING) {
        PlayStateSound(state);
    }
    stateStartTime = time;
    switch (state) {
        case MOVER_POS1:
            Signal(6);
            // A resting state pins the piece exactly on its end position, which also ends the
            // motion.
            physicsObj.SetLinearExtrapolation(EXTRAP_NONE, time, 0, pos1, vec3Zero, vec3Zero);
            break;
        case MOVER_POS2:
            Signal(7);
            physicsObj.SetLinearExtrapolation(EXTRAP_NONE, time, 0, pos2, vec3Zero, vec3Zero);
            break;
        case MOVER_1TO2:
        case MOVER_2TO1: {
            const bool opening = state == MOVER_1TO2;
            Signal(opening ? 8 : 9);
            const zkVec3& from = opening ? pos1 : pos2;
            const zkVec3& to = opening ? pos2 : pos1;
            // The velocity is in units per second while the duration is in milliseconds: 200 units
            // in 500 ms give 400.
            physicsObj.SetLinearExtrapolation(EXTRAP_LINEAR, time, duration, from,
                                              (to - from) * MS_PER_SECOND / static_cast<float>(duration), vec3Zero);
            if (accelTime != 0 || decelTime != 0) {
                physicsObj.SetLinearInterpolation(time, accelTime, decelTime, duration, from, to);
            } else {
                // Without acceleration the linear extrapolation alone moves the piece, so an
                // interpolation left from SetupTravel or an earlier trip must not remain.
                ClearInterpolation();
            }
            break;
        }
        default:
            break;
    }
}

// Walks from this piece to the end of the chain, so only a call on the master moves the whole
// team. All pieces get the same start time and so stay in step.
void zkMover_Binary::SetTeamState(int state, int time) {
    for (zkMover_Binary* piece = this; piece != nullptr; piece = piece->activateChain) {
        piece->EnterState(state, time);
    }
}

void zkMover_Binary::PlayStateSound(int state) {
    if (moveMaster != this) {
        return;
    }
    if (const char* key = StateSoundKey(state)) {
        StartSound(key, CHANNEL_STATE, 0, false, nullptr);
    }
}

zkEntity* zkMover_Binary::GetActivator() const { return gameLocal.EntityForHandle(activatorHandle); }

// Read from the master's spawn arguments, so a "toggle" key on a follower has no effect.
bool zkMover_Binary::HasToggle() const { return moveMaster->spawnArgs.GetInt("toggle") != 0; }

// Each piece posts its own return on arrival, so cancelling the master's alone would still let the
// followers leave.
void zkMover_Binary::CancelTeamReturn() {
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->activateChain) {
        piece->CancelEvents(&EV_ReturnToPos1);
    }
}

// Cancelling first means a new use restarts the wait instead of adding a second return: with a
// wait of 3 seconds, a use 1 second after arrival moves the return from second 3 to second 4.
void zkMover_Binary::ScheduleTeamReturn(float delaySeconds) {
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->activateChain) {
        piece->CancelEvents(&EV_ReturnToPos1);
        piece->PostEventSec(&EV_ReturnToPos1, delaySeconds);
    }
}

bool zkMover_Binary::AcceptUse(zkEntity* activator) {
    if (moveMaster != this) {
        // The master has done the whole use by the time this returns. False then stops the
        // follower from acting on it as well.
        moveMaster->UseMover(activator);
        return false;
    }
    if (!enabled) {
        return false;
    }
    activatorHandle = activator != nullptr ? gameLocal.HandleOf(activator) : 0;
    return true;
}

void zkMover_Binary::UseMover(zkEntity* activator) {
    if (!AcceptUse(activator)) {
        return;
    }
    switch (moverState) {
        case MOVER_POS1:
            // The state changes now, but the motion starts 16 ms from now for every piece.
            SetTeamState(MOVER_1TO2, gameLocal.time + START_DELAY_MS);
            SetMoveStateGui("3");
            ProcessEvent(&EV_BinaryOpenPortal);
            break;
        case MOVER_POS2:
            // A wait of exactly -1 keeps the team at position 2 when used again, even with
            // "toggle" set.
            if (wait == -1.0f) {
                return;
            }
            SetMoveStateGui("4");
            // With "toggle" a use sends the team back without a wait; otherwise it restarts the
            // wait.
            ScheduleTeamReturn(HasToggle() ? 0.0f : wait);
            break;
        case MOVER_1TO2:
            GoToPos1();
            break;
        case MOVER_2TO1:
            GoToPos2();
            break;
        default:
            break;
    }
}

// Backdates the new trip so that it begins where the old one is. At constant speed, a 1000 ms trip
// begun at 5000 and reversed at 5300 has 700 ms left, so the new one starts at 4600: 700 ms of it
// count as done and it ends at 5600, after the 300 ms already travelled.
void zkMover_Binary::ReverseTravel(int newState) {
    const int partial = std::max(0, physicsObj.GetLinearEndTime() - physicsObj.GetTime());
    SetTeamState(newState, physicsObj.GetTime() - partial);
    // Reached when the old trip has not begun: 16 ms before its start, 1016 ms of a 1000 ms trip
    // remain. The piece is still at the end it is sent back to, so the arrival is handled at once.
    // The new state must already be set, as the arrival handler depends on it.
    if (partial >= duration) {
        Event_Reached_BinaryMover();
    }
}

// Unlike UseMover this does not look at enabled or note an activator, so a direct call moves a
// disabled mover too.
void zkMover_Binary::GoToPos1() {
    if (moveMaster != this) {
        moveMaster->GoToPos1();
        return;
    }
    SetMoveStateGui("4");
    if (moverState == MOVER_POS2) {
        // The pending returns are dropped first, or they would restart the trip after it has
        // begun. With "toggle" set the team then stays at position 2.
        CancelTeamReturn();
        if (!HasToggle()) {
            ProcessEvent(&EV_ReturnToPos1);
        }
    } else if (moverState == MOVER_1TO2) {
        ReverseTravel(MOVER_2TO1);
    }
}

void zkMover_Binary::GoToPos2() {
    if (moveMaster != this) {
        moveMaster->GoToPos2();
        return;
    }
    SetMoveStateGui("3");
    if (moverState == MOVER_POS1) {
        // Starts at the present time, without the short delay of UseMover. The portal is opened as
        // the pieces set off, so the view behind them is there from the first gap.
        SetTeamState(MOVER_1TO2, gameLocal.time);
        ProcessEvent(&EV_BinaryOpenPortal);
    } else if (moverState == MOVER_2TO1) {
        ReverseTravel(MOVER_1TO2);
    }
}

// Acts on this piece and those behind it. As each piece may have its own return posted, followers
// can enter the state several times, so EnterState has to bear being repeated with the same time.
void zkMover_Binary::Event_ReturnToPos1() { SetTeamState(MOVER_2TO1, gameLocal.time); }

void zkMover_Binary::ClearTeamBlocked() {
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->activateChain) {
        piece->blocked = false;
    }
}

void zkMover_Binary::ArriveAt(int position) {
    // The waiting thread must be told before EnterState, which sets moveThread to 0.
    zkThread::ObjectMoveDone(moveThread, this);
    moveThread = 0;
    EnterState(position, gameLocal.time);
    SetMoveStateGui(position == MOVER_POS2 ? "2" : "1");
}

// Each piece handles its own arrival: it parks itself, posts its own return and fires its own
// targets. Only the two travel states may end here.
void zkMover_Binary::Event_Reached_BinaryMover() {
    if (moverState == MOVER_1TO2) {
        ArriveAt(MOVER_POS2);
        if (enabled && wait >= 0.0f && !HasToggle()) {
            PostEventSec(&EV_ReturnToPos1, wait);
        }
        // The master alone notes who used the team, so a follower's targets are fired in that
        // entity's name too.
        ActivateTargets(moveMaster->GetActivator());
        ClearTeamBlocked();
    } else if (moverState == MOVER_2TO1) {
        ArriveAt(MOVER_POS1);
        // The portals close only once position 1 is reached, since until then one can still see
        // past the pieces.
        moveMaster->ProcessEvent(&EV_BinaryClosePortal);
        // A "continuous" mover uses itself again after the wait, and with the automatic return
        // from position 2 it keeps going back and forth. Disabling it stops the next round from
        // being posted.
        if (enabled && wait >= 0.0f && spawnArgs.GetInt("continuous") != 0) {
            PostEventSec(&EV_Activate, wait, static_cast<zkEntity*>(this));
        }
        ClearTeamBlocked();
    } else {
        gameLocal.Error("Event_Reached_BinaryMover: bad moverState");
    }
}

void zkMover_Binary::SetTeamEnabled(bool value) {
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->activateChain) {
        piece->enabled = value;
    }
}

// Each call with true fires the "triggerBlocked" targets of every piece, even if the team was
// already blocked; false only clears the flag.
void zkMover_Binary::SetTeamBlocked(bool value) {
    zkEntity* activator = moveMaster->GetActivator();
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->activateChain) {
        piece->blocked = value;
        if (!value) {
            continue;
        }
        for (const zkDictPair* kv = piece->spawnArgs.MatchPrefix("triggerBlocked"); kv != nullptr;
             kv = piece->spawnArgs.MatchPrefix("triggerBlocked", kv)) {
            if (zkEntity* target = gameLocal.FindEntity(kv->GetValue())) {
                target->PostEventMS(&EV_Activate, 0, activator);
            }
        }
    }
}

// Tells the script whether there is a move to wait for. The thread is noted on this piece alone,
// and this piece's ArriveAt lets it go on; at rest nothing is noted and 0 is returned.
void zkMover_Binary::Event_SetCallback() {
    if (moverState == MOVER_1TO2 || moverState == MOVER_2TO1) {
        moveThread = zkThread::CurrentThreadNum();
        zkThread::ReturnInt(1);
    } else {
        zkThread::ReturnInt(0);
    }
}

void CrushBlockingEntity(zkEntity* mover, zkEntity* blocker, float damage) {
    if (blocker == nullptr) {
        return;
    }
    // A damage of 0 or less skips only the harm; the blocker is still told that it is in the way.
    if (damage > 0.0f) {
        blocker->Damage(mover, mover, vec3Zero, "damage_moverCrush", damage, -1);
    }
    blocker->BlockedByMover(mover);
}
