// The soul stripper's beam and the spirit bow's vision, timed for tracking.
// No packaged library does this job (weapon beams with impact effects, a
// sliced scan of a game's entity table marking targets), so there is
// nothing to compare with:
//  - BM_StripperBeam: soul strippers held by the player, each with the beam
//    energy installed, firing the beam every frame (trace, beam, impact
//    effect, the projectile every 100 ms) and following it in their ticker,
//    for 60 frames, at 16 and at 8 strippers.
//  - BM_BowVision: one bow sweeping the whole 4096-slot entity table (164
//    calls of its vision update) among marked-able entities, at 1000 and at
//    500 entities within the arrow's reach.
// Prints the medians in microseconds per frame (per sweep for the bow) and
// the full-to-half ratios (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/world/ModelProxy.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/SoulStripperFireControllers.h"
#include "game/specific/weapons/WeaponSoulStripper.h"
#include "game/specific/weapons/WeaponSpiritBow.h"
#include "framework/input/UsercmdGen.h"

namespace {

using benchfloor::GameFloor;

constexpr int FULL_STRIPPERS = 16;
constexpr int FULL_TARGETS = 1000;
constexpr int FRAMES = 60;
constexpr int SCAN_CALLS = 164;

const char* const BENCH_DEFS = R"(
entityDef ammo_types {
    "ammo_none"     "0"
}

entityDef fireinfo_benchbeam {
    "spawnclass"    "wqBeamBasedFireController"
    "ammoType"      "ammo_none"
    "beam"          "benchbeam"
    "projRate"      "100"
    "traceLength"   "400"
    "beamTime"      "0.1"
}

entityDef weaponobj_benchstripper {
    "spawnclass"    "wqWeaponSoulStripper"
    "scriptobject"  "bench_gun"
    "def_fireInfo"  "fireinfo_benchbeam"
    "beam_stripper" "benchbeam"
}

entityDef fireinfo_bencharrow {
    "ammoType"      "ammo_none"
    "def_projectile" "projectile_bencharrow"
}

entityDef projectile_bencharrow {
    "spawnclass"    "wqProjectile"
    "velocity"      "200 0 0"
    "fuse"          "5"
}

entityDef weaponobj_benchbow {
    "spawnclass"    "wqWeaponSpiritBow"
    "scriptobject"  "bench_gun"
    "def_fireInfo"  "fireinfo_bencharrow"
    "def_altFireInfo" "fireinfo_bencharrow"
    "def_targetproxy" "targetproxy_bench"
}

entityDef targetproxy_bench {
    "spawnclass"    "wqTargetProxy"
}

entityDef bench_target {
    "spawnclass"    "zkEntity"
    "bowVisibilityType" "2"
}
)";

const char* const BENCH_SCRIPT = R"(
object bench_gun {
    boolean WEAPON_ATTACK;
    boolean WEAPON_RELOAD;
    boolean WEAPON_RAISEWEAPON;
    boolean WEAPON_LOWERWEAPON;
    float nextAttack;
    boolean WEAPON_ALTATTACK;
    boolean WEAPON_ASIDEWEAPON;
    boolean WEAPON_ALTMODE;
    void init();
    void NewRaise();
};

void bench_gun::init() {
}

void bench_gun::NewRaise() {
}
)";

void NextFrame() {
    gameLocal.previousTime = gameLocal.time;
    gameLocal.time += USERCMD_MSEC;
    zkEvent::ServiceEvents();
}

template <class T>
T* HeldWeapon(const char* defName, wqPlayer* player) {
    zkDict args;
    args.Set("classname", defName);
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    auto* gun = static_cast<T*>(ent);
    gun->SetOwner(player);
    gun->SetupWeapon(defName);
    return gun;
}

void BM_StripperBeam(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto* player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    std::vector<wqWeaponSoulStripper*> strippers;
    for (int i = 0; i < count; i++) {
        auto* stripper = HeldWeapon<wqWeaponSoulStripper>("weaponobj_benchstripper", player);
        stripper->SetEnergyType("fireinfo_benchbeam", false);
        stripper->SetOrigin(zkVec3(0.0f, static_cast<float>(i * 8), 32.0f));
        strippers.push_back(stripper);
    }
    NextFrame();
    const zkMat3 aim = zkAngles(0.0f, 0.0f, 0.0f).ToMat3();
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            NextFrame();
            for (wqWeaponSoulStripper* stripper : strippers) {
                auto* beam = static_cast<wqBeamBasedFireController*>(stripper->GetFireController());
                beam->SpawnProjectiles(stripper->GetPhysics()->GetOrigin(), aim, vec3Zero, player);
                stripper->Ticker();
            }
        }
    }
    const auto* first = static_cast<wqBeamBasedFireController*>(strippers.front()->GetFireController());
    if (first == nullptr || !first->IsType(wqBeamBasedFireController::Type) || first->GetBeam() == nullptr) {
        state.SkipWithError("every stripper must hold its beam energy and draw the beam");
    }
    for (wqWeaponSoulStripper* stripper : strippers) {
        delete stripper;
    }
}

void BM_BowVision(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto* player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    auto* bow = HeldWeapon<wqWeaponSpiritBow>("weaponobj_benchbow", player);
    bow->SetOrigin(zkVec3(0.0f, 0.0f, 32.0f));
    std::vector<zkEntity*> targets;
    for (int i = 0; i < count; i++) {
        zkDict args;
        args.Set("classname", "bench_target");
        args.Set("origin", zkVec3(static_cast<float>(i % 40) * 10.0f - 200.0f,
                                  static_cast<float>(i / 40) * 10.0f - 200.0f, 32.0f)
                               .ToString(2));
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(args, &ent);
        targets.push_back(ent);
    }
    bow->StartBowVision();
    for (auto _ : state) {
        for (int call = 0; call < SCAN_CALLS; call++) {
            bow->UpdateBowVision();
        }
    }
    int proxies = 0;
    for (zkEntity* ent : gameLocal.entities) {
        proxies += ent != nullptr && ent->IsType(wqTargetProxy::Type) ? 1 : 0;
    }
    if (proxies < count) {
        state.SkipWithError("every target in reach must be marked");
    }
    for (zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && ent->IsType(wqTargetProxy::Type)) {
            ent->PostEventMS(&EV_Remove, 0);
        }
    }
    for (zkEntity* ent : targets) {
        ent->PostEventMS(&EV_Remove, 0);
    }
    bow->PostEventMS(&EV_Remove, 0);
    NextFrame();
}

}  // namespace

int main(int argc, char** argv) {
    GameFloor floor;
    benchfloor::RegisterFullAndHalf("BM_StripperBeam", BM_StripperBeam, FULL_STRIPPERS);
    benchfloor::RegisterFullAndHalf("BM_BowVision", BM_BowVision, FULL_TARGETS);
    const int result = RunBenchmarks(
        argc, argv, [&floor] { floor.StartWithPlayer(BENCH_SCRIPT, BENCH_DEFS); },
        [](const zkBenchTimes& times) {
            benchfloor::PrintFullAndHalf(times, "BM_StripperBeam", FULL_STRIPPERS, "stripper beams", FRAMES);
            benchfloor::PrintFullAndHalf(times, "BM_BowVision", FULL_TARGETS, "bow vision sweep", 1, "4096-slot sweep");
        });
    gameLocal.Shutdown();
    return result;
}
