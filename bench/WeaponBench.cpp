// Script-driven weapons firing, timed for tracking (no packaged library
// launches game projectiles with spread from a view model and ejects brass,
// so there is nothing to compare with):
//  - BM_WeaponBursts: each frame 32 weapons (16 at the half size), 64 units
//    apart and held by the player, fire a burst of 8 projectiles with a 6
//    degree spread, taking their rounds from the clip and the inventory,
//    flashing the muzzle, and post their brass, which the game frame that
//    follows spawns and launches from the eject joint. The spawned
//    projectiles and brass are cleared outside the timing. The projectile
//    base's creation and launch are empty, so every projectile stays linked
//    where it was spawned.
// Prints the median per frame in microseconds and the full-to-half ratio
// (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/props/Debris.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/weapons/Weapon.h"
#include "game/specific/player/Player.h"
#include "tests/game/anim/AnimDoubles.h"

namespace {

constexpr int FULL_COUNT = 32;
constexpr int BURST = 8;
constexpr float SPREAD = 6.0f;
// A weapon taken up by the player as its weapon handling would.
class BenchWeapon : public zkWeapon {
    ZK_CLASS_PROTOTYPE(BenchWeapon)

public:
    // Held at the place given, with the owner's view there.
    void Equip(zkPlayer* player, const zkVec3& viewOrigin) {
        SetOwner(player);
        SetWeaponDef(GetEntityDefName());
        Show();
        ejectJointView = animator.GetJointHandle("eject");
        flashJointView = animator.GetJointHandle("flash");
        clipSize = 1000000;
        ammoClip = clipSize;
        ammoType = 1;
        ammoRequired = 1;
        playerViewOrigin = viewOrigin;
        viewWeaponOrigin = playerViewOrigin;
        muzzleFlash.radiusExtents.Set(64.0f, 64.0f, 64.0f);
    }
    int Clip() const { return ammoClip; }
};

// The game tests' declarations, with the gun's model definition answered by its one record.
class WeaponDecls : public FakeDeclManager {
public:
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        if (type == DECL_MODELDEF && gun != nullptr && std::string(name) == "gun") {
            gun->EnsureParsed();
            return gun->object;
        }
        return FakeDeclManager::FindType(type, name, makeDefault);
    }
    std::unique_ptr<animtest::ModelDefRecord> gun;
};

animtest::AnimSpec GunPose() {
    animtest::AnimSpec spec;
    const struct {
        const char* name;
        int parent;
        zkVec3 offset;
    } joints[] = {{"origin", -1, zkVec3(0, 0, 0)}, {"flash", 0, zkVec3(20, 0, 0)}, {"eject", 0, zkVec3(6, -2, 2)}};
    for (const auto& joint : joints) {
        spec.joints.push_back({joint.name, joint.parent, 0, 0});
        zkJointQuat base{};
        base.q.Set(0, 0, 0, 1);
        base.t = joint.offset;
        spec.baseFrame.push_back(base);
    }
    spec.frames.assign(2, {});
    return spec;
}

struct WeaponWorld {
    FakeCmdSystem commands;
    WeaponDecls decls;
    FakeCollisionModelManager collision;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
    std::unique_ptr<BoxTrmCollision> boxModels;
    animtest::SkeletonModels models;
    zkPlayer* player = nullptr;
    BenchCVar showBrass{g_showBrass, "1"};
    BenchCVar muzzleFlashes{g_muzzleFlash, "1"};

    void Start() {
        benchfloor::PrepareBenchGame(commands, decls, collision, "range",
                                     benchfloor::BoxRoomBrushes(1200, 1200, 0, 256), "0 0 0");
        // Each definition names itself in "classname", as the engine's parser does.
        decls.AddDefinitions(R"(
            entityDef weapon_bench { "classname" "weapon_bench" "spawnclass" "BenchWeapon" "model" "gun" "def_projectile" "projectile_bench"
                                     "def_ejectBrass" "brass_bench" }
            entityDef projectile_bench { "classname" "projectile_bench" "spawnclass" "zkProjectile" "clipmodel" "models/test_box2" }
            entityDef brass_bench { "classname" "brass_bench" "spawnclass" "zkDebris" "mass" "1" "fuse" "5" "clipmodel" "models/test_box2" }
        )");
        const animtest::AnimSpec pose = GunPose();
        TestHost().fileSystem.AddFile("models/gun_still.md5anim", pose.Text());
        models.models["models/gun.md5mesh"] =
            std::make_unique<animtest::SkeletonModel>("models/gun.md5mesh", pose.joints);
        renderModelManager = &models;
        decls.gun = std::make_unique<animtest::ModelDefRecord>(
            "gun", "{ mesh models/gun.md5mesh anim idle models/gun_still.md5anim }");
        boxModels = std::make_unique<BoxTrmCollision>(benchfloor::StartBenchCollision());
        benchfloor::StartBenchMap("range", boxModels.get(), renderWorld, soundWorld);
        SpawnShooter();
    }

    // The map again from its start: the game numbers each spawn, and a long
    // run of bursts would use up the numbers one map may give out.
    void Restart() {
        gameLocal.MapShutdown();
        gameLocal.InitFromMap("maps/range", &renderWorld, &soundWorld, false, false, 0);
        SpawnShooter();
    }

    void SpawnShooter() {
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        player->inventory.ammo[1] = 1000000000;
    }
};

WeaponWorld& TheWorld() {
    static WeaponWorld world;
    return world;
}

// Deletes what the bursts left: projectiles and brass.
void ClearShots() {
    for (zkEntity*& ent : gameLocal.entities) {
        if (ent != nullptr && (ent->IsType(zkProjectile::Type) || ent->IsType(zkDebris::Type))) {
            delete ent;
        }
    }
}

// Weapons stand 64 units apart, so that their brass does not start inside another's.
zkVec3 GridPlace(int i) {
    return zkVec3(static_cast<float>(i % 8) * 64.0f - 224.0f, static_cast<float>(i / 8) * 64.0f - 128.0f, 64.0f);
}

int CountOf(const zkTypeRecord& type) {
    int count = 0;
    for (zkEntity* ent : gameLocal.entities) {
        count += ent != nullptr && ent->IsType(type) ? 1 : 0;
    }
    return count;
}

std::vector<BenchWeapon*> SpawnWeapons(int count) {
    std::vector<BenchWeapon*> weapons;
    for (int i = 0; i < count; i++) {
        zkDict args;
        args.Set("classname", "weapon_bench");
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(args, &ent);
        auto* weapon = static_cast<BenchWeapon*>(ent);
        weapon->Equip(TheWorld().player, GridPlace(i));
        weapons.push_back(weapon);
    }
    return weapons;
}

void DeleteWeapons(std::vector<BenchWeapon*>& weapons) {
    for (BenchWeapon* weapon : weapons) {
        delete weapon;
    }
    weapons.clear();
}

void BM_WeaponBursts(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // Every frame spawns a burst and one brass per weapon.
    const int spawnsPerFrame = count * (BURST + 1);
    std::vector<BenchWeapon*> weapons = SpawnWeapons(count);
    const zkEventDef* launch = zkEventDef::FindEvent("launchProjectiles");
    const zkEventArg burstArgs[] = {zkEventArg(BURST), zkEventArg(SPREAD), zkEventArg(0.0f), zkEventArg(1.0f),
                                    zkEventArg(1.0f)};
    userCommand_t cmds[MAX_CLIENTS] = {};
    int projectiles = 0;
    int brass = 0;
    for (auto _ : state) {
        for (BenchWeapon* weapon : weapons) {
            weapon->ProcessEventArgs(launch, 5, burstArgs);
        }
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        projectiles = CountOf(zkProjectile::Type);
        brass = CountOf(zkDebris::Type);
        ClearShots();
        if (gameLocal.spawnCounter + spawnsPerFrame >= MAX_SPAWN_COUNT) {
            DeleteWeapons(weapons);
            TheWorld().Restart();
            weapons = SpawnWeapons(count);
        }
        state.ResumeTiming();
    }
    if (projectiles != BURST * state.range(0) || brass != state.range(0)) {
        state.SkipWithError("every weapon must launch its burst and eject its brass each frame");
    }
    DeleteWeapons(weapons);
}

}  // namespace

ZK_CLASS_DECLARATION(zkWeapon, BenchWeapon)
ZK_END_CLASS

BENCHMARK(BM_WeaponBursts)->Arg(FULL_COUNT)->Arg(FULL_COUNT / 2)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv, [] { TheWorld().Start(); },
        [](const zkBenchTimes& times) {
            const double full = times.Time("BM_WeaponBursts/32");
            const double half = times.Time("BM_WeaponBursts/16");
            if (full > 0.0) {
                std::printf("  %-40s %10.1f us per frame at 32 weapons, %.2f x the time at 16 (no packaged library)\n",
                            "BM_WeaponBursts", full / NANOSECONDS_PER_MICROSECOND, half > 0.0 ? full / half : 0.0);
            }
        });
}
