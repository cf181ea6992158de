#ifndef BENCH_SUPPORT_GAMEFLOOR_H
#define BENCH_SUPPORT_GAMEFLOOR_H

// The game started on the test host with the engine's collision manager and a
// floor map (a 1200-unit square floor under a ceiling 256 units up), for
// benchmarks of what stands, falls or moves in the game's clip world. The
// benchmark defines VANTREL_SOURCE_DIR and links the game tests' doubles.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/GameLocal.h"
#include "tests/collision/MapText.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

namespace benchfloor {

inline std::string ReadSourceFile(const std::string& path) {
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct GameFloor {
    FakeCmdSystem commands;
    FakeDeclManager decls;
    FakeCollisionModelManager collision;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
    // The engine's manager, which also makes the moveables' test boxes.
    std::unique_ptr<BoxTrmCollision> boxModels;

    void Start() {
        BindGameToTestHost(&commands, &decls, &collision);
        gameLocal.Clear();
        decls.AddDefinitions(ReadSourceFile("tests/data/game/def/test.def"));
        TestHost().fileSystem.AddFile("script/vesk_main.script", ReadSourceFile("tests/data/game/script/vesk_main.script"));
        TestHost().fileSystem.AddFile("script/tolm_defs.script", ReadSourceFile("tests/data/game/script/tolm_defs.script"));
        TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
        const std::string map = "Version 3\n" +
                                Entity("\"classname\" \"worldspawn\"\n",
                                       BoxBrush(-600, -600, -32, 600, 600, 0) + BoxBrush(-600, -600, 256, 600, 600, 272)) +
                                Entity("\"classname\" \"info_player_start\"\n\"origin\" \"0 0 100\"\n", "");
        TestHost().fileSystem.AddFile("maps/floor.map", map);
        boxModels = std::make_unique<BoxTrmCollision>(
            StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem));
        collisionModelManager = boxModels.get();
        zkLib::ShutDown();
        gameLocal.Init();
        gameLocal.InitFromMap("maps/floor", &renderWorld, &soundWorld, false, false, 0);
    }
};

}  // namespace benchfloor

#endif
