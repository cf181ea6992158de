// The arcade minigame windows' step, timed for tracking: no library does
// this job. One content draw of each window runs one game step and draws
// every sprite through the device context into a render system that keeps
// nothing.
//
//  - SSD: all six pools full (280 entities: 64 asteroids, 8 astronauts,
//    64 pods, 64 explosions, 16 score texts, 64 projectiles), none of them
//    moving or ending, so every draw does the same work: the target search,
//    time, player contact, removal, three spawn attempts into full pools,
//    the depth sort and 280 sprites.
//  - Bust-out: a full board of 108 bricks and one ball flying between the
//    side walls below them, so every step tests the paddle and all 108
//    bricks without a hit.
// The figure to watch is microseconds per step; it must stay far below 1 ms.

#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "baselib/parse/Parser.h"
#include "bench/support/BenchSupport.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "renderer/RenderSystem.h"
#include "tests/support/NullRenderSystem.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/minigames/GameBustOutWindow.h"
#include "ui/minigames/GameSSDWindow.h"
#include "ui/minigames/SSDEntities.h"

namespace {

constexpr int NEVER_ENDS = 1 << 30;

struct zkMinigameBench {
    zkNullRenderSystem render;
    zkGuiCanvas canvas;
    zkUserInterfaceLocal gui;
    std::unique_ptr<zkGameSSDWindow> ssd;
    std::unique_ptr<zkGameBustOutWindow> bustOut;
};

zkMinigameBench* bench = nullptr;

// A 9 x 12 level of plain bricks.
std::string FullLevel() {
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 9;
    file[14] = 12;
    file[16] = 32;
    file[17] = 0x28;
    for (int i = 0; i < 9 * 12; i++) {
        file += std::string("\x40\x80\xc0\xff", 4);
    }
    return file;
}

void BuildSSD() {
    bench->ssd = std::make_unique<zkGameSSDWindow>(&bench->canvas, &bench->gui);
    zkGameSSDWindow* ssd = bench->ssd.get();
    zkParser one("1", 1, "bench");
    ssd->ParseWindowKeyword("levelcount", &one);
    ssd->LookupWinVar("beginLevel", false, nullptr)->Set("1");
    // A level without records spawns a motionless asteroid, astronaut and pod every step.
    for (int i = 0; i < SSD_ASTEROID_POOL + 1; i++) {
        ssd->Draw(0, 0.0f, 0.0f);
    }
    SSDEntity* anchor = ssd->Entities()[0];
    for (int i = 0; i < SSD_EXPLOSION_POOL; i++) {
        ssd->AddEntity(MakeExplosion(ssd, zkVec3(static_cast<float>(i), 0.0f, 2000.0f), zkVec2(50.0f, 50.0f),
                                     NEVER_ENDS, SSDExplosion::FIREBALL, anchor, false, false));
    }
    for (int i = 0; i < SSD_POINTS_POOL; i++) {
        ssd->AddEntity(MakePoints(ssd, anchor, 100 * i, NEVER_ENDS, 50, zkVec4(0.0f, 1.0f, 0.0f, 1.0f)));
    }
    for (int i = 0; i < SSD_PROJECTILE_POOL; i++) {
        ssd->AddEntity(MakeProjectile(ssd, zkVec3(0.0f, -180.0f, 500.0f + i), zkVec3(0.0f, 0.0f, 1.0e9f), 0.0f, 16));
    }
}

void BuildBustOut() {
    TestHost().fileSystem.AddFile("guis/assets/bustout/level1.tga", FullLevel());
    bench->bustOut = std::make_unique<zkGameBustOutWindow>(&bench->canvas, &bench->gui);
    zkGameBustOutWindow* game = bench->bustOut.get();
    zkParser one("1", 1, "bench");
    game->ParseWindowKeyword("numLevels", &one);
    game->LookupWinVar("onNewGame", false, nullptr)->Set("1");
    bench->gui.SetCursor(320.0f, 300.0f);
    game->Draw(0, 0.0f, 0.0f);
    zkSysEvent click{SE_KEY, K_MOUSE1, 1, 0, nullptr};
    bool update = false;
    game->HandleEvent(&click, &update);
    BOEntity* ball = game->Ball(0);
    ball->position = zkVec2(300.0f, 400.0f);
    ball->velocity = zkVec2(250.0f, 0.0f);
}

void Prepare() {
    bench = new zkMinigameBench;
    common = &TestHost().common;
    declManager = &TestHost().declManager;
    fileSystem = &TestHost().fileSystem;
    renderSystem = &bench->render;
    bench->canvas.Init();
    BuildSSD();
    BuildBustOut();
    std::printf("SSD entities: %d, bust-out bricks: %d, balls in play: %d\n", bench->ssd->Entities().Num(),
                bench->bustOut->BricksLeft(), bench->bustOut->BallsInPlay());
}

void BM_SSDDrawStep(benchmark::State& state) {
    for (auto _ : state) {
        bench->ssd->Draw(0, 0.0f, 0.0f);
    }
    state.counters["entities"] = bench->ssd->Entities().Num();
}
BENCHMARK(BM_SSDDrawStep)->Unit(benchmark::kMicrosecond);

void BM_BustOutDrawStep(benchmark::State& state) {
    for (auto _ : state) {
        bench->bustOut->Draw(0, 0.0f, 0.0f);
    }
    state.counters["bricks"] = bench->bustOut->BricksLeft();
}
BENCHMARK(BM_BustOutDrawStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        std::printf("Microseconds per draw step (tracking only):\n");
        std::printf("  %-40s %8.2f\n", "SSD, 280 entities", times.Time("BM_SSDDrawStep"));
        std::printf("  %-40s %8.2f\n", "bust-out, 108 bricks", times.Time("BM_BustOutDrawStep"));
    });
}
