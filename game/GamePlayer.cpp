// Player spawning and the spots players start at: the single-player start
// and the shuffled multiplayer spots.

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"

namespace {
constexpr const char* SINGLE_PLAYER_START = "info_player_start";
constexpr const char* DEATHMATCH_SPOT = "info_player_deathmatch";
constexpr const char* COOP_SPOT = "info_player_coop";
// A spot closer than this (squared: 128 units) to another player is not chosen while others exist.
constexpr int MIN_SPOT_DISTANCE_SQUARED = 128 * 128;
constexpr int MAX_SPOT_CANDIDATES = 32;

// Across a large map a squared distance passes what an int holds: it stays
// the largest int, as far as it gets, rather than turning into nonsense.
int SquaredDistanceAsInt(const zkVec3& a, const zkVec3& b) {
    const float squared = (a - b).LengthSqr();
    // As a float, INT_MAX rounds up to 2147483648, so the strict comparison lets through only
    // values that fit an int. Points 3000 units apart give 9000000; points 50000 apart would give
    // 2500000000 and are held at INT_MAX.
    return squared < static_cast<float>(INT_MAX) ? static_cast<int>(squared) : INT_MAX;
}
}  // namespace

// Builds the spawn arguments for one client slot, settles the health the player starts with, then
// spawns the entity. Client 0 gets slot 0 and the name "player1".
void zkGameLocal::SpawnPlayer(int clientNum) {
    Printf("SpawnPlayer: %i\n", clientNum);
    if (clientNum < 0 || clientNum >= MAX_CLIENTS) {
        Error("SpawnPlayer: client number %d out of range", clientNum);
    }
    zkDict args;
    args.Set("spawn_entnum", FormatTemp("%d", clientNum));
    args.Set("name", FormatTemp("player%d", clientNum + 1));
    const char* classname = isMultiplayer ? PLAYER_CLASS_MP : PLAYER_CLASS;
    args.Set("classname", classname);

    // A reference, so the health changes below stay in the client's persistent record beyond this
    // spawn.
    zkDict& persistent = persistentPlayerInfo[clientNum];
    bool healthSet = false;
    const zkDecl* mapDecl = declManager->FindType(DECL_MAPDEF, serverInfo.GetString("si_map"), false);
    if (mapDecl != nullptr) {
        const zkDict& mapDef = EntityDefDict(mapDecl);
        const int health = mapDef.GetInt("playerHealth", "0");
        // A map may impose its own starting health. With a persistent health of 80, a playerHealth
        // of 50 and storePlayerHealth set, 80 goes to storedHealth and 50 becomes the health. On a
        // later map without playerHealth, 80 is put back and storedHealth returns to 0.
        if (health >= 1) {
            if (mapDef.GetInt("storePlayerHealth", "0") != 0) {
                persistent.Set("storedHealth", FormatTemp("%d", persistent.GetInt("health", "100")));
            }
            persistent.Set("health", FormatTemp("%d", health));
            healthSet = true;
        }
        // Unlike health, this goes only into the arguments of this spawn, not into the persistent
        // record.
        const int spirit = mapDef.GetInt("playerSpirit", "0");
        if (spirit > 0) {
            args.Set("ammo_spiritpower", FormatTemp("%d", spirit));
        }
    }
    if (!healthSet && persistent.GetInt("storedHealth", "0") > 0) {
        persistent.Set("health", persistent.GetString("storedHealth"));
        persistent.Set("storedHealth", "0");
    }

    zkEntity* ent = nullptr;
    // Success alone isn't enough: the entity must also have landed in the client's own slot, since
    // the rest of the game finds players by slot number.
    if (!SpawnEntityDef(args, &ent) || entities[clientNum] == nullptr) {
        Error("Failed to spawn player as '%s'", classname);
    }
    if (!ent->IsType(zkPlayer::Type)) {
        Error("'%s' spawned the player as a '%s'.  Player spawnclass must be a subclass of zkPlayer.", classname,
              ent->GetClassname());
    }
    // numClients is one past the highest slot used, not a head count: spawning client 3 alone
    // makes it 4.
    if (clientNum >= numClients) {
        numClients = clientNum + 1;
    }
    multiplayerGame.ArtificialPlayerJoined(clientNum);
}

// Collects the spots for the current mode and shuffles the initial ones. It returns early in
// single player and on a client, where SelectInitialSpawnPoint then falls back to the
// single-player start.
void zkGameLocal::RandomizeInitialSpawns() {
    if (!isMultiplayer || isClient) {
        return;
    }
    numSpawnSpots = 0;
    numInitialSpots = 0;
    const char* spotClass = coopMode ? COOP_SPOT : DEATHMATCH_SPOT;
    for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // Spots beyond MAX_SPAWN_SPOTS are ignored. An initial spot is entered only together with
        // a spawn spot, so there are never more initial spots than spawn spots.
        if (zkStr::CompareNoCase(ent->spawnArgs.GetString("classname"), spotClass) != 0 ||
            numSpawnSpots >= MAX_SPAWN_SPOTS) {
            continue;
        }
        spawnSpots[numSpawnSpots++] = zkSpawnSpot{ent, 0};
        if (ent->spawnArgs.GetInt("initial", "0") != 0) {
            initialSpots[numInitialSpots++] = ent;
        }
    }
    if (numSpawnSpots == 0) {
        common->Warning("no info_player_deathmatch in map");
        return;
    }
    Printf("%d spawns (%d initials)\n", numSpawnSpots, numInitialSpots);
    // If the map marks no spot as initial, all collected spots serve as initial ones.
    if (numInitialSpots == 0) {
        for (int i = 0; i < numSpawnSpots; i++) {
            initialSpots[i] = spawnSpots[i].ent;
        }
        numInitialSpots = numSpawnSpots;
    }
    for (int i = 0; i < numInitialSpots; i++) {
        const int j = RandomInt() % numInitialSpots;
        std::swap(initialSpots[i], initialSpots[j]);
    }
    currentInitialSpot = 0;
}

// Removes an entity from both lists by moving the kept entries down, so their order doesn't
// change. For initial spots A B C D with two used, forgetting A leaves B C D and lowers
// currentInitialSpot to 1, so C is still next.
void zkGameLocal::ForgetSpawnSpot(const zkEntity* ent) {
    int kept = 0;
    for (int i = 0; i < numSpawnSpots; i++) {
        if (spawnSpots[i].ent != ent) {
            spawnSpots[kept++] = spawnSpots[i];
        }
    }
    numSpawnSpots = kept;
    kept = 0;
    // Copied because currentInitialSpot changes inside the loop, while i refers to positions from
    // before the removal.
    const int alreadyUsed = currentInitialSpot;
    for (int i = 0; i < numInitialSpots; i++) {
        if (initialSpots[i] != ent) {
            initialSpots[kept++] = initialSpots[i];
        } else if (i < alreadyUsed) {
            currentInitialSpot--;
        }
    }
    numInitialSpots = kept;
}

int zkGameLocal::CompareSpawnSpotDistance(const zkSpawnSpot* a, const zkSpawnSpot* b) {
    // Largest distance first.
    return (b->dist > a->dist) - (b->dist < a->dist);
}

// Tries the choices in order: the single-player start, a random spot for a spectator, an unused
// initial spot, a random spot when the other client slots are empty, and finally a spot away from
// the other players.
zkEntity* zkGameLocal::SelectInitialSpawnPoint(zkPlayer* player) {
    if (!isMultiplayer || numSpawnSpots == 0) {
        player->lastSpawnSpot = 0;
        for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (zkStr::CompareNoCase(ent->spawnArgs.GetString("classname"), SINGLE_PLAYER_START) == 0) {
                return ent;
            }
        }
        Error("No info_player_start on map.\n");
    }

    if (player->spectating) {
        player->lastSpawnSpot = 0;
        return spawnSpots[RandomInt() % numSpawnSpots].ent;
    }
    // Each initial spot is handed out once, in shuffled order. When they run out, players fall
    // through to the choice by distance.
    if (player->useInitialSpawns && currentInitialSpot < numInitialSpots) {
        player->lastSpawnSpot = 0;
        return initialSpots[currentInitialSpot++];
    }

    bool othersPresent = false;
    for (int i = 0; i < MAX_CLIENTS; i++) {
        // Spectators count here, though the distance loop skips them. If only spectators are
        // present, the spots keep INT_MAX and pass the distance test.
        if (entities[i] != nullptr && entities[i] != player) {
            othersPresent = true;
        }
    }
    if (!othersPresent) {
        player->lastSpawnSpot = 0;
        return spawnSpots[RandomInt() % numSpawnSpots].ent;
    }

    const zkEntity* lastSpot = EntityForHandle(player->lastSpawnSpot);
    zkEntity* candidates[MAX_SPOT_CANDIDATES];
    int numCandidates = 0;
    for (int s = 0; s < numSpawnSpots; s++) {
        zkSpawnSpot& spot = spawnSpots[s];
        spot.dist = INT_MAX;
        const zkVec3& spotOrigin = spot.ent->GetPhysics()->GetOrigin();
        for (int i = 0; i < MAX_CLIENTS; i++) {
            const zkEntity* other = entities[i];
            if (other == nullptr || other == player || !other->IsType(zkPlayer::Type) ||
                static_cast<const zkPlayer*>(other)->spectating) {
                continue;
            }
            const int dist = SquaredDistanceAsInt(spotOrigin, other->GetPhysics()->GetOrigin());
            if (dist < spot.dist) {
                spot.dist = dist;
            }
        }
        // Skipped only after its distance has been worked out, because the sort below covers the
        // whole array, this spot included.
        if (spot.ent == lastSpot) {
            continue;
        }
        // The comparison is strict, so a spot exactly 128 units from the nearest player, 16384
        // squared, doesn't qualify. Once the candidate array is full, further spots are passed
        // over.
        if (spot.dist > MIN_SPOT_DISTANCE_SQUARED && numCandidates < MAX_SPOT_CANDIDATES) {
            candidates[numCandidates++] = spot.ent;
        }
    }

    zkEntity* chosen = nullptr;
    // With no candidate, the spot whose nearest player is farthest away wins, even if it was the
    // last one used. Distances 100, 9000 and 4000 sort to 9000, 4000, 100. The sort reorders
    // spawnSpots itself, while initialSpots keeps its own order.
    if (numCandidates == 0) {
        std::qsort(spawnSpots, static_cast<size_t>(numSpawnSpots), sizeof(zkSpawnSpot),
                   [](const void* a, const void* b) {
                       return CompareSpawnSpotDistance(static_cast<const zkSpawnSpot*>(a),
                                                       static_cast<const zkSpawnSpot*>(b));
                   });
        chosen = spawnSpots[0].ent;
    } else {
        chosen = candidates[RandomInt() % numCandidates];
    }
    player->lastSpawnSpot = HandleOf(chosen);
    return chosen;
}
