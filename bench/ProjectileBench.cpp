// Projectiles and debris, timed for tracking (no packaged library runs game
// projectiles, their steering or their replicated life cycle, so there is
// nothing to compare with):
//  - BM_DebrisFrames: debris thrown over a floor in the game's clip world,
//    each thinking (physics step, smoke) for 100 frames, at 1000 and at 500;
//  - BM_GuidedFrames: launched guided projectiles steering at a target once a
//    frame for 100 frames, at 500 and at 250;
//  - BM_Snapshots: game projectiles with the full physics written by a server
//    projectile and read by a client one, at 500 and at 250 pairs.
// Prints the medians in microseconds (per frame, per round of snapshots) and
// the full-to-half ratios (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/GameAPI.h"
#include "game/props/Debris.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/ai/AI.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/specific/projectiles/Projectile.h"
#include "framework/input/UsercmdGen.h"

namespace {

// A guided projectile the benchmark puts into flight itself, as the game's launch would.
class BenchGuided : public zkGuidedProjectile {
    ZK_CLASS_PROTOTYPE(BenchGuided)

public:
    // Puts the shooter's spawn id in owner before launching, since owner is the missile's one link
    // to the mark: BM_GuidedFrames hands the missile no target, only a shooter whose enemy is the
    // mark. The state is written last, so the missile counts as LAUNCHED whatever the launch call
    // left there.
    void PutIntoFlight(zkEntity* shooter) {
        owner = gameLocal.GetSpawnId(shooter);
        LaunchWithDirection(vec3Zero, vec3Zero, vec3Zero, 0.0f, 1.0f, 1.0f);
        state = LAUNCHED;
    }
};

// The game's projectile put straight into a state, as a snapshot would find it.
class BenchShot : public wqProjectile {
    ZK_CLASS_PROTOTYPE(BenchShot)

public:
    // Writes the field alone, with none of the work a real launch or fizzle would do, so a server
    // and its client can be set to the same state cheaply.
    void SetState(int newState) { state = newState; }
};

}  // namespace

// The base class comes first and the new class second. Each declaration pairs with the prototype
// inside its class, and the spawns below ask for these classes through their Type.
ZK_CLASS_DECLARATION(wqProjectile, BenchShot)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkGuidedProjectile, BenchGuided)
ZK_END_CLASS

namespace {

using benchfloor::GameFloor;

constexpr int FULL_DEBRIS = 1000;
constexpr int FULL_GUIDED = 500;
constexpr int FULL_SNAPSHOTS = 500;
constexpr int FRAMES = 100;
constexpr int ROW = 32;
constexpr float SPACING = 30.0f;
constexpr float GRAVITY = 1066.0f;
// Lays points on a 32 by 32 grid centred on the origin: extent is 31 * 30 / 2 = 465, so x and y
// run from -465 to 465, and i = 33 gives (-435, -435). Rows wrap, so i = 1024 has the same x and y
// as i = 0 and a caller with more points must vary z.
zkVec3 GridPoint(int i, float z) {
    const float extent = (ROW - 1) * SPACING * 0.5f;
    return zkVec3((i % ROW) * SPACING - extent, ((i / ROW) % ROW) * SPACING - extent, z);
}

void BM_DebrisFrames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<zkDebris*> pieces;
    for (int i = 0; i < count; i++) {
        zkDict args;
        args.Set("clipmodel", "models/test_box2");
        args.Set("mass", "1");
        args.Set("gravity", "1066");
        args.Set("bounce", "0.4");
        args.Set("contact_friction", "0.5");
        args.Set("fuse", "1000");
        // Spreads the pieces sideways without a random generator, so each run throws them alike.
        // Both parts stay within -50..49: piece 10 gets 70 - 50 = 20 and 30 - 50 = -20, hence "20
        // -20 200".
        args.Set("velocity", FormatTemp("%d %d 200", (i * 7) % 100 - 50, (i * 13) % 100 - 50));
        auto* piece = static_cast<zkDebris*>(gameLocal.SpawnEntityType(zkDebris::Type, &args));
        // Every full grid of 1024 pieces starts 8 units above the one before, which keeps wrapped
        // points apart; with 1000 pieces all start at 32.
        piece->Create(nullptr, GridPoint(i, 32.0f + static_cast<float>(i / (ROW * ROW)) * 8.0f), mat3Identity);
        piece->Launch();
        pieces.push_back(piece);
    }
    // The pieces are not put back between iterations, so each pass carries on from where the last
    // one left them.
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time += USERCMD_MSEC;
            for (zkDebris* piece : pieces) {
                piece->Think();
            }
        }
    }
    // Thrown up at 200 from height 32 under a gravity of 1066, a piece peaks near 32 + 200 * 200 /
    // 2132, about 51. A height above 200 therefore means that gravity did not act.
    if (pieces[0]->GetPhysics()->GetOrigin().z > 200.0f) {
        state.SkipWithError("the debris must fall back to the floor");
    }
    // The function runs again for each size and repetition and spawns its own pieces, so leftovers
    // would crowd the next run.
    for (zkDebris* piece : pieces) {
        delete piece;
    }
}

void BM_GuidedFrames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    zkDict markArgs;
    markArgs.Set("origin", "0 0 200");
    zkEntity* mark = gameLocal.SpawnEntityType(zkEntity::Type, &markArgs);
    zkDict shooterArgs;
    shooterArgs.Set("origin", "0 0 32");
    shooterArgs.Set("scriptobject", "creature");
    auto* shooter = static_cast<zkAI*>(gameLocal.SpawnEntityType(zkAI::Type, &shooterArgs));
    // Must be set before the missiles fly, as they reach the mark through their owner's enemy.
    shooter->enemy = gameLocal.HandleOf(mark);
    std::vector<BenchGuided*> missiles;
    for (int i = 0; i < count; i++) {
        zkDict args;
        args.Set("origin", GridPoint(i, 64.0f).ToString());
        auto* missile = static_cast<BenchGuided*>(gameLocal.SpawnEntityType(BenchGuided::Type, &args));
        missile->GetRigidBody().SetLinearVelocity(zkVec3(300.0f, static_cast<float>(i % 50), 0.0f));
        missile->PutIntoFlight(shooter);
        missiles.push_back(missile);
    }
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.time += USERCMD_MSEC;
            for (BenchGuided* missile : missiles) {
                missile->Think();
            }
        }
    }
    // Missiles start at height 64 with a level velocity and the mark is at 200, so steering has to
    // tilt them; a pitch of exactly 0 is taken as no steering.
    if (missiles[0]->GetTarget() != mark || missiles[0]->GetFlightAngles().pitch == 0.0f) {
        state.SkipWithError("each missile must steer at the mark");
    }
    for (BenchGuided* missile : missiles) {
        delete missile;
    }
    delete shooter;
    delete mark;
}

void BM_Snapshots(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<BenchShot*> servers;
    std::vector<BenchShot*> clients;
    for (int i = 0; i < count; i++) {
        zkDict args;
        args.Set("origin", GridPoint(i, 64.0f).ToString());
        args.Set("net_fullphysics", "1");
        auto* server = static_cast<BenchShot*>(gameLocal.SpawnEntityType(BenchShot::Type, &args));
        server->SetState(i % 2 == 0 ? zkProjectile::LAUNCHED : zkProjectile::FIZZLED);
        // Only the server gets a velocity, with its index as y, so a client can show that value
        // only by reading it from a snapshot.
        server->GetRigidBody().SetLinearVelocity(zkVec3(100.0f, static_cast<float>(i), 0.0f));
        servers.push_back(server);
        auto* client = static_cast<BenchShot*>(gameLocal.SpawnEntityType(BenchShot::Type, &args));
        // Starting in the server's state means the timed reads carry no change of state.
        client->SetState(server->GetState());
        clients.push_back(client);
    }
    // One buffer serves all pairs: each record must be read back before the next Init starts over
    // at its beginning.
    uint8_t storage[4096];
    zkBitMsg msg;
    // Switched on after the spawns and off again before the deletes, so only the timed rounds run
    // as a client.
    gameLocal.isClient = true;
    for (auto _ : state) {
        for (int i = 0; i < count; i++) {
            msg.Init(storage, sizeof(storage));
            msg.RestartWriting();
            zkBitMsgDelta writing;
            writing.InitWriting(nullptr, nullptr, &msg);
            servers[i]->WriteToSnapshot(writing);
            msg.RestartReading();
            // The reader gets the same null bases as the writer, because a delta must be decoded
            // against what it was encoded against.
            zkBitMsgDelta reading;
            reading.InitReading(nullptr, nullptr, &msg);
            clients[i]->ReadFromSnapshot(reading);
        }
    }
    gameLocal.isClient = false;
    // Pair 1 is checked because pair 0's sideways speed is 0, which would not tell a read velocity
    // from an untouched one.
    if (clients[1]->GetRigidBody().GetLinearVelocity().y != 1.0f) {
        state.SkipWithError("each client must take its server's body");
    }
    for (int i = 0; i < count; i++) {
        delete servers[i];
        delete clients[i];
    }
}

}  // namespace

BENCHMARK(BM_DebrisFrames)->Arg(FULL_DEBRIS)->Arg(FULL_DEBRIS / 2)->Apply(MediansOfRepetitions);
BENCHMARK(BM_GuidedFrames)->Arg(FULL_GUIDED)->Arg(FULL_GUIDED / 2)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Snapshots)->Arg(FULL_SNAPSHOTS)->Arg(FULL_SNAPSHOTS / 2)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    // Declared outside the setup callback, which only borrows it, so that it outlives the
    // benchmarks and the game's shutdown below.
    GameFloor floor;
    const int result = RunBenchmarks(
        argc, argv,
        [&floor] {
            floor.Start();
            // The test host reads the module's cvars as 0: the debris falls by the stored default.
            gameLocal.gravity.Set(0.0f, 0.0f, -GRAVITY);
        },
        [](const zkBenchTimes& times) {
            // These names must match the library's "function/argument" form, built from the same
            // constants as the registrations, or the times are not found.
            const std::string debrisFull = "BM_DebrisFrames/" + std::to_string(FULL_DEBRIS);
            const std::string debrisHalf = "BM_DebrisFrames/" + std::to_string(FULL_DEBRIS / 2);
            const std::string guidedFull = "BM_GuidedFrames/" + std::to_string(FULL_GUIDED);
            const std::string guidedHalf = "BM_GuidedFrames/" + std::to_string(FULL_GUIDED / 2);
            const std::string snapFull = "BM_Snapshots/" + std::to_string(FULL_SNAPSHOTS);
            const std::string snapHalf = "BM_Snapshots/" + std::to_string(FULL_SNAPSHOTS / 2);
            // An iteration of these two covers 100 frames, so the time is divided by FRAMES as
            // well: 5,000,000 ns is 5000 us, or 50 us per frame. A snapshot iteration is a single
            // round and needs no such division.
            for (const std::string& name : {debrisFull, debrisHalf, guidedFull, guidedHalf}) {
                std::printf("  %-32s %10.2f us per frame\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND / FRAMES);
            }
            for (const std::string& name : {snapFull, snapHalf}) {
                std::printf("  %-32s %10.2f us per round\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND);
            }
            times.PrintRatio("debris frames, full / half", debrisFull, debrisHalf);
            times.PrintRatio("guided frames, full / half", guidedFull, guidedHalf);
            times.PrintRatio("snapshots, full / half", snapFull, snapHalf);
        });
    gameLocal.Shutdown();
    return result;
}
