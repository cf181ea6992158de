/*
 * Drives a mover over linked nodes as a chain of events. Post-spawn puts it on its first target, a
 * start event picks the next node and begins the translation and, if needed, the rotation, and the
 * end of the translation posts the next start event. The state decides whether that chain goes on:
 * activation starts it from STOPPED, while deactivation and the kill event halt the motion and
 * drop queued starts. The current node is kept as an entity handle and resolved again at each use,
 * so a removed node shows up as null.
 */
#include "game/specific/rails/TrackMover.h"

#include <algorithm>

#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"

ZK_CLASS_DECLARATION(zkMover, wqTrackMover)
    ZK_EVENT(EV_PostSpawn, wqTrackMover::Event_PostSpawn)
    ZK_EVENT(EV_WqStartnextmove, wqTrackMover::Event_StartNextMove)
    ZK_EVENT(EV_Activate, wqTrackMover::Event_Activate)
    ZK_EVENT(EV_Deactivate, wqTrackMover::Event_Deactivate)
    ZK_EVENT(EV_WqKill, wqTrackMover::Event_Kill)
ZK_END_CLASS

namespace {

const zkVec4 BEST_LINE_COLOUR(0.0f, 1.0f, 0.0f, 1.0f);
const zkVec4 OTHER_LINE_COLOUR(1.0f, 1.0f, 0.0f, 1.0f);
const zkAngles NO_TURN(0.0f, 0.0f, 0.0f);

}  // namespace

void wqTrackMover::Spawn() {
    moveDelayMs = spawnArgs.GetInt("moveDelayMS", "0");
    Hide();
    GetPhysics()->SetContents(0, -1);
    entityFlags.takedamage = false;
    // The target list is read in the posted event, which runs only after Spawn has returned.
    PostEventMS(&EV_PostSpawn, 0);
}

void wqTrackMover::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(state);
    savefile->WriteInt(moveDelayMs);
    savefile->WriteObject(GetCurrentNode());
}

void wqTrackMover::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(state);
    savefile->ReadInt(moveDelayMs);
    zkEntity* node = nullptr;
    savefile->ReadObject(node);
    // The state is read as a plain integer, so anything outside 0 to 2 is refused before the mover
    // can run with it.
    if (state < RUNNING || state > KILLED) {
        savefile->Error("wqTrackMover::Restore: bad state %d", state);
    }
    currentNode = gameLocal.HandleOf(node);
}

zkEntity* wqTrackMover::GetCurrentNode() const { return gameLocal.EntityForHandle(currentNode); }

void wqTrackMover::Event_PostSpawn() {
    zkEntity* start = targets.Num() > 0 ? gameLocal.EntityForHandle(targets[0]) : nullptr;
    if (start == nullptr) {
        gameLocal.Error("wqTrackMover %s doesn't have a target tracknode\n", GetName());
    }
    currentNode = targets[0];
    // The mover's physics and destPosition work in local coordinates, so the node's world origin
    // is converted first.
    GetLocalCoordinates(destPosition, start->GetPhysics()->GetOrigin());
    physicsObj.SetLinearExtrapolation(EXTRAP_NONE, 0, 0, destPosition, vec3Zero, vec3Zero);
    // The extrapolation alone moves the mover only at its next physics step.
    SetOrigin(destPosition);
    if (spawnArgs.GetInt("autoactivate", "0") != 0) {
        // The state is RUNNING during the whole delay, so an activation in that second finds
        // nothing to do and queues no second start.
        state = RUNNING;
        PostEventMS(&EV_WqStartnextmove, AUTOACTIVATE_DELAY_MS);
    } else {
        state = STOPPED;
    }
}

const wqPlayer* wqTrackMover::NearestPlayer(const zkVec3& point) {
    const wqPlayer* nearest = nullptr;
    float nearestDist = 0.0f;
    for (int slot = 0; slot < MAX_CLIENTS; slot++) {
        const zkEntity* ent = gameLocal.entities[slot];
        if (ent == nullptr || !ent->IsType(wqPlayer::Type)) {
            continue;
        }
        const float dist = (ent->GetPhysics()->GetOrigin() - point).LengthSqr();
        // Squared distances rank the same as real ones, so no square root is needed. The null test
        // lets the first player in at whatever distance.
        if (nearest == nullptr || dist < nearestDist) {
            nearest = static_cast<const wqPlayer*>(ent);
            nearestDist = dist;
        }
    }
    return nearest;
}

// Looks one link ahead only. With the player 500 units from the current node and its targets at
// 400 and 300, the squares 250000, 160000 and 90000 make the second target win. With targets at
// 600 and 700 the current node itself is returned, which the caller takes as a reason to wait. A
// tie also keeps the earlier candidate, because the comparison is strict.
zkEntity* wqTrackMover::ChooseNextNode() const {
    zkEntity* node = GetCurrentNode();
    if (node == nullptr) {
        return nullptr;
    }
    const zkVec3& nodeOrigin = node->GetPhysics()->GetOrigin();
    const wqPlayer* player = NearestPlayer(nodeOrigin);
    if (player == nullptr) {
        return nullptr;
    }
    const zkVec3& playerOrigin = player->GetPhysics()->GetOrigin();
    zkEntity* best = node;
    float bestDist = (playerOrigin - nodeOrigin).LengthSqr();
    const bool debug = p_mountedGunDebug.GetInteger() != 0;
    for (int i = 0; i < node->targets.Num(); i++) {
        zkEntity* next = gameLocal.EntityForHandle(node->targets[i]);
        if (next == nullptr) {
            continue;
        }
        const float dist = (playerOrigin - next->GetPhysics()->GetOrigin()).LengthSqr();
        const bool better = bestDist > dist;
        if (better) {
            best = next;
            bestDist = dist;
        }
        // Green means better than the best so far, so one choice can draw several green lines; the
        // last of them leads to the chosen node.
        if (debug) {
            RenderWorldDebugLine(gameRenderWorld, better ? BEST_LINE_COLOUR : OTHER_LINE_COLOUR, nodeOrigin,
                                 next->GetPhysics()->GetOrigin(), DEBUG_LINE_MS, false);
        }
    }
    return best;
}

void wqTrackMover::Event_StartNextMove() {
    zkEntity* next = ChooseNextNode();
    if (next == nullptr || next == GetCurrentNode()) {
        // A retry due at once would run again in the same event service and
        // never end: it waits for the next game frame at least.
        PostEventMS(&EV_WqStartnextmove, std::max(moveDelayMs, USERCMD_MSEC));
        return;
    }
    zkVec3 dest;
    GetLocalCoordinates(dest, next->GetPhysics()->GetOrigin());
    zkVec3 origin;
    physicsObj.GetLocalOrigin(origin);
    if (dest != origin) {
        destPosition = dest;
        BeginMove(nullptr);
    }
    const zkAngles nodeAngles = next->GetPhysics()->GetAxis().ToAngles();
    const zkAngles ownAngles = GetPhysics()->GetAxis().ToAngles();
    // The node counts as current from the start of the move, not from arrival. After a halt
    // halfway, the next choice therefore begins at this node and its targets.
    currentNode = gameLocal.HandleOf(next);
    if (nodeAngles != ownAngles) {
        destAngles = nodeAngles;
        BeginRotation(nullptr, true);
    }
}

// Links one move to the next. Posting with no delay keeps the mover flowing from node to node;
// moveDelayMs applies only to retries while it waits at a node.
void wqTrackMover::DoneMoving() {
    if (state != RUNNING) {
        return;
    }
    zkMover::DoneMoving();
    PostEventMS(&EV_WqStartnextmove, 0);
}

void wqTrackMover::HaltInPlace() {
    // The stage events would carry the motion on; the ends are placed where the mover stands.
    CancelEvents(&EV_ReachedPos);
    CancelEvents(&EV_ReachedAng);
    move.stage = FINISHED_STAGE;
    rot.stage = FINISHED_STAGE;
    physicsObj.GetLocalOrigin(destPosition);
    physicsObj.GetLocalAngles(destAngles);
    physicsObj.SetAngularExtrapolation(EXTRAP_NONE, 0, 0, destAngles, NO_TURN, NO_TURN);
    // The qualified calls bypass this class's DoneMoving, which would post another start, since
    // the kill event comes here with the state possibly still RUNNING.
    zkMover::DoneMoving();
    zkMover::DoneRotating();
    // A mover waiting at its node has a retry queued, which would set it off again after the halt.
    CancelEvents(&EV_WqStartnextmove);
}

void wqTrackMover::Event_Activate(zkEntity*) {
    if (state == STOPPED) {
        state = RUNNING;
        PostEventMS(&EV_WqStartnextmove, 0);
    }
}

void wqTrackMover::Event_Deactivate() {
    if (state == RUNNING) {
        state = STOPPED;
        HaltInPlace();
    }
}

void wqTrackMover::Event_Kill() {
    HaltInPlace();
    // Nothing leaves this state by event: activation accepts only STOPPED and deactivation only
    // RUNNING.
    state = KILLED;
}
