#ifndef BENCH_SUPPORT_FULLMAPGAME_H
#define BENCH_SUPPORT_FULLMAPGAME_H

// A game started on a map that fills every automatically numbered entity
// slot (4063 entities: the world's player start and lights), on the game
// tests' doubles of the engine services.

#include <string>

#include "baselib/core/Lib.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"

struct FullMapGame {
    FakeCmdSystem commands;
    FakeDeclManager decls;
    FakeCollisionModelManager collision;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;

    static std::string MapText() {
        constexpr int WORLD_AND_PLAYER_START = 2;
        std::string map = "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n"
                          "{\n\"classname\" \"info_player_start\"\n\"origin\" \"50 0 0\"\n}\n";
        for (int i = WORLD_AND_PLAYER_START - 1; i < WORLD_ENTITY_NUMBER - MAX_CLIENTS; i++) {
            map += "{\n\"classname\" \"light\"\n\"name\" \"light_" + std::to_string(i) + "\"\n\"origin\" \"" +
                   std::to_string(i % 400) + " 0 0\"\n}\n";
        }
        return map;
    }

    // Binds the game to the doubles and starts "maps/full".
    void Start() {
        BindGameToTestHost(&commands, &decls, &collision);
        gameLocal.Clear();
        decls.AddDefinitions(R"(
entityDef aas_types { }
entityDef worldspawn { "spawnclass" "zkWorldspawn" }
entityDef info_player_start { "spawnclass" "zkPlayerStart" }
entityDef light { "spawnclass" "zkLight" }
)");
        TestHost().fileSystem.AddFile("maps/full.map", MapText());
        TestHost().fileSystem.AddFile("script/vesk_main.script", "void vesk_main() {}\n");
        TestHost().fileSystem.AddFile("script/tolm_defs.script", "scriptEvent void println(string text);\n");
        zkLib::ShutDown();
        gameLocal.Init();
        gameLocal.InitFromMap("maps/full", &renderWorld, &soundWorld, false, false, 0);
        TestHost().common.Clear();
    }
};

#endif
