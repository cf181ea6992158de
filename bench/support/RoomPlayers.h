#ifndef BENCH_SUPPORT_ROOMPLAYERS_H
#define BENCH_SUPPORT_ROOMPLAYERS_H

// The game started in the physics tests' closed room with the engine's
// collision manager and the game tests' definitions, and a full server of
// 32 players that the benchmark walks round the room's middle, so what
// follows the nearest player has somebody to follow. The benchmark defines
// VANTREL_SOURCE_DIR and links the game tests' doubles and player skeleton.

#include <cmath>
#include <string>
#include <vector>

#include "bench/support/GameTestData.h"
#include "framework/GameAPI.h"
#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "renderer/material/Material.h"
#include "tests/game/GameBinding.h"
#include "tests/game/physics/RoomMap.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

namespace benchroom {

constexpr int FULL_PLAYERS = 32;
// Half the room's inside width.
constexpr float ROOM_INSIDE = 120.0f;
// Height of the room's floor.
constexpr float FLOOR_Z = -100.0f;

// The engine's doubles the game is bound to, kept for the benchmark's whole run.
struct RoomHost {
    FakeCmdSystem commands;
    FakeDeclManager decls;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
};

// Binds the game to the host and starts the room map; extraDefinitions are
// added to the game tests' entity definitions first.
inline void StartGameInRoom(RoomHost& host, const std::string& extraDefinitions = "") {
    TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
    TestHost().fileSystem.AddFile("maps/room.map", RoomMap());
    benchdata::AddGameTestData(host.decls);
    if (!extraDefinitions.empty()) {
        host.decls.AddDefinitions(extraDefinitions);
    }
    zkCollisionModelManager* clip = StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
    BindGameToTestHost(&host.commands, &host.decls, clip);
    zkLib::ShutDown();
    gameLocal.Init();
    gameLocal.InitFromMap("maps/room", &host.renderWorld, &host.soundWorld, false, false, 0);
}

// The 32 players of that definition, one in each client slot.
inline std::vector<zkEntity*> SpawnPlayers(const char* classname = "player_vider") {
    std::vector<zkEntity*> players;
    for (int i = 0; i < FULL_PLAYERS; i++) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", FormatTemp("runner%d", i));
        args.Set("spawn_entnum", FormatTemp("%d", i));
        zkEntity* player = nullptr;
        gameLocal.SpawnEntityDef(args, &player);
        players.push_back(player);
    }
    return players;
}

// Step `step` of the walk: each of the first `count` players on its own
// circle round the room's middle; the others wait high above the room.
inline void WalkPlayers(const std::vector<zkEntity*>& players, int count, int step) {
    for (int i = 0; i < count; i++) {
        const float radius = 20.0f + static_cast<float>(i) * 3.0f;
        const float angle = static_cast<float>(step) * 0.05f + static_cast<float>(i);
        players[i]->SetOrigin(zkVec3(radius * std::cos(angle), radius * std::sin(angle), FLOOR_Z));
    }
    for (size_t i = count; i < players.size(); i++) {
        players[i]->SetOrigin(zkVec3(0.0f, 0.0f, 400.0f));
    }
}

}  // namespace benchroom

#endif
