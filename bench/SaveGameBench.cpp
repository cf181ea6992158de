// The save-game streams against cereal's portable binary archives (the
// packaged serializer closest in form: little-endian, length-prefixed
// strings), on the same work: 100000 synthetic entity records (ints, floats,
// strings, vectors and an axis) written into memory and read back.
//  - ours: zkSaveGame / zkRestoreGame over a zkFile_Memory, field by field,
//    writing into a buffer of the stream's size; a second run writes into a
//    file that grows its own buffer, whose 16384-byte growth steps copy the
//    whole stream again every step (a cost of the memory file, not of the
//    streams);
//  - cereal: PortableBinaryOutputArchive / InputArchive over a string stream.
// Both round trips are checked against the records before timing. Prints
// MB/s per benchmark and the median time ratios (ours / theirs).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/string.hpp>

#include "baselib/file/File_Memory.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "bench/support/BenchSupport.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/GameBinding.h"

namespace {

// Generates a fixed set of records, saves and restores it through both serializers and times each
// direction, plus saving into a growing file. Records is the shared input; BenchEntity::Save and
// Restore drive our streams, while the free serialize, save and load templates drive cereal.
// CheckRoundTrips has to run before the benchmarks, since it also fills ourBytes and cerealBytes,
// which they use for buffer size, input and MB/s. No record count is written, so the readers size
// their vectors from RECORD_COUNT.
constexpr int RECORD_COUNT = 100000;
constexpr int TARGET_COUNT = 4;

// A new field has to go into Save, Restore, operator== and cereal's serialize, and get a value in
// Records. Left out of operator==, a broken round trip of that field would go unnoticed.
struct BenchEntity {
    int number = 0;
    int health = 0;
    int flags = 0;
    int targets[TARGET_COUNT] = {};
    float mass = 0.0f;
    float friction = 0.0f;
    bool active = false;
    zkStr name;
    zkStr className;
    zkStr model;
    zkVec3 origin;
    zkVec3 velocity;
    zkMat3 axis;

    void Save(zkSaveGame& f) const {
        f.WriteInt(number);
        f.WriteInt(health);
        f.WriteInt(flags);
        for (int target : targets) {
            f.WriteInt(target);
        }
        f.WriteFloat(mass);
        f.WriteFloat(friction);
        f.WriteBool(active);
        f.WriteString(name.c_str());
        f.WriteString(className.c_str());
        f.WriteString(model.c_str());
        f.WriteVec3(origin);
        f.WriteVec3(velocity);
        f.WriteMat3(axis);
    }
    // Must read in the order Save writes. No call passes a field name, so swapping two lines of
    // the same type on one side would exchange their values, and just the comparison in
    // CheckRoundTrips would show it.
    void Restore(zkRestoreGame& f) {
        f.ReadInt(number);
        f.ReadInt(health);
        f.ReadInt(flags);
        for (int& target : targets) {
            f.ReadInt(target);
        }
        f.ReadFloat(mass);
        f.ReadFloat(friction);
        f.ReadBool(active);
        f.ReadString(name);
        f.ReadString(className);
        f.ReadString(model);
        f.ReadVec3(origin);
        f.ReadVec3(velocity);
        f.ReadMat3(axis);
    }

    bool operator==(const BenchEntity& o) const {
        for (int i = 0; i < TARGET_COUNT; i++) {
            if (targets[i] != o.targets[i]) {
                return false;
            }
        }
        return number == o.number && health == o.health && flags == o.flags && mass == o.mass &&
               friction == o.friction && active == o.active && name == o.name && className == o.className &&
               model == o.model && origin == o.origin && velocity == o.velocity && axis[0] == o.axis[0] &&
               axis[1] == o.axis[1] && axis[2] == o.axis[2];
    }
};

}  // namespace

// cereal's forms of the engine types: vectors and axes as their floats,
// strings as a size tag and the characters, read through a std::string as
// our reader reads through its own buffer.
template <class Archive>
void serialize(Archive& ar, zkVec3& v) {
    // Stands in the global namespace, like the engine types, so that cereal finds the overload by
    // argument-dependent lookup.
    ar(v.x, v.y, v.z);
}

template <class Archive>
void serialize(Archive& ar, zkMat3& m) {
    ar(m[0], m[1], m[2]);
}

// Writes the layout cereal uses for std::string, which lets load read it as one: "zkLight" becomes
// an 8-byte size and 7 characters, an empty string the size alone.
template <class Archive>
void save(Archive& ar, const zkStr& s) {
    ar(cereal::make_size_tag(static_cast<cereal::size_type>(s.Length())));
    ar(cereal::binary_data(s.c_str(), static_cast<size_t>(s.Length())));
}

template <class Archive>
void load(Archive& ar, zkStr& s) {
    std::string text;
    ar(text);
    s = text.c_str();
}

namespace {

// One function serves both directions, so the field order cannot differ between them. When saving,
// cereal casts away const to call it on the const records, so it must not change e itself.
template <class Archive>
void serialize(Archive& ar, BenchEntity& e) {
    ar(e.number, e.health, e.flags, e.targets, e.mass, e.friction, e.active, e.name, e.className, e.model,
       e.origin, e.velocity, e.axis);
}

const std::vector<BenchEntity>& Records() {
    static const std::vector<BenchEntity> records = [] {
        const char* classes[] = {"wqMonster_Hound", "zkLight", "zkMover_Door", "wqItem_Ammo"};
        std::vector<BenchEntity> out(RECORD_COUNT);
        for (int i = 0; i < RECORD_COUNT; i++) {
            BenchEntity& e = out[i];
            e.number = i;
            e.health = 100 - i % 100;
            e.flags = i * 7;
            for (int t = 0; t < TARGET_COUNT; t++) {
                // The largest value, (99999 + 3) << 13 = 819216384, fits an int; a RECORD_COUNT
                // above 262141 would overflow it.
                e.targets[t] = (i + t) << 13;
            }
            e.mass = 1.0f + i * 0.5f;
            e.friction = 0.25f;
            e.active = i % 3 == 0;
            e.name = ("entity_" + std::to_string(i)).c_str();
            e.className = classes[i % 4];
            // Odd records get an empty model, so zero-length strings are part of the work.
            e.model = i % 2 == 0 ? "models/props/crate_large.lwo" : "";
            e.origin = zkVec3(i, -i, 0.5f * i);
            e.velocity = zkVec3(0, 0, -9.8f);
            e.axis = zkMat3(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1));
        }
        return out;
    }();
    return records;
}

void SaveOurs(zkFile_Memory& file) {
    zkSaveGame savefile(&file);
    for (const BenchEntity& e : Records()) {
        e.Save(savefile);
    }
    savefile.Close();
}

// Fills as many records as out holds, starting at the file's current position. So out must not be
// longer than what was saved, and a second pass needs a Rewind first.
void RestoreOurs(zkFile_Memory& file, std::vector<BenchEntity>& out) {
    zkRestoreGame restore(&file);
    for (BenchEntity& e : out) {
        e.Restore(restore);
    }
}

std::string SaveCereal() {
    std::ostringstream stream;
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        for (const BenchEntity& e : Records()) {
            archive(e);
        }
    }
    // The inner scope has destroyed the archive by now; cereal promises complete output only after
    // that. In C++20, str() on an rvalue moves the buffer out instead of copying it.
    return std::move(stream).str();
}

void RestoreCereal(const std::string& bytes, std::vector<BenchEntity>& out) {
    // Copies the bytes on each call, so that copy is part of the restore time.
    std::istringstream stream(bytes);
    cereal::PortableBinaryInputArchive archive(stream);
    for (BenchEntity& e : out) {
        archive(e);
    }
}

int ourBytes = 0;
std::string cerealBytes;

void CheckRoundTrips() {
    zkFile_Memory file("bench");
    SaveOurs(file);
    ourBytes = file.Length();
    file.MakeReadOnly();
    std::vector<BenchEntity> ours(RECORD_COUNT);
    RestoreOurs(file, ours);
    cerealBytes = SaveCereal();
    std::vector<BenchEntity> theirs(RECORD_COUNT);
    RestoreCereal(cerealBytes, theirs);
    if (ours != Records() || theirs != Records()) {
        std::fprintf(stderr, "round trips differ from the records\n");
        std::exit(1);
    }
    std::printf("stream sizes: ours %d bytes, cereal %zu bytes\n", ourBytes, cerealBytes.size());
}

void BM_SaveOurs(benchmark::State& state) {
    // Room for the stream and the 0 byte the memory file keeps after it.
    std::vector<char> buffer(static_cast<size_t>(ourBytes) + 1);
    for (auto _ : state) {
        // A new file object in each iteration starts again at the front of the same buffer, which
        // is allocated outside the loop and so not timed.
        zkFile_Memory file("bench", static_cast<int>(buffer.size()), buffer.data());
        SaveOurs(file);
        benchmark::DoNotOptimize(file.GetDataPtr());
    }
    state.SetBytesProcessed(state.iterations() * ourBytes);
}

void BM_SaveOursGrowingFile(benchmark::State& state) {
    for (auto _ : state) {
        zkFile_Memory file("bench");
        SaveOurs(file);
        benchmark::DoNotOptimize(file.GetDataPtr());
    }
    state.SetBytesProcessed(state.iterations() * ourBytes);
}

void BM_SaveCereal(benchmark::State& state) {
    for (auto _ : state) {
        std::string bytes = SaveCereal();
        benchmark::DoNotOptimize(bytes.data());
    }
    // Counts cereal's own stream size, so MB/s does not compare the two sides directly when the
    // sizes differ: at equal times, a stream 10% larger shows 10% more MB/s. The report compares
    // times for the same records instead.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(cerealBytes.size()));
}

void BM_RestoreOurs(benchmark::State& state) {
    zkFile_Memory file("bench");
    SaveOurs(file);
    file.MakeReadOnly();
    std::vector<BenchEntity> out(RECORD_COUNT);
    for (auto _ : state) {
        // The pass before left the position behind the last record.
        file.Rewind();
        RestoreOurs(file, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * ourBytes);
}

void BM_RestoreCereal(benchmark::State& state) {
    std::vector<BenchEntity> out(RECORD_COUNT);
    for (auto _ : state) {
        RestoreCereal(cerealBytes, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(cerealBytes.size()));
}

// The report looks results up by these names as strings, so a renamed function needs its new name
// there too.
BENCHMARK(BM_SaveOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOursGrowingFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCereal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreCereal)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            BindGameToTestHost();
            CheckRoundTrips();
        },
        [](const zkBenchTimes& times) {
            std::printf("median time ratios, ours / cereal (below 1: ours is faster):\n");
            times.PrintRatio("save 100000 entity records", "BM_SaveOurs", "BM_SaveCereal");
            // Has the same divisor as the ratio above, so the gap between the two comes from the
            // buffer that grows.
            times.PrintRatio("save, into a growing memory file", "BM_SaveOursGrowingFile", "BM_SaveCereal");
            times.PrintRatio("restore 100000 entity records", "BM_RestoreOurs", "BM_RestoreCereal");
        });
}
