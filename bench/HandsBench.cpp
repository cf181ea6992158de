// The hand chains of many players and the focus scan, timed for tracking (no
// packaged library keeps first-person hand chains or scans in-world GUIs, so
// there is nothing to compare with).
//  - Hand chains: 32 players each build a chain of 4 hands of rising
//    priority (each new hand puts the one below away and attaches when it is
//    down), then take them down again from the top, over 1000 game frames
//    with the game's event queue serviced every frame; and 16 players.
//  - Focus scan: one player's hover scan with 64 GUI entities along its
//    look, each traced for a GUI hit; and 32.
// Prints microseconds per player frame and per scan, and the full-to-half
// ratio (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/hands/Hand.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/game/support/QuietGui.h"
#include "framework/input/UsercmdGen.h"

namespace {

constexpr int FULL_PLAYERS = 32;
constexpr int HANDS_PER_PLAYER = 4;
constexpr int FRAMES = 1000;
constexpr int FULL_PANELS = 64;
constexpr int SCANS = 1000;
const char* const HAND_DEFS = R"(
entityDef bench_hand1 { "spawnclass" "wqHand" "priority" "1" }
entityDef bench_hand2 { "spawnclass" "wqHand" "priority" "2" }
entityDef bench_hand3 { "spawnclass" "wqHand" "priority" "3" }
entityDef bench_hand4 { "spawnclass" "wqHand" "priority" "4" }
)";

class InteractiveGui : public QuietGui {
public:
    bool IsInteractive() const override { return true; }
};

int ChainLength(const wqPlayer* player) {
    int length = 0;
    zkEntity* top = gameLocal.EntityForHandle(player->hand);
    for (const wqHand* hand = top != nullptr ? static_cast<wqHand*>(top) : nullptr; hand != nullptr;
         hand = hand->PreviousHand()) {
        length++;
    }
    return length;
}

struct HandsFloor {
    benchfloor::GameFloor floor;
    std::vector<wqPlayer*> players;
    std::vector<std::unique_ptr<InteractiveGui>> guis;
    int longest = 0;

    void Start() {
        floor.Start();
        floor.decls.AddDefinitions(HAND_DEFS);
        for (int i = 0; i < FULL_PLAYERS; i++) {
            zkDict args;
            args.Set("spawn_entnum", FormatTemp("%d", i));
            args.Set("name", FormatTemp("player%d", i + 1));
            args.Set("classname", "player_vider");
            zkEntity* ent = nullptr;
            gameLocal.SpawnEntityDef(args, &ent);
            auto* player = static_cast<wqPlayer*>(ent);
            zkDict weaponArgs;
            weaponArgs.Set("name", FormatTemp("weapon%d", i + 1));
            player->weapon = gameLocal.HandleOf(gameLocal.SpawnEntityType(wqWeapon::Type, &weaponArgs));
            player->currentWeapon = player->idealWeapon = 1;
            players.push_back(player);
            gameLocal.numClients = i + 1;
        }
    }

    // One player's step: a hand of the next priority until the chain is full, then down from the top.
    void Step(wqPlayer* player, int frame) {
        const int length = ChainLength(player);
        longest = length > longest ? length : longest;
        const bool building = (frame / (2 * HANDS_PER_PLAYER)) % 2 == 0;
        if (building && length < HANDS_PER_PLAYER && player->nextHand == 0) {
            wqHand::AddHand(player, FormatTemp("bench_hand%d", length + 1), false);
        } else if (!building && player->hand != 0) {
            static_cast<wqHand*>(gameLocal.EntityForHandle(player->hand))->RemoveHand();
        }
    }

    void RunChains(int count) {
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time += USERCMD_MSEC;
            gameLocal.frameNumber++;
            for (int i = 0; i < count; i++) {
                Step(players[i], frame);
            }
            zkEvent::ServiceEvents();
        }
    }

    // GUI entities in a column along the first player's look, inside the scan's reach.
    void SpawnPanels(int count) {
        wqPlayer* viewer = players[0];
        const zkVec3 eye = viewer->GetEyePosition();
        const zkVec3 forward = viewer->FocusForward();
        for (int i = 0; i < count; i++) {
            zkDict args;
            args.Set("name", FormatTemp("panel%d", i));
            zkEntity* panel = gameLocal.SpawnEntityType(zkEntity::Type, &args);
            panel->SetOrigin(eye + forward * (8.0f + static_cast<float>(i % 60)));
            panel->GetPhysics()->SetClipBox(zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)), 1.0f);
            panel->GetPhysics()->SetContents(256);
            guis.push_back(std::make_unique<InteractiveGui>());
            panel->GetRenderEntity()->gui[0] = guis.back().get();
        }
    }
};

HandsFloor* world = nullptr;

void BM_HandChains(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        world->RunChains(count);
    }
    if (world->longest != HANDS_PER_PLAYER) {
        state.SkipWithError("every chain must reach its four hands");
    }
}

void BM_FocusScan(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // The previous run's panels go before this run's are spawned; none of it is timed.
    for (int i = MAX_CLIENTS; i < MAX_GENTITIES; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr && std::string(ent->GetName()).rfind("panel", 0) == 0) {
            delete ent;
        }
    }
    world->guis.clear();
    world->SpawnPanels(count);
    for (auto _ : state) {
        for (int scan = 0; scan < SCANS; scan++) {
            world->players[0]->focusExpireTime = 0;
            world->players[0]->ScanGuiFocus();
        }
        benchmark::DoNotOptimize(world->players[0]->GetFocusGui());
    }
}

}  // namespace

BENCHMARK(BM_HandChains)->Arg(FULL_PLAYERS)->Arg(FULL_PLAYERS / 2)->Iterations(1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_FocusScan)->Arg(FULL_PANELS)->Arg(FULL_PANELS / 2)->Iterations(1)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    HandsFloor floor;
    world = &floor;
    return RunBenchmarks(
        argc, argv, [&floor] { floor.Start(); },
        [](const zkBenchTimes& times) {
            const std::string fullChains = "BM_HandChains/" + std::to_string(FULL_PLAYERS) + "/iterations:1";
            const std::string halfChains = "BM_HandChains/" + std::to_string(FULL_PLAYERS / 2) + "/iterations:1";
            for (const auto& [name, players] : {std::pair{fullChains, FULL_PLAYERS}, {halfChains, FULL_PLAYERS / 2}}) {
                std::printf("  %-40s %10.3f us per player frame (%d players x %d frames)\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND / (players * FRAMES), players, FRAMES);
            }
            times.PrintRatio("hand chains, full / half", fullChains, halfChains);
            const std::string fullScan = "BM_FocusScan/" + std::to_string(FULL_PANELS) + "/iterations:1";
            const std::string halfScan = "BM_FocusScan/" + std::to_string(FULL_PANELS / 2) + "/iterations:1";
            for (const auto& [name, panels] : {std::pair{fullScan, FULL_PANELS}, {halfScan, FULL_PANELS / 2}}) {
                std::printf("  %-40s %10.3f us per scan (%d GUI entities)\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND / SCANS, panels);
            }
            times.PrintRatio("focus scan, full / half", fullScan, halfScan);
        });
}
