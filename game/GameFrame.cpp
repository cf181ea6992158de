// The game frame: the clock, the thinking walk over the active entities,
// event service, the cinematic skip loop, the player visibility set, the
// active-list ordering and gravity changes. The developer's drawing that
// follows each frame is in GameDebugInfo.cpp.

#include <cstring>

#include "baselib/core/Timer.h"
#include "baselib/simd/SIMD.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/actors/AFEntity.h"
#include "game/commands/DebugCommands.h"
#include "game/gamesys/Event.h"
#include "game/physics/actor/Physics_Actor.h"
#include "game/physics/Physics_Parametric.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "renderer/RenderWorld.h"
#include "game/world/SmokeParticles.h"

namespace {
// The log statistics ramp from 0 to 50 over the 10 seconds after a stamp.
constexpr int LOG_STAT_RAMP_MS = 10000;
constexpr int LOG_STAT_RAMP_TOP = 50;

// Maps the time since the stamp linearly onto the ramp, in integer arithmetic that rounds down.
// With now 7000 and stamp 2000 it gives 5000 * 50 / 10000 = 25. It reaches 50 at exactly 10
// seconds and drops to 0 a millisecond later. A stamp of 0 or less counts as never set.
int RampSince(int now, int stamp) {
    if (stamp <= 0 || now - stamp > LOG_STAT_RAMP_MS) {
        return 0;
    }
    return (now - stamp) * LOG_STAT_RAMP_TOP / LOG_STAT_RAMP_MS;
}

// The entity after this one once it has thought; when it left the list
// while thinking, the one that followed it before.
zkEntity* NextAfterThink(const zkEntity* ent, zkEntity* followerBefore) {
    return ent->activeListNode.InList() ? ent->activeListNode.Next() : followerBefore;
}

// With time stopped only the local player thinks, and the vehicle it pilots, so a pilot can still steer.
void ThinkWhileTimeStops(zkPlayer* player) {
    player->Think();
    if (!player->InVehicle()) {
        return;
    }
    if (zkEntity* vehicle = player->GetVehicleInterface()->GetVehicle(); vehicle != nullptr) {
        vehicle->Think();
    }
}

// An exponential average: the old value keeps a fixed share and the new sample fills the rest, so
// one slow frame shifts it only partly and no sample history is stored.
float RunningAverage(float average, double sample) {
    return average * zkEntity::RUNNING_AVERAGE_KEEP + static_cast<float>(sample) * (1.0f - zkEntity::RUNNING_AVERAGE_KEEP);
}

// One walk of the active list. While only cinematic entities play, the others
// just have their physics clock moved on; every other entity goes to the step,
// and the walk carries on from where the step left the list. Returns how many
// entities went to the step.
template <typename ThinkStep>
int WalkThinkers(zkLinkList<zkEntity>& activeList, bool cinematicOnly, int time, ThinkStep&& think) {
    int count = 0;
    zkEntity* next = nullptr;
    for (zkEntity* ent = activeList.Next(); ent != nullptr; ent = next) {
        // A skipped entity is not counted and cannot leave the list through its own thinking, so
        // its follower can be read directly.
        if (cinematicOnly && !ent->cinematic) {
            ent->GetPhysics()->UpdateTime(time);
            next = ent->activeListNode.Next();
            continue;
        }
        // Taken before the step because thinking may unlink the entity, after which its node no
        // longer leads to the rest of the list. If it stays linked, the follower is read again
        // afterwards, so an entity inserted right behind it still thinks in this walk.
        zkEntity* const followerBefore = ent->activeListNode.Next();
        think(ent);
        count++;
        next = NextAfterThink(ent, followerBefore);
    }
    return count;
}
}  // namespace

// The base object advances nothing and hands back an empty result; the frame's work is in the
// wqGameLocal version below.
gameFrameResult_t zkGameLocal::RunFrame(const userCommand_t*) { return gameFrameResult_t{}; }

// Runs one game frame, or a burst of them while a cinematic is being skipped, and reports back in
// the result. With g_stopTime set in single player the clock, events and entity walk all stand
// still, and only the local player and its vehicle think.
gameFrameResult_t wqGameLocal::RunFrame(const userCommand_t* clientCmds) {
    // The result is returned by value: fields the frame leaves alone read 0, not stack garbage.
    gameFrameResult_t result{};
    zkPlayer* player = GetLocalPlayer();

    if (!isMultiplayer && g_stopTime.GetBool()) {
        if (gameRenderWorld != nullptr) {
            // The clock does not move in this branch, so the lines are cleared against a time one
            // millisecond past the frozen one.
            RenderWorldDebugClearLines(gameRenderWorld, time + 1);
        }
        // clientCmds must hold at least numClients entries. When it is null the commands of the
        // previous frame stay in force.
        if (clientCmds != nullptr) {
            std::memcpy(usercmds, clientCmds, sizeof(userCommand_t) * static_cast<size_t>(numClients));
        }
        if (player != nullptr) {
            ThinkWhileTimeStops(player);
        }
    } else {
        // The body runs once in normal play. It repeats only while a skip is requested and the
        // cinematic is active or its end time lies ahead, so a single call then plays through many
        // frames, each moving the clock by USERCMD_MSEC.
        do {
            frameNumber++;
            previousTime = time;
            time += USERCMD_MSEC;
            clientFrameTime = time;
            multiplayerRandomSeed = time;

            if (com_forceGenericSIMD.IsModified()) {
                // Cleared at once so the processor is chosen again only when the cvar changes, and
                // here no entity is in the middle of its thinking.
                com_forceGenericSIMD.ClearModified();
                zkSIMD::InitProcessor(GAME_SIMD_MODULE_NAME, com_forceGenericSIMD.GetBool());
            }
            // The number is thrown away; the call is made to step the random sequence once in
            // every frame, even when nothing else draws from it.
            RandomInt();

            if (player != nullptr && gameRenderWorld != nullptr) {
                if (const renderViewParms_t* view = player->GetRenderView()) {
                    RenderWorldSetPrimaryRenderView(gameRenderWorld, view);
                }
            }
            if (gameRenderWorld != nullptr) {
                RenderWorldDebugClearLines(gameRenderWorld, time);
                RenderWorldDebugClearPolygons(gameRenderWorld, time);
            }
            if (clientCmds != nullptr) {
                std::memcpy(usercmds, clientCmds, sizeof(userCommand_t) * static_cast<size_t>(numClients));
            }
            if (smokeParticles != nullptr) {
                smokeParticles->FreeSmokes();
            }
            ServerDeliverEvents();

            // These three steps prepare what the entity walk reads, so they must come before it:
            // the gravity in force, the areas the players can see, and the order of the active
            // list.
            UpdateGravity();
            SetupPlayerPVS();
            SortActiveEntityList();

            // Any of these three cvars selects the walk that times each entity, so the plain walk
            // carries no timer cost.
            const bool timed = g_timeEntities.GetFloat() != 0.0f || g_debugger.GetInteger() != 0 ||
                               g_dormanttests.GetBool();
            zkTimer thinkTimer;
            zkTimer eventTimer;
            if (g_frametime.GetBool()) {
                thinkTimer.Start();
            }
            const int thinkers = timed ? RunThinkersTimed() : RunThinkers();
            if (g_frametime.GetBool()) {
                thinkTimer.Stop();
            }
            // Waits until the walk is over, so entities that stopped thinking during it are
            // unlinked in one pass and not under the walker's feet.
            RemoveDeactivated();

            if (g_frametime.GetBool()) {
                eventTimer.Start();
            }
            zkEvent::ServiceEvents();
            if (g_frametime.GetBool()) {
                eventTimer.Stop();
            }
            // The visibility set is kept through both the entity walk and the events, since either
            // may ask about it, and is given back before the next pass builds a new one.
            FreePlayerPVS();
            if (isMultiplayer) {
                multiplayerGame.Run();
            }
            if (g_frametime.GetBool()) {
                Printf("game %d: all:%.1f th:%.1f ev:%.1f %d ents \n", time,
                       thinkTimer.Milliseconds() + eventTimer.Milliseconds(), thinkTimer.Milliseconds(),
                       eventTimer.Milliseconds(), thinkers);
            }

            // The result is filled in again on each pass, so after a skipped cinematic the caller
            // sees the values of the last frame played.
            result.consistencyHash = 0;
            result.sessionCommand[0] = '\0';
            if (!isMultiplayer && player != nullptr) {
                FillLogStats(result, player);
            }
            // A waiting command ends the burst here, even in the middle of a skip, so that the
            // caller gets it without further frames being run.
            if (pendingSessionCommand.Length() > 0) {
                std::strncpy(result.sessionCommand, pendingSessionCommand.c_str(),
                             gameFrameResult_t::SESSION_COMMAND_SIZE - 1);
                // strncpy writes no terminator when the command fills the space it is given, so
                // the last byte is set by hand; a longer command is cut short.
                result.sessionCommand[gameFrameResult_t::SESSION_COMMAND_SIZE - 1] = '\0';
                break;
            }
            // Without this limit a cinematic that never ends would keep the loop, and so the whole
            // call, running forever.
            if (cinematicSkipRequested && time > cinematicSkipLimitTime) {
                Warning("Exceeded maximum cinematic skip length.  Cinematic may be looping infinitely.");
                cinematicSkipRequested = false;
                break;
            }
        } while ((cinematicActive || time < cinematicEndTime) && cinematicSkipRequested);
    }

    // Must be read before the block below clears the request, or the caller would never learn that
    // a skip took place.
    result.syncNextFrame = cinematicSkipRequested;
    if (cinematicSkipRequested) {
        SetSoundMuted(false);
        cinematicSkipRequested = false;
    }
    // These stand outside the loop, so they run once per call however many frames a skip played,
    // and they run with time stopped too.
    RunDebugInfo();
    DrawDebugLines();
    if (auxDisplayPresent) {
        UpdateAuxDisplay();
    }
    return result;
}

// Dormant entities do not think but are still counted in the returned total, because the count is
// of entities handed to the step.
int zkGameLocal::RunThinkers() {
    const bool cinematicOnly = cinematicActive && g_cinematic.GetBool();
    return WalkThinkers(activeList, cinematicOnly, time, [](zkEntity* ent) {
        if (!ent->CheckDormant()) {
            ent->Think();
        }
    });
}

// Walks like RunThinkers but times each entity. g_timeEntities is a threshold in milliseconds: at
// 2.0, an entity whose thinking took 2.0 ms or more is printed. A threshold of 0 prints none,
// though the averages may still be kept for the other two cvars.
int zkGameLocal::RunThinkersTimed() {
    const bool cinematicOnly = cinematicActive && g_cinematic.GetBool();
    const float reportMs = g_timeEntities.GetFloat();
    const bool keepAverages = g_debugger.GetInteger() != 0 || g_dormanttests.GetBool();
    return WalkThinkers(activeList, cinematicOnly, time, [&](zkEntity* ent) {
        const bool maySleep = !ent->entityFlags.neverDormant;
        zkTimer dormantTimer;
        bool dormant = false;
        if (maySleep) {
            dormantTimer.Start();
            dormant = ent->CheckDormant();
            dormantTimer.Stop();
        }
        zkTimer thinkTimer;
        if (!dormant) {
            thinkTimer.Start();
            ent->Think();
            thinkTimer.Stop();
        }
        // A dormant entity never started this timer, so its sample pulls its thinking average
        // down.
        const double thinkMs = thinkTimer.Milliseconds();
        if (reportMs != 0.0f && thinkMs >= reportMs) {
            Printf("%d: entity '%s': %.1f ms\n", time, ent->GetName(), thinkMs);
        }
        if (keepAverages) {
            ent->thinkMsAverage = RunningAverage(ent->thinkMsAverage, thinkMs);
            if (g_dormanttests.GetBool() && maySleep) {
                ent->dormantMsAverage = RunningAverage(ent->dormantMsAverage, dormantTimer.Milliseconds());
            }
            // Picks out entities for which the dormancy check costs more on average than the
            // thinking it could save.
            if (g_dormanttests.GetBool() && !dormant && ent->thinkMsAverage < ent->dormantMsAverage) {
                Printf("%30s Dms=%6.4f Tms=%6.4f\n", ent->GetClassname(), ent->dormantMsAverage,
                       ent->thinkMsAverage);
            }
        }
    });
}

// The counter lets a frame in which nothing stopped thinking skip the walk. When there is a walk
// it trusts thinkFlags and not the count, so an entity that was switched off and on again stays in
// the list.
void zkGameLocal::RemoveDeactivated() {
    if (pendingDeactivations == 0) {
        return;
    }
    zkEntity* next = nullptr;
    for (zkEntity* ent = activeList.Next(); ent != nullptr; ent = next) {
        next = ent->activeListNode.Next();
        if (ent->thinkFlags == 0) {
            ent->activeListNode.Remove();
        }
    }
    pendingDeactivations = 0;
}

void zkGameLocal::FillLogStats(gameFrameResult_t& result, const zkPlayer* player) const {
    result.logStats[0] = player->health;
    result.logStats[1] = 0;
    result.logStats[2] = static_cast<int>(player->stamina);
    // The two ramps are added, so this entry can reach 100. At time 20000, damage at 15000 gives
    // 25 and a hit at 5000 is too old and gives 0, for a total of 25.
    result.logStats[3] = RampSince(time, player->lastDmgTime) + RampSince(time, player->lastHitTime);
}

// The player sees through the camera it looks through, else through the
// game's active camera, else with its own eyes.
zkEntity* zkGameLocal::PVSSourceFor(zkPlayer* player) const {
    if (player->privateCameraView != nullptr) {
        return player->privateCameraView;
    }
    return activeCamera != nullptr ? activeCamera : player;
}

// Builds the visibility set that covers what the players see and leaves it in playerPVS and
// playerAreasPVS. A server merges the sets of all its players; a client stops after one. With no
// player found playerPVS.i stays -1. Any earlier handle is overwritten without being freed, so
// each call needs a FreePlayerPVS before the next.
void zkGameLocal::SetupPlayerPVS() {
    playerPVS.i = -1;
    int first = 0;
    if (isClient) {
        first = localClientNum;
        const zkPlayer* local = GetLocalPlayer();
        // A spectating client sees the world through the player it follows, so that player's slot
        // is used, once it is known to be a valid client number.
        if (local != nullptr && local->IsType(wqPlayer::Type) && local->spectating && local->spectator >= 0 &&
            local->spectator < MAX_CLIENTS) {
            first = local->spectator;
        }
    }
    for (int i = first; i < numClients; i++) {
        if (entities[i] == nullptr || !entities[i]->IsType(zkPlayer::Type)) {
            continue;
        }
        zkEntity* source = PVSSourceFor(static_cast<zkPlayer*>(entities[i]));
        pvsHandle_t own = pvs.SetupCurrentPVSFromAreas(source->GetPVSAreas(), source->GetNumPVSAreas(), PVS_NORMAL);
        pvsHandle_t ownAreas =
            pvs.SetupCurrentPVSFromAreas(source->GetPVSAreas(), source->GetNumPVSAreas(), PVS_NORMAL);
        // Merging yields a handle of its own, so both inputs are freed after it; otherwise each
        // further player would leave two handles of each kind in use.
        if (playerPVS.i != -1) {
            const pvsHandle_t merged = pvs.MergeCurrentPVS(playerPVS, own);
            pvs.FreeCurrentPVS(playerPVS);
            pvs.FreeCurrentPVS(own);
            own = merged;
            const pvsHandle_t mergedAreas = pvs.MergeCurrentPVS(playerAreasPVS, ownAreas);
            pvs.FreeCurrentPVS(playerAreasPVS);
            pvs.FreeCurrentPVS(ownAreas);
            ownAreas = mergedAreas;
        }
        playerPVS = own;
        playerAreasPVS = ownAreas;
        if (isClient) {
            break;
        }
    }
}

// An i of -1 means no handle is held. Setting it after each release makes a second call, or a
// frame without players, do nothing.
void zkGameLocal::FreePlayerPVS() {
    if (playerPVS.i != -1) {
        pvs.FreeCurrentPVS(playerPVS);
        playerPVS.i = -1;
    }
    if (playerAreasPVS.i != -1) {
        pvs.FreeCurrentPVS(playerAreasPVS);
        playerAreasPVS.i = -1;
    }
}

namespace {
// Follows the team chain from the entity given to its end, so it sees the whole team only when
// started at the master. An entity without a team is a chain of one.
bool TeamHasPhysics(zkEntity* master, const zkTypeRecord& type) {
    for (zkEntity* part = master; part != nullptr; part = part->GetNextTeamEntity()) {
        if (part->GetPhysics()->IsType(type)) {
            return true;
        }
    }
    return false;
}

// Moves each team with a physics object of the type to the front of the
// list, walking it in order with the next entity taken before moving.
void MoveTeamsWithPhysicsToFront(zkLinkList<zkEntity>& list, const zkTypeRecord& type) {
    zkEntity* next = nullptr;
    for (zkEntity* ent = list.Next(); ent != nullptr; ent = next) {
        next = ent->activeListNode.Next();
        zkEntity* master = ent->GetTeamMaster();
        // Only the master's own node moves; the other members keep their places. Each move goes to
        // the very front, so matches end up reversed: X, A, Y, B with A and B matching becomes B,
        // A, X, Y.
        if ((master == nullptr || master == ent) && TeamHasPhysics(ent, type)) {
            ent->activeListNode.AddToFront(list);
        }
    }
}
}  // namespace

// Reorders the list only when something has set one of the flags, and clears both at the end, so
// an unchanged list costs nothing. It must not run while the list is being walked for thinking.
void zkGameLocal::SortActiveEntityList() {
    if (sortActiveTeamMasters) {
        zkEntity* next = nullptr;
        for (zkEntity* ent = activeList.Next(); ent != nullptr; ent = next) {
            next = ent->activeListNode.Next();
            zkEntity* master = ent->GetTeamMaster();
            // An entity without a team counts as its own master here. Those marked forcePusherSort
            // are left where they are and can move forward only in the pusher passes.
            if ((master == nullptr || master == ent) && !ent->entityFlags.forcePusherSort) {
                ent->activeListNode.AddToFront(activeList);
            }
        }
    }
    // Pushers come first so what they push thinks after them: movers
    // first, then characters, then the rest.
    if (sortActivePushers) {
        // The later pass ends up in front, so the characters are moved first and the movers after
        // them; swapping the two lines would swap their order in the list.
        MoveTeamsWithPhysicsToFront(activeList, zkPhysics_Actor::Type);
        MoveTeamsWithPhysicsToFront(activeList, zkPhysics_Parametric::Type);
    }
    sortActiveTeamMasters = false;
    sortActivePushers = false;
}

void zkGameLocal::SortSnapshotEntityList() {
    if (sortSnapshotTeamMasters) {
        zkEntity* next = nullptr;
        for (zkEntity* ent = snapshotList.Next(); ent != nullptr; ent = next) {
            next = ent->snapshotListNode.Next();
            // Unlike the active list's sort, this moves only real team masters; an entity without
            // a team has no master and stays in place.
            if (ent->GetTeamMaster() == ent) {
                ent->snapshotListNode.AddToFront(snapshotList);
            }
        }
    }
    sortSnapshotTeamMasters = false;
    sortSnapshotPushers = false;
}

// Acts only when the cvar has changed. The cvar holds a positive strength and the vector points
// down, so 800 becomes (0, 0, -800).
void zkGameLocal::UpdateGravity() {
    if (!g_gravity.IsModified()) {
        return;
    }
    float value = g_gravity.GetFloat();
    // Zero is replaced by 1, and written back so the cvar shows what is in force, because a zero
    // vector would leave GetGravityNormal without a direction.
    if (value == 0.0f) {
        value = 1.0f;
        g_gravity.SetFloat(value);
    }
    gravity.Set(0.0f, 0.0f, -value);
    // Ragdolls keep the gravity they were spawned with until told the new one.
    for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(zkAFEntity_Generic::Type) && ent->GetPhysics() != nullptr) {
            ent->GetPhysics()->SetGravity(gravity);
        }
    }
    // Comes after the SetFloat above, so that a value written here cannot count as a new change in
    // the next frame.
    g_gravity.ClearModified();
}
