// The game's hand-held weapons, timed for tracking. No packaged library runs
// weapon script state machines with fire controllers, so there is nothing to
// compare with:
//  - BM_WeaponFrames: weapons held by the player on the floor map, each with
//    its attack held, running its script state machine (raise, then idle and
//    fire in turn), its fire controller's shot (aim, ammo, kick, flash) and
//    its presentation once a frame, for 60 frames, at 32 and at 16.
// Prints the medians in microseconds per frame and the full-to-half ratio
// (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "framework/input/UsercmdGen.h"

namespace {

using benchfloor::GameFloor;

constexpr int FULL_WEAPONS = 32;
constexpr int FRAMES = 60;

// A gun without a model or a shot to spawn: what is timed is the weapon's own work.
const char* const BENCH_DEFS = R"(
entityDef ammo_types {
    "ammo_none"     "0"
}

entityDef fireinfo_bench {
    "ammoType"      "ammo_none"
    "fireRate"      "0.05"
    "muzzle_kick_time"    "0.1"
    "muzzle_kick_maxtime" "0.2"
    "muzzle_kick_angles"  "-3 0 0"
}

entityDef weaponobj_bench {
    "spawnclass"    "wqWeapon"
    "scriptobject"  "bench_gun"
    "def_fireInfo"  "fireinfo_bench"
}
)";

// Raised at once, it fires every other frame while its attack is held.
const char* const BENCH_SCRIPT = R"(
scriptEvent void weaponState(string stateFunction, float blendFrames);
scriptEvent void weaponReady();
scriptEvent void weaponRising();
scriptEvent void fireProjectiles();
scriptEvent float hasAmmo();
scriptEvent void waitFrame();

object bench_gun {
    boolean WEAPON_ATTACK;
    boolean WEAPON_RELOAD;
    boolean WEAPON_RAISEWEAPON;
    boolean WEAPON_LOWERWEAPON;
    float nextAttack;
    boolean WEAPON_ALTATTACK;
    boolean WEAPON_ASIDEWEAPON;
    boolean WEAPON_ALTMODE;
    float shots;
    void init();
    void NewRaise();
    void Raise();
    void Idle();
    void Fire();
};

void bench_gun::init() {
}

void bench_gun::NewRaise() {
    weaponState("Raise", 0);
}

void bench_gun::Raise() {
    weaponRising();
    weaponState("Idle", 0);
}

void bench_gun::Idle() {
    weaponReady();
    while (1) {
        if (WEAPON_ATTACK) {
            if (hasAmmo()) {
                weaponState("Fire", 0);
            }
        }
        sys.waitFrame();
    }
}

void bench_gun::Fire() {
    fireProjectiles();
    shots = shots + 1;
    sys.waitFrame();
    weaponState("Idle", 0);
}
)";

void NextFrame() {
    gameLocal.previousTime = gameLocal.time;
    gameLocal.time += USERCMD_MSEC;
    zkEvent::ServiceEvents();
}

float Shots(const wqWeapon* gun) {
    float value = 0.0f;
    if (const uint8_t* data = gun->scriptObject.GetVariable("shots", KIND_FLOAT); data != nullptr) {
        std::memcpy(&value, data, sizeof(value));
    }
    return value;
}

void BM_WeaponFrames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto* player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    std::vector<wqWeapon*> guns;
    for (int i = 0; i < count; i++) {
        zkDict args;
        args.Set("classname", "weaponobj_bench");
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(args, &ent);
        auto* gun = static_cast<wqWeapon*>(ent);
        gun->SetOwner(player);
        gun->SetupWeapon("weaponobj_bench");
        guns.push_back(gun);
    }
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            NextFrame();
            for (wqWeapon* gun : guns) {
                gun->BeginAttack();
                gun->UpdateScript(true);
            }
        }
    }
    // Each gun fires every other frame once raised: far more than one shot a pass.
    if (Shots(guns.front()) < static_cast<float>(state.iterations()) || Shots(guns.back()) < 1.0f) {
        state.SkipWithError("every weapon must fire while its attack is held");
    }
    for (wqWeapon* gun : guns) {
        delete gun;
    }
}

}  // namespace

int main(int argc, char** argv) {
    GameFloor floor;
    benchfloor::RegisterFullAndHalf("BM_WeaponFrames", BM_WeaponFrames, FULL_WEAPONS);
    const int result = RunBenchmarks(
        argc, argv, [&floor] { floor.StartWithPlayer(BENCH_SCRIPT, BENCH_DEFS); },
        [](const zkBenchTimes& times) {
            benchfloor::PrintFullAndHalf(times, "BM_WeaponFrames", FULL_WEAPONS, "weapon frames", FRAMES);
        });
    gameLocal.Shutdown();
    return result;
}
