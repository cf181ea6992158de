/*
 * Drives a car between numbered floors and keeps its inner door and the floor doors in step with
 * it. A request from a GUI, a touch, an activation or a script ends in Event_GotoFloor, which
 * shuts the doors and sets WAITING_ON_DOORS; Think then waits for the inner door and starts the
 * move. DoneMoving enables the doors at the floor reached, and Event_PostFloorArrival opens them
 * and gives the controls back. pendingFloor is the floor asked for, currentFloor the one being
 * approached or occupied, and lastFloor the one to fall back to when the car is blocked.
 */
#include "game/movers/Elevator.h"

#include <cstdlib>
#include <string>

#include "baselib/parse/Lexer.h"
#include "framework/TraceResult.h"
#include "game/movers/BinaryMover.h"
#include "game/movers/Door.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "ui/UserInterface.h"

const zkEventDef EV_PostArrival("postArrival", nullptr);
const zkEventDef EV_GotoFloor("gotoFloor", "d");

ZK_CLASS_DECLARATION(zkMover, zkElevator)
    ZK_EVENT(EV_Activate, zkElevator::Event_Activate)
    ZK_EVENT(EV_TeamBlocked, zkElevator::Event_TeamBlocked)
    ZK_EVENT(EV_PartBlocked, zkElevator::Event_PartBlocked)
    ZK_EVENT(EV_PostArrival, zkElevator::Event_PostFloorArrival)
    ZK_EVENT(EV_GotoFloor, zkElevator::Event_GotoFloor)
    ZK_EVENT(EV_Touch, zkElevator::Event_Touch)
ZK_END_CLASS

namespace {

constexpr int FLOOR_LIST_GRANULARITY = 16;
constexpr float RETRY_SECONDS = 0.5f;
constexpr float TOUCH_REQUEST_SECONDS = 0.25f;
constexpr int TOUCH_DEBOUNCE_MS = 2000;
// Must equal the length of the prefix, as Spawn skips that many characters to reach the floor
// number.
constexpr int FLOOR_POS_PREFIX_LENGTH = 9;  // "floorPos_"

}  // namespace

// --- spawning and persistence ---

void zkElevator::Spawn() {
    // Only collects the data. Doors are looked up by name in the first Think, so they need not
    // exist yet while the car spawns.
    lastFloor = 0;
    currentFloor = 0;
    pendingFloor = spawnArgs.GetInt("floor", "1");
    SetMoveStateForFloor(pendingFloor, "1", "2");
    returnTime = spawnArgs.GetFloat("returnTime", "0");
    returnFloor = spawnArgs.GetInt("returnFloor", "0");
    floorInfo.SetGranularity(FLOOR_LIST_GRANULARITY);
    for (const zkDictPair* kv = spawnArgs.MatchPrefix("floorPos_"); kv != nullptr;
         kv = spawnArgs.MatchPrefix("floorPos_", kv)) {
        floorInfo_t info;
        // "floorPos_3" gives floor 3 and pairs it with the door named in "floorDoor_3". A suffix
        // that is not a number becomes 0, and if a number occurs twice FindFloor returns the first
        // entry.
        info.floor = std::atoi(kv->GetKey() + FLOOR_POS_PREFIX_LENGTH);
        info.door = spawnArgs.GetString(("floorDoor_" + std::to_string(info.floor)).c_str());
        spawnArgs.GetVector(kv->GetKey(), "0 0 0", info.pos);
        floorInfo.Append(info);
    }
    lastTouchTime = 0;
    state = INIT;
    // The car has to think at least once for INIT to be handled and the trip to the starting floor
    // to be requested.
    BecomeActive(THINK_GENERAL | THINK_PHYSICS);
    PostEventMS(&EV_BinaryInitGuiTargets, 0);
    controlsDisabled = false;
}

// The number of floors goes before the floors so that Restore knows how many to read; both
// functions must keep the same order.
void zkElevator::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(state);
    savefile->WriteInt(floorInfo.Num());
    for (int i = 0; i < floorInfo.Num(); i++) {
        savefile->WriteVec3(floorInfo[i].pos);
        savefile->WriteString(floorInfo[i].door.c_str());
        savefile->WriteInt(floorInfo[i].floor);
    }
    savefile->WriteInt(currentFloor);
    savefile->WriteInt(pendingFloor);
    savefile->WriteInt(lastFloor);
    savefile->WriteBool(controlsDisabled);
    savefile->WriteFloat(returnTime);
    savefile->WriteInt(returnFloor);
    savefile->WriteInt(lastTouchTime);
}

void zkElevator::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(state);
    // The range check relies on INIT being the first and WAITING_ON_DOORS the last state; a state
    // added outside that range would be refused.
    if (state < INIT || state > WAITING_ON_DOORS) {
        savefile->Error("zkElevator::Restore: bad state %d", state);
    }
    int count = 0;
    savefile->ReadInt(count);
    // The count is checked against the size of a floor record, three floats and two ints, before
    // it drives the loop below.
    savefile->CheckCount(count, static_cast<int>(3 * sizeof(float) + 2 * sizeof(int)), "floors");
    floorInfo.Clear();
    floorInfo.SetGranularity(FLOOR_LIST_GRANULARITY);
    for (int i = 0; i < count; i++) {
        floorInfo_t info;
        savefile->ReadVec3(info.pos);
        savefile->ReadString(info.door);
        savefile->ReadInt(info.floor);
        floorInfo.Append(info);
    }
    savefile->ReadInt(currentFloor);
    savefile->ReadInt(pendingFloor);
    savefile->ReadInt(lastFloor);
    savefile->ReadBool(controlsDisabled);
    savefile->ReadFloat(returnTime);
    savefile->ReadInt(returnFloor);
    savefile->ReadInt(lastTouchTime);
}

// --- doors ---

zkDoor* zkElevator::FindDoor(const char* name) {
    // Returns the master of the named door's team, so that opening, closing and enabling address
    // the team and not one leaf. An empty name, an unknown entity, something other than a door or
    // a master that is no door gives null, which the callers skip.
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    zkEntity* ent = gameLocal.FindEntity(name);
    if (ent == nullptr || !ent->IsType(zkDoor::Type)) {
        return nullptr;
    }
    auto* door = static_cast<zkDoor*>(ent);
    zkMover_Binary* master = door->GetMoveMaster();
    if (master == door) {
        return door;
    }
    return master != nullptr && master->IsType(zkDoor::Type) ? static_cast<zkDoor*>(master) : nullptr;
}

const zkElevator::floorInfo_t* zkElevator::FindFloor(int floor) const {
    for (int i = 0; i < floorInfo.Num(); i++) {
        if (floorInfo[i].floor == floor) {
            return &floorInfo[i];
        }
    }
    return nullptr;
}

void zkElevator::OpenFloorDoor(int floor) {
    const floorInfo_t* info = FindFloor(floor);
    if (info == nullptr) {
        return;
    }
    if (zkDoor* door = FindDoor(info->door.c_str())) {
        door->Open();
    }
}

void zkElevator::OpenInnerDoor() {
    if (zkDoor* inner = InnerDoor()) {
        inner->Open();
    }
}

void zkElevator::CloseAllDoors() {
    if (zkDoor* inner = InnerDoor()) {
        inner->Close();
    }
    for (int i = 0; i < floorInfo.Num(); i++) {
        if (zkDoor* door = FindDoor(floorInfo[i].door.c_str())) {
            door->Close();
        }
    }
}

// Keeps people from opening doors by touch while the car is away or moving; zkDoor::Event_Touch
// gives up while the door is not enabled.
void zkElevator::DisableAllDoors() {
    if (zkDoor* inner = InnerDoor()) {
        inner->SetTeamEnabled(false);
    }
    for (int i = 0; i < floorInfo.Num(); i++) {
        if (zkDoor* door = FindDoor(floorInfo[i].door.c_str())) {
            door->SetTeamEnabled(false);
        }
    }
}

// Chooses between two GUI states by whether the floor is 1. At rest the pair is "1" and "2"; on
// the way it is "4" towards floor 1 and "3" towards any other.
void zkElevator::SetMoveStateForFloor(int floor, const char* atFloorOne, const char* elsewhere) {
    SetGuiStates(floor == 1 ? atFloorOne : elsewhere);
}

// Writes the text to each GUI of the entities named by "statusGui" keys. BeginMove passes an empty
// text, so the display is blank during the trip, and DoneMoving passes the floor number.
void zkElevator::SetStatusGuis(const char* floorText) {
    for (const zkDictPair* kv = spawnArgs.MatchPrefix("statusGui"); kv != nullptr;
         kv = spawnArgs.MatchPrefix("statusGui", kv)) {
        zkEntity* ent = gameLocal.FindEntity(kv->GetValue());
        if (ent == nullptr) {
            continue;
        }
        for (int j = 0; j < MAX_RENDERENTITY_GUI; j++) {
            zkUserInterface* gui = ent->GetRenderEntity()->gui[j];
            if (gui != nullptr) {
                gui->SetStateString("floor", floorText);
                gui->StateChanged(gameLocal.time);
            }
        }
        ent->UpdateVisuals();
    }
}

// The inner door team rides in the car and moves silently.
void zkElevator::RideInnerDoor(zkDoor* inner) {
    // Each piece is bound separately, because the leaves of a team are entities of their own and
    // all have to travel with the car.
    for (zkMover_Binary* piece = inner; piece != nullptr; piece = piece->GetActivateChain()) {
        piece->Bind(this, true);
    }
    inner->spawnArgs.Set("snd_open", "");
    inner->spawnArgs.Set("snd_close", "");
    inner->spawnArgs.Set("snd_opened", "");
}

// --- frame ---

void zkElevator::Think() {
    zkDoor* inner = InnerDoor();
    if (state == INIT) {
        // Set before Event_GotoFloor, which may change it to WAITING_ON_DOORS; done afterwards, it
        // would wipe out that request and the car would never go to its first floor.
        state = IDLE;
        if (inner != nullptr) {
            RideInnerDoor(inner);
        }
        for (int i = 0; i < floorInfo.Num(); i++) {
            if (zkDoor* door = FindDoor(floorInfo[i].door.c_str())) {
                // A blocked floor door passes the event on to its companion, so the inner door
                // turns back with it.
                door->SetCompanion(inner);
            }
        }
        Event_GotoFloor(pendingFloor);
        DisableAllDoors();
        SetMoveStateForFloor(pendingFloor, "1", "2");
    } else if (state == WAITING_ON_DOORS) {
        // The car leaves only once the inner door is fully shut; without an inner door it leaves
        // on the next think.
        if (inner == nullptr || inner->GetMoverState() == zkMover_Binary::MOVER_POS1) {
            state = IDLE;
            // Must precede the next line, which overwrites the floor being left. Going from 1 to 3
            // leaves lastFloor at 1 and currentFloor at 3, so a blocked car knows to return to 1.
            lastFloor = currentFloor;
            currentFloor = pendingFloor;
            if (const floorInfo_t* info = FindFloor(currentFloor)) {
                GetLocalCoordinates(destPosition, info->pos);
                BeginMove(nullptr);
            }
        }
    }
    RunPhysics();
    PresentRenderEntity();
}

// Waiting for its doors to shut, the car sets off from its think: asleep, it would never leave.
bool zkElevator::AwaitsArrival() const { return state == WAITING_ON_DOORS || zkMover::AwaitsArrival(); }

// --- moving between floors ---

void zkElevator::Event_GotoFloor(int floor) {
    if (FindFloor(floor) == nullptr) {
        return;
    }
    zkDoor* inner = InnerDoor();
    if (inner != nullptr && (inner->IsBlocked() || inner->GetMoverState() != zkMover_Binary::MOVER_POS1)) {
        PostEventSec(&EV_GotoFloor, RETRY_SECONDS, floor);
        return;
    }
    DisableAllDoors();
    CloseAllDoors();
    state = WAITING_ON_DOORS;
    pendingFloor = floor;
}

// The controls stay off from here until Event_PostFloorArrival, so GUI requests made during the
// trip are dropped.
void zkElevator::BeginMove(zkThread* thread) {
    controlsDisabled = true;
    CloseAllDoors();
    DisableAllDoors();
    SetStatusGuis("");
    SetMoveStateForFloor(pendingFloor, "4", "3");
    zkMover::BeginMove(thread);
}

void zkElevator::DoneMoving() {
    zkMover::DoneMoving();
    if (zkDoor* inner = InnerDoor()) {
        inner->SetTeamEnabled(true);
    }
    // Only the door at the floor reached is enabled; the others would open onto an empty shaft.
    for (int i = 0; i < floorInfo.Num(); i++) {
        if (floorInfo[i].floor != currentFloor) {
            continue;
        }
        if (zkDoor* door = FindDoor(floorInfo[i].door.c_str())) {
            door->SetTeamEnabled(true);
            break;
        }
    }
    SetStatusGuis(std::to_string(currentFloor).c_str());
    // On the "pauseOnFloor" floor the doors stay shut and the controls off for "pauseTime" seconds
    // more.
    if (spawnArgs.GetInt("pauseOnFloor", "-1") == currentFloor) {
        PostEventSec(&EV_PostArrival, spawnArgs.GetFloat("pauseTime", "0"));
        return;
    }
    Event_PostFloorArrival();
}

void zkElevator::Event_PostFloorArrival() {
    OpenFloorDoor(currentFloor);
    OpenInnerDoor();
    SetMoveStateForFloor(currentFloor, "1", "2");
    controlsDisabled = false;
    // Sends the car home after a stay elsewhere. With a returnTime of 30 and a returnFloor of 1,
    // arriving at 3 posts a trip to 1 half a minute later, and arriving at 1 posts none. Zero
    // turns this off.
    if (returnTime > 0.0f && returnFloor != currentFloor) {
        PostEventSec(&EV_GotoFloor, returnTime, returnFloor);
    }
}

// --- requests ---

bool zkElevator::HandleSingleGuiCommand(zkEntity* /*entityGui*/, zkLexer* src) {
    zkToken token;
    if (!src->ReadToken(&token) || token.text == ";") {
        return false;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), "changefloor") != 0) {
        src->UnreadToken(&token);
        return false;
    }
    zkToken floorToken;
    if (!src->ReadToken(&floorToken)) {
        src->UnreadToken(&token);
        return false;
    }
    if (controlsDisabled) {
        return true;
    }
    const int floor = floorToken.GetIntValue();
    // Asking for the floor the car is at just opens the doors again.
    if (floor == currentFloor) {
        OpenInnerDoor();
        OpenFloorDoor(floor);
        return true;
    }
    zkDoor* inner = InnerDoor();
    if (inner != nullptr && inner->GetMoverState() != zkMover_Binary::MOVER_POS1) {
        PostEventSec(&EV_GotoFloor, RETRY_SECONDS, floor);
    } else {
        ProcessEvent(&EV_GotoFloor, floor);
    }
    return true;
}

// Needs a nonzero "trigger" and does nothing when the car is already at "triggerFloor".
void zkElevator::Event_Activate(zkEntity* /*activator*/) {
    const int triggerFloor = spawnArgs.GetInt("triggerFloor");
    if (spawnArgs.GetInt("trigger") != 0 && triggerFloor != currentFloor) {
        Event_GotoFloor(triggerFloor);
    }
}

// The first touch of a map is accepted at once; later ones only 2 s after the last accepted one.
void zkElevator::Event_Touch(zkEntity* other, const traceResult_t* /*trace*/) {
    if (lastTouchTime != 0 && gameLocal.time - lastTouchTime < TOUCH_DEBOUNCE_MS) {
        return;
    }
    if (other == nullptr || !other->IsType(zkPlayer::Type)) {
        return;
    }
    // Recorded before the motion test, so a touch during the trip also starts the two-second
    // pause: after one at 10000 the next counts from 12000.
    lastTouchTime = gameLocal.time;
    if ((thinkFlags & THINK_PHYSICS) != 0) {
        return;
    }
    const int triggerFloor = spawnArgs.GetInt("triggerFloor");
    if (spawnArgs.GetInt("trigger") != 0 && triggerFloor != currentFloor) {
        PostEventSec(&EV_GotoFloor, TOUCH_REQUEST_SECONDS, triggerFloor);
    }
}

// A blocked car goes back to the floor it came from. If the inner door team is blocked instead, it
// opens again together with the floor door, so that nobody is caught between the two. Other
// blocked parts are left alone.
void zkElevator::Event_TeamBlocked(zkEntity* blockedPart, zkEntity* /*blockingEntity*/) {
    if (blockedPart == this) {
        Event_GotoFloor(lastFloor);
        return;
    }
    zkDoor* inner = InnerDoor();
    if (inner == nullptr || blockedPart == nullptr || !blockedPart->IsType(zkDoor::Type)) {
        return;
    }
    if (static_cast<zkDoor*>(blockedPart)->GetMoveMaster() == inner->GetMoveMaster()) {
        inner->SetTeamBlocked(true);
        OpenInnerDoor();
        OpenFloorDoor(currentFloor);
    }
}

void zkElevator::Event_PartBlocked(zkEntity* blockingEntity) { CrushBlockingEntity(this, blockingEntity, damage); }
