// Server snapshots for 32 clients over 512 visible entities. No packaged
// library codes game deltas, so the comparison is a plain writer that sends
// every field of every entity in the client's view each time, against the
// game's delta coding (only what changed since the client's acknowledged
// state, unchanged entities rewound to nothing). Between frames a quarter of
// the entities move, and every client acknowledges every snapshot.
// Prints bits per entity for both, microseconds per client snapshot and the
// time ratio after the benchmark table.

#include <benchmark/benchmark.h>

#include <bit>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/entity/Entity.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int CLIENTS = MAX_CLIENTS;
constexpr int ENTITY_COUNT = 512;
constexpr int SNAPSHOT_BYTES = 32768;
constexpr int MOVED_EVERY = 4;
OneAreaWorld world;
uint8_t snapshotBuffer[SNAPSHOT_BYTES];
int frame = 0;
double deltaBits = 0.0;
double plainBits = 0.0;

void Populate() {
    gameLocal.MapClear(true);
    gameLocal.InitNetworkState();
    gameRenderWorld = &world;
    world.areaGroups = {0};
    gameLocal.pvs.Init();  // one area, which sees itself
    gameLocal.entityDefIndexBits = -1;
    for (int i = 0; i < ENTITY_COUNT; i++) {
        zkDict args;
        args.Set("spawn_entnum", FormatTemp("%d", i));
        zkEntity* ent = gameLocal.SpawnEntityType(zkEntity::Type, &args);
        ent->SetOrigin(zkVec3(static_cast<float>(i), 0.0f, 0.0f));
        ent->health = 100;
    }
    gameLocal.numClients = CLIENTS;
}

void MoveSome() {
    frame++;
    for (int i = frame % MOVED_EVERY; i < ENTITY_COUNT; i += MOVED_EVERY) {
        zkEntity* ent = gameLocal.entities[i];
        ent->SetOrigin(ent->GetPhysics()->GetOrigin() + zkVec3(0.0f, 0.0f, 1.0f));
    }
}

void BM_DeltaSnapshots(benchmark::State& state) {
    Populate();
    int sequence = 0;
    long long bits = 0;
    long long snapshots = 0;
    for (auto _ : state) {
        MoveSome();
        sequence++;
        for (int client = 0; client < CLIENTS; client++) {
            zkBitMsg msg;
            msg.Init(snapshotBuffer, sizeof(snapshotBuffer));
            unsigned char inPVS[4];
            gameLocal.ServerWriteSnapshot(client, sequence, msg, inPVS, CLIENTS);
            gameLocal.ServerApplySnapshot(client, sequence);
            bits += msg.GetNumBitsWritten();
            snapshots++;
        }
    }
    deltaBits = snapshots > 0 ? static_cast<double>(bits) / snapshots / ENTITY_COUNT : 0.0;
    gameLocal.ShutdownNetworkState();
    gameLocal.MapClear(true);
}

// Every field of every visible entity, as the delta writer would send them without a base.
void WritePlain(zkBitMsg& msg) {
    const int typeBits = zkClass::GetTypeNumBits();
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        msg.WriteBits(ent->entityNumber, SNAPSHOT_ENTITY_NUMBER_BITS);
        msg.WriteBits(gameLocal.entitySpawnCounts[ent->entityNumber], SNAPSHOT_SPAWN_COUNT_BITS);
        msg.WriteBits(ent->GetType()->typeNum, typeBits);
        msg.WriteBits(ent->entityDefIndex, gameLocal.entityDefIndexBits);
        const zkVec3& origin = ent->GetPhysics()->GetOrigin();
        for (int i = 0; i < 3; i++) {
            msg.WriteBits(std::bit_cast<int>(origin[i]), 32);
        }
        msg.WriteBits(ent->health, 32);
    }
    msg.WriteBits(GAME_STATE_ENTITY, SNAPSHOT_ENTITY_NUMBER_BITS);
    for (int i = 0; i < ENTITY_PVS_WORDS; i++) {
        msg.WriteBits(-1, 32);
    }
}

void BM_PlainSnapshots(benchmark::State& state) {
    Populate();
    long long bits = 0;
    long long snapshots = 0;
    for (auto _ : state) {
        MoveSome();
        for (int client = 0; client < CLIENTS; client++) {
            zkBitMsg msg;
            msg.Init(snapshotBuffer, sizeof(snapshotBuffer));
            WritePlain(msg);
            bits += msg.GetNumBitsWritten();
            snapshots++;
        }
    }
    plainBits = snapshots > 0 ? static_cast<double>(bits) / snapshots / ENTITY_COUNT : 0.0;
    gameLocal.MapClear(true);
}

}  // namespace

BENCHMARK(BM_DeltaSnapshots)->Apply(MediansOfRepetitions);
BENCHMARK(BM_PlainSnapshots)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv, [] { StartGameClasses(); },
        [](const zkBenchTimes& times) {
            std::printf("  bits per entity: delta %.1f, plain %.1f\n", deltaBits, plainBits);
            for (const char* name : {"BM_DeltaSnapshots", "BM_PlainSnapshots"}) {
                std::printf("  %-40s %10.1f us per client snapshot\n", name,
                            times.Time(name) / CLIENTS / NANOSECONDS_PER_MICROSECOND);
            }
            times.PrintRatio("delta / plain time", "BM_DeltaSnapshots", "BM_PlainSnapshots");
        });
}
