// The sound world's mix pass, timed for tracking (no packaged library does
// this job): 1000 emitters with 1 to 16 looping channels each, spread over a
// 16 x 16 grid of rooms joined by portals, heard by a listener in the middle
// room. Each emitter outside the listener's room searches the portal graph
// for its shortest path (ten portals deep at most, cut by the best distance
// found), so the graph's density decides the cost: the densest grid (8
// portals a room, the diagonal neighbours included) runs first, then the
// grid with 4. Prints milliseconds per mix pass.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/decl/DeclManagerLocal.h"
#include "sound/SoundAreaSource.h"
#include "sound/SoundSystemLocal.h"
#include "sound/SoundWorldLocal.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

constexpr int GRID_SIZE = 16;
constexpr float ROOM_SIZE = 256.0f;
constexpr float ROOM_HEIGHT = 128.0f;
// Half the side of a diagonal portal at a room corner.
constexpr float CORNER_HALF_SIZE = 16.0f;
constexpr int EMITTER_COUNT = 1000;
constexpr int MAX_CHANNELS_PER_EMITTER = 16;
constexpr int SAMPLE_RATE = 44100;

// Rooms on a grid; each room has a portal to each of its 4 side neighbours
// and, on the dense grid, a small one to each of its 4 diagonal neighbours.
class RoomGrid : public zkSoundAreaSource {
public:
    explicit RoomGrid(bool diagonals) : perArea(GRID_SIZE * GRID_SIZE) {
        for (int y = 0; y < GRID_SIZE; y++) {
            for (int x = 0; x < GRID_SIZE; x++) {
                AddPortal(x, y, x + 1, y);
                AddPortal(x, y, x, y + 1);
                if (diagonals) {
                    AddPortal(x, y, x + 1, y + 1);
                    AddPortal(x, y, x + 1, y - 1);
                }
            }
        }
    }
    int PointInArea(const zkVec3& point) const override {
        const int x = static_cast<int>(point.x / ROOM_SIZE);
        const int y = static_cast<int>(point.y / ROOM_SIZE);
        if (point.x < 0.0f || point.y < 0.0f || x >= GRID_SIZE || y >= GRID_SIZE) {
            return -1;
        }
        return y * GRID_SIZE + x;
    }
    int NumPortalsInArea(int area) const override { return static_cast<int>(perArea[area].size()); }
    const soundPortal_t& GetPortal(int area, int index) const override { return portals[perArea[area][index]]; }

private:
    std::vector<soundPortal_t> portals;
    std::vector<std::vector<int>> perArea;

    void AddPortal(int x, int y, int nx, int ny) {
        if (nx < 0 || ny < 0 || nx >= GRID_SIZE || ny >= GRID_SIZE) {
            return;
        }
        soundPortal_t portal;
        portal.areas[0] = y * GRID_SIZE + x;
        portal.areas[1] = ny * GRID_SIZE + nx;
        const float cx = (nx > x ? x + 1 : x) * ROOM_SIZE;
        const float cy = (ny > y ? y + 1 : y) * ROOM_SIZE;
        if (ny == y) {  // the wall x = cx
            portal.winding = {zkVec3(cx, y * ROOM_SIZE, 0), zkVec3(cx, y * ROOM_SIZE, ROOM_HEIGHT),
                              zkVec3(cx, (y + 1) * ROOM_SIZE, ROOM_HEIGHT), zkVec3(cx, (y + 1) * ROOM_SIZE, 0)};
            portal.normal = zkVec3(1, 0, 0);
            portal.dist = -cx;
        } else if (nx == x) {  // the wall y = cy
            portal.winding = {zkVec3(x * ROOM_SIZE, cy, 0), zkVec3((x + 1) * ROOM_SIZE, cy, 0),
                              zkVec3((x + 1) * ROOM_SIZE, cy, ROOM_HEIGHT), zkVec3(x * ROOM_SIZE, cy, ROOM_HEIGHT)};
            portal.normal = zkVec3(0, 1, 0);
            portal.dist = -cy;
        } else {  // a small opening across the shared corner
            const float corner = CORNER_HALF_SIZE;
            const float sy = ny > y ? 1.0f : -1.0f;
            zkVec3 normal(1.0f, sy, 0.0f);
            normal.Normalize();
            const zkVec3 centre(cx, cy, ROOM_HEIGHT / 2);
            const zkVec3 along(-sy * corner, corner, 0.0f);
            portal.winding = {centre - along - zkVec3(0, 0, corner), centre - along + zkVec3(0, 0, corner),
                              centre + along + zkVec3(0, 0, corner), centre + along - zkVec3(0, 0, corner)};
            portal.normal = normal;
            portal.dist = -(normal * centre);
        }
        perArea[portal.areas[0]].push_back(static_cast<int>(portals.size()));
        perArea[portal.areas[1]].push_back(static_cast<int>(portals.size()));
        portals.push_back(portal);
    }
};

void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// One second of a quiet 16-bit mono tone.
std::string ToneWav() {
    std::string data;
    for (int i = 0; i < SAMPLE_RATE; i++) {
        PutLittle(data, static_cast<uint16_t>(i % 200 < 100 ? 1000 : -1000), 2);
    }
    std::string wav = "RIFF";
    PutLittle(wav, static_cast<uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    PutLittle(wav, 16, 4);
    PutLittle(wav, 1, 2);
    PutLittle(wav, 1, 2);
    PutLittle(wav, SAMPLE_RATE, 4);
    PutLittle(wav, SAMPLE_RATE * 2, 4);
    PutLittle(wav, 2, 2);
    PutLittle(wav, 16, 2);
    wav += "data";
    PutLittle(wav, static_cast<uint32_t>(data.size()), 4);
    return wav + data;
}

void StartSound() {
    StartEngineCommandSystems();
    // No sound card is needed: OpenAL mixes into its null device.
    setenv("ALSOFT_DRIVERS", "null", 1);
    TestHost().fileSystem.AddFile("sound/tone.wav", ToneWav());
    // One shader per channel: an emitter refuses the same shader twice in a frame.
    std::string shaders;
    for (int i = 0; i < MAX_CHANNELS_PER_EMITTER; i++) {
        shaders += "sound loop" + std::to_string(i) + " { mindistance 1 maxdistance 30 looping sound/tone }\n";
    }
    TestHost().fileSystem.AddFile("sound/bench.sndshd", shaders);
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    soundSystemLocal.Init();
}

// A world on the grid with the emitters placed and their sounds started.
zkSoundWorldLocal* BuildWorld(const RoomGrid& grid) {
    auto* world = static_cast<zkSoundWorldLocal*>(soundSystemLocal.AllocSoundWorld(nullptr));
    soundSystemLocal.SetPlayingSoundWorld(world);
    world->SetAreaSource(&grid);
    const float middle = GRID_SIZE * ROOM_SIZE / 2 + ROOM_SIZE / 2;
    world->PlaceListener(zkVec3(middle, middle, ROOM_HEIGHT / 2),
                         zkMat3(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)), 1);
    std::mt19937 random(20261214u);
    std::uniform_real_distribution<float> coordinate(1.0f, GRID_SIZE * ROOM_SIZE - 1.0f);
    for (int i = 0; i < EMITTER_COUNT; i++) {
        zkSoundEmitter* emitter = world->AllocSoundEmitter();
        emitter->UpdateEmitter(zkVec3(coordinate(random), coordinate(random), ROOM_HEIGHT / 2), 0, nullptr);
        const int channels = 1 + i % MAX_CHANNELS_PER_EMITTER;
        for (int c = 0; c < channels; c++) {
            const std::string name = "loop" + std::to_string(c);
            emitter->StartSound(declManagerLocal.FindSoundShader(name.c_str(), true), c + 1, 0.0f, 0, true);
        }
    }
    return world;
}

// The emitters' path distances after one pass, printed so that a change to
// the search can be checked to find the same paths.
void PrintPathDistances(bool diagonals) {
    const RoomGrid grid(diagonals);
    zkSoundWorldLocal* world = BuildWorld(grid);
    world->RunMixPass();
    double sum = 0.0;
    unsigned long long bits = 0;
    for (int i = 1; i <= EMITTER_COUNT; i++) {
        const float distance = static_cast<zkSoundEmitterLocal*>(world->EmitterForIndex(i))->PathDistance();
        sum += distance;
        uint32_t word = 0;
        std::memcpy(&word, &distance, sizeof(word));
        bits = bits * 1099511628211ull ^ word;
    }
    std::printf("path distances, %d portals a room: sum %.6f m, hash %016llx\n", diagonals ? 8 : 4, sum, bits);
    soundSystemLocal.SetPlayingSoundWorld(nullptr);
    soundSystemLocal.FreeSoundWorld(world);
}

void BM_MixPass(benchmark::State& state) {
    const RoomGrid grid(state.range(0) == 8);
    zkSoundWorldLocal* world = BuildWorld(grid);
    for (auto _ : state) {
        world->RunMixPass();
    }
    soundSystemLocal.SetPlayingSoundWorld(nullptr);
    soundSystemLocal.FreeSoundWorld(world);
}

// Densest graph first.
BENCHMARK(BM_MixPass)->ArgName("portals")->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const auto prepare = [] {
        StartSound();
        PrintPathDistances(true);
        PrintPathDistances(false);
    };
    return RunBenchmarks(argc, argv, prepare, [](const zkBenchTimes& times) {
        std::printf("mix pass of %d emitters with 1 to %d channels, ms per frame:\n", EMITTER_COUNT,
                    MAX_CHANNELS_PER_EMITTER);
        for (const char* run : {"BM_MixPass/portals:8", "BM_MixPass/portals:4"}) {
            std::printf("  %-40s %8.3f\n", run, times.Time(run));
        }
    });
}
